// The windows as a keyboard user and a user with a large (or small) screen meet them: the keys of
// the list windows and of the main window, the tool tips that state them, accessible names, the
// list windows growing with their grids, their places and sizes remembered across a restart, and
// the delete confirmations that name the record.

#include "MainWindowFixture.h"
#include "TestUtil.h"

#include "app/LinkLabel.h"
#include "app/MainWindow.h"
#include "app/ServerDialog.h"
#include "common/Fonts.h"
#include "common/Settings.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/EditingWindow.h"
#include "controls/FieldEdit.h"
#include "controls/HintDisplay.h"
#include "controls/HintPopup.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"
#include "teachers/TeacherListWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The data functions for accessible names, column widths and remembered geometry make rows from
// this list, so a window added here is tested by all three. Such a window must hold at least one
// DatasetGrid, and if it is resizable the geometry test also enlarges it.
const QStringList ListWindows{u"FacultiesWindow"_s,   u"DisciplinesWindow"_s,
                              u"DepartmentsWindow"_s, u"SpecialtiesWindow"_s,
                              u"TeacherListWindow"_s, u"CurriculumWindow"_s};

// The window is looked up by object name under the fixture's main window, so the pointer is good
// only while the fixture lives and its windows have not been destroyed.
EditingWindow *editingWindow(const MainWindowFixture &f, const QString &name)
{
    return child<EditingWindow>(*f.window, name);
}

// The direct children of a window, by name, with their geometry.
QHash<QString, QRect> layoutOf(const QWidget *window)
{
    QHash<QString, QRect> geometry;
    // Direct children only: their geometry is relative to the window itself, so the rectangles can
    // be compared with one another and shifted by the window's growth.
    for (const QWidget *widget : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child that is itself a window has its geometry in screen coordinates, which says
        // nothing about this layout. Unnamed children would all share the empty key and replace
        // one another, so they are left out.
        if (!widget->isWindow() && !widget->objectName().isEmpty())
            geometry.insert(widget->objectName(), widget->geometry());
    }
    return geometry;
}

// The pairs of shown controls that cover one another.
QStringList overlaps(const QWidget *window)
{
    QStringList pairs;
    QList<const QWidget *> widgets;
    for (const QWidget *widget : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo() asks whether the control would show if the window did, so the result does
        // not depend on whether the window is on the screen at the moment, and a control hidden on
        // purpose cannot count as covering another.
        if (!widget->isWindow() && widget->isVisibleTo(window))
            widgets.append(widget);
    }
    for (int i = 0; i < widgets.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a control with itself: three
        // controls give the pairs 0/1, 0/2 and 1/2.
        for (int j = i + 1; j < widgets.size(); ++j) {
            if (widgets.at(i)->geometry().intersects(widgets.at(j)->geometry()))
                pairs.append(widgets.at(i)->objectName() + u'/' + widgets.at(j)->objectName());
        }
    }
    // Sorting lets two lists be compared as wholes. The two names inside a pair still stand in
    // child order, so the lists to compare should come from the same window.
    pairs.sort();
    return pairs;
}

// Finds the column by its field name, so a test does not depend on the order of a grid's columns,
// and gives the text as the grid displays it rather than the raw value.
QString cellText(const DatasetGrid *grid, int row, const QString &field)
{
    for (int column = 0; column < grid->tableModel()->columnCount(); ++column) {
        if (grid->tableModel()->columnFieldName(column) == field)
            return grid->model()->index(row, column).data().toString();
    }
    // A text naming the field instead of an empty string: a comparison with the expected value
    // then fails with the name of the missing column in its message.
    return u"no column %1"_s.arg(field);
}

// The shared main window active again after a window it opened was closed: the offscreen platform
// leaves the application's active window (and with it the focus) to the window last activated,
// which on a busy machine can still be the one just closed.
bool activateAgain(QWidget &window)
{
    if (!showActive(window))
        return false;
    QApplication::setActiveWindow(&window);
    // The activation may need a pass of the event loop to take effect. The wait ends with false on
    // a timeout, and callers check the result, because keys sent without an active window would
    // miss the focused control.
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

// Asks the accessibility interface rather than the widget's accessibleName property, so names that
// Qt derives itself, such as a button's caption, count too. A widget without an interface gives an
// empty string.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// 180 curriculum rows over the reference data, as in a department's real plan.
const QString ManyPlanRows
        = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 176)"
          " INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
          " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
          " SELECT 1 + i % 8, 1, 1, 1 + i % 3, 1, i, 0, 0, 0, 'Зачет', 0, 'Очная', 1 FROM n"_s;

} // namespace

// Tests of the windows through simulated keys and clicks, mostly table-driven: a slot ending in
// _data fills the rows, and the slot of the same name runs once for each. Tests that change data,
// sizes or places build their own MainWindowFixture, while those that mainly look share one
// through shared(). Qt Test runs the slots in the order they are declared here.
class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the locale and the font substitutions are in place
    // before any window is made. The width and geometry checks depend on the fonts the windows
    // were built with.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    // Keys.
    void listKeys_data();
    void listKeys();
    void rereadKeepsPlaceSortAndLookups_data();
    void rereadKeepsPlaceSortAndLookups();
    // Tabs from the first tab and expects the links next, so the page with the links must be the
    // one shown. It does not choose a page itself and is declared ahead of mainWindowPages(),
    // which leaves another page open.
    void mainWindowLinksByKeyboard_data();
    void mainWindowLinksByKeyboard();
    void mainWindowPages_data();
    void mainWindowPages();
    void toolTipsStateTheKeys_data();
    void toolTipsStateTheKeys();
    void hintShowsTheKeys();
    void everyControlHasAnAccessibleName_data();
    void everyControlHasAnAccessibleName();
    void choosersAreNamedByTheirLabels_data();
    void choosersAreNamedByTheirLabels();

    // Sizes.
    void gridTakesTheRoom_data();
    void gridTakesTheRoom();
    void gridTitlesAndShortValuesFitTheirColumns_data();
    void gridTitlesAndShortValuesFitTheirColumns();
    void windowsWithoutGridKeepTheirSize_data();
    void windowsWithoutGridKeepTheirSize();
    void curriculumShowsMoreRowsWhenLarger();
    void geometryRememberedAcrossARestart_data();
    void geometryRememberedAcrossARestart();

    // Delete confirmations.
    void deleteQuestionNamesTheRecord_data();
    void deleteQuestionNamesTheRecord();

    // What one window does to another.
    void teacherSearchLeavesCurriculumChooser();
    void closingProgramAsksAboutPendingEdit_data();
    void closingProgramAsksAboutPendingEdit();

    // Runs after the last test and destroys the shared windows while the test run is still going,
    // rather than leaving them to the destructor of the test object.
    void cleanupTestCase() { m_shared.reset(); }

private:
    // One set of windows for the tests that only look at them.
    MainWindowFixture &shared()
    {
        // Built at the first call, so a run of a single test that has its own fixture does not pay
        // for these windows.
        if (!m_shared)
            m_shared = std::make_unique<MainWindowFixture>();
        return *m_shared;
    }

    // Null until shared() is first called. A test that uses these windows meets them as the
    // previous one left them, so it sets the state it needs first, as mainWindowPages() does with
    // showPage(), or tidies up after itself, as the column test does.
    std::unique_ptr<MainWindowFixture> m_shared;
};

// ------------------------------------------------------------------------------------------------
// Keys

