// The reference data editors, driven through their widgets over a temporary database: faculties,
// disciplines, departments, specialties with their groups, and the add-group dialog.

#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/MainWindow.h"
#include "common/Settings.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldEdit.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"
#include "editors/AddGroupsDialog.h"
#include "editors/DepartmentsWindow.h"
#include "editors/DisciplinesWindow.h"
#include "editors/FacultiesWindow.h"
#include "editors/SpecialtiesWindow.h"
#include "reporting/ReportSet.h"
#include "text/Collation.h"

#include "data/schema/Schema.h"
#include <QCollator>
#include <QHeaderView>
#include <QPushButton>

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Rows that nothing refers to, one per table, beside the reference data set whose rows are all in
// use.
const QString UnusedRows
        = u"INSERT INTO Fakultets (ID_fakulteta, Name_fakulteta) VALUES"
          " (3, 'Юридический факультет');"
          "INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'Философия');"
          "INSERT INTO Kafedri (ID_kafedri, Name_kafedri, ID_fakulteta) VALUES"
          " (3, 'Кафедра права', 2);"
          "INSERT INTO Specials (ID_kafedri, ID_spec, Shifr_spec, Name_spec) VALUES"
          " (2, 4, '40.03.01', 'Юриспруденция');"
          "INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) VALUES"
          " (5, 'ИС-23', 22, 1);"_s;

// A database, its data module and the five windows, created as start-up creates them. Members
// are destroyed in reverse: the windows first, then the module, then the file.
class Editors
{
public:
    // The values build on each other: Reference fills the shared data set, and ReferenceAndUnused
    // adds UnusedRows on top of it. Cases that must succeed in deleting something need the last
    // one, since the existing comment above says the reference rows are all in use.
    enum Data { Empty, Reference, ReferenceAndUnused };

    // The database is filled before the module opens its datasets, and the windows come last
    // because their constructors take the module. Rows written to db after this point are not on
    // screen until a dataset is closed and opened again, which the cases that insert their own
    // rows have to do.
    explicit Editors(Data data = Reference)
    {
        // Tested against Empty, so that both other values load the reference data. UnusedRows
        // needs it in place: its department names faculty 2, its specialty names department 2 and
        // its group names specialty 1.
        if (data != Empty)
            db.fillReferenceData();
        if (data == ReferenceAndUnused)
            db.exec(UnusedRows);
        module = db.openModule();
        disciplines = new DisciplinesWindow(*module, &owner);
        // Created before SpecialtiesWindow, which takes it by reference for its plus button. Both
        // are children of owner, so neither is deleted by hand.
        addGroups = new AddGroupsDialog(*module, &owner);
        faculties = new FacultiesWindow(*module, &owner);
        departments = new DepartmentsWindow(*module, &owner);
        specialties = new SpecialtiesWindow(*module, *addGroups, &owner);
    }

    TestDatabase db;
    // Declared after db and before owner. The windows hold a reference to this module, so it has
    // to outlive owner, whose destructor deletes them, and it must itself be gone before the
    // database it was opened on.
    std::unique_ptr<DataModule> module;
    // As the parent it deletes the windows, and it is also the place where cases find a window by
    // object name with child. It is never shown itself.
    QWidget owner; // stands in for the main window
    // Children of owner.
    DisciplinesWindow *disciplines = nullptr;
    AddGroupsDialog *addGroups = nullptr;
    FacultiesWindow *faculties = nullptr;
    DepartmentsWindow *departments = nullptr;
    SpecialtiesWindow *specialties = nullptr;
};

// What the shared-shape cases need to know about a list: the window, its dataset and table, the
// editor the window's editing begins in, the buttons and the grid. "groups" is the groups part of
// the specialties editor.
struct ListWindow
{
    // Plain pointers into an Editors object, which keeps ownership. A ListWindow is valid only as
    // long as the Editors it was made from, and all pointers stay null in the default one.
    QDialog *window = nullptr;
    Dataset *dataset = nullptr;
    // The table and the key column go into the SQL with which a case reads the file directly, so
    // that a result is checked in the database as well as in the dataset and the grid.
    QString table;
    QString keyField;
    QString editor; // a name, a specialty's code; none for groups, typed in the add-group dialog
    QPushButton *add = nullptr;
    QPushButton *del = nullptr;
    DatasetGrid *grid = nullptr;
};

// Maps a window's object name, or "groups", to the parts a shared case drives, so that one test
// body runs over several editors. A name not listed, "AddGroupsDialog" among them, gives a
// ListWindow of null pointers; cases that include that dialog branch off before they call this.
ListWindow listWindow(const Editors &e, const QString &name)
{
    // The buttons and the grid are looked up by object name under the window, so renaming one in a
    // window breaks the lookup here. The dataset comes from the module, the same one that the
    // windows work on.
    auto make = [](QDialog *window, Dataset *dataset, const QString &table, const QString &key,
                   const QString &editor, const QString &add, const QString &del,
                   const QString &grid) {
        return ListWindow{window,
                          dataset,
                          table,
                          key,
                          editor,
                          child<QPushButton>(window, add),
                          child<QPushButton>(window, del),
                          child<DatasetGrid>(window, grid)};
    };
    DataModule *dm = e.module.get();
    if (name == u"FacultiesWindow")
        return make(e.faculties, dm->faculties.dataset, u"Fakultets"_s, u"ID_fakulteta"_s,
                    u"nameEdit"_s, u"addButton"_s, u"deleteButton"_s, u"namesGrid"_s);
    if (name == u"DisciplinesWindow")
        return make(e.disciplines, dm->disciplines.dataset, u"Disciplins"_s, u"ID_discip"_s,
                    u"nameEdit"_s, u"addButton"_s, u"deleteButton"_s, u"namesGrid"_s);
    if (name == u"DepartmentsWindow")
        return make(e.departments, dm->departments.dataset, u"Kafedri"_s, u"ID_kafedri"_s,
                    u"nameEdit"_s, u"addButton"_s, u"deleteButton"_s, u"departmentsGrid"_s);
    if (name == u"SpecialtiesWindow")
        return make(e.specialties, dm->specialties.dataset, u"Specials"_s, u"ID_spec"_s,
                    u"codeEdit"_s, u"addButton"_s, u"deleteButton"_s, u"specialtiesGrid"_s);
    // Groups have no window of their own: the window is the specialties editor, with its second
    // pair of buttons and its second grid. The editor name stays empty, so a case that types
    // through list.editor cannot take this entry.
    if (name == u"groups")
        return make(e.specialties, dm->groups.dataset, u"Grups"_s, u"ID_grupi"_s, QString(),
                    u"addGroupButton"_s, u"deleteGroupButton"_s, u"groupsGrid"_s);
    return {};
}

