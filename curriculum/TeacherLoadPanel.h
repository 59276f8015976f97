#pragma once

#include "department/Employments.h"

#include <QHash>
#include <QWidget>

class DataModule;
class QComboBox;
class QLabel;

// Under the curriculum window's choosers: the year's load of the current row's teacher with the
// row as it is being edited ("Нагрузка преподавателя за 2026/2027: 316,4 ч из 450 ч по ставкам,
// осталось запланировать 133,6 ч"), and, when the teacher holds more than one employment in the
// year, a chooser of the one the row counts to, which edits the row (Uch_plan.ID_stavki). The
// year's stored rows, employments and norms are read once after each change of their tables.
class TeacherLoadPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherLoadPanel(DataModule &module, QWidget *parent = nullptr);

    // Shows the current row's teacher, reading the year again when something changed.
    void showCurrentRow();
    // The row counts to the employment at this place of the chooser.
    void chooseEmployment(int index);

    QLabel *loadLabel;
    QLabel *employmentLabel;
    QComboBox *employmentChooser;

private:
    void readYear();
    void readPositions();

    DataModule &m_module;
    bool m_stale = true;
    QVariant m_yearRead; // the year the hashes below hold
    bool m_positionsStale = true;
    LoadNorms m_norms;
    QHash<qint64, QList<Employment>> m_employments; // by teacher
    QHash<qint64, QList<LoadShare>> m_shares; // by teacher, the stored rows
    QHash<qint64, QString> m_positions;
};