void TestWindows::listKeys_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus"); // the control that has the focus
    QTest::addColumn<QKeySequence>("key");
    // asks, refuses (a delete of a row in use: the reason at once), appends, edits, opens,
    // focuses, rereads
    QTest::addColumn<QString>("effect");
    // Its meaning follows the effect: the whole question for "asks", a part of the message for
    // "refuses", a title for "opens", the object name of the control to get the focus for
    // "focuses". For "appends" and "rereads" it must be a grid's name ending in "Grid", since
    // listKeys() takes the grid from it.
    QTest::addColumn<QString>("detail"); // the question, the grid, the window's title, ...
    QTest::addColumn<QString>("sql"); // run behind the program's back before F5

    const QKeySequence del(Qt::Key_Delete), ins(Qt::Key_Insert), ctrlN(Qt::CTRL | Qt::Key_N),
            f5(Qt::Key_F5), ctrlF(Qt::CTRL | Qt::Key_F);
    // The SQL has a default because only the "rereads" rows need a change made outside the
    // program. The other rows leave it empty.
    const auto row = [](const char *tag, const QString &window, const QString &focus,
                        const QKeySequence &key, const QString &effect, const QString &detail,
                        const QString &sql = QString()) {
        QTest::newRow(tag) << window << focus << key << effect << detail << sql;
    };

    const QString faculties = u"FacultiesWindow"_s;
    row("faculties: Del in the grid", faculties, u"namesGrid"_s, del, u"refuses"_s, u"«Кафедры»"_s);
    // With the focus in an editor Del belongs to the text: it must remove a character there and
    // must not reach the window's delete command.
    row("faculties: Del in the editor", faculties, u"nameEdit"_s, del, u"edits"_s, QString());
    row("faculties: Ins", faculties, u"namesGrid"_s, ins, u"appends"_s, u"namesGrid"_s);
    row("faculties: Ctrl+N in the editor", faculties, u"nameEdit"_s, ctrlN, u"appends"_s,
        u"namesGrid"_s);
    row("faculties: F5", faculties, u"namesGrid"_s, f5, u"rereads"_s, u"namesGrid"_s,
        u"INSERT INTO Fakultets (Name_fakulteta) VALUES ('Физический факультет')"_s);
    // The focus starts on namesGrid and is expected there afterwards, so the key must not move it
    // in a window that has no search box.
    row("faculties: Ctrl+F, no search box", faculties, u"namesGrid"_s, ctrlF, u"focuses"_s,
        u"namesGrid"_s);

    const QString disciplines = u"DisciplinesWindow"_s;
    row("disciplines: Del in the grid", disciplines, u"namesGrid"_s, del, u"refuses"_s,
        u"«Учебный план»"_s);
    row("disciplines: Ins in the editor", disciplines, u"nameEdit"_s, ins, u"appends"_s,
        u"namesGrid"_s);
    // The focus is on a button here, which shows that F5 works from anywhere in the window and not
    // only from the grid it rereads.
    row("disciplines: F5", disciplines, u"addButton"_s, f5, u"rereads"_s, u"namesGrid"_s,
        u"INSERT INTO Disciplins (Name_discip) VALUES ('Философия')"_s);

    const QString departments = u"DepartmentsWindow"_s;
    row("departments: Del in the grid", departments, u"departmentsGrid"_s, del, u"refuses"_s,
        u"«Специальности»"_s);
    // A chooser has no text for Del to edit, so this row checks only that no message appears and
    // that no table loses a row.
    row("departments: Del on the faculty chooser", departments, u"facultyChooser"_s, del,
        u"nothing"_s, QString());
    row("departments: Ctrl+N", departments, u"facultyChooser"_s, ctrlN, u"appends"_s,
        u"departmentsGrid"_s);
    row("departments: F5", departments, u"departmentsGrid"_s, f5, u"rereads"_s,
        u"departmentsGrid"_s,
        u"INSERT INTO Kafedri (Name_kafedri, ID_fakulteta) VALUES ('Кафедра права', 2)"_s);

    const QString specialties = u"SpecialtiesWindow"_s;
    row("specialties: Del in the specialties grid", specialties, u"specialtiesGrid"_s, del,
        u"refuses"_s, u"«Группы»"_s);
    row("specialties: Del in the groups grid", specialties, u"groupsGrid"_s, del, u"refuses"_s,
        u"«Учебный план»"_s);
    row("specialties: Ins in the specialties grid", specialties, u"specialtiesGrid"_s, ins,
        u"appends"_s, u"specialtiesGrid"_s);
    // The same key does different things in the two grids of this window: a specialty is appended
    // in place, a group is entered in a dialog. The grid that has the focus decides.
    row("specialties: Ins in the groups grid", specialties, u"groupsGrid"_s, ins, u"opens"_s,
        u"Добавление группы"_s);
    row("specialties: Ctrl+N in the groups grid", specialties, u"groupsGrid"_s, ctrlN, u"opens"_s,
        u"Добавление группы"_s);
    // From an editor outside both grids Ins goes to the specialties, not to the groups.
    row("specialties: Ins in the code editor", specialties, u"codeEdit"_s, ins, u"appends"_s,
        u"specialtiesGrid"_s);
    row("specialties: F5", specialties, u"groupsGrid"_s, f5, u"rereads"_s, u"groupsGrid"_s,
        u"INSERT INTO Grups (Name_grupi, Kolvo_studs, ID_spec) VALUES ('ИС-23', 21, 1)"_s);

    const QString teachers = u"TeacherListWindow"_s;
    row("teachers: Del in the grid", teachers, u"teachersGrid"_s, del, u"refuses"_s,
        u"«Учебный план»"_s);
    row("teachers: Del in the search box", teachers, u"searchEdit"_s, del, u"edits"_s, QString());
    row("teachers: Ins", teachers, u"teachersGrid"_s, ins, u"opens"_s, u"Добавить преподавателя"_s);
    row("teachers: Ctrl+N", teachers, u"departmentChooser"_s, ctrlN, u"opens"_s,
        u"Добавить преподавателя"_s);
    row("teachers: Ctrl+F", teachers, u"teachersGrid"_s, ctrlF, u"focuses"_s, u"searchEdit"_s);
    row("teachers: Ctrl+F from the count button", teachers, u"countButton"_s, ctrlF, u"focuses"_s,
        u"searchEdit"_s);
    row("teachers: F5", teachers, u"teachersGrid"_s, f5, u"rereads"_s, u"teachersGrid"_s,
        u"INSERT INTO Prepods (FIO, ID_kafedri) VALUES ('Новиков Пётр Ильич', 1)"_s);

    const QString curriculum = u"CurriculumWindow"_s;
    // Unlike the rows of the other lists, this one is not refused as being in use, so the
    // confirmation appears. Its text names the row by semester, group, discipline and teacher, in
    // that order.
    row("curriculum: Del in the grid", curriculum, u"curriculumGrid"_s, del, u"asks"_s,
        u"Удалить строку учебного плана «семестр 1, ИС-21, Базы данных, Иванов Иван Иванович»?"_s);
    row("curriculum: Del in an hours editor", curriculum, u"lecturesEdit"_s, del, u"edits"_s,
        QString());
    row("curriculum: Ins", curriculum, u"curriculumGrid"_s, ins, u"appends"_s, u"curriculumGrid"_s);
    row("curriculum: Ctrl+N on the semester", curriculum, u"semesterChooser"_s, ctrlN, u"appends"_s,
        u"curriculumGrid"_s);
    row("curriculum: F5", curriculum, u"curriculumGrid"_s, f5, u"rereads"_s, u"curriculumGrid"_s,
        u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
        " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
        " VALUES (3, 1, 1, 2, 1, 1, 1, 1, 1, 'Зачет', 0, 'Очная', 1)"_s);
}

// Puts the focus on the given control, notes the state of the tables, sends the key and then
// checks what the effect column promises. A new fixture for each row keeps one row's appended or
// reread records out of the next.
void TestWindows::listKeys()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, effect);
    QFETCH(QString, detail);
    QFETCH(QString, sql);

    MainWindowFixture f;
    EditingWindow *w = editingWindow(f, window);
    QVERIFY(showActive(*w));
    QWidget *target = child(w, focus);
    target->setFocus(Qt::TabFocusReason);
    // The key is delivered to this control and its meaning depends on the focus, so the row would
    // prove nothing if the focus had not arrived.
    QCOMPARE(QApplication::focusWidget(), target);
    auto *editor = qobject_cast<QLineEdit *>(target);
    if (editor) {
        // A known text with the cursor in front of it makes the work of Del visible: "12345"
        // becomes "2345". QLineEdit::setText() does not count as typing by the user, and the
        // "appends" branch checks that the dataset is still in the Browse state after it.
        editor->setText(u"12345"_s);
        editor->setCursorPosition(0);
    }
    // Stays null unless the detail names a grid. The "appends" and "rereads" branches use the
    // pointer without a check, so their data rows must name one.
    DatasetGrid *grid = detail.endsWith(u"Grid") ? child<DatasetGrid>(w, detail) : nullptr;
    const int rows = grid ? grid->model()->rowCount() : 0;
    // Counted in the database itself and not in the grids, so a row deleted from the file is
    // noticed even if the screen still shows it.
    const QList<qint64> counts{f.db.count(u"Fakultets"_s), f.db.count(u"Disciplins"_s),
                               f.db.count(u"Kafedri"_s),   f.db.count(u"Specials"_s),
                               f.db.count(u"Grups"_s),     f.db.count(u"Prepods"_s),
                               f.db.count(u"Uch_plan"_s)};
    // Compares the counts position by position with the list taken before the key, so both lists
    // must name the tables in the same order. A table added to one has to be added to the other at
    // the same place.
    const auto nothingDeleted = [&] {
        return counts == QList<qint64>{f.db.count(u"Fakultets"_s), f.db.count(u"Disciplins"_s),
                                       f.db.count(u"Kafedri"_s),   f.db.count(u"Specials"_s),
                                       f.db.count(u"Grups"_s),     f.db.count(u"Prepods"_s),
                                       f.db.count(u"Uch_plan"_s)};
    };

    MessageRecorder messages({false}); // a confirmation is cancelled
    if (effect == u"asks") {
        QTest::keySequence(target, key);
        QCOMPARE(messages.texts(), QStringList{detail});
        QCOMPARE(messages.last().kind, Messages::Kind::Confirmation);
        // The question must belong to the list window where the key was pressed, not to the main
        // window.
        QCOMPARE(messages.last().owner, w);
        QVERIFY(nothingDeleted());
    } else if (effect == u"refuses") {
        QTest::keySequence(target, key);
        // Exactly one message: the refusal comes at once, with no confirmation before it that the
        // user would answer in vain.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        // Only the beginning and the name of the table that uses the row are compared, so the rest
        // of the wording may change without breaking the test.
        QVERIFY2(messages.last().text.startsWith(u"Запись нельзя удалить")
                         && messages.last().text.contains(detail),
                 qPrintable(messages.last().text));
        QVERIFY(nothingDeleted());
    } else if (effect == u"edits" || effect == u"nothing") {
        QTest::keySequence(target, key);
        QCOMPARE(messages.count(), 0);
        QVERIFY(nothingDeleted());
        // Only rows whose target is a line edit get here with an editor. For a chooser the absence
        // of messages and deletions is the whole check.
        if (editor)
            QCOMPARE(editor->text(), u"2345"_s);
    } else if (effect == u"appends") {
        Dataset *dataset = grid->tableModel()->dataset();
        // The key must itself cause the change of state, so the dataset has to be at rest before
        // it.
        QCOMPARE(dataset->state(), DatasetState::Browse);
        QTest::keySequence(target, key);
        QCOMPARE(dataset->state(), DatasetState::Insert);
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        // Rows count from 0, so the index of the new last row equals the number of rows before:
        // with 3 rows the new one is at index 3 and the count is 4.
        QCOMPARE(grid->currentIndex().row(), rows);
    } else if (effect == u"opens") {
        QString title;
        // Must exist before the key is sent: the modal dialog runs its own event loop inside that
        // call, and it is the runner that reads the title and closes the dialog so that the call
        // can return.
        ModalRunner runner([&title](QWidget *modal) {
            title = modal->windowTitle();
            modal->close();
        });
        QTest::keySequence(target, key);
        QVERIFY(runner.ran());
        QCOMPARE(title, detail);
    } else if (effect == u"focuses") {
        QTest::keySequence(target, key);
        QCOMPARE(QApplication::focusWidget()->objectName(), detail);
        // A search box reached by the key has its whole text selected, so typing replaces the old
        // search. Where the focus lands on a grid there is nothing of the kind to check.
        if (auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            QCOMPARE(box->selectedText(), box->text());
        }
    } else if (effect == u"rereads") {
        Dataset *dataset = grid->tableModel()->dataset();
        // The key of the current record, kept to show that rereading does not move to another one.
        const QVariant key0 = dataset->keyField()->value();
        f.db.exec(sql);
        // The program has not noticed the row added behind its back yet. Without this check the
        // row count after F5 would not show that F5 brought it.
        QCOMPARE(grid->model()->rowCount(), rows);
        QTest::keySequence(target, key);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        QCOMPARE(dataset->keyField()->value(), key0);
    } else {
        // An effect misspelt in the data fails here instead of passing with nothing checked.
        QFAIL(qPrintable(effect));
    }
}