// Uses show, not exec, so the call returns and the test goes on driving the window. Clicks, focus
// and cell rectangles need a window that is on screen; the result is returned rather than checked
// here, so that a failure ends the calling test through its own QVERIFY.
bool showWindow(QDialog *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// The click goes through the event system to the middle of the button, so it also moves the focus
// and lets pending edits react as they would for a user. If the button opens a modal dialog, the
// call returns only after that dialog has closed.
void click(QWidget *window, const QString &button)
{
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// The row is counted from zero in the order shown, so after sorting it is not the order of the
// keys. Clicking moves the dataset's cursor, which saves or drops a pending row first. A failed
// QVERIFY here leaves this helper, not the test that called it.
void clickRow(DatasetGrid *grid, int row)
{
    // The rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the grid. A row the model does not have gives an invalid rectangle, caught by the
    // next check.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Adds to what the editor holds and does not replace it: typing " на C++" into "Программирование"
// leaves "Программирование на C++". The mouse focus reason matters, since arriving by Tab may
// select the text and typing would then overwrite it. To replace a text, select it first while the
// editor has the focus.
void typeInto(QWidget *window, const QString &editor, const QString &text)
{
    FieldEdit *edit = child<FieldEdit>(window, editor);
    edit->setFocus(Qt::MouseFocusReason);
    typeText(edit, text);
}

// Picks the item with this text from the keyboard, as a user without the mouse would: Home, then
// Down until it is reached. Each step is a choice, as it is for the user.
void choose(LookupComboBox *combo, const QString &text)
{
    // The text has to match an item exactly as findText compares it, and -1 means that the list
    // does not offer it. That case stops here with the missing text in the message, before any key
    // is pressed.
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus(Qt::TabFocusReason);
    // Home gives the Down presses a known start. It is also needed when nothing is chosen yet and
    // the index is -1. With the first item already current the key would change nothing and is
    // left out.
    if (combo->currentIndex() != 0)
        QTest::keyClick(combo, Qt::Key_Home);
    // Starting from item 0, the number of presses equals the target index: an item at index 2
    // takes two. Each press passes through a choice of its own, so the field bound to the combo
    // box takes the intermediate values too.
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // Both are checked because the index is the list's and the text is what the user sees. A field
    // that refused the choice or put the old value back would show up here.
    QCOMPARE(combo->currentIndex(), target);
    QCOMPARE(combo->text(), text);
}

// Gives the display texts from top to bottom as the grid shows them, a pending new row included.
// It reads the model and not the painted cells, so rows scrolled out of view are in the result as
// well. An empty list gives an empty result.
QStringList gridColumn(DatasetGrid *grid, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(grid->model()->index(row, column).data().toString());
    return texts;
}

// Section positions are asked of the header in its own viewport coordinates, so horizontal
// scrolling and moved columns are taken into account. The point is the middle of the section, away
// from the edges where a press would start resizing: a section at 100 that is 60 wide is clicked
// at 130.
void clickHeader(DatasetGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

// Whether the texts are in this order: numbers by value, names as the lists sort them.
bool inOrder(const QStringList &texts, bool numbers, bool descending)
{
    // The same collator the application sorts names with, because plain QString comparison goes by
    // code point and would order some names differently from the lists.
    const QCollator collator = russianCollator();
    // Starts at the second text and compares it with the one before, so an empty list and a list
    // of one row count as sorted. Cases that want a meaningful answer check the size first.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        // For a descending list the two neighbours change places and the same comparison is used.
        // Equal neighbours pass in both directions, so repeated names, such as two departments of
        // one faculty, do not fail.
        const QString &a = descending ? texts.at(i) : texts.at(i - 1);
        const QString &b = descending ? texts.at(i - 1) : texts.at(i);
        // Numbers are compared by value: "9" before "10" is in order here, though as texts it
        // would not be. A text that is not a number reads as 0.
        if (numbers ? a.toDouble() > b.toDouble() : collator.compare(a, b) > 0)
            return false;
    }
    return true;
}

// Runs body on the add-group dialog that the plus button opens, then closes the dialog if the
// body left it open, so that a failed check cannot leave the test waiting in its event loop.
bool runAddGroups(const Editors &e, const std::function<void(QWidget *dialog)> &body)
{
    // Must exist before the click below, because that click does not return while the dialog is
    // open: the body runs inside the dialog's own event loop. Closing a half-typed group asks
    // whether to save it, so the caller needs a MessageRecorder in place with the answer queued.
    ModalRunner runner([&](QWidget *dialog) {
        body(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    QTest::mouseClick(child<QPushButton>(e.specialties, u"addGroupButton"_s), Qt::LeftButton);
    // False when no dialog came up at all, in which case the body was not called. Most callers
    // require true; plusOnIncompleteNewSpecialty expects false. A failed QVERIFY in the body
    // leaves the body only, so callers copy what they see into variables and check them
    // afterwards.
    return runner.ran();
}

// The warning of the required-field check, naming the empty fields.
QString notFilled(const QString &names)
{
    // The names are joined by a comma and a space in the order the window checks them, and the
    // comparison is exact: notFilled("Факультет") is "Необходимо заполнить поля: Факультет".
    return u"Необходимо заполнить поля: "_s + names;
}
// Asked when the list holds no row to name.
const QString EmptyListQuestion = u"Удалить запись?"_s;

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a matching _data function runs
// once for each row of its table, with QFETCH reading the columns by name and type. Each case
// builds its own Editors, so no case depends on what another left in the database, and they can be
// run singly.
class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The habits every list shares.
    void headerClickSorts_data();
    void headerClickSorts();
    void addPutsFocusInFirstField_data();
    void addPutsFocusInFirstField();
    void selectedRowsDeletedTogether_data();
    void selectedRowsDeletedTogether();

    // The windows themselves.
    void windowShape_data();
    void windowShape();
    void enterSavesAsApply_data();
    void enterSavesAsApply();
    void tabOrder_data();
    void tabOrder();
    void textLengthLimit_data();
    void textLengthLimit();
    void mainWindowLinksOpenModally_data();
    void mainWindowLinksOpenModally();

    // What every list window shares.
    void addThenApplyWithNothingTyped_data();
    void addThenApplyWithNothingTyped();
    void addThenCloseLeavesNoRow_data();
    void addThenCloseLeavesNoRow();
    void applyOnBrowsedRowDoesNothing_data();
    void applyOnBrowsedRowDoesNothing();
    void cancelledConfirmationChangesNothing_data();
    void cancelledConfirmationChangesNothing();
    void confirmedDeleteRemovesUnusedRow_data();
    void confirmedDeleteRemovesUnusedRow();
    void deleteOfRowInUseIsRefused_data();
    void deleteOfRowInUseIsRefused();
    void deleteOnEmptyList_data();
    void deleteOnEmptyList();
    void closingDropsPendingChanges_data();
    void closingDropsPendingChanges();
    void reopensAsLeft_data();
    void reopensAsLeft();
    void pendingNewRowOnRowChange_data();
    void pendingNewRowOnRowChange();
    void deleteAfterAddTakesClickedRow_data();
    void deleteAfterAddTakesClickedRow();

    // Faculties and disciplines.
    void editedNameSavedByMovingAway();
    void erasedNameIsPostedEmpty();
    void newRowsOfferedByOtherWindows_data();
    void newRowsOfferedByOtherWindows();

    // Departments.
    void departmentRequiredFields_data();
    void departmentRequiredFields();

    // Specialties and groups.
    void specialtyRequiredFields_data();
    void specialtyRequiredFields();
    void groupsFollowSpecialty_data();
    void groupsFollowSpecialty();
    void threeGroupsEntered();
    void groupEditedInSpecialtiesWindow_data();
    void groupEditedInSpecialtiesWindow();
    void groupEntryChecks_data();
    void groupEntryChecks();
    void groupCountRefusedText();
    void refusedGroupStaysOnScreen();
    void plusOnIncompleteNewSpecialty();
    void plusSavesCompleteNewSpecialtyFirst();
};

// Runs once, before the first case. The default locale has to be set before any window is built,
// since objects that take the default locale read it when they are created.
void TestEditors::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// ------------------------------------------------------------------------------------------------
// The windows themselves

void TestEditors::windowShape_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("buttons"); // object name, caption, ...
    QTest::addColumn<bool>("grows"); // larger and maximised, never smaller than laid out

    // Captions are compared exactly, so the two spaces after "Удалить" are part of the expected
    // text in three of the windows; the specialties editor has the caption without them.
    QTest::newRow("faculties") << u"FacultiesWindow"_s << u"Факультеты"_s << QSize(330, 266)
                               << QStringList{u"addButton"_s,   u"Добавить"_s,     u"applyButton"_s,
                                              u"Применить"_s,   u"deleteButton"_s, u"Удалить  "_s,
                                              u"closeButton"_s, u"Закрыть"_s}
                               << true;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << u"Дисциплины"_s << QSize(329, 283)
                                 << QStringList{u"addButton"_s,    u"Добавить"_s,
                                                u"applyButton"_s,  u"Применить"_s,
                                                u"deleteButton"_s, u"Удалить  "_s,
                                                u"closeButton"_s,  u"Закрыть"_s}
                                 << true;
    QTest::newRow("departments") << u"DepartmentsWindow"_s << u"Кафедры"_s << QSize(379, 275)
                                 << QStringList{u"addButton"_s,    u"Добавить"_s,
                                                u"applyButton"_s,  u"Применить"_s,
                                                u"deleteButton"_s, u"Удалить  "_s,
                                                u"closeButton"_s,  u"Закрыть"_s}
                                 << true;
    // The plus and minus buttons of the groups part carry no caption, hence the null strings. They
    // are still counted, and like the rest they must have an icon.
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s << u"Специальности"_s << QSize(530, 299)
                                 << QStringList{u"addButton"_s,         u"Добавить"_s,
                                                u"applyButton"_s,       u"Применить"_s,
                                                u"deleteButton"_s,      u"Удалить"_s,
                                                u"addGroupButton"_s,    QString(),
                                                u"deleteGroupButton"_s, QString(),
                                                u"closeButton"_s,       u"Закрыть"_s}
                                 << true;
    // The one window that must not grow: its largest size is expected to equal its smallest, and
    // it has no maximise button.
    QTest::newRow("add group") << u"AddGroupsDialog"_s << u"Добавление группы"_s << QSize(266, 105)
                               << QStringList{u"addButton"_s, u"Добавить"_s, u"closeButton"_s,
                                              u"Закрыть"_s}
                               << false;
}

// Checks the window as it comes from its constructor, without showing it, so the size is the laid
// out one and has not been changed by a window manager.
void TestEditors::windowShape()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QStringList, buttons);
    QFETCH(bool, grows);

    Editors e;
    auto *w = child<QDialog>(e.owner, window);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->minimumSize(), size);
    // QWIDGETSIZE_MAX is the limit a widget has when none is set, so for a window that grows this
    // says that nobody restricted it. For the dialog, the minimum and the maximum together fix the
    // size.
    QCOMPARE(w->maximumSize(), grows ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : size);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(bool(w->windowFlags() & Qt::WindowMaximizeButtonHint), grows);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint)));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(244, 249, 253));
    QCOMPARE(w->font().family(), u"Tahoma"_s);
    QCOMPARE(w->font().pixelSize(), 11);

    const QList<QPushButton *> all = w->findChildren<QPushButton *>();
    // The table holds pairs of object name and caption, so the faculties' eight strings stand for
    // four buttons. Comparing the count first makes a button added to a window without an entry in
    // the table fail too.
    QCOMPARE(all.size(), buttons.size() / 2);
    for (int i = 0; i < buttons.size(); i += 2) {
        QPushButton *b = child<QPushButton>(w, buttons.at(i));
        QCOMPARE(b->text(), buttons.at(i + 1));
        QVERIFY2(!b->icon().isNull(), qPrintable(buttons.at(i)));
    }
}

void TestEditors::enterSavesAsApply_data()
{
    QTest::addColumn<QString>("window");

    QTest::newRow("faculties") << u"FacultiesWindow"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s;
    QTest::newRow("add group") << u"AddGroupsDialog"_s;
}

void TestEditors::enterSavesAsApply()
{
    // Enter in an editor is "Применить" ("Добавить" in the add-group dialog), with its check; the
    // window stays open, and the file holds what the grid shows.
    QFETCH(QString, window);

    Editors e;
    MessageRecorder recorder;
    bool stayed = false;
    QString typed;
    // Leaves its findings in stayed and typed instead of checking them on the spot, because for
    // the add-group dialog it runs inside the modal loop. The expected state tells a saved row
    // (Browse) from a refused one (Insert).
    auto pressEnter = [&](QWidget *w, const QString &editor, DatasetState expected) {
        FieldEdit *edit = child<FieldEdit>(w, editor);
        // Puts the focus on another control first, so that typeInto has to bring it into the
        // editor. The add-group dialog opens with the focus in this very editor.
        child<QPushButton>(w, u"addButton"_s)->setFocus(Qt::TabFocusReason);
        typeInto(w, editor, u"Х"_s);
        typed = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
        stayed = w->isVisible() && edit->text() == typed
                && edit->field()->dataset()->state() == expected;
    };
    // Only the name is typed, so Enter runs into the required-field check for the number of
    // students. That is what shows that Enter goes the same way as "Добавить", warning included,
    // and why the group count stays at 4.
    if (window == u"AddGroupsDialog") {
        QVERIFY(showWindow(e.specialties));
        QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
            pressEnter(dialog, u"nameEdit"_s, DatasetState::Insert);
            recorder.queueAnswer(Messages::Answer::No); // closing drops the half-typed group
        }));
        QCOMPARE(e.db.count(u"Grups"_s), 4);
        QCOMPARE(recorder.texts(),
                 (QStringList{u"Необходимо заполнить поля: Кол-во студентов"_s,
                              u"Сохранить изменения?"_s}));
        // Checked after the messages, so that a wrong or missing warning is reported first; it
        // says more about the cause than a bare false.
        QVERIFY(stayed);
        return;
    }
    const ListWindow list = listWindow(e, window);
    QVERIFY(showWindow(list.window));
    clickRow(list.grid, 0);
    // The key is taken before anything is typed, so that the query further down reads the edited
    // row by its identity and not by its place in the list.
    const QVariant key = list.dataset->keyField()->value();
    pressEnter(list.window, list.editor, DatasetState::Browse);
    QVERIFY(stayed);
    QVERIFY(recorder.texts().isEmpty());
    // The column is asked of the editor itself, which lets one query serve a faculty's name and a
    // specialty's code alike.
    const QString column = child<FieldEdit>(list.window, list.editor)->dataField();
    QCOMPARE(e.db.scalar(u"SELECT %1 FROM %2 WHERE %3 = %4"_s.arg(column, list.table, list.keyField,
                                                                  key.toString())),
             typed);
    QCOMPARE(qobject_cast<EditingWindow *>(list.window)->statusText(), u"Запись сохранена"_s);
}

void TestEditors::tabOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    // Faculties and disciplines are laid out alike and share one order. "Применить" comes last
    // although "Закрыть" is earlier, so the order cannot be derived from where the buttons stand.
    const QStringList list{u"addButton"_s,   u"deleteButton"_s, u"nameEdit"_s,
                           u"closeButton"_s, u"namesGrid"_s,    u"applyButton"_s};
    QTest::newRow("faculties") << u"FacultiesWindow"_s << list;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << list;
    QTest::newRow("departments") << u"DepartmentsWindow"_s
                                 << QStringList{u"addButton"_s,      u"deleteButton"_s,
                                                u"facultyChooser"_s, u"nameEdit"_s,
                                                u"closeButton"_s,    u"departmentsGrid"_s,
                                                u"applyButton"_s};
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s
                                 << QStringList{u"addButton"_s,         u"deleteButton"_s,
                                                u"departmentChooser"_s, u"codeEdit"_s,
                                                u"nameEdit"_s,          u"closeButton"_s,
                                                u"specialtiesGrid"_s,   u"groupsGrid"_s,
                                                u"groupNameEdit"_s,     u"studentCountEdit"_s,
                                                u"addGroupButton"_s,    u"deleteGroupButton"_s,
                                                u"applyButton"_s};
    // It opens on the new group's name.
    QTest::newRow("add group") << u"AddGroupsDialog"_s
                               << QStringList{u"nameEdit"_s, u"studentCountEdit"_s,
                                              u"closeButton"_s, u"addButton"_s};
}

