#pragma once

#include <QMainWindow>

#include <memory>
#include <optional>

class CurriculumWindow;
class DataModule;
class DepartmentsWindow;
class DisciplinesWindow;
class FacultiesWindow;
class HintDisplay;
class LinkLabel;
class QButtonGroup;
class QLabel;
class QMenu;
class ReportSet;
class Settings;
class SpecialtiesWindow;
class TeacherListWindow;

namespace Ui {
class MainWindow;
}

// The main window: the first window created at start-up and the one whose closing ends the
// program. A page control with its tabs on the left holds the links to the editing windows, the
// report requests and the About page. Every window opened from here runs modally.
//
// It is created before the data module: start-up then hands it the module and the reports with
// openWindows(), which binds the choosers of the Reports page and creates the other windows.
//
// The strip of tabs shows the database file in use; its button offers another file, a new one and
// the files opened before. The window does not open files itself: it asks for them with its
// signals, and start-up puts a new main window in its place. The choices of the Reports page are
// remembered in the settings for the file they were made in and chosen again when the window is
// next opened over that file.
//
// Keys: Tab reaches the links, Enter or Space opens the one with the focus; Ctrl+Tab and Ctrl+PgDn
// show the next page of the strip, Ctrl+Shift+Tab and Ctrl+PgUp the one before, Ctrl+1 to Ctrl+3
// a page by its place; the focus then goes to the page's first control. The tabs and links state
// their keys in their tool tips. The window and those it opens come back where and as large as
// they were last closed (the settings keep it). On a screen smaller than the window (a scaled
// display) it opens as large as the screen allows and its contents scroll.
//
// Beside the year chooser of the Reports page, the rows of that year without a teacher, per
// semester, counted again whenever the year or the curriculum changes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The settings must outlive the window.
    explicit MainWindow(Settings &settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Binds the Reports page to the module and creates the windows opened from here, hidden, once
    // each, in this order: disciplines, add groups, faculties, departments, specialties, teacher
    // card, teachers list, curriculum. They are children of this window and live as long as it.
    // Then shows the module's file and chooses again the Reports page's choices remembered for
    // it, those whose rows are still there. Call once; the module and the reports must outlive
    // this window. A DataError of a window's set-up passes through.
    void openWindows(DataModule &module, ReportSet &reports);

    // Absolute path of the module's file, or its server database without the password
    // (DatabaseLocation::displayText); empty before openWindows().
    QString databaseFile() const { return m_databaseFile; }

    // Handlers. The hover pair serves all six links and acts only on the link that sent the
    // event; each link opens its window; the Reports page's buttons check the choosers and show
    // their report (the teacher chooser's "Все преподаватели" shows every teacher's plan); the
    // About page's button opens the manual.
    void highlightLink(LinkLabel *sender);
    void unhighlightLink(LinkLabel *sender);
    void openDisciplines();
    void openFaculties();
    void openDepartments();
    void openSpecialties();
    void openTeachers();
    void openCurriculum();
    void printSemesterPlan();
    void printIndividualPlan();
    // The load button's menu: the chosen teacher's distributed load (every teacher's with "Все
    // преподаватели"), the load of that teacher's department (of every department), the chart
    // of that department's teachers (of every teacher of the year).
    void printDistributedLoad();
    void printDepartmentLoad();
    void openLoadChart();
    void openManual();
    // Closes every window this one opened that is open, each asking about its pending edit
    // (EditingWindow). False when one stayed open (Отмена, or a save it refused).
    bool closeWindows();
    // The pages of the strip from the keyboard: by place (0 to 2), the next one, the one before
    // (round the strip). The focus goes to the page's first control.
    void showPage(int page);
    void showNextPage();
    void showPreviousPage();
    // Says which cells of the database the datasets could not read (they show empty), in one
    // warning over this window; nothing when there are none. Start-up calls it once the window
    // is on the screen.
    void tellAboutUnreadableValues();
    // The Reports page's choices, as they are now, into the settings.
    void rememberReportChoices();

    // The application-wide office-style hint display.
    HintDisplay *hints;

signals:
    // The database button's menu: a file opened before, another file to be chosen, a new file.
    void databaseChosen(const QString &fileName);
    void openDatabaseRequested();
    void createDatabaseRequested(bool withDemoData);
    void serverDatabaseRequested();
    // The manual button.
    void manualRequested();

protected:
    // Closing the program closes the windows first; one that stays open keeps the program open.
    void closeEvent(QCloseEvent *event) override;

private:
    void restoreAcademicYear();
    void setUpPictures();
    void setUpPager();
    void setUpDatabaseMenu();
    void setUpKeys();
    // The screen is smaller than the window: the contents scroll inside it.
    void scrollContents();
    void fillDatabaseMenu();
    void showDatabaseFile();
    void showUnassignedRows();
    void restoreReportChoices();
    // printIndividualPlan() with "Все преподаватели" chosen.
    void printEveryIndividualPlan();
    // The department of the chosen teacher; nullopt (and the user told) when none is chosen or
    // the teacher has no department.
    std::optional<qint64> chosenTeachersDepartment();

    std::unique_ptr<Ui::MainWindow> ui;
    Settings &m_settings;
    QButtonGroup *m_pagerTabs;
    QMenu *m_databaseMenu;
    QString m_databaseFile;
    bool m_restoringChoices = false;
    QLabel *m_unassignedLabel = nullptr;

    // Set by openWindows().
    DataModule *m_module = nullptr;
    ReportSet *m_reports = nullptr;
    DisciplinesWindow *m_disciplinesWindow = nullptr;
    FacultiesWindow *m_facultiesWindow = nullptr;
    DepartmentsWindow *m_departmentsWindow = nullptr;
    SpecialtiesWindow *m_specialtiesWindow = nullptr;
    TeacherListWindow *m_teacherListWindow = nullptr;
    CurriculumWindow *m_curriculumWindow = nullptr;
};
