#pragma once

#include "department/AcademicYears.h"
#include "department/NextYearGroups.h"

#include <QDialog>
#include <QSet>

class Database;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

// The offer made before a year's curriculum is copied into the next: shift the semesters by 2
// (up to each specialty's last semester, which it shows to be confirmed), move each group to its
// group of next year (the course digit one more, corrected in a table; names the rule does not
// read are listed), and create the groups not there yet or mark their rows for review. Accepted,
// options() is what the copy is to do.
class NextYearCopyDialog : public QDialog
{
    Q_OBJECT

public:
    NextYearCopyDialog(Database &db, const AcademicYear &from, const QString &to, qint64 rows,
                       QWidget *parent = nullptr);

    // addToRows is left for the caller to ask.
    AcademicYears::CopyOptions options() const;

private:
    void readSpecialties(Database &db, qint64 yearId);
    void fillGroups();
    // The last semester of each specialty as the table has it (0: none).
    QHash<qint64, int> chosenLastSemesters() const;
    // The last course and the proposal of each group the user has not corrected, after a last
    // semester changed.
    void followLastSemesters();
    void describeGroups();

    QList<NextYearGroups::Proposal> m_groups;
    QSet<QString> m_existing; // names of the stored groups
    QList<qint64> m_specialtyIds;
    QList<QSpinBox *> m_lastSemesters;
    QCheckBox *m_shift;
    QCheckBox *m_map;
    QTableWidget *m_specialties;
    QTableWidget *m_groupTable;
    QLabel *m_offRule;
    QRadioButton *m_create;
    QRadioButton *m_mark;
    bool m_filling = false;
};
