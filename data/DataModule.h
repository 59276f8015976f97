#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QObject>

#include <memory>

class Report;
class DatasetReportSource;
class PlanTeacherSource;

// The one container of all data: the connection, the seven datasets with their data sources and
// field objects, and the report templates with their report data sources. Every window and
// report works on these shared datasets; no window owns data.
//
// Creating it connects to the database file and opens every dataset; any failure throws a
// DataError (start-up then ends). One instance lives for the whole run, reached as DataModule1.
class TDataModule1 : public QObject
{
    Q_OBJECT

public:
    explicit TDataModule1(const QString &databaseFile = QStringLiteral("DataBase.mdb"),
                          QObject *parent = nullptr);
    ~TDataModule1() override;

    // The calculated-fields hook of Uch_plan.
    void Uch_planCalcFields(Dataset &dataSet);

    Connection *ADOConnection1;

    Dataset *Disciplins;
    DataSource *DisciplinsSource;
    Dataset *Grups;
    Dataset *Fakultets;
    DataSource *GrupsSource;
    DataSource *FakultetsSource;
    DataSource *KafedriSource;
    DataSource *SpecialsSource;
    DataSource *PrepodsSource;
    DataSource *Uch_planSource;
    Dataset *Prepods;
    Dataset *Uch_plan;
    Dataset *Kafedri;
    Dataset *Specials;

    Field *DisciplinsID_discip;
    Field *DisciplinsName_discip;

    Field *GrupsID_grupi;
    Field *GrupsName_grupi;
    Field *GrupsKolvo_studs;
    Field *GrupsID_spec;

    Field *FakultetsID_fakulteta;
    Field *FakultetsName_fakulteta;

    Field *KafedriID_kafedri;
    Field *KafedriName_kafedri;
    Field *KafedriID_fakulteta;
    Field *KafedriFakultet;

    Field *SpecialsID_kafedri;
    Field *SpecialsID_spec;
    Field *SpecialsShifr_spec;
    Field *SpecialsName_spec;
    Field *SpecialsKafedra;

    Field *PrepodsID_prepoda;
    Field *PrepodsFIO;
    Field *PrepodsDate_rojd;
    Field *PrepodsUch_stepen;
    Field *PrepodsUch_zvanie;
    Field *PrepodsDoljnost;
    Field *PrepodsSex;
    Field *PrepodsGrajdanstvo;
    Field *PrepodsObrazovanie;
    Field *PrepodsSem_poloj;
    Field *PrepodsDom_adress;
    Field *PrepodsTelephone;
    Field *PrepodsSeriya;
    Field *PrepodsN_pasporta;
    Field *PrepodsVidan;
    Field *PrepodsDate_vidan;
    Field *PrepodsGPS;
    Field *PrepodsINN;
    Field *PrepodsID_kafedri;
    Field *PrepodsKafedra;

    Field *Uch_planID;
    Field *Uch_planSemestr;
    Field *Uch_planID_spec;
    Field *Uch_planSpec;
    Field *Uch_planShifr_spec;
    Field *Uch_planID_grupi;
    Field *Uch_planGrupa;
    Field *Uch_planKolvo_studs;
    Field *Uch_planID_discip;
    Field *Uch_planDiscip;
    Field *Uch_planID_prepoda;
    Field *Uch_planPrepod;
    Field *Uch_planLekcii;
    Field *Uch_planPraktika;
    Field *Uch_planLab_rab;
    Field *Uch_planKonsult;
    Field *Uch_planZachet;
    Field *Uch_planEkzamen;
    Field *Uch_planKursovaya;
    Field *Uch_planSamost_rab;
    Field *Uch_planAuditItogo;
    Field *Uch_planItogo;
    Field *Uch_planForma_kontr;
    Field *Uch_planKurs_rab;
    Field *Uch_planForma_obuch;
    Field *Uch_planKolvoStavok;

    // Report templates and their data sources (reports/).
    Report *frxPrepod = nullptr;
    DatasetReportSource *frxDBPrepods = nullptr;
    Report *frxUch_plan_sem = nullptr;
    DatasetReportSource *frxDBUch_plan = nullptr;
    Report *frxIndivid_plan = nullptr;
    Report *frxPrepods = nullptr;
    // The teacher of the current Uch_plan row, for the individual plan's department and position.
    PlanTeacherSource *frxDBPlanPrepod = nullptr;

private:
    void declareDisciplins();
    void declareGrups();
    void declareFakultets();
    void declareKafedri();
    void declareSpecials();
    void declarePrepods();
    void declareUch_plan();
    void createReports();
    void openAll();
};

// The instance of the running program (created at start-up); tests set it to their own.
extern TDataModule1 *DataModule1;