void TestWindows::rereadKeepsPlaceSortAndLookups_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("sort"); // a button that sorts, empty for none
    QTest::addColumn<QString>("moreRows"); // before the program opens the file
    QTest::addColumn<int>("row"); // the row chosen
    QTest::addColumn<QString>("sql"); // then run behind the program's back
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown"); // in that field of the chosen row after F5

    // The extra department belongs to faculty 1, the faculty renamed later. The changed name lies
    // in another table than the rows of the grid, so it appears only if F5 reads the looked-up
    // names again too.
    QTest::newRow("departments: a faculty renamed")
            << u"DepartmentsWindow"_s << QString()
            << u"INSERT INTO Kafedri (Name_kafedri, ID_fakulteta) VALUES ('Кафедра ПИ', 1)"_s << 2
            << u"UPDATE Fakultets SET Name_fakulteta = 'Факультет ИТ' WHERE ID_fakulteta = 1"_s
            << u"departmentsGrid"_s << u"Fakultet"_s << u"Факультет ИТ"_s;
    QTest::newRow("specialties: a department renamed")
            << u"SpecialtiesWindow"_s << QString() << QString() << 1
            << u"UPDATE Kafedri SET Name_kafedri = 'Кафедра ИС' WHERE ID_kafedri = 1"_s
            << u"specialtiesGrid"_s << u"Kafedra"_s << u"Кафедра ИС"_s;
    // Here the changed value is in the grid's own table, and the grid is the second one of the
    // window, so F5 has to reread both lists and keep the place in each.
    QTest::newRow("specialties: the second group's students counted again")
            << u"SpecialtiesWindow"_s << QString() << QString() << 1
            << u"UPDATE Grups SET Kolvo_studs = 99 WHERE ID_grupi = 2"_s << u"groupsGrid"_s
            << u"Kolvo_studs"_s << u"99"_s;
    // Row 1 is counted in the order the button sets. The new name is the teacher's and the order
    // is by discipline, so the row is expected to keep its position.
    QTest::newRow("curriculum sorted by discipline: a teacher renamed")
            << u"CurriculumWindow"_s << u"sortByDisciplineButton"_s << QString() << 1
            << u"UPDATE Prepods SET FIO = 'Иванов И. И.' WHERE ID_prepoda = 1"_s
            << u"curriculumGrid"_s << u"Prepod"_s << u"Иванов И. И."_s;
    QTest::newRow("teachers: a teacher renamed")
            << u"TeacherListWindow"_s << QString() << QString() << 2
            << u"UPDATE Prepods SET FIO = 'Сидоров П. А.' WHERE ID_prepoda = 3"_s
            << u"teachersGrid"_s << u"FIO"_s << u"Сидоров П. А."_s;
}

// F5 reads the rows again from the file another program changed: the same row stays current, in
// the order chosen, and the names looked up in other tables are the new ones.
void TestWindows::rereadKeepsPlaceSortAndLookups()
{
    QFETCH(QString, window);
    QFETCH(QString, sort);
    QFETCH(QString, moreRows);
    QFETCH(int, row);
    QFETCH(QString, sql);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, shown);

    // The extra rows go in before the program opens the file, so they belong to the starting state
    // and not to what F5 has to find.
    MainWindowFixture f(moreRows);
    EditingWindow *w = editingWindow(f, window);
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, grid);
    Dataset *dataset = table->tableModel()->dataset();
    if (!sort.isEmpty())
        QTest::mouseClick(child<QRadioButton>(w, sort), Qt::LeftButton);
    const QString order = dataset->sort();
    // The dataset has a sort order exactly when a button was pressed for it. Otherwise the
    // comparison after F5 could pass with no order on either side.
    QCOMPARE(order.isEmpty(), sort.isEmpty());
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    // A real click in the first column, so the dataset follows the grid as it does for a user. The
    // check of recNo() below confirms that the click landed on the intended row, counted from 0.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(dataset->recNo(), row);
    const Field *key = dataset->keyField();
    const QVariant current = key->value();
    // Lists the keys of all records in their current order. Comparing such lists before and after
    // F5 catches a row that moved, vanished or came twice, which the row count alone would not.
    const auto keys = [dataset, key] {
        QStringList list;
        for (int r = 0; r < dataset->recordCount(); ++r)
            list.append(dataset->valueAt(r, key).toString());
        return list;
    };
    const QStringList keysBefore = keys();
    // The expected text must not be there before the change, or finding it after F5 would prove
    // nothing.
    QVERIFY(cellText(table, row, field) != shown);

    f.db.exec(sql);
    MessageRecorder messages;
    QTest::keyClick(table, Qt::Key_F5);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dataset->recNo(), row);
    // The position and the key are both compared: the same position could hold another record
    // after rereading, and the same record could have moved.
    QCOMPARE(key->value(), current);
    QCOMPARE(dataset->sort(), order);
    QCOMPARE(keys(), keysBefore);
    QCOMPARE(cellText(table, row, field), shown);
    // The grid's own current cell must agree with the dataset, otherwise the highlighted row and
    // the record being edited would differ.
    QCOMPARE(table->currentIndex().row(), row);
    if (!sort.isEmpty())
        QVERIFY(child<QRadioButton>(w, sort)->isChecked());
}

void TestWindows::mainWindowLinksByKeyboard_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");

    // Object names of the links and of the windows they open. The order here only sets the order
    // of the data rows; the Tab order is stated separately in the test, so a new link has to be
    // added in both places.
    const struct
    {
        const char *link;
        const char16_t *window;
    } links[] = {
            {"disciplinesLink", u"DisciplinesWindow"}, {"facultiesLink", u"FacultiesWindow"},
            {"departmentsLink", u"DepartmentsWindow"}, {"specialtiesLink", u"SpecialtiesWindow"},
            {"teachersLink", u"TeacherListWindow"},    {"curriculumLink", u"CurriculumWindow"},
    };
    for (const auto &link : links) {
        // Each link is tried with each of the three keys, 18 rows in all, and the tag combines
        // both so that a failure tells which pair broke.
        for (const auto &[name, key] : {std::pair{"Enter", int(Qt::Key_Return)},
                                        std::pair{"keypad Enter", int(Qt::Key_Enter)},
                                        std::pair{"Space", int(Qt::Key_Space)}}) {
            QTest::addRow("%s, %s", link.link, name)
                    << QString::fromLatin1(link.link) << key << QString::fromUtf16(link.window);
        }
    }
}

