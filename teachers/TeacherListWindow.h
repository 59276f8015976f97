#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DatasetGrid;
class LookupComboBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class ReportSet;
class TeacherCardDialog;
class DataModule;

namespace Ui {
class TeacherListWindow;
}

// The teachers list. Its grid shows the shared Prepods dataset, whose current row is the teacher
// that the card edits and prints.
//
// This window alone replaces the query text of Prepods (the name search, the counts) and sets its
// sort order, and it leaves both in force when it closes: the teacher card and the teachers list
// report see the same teachers until the next search change or count. The choosers of other
// windows list every teacher all the same (DataModule::teacherChoices), and lookups read the
// table itself. Closing runs
// nothing; the search text, the chosen department and the counts stay as they were.
//
// After the name, each teacher's load in the curriculum's year, the planned hours of their
// employments and the difference (DataModule's calculated fields): over-load on a red ground,
// under-load on a yellow one, and in words in the cells' tool tip and accessible text.
class TeacherListWindow : public EditingWindow
{
    Q_OBJECT

public:
    TeacherListWindow(DataModule &module, ReportSet &reports, TeacherCardDialog &card,
                      QWidget *parent = nullptr);
    ~TeacherListWindow() override;

    void addTeacher();
    void editTeacher();
    void deleteTeacher();
    void showTeacherCard();
    void printTeacherList();
    void sortByName();
    void sortByEducation();
    void sortByDegree();
    void sortByPosition();
    void sortByLoad();
    void sortByPlannedHours();
    void sortByDifference();
    void searchByName();
    void countByDegree();
    void closeWindow();

    QToolButton *addButton; // "Добавить"
    QToolButton *editButton; // "Редактировать"
    QToolButton *deleteButton; // "Удалить"
    QToolButton *cardButton; // "Карточка"
    QToolButton *sortButton; // "Сортировка": opens sortMenu
    QToolButton *reportButton; // "Отчет"
    QMenu *sortMenu;
    QAction *sortByNameAction; // "По ФИО"
    QAction *sortByEducationAction; // "По образованию"
    QAction *sortByDegreeAction; // "По ученой степени"
    QAction *sortByPositionAction; // "По должности"
    QAction *sortByLoadAction; // "По нагрузке"
    QAction *sortByPlannedHoursAction; // "По часам ставок"
    QAction *sortByDifferenceAction; // "По разнице"
    QLineEdit *searchEdit;
    LookupComboBox *departmentChooser;
    QPushButton *countButton; // "Вычислить"
    QLabel *candidateCountLabel; // the counts that countByDegree() shows
    QLabel *doctorCountLabel;
    QLabel *noDegreeCountLabel;
    DatasetGrid *teachersGrid;
    QPushButton *closeButton; // "Закрыть"

private:
    void sortBy(const QString &order);
    void showLoadColumns();

    std::unique_ptr<Ui::TeacherListWindow> ui;
    DataModule &m_module;
    ReportSet &m_reports;
    TeacherCardDialog &m_card;
};