// Each grid appears once in the expected order, so the case also requires that Tab leaves a grid
// instead of moving from cell to cell.
void TestEditors::tabOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);

    Editors e;
    auto *w = child<QDialog>(e.owner, window);
    QVERIFY(showWindow(w));
    // The window opens on the first control of the order; Tab walks it and comes round again.
    QStringList walked;
    // One step more than there are controls: the faculties editor has six, so seven names are
    // collected and the seventh must be the first again. The name is noted before Tab is pressed,
    // which makes the first entry the control the window opened on.
    for (int i = 0; i <= order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        // With no focus widget there is nothing to send the key to, so the case ends here instead
        // of using a null pointer.
        QVERIFY(focus);
        walked.append(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(walked, order + QStringList{order.first()});
    w->close();
}

// Covers the editors of text columns. The number of students is left out, as it is limited by
// being a number and not by this length.
void TestEditors::textLengthLimit_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");

    QTest::newRow("faculty name") << u"FacultiesWindow"_s << u"nameEdit"_s;
    QTest::newRow("discipline name") << u"DisciplinesWindow"_s << u"nameEdit"_s;
    QTest::newRow("department name") << u"DepartmentsWindow"_s << u"nameEdit"_s;
    QTest::newRow("specialty code") << u"SpecialtiesWindow"_s << u"codeEdit"_s;
    QTest::newRow("specialty name") << u"SpecialtiesWindow"_s << u"nameEdit"_s;
    QTest::newRow("group name") << u"AddGroupsDialog"_s << u"nameEdit"_s;
}

void TestEditors::textLengthLimit()
{
    QFETCH(QString, window);
    QFETCH(QString, editor);

    Editors e;
    MessageRecorder recorder({Messages::Answer::No}); // closing drops what was typed
    // Ten characters over the limit, typed key by key. The expected result is exactly the first
    // TextSize of them, so both a missing limit and one that is too short fail. A Cyrillic letter
    // is used, so a limit counted in encoded bytes would show as well.
    const QString typed = QString(Schema::TextSize + 10, u'ж');
    QString shown;
    // Takes the window as a parameter because it serves twice: as the body run inside the
    // add-group dialog, and called directly for the other windows once a new row is pending.
    auto type = [&](QWidget *w) {
        typeInto(w, editor, typed);
        shown = child<FieldEdit>(w, editor)->text();
    };
    if (window == u"AddGroupsDialog") {
        QVERIFY(showWindow(e.specialties));
        QVERIFY(runAddGroups(e, type));
    } else {
        auto *w = child<QDialog>(e.owner, window);
        QVERIFY(showWindow(w));
        // A new row is needed so that the editor starts out empty. In a row with a name the typed
        // text would be added to it, and the result would hold fewer of the typed letters.
        click(w, u"addButton"_s);
        type(w);
    }
    QCOMPARE(shown, QString(Schema::TextSize, u'ж'));
}

void TestEditors::mainWindowLinksOpenModally_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");

    QTest::newRow("disciplines") << u"disciplinesLink"_s << u"DisciplinesWindow"_s;
    QTest::newRow("faculties") << u"facultiesLink"_s << u"FacultiesWindow"_s;
    QTest::newRow("departments") << u"departmentsLink"_s << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"specialtiesLink"_s << u"SpecialtiesWindow"_s;
}

// The windows opened here belong to the main window, which makes its own set in openWindows; those
// of the Editors object stay hidden. Editors supplies the database and the module.
void TestEditors::mainWindowLinksOpenModally()
{
    QFETCH(QString, link);
    QFETCH(QString, window);

    Editors e;
    SettingsSandbox sandbox;
    Settings settings;
    MainWindow main(settings);
    ReportSet reports(*e.module);
    main.openWindows(*e.module, reports);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QString opened;
    bool modal = false;
    // Installed before the link is clicked, since the click is held up until the modal window
    // closes. The runner notes what opened and closes it, without which the case would wait
    // without end.
    ModalRunner close([&](QWidget *w) {
        opened = w->objectName();
        modal = w->isModal() && w->isVisible();
        w->close();
    });
    QTest::mouseClick(child(main, link), Qt::LeftButton);
    QVERIFY(close.ran());
    QCOMPARE(opened, window);
    QVERIFY(modal);
    // Looked up again after closing: the window must still exist under the main window and only be
    // hidden, so that the next click on the link can show the same one.
    QVERIFY(!child<QDialog>(main, window)->isVisible());
}

// ------------------------------------------------------------------------------------------------
// What every list window shares

void TestEditors::addThenApplyWithNothingTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("messages");

    // The flat lists have no check: a row nobody typed in is simply not modified.
    QTest::newRow("faculties") << u"FacultiesWindow"_s << QStringList();
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << QStringList();
    // A warning lists the empty fields in the order of the window's check, which for a department
    // begins with the name although the faculty chooser comes first in the tab order.
    QTest::newRow("departments") << u"DepartmentsWindow"_s
                                 << QStringList{notFilled(u"Название кафедры, Факультет"_s)};
    QTest::newRow("specialties")
            << u"SpecialtiesWindow"_s
            << QStringList{notFilled(u"Шифр специальности, Название специальности, Кафедра"_s)};
    QTest::newRow("groups") << u"groups"_s
                            << QStringList{notFilled(u"Название группы, Кол-во студентов"_s)};
}

// For the flat lists the proof that nothing happened is the row still being in Insert: "Применить"
// neither posts it nor drops it. The database count is compared at the end for each window.
void TestEditors::addThenApplyWithNothingTyped()
{
    QFETCH(QString, window);
    QFETCH(QStringList, messages);

    Editors e;
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    MessageRecorder recorder;
    QVERIFY(showWindow(list.window));

    if (window == u"groups") {
        bool pending = false;
        QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
            click(dialog, u"addButton"_s);
            // Read while the dialog is still open. When the body returns, runAddGroups closes the
            // dialog and the pending group is dropped, so afterwards the state would say nothing.
            // No save question follows either, because nothing was typed.
            pending = list.dataset->state() == DatasetState::Insert;
        }));
        QVERIFY(pending);
    } else {
        click(list.window, u"addButton"_s);
        click(list.window, u"applyButton"_s);
        // The new row stays pending until it is filled, replaced or dropped.
        QCOMPARE(list.dataset->state(), DatasetState::Insert);
        // The grid counts the pending row and recordCount does not. With the two faculties of the
        // reference data the grid shows three rows and the dataset still reports two.
        QCOMPARE(list.grid->model()->rowCount(), list.dataset->recordCount() + 1);
    }
    QCOMPARE(recorder.texts(), messages);
    QCOMPARE(e.db.count(list.table), before);
}

void TestEditors::addThenCloseLeavesNoRow_data()
{
    QTest::addColumn<QString>("window");

    QTest::newRow("faculties") << u"FacultiesWindow"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s;
    QTest::newRow("groups") << u"groups"_s;
}

// Adding and closing at once must leave no trace in four places: no question asked, the dataset
// back in Browse, the grid without the extra row and the table with its old count. Asking would be
// wrong, since an untouched row holds nothing to lose.
void TestEditors::addThenCloseLeavesNoRow()
{
    QFETCH(QString, window);

    Editors e;
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    const int rows = list.dataset->recordCount();
    MessageRecorder recorder;
    QVERIFY(showWindow(list.window));

    if (window == u"groups") {
        // The plus button appends a group and opens the dialog; closing it at once drops it.
        QVERIFY(runAddGroups(e, [](QWidget *dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, u"closeButton"_s), Qt::LeftButton);
        }));
        // Closing the add-group dialog must end only the dialog; the specialties editor behind it
        // stays open.
        QVERIFY(e.specialties->isVisible());
    } else {
        click(list.window, u"addButton"_s);
        click(list.window, u"closeButton"_s);
        QVERIFY(!list.window->isVisible());
    }
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(list.dataset->state(), DatasetState::Browse);
    QCOMPARE(list.dataset->recordCount(), rows);
    QCOMPARE(list.grid->model()->rowCount(), rows);
    QCOMPARE(e.db.count(list.table), before);
}

void TestEditors::applyOnBrowsedRowDoesNothing_data()
{
    QTest::addColumn<QString>("window");

    QTest::newRow("faculties") << u"FacultiesWindow"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s;
}

// Uses the second row, not the first, so that a reset of the cursor to the top would be noticed.
// Row numbers count from zero, hence recNo 1 for row 1.
void TestEditors::applyOnBrowsedRowDoesNothing()
{
    QFETCH(QString, window);

    Editors e;
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    MessageRecorder recorder;
    QVERIFY(showWindow(list.window));
    clickRow(list.grid, 1);
    QCOMPARE(list.dataset->recNo(), 1);

    click(list.window, u"applyButton"_s);
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(list.dataset->state(), DatasetState::Browse);
    QCOMPARE(list.dataset->recNo(), 1);
    QCOMPARE(e.db.count(list.table), before);
}

void TestEditors::cancelledConfirmationChangesNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("question"); // about the last row, one that nothing refers to

    // The question quotes the row by name, and a specialty by code and name together. The wording
    // of the noun differs for each list, so the full sentence is given instead of being put
    // together here.
    QTest::newRow("faculties") << u"FacultiesWindow"_s
                               << u"Удалить факультет «Юридический факультет»?"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << u"Удалить дисциплину «Философия»?"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s << u"Удалить кафедру «Кафедра права»?"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s
                                 << u"Удалить специальность «40.03.01 Юриспруденция»?"_s;
    QTest::newRow("groups") << u"groups"_s << u"Удалить группу «ИС-23»?"_s;
}

void TestEditors::cancelledConfirmationChangesNothing()
{
    QFETCH(QString, window);
    QFETCH(QString, question);

    Editors e(Editors::ReferenceAndUnused);
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    QVERIFY(showWindow(list.window));
    // The rows of UnusedRows have the highest keys and come last in their lists. For groups this
    // works because the window opens on the first specialty, to which the unused group "ИС-23"
    // belongs.
    const int last = list.grid->model()->rowCount() - 1;
    clickRow(list.grid, last); // an unused row: OK would delete it
    const QVariant key = list.dataset->fieldByName(list.keyField)->value();

    // false answers the confirmation with a refusal. The recorder is created after the row was
    // clicked, so it holds what the delete button caused and nothing from before.
    MessageRecorder recorder({false});
    QTest::mouseClick(list.del, Qt::LeftButton);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().kind, Messages::Kind::Confirmation);
    QCOMPARE(recorder.last().caption, u"Внимание"_s);
    QCOMPARE(recorder.last().text, question);
    QCOMPARE(recorder.last().owner, list.window);
    QCOMPARE(e.db.count(list.table), before);
    // Both the position and the key are compared: the same row number with another key would mean
    // that the row was removed and its neighbour moved up.
    QCOMPARE(list.dataset->recNo(), last);
    QCOMPARE(list.dataset->fieldByName(list.keyField)->value(), key);
}

void TestEditors::confirmedDeleteRemovesUnusedRow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("question");

    QTest::newRow("faculties") << u"FacultiesWindow"_s << 3
                               << u"Удалить факультет «Юридический факультет»?"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << 4
                                 << u"Удалить дисциплину «Философия»?"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s << 3
                                 << u"Удалить кафедру «Кафедра права»?"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s << 4
                                 << u"Удалить специальность «40.03.01 Юриспруденция»?"_s;
    QTest::newRow("groups") << u"groups"_s << 5 << u"Удалить группу «ИС-23»?"_s;
}

void TestEditors::confirmedDeleteRemovesUnusedRow()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(QString, question);

    Editors e(Editors::ReferenceAndUnused);
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    QVERIFY(showWindow(list.window));
    // The row is reached through the dataset by its key and not by a click, so the delete button
    // is shown to follow the dataset's cursor however it was moved. Group 5 can be located because
    // its specialty is the current one on opening.
    QVERIFY(list.dataset->locate(list.keyField, key));
    const int rows = list.grid->model()->rowCount();

    MessageRecorder recorder({true});
    QTest::mouseClick(list.del, Qt::LeftButton);
    QCOMPARE(recorder.texts(), QStringList{question});
    QCOMPARE(e.db.count(list.table), before - 1);
    // The first arg call fills the table and the column together, the second puts the number in
    // place of %3. Counting by key proves that this row went, where the count above only proves
    // that one did.
    QCOMPARE(e.db.scalar(u"SELECT COUNT(*) FROM %1 WHERE %2 = %3"_s.arg(list.table, list.keyField)
                                 .arg(key)),
             u"0"_s);
    QCOMPARE(list.grid->model()->rowCount(), rows - 1);
}

void TestEditors::deleteOfRowInUseIsRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("usedBy");
    QTest::addColumn<QString>("question"); // about the first row, never asked

    QTest::newRow("faculty of departments")
            << u"FacultiesWindow"_s << u"«Кафедры»"_s
            << u"Удалить факультет «Факультет информационных технологий»?"_s;
    QTest::newRow("discipline of the curriculum") << u"DisciplinesWindow"_s << u"«Учебный план»"_s
                                                  << u"Удалить дисциплину «Базы данных»?"_s;
    QTest::newRow("department of specialties")
            << u"DepartmentsWindow"_s << u"«Специальности»"_s
            << u"Удалить кафедру «Кафедра информационных систем и технологий»?"_s;
    QTest::newRow("specialty with groups")
            << u"SpecialtiesWindow"_s << u"«Группы»"_s
            << u"Удалить специальность «09.03.02 Информационные системы»?"_s;
    QTest::newRow("group of the curriculum")
            << u"groups"_s << u"«Учебный план»"_s << u"Удалить группу «ИС-21»?"_s;
}

// The reason for a refusal is looked for in two parts: the fixed beginning, and the name of the
// table that uses the row. The rest of the sentence is left open, so it can name further tables
// without breaking the case.
void TestEditors::deleteOfRowInUseIsRefused()
{
    QFETCH(QString, window);
    QFETCH(QString, usedBy);
    QFETCH(QString, question);

    Editors e;
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    QVERIFY(showWindow(list.window));
    // The first row of each list is in use in the reference data. For groups it is "ИС-21" of the
    // first specialty, used by the curriculum.
    clickRow(list.grid, 0);
    const QVariant key = list.dataset->fieldByName(list.keyField)->value();
    const int rows = list.grid->model()->rowCount();

    // Refused at once, before any question, with the reason.
    MessageRecorder recorder;
    QTest::mouseClick(list.del, Qt::LeftButton);
    QCOMPARE(recorder.count(), 1);
    QVERIFY(!recorder.texts().contains(question));
    const Messages::Request &error = recorder.requests().at(0);
    QCOMPARE(error.kind, Messages::Kind::PlatformError);
    QVERIFY2(error.text.startsWith(u"Запись нельзя удалить: она используется в таблице"),
             qPrintable(error.text));
    QVERIFY2(error.text.contains(usedBy), qPrintable(error.text));
    // The row stays, in the database, in the grid and under the cursor.
    QCOMPARE(e.db.count(list.table), before);
    QCOMPARE(list.grid->model()->rowCount(), rows);
    QCOMPARE(list.dataset->recNo(), 0);
    QCOMPARE(list.dataset->fieldByName(list.keyField)->value(), key);
}

void TestEditors::deleteOnEmptyList_data()
{
    QTest::addColumn<QString>("window");

    QTest::newRow("faculties") << u"FacultiesWindow"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s;
    QTest::newRow("groups") << u"groups"_s;
}

// With no row there is nothing to name or to look up as used, so the general question is asked and
// the dataset itself then refuses the deletion. The second message shows that the question counted
// as confirmed although no answer was queued.
void TestEditors::deleteOnEmptyList()
{
    QFETCH(QString, window);

    Editors e(Editors::Empty);
    const ListWindow list = listWindow(e, window);
    QVERIFY(showWindow(list.window));

    MessageRecorder recorder;
    QTest::mouseClick(list.del, Qt::LeftButton);
    QCOMPARE(recorder.texts(),
             (QStringList{EmptyListQuestion,
                          u"Cannot perform this operation on an empty dataset"_s}));
    QCOMPARE(recorder.last().kind, Messages::Kind::PlatformError);
    QVERIFY(list.window->isVisible());
}

void TestEditors::closingDropsPendingChanges_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    QTest::addColumn<Messages::Answer>("answer"); // to "Сохранить изменения?"

    using enum Messages::Answer;
    // Not each way is paired with each window and answer: No is tried with all three ways on the
    // faculties, and the other windows take a selection. Yes and Cancel each go through more than
    // one window.
    QTest::newRow("faculties, button") << u"FacultiesWindow"_s << u"button"_s << No;
    QTest::newRow("faculties, Esc") << u"FacultiesWindow"_s << u"Esc"_s << No;
    QTest::newRow("faculties, close box") << u"FacultiesWindow"_s << u"close box"_s << No;
    QTest::newRow("disciplines, Esc") << u"DisciplinesWindow"_s << u"Esc"_s << No;
    QTest::newRow("departments, close box") << u"DepartmentsWindow"_s << u"close box"_s << No;
    QTest::newRow("specialties, Esc") << u"SpecialtiesWindow"_s << u"Esc"_s << No;
    QTest::newRow("specialties, button") << u"SpecialtiesWindow"_s << u"button"_s << No;
    QTest::newRow("faculties, button, Да") << u"FacultiesWindow"_s << u"button"_s << Yes;
    QTest::newRow("departments, Esc, Да") << u"DepartmentsWindow"_s << u"Esc"_s << Yes;
    QTest::newRow("specialties, close box, Да") << u"SpecialtiesWindow"_s << u"close box"_s << Yes;
    QTest::newRow("faculties, Esc, Отмена") << u"FacultiesWindow"_s << u"Esc"_s << Cancel;
    QTest::newRow("specialties, button, Отмена") << u"SpecialtiesWindow"_s << u"button"_s << Cancel;
}

// Closing with a changed row asks "Сохранить изменения?": Нет drops the change, Да saves it (the
// file holds it when the window is opened again), Отмена keeps the window open with it.
void TestEditors::closingDropsPendingChanges()
{
    QFETCH(QString, window);
    QFETCH(QString, way);
    QFETCH(Messages::Answer, answer);

    Editors e;
    const ListWindow list = listWindow(e, window);
    // The field is taken from the editor, so its name can be used in the query and its value can
    // still be read from the dataset after the window has closed.
    const Field *edited = child<FieldEdit>(list.window, list.editor)->field();
    QVERIFY(edited);
    // The row with key 1 is the first in each of these lists in the reference data, so it is the
    // row clicked below. Its text is read from the file before anything is typed, to compare with
    // later.
    const QString stored = e.db.scalar(u"SELECT %1 FROM %2 WHERE %3 = 1"_s.arg(
            edited->fieldName(), list.table, list.keyField));
    MessageRecorder recorder({answer});
    QVERIFY(showWindow(list.window));
    clickRow(list.grid, 0);
    typeInto(list.window, list.editor, u" (изм.)"_s);
    QCOMPARE(list.dataset->state(), DatasetState::Edit);
    const QString typed = child<FieldEdit>(list.window, list.editor)->text();

    // Three ways out of the window that must end in the same question. Escape is sent to the
    // editor that has the focus, so it must not be used up there; close() stands for the close
    // box, which delivers the same close event.
    if (way == u"button")
        click(list.window, u"closeButton"_s);
    else if (way == u"Esc")
        QTest::keyClick(child<FieldEdit>(list.window, list.editor), Qt::Key_Escape);
    else
        list.window->close();

    QCOMPARE(recorder.texts(), QStringList{u"Сохранить изменения?"_s});
    QCOMPARE(recorder.last().kind, Messages::Kind::SaveQuestion);
    // Read from the file before the window is opened again, so the value cannot come from anything
    // that reopening might save.
    const QString inFile = e.db.scalar(u"SELECT %1 FROM %2 WHERE %3 = 1"_s.arg(
            edited->fieldName(), list.table, list.keyField));
    if (answer == Messages::Answer::Cancel) {
        QVERIFY(list.window->isVisible());
        QCOMPARE(list.dataset->state(), DatasetState::Edit);
        QCOMPARE(child<FieldEdit>(list.window, list.editor)->text(), typed);
        QCOMPARE(inFile, stored);
        // The change is still pending after "Отмена", so the closing below asks once more. The
        // second answer drops it and lets the window go before the case returns.
        recorder.queueAnswer(Messages::Answer::No);
        list.window->close();
        return;
    }
    // With "Да" the old text plus " (изм.)" is expected, with "Нет" the old text. The same value
    // must then be in the dataset, in the file and in the editor after reopening.
    const QString kept = answer == Messages::Answer::Yes ? typed : stored;
    QVERIFY(!list.window->isVisible());
    QCOMPARE(list.dataset->state(), DatasetState::Browse);
    QCOMPARE(edited->asString(), kept);
    QCOMPARE(inFile, kept);
    QVERIFY(showWindow(list.window));
    QCOMPARE(child<FieldEdit>(list.window, list.editor)->text(), kept);
    list.window->close();
}

void TestEditors::reopensAsLeft_data()
{
    QTest::addColumn<QString>("window");

    QTest::newRow("faculties") << u"FacultiesWindow"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s;
}

void TestEditors::reopensAsLeft()
{
    QFETCH(QString, window);

    Editors e(Editors::Reference);
    const ListWindow list = listWindow(e, window);
    QVERIFY(showWindow(list.window));
    clickRow(list.grid, 1);
    const QString shown = child<FieldEdit>(list.window, list.editor)->text();
    // The groups grid is read whichever window is tested, since the groups depend on the current
    // specialty. For the specialties editor this shows that the groups of the second specialty are
    // still there on reopening; for the others that they are untouched.
    const QStringList groups = gridColumn(listWindow(e, u"groups"_s).grid);
    const int rows = list.grid->model()->rowCount();
    click(list.window, u"closeButton"_s);

    // A row written behind the window's back: the window does not read the table again.
    e.db.exec(UnusedRows);
    QVERIFY(showWindow(list.window));
    QCOMPARE(list.grid->model()->rowCount(), rows);
    QCOMPARE(list.dataset->recNo(), 1);
    QCOMPARE(list.grid->currentIndex().row(), 1);
    QCOMPARE(child<FieldEdit>(list.window, list.editor)->text(), shown);
    QCOMPARE(gridColumn(listWindow(e, u"groups"_s).grid), groups);
    list.window->close();
}

void TestEditors::pendingNewRowOnRowChange_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    // What the row change should do to the table: 1 is a row saved, 0 an untouched row dropped,
    // and -1 a row refused by the check, which keeps the cursor from moving.
    QTest::addColumn<int>("added");

    // The flat lists have no check; a department without its faculty is refused.
    QTest::newRow("faculties, typed") << u"FacultiesWindow"_s << u"Юридический факультет"_s << 1;
    QTest::newRow("faculties, untouched") << u"FacultiesWindow"_s << QString() << 0;
    QTest::newRow("departments, typed") << u"DepartmentsWindow"_s << u"Кафедра права"_s << -1;
    QTest::newRow("departments, untouched") << u"DepartmentsWindow"_s << QString() << 0;
    QTest::newRow("specialties, untouched") << u"SpecialtiesWindow"_s << QString() << 0;
}