// Tab goes from the first tab to the links, in their order; Enter or Space opens the window of the
// link that has the focus.
void TestWindows::mainWindowLinksByKeyboard()
{
    QFETCH(QString, link);
    QFETCH(int, key);
    QFETCH(QString, opened);

    MainWindow &window = *shared().window;
    QVERIFY(activateAgain(window));
    QWidget *first = child(window, "manageTab");
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList visited;
    // Stops at the wanted link or after 12 presses of Tab. The limit makes an unreachable link
    // fail at the comparison below instead of going round the window for ever.
    for (int i = 0; i < 12 && QApplication::focusWidget()->objectName() != link; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), link);
    const QStringList order{u"disciplinesLink"_s, u"facultiesLink"_s, u"departmentsLink"_s,
                            u"specialtiesLink"_s, u"teachersLink"_s,  u"curriculumLink"_s};
    // Drops whatever else Tab passed, such as the other tabs, and keeps the names containing
    // "Link" in the order they were visited.
    const QStringList links = visited.filter(u"Link"_s);
    // For departmentsLink, at index 2, the first three names are expected: disciplinesLink,
    // facultiesLink, departmentsLink. A link skipped, repeated or out of order fails.
    QCOMPARE(links, order.mid(0, order.indexOf(link) + 1));
    saveRendering(window, u"main-link-focus"_s);

    QString title;
    // Set up before the key is sent, since the opened window is modal and the key press returns
    // only after the runner has closed it. The object name is taken, not the caption, so wording
    // does not matter.
    ModalRunner runner([&title](QWidget *modal) {
        title = modal->objectName();
        modal->close();
    });
    // The keypad's Enter comes with the keypad modifier on a real keyboard, so it is sent that
    // way. Code that accepts the key only without modifiers would fail this row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(runner.ran());
    QCOMPARE(title, opened);
}

void TestWindows::mainWindowPages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("Ctrl+Tab") << 0 << QKeySequence(Qt::CTRL | Qt::Key_Tab) << 1;
    // Pages count from 0 to 2, and going past either end comes round to the other: forward from 2
    // to 0, and in a row below backward from 0 to 2.
    QTest::newRow("Ctrl+Tab from the last page") << 2 << QKeySequence(Qt::CTRL | Qt::Key_Tab) << 0;
    QTest::newRow("Ctrl+PgDn") << 1 << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << 2;
    // Qt reports Tab pressed together with Shift as Key_Backtab, so the sequence is built with
    // that key.
    QTest::newRow("Ctrl+Shift+Tab")
            << 1 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << 0;
    QTest::newRow("Ctrl+Shift+Tab from the first page")
            << 0 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << 2;
    QTest::newRow("Ctrl+PgUp") << 2 << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << 1;
    QTest::newRow("Ctrl+1") << 2 << QKeySequence(Qt::CTRL | Qt::Key_1) << 0;
    QTest::newRow("Ctrl+2") << 0 << QKeySequence(Qt::CTRL | Qt::Key_2) << 1;
    QTest::newRow("Ctrl+3") << 1 << QKeySequence(Qt::CTRL | Qt::Key_3) << 2;
}

// The page changes with its tab, and the focus goes to the page's first control.
void TestWindows::mainWindowPages()
{
    QFETCH(int, from);
    QFETCH(QKeySequence, key);
    QFETCH(int, to);

    MainWindow &window = *shared().window;
    QVERIFY(activateAgain(window));
    window.showPage(from);
    auto *pages = child<QStackedWidget>(window, "pageStack");
    QCOMPARE(pages->currentIndex(), from);
    QWidget *focus = QApplication::focusWidget();
    // Choosing the page must have put the focus inside it. The key is then sent from there, as a
    // user working on the page would press it, and not from the tab strip.
    QVERIFY(focus && pages->widget(from)->isAncestorOf(focus));

    QTest::keySequence(focus, key);
    QCOMPARE(pages->currentIndex(), to);
    // Indexed by page number, like the array of first controls below, so both must follow the
    // order of the page stack.
    const char *tabs[] = {"manageTab", "reportsTab", "aboutTab"};
    QVERIFY(child<QAbstractButton>(window, tabs[to])->isChecked());
    const char *firstControls[] = {"disciplinesLink", "groupChooser", "manualButton"};
    QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(firstControls[to]));
}

void TestWindows::toolTipsStateTheKeys_data()
{
    QTest::addColumn<QString>("window"); // empty: the main window
    // A flat list of pairs: the control's object name at each even position, its expected text
    // right after it. The test reads two entries at a time, so the length must be even.
    QTest::addColumn<QStringList>("tips"); // control, its tool tip (or its hint's keys), ...

    const QString listKeys = u"Клавиши:\nDel — удалить\nIns, Ctrl+N — добавить\n"
                             "F5 — перечитать данные из базы\nCtrl+C — копировать строку\nCtrl+E — "
                             "экспорт в Excel\n"
                             "Esc — закрыть окно"_s;
    // Shared by the faculties, disciplines and departments windows, whose three buttons carry the
    // same tips. Each data row then adds its own grid.
    const QStringList nameListButtons{u"addButton"_s,    u"Добавить (Ins, Ctrl+N)"_s,
                                      u"deleteButton"_s, u"Удалить (Del в таблице)"_s,
                                      u"closeButton"_s,  u"Закрыть (Esc)"_s};
    QTest::newRow("faculties") << u"FacultiesWindow"_s
                               << nameListButtons + QStringList{u"namesGrid"_s, listKeys};
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s
                                 << nameListButtons + QStringList{u"namesGrid"_s, listKeys};
    QTest::newRow("departments") << u"DepartmentsWindow"_s
                                 << nameListButtons + QStringList{u"departmentsGrid"_s, listKeys};
    // The two grids need separate texts because Del and Ins act on groups in the second one, and
    // the buttons for groups say so as well.
    QTest::newRow("specialties")
            << u"SpecialtiesWindow"_s
            << QStringList{u"specialtiesGrid"_s,
                           listKeys,
                           u"groupsGrid"_s,
                           u"Клавиши:\nDel — удалить группу\nIns, Ctrl+N — добавить группу\n"
                           "F5 — перечитать данные из базы\nCtrl+C — копировать строку\nCtrl+E — "
                           "экспорт в Excel\n"
                           "Esc — закрыть окно"_s,
                           u"addButton"_s,
                           u"Добавить (Ins, Ctrl+N)"_s,
                           u"deleteButton"_s,
                           u"Удалить (Del в таблице)"_s,
                           u"addGroupButton"_s,
                           u"Добавить группу (Ins, Ctrl+N в таблице)"_s,
                           u"deleteGroupButton"_s,
                           u"Удалить группу (Del в таблице)"_s,
                           u"closeButton"_s,
                           u"Закрыть (Esc)"_s};
    // The add and delete buttons are expected with the text of their hint's keys line, beginning
    // with "Клавиши:", while the others have a plain tool tip. The test tells the two kinds apart
    // by a property of the control.
    QTest::newRow("teachers")
            << u"TeacherListWindow"_s
            << QStringList{
                       u"addButton"_s,
                       u"Клавиши: Ins, Ctrl+N"_s,
                       u"deleteButton"_s,
                       u"Клавиши: Del в таблице"_s,
                       u"searchEdit"_s,
                       u"Поиск по ФИО (Ctrl+F)"_s,
                       u"closeButton"_s,
                       u"Закрыть (Esc)"_s,
                       u"teachersGrid"_s,
                       u"Клавиши:\nDel — удалить данные преподавателя\nIns, Ctrl+N — "
                       "добавить данные о преподавателе\nF5 — перечитать данные из базы\n"
                       "Ctrl+F — поиск\nCtrl+C — копировать строку\nCtrl+E — экспорт в Excel\nEsc — закрыть окно"_s};
    QTest::newRow("curriculum")
            << u"CurriculumWindow"_s
            << QStringList{u"addButton"_s,
                           u"Добавить запись (Ins, Ctrl+N)"_s,
                           u"deleteButton"_s,
                           u"Удалить (Del в таблице)"_s,
                           u"closeButton"_s,
                           u"Закрыть (Esc)"_s,
                           u"duplicateButton"_s,
                           u"Копия текущей строки с её потоком (Ctrl+D)"_s,
                           u"curriculumGrid"_s,
                           u"Клавиши:\nDel — удалить\nIns, Ctrl+N — добавить запись\n"
                           "F5 — перечитать данные из базы\nCtrl+F — поиск\nCtrl+C — копировать "
                           "строку\nCtrl+E — экспорт в Excel\n"
                           "Ctrl, Shift + щелчок — выбрать несколько строк\n"
                           "Ctrl+V — вставить строки из таблицы\nCtrl+D — дублировать строку\n"
                           "Ctrl+Z — отменить\nCtrl+Shift+Z — повторить\n"
                           "Esc — закрыть окно"_s,
                           u"searchBox"_s,
                           u"Найти в таблице (Ctrl+F)"_s};
    QTest::newRow("teacher card") << u"TeacherCardDialog"_s
                                  << QStringList{u"closeButton"_s, u"Закрыть (Esc)"_s};
    QTest::newRow("add group") << u"AddGroupsDialog"_s
                               << QStringList{u"closeButton"_s, u"Закрыть (Esc)"_s};
    // The second line of all three tabs' tips. The first line names the page and its own
    // Ctrl+digit key.
    const QString strip = u"Ctrl+Tab, Ctrl+PgDn — следующая страница; Ctrl+Shift+Tab, Ctrl+PgUp — "
                          "предыдущая"_s;
    QTest::newRow("main window")
            << QString()
            << QStringList{u"manageTab"_s,
                           u"Управление (Ctrl+1)\n"_s + strip,
                           u"reportsTab"_s,
                           u"Отчеты (Ctrl+2)\n"_s + strip,
                           u"aboutTab"_s,
                           u"О программе (Ctrl+3)\n"_s + strip,
                           u"disciplinesLink"_s,
                           u"Открыть окно «Дисциплины» (Tab — к ссылке, Enter или Пробел — "
                           "открыть)"_s,
                           u"curriculumLink"_s,
                           u"Открыть окно «Учебный план» (Tab — к ссылке, Enter или Пробел — "
                           "открыть)"_s};
}

