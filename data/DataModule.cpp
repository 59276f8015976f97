/*
 * Builds the program's data layer in one object: a connection, seven datasets with their data
 * sources and fields, and the reports that read them. The constructor works in a fixed order,
 * first the datasets and their tables, then the fields, the calculation handler and the reports,
 * and opens the data last. From then on signals keep things in step: Grups follows the current row
 * of Specials, and lookup fields follow the tables they look into. A failure to connect or to read
 * throws out of the constructor.
 */
#include "data/DataModule.h"

#include "data/DatasetReportSource.h"
#include "data/PlanTeacherSource.h"
#include "data/TeachingLoad.h"
#include "reports/Report.h"
#include "reports/templates/IndividualPlanTemplate.h"
#include "reports/templates/SemesterPlanTemplate.h"
#include "reports/templates/TeacherCardTemplate.h"
#include "reports/templates/TeachersListTemplate.h"

TDataModule1 *DataModule1 = nullptr;

namespace {

// Dataset::readRows() joins these lines with a line break, so Kafedri gives SELECT * and, on the
// next line, FROM Kafedri. The name goes in without quotes and must therefore be a plain
// identifier.
QStringList selectAll(const QString &table)
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + table};
}

} // namespace

TDataModule1::TDataModule1(const QString &databaseFile, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    ADOConnection1 = new Connection(this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOConnection1->setFileName(databaseFile);

    // All datasets are created before the first field is declared, because a lookup field takes a
    // pointer to the dataset it looks into and connects to its signals at once.
    Disciplins = new Dataset(ADOConnection1, QStringLiteral("Disciplins"), this);
    Grups = new Dataset(ADOConnection1, QStringLiteral("Grups"), this);
    Fakultets = new Dataset(ADOConnection1, QStringLiteral("Fakultets"), this);
    Prepods = new Dataset(ADOConnection1, QStringLiteral("Prepods"), this);
    Uch_plan = new Dataset(ADOConnection1, QStringLiteral("Uch_plan"), this);
    Kafedri = new Dataset(ADOConnection1, QStringLiteral("Kafedri"), this);
    Specials = new Dataset(ADOConnection1, QStringLiteral("Specials"), this);

    DisciplinsSource = new DataSource(Disciplins, QStringLiteral("DisciplinsSource"), this);
    GrupsSource = new DataSource(Grups, QStringLiteral("GrupsSource"), this);
    FakultetsSource = new DataSource(Fakultets, QStringLiteral("FakultetsSource"), this);
    KafedriSource = new DataSource(Kafedri, QStringLiteral("KafedriSource"), this);
    SpecialsSource = new DataSource(Specials, QStringLiteral("SpecialsSource"), this);
    PrepodsSource = new DataSource(Prepods, QStringLiteral("PrepodsSource"), this);
    Uch_planSource = new DataSource(Uch_plan, QStringLiteral("Uch_planSource"), this);

    // The tables are named before the fields are declared: Dataset::addDataField() asks the
    // schema, by table name, whether an integer column is a reference and then widens its range to
    // any 64-bit key.
    Disciplins->setTableName(QStringLiteral("Disciplins"));
    Grups->setTableName(QStringLiteral("Grups"));
    // Grups shows the groups of the current specialty: with the cursor of Specials on ID_spec 3,
    // its view holds the rows whose ID_spec is 3. With no current specialty the view is empty. A
    // group appended there starts with the same ID_spec.
    Grups->setMasterSource(SpecialsSource);
    Grups->setMasterFields(QStringLiteral("ID_spec"));
    Grups->setIndexFieldNames(QStringLiteral("ID_spec"));
    Fakultets->setTableName(QStringLiteral("Fakultets"));
    // These datasets are opened from a query text, so the table that inserts, updates and deletes
    // go to is named separately.
    for (Dataset *query : {Kafedri, Specials, Prepods, Uch_plan}) {
        query->setSql(selectAll(query->name()));
        query->setUpdateTable(query->name());
    }

    declareDisciplins();
    declareGrups();
    declareFakultets();
    declareKafedri();
    declareSpecials();
    declarePrepods();
    declareUch_plan();
    Uch_plan->setOnCalcFields([this](Dataset &dataSet) { Uch_planCalcFields(dataSet); });

    createReports();
    // Opening comes last because readRows() lays out the row store from the data fields declared
    // so far; a field added later would have no column in it.
    openAll();
}

TDataModule1::~TDataModule1()
{
    // Reports go first, since they were given pointers to the report sources; those go next, while
    // the datasets they read still exist. The datasets and the connection are children of this
    // object and are deleted after this body, by the QObject destructor.
    for (Report *report : {frxPrepod, frxPrepods, frxUch_plan_sem, frxIndivid_plan})
        delete report;
    delete frxDBPrepods;
    delete frxDBUch_plan;
    delete frxDBPlanPrepod;
    // The global pointer may refer to another module; it is left alone then.
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

void TDataModule1::openAll()
{
    // The connection comes first, as Dataset::open() throws without an open one.
    ADOConnection1->open();
    // Grups opens before its master Specials, so its view is empty at first; it is rebuilt when
    // SpecialsSource reports that Specials has become active. Lookups behave alike: a dataset
    // whose target opens later emits lookupsChanged() at that moment.
    for (Dataset *dataset : {Disciplins, Grups, Fakultets, Prepods, Uch_plan, Kafedri, Specials})
        dataset->open();
}

void TDataModule1::declareDisciplins()
{
    // An AutoNumber field becomes the dataset's key field: after an insert it receives the key
    // that the database gave to the new row.
    DisciplinsID_discip
            = Disciplins->addDataField(QStringLiteral("ID_discip"), FieldType::AutoNumber);
    DisciplinsID_discip->setVisible(false);
    DisciplinsName_discip
            = Disciplins->addDataField(QStringLiteral("Name_discip"), FieldType::Text, 50);
    DisciplinsName_discip->setDisplayLabel(QStringLiteral("Название дисциплины"));
}

void TDataModule1::declareGrups()
{
    GrupsID_grupi = Grups->addDataField(QStringLiteral("ID_grupi"), FieldType::AutoNumber);
    GrupsName_grupi = Grups->addDataField(QStringLiteral("Name_grupi"), FieldType::Text, 50);
    GrupsName_grupi->setDisplayLabel(QStringLiteral("Название группы"));
    GrupsKolvo_studs = Grups->addDataField(QStringLiteral("Kolvo_studs"), FieldType::Integer);
    GrupsKolvo_studs->setDisplayLabel(QStringLiteral("Кол-во студ."));
    // This column ties a group to its specialty. It is the index field that buildView() compares
    // with the master's ID_spec, so its name must stay equal to the one given to
    // setIndexFieldNames().
    GrupsID_spec = Grups->addDataField(QStringLiteral("ID_spec"), FieldType::Integer);
}

void TDataModule1::declareFakultets()
{
    FakultetsID_fakulteta
            = Fakultets->addDataField(QStringLiteral("ID_fakulteta"), FieldType::AutoNumber);
    FakultetsID_fakulteta->setVisible(false);
    FakultetsName_fakulteta
            = Fakultets->addDataField(QStringLiteral("Name_fakulteta"), FieldType::Text, 50);
    FakultetsName_fakulteta->setDisplayLabel(QStringLiteral("Название факультета"));
}

// Text lookups hold the whole looked-up text (the looked-into columns are 50 characters):
// names of people and departments are routinely longer than a grid column, which clips them.
constexpr int LookupTextSize = 50;

void TDataModule1::declareKafedri()
{
    KafedriID_kafedri = Kafedri->addDataField(QStringLiteral("ID_kafedri"), FieldType::AutoNumber);
    KafedriID_kafedri->setVisible(false);
    KafedriName_kafedri
            = Kafedri->addDataField(QStringLiteral("Name_kafedri"), FieldType::Text, 50);
    KafedriName_kafedri->setDisplayLabel(QStringLiteral("Название кафедры"));
    KafedriName_kafedri->setDisplayWidth(23);
    KafedriID_fakulteta = Kafedri->addDataField(QStringLiteral("ID_fakulteta"), FieldType::Integer);
    KafedriID_fakulteta->setVisible(false);
    // Takes ID_fakulteta of the department, finds the Fakultets row with the same ID_fakulteta and
    // shows its Name_fakulteta. A lookup cannot be assigned; to change the faculty, write
    // KafedriID_fakulteta, and the name follows even before the row is posted.
    KafedriFakultet = Kafedri->addLookupField(
            QStringLiteral("Fakultet"), FieldType::Text, LookupTextSize, Fakultets,
            QStringLiteral("ID_fakulteta"), QStringLiteral("ID_fakulteta"),
            QStringLiteral("Name_fakulteta"));
    KafedriFakultet->setDisplayLabel(QStringLiteral("Факультет"));
    KafedriFakultet->setDisplayWidth(18);
}

void TDataModule1::declareSpecials()
{
    SpecialsID_kafedri = Specials->addDataField(QStringLiteral("ID_kafedri"), FieldType::Integer);
    SpecialsID_kafedri->setVisible(false);
    SpecialsID_spec = Specials->addDataField(QStringLiteral("ID_spec"), FieldType::AutoNumber);
    SpecialsID_spec->setVisible(false);
    SpecialsShifr_spec = Specials->addDataField(QStringLiteral("Shifr_spec"), FieldType::Text, 50);
    SpecialsShifr_spec->setDisplayLabel(QStringLiteral("Шифр"));
    SpecialsShifr_spec->setDisplayWidth(9);
    SpecialsName_spec = Specials->addDataField(QStringLiteral("Name_spec"), FieldType::Text, 50);
    SpecialsName_spec->setDisplayLabel(QStringLiteral("Название специальности"));
    SpecialsName_spec->setDisplayWidth(27);
    SpecialsKafedra = Specials->addLookupField(
            QStringLiteral("Kafedra"), FieldType::Text, LookupTextSize, Kafedri,
            QStringLiteral("ID_kafedri"), QStringLiteral("ID_kafedri"),
            QStringLiteral("Name_kafedri"));
    SpecialsKafedra->setDisplayLabel(QStringLiteral("Кафедра"));
    SpecialsKafedra->setDisplayWidth(13);
}

void TDataModule1::declarePrepods()
{
    auto text = [this](const char16_t *name, const char16_t *label) {
        Field *field = Prepods->addDataField(QString::fromUtf16(name), FieldType::Text, 50);
        field->setDisplayLabel(QString::fromUtf16(label));
        return field;
    };
    auto date = [this](const char16_t *name, const char16_t *label) {
        Field *field = Prepods->addDataField(QString::fromUtf16(name), FieldType::Date);
        field->setDisplayLabel(QString::fromUtf16(label));
        field->setDisplayFormat(QStringLiteral("dddddd"));
        field->setEditMask(QStringLiteral("99/99/9999"));
        return field;
    };
    PrepodsID_prepoda = Prepods->addDataField(QStringLiteral("ID_prepoda"), FieldType::AutoNumber);
    PrepodsFIO = text(u"FIO", u"ФИО");
    PrepodsDate_rojd = date(u"Date_rojd", u"Дата рождения");
    PrepodsUch_stepen = text(u"Uch_stepen", u"Ученая степень");
    PrepodsUch_zvanie = text(u"Uch_zvanie", u"Ученое звание");
    PrepodsDoljnost = text(u"Doljnost", u"Должность");
    PrepodsSex = text(u"Sex", u"Пол");
    PrepodsGrajdanstvo = text(u"Grajdanstvo", u"Гражданство");
    PrepodsObrazovanie = text(u"Obrazovanie", u"Образование");
    PrepodsSem_poloj = text(u"Sem_poloj", u"Сем. положение");
    PrepodsDom_adress = text(u"Dom_adress", u"Домашний адрес");
    PrepodsTelephone = text(u"Telephone", u"Телефон");
    PrepodsSeriya = Prepods->addDataField(QStringLiteral("Seriya"), FieldType::Integer);
    PrepodsSeriya->setDisplayLabel(QStringLiteral("Серия"));
    PrepodsSeriya->setDisplayWidth(10);
    PrepodsSeriya->setEditFormat(QStringLiteral("0"));
    PrepodsN_pasporta = Prepods->addDataField(QStringLiteral("N_pasporta"), FieldType::Integer);
    PrepodsN_pasporta->setDisplayLabel(QStringLiteral("№ паспорта"));
    PrepodsN_pasporta->setEditFormat(QStringLiteral("0"));
    PrepodsVidan = text(u"Vidan", u"Кем выдан");
    PrepodsDate_vidan = date(u"Date_vidan", u"Дата выдачи");
    // This number and the next are kept as text, unlike the passport series and number above, so
    // leading zeros survive.
    PrepodsGPS = text(u"GPS", u"ГПС");
    PrepodsGPS->setEditMask(QStringLiteral("999-999-999-99"));
    PrepodsINN = text(u"INN", u"ИНН");
    PrepodsINN->setEditMask(QStringLiteral("999999999999"));
    PrepodsID_kafedri = Prepods->addDataField(QStringLiteral("ID_kafedri"), FieldType::Integer);
    PrepodsKafedra
            = Prepods->addLookupField(QStringLiteral("Kafedra"), FieldType::Text, LookupTextSize,
                                      Kafedri, QStringLiteral("ID_kafedri"),
                                      QStringLiteral("ID_kafedri"), QStringLiteral("Name_kafedri"));
    PrepodsKafedra->setDisplayLabel(QStringLiteral("Кафедра"));
}

void TDataModule1::declareUch_plan()
{
    auto integer = [this](const char16_t *name, const char16_t *label, int width) {
        Field *field = Uch_plan->addDataField(QString::fromUtf16(name), FieldType::Integer);
        if (label)
            field->setDisplayLabel(QString::fromUtf16(label));
        if (width)
            field->setDisplayWidth(width);
        return field;
    };
    // Key fields have the same name in the curriculum and in the table looked into, so one key
    // parameter serves for both. For example, Spec takes ID_spec of the curriculum row, finds that
    // ID_spec in Specials and yields Name_spec. A lookup that is not text passes 0 as its size.
    auto lookup = [this](const char16_t *name, FieldType type, Dataset *into, const char16_t *key,
                         const char16_t *result) {
        return Uch_plan->addLookupField(
                QString::fromUtf16(name), type, type == FieldType::Text ? LookupTextSize : 0, into,
                QString::fromUtf16(key), QString::fromUtf16(key), QString::fromUtf16(result));
    };
    // A calculated field has no column in the table and is not read or written by SQL; its value
    // comes from the handler set in the constructor.
    auto calculated = [this](const char16_t *name, FieldType type) {
        return Uch_plan->addCalculatedField(QString::fromUtf16(name), type);
    };

    Uch_planID = Uch_plan->addDataField(QStringLiteral("ID"), FieldType::AutoNumber);
    Uch_planID->setVisible(false);
    Uch_planSemestr = integer(u"Semestr", u"Семестр", 12);
    Uch_planID_spec = integer(u"ID_spec", nullptr, 13);
    Uch_planID_spec->setVisible(false);
    Uch_planSpec = lookup(u"Spec", FieldType::Text, Specials, u"ID_spec", u"Name_spec");
    Uch_planSpec->setDisplayLabel(QStringLiteral("Специальность"));
    Uch_planSpec->setDisplayWidth(30);
    Uch_planShifr_spec
            = lookup(u"Shifr_spec", FieldType::Text, Specials, u"ID_spec", u"Shifr_spec");
    Uch_planID_grupi = integer(u"ID_grupi", nullptr, 12);
    Uch_planID_grupi->setVisible(false);
    // Although Grups itself presents the groups of one specialty, the lookup searches all rows of
    // the table, so a curriculum row shows its group whatever specialty is current.
    Uch_planGrupa = lookup(u"Grupa", FieldType::Text, Grups, u"ID_grupi", u"Name_grupi");
    Uch_planGrupa->setDisplayLabel(QStringLiteral("Группа"));
    Uch_planGrupa->setDisplayWidth(24);
    // The student count belongs to the group, not to the curriculum row. It feeds the teaching
    // load, so a posted change in Grups also outdates the calculated fields here.
    Uch_planKolvo_studs
            = lookup(u"Kolvo_studs", FieldType::Integer, Grups, u"ID_grupi", u"Kolvo_studs");
    Uch_planID_discip = integer(u"ID_discip", nullptr, 12);
    Uch_planID_discip->setVisible(false);
    Uch_planDiscip = lookup(u"Discip", FieldType::Text, Disciplins, u"ID_discip", u"Name_discip");
    Uch_planDiscip->setDisplayLabel(QStringLiteral("Дисциплина"));
    Uch_planDiscip->setDisplayWidth(24);
    Uch_planID_prepoda = integer(u"ID_prepoda", nullptr, 0);
    Uch_planPrepod = lookup(u"Prepod", FieldType::Text, Prepods, u"ID_prepoda", u"FIO");
    Uch_planPrepod->setDisplayLabel(QStringLiteral("Преподаватель"));
    Uch_planLekcii = integer(u"Lekcii", u"Лекции", 12);
    Uch_planPraktika = integer(u"Praktika", u"Практика", 12);
    Uch_planLab_rab = integer(u"Lab_rab", u"Лаб. работа", 12);
    Uch_planKonsult = calculated(u"Konsult", FieldType::Float);
    Uch_planZachet = calculated(u"Zachet", FieldType::Float);
    Uch_planEkzamen = calculated(u"Ekzamen", FieldType::Float);
    Uch_planKursovaya = calculated(u"Kursovaya", FieldType::Integer);
    Uch_planSamost_rab = integer(u"Samost_rab", u"Самост. работа", 12);
    Uch_planAuditItogo = calculated(u"AuditItogo", FieldType::Float);
    Uch_planItogo = calculated(u"Itogo", FieldType::Float);
    Uch_planForma_kontr
            = Uch_plan->addDataField(QStringLiteral("Forma_kontr"), FieldType::Text, 50);
    Uch_planForma_kontr->setDisplayLabel(QStringLiteral("Форма контроля"));
    Uch_planForma_kontr->setDisplayWidth(26);
    Uch_planKurs_rab = Uch_plan->addDataField(QStringLiteral("Kurs_rab"), FieldType::Boolean);
    Uch_planKurs_rab->setDisplayLabel(QStringLiteral("Курсовая работа"));
    Uch_planKurs_rab->setDisplayWidth(9);
    Uch_planKurs_rab->setDisplayValues(QStringLiteral("Да;Нет"));
    Uch_planForma_obuch
            = Uch_plan->addDataField(QStringLiteral("Forma_obuch"), FieldType::Text, 50);
    Uch_planForma_obuch->setDisplayLabel(QStringLiteral("Форма обучения"));
    Uch_planForma_obuch->setDisplayWidth(23);
    Uch_planKolvoStavok = calculated(u"KolvoStavok", FieldType::Float);
    Uch_planKolvoStavok->setDisplayWidth(4);
}

// Gathers the hours, the forms of study and control and the student count, lets
// computeTeachingLoad() work out the figures and spreads them over the seven calculated fields.
// The arithmetic is all in that function; this method is the mapping between fields and its
// structures.
void TDataModule1::Uch_planCalcFields(Dataset &dataSet)
{
    Q_UNUSED(dataSet);
    const QString formaObuch = Uch_planForma_obuch->asString();
    const QString formaKontr = Uch_planForma_kontr->asString();
    const QString kursRab = Uch_planKurs_rab->asString();
    TeachingLoadInput input;
    input.formaObuch = formaObuch;
    input.formaKontr = formaKontr;
    input.kursRab = kursRab;
    input.lekcii = Uch_planLekcii->asInteger();
    input.praktika = Uch_planPraktika->asInteger();
    input.labRab = Uch_planLab_rab->asInteger();
    input.samostRab = Uch_planSamost_rab->asInteger();
    input.kolvoStuds = Uch_planKolvo_studs->asInteger();

    const TeachingLoad load = computeTeachingLoad(input);
    // Each calculated field declared above needs its line here: calculatedValues() fills the
    // results with nulls before the handler runs, and one left out would stay null.
    Uch_planKonsult->setAsFloat(load.konsult);
    Uch_planZachet->setAsFloat(load.zachet);
    Uch_planEkzamen->setAsFloat(load.ekzamen);
    Uch_planKursovaya->setAsInteger(load.kursovaya);
    Uch_planAuditItogo->setAsFloat(load.auditItogo);
    Uch_planItogo->setAsFloat(load.itogo);
    Uch_planKolvoStavok->setAsFloat(load.kolvoStavok);
}

void TDataModule1::createReports()
{
    // Report sources are made first, as the reports take pointers to them. None of these objects
    // is given a parent, so an addition here also needs a delete in the destructor.
    frxDBPrepods = new DatasetReportSource(QStringLiteral("frxDBPrepods"), PrepodsSource);
    frxDBUch_plan = new DatasetReportSource(QStringLiteral("frxDBUch_plan"), Uch_planSource);
    frxDBPlanPrepod = new PlanTeacherSource(QStringLiteral("frxDBPlanPrepod"), Uch_plan, Prepods);

    // Reports keep the pages of their earlier showings: each showing appends its own.
    frxPrepod = new Report(teacherCardTemplate());
    frxPrepod->addDataSource(frxDBPrepods);
    frxPrepods = new Report(teachersListTemplate());
    frxPrepods->addDataSource(frxDBPrepods);
    frxUch_plan_sem = new Report(semesterPlanTemplate());
    frxUch_plan_sem->addDataSource(frxDBUch_plan);
    frxIndivid_plan = new Report(individualPlanTemplate());
    frxIndivid_plan->addDataSource(frxDBPlanPrepod);
    frxIndivid_plan->addDataSource(frxDBUch_plan);
}