// Clicking an existing row while a new one is pending has to settle the new one first. If it is
// saved or dropped the cursor goes on to row 0; if it is refused the click is undone, and the
// grid's current row must go back together with the dataset's.
void TestEditors::pendingNewRowOnRowChange()
{
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(int, added);

    Editors e;
    const ListWindow list = listWindow(e, window);
    const qint64 before = e.db.count(list.table);
    const int rows = list.dataset->recordCount();
    MessageRecorder recorder;
    QVERIFY(showWindow(list.window));
    click(list.window, u"addButton"_s);
    if (!typed.isEmpty())
        typeInto(list.window, list.editor, typed);
    clickRow(list.grid, 0);

    if (added < 0) {
        // Refused by the window's check: the row stays pending, the cursor on it, the file as
        // it was.
        QCOMPARE(recorder.texts(), QStringList{notFilled(u"Факультет"_s)});
        QCOMPARE(list.dataset->state(), DatasetState::Insert);
        QCOMPARE(e.db.count(list.table), before);
        // The pending row stands after the saved ones, so its number equals their count: with two
        // departments it is row 2. The grid has to agree, or the editors would show one row and
        // the grid mark another.
        QCOMPARE(list.dataset->recNo(), rows);
        QCOMPARE(list.grid->currentIndex().row(), rows);
        QCOMPARE(child<FieldEdit>(list.window, list.editor)->text(), typed);
        return;
    }
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(list.dataset->state(), DatasetState::Browse);
    QCOMPARE(e.db.count(list.table), before + added);
    QCOMPARE(list.grid->model()->rowCount(), rows + added);
    QCOMPARE(list.dataset->recNo(), 0);
    // Only a saved row has a text to look for. It is expected at the end of the list, because no
    // sorting has been chosen.
    if (added)
        QCOMPARE(gridColumn(list.grid).last(), typed);
}

void TestEditors::deleteAfterAddTakesClickedRow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("rows"); // enough unused rows to scroll the grid

    // Yields the numbers 1 to 15, one per row, which each INSERT ... SELECT below turns into a
    // named row. With the reference rows this makes a list longer than the grid is high.
    const QString numbers = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                            " WHERE i < 15) "_s;
    QTest::newRow("faculties") << u"FacultiesWindow"_s
                               << numbers
                    + u"INSERT INTO Fakultets (Name_fakulteta) SELECT 'Факультет ' || i"
                      " FROM n"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s
                                 << numbers
                    + u"INSERT INTO Disciplins (Name_discip) SELECT 'Дисциплина ' || i FROM n"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s
                                 << numbers
                    + u"INSERT INTO Kafedri (Name_kafedri, ID_fakulteta)"
                      " SELECT 'Кафедра ' || i, 1 FROM n"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s
                                 << numbers
                    + u"INSERT INTO Specials (Shifr_spec, Name_spec, ID_kafedri)"
                      " SELECT '01.01.' || i, 'Специальность ' || i, 1 FROM n"_s;
}

// "Добавить" scrolls the grid to the new row; a click on another row drops it, which pulls the
// rows down. "Удалить" then deletes the row that was clicked, not the one that came under the
// pointer.
void TestEditors::deleteAfterAddTakesClickedRow()
{
    // The key of the clicked row and that of the row above it are noted before the click.
    // Afterwards the first must be gone from the table and the second still there, which tells the
    // row that was clicked from the one the shift brings under the pointer.
    QFETCH(QString, window);
    QFETCH(QString, rows);

    Editors e;
    e.db.exec(rows);
    const ListWindow list = listWindow(e, window);
    // The rows were written after the module had opened its datasets, so the list is read again
    // before the window is shown.
    list.dataset->close();
    list.dataset->open();
    QVERIFY(showWindow(list.window));
    click(list.window, u"addButton"_s);
    // Lets the scrolling and layout started by the new row finish, because the row under a given
    // point is asked for next.
    QCoreApplication::processEvents();
    QCOMPARE(list.grid->currentIndex().row(), list.dataset->recordCount());

    // One and a half row heights down is the middle of the second visible row: with rows of 20 the
    // point is 30, between 20 and 40. The second one is taken so that a row above it is in view,
    // the one that moves down to this place when the new row is dropped.
    const int clicked = list.grid->rowAt(DatasetGrid::RowHeight * 3 / 2);
    const int above = clicked - 1;
    QVERIFY(above >= 0);
    const Field *key = list.dataset->fieldByName(list.keyField);
    const QVariant clickedKey = list.dataset->valueAt(clicked, key);
    const QVariant aboveKey = list.dataset->valueAt(above, key);
    const QString clickedName = gridColumn(list.grid, 0).at(clicked);
    clickRow(list.grid, clicked);
    QCOMPARE(list.dataset->state(), DatasetState::Browse);
    QCOMPARE(key->value(), clickedKey);

    MessageRecorder recorder({true});
    QTest::mouseClick(list.del, Qt::LeftButton);
    QCOMPARE(recorder.count(), 1);
    // Only the opening quotation mark is joined to the name. For specialties column 0 is the code,
    // and the question goes on with the specialty's name before the closing mark.
    QVERIFY2(recorder.last().text.contains(u'«' + clickedName), qPrintable(recorder.last().text));
    const QString countOf = u"SELECT COUNT(*) FROM %1 WHERE %2 = %3"_s;
    QCOMPARE(e.db.scalar(countOf.arg(list.table, list.keyField).arg(clickedKey.toInt())), u"0"_s);
    QCOMPARE(e.db.scalar(countOf.arg(list.table, list.keyField).arg(aboveKey.toInt())), u"1"_s);
}

// ------------------------------------------------------------------------------------------------
// Faculties and disciplines

void TestEditors::editedNameSavedByMovingAway()
{
    // Moving to another row is itself a save for an edited row: no button is pressed and nothing
    // is asked. The file and the grid must hold the new name, while the editor already shows the
    // row moved to.
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.disciplines));
    DatasetGrid *grid = child<DatasetGrid>(e.disciplines, u"namesGrid"_s);
    clickRow(grid, 1);
    typeInto(e.disciplines, u"nameEdit"_s, u" на C++"_s);
    clickRow(grid, 2);

    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(e.db.scalar(u"SELECT Name_discip FROM Disciplins WHERE ID_discip = 2"_s),
             u"Программирование на C++"_s);
    QCOMPARE(gridColumn(grid).at(1), u"Программирование на C++"_s);
    QCOMPARE(child<FieldEdit>(e.disciplines, u"nameEdit"_s)->text(), u"Микроэкономика"_s);
}

// Typing one letter and erasing it leaves the same empty text as in addThenApplyWithNothingTyped,
// yet the outcome differs: there the row stays pending, here it is posted. What counts is whether
// the row was modified, not whether it holds text.
void TestEditors::erasedNameIsPostedEmpty()
{
    // No check: a row once typed in is modified, and "Применить" posts it even with no name.
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.faculties));
    click(e.faculties, u"addButton"_s);
    typeInto(e.faculties, u"nameEdit"_s, u"x"_s);
    QTest::keyClick(child<FieldEdit>(e.faculties, u"nameEdit"_s), Qt::Key_Backspace);
    click(e.faculties, u"applyButton"_s);

    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(e.module->faculties.dataset->state(), DatasetState::Browse);
    QCOMPARE(e.db.count(u"Fakultets"_s), 3);
    // The new row has the highest key, so it comes first in this order. COALESCE makes a null and
    // an empty string look the same, so the case does not say in which of the two forms the
    // missing name is stored.
    QCOMPARE(e.db.scalar(u"SELECT COALESCE(Name_fakulteta, '') FROM Fakultets"
                         " ORDER BY ID_fakulteta DESC LIMIT 1"_s),
             QString());
}

void TestEditors::addPutsFocusInFirstField_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("elsewhere"); // where the focus was before

    QTest::newRow("faculties") << u"FacultiesWindow"_s << u"nameEdit"_s << u"namesGrid"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << u"nameEdit"_s << u"namesGrid"_s;
    // In the departments and specialties editors the first field to type in is not the first
    // control in the tab order. The focus starts on the chooser, which stands before it, so a
    // plain step to the next control would not be enough to explain a pass in general.
    QTest::newRow("departments") << u"DepartmentsWindow"_s << u"nameEdit"_s << u"facultyChooser"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s << u"codeEdit"_s
                                 << u"departmentChooser"_s;
    QTest::newRow("groups") << u"groups"_s << u"nameEdit"_s << u"studentCountEdit"_s;
}

// After "Добавить" the new row is typed at once: the focus is in its first field, wherever it
// was, also for each further group of the add-group dialog.
void TestEditors::addPutsFocusInFirstField()
{
    QFETCH(QString, window);
    QFETCH(QString, editor);
    QFETCH(QString, elsewhere);

    Editors e;
    MessageRecorder recorder({Messages::Answer::No});
    if (window == u"groups") {
        QVERIFY(showWindow(e.specialties));
        QStringList focused;
        QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
            // The names are collected twice, on opening and after "Добавить". Typing goes to
            // whatever has the focus and not to a named editor, so the stored row proves that the
            // focus was really where it should be.
            focused.append(QApplication::focusWidget()->objectName());
            typeText(QApplication::focusWidget(), u"ИС-24"_s);
            // Moves on to the number of students, which is also the place the focus has to come
            // back from once the group is saved and the next one begins.
            child<QWidget>(dialog, elsewhere)->setFocus(Qt::TabFocusReason);
            typeText(QApplication::focusWidget(), u"21"_s);
            click(dialog, u"addButton"_s);
            focused.append(QApplication::focusWidget()->objectName());
        }));
        QCOMPARE(focused, (QStringList{editor, editor}));
        QCOMPARE(e.db.scalar(u"SELECT Kolvo_studs FROM Grups WHERE Name_grupi = 'ИС-24'"_s),
                 u"21"_s);
        return;
    }
    auto *w = child<QDialog>(e.owner, window);
    QVERIFY(showWindow(w));
    QApplication::setActiveWindow(w);
    child<QWidget>(w, elsewhere)->setFocus(Qt::TabFocusReason);
    // Waits for the focus, since activating a window can take effect later than the call. Without
    // this the case could press "Добавить" while the focus was already in the expected editor, and
    // would prove nothing.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), elsewhere);
    click(w, u"addButton"_s);
    QCOMPARE(QApplication::focusWidget(), child<FieldEdit>(w, editor));
    typeText(QApplication::focusWidget(), u"Новая"_s);
    // The text must equal what was typed and nothing more, which shows that the editor belongs to
    // the new, empty row and not to the row that was current before.
    QCOMPARE(child<FieldEdit>(w, editor)->text(), u"Новая"_s);
    QCOMPARE(recorder.count(), 0);
}

void TestEditors::selectedRowsDeletedTogether_data()
{
    QTest::addColumn<QString>("window");
    // Where the grid shows the name: column 1 for specialties, whose column 0 is the code, and
    // column 0 for the other lists.
    QTest::addColumn<int>("nameColumn");
    QTest::addColumn<QString>("moreUnused"); // a second row nothing refers to, beside UnusedRows'
    QTest::addColumn<QStringList>("unused"); // their names in the grid
    QTest::addColumn<QString>("used"); // a row that other rows refer to
    QTest::addColumn<QString>("usedNamed"); // as the refusal names it
    QTest::addColumn<QString>("question"); // about the two unused rows

    QTest::newRow("faculties") << u"FacultiesWindow"_s << 0
                               << u"INSERT INTO Fakultets (ID_fakulteta, Name_fakulteta) VALUES"
                                  " (4, 'Исторический факультет')"_s
                               << QStringList{u"Юридический факультет"_s,
                                              u"Исторический факультет"_s}
                               << u"Экономический факультет"_s << u"«Экономический факультет»"_s
                               << u"Удалить 2 факультета?"_s;
    QTest::newRow("disciplines")
            << u"DisciplinesWindow"_s << 0
            << u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (5, 'Логика')"_s
            << QStringList{u"Философия"_s, u"Логика"_s} << u"Базы данных"_s << u"«Базы данных»"_s
            << u"Удалить 2 дисциплины?"_s;
    QTest::newRow("departments")
            << u"DepartmentsWindow"_s << 0
            << u"INSERT INTO Kafedri (ID_kafedri, Name_kafedri, ID_fakulteta) VALUES"
               " (4, 'Кафедра истории', 1)"_s
            << QStringList{u"Кафедра права"_s, u"Кафедра истории"_s} << u"Кафедра экономики"_s
            << u"«Кафедра экономики»"_s << u"Удалить 2 кафедры?"_s;
    QTest::newRow("specialties")
            << u"SpecialtiesWindow"_s << 1
            << u"INSERT INTO Specials (ID_kafedri, ID_spec, Shifr_spec, Name_spec) VALUES"
               " (2, 5, '46.03.01', 'История')"_s
            << QStringList{u"Юриспруденция"_s, u"История"_s} << u"Экономика"_s
            << u"«38.03.01 Экономика»"_s << u"Удалить 2 специальности?"_s;
    // The second unused group belongs to specialty 1 like the first one and like the used "ИС-21".
    // All three must be in one grid to be selected together, and that grid shows the groups of the
    // current specialty only.
    QTest::newRow("groups") << u"groups"_s << 0
                            << u"INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec)"
                               " VALUES (6, 'ИС-24', 20, 1)"_s
                            << QStringList{u"ИС-23"_s, u"ИС-24"_s} << u"ИС-21"_s << u"«ИС-21»"_s
                            << u"Удалить 2 группы?"_s;
}