void TestWindows::toolTipsStateTheKeys()
{
    QFETCH(QString, window);
    QFETCH(QStringList, tips);

    MainWindowFixture &f = shared();
    QWidget *w = window.isEmpty() ? f.window.get() : child(*f.window, window);
    for (int i = 0; i < tips.size(); i += 2) {
        QWidget *control = child(w, tips.at(i));
        // A control with an office-style hint carries its keys in this property, and then the
        // property is compared. A control without it must state the keys in its ordinary tool tip.
        const QVariant hintKeys = control->property(HintDisplay::KeysProperty);
        QCOMPARE(hintKeys.isValid() ? hintKeys.toString() : control->toolTip(), tips.at(i + 1));
    }
}

// The office-style hint of a tool bar button shows its keys under its note.
void TestWindows::hintShowsTheKeys()
{
    MainWindowFixture f;
    auto *list = child<TeacherListWindow>(*f.window, "TeacherListWindow");
    QVERIFY(showActive(*list));
    // Stands in for the mouse resting on the button. The event needs the position both in the
    // button's coordinates and on the screen.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), list->deleteButton->mapToGlobal(QPoint(5, 5)));
    // Sent directly, not posted, so the hint has been handled by the time the popup is looked at.
    QApplication::sendEvent(list->deleteButton, &tip);
    HintPopup *popup = f.window->hints->popup();
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(popup->title(), u"Удалить"_s);
    QCOMPARE(popup->note(), u"Удалить данные преподавателя"_s);
    QCOMPARE(popup->keys(), u"Клавиши: Del в таблице"_s);
    saveRendering(*popup, u"hint-with-keys"_s);
}

// Also called by choosersAreNamedByTheirLabels_data(), so a window added here is checked there
// too, and that test's list of windows without choosers may need it as well.
void TestWindows::everyControlHasAnAccessibleName_data()
{
    QTest::addColumn<QString>("window"); // empty: the main window
    QTest::newRow("main window") << QString();
    for (const QString &window : ListWindows)
        QTest::newRow(qPrintable(window)) << window;
    QTest::newRow("teacher card") << u"TeacherCardDialog"_s;
    QTest::newRow("add group") << u"AddGroupsDialog"_s;
}

// What a screen reader says for each control: a button its caption or what it does, an editor
// or a chooser the label over it, a grid what it lists.
void TestWindows::everyControlHasAnAccessibleName()
{
    QFETCH(QString, window);

    MainWindowFixture &f = shared();
    QWidget *w = window.isEmpty() ? f.window.get() : child(*f.window, window);
    QStringList nameless;
    int controls = 0;
    for (QWidget *control : w->findChildren<QWidget *>()) {
        // Editors and choosers are told apart from the rest because their text is the value they
        // hold. A name alone could be that value, so they must have a label or a name of their own
        // besides.
        const bool input = qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control);
        const bool isControl = input || qobject_cast<QAbstractButton *>(control)
                || qobject_cast<QAbstractItemView *>(control) || qobject_cast<LinkLabel *>(control);
        // Descendants include controls of the windows opened from this one, which have data rows
        // of their own. Parts of an item view are skipped too, such as the headers and the corner
        // button of a table, since the grid itself speaks for them.
        if (!isControl || control->window() != w
            || qobject_cast<QAbstractItemView *>(control->parent()))
            continue;
        ++controls;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        // An editor or a chooser shows its value as its text: what it is for is the label over
        // it (the relation screen readers announce), or a name of its own.
        const bool labelled = !control->accessibleName().isEmpty()
                || !accessible->relations(QAccessible::Label).isEmpty();
        // Names made of blanks count as missing. All offenders are gathered before the comparison,
        // so one failing run lists every control to be named.
        if (accessibleName(control).trimmed().isEmpty() || (input && !labelled))
            nameless.append(control->objectName());
    }
    // Guards against an empty pass: if the search found hardly any controls, the list of nameless
    // ones would be empty as well.
    QVERIFY(controls > 3);
    QCOMPARE(nameless, QStringList());
}

void TestWindows::choosersAreNamedByTheirLabels_data()
{
    // Calling the other data function adds its column and rows to this test's table. Only the two
    // windows that are not reached through the shared main window are added after it.
    everyControlHasAnAccessibleName_data();
    QTest::newRow("server dialog") << u"ServerDialog"_s;
    QTest::newRow("report preview") << u"ReportPreview"_s;
}

// A screen reader says what a drop-down is for, not the value it shows: every combo box's
// accessible name is its label's text, without the colon and the shortcut's ampersand, whatever
// it shows ("Семестр", not "1").
void TestWindows::choosersAreNamedByTheirLabels()
{
    QFETCH(QString, window);

    MainWindowFixture &f = shared();
    // Owns the dialog made for this row alone, and stays empty when the window is one of the
    // shared ones. The dialog is destroyed at the end of the row, so it does not linger under the
    // shared main window.
    std::unique_ptr<QWidget> own;
    if (window == u"ServerDialog")
        own = std::make_unique<ServerDialog>();
    else if (window == u"ReportPreview")
        own = std::make_unique<ReportPreview>(f.reports->teachersList(), f.window.get());
    QWidget *w = own ? own.get() : window.isEmpty() ? f.window.get() : child(*f.window, window);
    // From a control to the text of the label whose buddy it is. The buddy is the link that Qt's
    // accessibility uses, so a label merely placed beside a chooser does not count.
    QHash<const QWidget *, QString> labels;
    for (const QLabel *label : w->findChildren<QLabel *>()) {
        if (label->buddy())
            labels.insert(label->buddy(), label->text());
    }
    QStringList wrong;
    const auto choosers = w->findChildren<QComboBox *>();
    for (QComboBox *chooser : choosers) {
        if (chooser->window() != w)
            continue;
        QString label = labels.value(chooser);
        // Turns a label such as "&Семестр:" into "Семестр", the form in which the name is
        // announced.
        label.remove(u'&');
        label = label.trimmed();
        if (label.endsWith(u':'))
            label.chop(1);
        // A chooser without a label is an error in itself, whatever its accessible name may be.
        // The comparison is exact, so a name that shows the current value instead of the label
        // fails.
        if (label.isEmpty() || accessibleName(chooser) != label)
            wrong << u"%1: \"%2\", label \"%3\""_s.arg(chooser->objectName(),
                                                       accessibleName(chooser), label);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
    // States which windows have no choosers at all. Without it, a window whose choosers were not
    // found would pass with nothing compared, and a chooser added to one of these three asks for a
    // change here.
    QCOMPARE(choosers.isEmpty(),
             window == u"FacultiesWindow" || window == u"DisciplinesWindow"
                     || window == u"AddGroupsDialog");
}

// ------------------------------------------------------------------------------------------------
// Sizes

void TestWindows::gridTakesTheRoom_data()
{
    QTest::addColumn<QString>("window");
    // How each control follows a larger window, as "name:how": "grows" (both ways), "wider",
    // "right", "down", "corner" (right and down), "down, wider" (the status line), "right,
    // taller". Every other control stays.
    QTest::addColumn<QStringList>("following");

    // Used for two windows that have the same layout. Controls missing from such a list are
    // expected to keep their exact place and size, so a new control that should move has to be
    // entered.
    const QStringList nameList{u"namesGrid:grows"_s,    u"addButton:right"_s,
                               u"applyButton:right"_s,  u"deleteButton:right"_s,
                               u"closeButton:corner"_s, u"statusLine:down, wider"_s};
    QTest::newRow("faculties") << u"FacultiesWindow"_s << nameList;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << nameList;
    QTest::newRow("departments") << u"DepartmentsWindow"_s
                                 << QStringList{u"departmentsGrid:grows"_s,
                                                u"addButton:right"_s,
                                                u"applyButton:right"_s,
                                                u"deleteButton:right"_s,
                                                u"closeButton:corner"_s,
                                                u"statusLine:down, wider"_s};
    // The grids stand side by side: the left one takes the new width and height, the right one
    // moves right and only gets taller. Controls under the left grid therefore go down, and those
    // under the right one go both right and down.
    QTest::newRow("specialties")
            << u"SpecialtiesWindow"_s
            << QStringList{u"specialtiesGrid:grows"_s, u"groupsGrid:right, taller"_s,
                           u"departmentLabel:right"_s, u"departmentChooser:right"_s,
                           u"groupsLabel:right"_s,     u"addButton:down"_s,
                           u"applyButton:down"_s,      u"deleteButton:down"_s,
                           u"groupNameEdit:corner"_s,  u"studentCountEdit:corner"_s,
                           u"addGroupButton:corner"_s, u"deleteGroupButton:corner"_s,
                           u"closeButton:corner"_s,    u"statusLine:down, wider"_s};
    QTest::newRow("teachers") << u"TeacherListWindow"_s
                              << QStringList{u"toolBar:wider"_s, u"teachersGrid:grows"_s,
                                             u"closeButton:corner"_s, u"statusLine:down, wider"_s};
    QTest::newRow("curriculum") << u"CurriculumWindow"_s
                                << QStringList{
                                           u"curriculumGrid:grows"_s, u"addButton:down"_s,
                                           u"applyButton:down"_s,     u"deleteButton:down"_s,
                                           u"duplicateButton:down"_s, u"editButton:down"_s,
                                           u"closeButton:corner"_s,   u"statusLine:down, wider"_s,
                                           u"filterBar:wider"_s,      u"totalsLine:down, wider"_s};
}

void TestWindows::gridTitlesAndShortValuesFitTheirColumns_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &window : ListWindows)
        QTest::newRow(qPrintable(window)) << window;
}

// Every column of every grid is as wide as its title in the header's font ("Форма контроля", not
// "Форма ко"), and the columns of short values (a form, a group's name, a count) show them
// whole: "Экзамен", not "Экзам…".
void TestWindows::gridTitlesAndShortValuesFitTheirColumns()
{
    QFETCH(QString, window);
    // Field names, not column titles, so a reworded title does not take a column out of the check.
    const QStringList shortValues{u"Semestr"_s,     u"Grupa"_s,       u"Forma_kontr"_s,
                                  u"Kurs_rab"_s,    u"Forma_obuch"_s, u"Name_grupi"_s,
                                  u"Kolvo_studs"_s, u"Shifr_spec"_s};
    MainWindowFixture &f = shared();
    QWidget *w = child(*f.window, window);
    QVERIFY(showActive(*w));
    // A failed check returns from the test at once. The guard still closes the window and makes
    // the main window active again, so the next test finds the shared windows usable.
    const auto close = qScopeGuard([&] {
        w->close();
        activateAgain(*f.window);
    });
    const auto grids = w->findChildren<DatasetGrid *>();
    QVERIFY(!grids.isEmpty());
    int values = 0;
    for (const DatasetGrid *grid : grids) {
        const QHeaderView *header = grid->horizontalHeader();
        const int headerMargin
                = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Qt's common style leaves this margin plus one pixel at each side of a cell's text. The
        // text must fit between the two margins, or it is shown cut with an ellipsis.
        const int cellMargin
                = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            const QString where = u"%1, %2"_s.arg(grid->objectName(), title);
            // The margin counts twice, for the left and the right side: a title 90 pixels wide
            // with a margin of 4 needs a column of at least 98.
            QVERIFY2(header->fontMetrics().horizontalAdvance(title) + 2 * headerMargin
                             <= header->sectionSize(column),
                     qPrintable(u"%1: title wider than the column's %2 pixels"_s.arg(where).arg(
                             header->sectionSize(column))));
            // Titles are checked in all columns, values only where they are short by nature. A
            // long name in another column may be cut.
            if (!shortValues.contains(grid->tableModel()->columnFieldName(column)))
                continue;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString value = grid->model()->index(row, column).data().toString();
                QVERIFY2(grid->fontMetrics().horizontalAdvance(value) + 2 * cellMargin
                                 <= header->sectionSize(column),
                         qPrintable(u"%1: \"%2\" cut"_s.arg(where, value)));
                ++values;
            }
        }
    }
    // Only these two windows have columns from the list of short values. The comparison works both
    // ways: it fails if a field is renamed and its values silently go unchecked, and also if such
    // a column turns up in another window.
    QCOMPARE(values > 0, window == u"SpecialtiesWindow" || window == u"CurriculumWindow");
    saveRendering(*w, u"columns-"_s + window);
}

// Made larger by a given size, then maximised, then back to its size: the grids take the room,
// the controls beside and under them keep their distance to the window's edges, the rest stay
// where they are, nothing comes to cover anything else; back at its size, all is as laid out.
void TestWindows::gridTakesTheRoom()
{
    QFETCH(QString, window);
    QFETCH(QStringList, following);

    MainWindowFixture f;
    EditingWindow *w = editingWindow(f, window);
    QVERIFY(showActive(*w));
    const QSize design = w->size();
    // The differences computed later are measured from this size, so the window must open exactly
    // as designed.
    QCOMPARE(design, w->designSize());
    QVERIFY(w->isResizable());
    const QHash<QString, QRect> laidOut = layoutOf(w);
    // Some controls may overlap by design. Comparing with this list allows those pairs and catches
    // any that growing adds or removes.
    const QStringList overlapsAsLaidOut = overlaps(w);
    QHash<QString, int> viewports;
    for (const DatasetGrid *grid : w->findChildren<DatasetGrid *>())
        viewports.insert(grid->objectName(), grid->viewport()->height());

    // Works out where each named control should be at the given size and compares that with the
    // real layout. A failed check returns from this lambda only; the test is marked as failed and
    // goes on to the next step.
    const auto check = [&](const QSize &size) {
        // The growth over the design size: 250 and 180 for the first resize, whatever the screen
        // gives for the maximised window. All the rules below use only these two numbers.
        const int dx = size.width() - design.width();
        const int dy = size.height() - design.height();
        QHash<QString, QRect> expected = laidOut;
        // Starts from the layout at design size and changes only the controls named in the rules.
        // For "closeButton:corner" a growth of 250 by 180 shifts the button by that much and
        // leaves its size alone.
        for (const QString &rule : following) {
            const QString name = rule.section(u':', 0, 0);
            // Everything after the first colon, so "statusLine:down, wider" gives "down, wider"
            // whole.
            const QString how = rule.section(u':', 1);
            // A misspelt name has to be caught before the next line, where operator[] would
            // quietly add an empty rectangle under it.
            QVERIFY2(expected.contains(name), qPrintable(name));
            QRect &r = expected[name];
            if (how == u"grows")
                r.setSize(r.size() + QSize(dx, dy));
            else if (how == u"wider")
                r.setWidth(r.width() + dx);
            else if (how == u"right")
                r.translate(dx, 0);
            else if (how == u"down")
                r.translate(0, dy);
            else if (how == u"corner")
                r.translate(dx, dy);
            else if (how == u"down, wider")
                r = QRect(r.topLeft() + QPoint(0, dy), r.size() + QSize(dx, 0));
            else if (how == u"right, taller")
                r = QRect(r.topLeft() + QPoint(dx, 0), r.size() + QSize(0, dy));
            else
                QFAIL(qPrintable(how));
        }
        const QHash<QString, QRect> now = layoutOf(w);
        // Goes through all controls laid out at first, so those without a rule are checked as
        // well: they must not have moved at all.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(now.value(it.key()) == it.value(),
                     qPrintable(u"%1 at %2 x %3: %4,%5 %6x%7"_s.arg(it.key())
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(now.value(it.key()).x())
                                        .arg(now.value(it.key()).y())
                                        .arg(now.value(it.key()).width())
                                        .arg(now.value(it.key()).height())));
        QCOMPARE(overlaps(w), overlapsAsLaidOut);
        // The grids that grow taller show as many more rows.
        for (const DatasetGrid *grid : w->findChildren<DatasetGrid *>())
            QCOMPARE(grid->viewport()->height(), viewports.value(grid->objectName()) + dy);
    };

    w->resize(design + QSize(250, 180));
    QCOMPARE(w->size(), design + QSize(250, 180));
    check(w->size());

    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    // Maximising may take a while, and the size arrives separately from the state. The layout is
    // checked only once the frame fills the screen's available area.
    QTRY_COMPARE(w->frameGeometry().size(), w->screen()->availableGeometry().size());
    check(w->size());
    saveRendering(*w, window + u"-maximised"_s);

    w->showNormal();
    // Also shows that leaving the maximised state gives the layout back: after the attempt to go
    // below the design size the window stands at exactly that size.
    w->resize(design - QSize(100, 100)); // never smaller than laid out
    QTRY_COMPARE(w->size(), design);
    QCOMPARE(layoutOf(w), laidOut);
}

void TestWindows::windowsWithoutGridKeepTheirSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::newRow("teacher card") << u"TeacherCardDialog"_s << QSize(537, 633);
    QTest::newRow("add group") << u"AddGroupsDialog"_s << QSize(266, 105);
}

void TestWindows::windowsWithoutGridKeepTheirSize()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);

    MainWindowFixture f;
    EditingWindow *w = editingWindow(f, window);
    QVERIFY(!w->isResizable());
    QCOMPARE(w->size(), size);
    // Equal minimum and maximum sizes are what fixes a window in Qt. With the maximise button also
    // gone, the user has no way to enlarge it.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QHash<QString, QRect> laidOut = layoutOf(w);
    // Asking for 200 pixels more each way must change nothing: 537 by 633 stays 537 by 633,
    // because resize() is limited by the maximum size.
    w->resize(size + QSize(200, 200));
    QCOMPARE(w->size(), size);
    QCOMPARE(layoutOf(w), laidOut);
}