// Several rows selected with Ctrl are deleted after one question naming how many, in one
// transaction; a selection holding a row that other rows refer to is refused at once, naming that
// row, and nothing is deleted.
void TestEditors::selectedRowsDeletedTogether()
{
    QFETCH(QString, window);
    QFETCH(int, nameColumn);
    QFETCH(QString, moreUnused);
    QFETCH(QStringList, unused);
    QFETCH(QString, used);
    QFETCH(QString, usedNamed);
    QFETCH(QString, question);

    Editors e(Editors::ReferenceAndUnused);
    // The second unused row is written after the module was opened, so the dataset has to be
    // closed and opened before the grid can show it.
    e.db.exec(moreUnused);
    const ListWindow list = listWindow(e, window);
    list.dataset->close();
    list.dataset->open();
    QVERIFY(showWindow(list.window));
    const int rowsBefore = e.db.count(list.table);
    const int shownBefore = list.grid->model()->rowCount();
    // Finds the rows by name in the grid as it is at that moment, because positions change from
    // block to block. The first click has no modifier and so replaces an earlier selection; each
    // further one is made with Ctrl and adds its row.
    const auto select = [&](const QStringList &names) {
        const QStringList shown = gridColumn(list.grid, nameColumn);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int row = int(shown.indexOf(names.at(i)));
            QVERIFY2(row >= 0, qPrintable(names.at(i)));
            const QRect cell = list.grid->visualRect(list.grid->model()->index(row, 0));
            QTest::mouseClick(list.grid->viewport(), Qt::LeftButton,
                              i == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                              cell.center());
        }
        // Counts whole selected rows and must equal the number of names. A selection that was not
        // cleared, or a Ctrl click that moved the cursor instead of adding, is caught here.
        QCOMPARE(list.grid->selectionModel()->selectedRows().size(), names.size());
    };

    {
        // Refused before anything is asked: the row referred to is named, the free one is not.
        MessageRecorder recorder;
        select({unused.first(), used});
        // A failed check inside select returns from the lambda only, so the case has to look for
        // the failure itself. Going on would delete whatever happened to be selected.
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(list.grid, Qt::Key_Delete);
        QCOMPARE(recorder.count(), 1);
        const QString refusal = recorder.texts().first();
        // Of the two selected rows one is in use, which the refusal states as "на 1 из 2". The
        // free row must not be named, and it must not be deleted on its own either: both counts
        // below stay as they were.
        QVERIFY2(refusal.contains(usedNamed) && refusal.contains(u"на 1 из 2"_s),
                 qPrintable(refusal));
        QVERIFY2(!refusal.contains(unused.first()), qPrintable(refusal));
        QCOMPARE(e.db.count(list.table), rowsBefore);
        QCOMPARE(list.grid->model()->rowCount(), shownBefore);
    }
    {
        // Cancelled: nothing deleted.
        MessageRecorder recorder({false});
        select(unused);
        // This block uses the button and the two others use the Delete key, so both ways into the
        // deletion are covered by the same selection.
        click(list.window, list.del->objectName());
        QCOMPARE(recorder.texts(), QStringList{question});
        QCOMPARE(e.db.count(list.table), rowsBefore);
    }
    {
        MessageRecorder recorder({true});
        // The row current before the selection is made. If it was one of the two deleted, it is
        // expected to be gone, and otherwise it must still be listed.
        const QString current = gridColumn(list.grid, nameColumn).at(list.dataset->recNo());
        select(unused);
        QTest::keyClick(list.grid, Qt::Key_Delete);
        QCOMPARE(recorder.texts(), QStringList{question});
        QCOMPARE(e.db.count(list.table), rowsBefore - 2);
        const QStringList shown = gridColumn(list.grid, nameColumn);
        for (const QString &name : std::as_const(unused))
            QVERIFY(!shown.contains(name));
        QVERIFY(shown.contains(used));
        QVERIFY(current == unused.last() || shown.contains(current));
        // The grid, the cursor and the editors agree on the row now current.
        QCOMPARE(list.grid->currentIndex().row(), list.dataset->recNo());
        QVERIFY(qobject_cast<EditingWindow *>(list.window)
                        ->statusText()
                        .startsWith(u"Удалено: 2 "));
    }
}

void TestEditors::headerClickSorts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("column");
    // Whether inOrder compares by value. Only the number of students is numeric; a specialty's
    // code has digits but is sorted as text.
    QTest::addColumn<bool>("numbers");

    QTest::newRow("faculties, name") << u"FacultiesWindow"_s << 0 << false;
    QTest::newRow("disciplines, name") << u"DisciplinesWindow"_s << 0 << false;
    QTest::newRow("departments, name") << u"DepartmentsWindow"_s << 0 << false;
    QTest::newRow("departments, faculty looked up") << u"DepartmentsWindow"_s << 1 << false;
    QTest::newRow("specialties, code") << u"SpecialtiesWindow"_s << 0 << false;
    QTest::newRow("specialties, department looked up") << u"SpecialtiesWindow"_s << 2 << false;
    QTest::newRow("groups, students") << u"groups"_s << 1 << true;
}

// A click on a header sorts the list by that column, a second click the other way; the
// indicator shows it and the current row stays the same.
void TestEditors::headerClickSorts()
{
    // Three things have to survive the reordering: the set of rows, the current row by its key,
    // and the match between the grid's current index and the dataset's number. The row number
    // itself may change, so the key is compared instead.
    QFETCH(QString, window);
    QFETCH(int, column);
    QFETCH(bool, numbers);

    Editors e(Editors::ReferenceAndUnused);
    MessageRecorder recorder;
    const ListWindow list = listWindow(e, window);
    QVERIFY(showWindow(list.window));
    // The groups need a specialty with enough of them. The first has 25, 20 and 22 students, so
    // the list changes visibly: 20, 22, 25 after the first click and 25, 22, 20 after the second.
    if (window == u"groups")
        clickRow(listWindow(e, u"SpecialtiesWindow"_s).grid, 0); // two groups and a third
    clickRow(list.grid, 1);
    const QVariant current = list.dataset->keyField()->value();
    const QStringList before = gridColumn(list.grid, column);
    // With fewer than two rows any order would pass.
    QVERIFY(before.size() >= 2);
    QHeaderView *header = list.grid->horizontalHeader();

    clickHeader(list.grid, column);
    QStringList shown = gridColumn(list.grid, column);
    QVERIFY2(inOrder(shown, numbers, false), qPrintable(shown.join(u" | ")));
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(list.dataset->keyField()->value(), current);
    QCOMPARE(list.grid->currentIndex().row(), list.dataset->recNo());

    clickHeader(list.grid, column);
    shown = gridColumn(list.grid, column);
    QVERIFY2(inOrder(shown, numbers, true), qPrintable(shown.join(u" | ")));
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(list.dataset->keyField()->value(), current);

    // Sorted, not filtered: every row is still there.
    std::sort(shown.begin(), shown.end());
    QStringList all = before;
    std::sort(all.begin(), all.end());
    QCOMPARE(shown, all);

    // Read again (F5), the list keeps its order and the indicator.
    QTest::keyClick(list.grid, Qt::Key_F5);
    QVERIFY(inOrder(gridColumn(list.grid, column), numbers, true));
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(recorder.count(), 0);
}

void TestEditors::newRowsOfferedByOtherWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("faculty"); // for a department
    // Window and chooser in one text, split at the slash: "DepartmentsWindow/facultyChooser" is
    // the chooser facultyChooser in the window DepartmentsWindow.
    QTest::addColumn<QString>("chooser"); // window and chooser that list the rows

    QTest::newRow("faculty, in the departments editor")
            << u"FacultiesWindow"_s << u"Юридический факультет"_s << QString()
            << u"DepartmentsWindow/facultyChooser"_s;
    QTest::newRow("discipline, in the curriculum window")
            << u"DisciplinesWindow"_s << u"Философия"_s << QString()
            << u"CurriculumWindow/disciplineChooser"_s;
    QTest::newRow("department, in the specialties editor")
            << u"DepartmentsWindow"_s << u"Кафедра права"_s << u"Экономический факультет"_s
            << u"SpecialtiesWindow/departmentChooser"_s;
}

void TestEditors::newRowsOfferedByOtherWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, faculty);
    QFETCH(QString, chooser);

    Editors e;
    // A local object that also has owner as its parent. It is declared after e and so destroyed
    // before it, which takes it off the list of children before owner deletes the rest.
    CurriculumWindow curriculum(*e.module, &e.owner);
    // Gives the window the name under which the table refers to it, for the lookup among the
    // children of owner.
    curriculum.setObjectName(u"CurriculumWindow"_s);
    auto *other = child<QDialog>(e.owner, chooser.section(u'/', 0, 0));
    // The chooser exists before the new row does and its window is closed all the while. What is
    // tested is that an open list of choices follows the table without being built again.
    auto *box = child<LookupComboBox>(other, chooser.section(u'/', 1));

    MessageRecorder recorder;
    const ListWindow list = listWindow(e, window);
    QVERIFY(showWindow(list.window));
    click(list.window, u"addButton"_s);
    typeInto(list.window, list.editor, name);
    if (!faculty.isEmpty())
        choose(child<LookupComboBox>(list.window, u"facultyChooser"_s), faculty);
    click(list.window, u"applyButton"_s);
    // Read after saving, so that the new row is in it, and before any sorting, so that the new row
    // is expected last.
    const QStringList names = gridColumn(list.grid);
    click(list.window, u"closeButton"_s);
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(names.last(), name);

    // Every row of the list, the new one included, by name.
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered.append(box->itemText(i));
    // The grid lists the rows in the order they were entered and the chooser lists them by name,
    // so the grid's names are sorted with the application's collator before comparing. The two
    // lists must have the same length, which rules out an extra blank choice.
    QStringList byName = names;
    const QCollator collator = russianCollator();
    std::sort(byName.begin(), byName.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QCOMPARE(offered, byName);

    if (window == u"FacultiesWindow") {
        // And a department takes it at once.
        QVERIFY(showWindow(e.departments));
        click(e.departments, u"addButton"_s);
        typeInto(e.departments, u"nameEdit"_s, u"Кафедра права"_s);
        // In this row of the table box is the faculty chooser of the departments editor, so the
        // new faculty is picked from the very list that was just checked.
        choose(box, name);
        click(e.departments, u"applyButton"_s);
        QVERIFY(recorder.texts().isEmpty());
        QCOMPARE(e.db.scalar(u"SELECT f.Name_fakulteta FROM Kafedri k JOIN Fakultets f"
                             " ON f.ID_fakulteta = k.ID_fakulteta"
                             " WHERE k.Name_kafedri = 'Кафедра права'"_s),
                 name);
        // Column 1 shows the faculty's name, which is looked up from the stored key. The query
        // before it checks the key in the file, this one what the user sees.
        QCOMPARE(gridColumn(child<DatasetGrid>(e.departments, u"departmentsGrid"_s), 1).last(),
                 name);
        e.departments->close();
    }
}