// The curriculum of 180 rows shows a few at its size, many more maximised: every pixel the window
// grows by goes to the grid.
void TestWindows::curriculumShowsMoreRowsWhenLarger()
{
    // The statement adds 176 rows to the 4 that the reference data already has, which gives the
    // 180 expected below.
    MainWindowFixture f(ManyPlanRows);
    CurriculumWindow &w = f.curriculumWindow();
    QVERIFY(showActive(w));
    auto *grid = child<DatasetGrid>(w, "curriculumGrid");
    QCOMPARE(grid->model()->rowCount(), 180);
    // Rows seen, the last one perhaps in part.
    const auto rowsShown
            = [grid] { return grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1; };
    // The list must stand at its top, because the arithmetic below starts from row 0 at pixel 0.
    QCOMPARE(grid->rowAt(0), 0);
    const int viewport = grid->viewport()->height();
    const int shownAtFirst = rowsShown();
    // The last pixel, viewport - 1, lies in row (viewport - 1) / RowHeight, and counting from 0
    // adds one. If rows were 20 pixels high, a viewport of 101 would show 100 / 20 + 1 = 6 rows,
    // the last by a single pixel.
    QCOMPARE(shownAtFirst, (viewport - 1) / DatasetGrid::RowHeight + 1);
    qInfo("rows shown at %dx%d: %d", w.width(), w.height(), shownAtFirst);

    w.showMaximized();
    // Waits for the size as well as the state. The window must gain more than 200 pixels over its
    // starting height of 549, so the test needs a screen tall enough for that.
    QTRY_VERIFY(w.isMaximized() && w.height() > 549 + 200);
    const int taller = w.height() - 549;
    // The grid's viewport grows by exactly as much as the window: none of the new height goes to
    // the controls under it.
    QTRY_COMPARE(grid->viewport()->height(), viewport + taller);
    QCOMPARE(grid->rowAt(0), 0);
    QCOMPARE(rowsShown(), (viewport + taller - 1) / DatasetGrid::RowHeight + 1);
    // Whole rows that fit into the added height must all be gained. The row at the lower edge,
    // partly visible before and after, can add one more, hence "at least".
    QVERIFY(rowsShown() >= shownAtFirst + taller / DatasetGrid::RowHeight);
    qInfo("rows shown at %dx%d: %d", w.width(), w.height(), rowsShown());
    saveRendering(w, u"curriculum-180-rows-maximised"_s);
}

void TestWindows::geometryRememberedAcrossARestart_data()
{
    QTest::addColumn<QString>("window"); // empty: the main window
    QTest::addColumn<QRect>("geometry"); // moved there and sized so; an empty size: not resized
    QTest::addColumn<bool>("maximised");

    for (const QString &window : ListWindows) {
        // The size of 0 by 0 is empty, which tells the test to enlarge a resizable window by a
        // fixed amount. A window of fixed size is only moved.
        QTest::addRow("%s moved and larger", qPrintable(window))
                << window << QRect(10, 30, 0, 0) << false;
        QTest::addRow("%s maximised", qPrintable(window)) << window << QRect() << true;
    }
    QTest::newRow("curriculum moved and larger")
            << u"CurriculumWindow"_s << QRect(20, 50, 760, 600) << false;
    QTest::newRow("teacher card moved") << u"TeacherCardDialog"_s << QRect(70, 80, 0, 0) << false;
    QTest::newRow("add group moved") << u"AddGroupsDialog"_s << QRect(90, 100, 0, 0) << false;
    QTest::newRow("main window moved") << QString() << QRect(30, 40, 0, 0) << false;
}

// Moved, resized or maximised, then closed; the program ends and starts again: the window opens
// where it was, as large as it was.
void TestWindows::geometryRememberedAcrossARestart()
{
    QFETCH(QString, window);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);

    MainWindowFixture f;
    // Serves both runs: the same name is looked up under the first main window and later under the
    // second, and an empty name means the main window itself.
    const auto find = [&window](MainWindow &main) -> QWidget * {
        return window.isEmpty() ? &main : child(main, window);
    };
    // Declared outside the block because it is the one thing carried from the first run to the
    // second. The widget pointer ends with the block, before the windows are destroyed.
    QRect left;
    {
        QWidget *w = find(*f.window);
        const QSize design = w->size();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (maximised) {
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
        } else {
            w->move(geometry.topLeft());
            // An explicit size wins. With an empty one a resizable list window grows by 60 by 90
            // over its design size, so that a size differing from the default has to be
            // remembered.
            if (!geometry.size().isEmpty())
                w->resize(geometry.size());
            else if (auto *editing = qobject_cast<EditingWindow *>(w);
                     editing && editing->isResizable())
                w->resize(design + QSize(60, 90));
            QTRY_COMPARE(w->pos(), geometry.topLeft());
        }
        // Taken after the move has arrived and before closing, so it is the geometry the user last
        // saw.
        left = w->geometry();
        w->close();
        QVERIFY(!w->isVisible());
    }
    // The first run's windows must be gone before the second run starts, or both sets would work
    // with the same settings. The fixture's database stays, because the new DataModule opens the
    // same file.
    f.destroyWindows();

    // The next run: new objects over the same settings file.
    Settings settings;
    MainWindow main(settings);
    DataModule module(f.db.path());
    ReportSet reports(module);
    main.openWindows(module, reports);
    QWidget *w = find(main);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // For a maximised window only the state is compared. Otherwise the position and the size must
    // match to the pixel.
    if (maximised) {
        QTRY_VERIFY(w->isMaximized());
    } else {
        QCOMPARE(w->geometry(), left);
    }
    w->close();
}

// ------------------------------------------------------------------------------------------------
// Delete confirmations

void TestWindows::deleteQuestionNamesTheRecord_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("sql"); // run before the program opens the file
    QTest::addColumn<int>("row"); // the grid row chosen; -1: a new row (Ins)
    QTest::addColumn<QString>("typed"); // into the new row's first editor
    QTest::addColumn<QString>("question");

    const auto row = [](const char *tag, const QString &window, const QString &button,
                        const QString &grid, const QString &sql, int gridRow, const QString &typed,
                        const QString &question) {
        QTest::newRow(tag) << window << button << grid << sql << gridRow << typed << question;
    };
    const QString del = u"deleteButton"_s;

    // The rows asked about are used by no other row: a row in use is refused before any question.
    row("faculty", u"FacultiesWindow"_s, del, u"namesGrid"_s,
        u"INSERT INTO Fakultets (Name_fakulteta) VALUES ('Юридический факультет')"_s, 2, QString(),
        u"Удалить факультет «Юридический факультет»?"_s);
    // A name of blanks only counts as no name, so the question must not show empty quotation
    // marks.
    row("faculty without a name", u"FacultiesWindow"_s, del, u"namesGrid"_s,
        u"INSERT INTO Fakultets (Name_fakulteta) VALUES ('   ')"_s, 2, QString(),
        u"Удалить факультет без названия?"_s);
    // The typed name is not saved yet and exists only in the new row. The question must use it as
    // it stands in the editor.
    row("new faculty with a name typed", u"FacultiesWindow"_s, del, u"namesGrid"_s, QString(), -1,
        u"Физический факультет"_s, u"Удалить факультет «Физический факультет»?"_s);
    row("new faculty, nothing typed", u"FacultiesWindow"_s, del, u"namesGrid"_s, QString(), -1,
        QString(), u"Удалить факультет без названия?"_s);
    row("discipline", u"DisciplinesWindow"_s, del, u"namesGrid"_s,
        u"INSERT INTO Disciplins (Name_discip) VALUES ('Философия')"_s, 3, QString(),
        u"Удалить дисциплину «Философия»?"_s);
    row("discipline without a name", u"DisciplinesWindow"_s, del, u"namesGrid"_s,
        u"INSERT INTO Disciplins (Name_discip) VALUES ('')"_s, 3, QString(),
        u"Удалить дисциплину без названия?"_s);
    row("department", u"DepartmentsWindow"_s, del, u"departmentsGrid"_s,
        u"INSERT INTO Kafedri (Name_kafedri, ID_fakulteta) VALUES ('Кафедра права', 1)"_s, 2,
        QString(), u"Удалить кафедру «Кафедра права»?"_s);
    // NULL has to read the same as the empty string tried for the discipline above: the question
    // says there is no name.
    row("department without a name", u"DepartmentsWindow"_s, del, u"departmentsGrid"_s,
        u"INSERT INTO Kafedri (Name_kafedri, ID_fakulteta) VALUES (NULL, 1)"_s, 2, QString(),
        u"Удалить кафедру без названия?"_s);
    // The first of four rows on code and name. Both are joined by a blank, a missing part goes
    // together with its blank, and with neither the question says that both are missing.
    row("specialty", u"SpecialtiesWindow"_s, del, u"specialtiesGrid"_s,
        u"INSERT INTO Specials (ID_kafedri, Shifr_spec, Name_spec)"
        " VALUES (1, '40.03.01', 'Юриспруденция')"_s,
        3, QString(), u"Удалить специальность «40.03.01 Юриспруденция»?"_s);
    row("specialty without a code", u"SpecialtiesWindow"_s, del, u"specialtiesGrid"_s,
        u"INSERT INTO Specials (ID_kafedri, Shifr_spec, Name_spec) VALUES (1, '', 'Физика')"_s, 3,
        QString(), u"Удалить специальность «Физика»?"_s);
    row("specialty without a name", u"SpecialtiesWindow"_s, del, u"specialtiesGrid"_s,
        u"INSERT INTO Specials (ID_kafedri, Shifr_spec, Name_spec) VALUES (1, '03.03.02', NULL)"_s,
        3, QString(), u"Удалить специальность «03.03.02»?"_s);
    row("specialty without code and name", u"SpecialtiesWindow"_s, del, u"specialtiesGrid"_s,
        u"INSERT INTO Specials (ID_kafedri, Shifr_spec, Name_spec) VALUES (1, NULL, NULL)"_s, 3,
        QString(), u"Удалить специальность без шифра и названия?"_s);
    row("group", u"SpecialtiesWindow"_s, u"deleteGroupButton"_s, u"groupsGrid"_s, QString(), 1,
        QString(), u"Удалить группу «ИС-22»?"_s);
    row("group without a name", u"SpecialtiesWindow"_s, u"deleteGroupButton"_s, u"groupsGrid"_s,
        u"INSERT INTO Grups (Name_grupi, Kolvo_studs, ID_spec) VALUES ('', 5, 1)"_s, 2, QString(),
        u"Удалить группу без названия?"_s);
    row("teacher", u"TeacherListWindow"_s, del, u"teachersGrid"_s,
        u"INSERT INTO Prepods (FIO, ID_kafedri) VALUES ('Пестов Олег Игоревич', 1)"_s, 3, QString(),
        u"Удалить преподавателя «Пестов Олег Игоревич»?"_s);
    row("teacher without a name", u"TeacherListWindow"_s, del, u"teachersGrid"_s,
        u"INSERT INTO Prepods (FIO, ID_kafedri) VALUES (' ', 1)"_s, 3, QString(),
        u"Удалить преподавателя без ФИО?"_s);
    row("curriculum row", u"CurriculumWindow"_s, del, u"curriculumGrid"_s, QString(), 3, QString(),
        u"Удалить строку учебного плана «семестр 2, ЭК-21, Микроэкономика, Сидоров Пётр "
        "Алексеевич»?"_s);
    // The missing teacher leaves no trace: the part goes together with the comma before it.
    row("curriculum row without a teacher", u"CurriculumWindow"_s, del, u"curriculumGrid"_s,
        u"UPDATE Uch_plan SET ID_prepoda = NULL WHERE ID = 4"_s, 3, QString(),
        u"Удалить строку учебного плана «семестр 2, ЭК-21, Микроэкономика»?"_s);
    // A new row takes the current row's semester and group, which name it.
    row("new curriculum row", u"CurriculumWindow"_s, del, u"curriculumGrid"_s, QString(), -1,
        QString(), u"Удалить строку учебного плана «семестр 1, ИС-21»?"_s);
    // The departments that teachers refer to stay and still refer to their faculties, so foreign
    // keys are switched off before the faculties are emptied. The row number -2 makes the test
    // choose and append nothing, and the question falls back to a general wording.
    row("empty list", u"FacultiesWindow"_s, del, u"namesGrid"_s,
        u"DELETE FROM Kafedri WHERE ID_kafedri NOT IN (SELECT ID_kafedri FROM Prepods);"
        "PRAGMA foreign_keys = OFF; DELETE FROM Fakultets"_s,
        -2, QString(), u"Удалить запись?"_s);
}