// ------------------------------------------------------------------------------------------------
// Departments

void TestEditors::departmentRequiredFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("faculty");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("empty"); // named by the warning

    QTest::newRow("name, no faculty") << u"Кафедра права"_s << QString() << false << u"Факультет"_s;
    QTest::newRow("faculty, no name")
            << QString() << u"Экономический факультет"_s << false << u"Название кафедры"_s;
    QTest::newRow("neither") << QString() << QString() << false << u"Название кафедры, Факультет"_s;
    // Blanks count as filled: the check asks whether a field is empty and does not trim the text.
    // Three blanks are saved as they are, as the comparison with the stored row requires.
    QTest::newRow("blanks for a name")
            << u"   "_s << u"Экономический факультет"_s << true << QString();
    QTest::newRow("name and faculty")
            << u"Кафедра права"_s << u"Экономический факультет"_s << true << QString();
}

// The fields are left untouched where the table gives an empty text, so an empty field here is one
// that was never entered, not one that was erased.
void TestEditors::departmentRequiredFields()
{
    QFETCH(QString, name);
    QFETCH(QString, faculty);
    QFETCH(bool, saved);
    QFETCH(QString, empty);

    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.departments));
    auto *chooser = child<LookupComboBox>(e.departments, u"facultyChooser"_s);
    click(e.departments, u"addButton"_s);
    if (!name.isEmpty())
        typeInto(e.departments, u"nameEdit"_s, name);
    if (!faculty.isEmpty())
        choose(chooser, faculty);
    click(e.departments, u"applyButton"_s);

    Dataset *kafedri = e.module->departments.dataset;
    if (saved) {
        QVERIFY(recorder.texts().isEmpty());
        QCOMPARE(kafedri->state(), DatasetState::Browse);
        QCOMPARE(e.db.count(u"Kafedri"_s), 3);
        // The newest row is the one with the highest key. "|2" is the key of "Экономический
        // факультет", so a saved name with the wrong faculty fails too.
        QCOMPARE(e.db.scalar(u"SELECT Name_kafedri || '|' || ID_fakulteta FROM Kafedri"
                             " ORDER BY ID_kafedri DESC LIMIT 1"_s),
                 name + u"|2");
        QCOMPARE(gridColumn(child<DatasetGrid>(e.departments, u"departmentsGrid"_s), 1).last(),
                 faculty);
    } else {
        QCOMPARE(recorder.texts(), QStringList{notFilled(empty)});
        QCOMPARE(recorder.last().kind, Messages::Kind::Warning);
        QCOMPARE(recorder.last().caption, u"Внимание"_s);
        // Nothing saved; what was typed and chosen stays on screen, pending.
        QCOMPARE(e.db.count(u"Kafedri"_s), 2);
        QCOMPARE(kafedri->state(), DatasetState::Insert);
        QCOMPARE(child<FieldEdit>(e.departments, u"nameEdit"_s)->text(), name);
        // With no faculty in the table the chooser must still be empty, so the refusal may not
        // have put in a first choice of its own.
        QCOMPARE(chooser->text(), faculty);
        QVERIFY(e.departments->isVisible());
    }
}

// ------------------------------------------------------------------------------------------------
// Specialties and groups

void TestEditors::specialtyRequiredFields_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("empty"); // named by the warning

    const QString economics = u"Кафедра экономики"_s;
    // Each of the three fields is missing once while the other two are given, which shows that the
    // check names exactly the empty one. The case with all three missing is in
    // addThenApplyWithNothingTyped.
    QTest::newRow("no department")
            << u"40.03.01"_s << u"Юриспруденция"_s << QString() << false << u"Кафедра"_s;
    QTest::newRow("no code") << QString() << u"Юриспруденция"_s << economics << false
                             << u"Шифр специальности"_s;
    QTest::newRow("no name") << u"40.03.01"_s << QString() << economics << false
                             << u"Название специальности"_s;
    QTest::newRow("blanks for a code")
            << u"  "_s << u"Юриспруденция"_s << economics << true << QString();
    QTest::newRow("all three") << u"40.03.01"_s << u"Юриспруденция"_s << economics << true
                               << QString();
}

void TestEditors::specialtyRequiredFields()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(bool, saved);
    QFETCH(QString, empty);

    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.specialties));
    auto *chooser = child<LookupComboBox>(e.specialties, u"departmentChooser"_s);
    click(e.specialties, u"addButton"_s);
    if (!code.isEmpty())
        typeInto(e.specialties, u"codeEdit"_s, code);
    if (!name.isEmpty())
        typeInto(e.specialties, u"nameEdit"_s, name);
    if (!department.isEmpty())
        choose(chooser, department);
    click(e.specialties, u"applyButton"_s);

    Dataset *specials = e.module->specialties.dataset;
    DatasetGrid *grid = child<DatasetGrid>(e.specialties, u"specialtiesGrid"_s);
    if (saved) {
        QVERIFY(recorder.texts().isEmpty());
        QCOMPARE(specials->state(), DatasetState::Browse);
        // The three stored columns are joined into one text to compare them at once:
        // "40.03.01|Юриспруденция|2", where 2 is the key of "Кафедра экономики".
        QCOMPARE(e.db.scalar(u"SELECT Shifr_spec || '|' || Name_spec || '|' || ID_kafedri"
                             " FROM Specials ORDER BY ID_spec DESC LIMIT 1"_s),
                 code + u'|' + name + u"|2");
        QCOMPARE(gridColumn(grid, 2).last(), department);
    } else {
        QCOMPARE(recorder.texts(), QStringList{notFilled(empty)});
        QCOMPARE(e.db.count(u"Specials"_s), 3);
        QCOMPARE(specials->state(), DatasetState::Insert);
        QCOMPARE(child<FieldEdit>(e.specialties, u"codeEdit"_s)->text(), code);
        QCOMPARE(child<FieldEdit>(e.specialties, u"nameEdit"_s)->text(), name);
    }
}

void TestEditors::groupsFollowSpecialty_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("students");

    QTest::newRow("first") << 0 << QStringList{u"ИС-21"_s, u"ИС-22"_s, u"ИС-23"_s}
                           << QStringList{u"25"_s, u"20"_s, u"22"_s};
    QTest::newRow("second") << 1 << QStringList{u"ПИ-21"_s} << QStringList{u"30"_s};
    QTest::newRow("third") << 2 << QStringList{u"ЭК-21"_s} << QStringList{u"18"_s};
    // The fourth specialty comes from UnusedRows and has no groups. The grid must become empty for
    // it and not keep the groups of the row shown before.
    QTest::newRow("none") << 3 << QStringList() << QStringList();
}

void TestEditors::groupsFollowSpecialty()
{
    QFETCH(int, row);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, students);

    Editors e(Editors::ReferenceAndUnused);
    QVERIFY(showWindow(e.specialties));
    DatasetGrid *specialties = child<DatasetGrid>(e.specialties, u"specialtiesGrid"_s);
    DatasetGrid *grid = child<DatasetGrid>(e.specialties, u"groupsGrid"_s);
    // Away and back, so that the grid has to follow both ways.
    clickRow(specialties, row == 0 ? 1 : 0);
    clickRow(specialties, row);
    QCOMPARE(gridColumn(grid, 0), groups);
    QCOMPARE(gridColumn(grid, 1), students);
    if (!students.isEmpty()) {
        // The role holds horizontal and vertical flags together. The mask leaves the horizontal
        // part, so the vertical alignment of the cell does not matter.
        QCOMPARE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()
                         & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
    }
}

void TestEditors::threeGroupsEntered()
{
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.specialties));
    // "Прикладная информатика", key 2.
    clickRow(child<DatasetGrid>(e.specialties, u"specialtiesGrid"_s), 1);
    DatasetGrid *grid = child<DatasetGrid>(e.specialties, u"groupsGrid"_s);

    QStringList cleared;
    // The three groups are entered in one opening of the dialog: after each "Добавить" the dialog
    // saves the group and begins a new one for the same specialty.
    QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
        for (const auto &[name, count] :
             {std::pair{u"ПИ-22"_s, u"24"_s}, std::pair{u"ПИ-23"_s, u"26"_s},
              std::pair{u"ПИ-24"_s, u"19"_s}}) {
            typeInto(dialog, u"nameEdit"_s, name);
            typeInto(dialog, u"studentCountEdit"_s, count);
            click(dialog, u"addButton"_s);
            // Saved at once, shown behind, and the editors are ready for the next group.
            cleared.append(child<FieldEdit>(dialog, u"nameEdit"_s)->text()
                           + child<FieldEdit>(dialog, u"studentCountEdit"_s)->text());
            // One group was there before, cleared has one entry for each group saved so far, and
            // one row is pending: after the first group that makes 1 + 1 + 1 = 3.
            QCOMPARE(gridColumn(grid).size(), 1 + cleared.size() + 1); // + the pending one
        }
        click(dialog, u"closeButton"_s);
    }));
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(cleared, (QStringList{QString(), QString(), QString()}));
    // The reference data has four groups, so keys above 4 are the new ones. The inner query puts
    // them in the order of entry before they are joined, and each carries the specialty's key 2.
    QCOMPARE(e.db.scalar(u"SELECT group_concat(Name_grupi || ':' || Kolvo_studs || ':' || ID_spec)"
                         " FROM (SELECT * FROM Grups WHERE ID_grupi > 4 ORDER BY ID_grupi) AS g"_s),
             u"ПИ-22:24:2,ПИ-23:26:2,ПИ-24:19:2"_s);
    QCOMPARE(e.db.count(u"Grups"_s), 7);
    QCOMPARE(e.module->groups.dataset->state(), DatasetState::Browse);
    // The pending fourth group was dropped when the dialog closed, so the grid is back to the
    // saved rows.
    QCOMPARE(gridColumn(grid), (QStringList{u"ПИ-21"_s, u"ПИ-22"_s, u"ПИ-23"_s, u"ПИ-24"_s}));
}

void TestEditors::groupEditedInSpecialtiesWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("empty"); // named by the warning; none: saved

    QTest::newRow("name and count") << u"ИС-21а"_s << u"30"_s << QString();
    QTest::newRow("count only") << u"ИС-21"_s << u"7"_s << QString();
    QTest::newRow("no count") << u"ИС-21"_s << QString() << u"Кол-во студентов"_s;
    // The name is erased and not merely left out: a group that had both values must be refused
    // just as a new one without them is.
    QTest::newRow("no name") << QString() << u"30"_s << u"Название группы"_s;
}

// The editors under the groups' grid change the current group, saved by "Применить" with the
// add-group dialog's checks; a group in use is changed in place.
void TestEditors::groupEditedInSpecialtiesWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, count);
    QFETCH(QString, empty);

    Editors e;
    // The answers are used in the order the messages come. In the refused cases the warning takes
    // the first and the question on closing takes the second, "Нет". In the saved cases neither is
    // used.
    MessageRecorder recorder({Messages::Answer::Yes, Messages::Answer::No});
    QVERIFY(showWindow(e.specialties));
    clickRow(child<DatasetGrid>(e.specialties, u"groupsGrid"_s), 0);
    QCOMPARE(e.module->groups.name->asString(), u"ИС-21"_s);
    const QString before = e.db.scalar(
            u"SELECT Name_grupi || '|' || Kolvo_studs FROM Grups WHERE ID_grupi = 1"_s);
    // Here the old text is replaced and not added to, so it is selected first. An empty text is
    // entered with Delete, since typing nothing would leave the old value standing.
    for (const auto &[editor, text] :
         {std::pair{u"groupNameEdit"_s, name}, std::pair{u"studentCountEdit"_s, count}}) {
        auto *edit = child<FieldEdit>(e.specialties, editor);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            typeText(edit, text);
    }
    click(e.specialties, u"applyButton"_s);

    const QString stored = e.db.scalar(
            u"SELECT Name_grupi || '|' || Kolvo_studs FROM Grups WHERE ID_grupi = 1"_s);
    if (empty.isEmpty()) {
        QVERIFY(recorder.texts().isEmpty());
        QCOMPARE(stored, name + u'|' + count);
        QCOMPARE(gridColumn(child<DatasetGrid>(e.specialties, u"groupsGrid"_s)).first(), name);
        QCOMPARE(e.module->groups.dataset->state(), DatasetState::Browse);
        QCOMPARE(e.specialties->statusText(), u"Запись сохранена"_s);
        saveRendering(*e.specialties, u"specialties-group-saved"_s);
        return;
    }
    QCOMPARE(recorder.texts(), QStringList{notFilled(empty)});
    QCOMPARE(stored, before);
    // Edit and not Insert: the group exists in the file and its changed values are waiting. The
    // stored row compared above has to be the one from before.
    QCOMPARE(e.module->groups.dataset->state(), DatasetState::Edit);
    // Closing asks, "Нет" drops the change.
    e.specialties->close();
    QCOMPARE(recorder.texts().last(), u"Сохранить изменения?"_s);
    QVERIFY(!e.specialties->isVisible());
    QCOMPARE(e.module->groups.name->asString(), u"ИС-21"_s);
}

void TestEditors::groupEntryChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("empty"); // named by the warning

    QTest::newRow("name, no count") << u"ИС-23"_s << QString() << false << u"Кол-во студентов"_s;
    QTest::newRow("count, no name") << QString() << u"21"_s << false << u"Название группы"_s;
    // A single blank passes as a name, by the same rule as in the departments and specialties
    // editors.
    QTest::newRow("blanks for a name") << u" "_s << u"21"_s << true << QString();
    QTest::newRow("both") << u"ИС-23"_s << u"21"_s << true << QString();
}

// Both outcomes end with a group pending inside the dialog: after a save it is the next, empty
// one, after a refusal the one just typed. The texts in shown tell the two apart.
void TestEditors::groupEntryChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, count);
    QFETCH(bool, saved);
    QFETCH(QString, empty);

    Editors e;
    // A group left half-typed is dropped when the dialog closes.
    MessageRecorder recorder({Messages::Answer::Yes, Messages::Answer::No});
    QVERIFY(showWindow(e.specialties));
    QStringList shown;
    bool pending = false;
    QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
        if (!name.isEmpty())
            typeInto(dialog, u"nameEdit"_s, name);
        if (!count.isEmpty())
            typeInto(dialog, u"studentCountEdit"_s, count);
        click(dialog, u"addButton"_s);
        shown = QStringList{child<FieldEdit>(dialog, u"nameEdit"_s)->text(),
                            child<FieldEdit>(dialog, u"studentCountEdit"_s)->text()};
        pending = e.module->groups.dataset->state() == DatasetState::Insert;
    }));
    QVERIFY(pending);
    if (saved) {
        QVERIFY(recorder.texts().isEmpty());
        QCOMPARE(shown, (QStringList{QString(), QString()}));
        // The new group gets key 5 after the four of the reference data. The last part, 1, is the
        // specialty that was current when the dialog was opened, though nobody entered it.
        QCOMPARE(e.db.scalar(u"SELECT Name_grupi || '|' || Kolvo_studs || '|' || ID_spec"
                             " FROM Grups WHERE ID_grupi = 5"_s),
                 name + u'|' + count + u"|1");
    } else {
        // After the warning comes the question of closing, because the half-typed group is
        // modified. In the saved case the pending group is untouched and no question is expected.
        QCOMPARE(recorder.texts(), (QStringList{notFilled(empty), u"Сохранить изменения?"_s}));
        QCOMPARE(shown, (QStringList{name, count}));
        QCOMPARE(e.db.count(u"Grups"_s), 4);
    }
    // Closing dropped the pending group either way.
    QCOMPARE(e.module->groups.dataset->state(), DatasetState::Browse);
    QCOMPARE(e.db.count(u"Grups"_s), saved ? 5 : 4);
}

void TestEditors::groupCountRefusedText()
{
    // A sign alone passes the editor but is no number: reported once, nothing saved, and the
    // group stays on screen to be corrected.
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.specialties));
    QStringList refused;
    QString corrected;
    QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
        typeInto(dialog, u"nameEdit"_s, u"ИС-23"_s);
        typeInto(dialog, u"studentCountEdit"_s, u"-"_s);
        click(dialog, u"addButton"_s);
        // The table is counted here, inside the dialog, to show that the refused click saved
        // nothing. Later the corrected group is saved and the count would be one higher.
        refused = QStringList{child<FieldEdit>(dialog, u"nameEdit"_s)->text(),
                              child<FieldEdit>(dialog, u"studentCountEdit"_s)->text(),
                              QString::number(e.db.count(u"Grups"_s))};
        QCoreApplication::processEvents(); // the refused click ends with its event
        auto *count = child<FieldEdit>(dialog, u"studentCountEdit"_s);
        // The minus sign is still in the editor and typeInto adds to what is there. With the sign
        // selected, the new number takes its place; without that the result would be "-21".
        count->selectAll();
        typeInto(dialog, u"studentCountEdit"_s, u"21"_s);
        click(dialog, u"addButton"_s);
        corrected = child<FieldEdit>(dialog, u"nameEdit"_s)->text();
    }));
    QCOMPARE(refused, (QStringList{u"ИС-23"_s, u"-"_s, u"4"_s}));
    // One message for the whole exchange: the refused number is reported once, and neither the
    // corrected save nor the closing adds another.
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().kind, Messages::Kind::PlatformError);
    QVERIFY2(recorder.last().text.contains(u"«-»"), qPrintable(recorder.last().text));
    QCOMPARE(corrected, QString());
    QCOMPARE(
            e.db.scalar(u"SELECT Name_grupi || '|' || Kolvo_studs FROM Grups WHERE ID_grupi = 5"_s),
            u"ИС-23|21"_s);
}

// This refusal comes from the database and not from the window's check, as both fields are filled.
// The dialog must treat it the same way and keep the group with its texts instead of beginning the
// next one.
void TestEditors::refusedGroupStaysOnScreen()
{
    // The specialty is deleted behind the window's back while its groups are being entered: the
    // database refuses the group, and no new empty one follows it.
    Editors e(Editors::ReferenceAndUnused);
    MessageRecorder recorder({Messages::Answer::Yes, Messages::Answer::No});
    QVERIFY(showWindow(e.specialties));
    // "Юриспруденция", no groups.
    clickRow(child<DatasetGrid>(e.specialties, u"specialtiesGrid"_s), 3);
    QStringList shown;
    bool pending = false;
    QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
        // Deleted after the dialog has opened, when the pending group already carries the key of
        // this specialty. UnusedRows gives that specialty no groups, so the deletion itself is not
        // refused.
        e.db.exec(u"DELETE FROM Specials WHERE ID_spec = 4"_s);
        typeInto(dialog, u"nameEdit"_s, u"ЮР-21"_s);
        typeInto(dialog, u"studentCountEdit"_s, u"15"_s);
        click(dialog, u"addButton"_s);
        shown = QStringList{child<FieldEdit>(dialog, u"nameEdit"_s)->text(),
                            child<FieldEdit>(dialog, u"studentCountEdit"_s)->text()};
        // The state alone would not be enough, as a new empty group would be in Insert too. The
        // name shows that it is still the refused one.
        pending = e.module->groups.dataset->state() == DatasetState::Insert
                && e.module->groups.name->asString() == u"ЮР-21";
    }));
    // The refusal, then the question of the closing, answered "Нет".
    QCOMPARE(recorder.count(), 2);
    const Messages::Request &refusal = recorder.requests().first();
    QCOMPARE(refusal.kind, Messages::Kind::PlatformError);
    QVERIFY2(refusal.text.contains(u"«Специальности»"), qPrintable(refusal.text));
    QCOMPARE(recorder.last().text, u"Сохранить изменения?"_s);
    QCOMPARE(shown, (QStringList{u"ЮР-21"_s, u"15"_s}));
    QVERIFY(pending);
    // The four groups of the reference data and the one of UnusedRows; the refused one is not
    // among them.
    QCOMPARE(e.db.count(u"Grups"_s), 5);
    QCOMPARE(e.module->groups.dataset->state(), DatasetState::Browse);
}

void TestEditors::plusOnIncompleteNewSpecialty()
{
    // A new specialty has no key until it is saved: the plus button insists on saving it first.
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.specialties));
    click(e.specialties, u"addButton"_s);
    typeInto(e.specialties, u"codeEdit"_s, u"40.03.01"_s);

    // Here the dialog must not open, so the body is empty and runAddGroups has to return false.
    // The warning comes from the specialties editor, which tries to save its own row first.
    QVERIFY(!runAddGroups(e, [](QWidget *) {}));
    QCOMPARE(recorder.texts(), QStringList{notFilled(u"Название специальности, Кафедра"_s)});
    QCOMPARE(e.module->specialties.dataset->state(), DatasetState::Insert);
    // No group may have been appended. It would have had no specialty to belong to, as the new one
    // is still pending in the line above.
    QCOMPARE(e.module->groups.dataset->state(), DatasetState::Browse);
    QCOMPARE(e.db.count(u"Specials"_s), 3);
    QCOMPARE(e.db.count(u"Grups"_s), 4);
}

// The counterpart of the case before: with the three fields filled the plus button saves the
// specialty without asking and then opens the dialog, so that the group can take the new key.
void TestEditors::plusSavesCompleteNewSpecialtyFirst()
{
    Editors e;
    MessageRecorder recorder;
    QVERIFY(showWindow(e.specialties));
    click(e.specialties, u"addButton"_s);
    typeInto(e.specialties, u"codeEdit"_s, u"40.03.01"_s);
    typeInto(e.specialties, u"nameEdit"_s, u"Юриспруденция"_s);
    choose(child<LookupComboBox>(e.specialties, u"departmentChooser"_s), u"Кафедра экономики"_s);

    QVariant keyInDialog;
    QVERIFY(runAddGroups(e, [&](QWidget *dialog) {
        // Read as soon as the dialog is open and before anything is typed, so the key must have
        // been put in when the group was appended, not when it was saved.
        keyInDialog = e.module->groups.specialtyId->value();
        typeInto(dialog, u"nameEdit"_s, u"ЮР-21"_s);
        typeInto(dialog, u"studentCountEdit"_s, u"15"_s);
        click(dialog, u"addButton"_s);
        click(dialog, u"closeButton"_s);
    }));
    QVERIFY(recorder.texts().isEmpty());
    QCOMPARE(e.db.scalar(u"SELECT ID_spec FROM Specials WHERE Shifr_spec = '40.03.01'"_s), u"4"_s);
    // The reference data has three specialties, so the new one gets 4. The same number is checked
    // in the saved specialty, in the pending group and in the saved group.
    QCOMPARE(keyInDialog, QVariant(4));
    QCOMPARE(e.db.scalar(u"SELECT ID_spec FROM Grups WHERE Name_grupi = 'ЮР-21'"_s), u"4"_s);
    QCOMPARE(gridColumn(child<DatasetGrid>(e.specialties, u"groupsGrid"_s)),
             QStringList{u"ЮР-21"_s});
}

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