// Cancelled each time: nothing is deleted.
void TestWindows::deleteQuestionNamesTheRecord()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, grid);
    QFETCH(QString, sql);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, question);

    MainWindowFixture f(sql);
    EditingWindow *w = editingWindow(f, window);
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, grid);
    if (row >= 0) {
        // Fails with the row number when the prepared data has fewer rows, instead of clicking at
        // the place of an invalid index.
        QVERIFY2(row < table->model()->rowCount(), qPrintable(QString::number(row)));
        // The click goes to a position inside the viewport, so a row further down must be scrolled
        // into view before its rectangle is of use.
        table->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
        QCOMPARE(table->tableModel()->dataset()->recNo(), row);
    } else if (row == -1) {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Insert);
        QCOMPARE(table->tableModel()->dataset()->state(), DatasetState::Insert);
        if (!typed.isEmpty()) {
            auto *editor = child<FieldEdit>(w, u"nameEdit"_s);
            editor->setFocus();
            typeText(editor, typed);
        }
    }
    // Counted after a new row was appended, so cancelling must leave that unsaved row in place
    // too.
    const int rows = table->model()->rowCount();
    MessageRecorder messages({false});
    QTest::mouseClick(child<QAbstractButton>(w, button), Qt::LeftButton);
    // The whole list is compared, so a second message fails the row as surely as a wrong text.
    QCOMPARE(messages.texts(), QStringList{question});
    QCOMPARE(table->model()->rowCount(), rows);
}

// Expands to main(), which needs only the class definition above. The tests defined after it are
// members already declared there, so their place in the file does not matter.
QTEST_MAIN(TestWindows)
// The teachers list's search narrows that list only: the curriculum's teacher chooser still lists
// every teacher and shows the teacher of its row.
void TestWindows::teacherSearchLeavesCurriculumChooser()
{
    MainWindowFixture f;
    MessageRecorder messages;
    CurriculumWindow &plan = f.curriculumWindow();
    auto *chooser = child<QComboBox>(plan, "teacherChooser");
    // The full list, read before any search, serves as the measure for each curriculum row below.
    const QStringList everyone = items(chooser);
    // More than two teachers are needed, so that a chooser narrowed to the single match of the
    // search would clearly differ.
    QVERIFY(everyone.size() > 2);

    auto *list = child<TeacherListWindow>(*f.window, "TeacherListWindow");
    QVERIFY(showActive(*list));
    typeText(list->searchEdit, u"Сид"_s);
    QCOMPARE(list->teachersGrid->model()->rowCount(), 1);
    QTest::mouseClick(list->closeButton, Qt::LeftButton);
    QVERIFY(!list->isVisible());

    QVERIFY(showActive(plan));
    auto *grid = child<DatasetGrid>(plan, "curriculumGrid");
    // Goes through the rows by clicking them: each change of the current row updates the chooser,
    // and that is where a list narrowed by the search would show.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(items(chooser), everyone);
        const QString teacher = f.module->curriculum.teacherName->asString();
        // An empty name would equal the text of a chooser that shows nothing, so the next
        // comparison would be worth little without this one.
        QVERIFY(!teacher.isEmpty());
        QCOMPARE(chooser->currentText(), teacher);
    }
    // The list itself keeps its search.
    QCOMPARE(f.module->teachers.dataset->recordCount(), 1);
    QCOMPARE(messages.count(), 0);
}

// The three answers differ in two results: whether the windows close, and whether the change
// reaches the database. Only Cancel keeps the windows, and only Yes saves.
void TestWindows::closingProgramAsksAboutPendingEdit_data()
{
    QTest::addColumn<Messages::Answer>("answer");
    QTest::newRow("Да") << Messages::Answer::Yes;
    QTest::newRow("Нет") << Messages::Answer::No;
    QTest::newRow("Отмена") << Messages::Answer::Cancel;
}

// Closing the main window closes the windows it opened, each asking about its changed row; Отмена
// keeps the program open.
void TestWindows::closingProgramAsksAboutPendingEdit()
{
    QFETCH(Messages::Answer, answer);
    MainWindowFixture f;
    // Must be in place before the main window is closed, since closing asks the question and waits
    // for this answer.
    MessageRecorder messages({answer});
    QVERIFY(showActive(*f.window));
    auto *faculties = child<EditingWindow>(*f.window, "FacultiesWindow");
    QVERIFY(showActive(*faculties));
    auto *grid = child<DatasetGrid>(faculties, "namesGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    auto *name = child<FieldEdit>(faculties, "nameEdit");
    name->setFocus();
    // With all the text selected, the typing replaces the old name. Otherwise the new text would
    // be added to it and the saved value would not match.
    name->selectAll();
    typeText(name, u"Факультет права"_s);

    // close() returns only after the question has been answered, and it returns false when the
    // window refused to close, which is expected for Cancel alone.
    const bool closed = f.window->close();
    QCOMPARE(messages.texts(), QStringList{u"Сохранить изменения?"_s});
    QCOMPARE(closed, answer != Messages::Answer::Cancel);
    QCOMPARE(f.window->isVisible(), answer == Messages::Answer::Cancel);
    // The list window with the change follows the main window: on Cancel it stays open too, so
    // that the user can go on with the edit.
    QCOMPARE(faculties->isVisible(), answer == Messages::Answer::Cancel);
    // Read from the database, not from the window. After No and after Cancel it still holds the
    // old name: the first discards the change, the second leaves it unsaved in the editor.
    QCOMPARE(f.db.scalar(u"SELECT Name_fakulteta FROM Fakultets WHERE ID_fakulteta = 1"_s),
             answer == Messages::Answer::Yes ? u"Факультет права"_s
                                             : u"Факультет информационных технологий"_s);
}

#include "tst_windows.moc"
