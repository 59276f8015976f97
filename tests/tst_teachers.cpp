// The teachers list and the teacher card, driven through their widgets over a temporary database.

#include "TestDatabase.h"
#include "TestUtil.h"

#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/HintDisplay.h"
#include "controls/LookupComboBox.h"
#include "controls/MaskedFieldEdit.h"
#include "department/DataModule.h"
#include "department/TeacherQueries.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"
#include "teachers/EmploymentsEditor.h"
#include "teachers/TeacherCardDialog.h"
#include "teachers/TeacherListWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

// Drives the teachers list and the teacher card by keyboard and mouse, then compares three things:
// what the widgets show, the shared dataset m_module->teachers, and the rows read back from the
// database through m_db. init() builds a fresh database, module, report set, card and list before
// a test, and cleanup() takes them down in the reverse order. The card and the list work on one
// dataset, so a search, sort or step made in one shows in the other. A test sets up its
// MessageRecorder or ModalRunner before the action that opens a box or the modal card. The
// metatype declaration lets DatasetState be a column of test data.
Q_DECLARE_METATYPE(DatasetState)

namespace {

// Gives the editor the focus and types over what it holds. A masked editor shows its mask once it
// has the focus; typing starts at its first position.
void typeInto(FieldEdit *editor, const QString &text)
{
    // Keys are sent to the editor itself, but its focus handling (the mask, the write of the value
    // on leaving) runs only when the focus really moves. Moving it here also makes the editor
    // typed into before this one lose the focus and write its value.
    editor->setFocus(Qt::TabFocusReason);
    // In a helper, QVERIFY2 returns from the helper only. The test is marked as failed while its
    // caller runs on, which is why cardRequiredFields() asks currentTestFailed() after filling the
    // card.
    QVERIFY2(editor->hasFocus(), qPrintable(editor->objectName()));
    // Home, then Shift+End, selects the whole text for Delete. The second Home puts the cursor
    // back at the first position, so that the digits fill a mask from its start.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Home);
    // An empty text types nothing and leaves the editor erased. cardViewModeChange() uses this to
    // empty the telephone, and cardRefusesBadDate() for its row with no date.
    typeText(editor, text);
}

// Picks an item of a drop-down list from the keyboard, as the user can.
void pick(QComboBox *list, int index)
{
    // The keys go to the closed list: Home selects item 0 and a Down moves one item on. Index 2 is
    // therefore Home, Down, Down, and index 0 needs no Down at all. Starting from Home makes the
    // result independent of the item selected before, including none.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    // Catches a list that has fewer items than the caller expects, where the last Downs would have
    // no effect.
    QCOMPARE(list->currentIndex(), index);
}

// The choosers list their rows by name: the row of a name is found there.
void pick(QComboBox *list, const QString &text)
{
    // findText() matches the whole text, with letter case, and gives -1 when no item has it. The
    // check comes before the keys, so a missing name is reported by its text and not as a wrong
    // index.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    pick(list, index);
}

// Fills every control of the card except the one named `skip`.
void fillCard(TeacherCardDialog *card, const QString &skip = QString())
{
    // Dates and the pension number are typed as bare digits and the masks supply the separators:
    // "01021980" is stored as 1980-02-01, and "12345678901" as 123-456-789-01.
    // cardRequiredFields() compares these stored forms, so a change of a value here has to be
    // repeated there.
    const std::pair<FieldEdit *, QString> texts[] = {
            {card->fullNameEdit, u"Кузнецов Олег Петрович"_s},
            {card->birthDateEdit, u"01021980"_s},
            {card->citizenshipEdit, u"РФ"_s},
            {card->homeAddressEdit, u"ул. Новая, 3"_s},
            {card->passportSeriesEdit, u"4504"_s},
            {card->passportNumberEdit, u"333444"_s},
            {card->passportIssuedByEdit, u"ОВД"_s},
            {card->passportIssueDateEdit, u"05062000"_s},
            {card->pensionNumberEdit, u"12345678901"_s},
            {card->taxNumberEdit, u"123456789012"_s},
            {card->phoneEdit, u"12-34-56"_s},
    };
    // The numbers are item positions in the lists. The stored row checked in cardRequiredFields()
    // shows what some of them stand for: sex 0 is "Муж.", education 2 is "Высшее", position 3 is
    // "Доцент". Reordering the items of a list breaks that comparison.
    const std::pair<QComboBox *, int> choices[] = {
            {card->sexCombo, 0},       {card->maritalStatusCombo, 0},
            {card->educationCombo, 2}, {card->academicDegreeCombo, 0},
            {card->positionCombo, 3},  {card->academicTitleCombo, 0},
    };
    for (const auto &[editor, text] : texts) {
        // A control is left out by its object name. The default empty name leaves nothing out as
        // long as the controls have object names.
        if (editor->objectName() != skip)
            typeInto(editor, text);
    }
    for (const auto &[list, index] : choices) {
        if (list->objectName() != skip)
            pick(list, index);
    }
    // The department is chosen by name and stored by key: "Кафедра экономики" comes back as
    // ID_kafedri 2 in the stored row.
    if (card->departmentChooser->objectName() != skip)
        pick(card->departmentChooser, u"Кафедра экономики"_s);
}

// Types over what a line editor holds.
void typeOver(QLineEdit *edit, const QString &text)
{
    // The focus matters beyond the typing: in the employments grid, an editor that gets the focus
    // makes its row the current one. An empty text leaves the editor cleared, which the "no rate"
    // row of cardEmployments_data() relies on.
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// Adds a row to the card's employments: its kind (Employments::kindTexts()) and its rate, or a
// почасовик's hours.
void addEmploymentRow(EmploymentsEditor *editor, int kind, const QString &text)
{
    // The add button appends, so the new row is taken to be the last one.
    QTest::mouseClick(editor->addButton, Qt::LeftButton);
    const int row = editor->grid->rowCount() - 1;
    // The kind is chosen before the amount is typed, because the kind decides which of the two
    // editors the amount belongs to; the other one may be disabled. The enum value serves as the
    // item position, so the chooser has to list the kinds in the order of EmploymentKind.
    pick(editor->kindChooser(row), kind);
    typeOver(kind == int(EmploymentKind::Hourly) ? editor->hoursEdit(row) : editor->rateEdit(row),
             text);
}

// The stored employments, "teacher|year|kind|rate|hours" by key.
QStringList storedEmployments(TestDatabase &db)
{
    // The rows are read with a query of the test's own and not through the module, so they show
    // what was really written. Ordering by key gives the order of insertion. A whole staff rate of
    // teacher 1 in year 1 reads "1|1|Штатный|1|NULL".
    QStringList rows;
    const std::unique_ptr<Query> q = db.database().prepare(
            u"SELECT ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy FROM Stavki"
            " ORDER BY ID_stavki"_s);
    while (q->step()) {
        QStringList cells;
        // NULL is written out as a word, so that a rate or hours left unset cannot pass for an
        // empty text that was stored.
        for (int c = 0; c < 5; ++c)
            cells.append(q->isNull(c) ? u"NULL"_s : q->text(c));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Keys in the dataset's present order, as the search in force and the sort left them. Tests of
// sorting compare this list. Rows are read by number and not by stepping through the records.
QList<int> teacherIds(const TeachersTable &teachers)
{
    QList<int> ids;
    for (int row = 0; row < teachers.dataset->recordCount(); ++row)
        ids.append(teachers.dataset->valueAt(row, teachers.id).toInt());
    return ids;
}

// For tests that ask which teachers were found and not in what order.
QList<int> sortedIds(const TeachersTable &teachers)
{
    QList<int> ids = teacherIds(teachers);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// "2,4,5" as a list of keys.
QList<int> ids(const QString &list)
{
    // Skipping empty parts makes "" an empty list. Without it the split would give one empty part,
    // which toInt() turns into 0, and "nobody found" would be compared with the list {0}.
    QList<int> result;
    for (const QString &id : list.split(u',', Qt::SkipEmptyParts))
        result.append(id.toInt());
    return result;
}

// The names that the report shown by `act` printed, in page order; the preview is handed over
// instead of being run. Empty when no report was shown.
QStringList reportedNames(const std::function<void()> &act)
{
    // The hook gets the preview that the action would have shown and reads the pages already
    // prepared in it. Printed objects are picked by the name of the report's name field, so a
    // teacher printed gives one entry per such object.
    QStringList names;
    bool shown = false;
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        shown = true;
        for (const PreparedPage &page : preview.report().preparedPages()) {
            for (const PreparedObject &object : page.objects) {
                if (object.name == u"frxDBPrepodsFIO")
                    names.append(object.text);
            }
        }
    });
    act();
    // The hook refers to the local variables of this function, so it has to be removed before they
    // go out of scope.
    ReportPreview::setTestHook(nullptr);
    // The marker entry tells an action that showed no report from a report that printed no names;
    // the latter gives an empty list.
    if (!shown)
        names.append(u"(no report)"_s);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. init() and cleanup() surround
// a test function once for each of its data rows, so rows do not see one another's changes. A slot
// ending in _data supplies the rows of the slot with the same name and is not run as a test.
class TestTeachers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerSortSharesIndicatorWithMenu();
    void addPutsFocusInName();
    void selectedTeachersDeletedTogether();

    void cardRequiredFields_data();
    void cardRequiredFields();
    void cardStoredValueOutsideItems();
    void cardRefusesBadDate_data();
    void cardRefusesBadDate();
    void cardStepRefusesBadDate();
    void cardKeepsPassportDigits();
    void cardRefusesPassportOnce_data();
    void cardRefusesPassportOnce();
    void cardTabOrder();
    void cardModes_data();
    void cardModes();
    void cardNavigationAtEnds();
    void cardShowsTheStartOfLongTexts_data();
    void cardShowsTheStartOfLongTexts();
    void cardViewModeChange_data();
    void cardViewModeChange();
    void cardAddFromList();
    void cardEmployments_data();
    void cardEmployments();
    void cardEmploymentsOfANewTeacher();
    void cardRemovesAnEmployment();
    void cardEmploymentsFollowTheTeacher();
    void listShowsTheYearsLoad_data();
    void listShowsTheYearsLoad();
    void listLoadSortsAndFollowsChanges();

    void toolBarItems_data();
    void toolBarItems();
    void searchNarrows_data();
    void searchNarrows();
    void searchFindsWhatTheDatabaseFinds_data();
    void searchFindsWhatTheDatabaseFinds();
    void searchFindsWordsFromTheirStarts_data();
    void searchFindsWordsFromTheirStarts();
    void keystrokeReadsNoTeacher();
    void sortMenu_data();
    void sortMenu();
    void sortGoneAfterKeystroke();
    void searchStaysAfterClose();
    void counts_data();
    void counts();
    void countsWithoutDepartment();
    void deleteTeacher_data();
    void deleteTeacher();
    void deleteOnEmptyList();
    void reportOfEmptyList();
    void reportOfList();
    void reportOfCard();

private:
    void openWindows();
    void closeWindows();
    void showCard();
    void showList();

    // The order of these members follows their dependence: the windows hold references to the
    // module and the reports, and the list also refers to the card. Members are destroyed in
    // reverse order, so the list goes first and the database last, the same order as in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_module;
    std::unique_ptr<ReportSet> m_reports;
    std::unique_ptr<TeacherCardDialog> m_card;
    std::unique_ptr<TeacherListWindow> m_list;
};

void TestTeachers::initTestCase()
{
    // The default locale reaches QLocale objects made after this call, so it is set once, before
    // the first init() builds the windows. Russian numbers have a decimal comma, the form of the
    // expected texts such as "316,4".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestTeachers::init()
{
    // A new database for each run of a test. With the three teachers of the reference data and the
    // four added below, the keys are 1 to 7 and the count of Prepods is 7, the number that many
    // tests compare with afterwards.
    m_db = std::make_unique<TestDatabase>();
    m_db->fillReferenceData();
    // Beside the three teachers of the reference data: names that share their first letters, a
    // teacher without a name, a name with a quote, an empty degree, and a department with nobody.
    m_db->exec(u"INSERT INTO Kafedri (ID_kafedri, Name_kafedri, ID_fakulteta) VALUES"
               " (3, 'Кафедра физики', 1);"
               "INSERT INTO Prepods (ID_prepoda, FIO, Uch_stepen, Doljnost, ID_kafedri) VALUES"
               " (4, 'Пестов Олег Игоревич', 'Доктор наук', 'Ассистент', 1),"
               " (5, 'Петренко Мария Ивановна', '', 'Доцент', 1),"
               " (6, NULL, 'Кандидат наук', 'Ассистент', 1),"
               " (7, 'О''Нил Джон', 'Нет', 'Преподаватель', 2);"_s);
    // The module is opened after the inserts, with all seven teachers in place. A test that then
    // changes the card's stored fields through m_db closes the windows and opens the module again
    // before it looks at them.
    m_module = m_db->openModule();
    openWindows();
}

// Needs an open m_module. The card is built before the list, because the list is given the card
// that its buttons open.
void TestTeachers::openWindows()
{
    m_reports = std::make_unique<ReportSet>(*m_module);
    m_card = std::make_unique<TeacherCardDialog>(*m_module, *m_reports);
    m_list = std::make_unique<TeacherListWindow>(*m_module, *m_reports, *m_card);
}

// Reverse of openWindows(). It has to run before m_module is reset or replaced, since the windows
// keep references to the module.
void TestTeachers::closeWindows()
{
    m_list.reset();
    m_card.reset();
    m_reports.reset();
}

// Qt Test calls this after a failed test too, so a card left open by an early return is destroyed
// here. The module goes before the database it was opened from.
void TestTeachers::cleanup()
{
    closeWindows();
    m_module.reset();
    m_db.reset();
}

// The card's mode is chosen with enterAddMode(), enterEditMode() or enterViewMode() before this
// call. Shown this way the call returns at once and the test goes on; a card opened by a button of
// the list runs modally and is handled by a ModalRunner.
void TestTeachers::showCard()
{
    QVERIFY(showActive(*m_card));
}

void TestTeachers::showList()
{
    QVERIFY(showActive(*m_list));
}

void TestTeachers::cardRequiredFields_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("name"); // in the warning, as the card's label has it
    // The first text is the object name of the control that fillCard() leaves out. A name that
    // matches no control would leave nothing out, the card would be saved, and the row would fail
    // for want of the warning.
    const std::pair<const char *, const char16_t *> editors[]
            = {{"fullNameEdit", u"Фамилия Имя Отчество"},
               {"birthDateEdit", u"Дата рождения"},
               {"citizenshipEdit", u"Гражданство"},
               {"phoneEdit", u"Телефон"},
               {"homeAddressEdit", u"Домашний адрес"},
               {"passportSeriesEdit", u"Серия"},
               {"passportNumberEdit", u"Номер"},
               {"passportIssuedByEdit", u"Кем выдан"},
               {"passportIssueDateEdit", u"Дата выдачи"},
               {"pensionNumberEdit", u"ГПС"},
               {"taxNumberEdit", u"ИНН"},
               {"sexCombo", u"Пол"},
               {"maritalStatusCombo", u"Семейное положение"},
               {"educationCombo", u"Образование"},
               {"academicDegreeCombo", u"Ученая степень"},
               {"positionCombo", u"Должность"},
               {"academicTitleCombo", u"Ученое звание"},
               {"departmentChooser", u"Кафедра"}};
    for (const auto &[editor, name] : editors)
        QTest::newRow(editor) << QString::fromLatin1(editor) << QString::fromUtf16(name);
    // With nothing left out, the empty name sends the test down its second half, where the card is
    // stored and closed.
    QTest::newRow("all filled") << QString() << QString();
}

void TestTeachers::cardRequiredFields()
{
    QFETCH(QString, empty);
    QFETCH(QString, name);
    MessageRecorder messages;
    // Add mode starts a new record in the dataset, which stays in the Insert state until it is
    // posted or dropped.
    m_card->enterAddMode();
    showCard();
    fillCard(m_card.get(), empty);
    // A failed check inside fillCard() does not stop this function. Without the return, the
    // comparisons below would report the consequences and not the control that could not be
    // filled.
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);

    if (!empty.isEmpty()) {
        // The exact comparison also proves that the one field left out is the sole one named: no
        // filled control is reported as missing.
        QCOMPARE(messages.texts(), QStringList{u"Необходимо заполнить поля: "_s + name});
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QVERIFY(m_card->isVisible());
        // The refusal comes before the post: the new record is still pending and the table still
        // has its seven rows.
        QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Insert);
        QCOMPARE(m_db->count(u"Prepods"_s), 7);
        // The values typed stay on the card.
        if (empty != u"fullNameEdit")
            QCOMPARE(m_card->fullNameEdit->text(), u"Кузнецов Олег Петрович"_s);
        // Closing drops the pending record, so the count stays 7.
        m_card->close();
        QCOMPARE(m_db->count(u"Prepods"_s), 7);
        return;
    }

    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(!m_card->isVisible());
    QCOMPARE(m_db->count(u"Prepods"_s), 8);
    // The new teacher is the one row with a key above 7. In SQL a NULL in a chain of || makes the
    // whole text NULL, so a single column that was not written spoils the entire comparison.
    const QString stored = m_db->scalar(
            u"SELECT FIO || '|' || Date_rojd || '|' || Sex || '|' || Obrazovanie || '|'"
            " || Doljnost || '|' || Seriya || '|' || Date_vidan || '|' || GPS || '|' || INN"
            " || '|' || ID_kafedri || '|' || Telephone FROM Prepods WHERE ID_prepoda > 7"_s);
    // Typed digits and stored text differ where a mask or a date is involved: 05062000 became
    // 2000-06-05, and the pension number got its hyphens. The passport series and the tax number
    // are stored as the digits typed.
    QCOMPARE(stored,
             u"Кузнецов Олег Петрович|1980-02-01|Муж.|Высшее|Доцент|4504|2000-06-05|"
             "123-456-789-01|123456789012|2|12-34-56"_s);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Browse);
}

void TestTeachers::cardStoredValueOutsideItems()
{
    // A value that matches none of the items shows as an empty list, and the check holds the
    // card until an item is chosen.
    m_db->exec(u"UPDATE Prepods SET Sex = 'м' WHERE ID_prepoda = 1"_s);
    // The windows go first, because assigning a new module destroys the old one they refer to. The
    // rebuilt card then reads the changed row.
    closeWindows();
    m_module = m_db->openModule();
    openWindows();

    MessageRecorder messages;
    m_card->enterEditMode();
    showCard();
    // An index of -1 means that no item is selected, which the required-field check treats like a
    // field left empty.
    QCOMPARE(m_card->sexCombo->currentIndex(), -1);
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{u"Необходимо заполнить поля: Пол"_s});
    QVERIFY(m_card->isVisible());

    pick(m_card->sexCombo, 1);
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    // Still the one message from the first attempt: the second "Применить" raised none.
    QCOMPARE(messages.count(), 1);
    QVERIFY(!m_card->isVisible());
    QCOMPARE(m_db->scalar(u"SELECT Sex FROM Prepods WHERE ID_prepoda = 1"_s), u"Жен."_s);
}

void TestTeachers::cardRefusesBadDate_data()
{
    // "refused" tells a date that cannot be read from a date that is absent. The first is stopped
    // when the editor is left; the second passes there and is caught by the required-field check
    // at "Применить".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("partly typed") << u"1503"_s << true;
    QTest::newRow("not a calendar date") << u"31021999"_s << true;
    QTest::newRow("no year digits") << u"150319"_s << true;
    QTest::newRow("nothing typed") << QString() << false;
}

void TestTeachers::cardRefusesBadDate()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    MessageRecorder messages;
    m_card->enterAddMode();
    showCard();
    // Everything but the birth date is filled, so whatever holds the card back later can only be
    // the date.
    fillCard(m_card.get(), u"birthDateEdit"_s);
    typeInto(m_card->birthDateEdit, typed);
    m_card->fullNameEdit->setFocus(Qt::TabFocusReason); // leaving the date editor writes it

    if (refused) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        QVERIFY2(messages.last().text.contains(u"неверная дата"), qPrintable(messages.last().text));
        // The refusal brings the focus back to the date, although the test had moved it to the
        // name.
        QVERIFY(m_card->birthDateEdit->hasFocus());
    } else {
        QCOMPARE(messages.count(), 0);
    }
    // Neither a refused text nor an empty one reaches the field.
    QVERIFY(m_module->teachers.birthDate->isNull());

    // "Применить" neither posts the refused date nor an empty one; the refused date was told
    // in its box already, and is told again in a tool tip.
    messages.clear();
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    // For a refused date no second box appears, and the required-field check does not report it as
    // missing either. For an empty date this click brings the first and only message.
    QCOMPARE(messages.count(), refused ? 0 : 1);
    if (refused) {
        // The tool tip may appear a moment after the click, so the check is repeated until it does
        // or the waiting time runs out.
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(u"неверная дата"), qPrintable(QToolTip::text()));
        QVERIFY(m_card->birthDateEdit->hasFocus());
    } else {
        QCOMPARE(messages.last().text, u"Необходимо заполнить поля: Дата рождения"_s);
    }
    QVERIFY(m_card->isVisible());
    QCOMPARE(m_db->count(u"Prepods"_s), 7);
    m_card->close();
}

void TestTeachers::cardStepRefusesBadDate()
{
    // The step buttons take no focus, so the editor still holds the typed date when one is
    // pressed: the date is refused there and the card stays on the teacher with nothing saved.
    MessageRecorder messages;
    m_card->enterViewMode();
    showCard();
    // A valid change comes first and puts the record into the Edit state. This shows below that a
    // refused date holds back the other changes of the record as well.
    typeInto(m_card->citizenshipEdit, u"Беларусь"_s);
    typeInto(m_card->birthDateEdit, u"310219"_s);
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
    QVERIFY(m_card->birthDateEdit->hasFocus());
    // Still teacher 1: the step to the next teacher was given up.
    QCOMPARE(m_module->teachers.id->asInteger(), 1);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Edit);
    // Both columns are read as one text. "РФ" and the old date together show that neither the
    // valid citizenship nor the typed date was written.
    QCOMPARE(m_db->scalar(u"SELECT Grajdanstvo || Date_rojd FROM Prepods WHERE ID_prepoda = 1"_s),
             u"РФ1970-03-15"_s);
    // Closing asks about the edit; "Нет" drops it.
    messages.queueAnswer(Messages::Answer::No);
    m_card->close();
    QCOMPARE(messages.texts().last(), u"Сохранить изменения?"_s);
    QCOMPARE(m_card->citizenshipEdit->text(), u"РФ"_s);
}

// The passport's digits stay as typed, leading zeros included: in the editor once it is left, in
// the file and on the printed card.
void TestTeachers::cardKeepsPassportDigits()
{
    MessageRecorder messages;
    m_card->enterViewMode();
    showCard();
    // Both numbers start with a zero, which a conversion to a number on the way would lose: "0512"
    // would come back as 512.
    typeInto(m_card->passportSeriesEdit, u"0512"_s);
    typeInto(m_card->passportNumberEdit, u"012345"_s);
    // Leaving the last passport editor writes its value to the field and formats the text again,
    // the moment at which a leading zero could vanish from the display.
    m_card->citizenshipEdit->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_card->passportSeriesEdit->displayText(), u"0512"_s);
    QCOMPARE(m_card->passportNumberEdit->displayText(), u"012345"_s);
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(
            m_db->scalar(u"SELECT Seriya || ' ' || N_pasporta FROM Prepods WHERE ID_prepoda = 1"_s),
            u"0512 012345"_s);
    // Compared again after saving, when the editor shows the stored value and not the typed one.
    QCOMPARE(m_card->passportSeriesEdit->displayText(), u"0512"_s);
    saveRendering(*m_card, u"card-passport-digits"_s);

    QStringList printed;
    // Matching the start of the object names takes in objects whose names carry a suffix. The
    // texts are gathered in page order, so the series has to be printed before the number for the
    // comparison below to hold.
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        for (const PreparedPage &page : preview.report().preparedPages())
            for (const PreparedObject &object : page.objects)
                if (object.name.startsWith(u"frxDBPrepodsSeriya")
                    || object.name.startsWith(u"frxDBPrepodsN_pasporta"))
                    printed << object.text;
    });
    QTest::mouseClick(m_card->printButton, Qt::LeftButton);
    // The hook writes to the local list "printed" and must not outlive it.
    ReportPreview::setTestHook(nullptr);
    QCOMPARE(printed, (QStringList{u"0512"_s, u"012345"_s}));
    m_card->close();
}

void TestTeachers::cardRefusesPassportOnce_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Three digits where the mask has four places, and five where it has six. The expected text
    // holds the name of the field, the digits as typed and a sample with the full number of
    // places.
    QTest::newRow("series of three digits")
            << u"passportSeriesEdit"_s << u"051"_s
            << u"Серия паспорта: «051» — введены не все цифры. Заполните поле полностью по "
               "образцу 0000."_s;
    QTest::newRow("number of five digits")
            << u"passportNumberEdit"_s << u"01234"_s
            << u"Номер паспорта: «01234» — введены не все цифры. Заполните поле полностью по "
               "образцу 000000."_s;
}

// A passport's digits partly typed are refused in a message box that names the field, once:
// leaving the editor again with the same digits is refused without another box, and nothing is
// saved.
void TestTeachers::cardRefusesPassportOnce()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MessageRecorder messages;
    m_card->enterViewMode();
    showCard();
    // The data row names the editor by its object name. The check after it stops the test before a
    // null pointer is used when no editor has that name.
    auto *edit = m_card->findChild<FieldEdit *>(editor);
    QVERIFY(edit);
    typeInto(edit, typed);
    m_card->citizenshipEdit->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
    // The refused editor takes the focus back, so the user is returned to the digits that have to
    // be completed.
    QVERIFY(edit->hasFocus());

    // Three more attempts to leave with the same digits. The count of messages stays at one; the
    // tool tip repeats the same text in place of a box.
    m_card->citizenshipEdit->setFocus(Qt::TabFocusReason);
    m_card->homeAddressEdit->setFocus(Qt::TabFocusReason);
    m_card->citizenshipEdit->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.count(), 1);
    QVERIFY(edit->hasFocus());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), message);
    // The stored passport of teacher 1 is unchanged.
    QCOMPARE(
            m_db->scalar(u"SELECT Seriya || ' ' || N_pasporta FROM Prepods WHERE ID_prepoda = 1"_s),
            u"4501 123456"_s);
    m_card->close();
}

void TestTeachers::cardTabOrder()
{
    // The telephone stands in the personal section but comes last, after the buttons; the
    // navigation and print buttons take no focus.
    m_card->enterViewMode();
    showCard();
    m_card->fullNameEdit->setFocus(Qt::TabFocusReason);
    QStringList order;
    // The ring has 19 stops. The 21 steps go two beyond it, back to the name and the birth date,
    // which proves that Tab returns to the start and does not stop at the telephone.
    for (int i = 0; i < 21; ++i) {
        // The name is noted before the key is pressed, so the list begins with the editor focused
        // above.
        order.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected{
            u"fullNameEdit"_s,       u"birthDateEdit"_s,        u"sexCombo"_s,
            u"citizenshipEdit"_s,    u"homeAddressEdit"_s,      u"maritalStatusCombo"_s,
            u"educationCombo"_s,     u"academicDegreeCombo"_s,  u"positionCombo"_s,
            u"academicTitleCombo"_s, u"departmentChooser"_s,    u"passportSeriesEdit"_s,
            u"passportNumberEdit"_s, u"passportIssuedByEdit"_s, u"passportIssueDateEdit"_s,
            u"pensionNumberEdit"_s,  u"taxNumberEdit"_s,        u"closeButton"_s,
            u"phoneEdit"_s,          u"fullNameEdit"_s,         u"birthDateEdit"_s};
    QCOMPARE(order, expected);
    // Passing through the fields without typing does not put the record into the Edit state.
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Browse);
    m_card->close();
}

void TestTeachers::cardModes_data()
{
    QTest::addColumn<QString>("search");
    // The buttons of the list pressed one after another, the card being closed after each. What
    // the card shows is compared after the last one, so a two-button row checks that nothing of
    // the first mode is left in the second.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<DatasetState>("state");

    const QString view = u"cardButton"_s;
    const QString add = u"addButton"_s;
    const QString edit = u"editButton"_s;
    QTest::newRow("add") << QString() << QStringList{add} << u"Добавить преподавателя"_s << true
                         << false << DatasetState::Insert;
    QTest::newRow("edit") << QString() << QStringList{edit}
                          << u"Редактировать данные о преподавателе"_s << true << false
                          << DatasetState::Edit;
    QTest::newRow("view") << QString() << QStringList{view} << u"Карточка преподавателя"_s << false
                          << true << DatasetState::Browse;
    QTest::newRow("view, then add")
            << QString() << QStringList{view, add} << u"Добавить преподавателя"_s << true << false
            << DatasetState::Insert;
    QTest::newRow("edit, then view")
            << QString() << QStringList{edit, view} << u"Карточка преподавателя"_s << false << true
            << DatasetState::Browse;
    QTest::newRow("view, then edit")
            << QString() << QStringList{view, edit} << u"Редактировать данные о преподавателе"_s
            << true << false << DatasetState::Edit;
    // No name has a word starting with "ы", so the list is empty when the edit button is pressed.
    // With no record to edit the dataset goes to Insert, while the card keeps the caption of the
    // edit mode.
    QTest::newRow("edit over an empty list")
            << u"ы"_s << QStringList{edit} << u"Редактировать данные о преподавателе"_s << true
            << false << DatasetState::Insert;
}

void TestTeachers::cardModes()
{
    QFETCH(QString, search);
    QFETCH(QStringList, buttons);
    QFETCH(QString, caption);
    QFETCH(bool, apply);
    QFETCH(bool, navigation);
    QFETCH(DatasetState, state);

    // Before the first use.
    QCOMPARE(m_card->windowTitle(), u"Карточка преподавателя"_s);
    // isHidden() and not isVisible(): the card has not been shown yet, and a child of a window
    // that is not shown is not visible, whatever its own setting. isHidden() tells whether the
    // button itself was hidden.
    QVERIFY(!m_card->applyButton->isHidden());
    QVERIFY(m_card->previousButton->isHidden());

    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, search);
    for (const QString &name : buttons) {
        // A snapshot taken while the card is open. It has to be taken there, because closing hides
        // buttons and returns the dataset to Browse before the click below comes back.
        struct Seen
        {
            QString caption;
            bool apply, previous, next, print;
            DatasetState state;
        } seen{};
        // Set up before the click, because the click returns only when the modal card has closed.
        // The callback therefore has to close the card itself, or the test would hang there.
        ModalRunner look([this, &seen](QWidget *card) {
            seen = {card->windowTitle(),
                    m_card->applyButton->isVisible(),
                    m_card->previousButton->isVisible(),
                    m_card->nextButton->isVisible(),
                    m_card->printButton->isVisible(),
                    m_module->teachers.dataset->state()};
            card->close();
        });
        child<QToolButton>(*m_list, name)->click();
        QVERIFY(look.ran());
        // The earlier buttons of a sequence are pressed for their effect on the card and not
        // compared.
        if (name != buttons.last())
            continue;
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.apply, apply);
        // The previous, next and print buttons appear together, so one column of the data serves
        // for the three.
        QCOMPARE(seen.previous, navigation);
        QCOMPARE(seen.next, navigation);
        QCOMPARE(seen.print, navigation);
        QCOMPARE(seen.state, state);
    }

    // Closing hid the navigation and print buttons, left "Применить" as the mode set it and
    // dropped the pending record.
    QVERIFY(m_card->previousButton->isHidden());
    QVERIFY(m_card->nextButton->isHidden());
    QVERIFY(m_card->printButton->isHidden());
    // Asked through isHidden() again, since the card is closed now and isVisible() would be false
    // in either mode.
    QCOMPARE(!m_card->applyButton->isHidden(), apply);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Browse);
    QCOMPARE(m_db->count(u"Prepods"_s), 7);
    // Closing an untouched new or edited record asks no question.
    QCOMPARE(messages.count(), 0);
}

void TestTeachers::cardNavigationAtEnds()
{
    MessageRecorder messages;
    m_card->enterViewMode();
    showCard();
    Dataset *prepods = m_module->teachers.dataset;
    QCOMPARE(m_card->fullNameEdit->text(), u"Иванов Иван Иванович"_s);

    // Already on the first record: the step leaves the record number at 0 and reports nothing.
    QTest::mouseClick(m_card->previousButton, Qt::LeftButton);
    QCOMPARE(prepods->recNo(), 0);
    QCOMPARE(m_card->fullNameEdit->text(), u"Иванов Иван Иванович"_s);

    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(m_card->fullNameEdit->text(), u"Петрова Анна Сергеевна"_s);
    // The chooser shows the name of the department, while the teacher's record holds its key.
    QCOMPARE(m_card->departmentChooser->text(), u"Кафедра информационных систем и технологий"_s);

    // The dataset is moved directly and not through the card's buttons; the card follows because
    // it shows the dataset's current record.
    prepods->last();
    QCOMPARE(m_card->fullNameEdit->text(), u"О'Нил Джон"_s);
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(prepods->recNo(), prepods->recordCount() - 1);
    QCOMPARE(m_card->fullNameEdit->text(), u"О'Нил Джон"_s);
    // The step buttons are not disabled at the ends of the list. A press there simply has no
    // effect.
    QVERIFY(m_card->previousButton->isEnabled());
    QVERIFY(m_card->nextButton->isEnabled());
    QCOMPARE(messages.count(), 0);
    m_card->close();
}

void TestTeachers::cardShowsTheStartOfLongTexts_data()
{
    QTest::addColumn<QString>("mode");
    // What happens after the card is shown and before the editors are measured: nothing, a step to
    // the next teacher, or a move of the focus by Tab.
    QTest::addColumn<QString>("then");
    QTest::newRow("view mode") << u"view"_s << QString();
    QTest::newRow("edit mode") << u"edit"_s << QString();
    QTest::newRow("view mode, the next teacher") << u"view"_s << u"next"_s;
    QTest::newRow("view mode, Tab to the next field") << u"view"_s << u"tab"_s;
    QTest::newRow("edit mode, Tab to the next field") << u"edit"_s << u"tab"_s;
}

// A text wider than its editor (each within its field's 50 characters) shows from its beginning
// when a record is shown, in the editor that has the focus too, and in the one Tab goes to:
// "Константинопольская…", not "…ровна".
void TestTeachers::cardShowsTheStartOfLongTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, then);
    const QString longName = u"Константинопольская Людмила Павловна"_s;
    const QString longAddress = u"г. Энск, ул. Центральная, д. 115, корп. 2, кв. 229"_s;
    const QString longIssuer = u"ОУФМС России по Энской обл. в Центральном р-не"_s;
    // Two teachers get the long texts, so the row that steps to the next teacher finds them there
    // as well. The texts hold no apostrophe, which would end the quoted SQL literal.
    m_db->exec(u"UPDATE Prepods SET FIO = '%1', Dom_adress = '%2', Vidan = '%3'"
               " WHERE ID_prepoda IN (1, 2)"_s.arg(longName, longAddress, longIssuer));
    closeWindows();
    m_module = m_db->openModule();
    openWindows();

    MessageRecorder messages;
    if (mode == u"view")
        m_card->enterViewMode();
    else
        m_card->enterEditMode();
    showCard();
    QCOMPARE(m_card->fullNameEdit->text(), longName);
    if (then == u"next") {
        // The name has the focus while the record under it changes, the case in which the new text
        // is set in a focused editor.
        m_card->fullNameEdit->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
        QCOMPARE(m_module->teachers.dataset->recNo(), 1);
        m_card->fullNameEdit->setFocus(Qt::OtherFocusReason);
    } else if (then == u"tab") {
        m_card->fullNameEdit->setFocus(Qt::OtherFocusReason);
        // The focus may arrive later than the call that asks for it, and the Tab below goes to
        // whatever widget has it.
        QVERIFY(QTest::qWaitFor([&] { return m_card->fullNameEdit->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The address is focused with the reason that Tab gives. On such a focus QLineEdit selects
        // the whole text, which puts the cursor at the end and would scroll a long text away from
        // its beginning.
        m_card->homeAddressEdit->setFocus(Qt::TabFocusReason);
    }
    int wide = 0;
    for (FieldEdit *edit : m_card->findChildren<FieldEdit *>()) {
        // A text that fits cannot be scrolled and proves nothing, so it is passed over.
        if (edit->fontMetrics().horizontalAdvance(edit->text()) < edit->width())
            continue;
        ++wide;
        // The character at the editor's left edge is the text's first.
        QVERIFY2(edit->cursorPositionAt(QPoint(0, edit->height() / 2)) == 0,
                 qPrintable(u"%1%2 shows \"%3…\""_s.arg(
                         edit->objectName(), edit->hasFocus() ? u" (focused)"_s : QString(),
                         edit->text().mid(edit->cursorPositionAt(QPoint(0, edit->height() / 2)),
                                          12))));
    }
    // Exactly the name, the address and the issuer have to be wide. Without this count a wider
    // editor or a narrower font would let the loop pass with nothing checked.
    QCOMPARE(wide, 3);
    QCOMPARE(messages.count(), 0);
    m_card->close();
}

void TestTeachers::cardViewModeChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("step"); // else a way of closing, answered "Нет"
    QTest::newRow("next teacher") << u"next"_s << true;
    QTest::newRow("previous teacher") << u"previous"_s << true;
    QTest::newRow("Закрыть") << u"button"_s << false;
    QTest::newRow("Esc") << u"escape"_s << false;
    QTest::newRow("close box") << u"close box"_s << false;
}

void TestTeachers::cardViewModeChange()
{
    QFETCH(QString, how);
    QFETCH(bool, step);
    // The "Нет" queued here answers the question that the closing rows raise.
    MessageRecorder messages({Messages::Answer::No});
    m_module->teachers.dataset->next(); // Петрова, so that both steps have somewhere to go
    m_card->enterViewMode();
    showCard();

    // The new citizenship is typed and the telephone erased: the check refuses the record.
    typeInto(m_card->citizenshipEdit, u"Беларусь"_s);
    // The telephone is a required field, so erasing it makes the record one that cannot be saved
    // as it stands.
    typeInto(m_card->phoneEdit, QString());
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Edit);

    int closings = 0;
    // Counts how often the dialog finishes, so that a close which went through twice, once for the
    // button and once for the window, would show below.
    connect(m_card.get(), &QDialog::finished, m_card.get(), [&closings] { ++closings; });
    if (how == u"next")
        QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    else if (how == u"previous")
        QTest::mouseClick(m_card->previousButton, Qt::LeftButton);
    else if (how == u"button")
        QTest::mouseClick(m_card->closeButton, Qt::LeftButton);
    else if (how == u"escape")
        QTest::keyClick(m_card->phoneEdit, Qt::Key_Escape);
    else
        m_card->close();

    // Neither a step nor a close saves the record.
    const QString row
            = m_db->scalar(u"SELECT Grajdanstvo || '|' || COALESCE(Telephone, '') FROM Prepods"
                           " WHERE ID_prepoda = 2"_s);
    // COALESCE keeps a NULL telephone from turning the whole text into NULL. The stored row still
    // has the old citizenship and the old telephone.
    QCOMPARE(row, u"РФ|44-55-66"_s);
    if (step) {
        // The step stays on the teacher, the edit in place, and says what is missing.
        QCOMPARE(messages.texts(), QStringList{u"Необходимо заполнить поля: Телефон"_s});
        // A refused step loses nothing: the card stays open on the same teacher, still in Edit,
        // with the typed citizenship in its editor.
        QVERIFY(m_card->isVisible());
        QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Edit);
        QCOMPARE(m_card->fullNameEdit->text(), u"Петрова Анна Сергеевна"_s);
        QCOMPARE(m_card->citizenshipEdit->text(), u"Беларусь"_s);
        messages.queueAnswer(Messages::Answer::No);
        m_card->close();
    } else {
        // One question and no warning: when the card is closed with "Нет", the missing telephone
        // is not complained about.
        QCOMPARE(messages.texts(), QStringList{u"Сохранить изменения?"_s});
        QCOMPARE(messages.last().kind, Messages::Kind::SaveQuestion);
    }
    QVERIFY(!m_card->isVisible());
    // The dropped edit is gone from the editors too, not just from the record.
    QCOMPARE(m_card->citizenshipEdit->text(), u"РФ"_s);
    QCOMPARE(closings, 1);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Browse);
    QVERIFY(m_card->previousButton->isHidden());
    QVERIFY(m_card->printButton->isHidden());
}

void TestTeachers::cardAddFromList()
{
    // A teacher added while a name search is in force stays in the grid although the name does
    // not match, and becomes the current one.
    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, u"пе"_s);
    // Teacher 3 is among them for his first name, Пётр, as ё counts as е. The name added below has
    // no word that starts with "пе".
    QCOMPARE(sortedIds(m_module->teachers), ids(u"2,3,4,5"_s));

    // The card is filled from inside its modal run. A successful "Применить" closes it, which lets
    // the click on the add button return.
    ModalRunner add([this](QWidget *) {
        fillCard(m_card.get());
        QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    });
    QTest::mouseClick(m_list->addButton, Qt::LeftButton);
    QVERIFY(add.ran());
    QVERIFY(!m_card->isVisible());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_db->count(u"Prepods"_s), 8);
    // The four teachers found and the new one. Rows are numbered from 0, so the last of the five,
    // checked below, is row 4.
    QCOMPARE(m_list->teachersGrid->model()->rowCount(), 5);
    QCOMPARE(m_module->teachers.fullName->asString(), u"Кузнецов Олег Петрович"_s);
    QCOMPARE(m_list->teachersGrid->currentIndex().row(), 4);
}

void TestTeachers::cardEmployments_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("texts"); // a rate, or a почасовик's hours
    QTest::addColumn<QString>("warning"); // empty: stored
    QTest::addColumn<QStringList>("stored");
    // The kinds are passed as numbers, because addEmploymentRow() uses them as positions in the
    // chooser.
    const int staff = int(EmploymentKind::Staff);
    const int internal = int(EmploymentKind::InternalPartTime);
    const int external = int(EmploymentKind::ExternalPartTime);
    const int hourly = int(EmploymentKind::Hourly);
    QTest::newRow("whole rate") << QList<int>{staff} << QStringList{u"1"_s} << QString()
                                << QStringList{u"1|1|Штатный|1|NULL"_s};
    // A rate is stored as the text typed, decimal comma included, and leaves the hours NULL; a
    // почасовик's row has it the other way round.
    QTest::newRow("rate and hours")
            << QList<int>{staff, hourly} << QStringList{u"0,75"_s, u"120"_s} << QString()
            << QStringList{u"1|1|Штатный|0,75|NULL"_s, u"1|1|Почасовик|NULL|120"_s};
    // 0,25 and 1,5 are the two limits themselves, and both are accepted.
    QTest::newRow("two part-time rates")
            << QList<int>{internal, external} << QStringList{u"0,25"_s, u"1,5"_s} << QString()
            << QStringList{u"1|1|Внутренний совместитель|0,25|NULL"_s,
                           u"1|1|Внешний совместитель|1,5|NULL"_s};
    // Just above the upper limit. The number after "Ставка" in the warning is the row's position
    // in the list, counted from 1.
    QTest::newRow("rate too high")
            << QList<int>{staff} << QStringList{u"1,6"_s}
            << u"Ставка 1: ставка «1,6» вне пределов: от 0,25 до 1,5."_s << QStringList();
    QTest::newRow("no rate") << QList<int>{external} << QStringList{QString()}
                             << u"Ставка 1: укажите размер ставки, от 0,25 до 1,5."_s
                             << QStringList();
    // The first row is valid, yet it is not stored either: the list is accepted or refused as a
    // whole. Zero hours lie below the lower limit of 1.
    QTest::newRow("second refused")
            << QList<int>{staff, hourly} << QStringList{u"1"_s, u"0"_s}
            << u"Ставка 2: у почасовика укажите часы в году, от 1 до 2000."_s << QStringList();
    // A text that is no number gets the same warning as a number outside the limits.
    QTest::newRow("hours not a number")
            << QList<int>{hourly} << QStringList{u"сто"_s}
            << u"Ставка 1: у почасовика укажите часы в году, от 1 до 2000."_s << QStringList();
}

// The card's employments are checked with its fields before anything is written: a refused one
// keeps the card open and writes neither the card nor any employment.
void TestTeachers::cardEmployments()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, texts);
    QFETCH(QString, warning);
    QFETCH(QStringList, stored);
    MessageRecorder messages;
    m_card->enterEditMode();
    showCard();
    EmploymentsEditor *editor = m_card->employmentsEditor;
    QCOMPARE(editor->heading->text(), u"Ставки на 2026/2027 учебный год"_s);
    QCOMPARE(editor->grid->rowCount(), 0);
    // The name is changed along with the employments, so that the stored name tells whether the
    // card's own fields were written.
    typeInto(m_card->fullNameEdit, u"Иванов Иван Петрович"_s);
    for (qsizetype i = 0; i < kinds.size(); ++i)
        addEmploymentRow(editor, kinds.at(i), texts.at(i));
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    // Read before the branches, since both compare it: the old name after a refusal, the new one
    // after a save.
    const QString name = m_db->scalar(u"SELECT FIO FROM Prepods WHERE ID_prepoda = 1"_s);
    if (!warning.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList{warning});
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QVERIFY(m_card->isVisible());
        QCOMPARE(name, u"Иванов Иван Иванович"_s);
        // Checked both before and after the close, because closing must not write the refused list
        // either.
        QCOMPARE(storedEmployments(*m_db), QStringList());
        m_card->close();
        QCOMPARE(storedEmployments(*m_db), QStringList());
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(!m_card->isVisible());
    QCOMPARE(name, u"Иванов Иван Петрович"_s);
    QCOMPARE(storedEmployments(*m_db), stored);
}

void TestTeachers::cardEmploymentsOfANewTeacher()
{
    MessageRecorder messages;
    m_card->enterAddMode();
    showCard();
    fillCard(m_card.get());
    // The employment is entered while the teacher has no stored row yet.
    addEmploymentRow(m_card->employmentsEditor, int(EmploymentKind::Staff), u"0,5"_s);
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    // The stored row carries key 8, which the new teacher got on saving. The employments can thus
    // be written only after the teacher, when that key is known.
    QCOMPARE(storedEmployments(*m_db), QStringList{u"8|1|Штатный|0,5|NULL"_s});
}

// Removing an employment gives its rows to the teacher's first; closing with a changed list asks
// to save it, and Нет keeps what is stored.
void TestTeachers::cardRemovesAnEmployment()
{
    // Two employments for teacher 1, and one curriculum row tied to the second, the one that will
    // be removed. The keys are given explicitly so that the curriculum row can name it.
    m_db->exec(u"INSERT INTO Stavki (ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka)"
               " VALUES (1, 1, 1, 'Штатный', '1'), (2, 1, 1, 'Внутренний совместитель', '0,25');"
               "UPDATE Uch_plan SET ID_stavki = 2 WHERE ID = 3"_s);
    MessageRecorder messages({Messages::Answer::No});
    m_card->enterEditMode();
    showCard();
    EmploymentsEditor *editor = m_card->employmentsEditor;
    QCOMPARE(editor->grid->rowCount(), 2);
    QCOMPARE(editor->rateEdit(1)->text(), u"0,25"_s);
    // The remove button works on the grid's current row. Focusing an editor inside a row makes
    // that row current, as the next check confirms.
    editor->rateEdit(1)->setFocus(Qt::TabFocusReason);
    QCOMPARE(editor->grid->currentRow(), 1);
    QTest::mouseClick(editor->removeButton, Qt::LeftButton);
    QCOMPARE(editor->grid->rowCount(), 1);
    // Removing a row changes only the list on the card. It counts as an unsaved change, and after
    // "Нет" both stored employments are still there.
    m_card->close();
    QCOMPARE(messages.texts(), QStringList{u"Сохранить изменения?"_s});
    QCOMPARE(storedEmployments(*m_db).size(), 2);

    m_card->enterEditMode();
    showCard();
    QCOMPARE(editor->grid->rowCount(), 2);
    editor->hoursEdit(1)->setFocus(Qt::TabFocusReason); // disabled: the focus stays
    // The second way to make the row current, through its kind chooser, since the part-time row's
    // hours editor took no focus.
    editor->kindChooser(1)->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(editor->removeButton, Qt::LeftButton);
    QTest::mouseClick(m_card->applyButton, Qt::LeftButton);
    QCOMPARE(storedEmployments(*m_db), QStringList{u"1|1|Штатный|1|NULL"_s});
    // The curriculum row that named the removed employment now has NULL there, so no row refers to
    // an employment that is gone.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_stavki IS NOT NULL"_s), u"0"_s);
}

// In view mode the list is shown, not edited, and stepping to another card shows that
// teacher's.
void TestTeachers::cardEmploymentsFollowTheTeacher()
{
    m_db->exec(u"INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy) VALUES"
               " (1, 1, 'Штатный', '1', NULL), (2, 1, 'Почасовик', NULL, 200)"_s);
    // Makes teacher 1 current, so that the steps below go on to teachers 2 and 3.
    QVERIFY(m_module->teachers.dataset->locate(u"ID_prepoda"_s, 1));
    m_card->enterViewMode();
    showCard();
    EmploymentsEditor *editor = m_card->employmentsEditor;
    QCOMPARE(editor->grid->rowCount(), 1);
    // The three controls are disabled in view mode, but the row itself is shown.
    QVERIFY(!editor->addButton->isEnabled());
    QVERIFY(!editor->rateEdit(0)->isEnabled());
    QVERIFY(!editor->kindChooser(0)->isEnabled());
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(m_module->teachers.id->asInteger(), 2);
    QCOMPARE(editor->grid->rowCount(), 1);
    QCOMPARE(editor->kindChooser(0)->currentText(), u"Почасовик"_s);
    QCOMPARE(editor->hoursEdit(0)->text(), u"200"_s);
    // Teacher 3 has no employment: the grid has to be emptied, not left with the rows of the
    // teacher before.
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(editor->grid->rowCount(), 0);
    m_card->close();
}

namespace {

// Rows' totals: teacher 1 143,3 + 173,1, teacher 2 125,75, teacher 3 48,55.
const QString EmploymentsOfTheList
        = u"INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy) VALUES"
          " (1, 1, 'Штатный', '0,25', NULL), (2, 1, 'Почасовик', NULL, 130),"
          " (4, 1, 'Штатный', '1', NULL)"_s;

// The cells of a teacher's load, planned hours and difference in the list's grid, and their
// roles.
struct LoadCells
{
    // Columns 1 to 3 of the grid, in that order.
    QStringList texts;
    // The background is taken from the load's cell, the tool tip below from the difference's cell.
    QVariant background;
    QString toolTip;
    QString accessible; // of the load's cell
};

// Finds the row by the teacher's key, so it works in whatever order the list is sorted. A teacher
// who is not in the list gives an empty result, which then differs from the expected three texts.
LoadCells loadCells(DatasetGrid *grid, qint64 teacher)
{
    QAbstractItemModel *model = grid->model();
    const DatasetTableModel *table = grid->tableModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (table->recordKey(row).toLongLong() != teacher)
            continue;
        LoadCells cells;
        // Column 0 is the name; the figures start at column 1.
        for (int c = 1; c <= 3; ++c)
            cells.texts.append(model->index(row, c).data().toString());
        cells.background = model->index(row, 1).data(Qt::BackgroundRole);
        cells.toolTip = model->index(row, 3).data(Qt::ToolTipRole).toString();
        cells.accessible = model->index(row, 1).data(Qt::AccessibleTextRole).toString();
        return cells;
    }
    return {};
}

} // namespace

void TestTeachers::listShowsTheYearsLoad_data()
{
    QTest::addColumn<qint64>("teacher");
    QTest::addColumn<QStringList>("texts"); // load, planned, difference
    QTest::addColumn<QVariant>("background");
    QTest::addColumn<QString>("words");
    // The load is 143,3 + 173,1 = 316,4. A rate of 0,25 plans 225 hours, that is 900 for a whole
    // rate, and 316,4 - 225 = 91,4 over.
    QTest::newRow("over-load") << qint64(1) << QStringList{u"316,4"_s, u"225"_s, u"91,4"_s}
                               << QVariant(QColor(255, 214, 214)) << u"перегрузка 91,4 ч"_s;
    // For a почасовик the planned figure is the hours themselves. 125,75 - 130 = -4,25 is a small
    // enough difference to count as within the norm, so the cell has no colour.
    QTest::newRow("within") << qint64(2) << QStringList{u"125,75"_s, u"130"_s, u"-4,25"_s}
                            << QVariant() << u"в пределах нормы"_s;
    // Without an employment there is nothing to compare with. The planned hours and the difference
    // stay empty and are not shown as 0.
    QTest::newRow("no employment") << qint64(3) << QStringList{u"48,55"_s, QString(), QString()}
                                   << QVariant() << u"ставка не задана"_s;
    // An employment without curriculum rows counts as a load of 0, so the whole 900 hours of the
    // rate are missing.
    QTest::newRow("no rows, under-load")
            << qint64(4) << QStringList{u"0"_s, u"900"_s, u"-900"_s}
            << QVariant(QColor(255, 240, 196)) << u"недогрузка 900 ч"_s;
    // Neither curriculum rows nor an employment: the three cells are empty, with no colour and no
    // words.
    QTest::newRow("neither") << qint64(5) << QStringList{QString(), QString(), QString()}
                             << QVariant() << QString();
}

void TestTeachers::listShowsTheYearsLoad()
{
    QFETCH(qint64, teacher);
    QFETCH(QStringList, texts);
    QFETCH(QVariant, background);
    QFETCH(QString, words);
    // The module is already open when these rows are added. They are written before the window is
    // shown and are expected in its figures.
    m_db->exec(EmploymentsOfTheList);
    showList();
    auto *header = m_list->teachersGrid->model();
    QCOMPARE(header->headerData(1, Qt::Horizontal).toString(), u"Нагрузка, ч"_s);
    QCOMPARE(header->headerData(2, Qt::Horizontal).toString(), u"По ставкам, ч"_s);
    QCOMPARE(header->headerData(3, Qt::Horizontal).toString(), u"Разница, ч"_s);
    const LoadCells cells = loadCells(m_list->teachersGrid, teacher);
    QCOMPARE(cells.texts, texts);
    QCOMPARE(cells.background, background);
    QCOMPARE(cells.toolTip, words);
    // The accessible text joins the figure and the words, for instance "316,4: перегрузка 91,4 ч",
    // so that the meaning of the colour can be read too.
    QCOMPARE(cells.accessible, words.isEmpty() ? QString() : texts.first() + u": "_s + words);
}

// The load columns sort, the largest first, and follow a change of the employments or of the
// norms without a reopen.
void TestTeachers::listLoadSortsAndFollowsChanges()
{
    m_db->exec(EmploymentsOfTheList);
    showList();
    // The differences run 91,4, then -4,25, then -900, which gives teachers 1, 2, 4. The teachers
    // without a difference follow and are cut off by mid().
    m_list->sortByDifferenceAction->trigger();
    QCOMPARE(teacherIds(m_module->teachers).mid(0, 3), (QList<int>{1, 2, 4}));
    // By load the order is 316,4, 125,75, 48,55 and 0. Teacher 4 is still ahead of those who have
    // no figure at all, because a load of 0 is a value.
    m_list->sortByLoadAction->trigger();
    QCOMPARE(teacherIds(m_module->teachers).mid(0, 4), (QList<int>{1, 2, 3, 4}));

    // Two rates of 0,25 make half a rate, 450 hours, and 316,4 - 450 = -133,6. The over-load turns
    // into an under-load without the list being reopened.
    m_module->setEmployments(1, m_module->year(),
                             {Employment{0, 1, 1, EmploymentKind::Staff, u"0,25"_s, 0},
                              Employment{0, 1, 1, EmploymentKind::InternalPartTime, u"0,25"_s, 0}});
    QCOMPARE(loadCells(m_list->teachersGrid, 1).texts,
             (QStringList{u"316,4"_s, u"450"_s, u"-133,6"_s}));
    QStringList norms = Norms::defaultTexts();
    // The default texts and the declarations run in parallel, so the norm is found by its column
    // name and replaced at the same position. If no declaration had that name, the norms would
    // stay as they were and the last comparison would show 900.
    for (qsizetype i = 0; i < norms.size(); ++i)
        if (Norms::declarations().at(i).column == u"Hours_per_rate_assistant")
            norms[i] = u"600"_s;
    m_module->setNorms(m_module->year(), norms);
    // Teacher 4 is an assistant with a whole rate, so the new norm is the planned figure itself.
    QCOMPARE(loadCells(m_list->teachersGrid, 4).texts, (QStringList{u"0"_s, u"600"_s, u"-600"_s}));
}

void TestTeachers::toolBarItems_data()
{
    // Left to right along the tool bar, every item on the same top line; the buttons' hints.
    QTest::addColumn<QString>("item");
    // An item starts where the one before it ends: 2 + 10 = 12, 12 + 39 = 51, and so on to the
    // search panel at 295. Changing one width therefore moves the rows below it as well.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note");
    QTest::newRow("separator 1") << u"separatorBeforeAdd"_s << QRect(2, 2, 10, 39) << QString()
                                 << QString();
    QTest::newRow("add") << u"addButton"_s << QRect(12, 2, 39, 39) << u"Добавить"_s
                         << u"Добавить данные о преподавателе"_s;
    QTest::newRow("edit") << u"editButton"_s << QRect(51, 2, 39, 39) << u"Редактировать"_s
                          << u"Редактировать данные преподавателя"_s;
    QTest::newRow("delete") << u"deleteButton"_s << QRect(90, 2, 39, 39) << u"Удалить"_s
                            << u"Удалить данные преподавателя"_s;
    QTest::newRow("separator 2") << u"separatorBeforeCard"_s << QRect(129, 2, 10, 39) << QString()
                                 << QString();
    QTest::newRow("card") << u"cardButton"_s << QRect(139, 2, 39, 39) << u"Карточка"_s
                          << u"Показать карточку преподавателя"_s;
    QTest::newRow("separator 3") << u"separatorBeforeSort"_s << QRect(178, 2, 10, 39) << QString()
                                 << QString();
    QTest::newRow("sort") << u"sortButton"_s << QRect(188, 2, 48, 39) << u"Сортировка"_s
                          << u"Сортировка таблицы"_s;
    QTest::newRow("separator 4") << u"separatorBeforeReport"_s << QRect(236, 2, 10, 39) << QString()
                                 << QString();
    QTest::newRow("report") << u"reportButton"_s << QRect(246, 2, 39, 39) << u"Отчет"_s
                            << u"Показать отчет, содержащий список преподавателей"_s;
    QTest::newRow("separator 5") << u"separatorBeforeSearch"_s << QRect(285, 2, 10, 39) << QString()
                                 << QString();
    QTest::newRow("search") << u"searchPanel"_s << QRect(295, 2, 219, 36) << QString() << QString();
}

void TestTeachers::toolBarItems()
{
    QFETCH(QString, item);
    QFETCH(QRect, geometry);
    QFETCH(QString, title);
    QFETCH(QString, note);
    const QWidget *bar = child(*m_list, u"toolBar"_s);
    // The window is not shown in this test: the positions are already in place once it has been
    // constructed.
    QCOMPARE(bar->geometry(), QRect(0, 0, 697, 43));
    // Direct children only, because the geometry is relative to the parent and the expected
    // numbers are positions on the tool bar.
    const QWidget *widget = child(bar, item, Qt::FindDirectChildrenOnly);
    QCOMPARE(widget->geometry(), geometry);
    // The hints are kept as properties of the widgets. A separator has none, and a missing
    // property reads as an empty text.
    QCOMPARE(widget->property(HintDisplay::TitleProperty).toString(), title);
    QCOMPARE(widget->property(HintDisplay::NoteProperty).toString(), note);
}

void TestTeachers::searchNarrows_data()
{
    QTest::addColumn<QString>("typed");
    // The teachers found after each character typed.
    QTest::addColumn<QStringList>("found");
    // Words of the name from their starts, ё and е one letter: "п" finds Сидоров Пётр (3) too.
    const QStringList pe{u"2,3,4,5"_s, u"2,3,4,5"_s, u"2,3,5"_s, u"2,3,5"_s, u"5"_s};
    QTest::newRow("lower case") << u"петре"_s << pe;
    QTest::newRow("upper case") << u"ПЕТРЕ"_s << pe;
    QTest::newRow("mixed case") << u"пЕтРе"_s << pe;
    // No word starts with "пы", so the second entry is empty and ids() turns it into an empty
    // list.
    QTest::newRow("no match") << u"пы"_s << QStringList{u"2,3,4,5"_s, QString()};
    // "_" alone asks for a word of at least one character and finds the six teachers with a name.
    // "_е" then needs е or ё as the second letter of a word.
    QTest::newRow("any one character") << u"_е"_s << QStringList{u"1,2,3,4,5,7"_s, u"2,3,4,5"_s};
    // "%" stands for a run of characters inside the word. "%ре" still finds Пестов by his
    // patronymic Игоревич, and "%рен" leaves Петренко alone.
    QTest::newRow("any run of characters")
            << u"%рен"_s << QStringList{u"1,2,3,4,5,7"_s, u"2,3,4,5"_s, u"4,5"_s, u"5"_s};
    // The apostrophe is ordinary text of the search. "о" finds Олег and О'Нил, "о'" only the
    // latter.
    QTest::newRow("quote") << u"о'н"_s << QStringList{u"4,7"_s, u"7"_s, u"7"_s};
}

void TestTeachers::searchNarrows()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    MessageRecorder messages;
    showList();
    // One character at a time, with the list compared after each one, since the search runs on
    // each change of the text.
    for (int i = 0; i < typed.size(); ++i) {
        typeText(m_list->searchEdit, typed.at(i));
        QCOMPARE(sortedIds(m_module->teachers), ids(found.at(i)));
        // The grid has to follow the dataset, so the number of its rows is checked against the
        // same list.
        QCOMPARE(m_list->teachersGrid->model()->rowCount(), int(ids(found.at(i)).size()));
    }
    // Erasing the text brings back every teacher that has a name.
    while (!m_list->searchEdit->text().isEmpty())
        QTest::keyClick(m_list->searchEdit, Qt::Key_Backspace);
    // Teacher 6 has no name and is missing even with the box emptied: an empty search still asks
    // for a name.
    QCOMPARE(sortedIds(m_module->teachers), ids(u"1,2,3,4,5,7"_s));
    QCOMPARE(messages.count(), 0);
}

void TestTeachers::searchFindsWhatTheDatabaseFinds_data()
{
    QTest::addColumn<QString>("typed");
    // No expected result is given here. The test gets it from the database search and holds the
    // search in memory to it, so a new text can be added by itself.
    const QStringList typed{u""_s,
                            u"п"_s,
                            u"пе"_s,
                            u"петре"_s,
                            u"ПЕТРЕ"_s,
                            u"пЕтРе"_s,
                            u"пы"_s,
                            u"_"_s,
                            u"_е"_s,
                            u"%"_s,
                            u"%рен"_s,
                            u"%р%н"_s,
                            u"о'н"_s,
                            u"О'НИЛ"_s,
                            u"ё"_s,
                            u"Ё"_s,
                            u"е"_s,
                            u"ёж"_s,
                            u"еж"_s,
                            u"Пётр"_s,
                            u"100%"_s,
                            u"100_"_s,
                            u"_%_"_s,
                            u"\\"_s,
                            u"Ω"_s,
                            u"ω"_s,
                            u"иванов "_s,
                            u" "_s,
                            u"Иванов Иван Иванович"_s,
                            u"Иванов Иван Ивановичъ"_s};
    // The row is named after its text, because a failure is otherwise hard to tell apart among so
    // many short searches.
    for (const QString &text : typed)
        QTest::addRow("«%s»", qPrintable(text)) << text;
}

// The search in memory finds the teachers that the same search through the database finds, in
// the same order: letter case folded (Cyrillic and Greek too), ё and е one letter, % and _ as
// wildcards, no name no match, and names that the program cannot read judged by what is stored.
void TestTeachers::searchFindsWhatTheDatabaseFinds()
{
    QFETCH(QString, typed);
    // A database of its own, apart from m_db, since its teachers 4 to 16 include names that the
    // other tests do not have.
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES"
            " (4, 'Пестов Олег Игоревич', 1), (5, 'Петренко Мария Ивановна', 1),"
            " (6, NULL, 1), (7, 'О''Нил Джон', 2), (8, 'Ёжиков Пётр', 1), (9, 'Ежов Петр', 1),"
            " (10, '100% Процент', 1), (11, '100_Подчёркнутый', 1), (12, 'ΩМЕГА Ωмега', 1),"
            " (13, '', 1), (14, 'иванов иван', 1),"
            // Bytes that are no UTF-8 text after "Пе", and a blob: the program shows no name.
            " (15, CAST(X'D09FD0B5FF' AS TEXT), 1), (16, X'D09F', 1)"_s);
    // Declared after the database, so it is destroyed before it.
    std::unique_ptr<DataModule> module = db.openModule();
    Dataset *teachers = module->teachers.dataset;
    const auto found = [&] { return teacherIds(module->teachers); };

    // The answer of the database is the standard. It is copied into a list, because the dataset is
    // opened anew by the calls below.
    TeacherQueries::openByNameInDatabase(teachers, typed);
    const QList<int> expected = found();
    // From every teacher, and from the rows of another search, as the user types.
    TeacherQueries::openAll(teachers);
    TeacherQueries::openByName(teachers, typed);
    QCOMPARE(found(), expected);
    TeacherQueries::openByName(teachers, u"п"_s);
    // Sorted the opposite way before the next search, so that the comparison also proves that the
    // search restores the database's order and, as checked below, clears the sort.
    teachers->setSort(u"FIO DESC"_s);
    TeacherQueries::openByName(teachers, typed);
    QCOMPARE(found(), expected);
    QVERIFY(teachers->sort().isEmpty());
    // The first teacher found is the current one. A dataset with no rows has the record number -1.
    QCOMPARE(teachers->recNo(), expected.isEmpty() ? -1 : 0);
}

void TestTeachers::searchFindsWordsFromTheirStarts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found"); // in the database's order
    const QString semenov = u"Семенов Илья Петрович"_s;
    const QString semenova = u"Семенова Ольга Ивановна"_s;
    const QString anna = u"Анна Кузьминична Ёлкина"_s; // a surname that starts as a first name
    const QString sokolova = u"Соколова Анна Петровна"_s;
    const QString ivanov = u"Иванов Иван Иванович"_s;
    const QString ivanova = u"Иванова Мария"_s;
    const QString yolkin = u"Ёлкин Пётр Семёнович"_s;
    // Found by different words of the name: two surnames and the patronymic Семёнович.
    QTest::newRow("ё typed finds е") << u"семён"_s << QStringList{semenov, semenova, yolkin};
    QTest::newRow("е typed finds ё") << u"елкин"_s << QStringList{anna, yolkin};
    QTest::newRow("a surname only") << u"семенова"_s << QStringList{semenova};
    QTest::newRow("Ё typed finds ё in any word") << u"Ё"_s << QStringList{anna, yolkin};
    QTest::newRow("a first name") << u"анна"_s << QStringList{anna, sokolova};
    QTest::newRow("a patronymic, with ё") << u"семёнович"_s << QStringList{yolkin};
    QTest::newRow("inside a word finds nobody") << u"ова"_s << QStringList{};
    QTest::newRow("two words in order") << u"ив ив"_s << QStringList{ivanov};
    // The two words typed have to match two different words of the name. Иванова Мария has a
    // single word that starts so and is not found.
    QTest::newRow("two words, each of its own word") << u"иван иван"_s << QStringList{ivanov};
    QTest::newRow("three words") << u"иван ив иван"_s << QStringList{ivanov};
    // The name has three words, so the fourth one typed finds none left to match.
    QTest::newRow("more words than the name has") << u"ив ив ив ив"_s << QStringList{};
    QTest::newRow("words out of order") << u"анна соколова"_s << QStringList{};
    QTest::newRow("surname and first name") << u"семенов ил"_s << QStringList{semenov};
    // The words typed may skip words of the name: this search starts at the first name and passes
    // over the surname Соколова. Their order still counts, as the row "words out of order" shows.
    QTest::newRow("first name and patronymic") << u"анна пет"_s << QStringList{sokolova};
    QTest::newRow("blanks around and between") << u"  ив   мар  "_s << QStringList{ivanova};
    // Blanks carry no word to look for. The teacher whose name is NULL is still left out.
    QTest::newRow("blanks only: every teacher with a name")
            << u"   "_s << QStringList{semenov, semenova, anna, sokolova, ivanov, ivanova, yolkin};
    QTest::newRow("% inside a word") << u"%кин"_s << QStringList{anna, yolkin};
    QTest::newRow("_ for one letter") << u"_ван"_s << QStringList{semenova, ivanov, ivanova};
}

// A word typed is the start of a word of the name (surname, first name, patronymic), the words
// typed in the order of the name's words; ё and е are one letter. In memory and in the
// database alike.
void TestTeachers::searchFindsWordsFromTheirStarts()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // The reference data is not loaded, so the names inserted here are the only teachers and the
    // expected lists can be complete.
    TestDatabase db;
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO) VALUES"
            " (1, 'Семенов Илья Петрович'), (2, 'Семенова Ольга Ивановна'),"
            " (3, 'Анна Кузьминична Ёлкина'), (4, 'Соколова Анна Петровна'),"
            " (5, 'Иванов Иван Иванович'), (6, 'Иванова Мария'), (7, NULL),"
            " (8, 'Ёлкин Пётр Семёнович')"_s);
    std::unique_ptr<DataModule> module = db.openModule();
    Dataset *teachers = module->teachers.dataset;
    // Names and not keys are compared, in the order of the dataset, which is that of the database.
    const auto names = [&] {
        QStringList list;
        for (int row = 0; row < teachers->recordCount(); ++row)
            list << teachers->displayTextAt(row, module->teachers.fullName);
        return list;
    };
    // The same expected list is used for both searches, so they are checked against the rule
    // itself and not merely against each other.
    TeacherQueries::openByNameInDatabase(teachers, typed);
    QCOMPARE(names(), found);
    TeacherQueries::openAll(teachers);
    TeacherQueries::openByName(teachers, typed);
    QCOMPARE(names(), found);
}

// A keystroke in the search box reads no teacher from the database: it looks through the
// teachers the dataset holds.
void TestTeachers::keystrokeReadsNoTeacher()
{
    showList();
    QStringList statements;
    Database &database = m_module->connection->database();
    // The observer collects the text of the statements that run while it is set, that is, during
    // the typing and the erasing below.
    database.setStatementObserver([&statements](const QString &sql) { statements.append(sql); });
    typeText(m_list->searchEdit, u"пе"_s);
    QTest::keyClick(m_list->searchEdit, Qt::Key_Backspace);
    QTest::keyClick(m_list->searchEdit, Qt::Key_Backspace);
    // Taken off before the function ends, because it writes to a local list.
    database.setStatementObserver({});
    QCOMPARE(sortedIds(m_module->teachers), ids(u"1,2,3,4,5,7"_s));
    // Other statements may run; what must be missing is one that names the table Prepods, in
    // whatever letter case.
    QCOMPARE(statements.filter(u"Prepods"_s, Qt::CaseInsensitive), QStringList());

    // Another process's change is seen at the next keystroke, as a query would see it.
    m_db->exec(u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (8, 'Пеньков', 1)"_s);
    typeText(m_list->searchEdit, u"пен"_s);
    QCOMPARE(sortedIds(m_module->teachers), ids(u"8"_s));
}

void TestTeachers::sortMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("order");
    // The teacher expected in the first row, where an empty value counts: teachers 4, 5 and 7 have
    // no education stored and come first, Пестов (4) ahead of the others. Петренко's empty degree
    // sorts before the degrees that are filled in.
    QTest::addColumn<QString>("first");
    QTest::newRow("by name") << u"По ФИО"_s << u"FIO ASC"_s << u"Иванов Иван Иванович"_s;
    QTest::newRow("by education") << u"По образованию"_s << u"Obrazovanie ASC"_s
                                  << u"Пестов Олег Игоревич"_s;
    QTest::newRow("by degree") << u"По ученой степени"_s << u"Uch_stepen ASC"_s
                               << u"Петренко Мария Ивановна"_s;
    QTest::newRow("by position") << u"По должности"_s << u"Doljnost ASC"_s
                                 << u"Пестов Олег Игоревич"_s;
}

void TestTeachers::sortMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, order);
    QFETCH(QString, first);
    MessageRecorder messages;
    typeText(m_list->searchEdit, u"%"_s); // the teachers with a name: nulls sort first otherwise
    const QList<QAction *> actions = m_list->sortMenu->actions();
    // The entry is looked up by the text the user sees, so a renamed entry fails the check below
    // and does not trigger another action.
    const auto it = std::find_if(actions.begin(), actions.end(),
                                 [&](QAction *action) { return action->text() == entry; });
    QVERIFY(it != actions.end());
    (*it)->trigger();
    QCOMPARE(m_module->teachers.dataset->sort(), order);
    QCOMPARE(m_module->teachers.dataset->displayTextAt(0, m_module->teachers.fullName), first);
    QCOMPARE(m_list->sortButton->menu(), m_list->sortMenu);
    QCOMPARE(messages.count(), 0);
}

void TestTeachers::sortGoneAfterKeystroke()
{
    m_list->sortByNameAction->trigger();
    QCOMPARE(m_module->teachers.dataset->sort(), u"FIO ASC"_s);
    typeText(m_list->searchEdit, u"п"_s);
    // In the database's order again: Петрова (2) and Сидоров Пётр (3) before Пестов (4) and
    // Петренко (5).
    QCOMPARE(teacherIds(m_module->teachers), ids(u"2,3,4,5"_s));
    QVERIFY(m_module->teachers.dataset->sort().isEmpty());
}

void TestTeachers::searchStaysAfterClose()
{
    // The search is left in force when the window closes: whoever lists Prepods next sees only
    // the teachers found, the card's previous and next among them.
    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, u"пет"_s);
    QTest::mouseClick(m_list->closeButton, Qt::LeftButton);
    QVERIFY(!m_list->isVisible());
    // The window is closed, yet the dataset is still narrowed to the three teachers found.
    QCOMPARE(sortedIds(m_module->teachers), ids(u"2,3,5"_s));

    m_card->enterViewMode();
    showCard();
    QCOMPARE(m_card->fullNameEdit->text(), u"Петрова Анна Сергеевна"_s);
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(m_card->fullNameEdit->text(), u"Сидоров Пётр Алексеевич"_s);
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(m_card->fullNameEdit->text(), u"Петренко Мария Ивановна"_s);
    // Петренко is the last of the three, so the step stays there and does not go on to a teacher
    // outside the search.
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    QCOMPARE(m_card->fullNameEdit->text(), u"Петренко Мария Ивановна"_s);
    m_card->close();

    // Reopened, the window shows the same search and the same teachers, the card's last one
    // selected.
    showList();
    QCOMPARE(m_list->searchEdit->text(), u"пет"_s);
    QCOMPARE(m_list->teachersGrid->model()->rowCount(), 3);
    // The third of three rows: the grid takes its current row from the dataset, which the card
    // moved.
    QCOMPARE(m_list->teachersGrid->currentIndex().row(), 2);
    QCOMPARE(messages.count(), 0);
}

// A click on a header sorts; the indicator also shows what the sort menu sorted, and a search,
// which reads the teachers anew without a sort, takes it away.
void TestTeachers::headerSortSharesIndicatorWithMenu()
{
    MessageRecorder messages;
    showList();
    DatasetGrid *grid = m_list->teachersGrid;
    QHeaderView *header = grid->horizontalHeader();
    // Clicks the middle of a column's header. The position is taken relative to the viewport,
    // which is the widget that receives the click.
    const auto clickHeader = [header](int column) {
        const QPoint point(header->sectionViewportPosition(column)
                                   + header->sectionSize(column) / 2,
                           header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    };
    const auto column = [grid](int c) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts.append(grid->model()->index(row, c).data().toString());
        return texts;
    };

    clickHeader(0);
    QCOMPARE(m_module->teachers.dataset->sort(), u"FIO ASC"_s);
    QStringList names = column(0);
    QStringList sorted = names;
    // The expected order is worked out from the grid's own texts. The teacher without a name shows
    // an empty text, which comes first here as it does in the grid.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same header turns the order round.
    clickHeader(0);
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(column(0), sorted);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    m_list->sortByLoadAction->trigger();
    const int load = 1;
    // Makes sure that column 1 is the load before the indicator is compared with that number.
    QCOMPARE(grid->tableModel()->columnFieldName(load), u"Nagruzka"_s);
    QCOMPARE(header->sortIndicatorSection(), load);
    // The menu entry sorts the load from the largest down, unlike a first click on a header.
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // From the menu's order, a click sorts that column ascending.
    clickHeader(load);
    QCOMPARE(m_module->teachers.dataset->sort(), u"Nagruzka ASC"_s);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    typeText(m_list->searchEdit, u"ив"_s);
    // A section of -1 means that the header shows no indicator.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(messages.count(), 0);
}

// The card is kept between uses: a new teacher still starts at the name, wherever the focus was
// left the time before.
void TestTeachers::addPutsFocusInName()
{
    MessageRecorder messages({Messages::Answer::No});
    showList();
    QString focused;
    // The first use of the card leaves the focus in the telephone, the last stop of the Tab order
    // and far from the name.
    ModalRunner edit([this, &focused](QWidget *card) {
        m_card->phoneEdit->setFocus(Qt::TabFocusReason);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                              : QString();
        card->close();
    });
    QTest::mouseClick(m_list->editButton, Qt::LeftButton);
    QVERIFY(edit.ran());
    // Proves that the focus really was in the telephone; without that the second half would show
    // nothing.
    QCOMPARE(focused, m_card->phoneEdit->objectName());

    // The focus is read at once when the card opens, before the test touches it.
    ModalRunner add([this, &focused](QWidget *card) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                              : QString();
        card->close();
    });
    QTest::mouseClick(m_list->addButton, Qt::LeftButton);
    QVERIFY(add.ran());
    QCOMPARE(focused, m_card->fullNameEdit->objectName());
}

// Teachers selected with Ctrl are deleted after one question; one with curriculum rows among
// them is named, and no teacher is deleted.
void TestTeachers::selectedTeachersDeletedTogether()
{
    showList();
    DatasetGrid *grid = m_list->teachersGrid;
    // The first click has no modifier and replaces an earlier selection; the clicks with Ctrl add
    // to it. The row comes from the dataset's order, which is the order of the grid.
    const auto select = [this, grid](const QList<int> &teachers) {
        const QList<int> shown = teacherIds(m_module->teachers);
        for (qsizetype i = 0; i < teachers.size(); ++i) {
            const int row = int(shown.indexOf(teachers.at(i)));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                              i == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                              grid->visualRect(grid->model()->index(row, 0)).center());
        }
    };
    // Two teachers that nothing refers to.
    const QString unused = u"SELECT MIN(ID_prepoda) FROM Prepods WHERE ID_prepoda > %1"
                           " AND ID_prepoda NOT IN (SELECT ID_prepoda FROM Uch_plan"
                           " WHERE ID_prepoda IS NOT NULL)"
                           " AND ID_prepoda NOT IN (SELECT ID_prepoda FROM Stavki)"_s;
    // The lowest key to which nothing refers, and then the next one above it. The query excludes
    // NULL in its inner list, because NOT IN over a list with a NULL is true for no row. If no
    // such teacher exists, the text is empty and toInt() gives 0, which the check below catches.
    const int first = m_db->scalar(unused.arg(0)).toInt();
    const int second = m_db->scalar(unused.arg(first)).toInt();
    QVERIFY(first > 0 && second > first);
    const int before = m_db->count(u"Prepods"_s);
    {
        // "Yes" is queued, yet the one message recorded is the refusal: the curriculum rows are
        // looked for before anything is asked. The block ends this recorder before the next one is
        // made.
        MessageRecorder messages({true});
        select({first, 1});
        QTest::mouseClick(m_list->deleteButton, Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        const QString refusal = messages.last().text;
        QVERIFY2(refusal.contains(u"«Иванов Иван Иванович» — в таблице"_s), qPrintable(refusal));
        // The teacher without curriculum rows stays as well: the selection is deleted as a whole
        // or not at all.
        QCOMPARE(m_db->count(u"Prepods"_s), before);
    }
    {
        MessageRecorder messages({true});
        select({first, second});
        // The Delete key in the grid does the same as the tool bar's button.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{u"Удалить 2 преподавателей?"_s});
        QCOMPARE(m_db->count(u"Prepods"_s), before - 2);
        QVERIFY(!teacherIds(m_module->teachers).contains(first));
        QVERIFY(!teacherIds(m_module->teachers).contains(second));
        QCOMPARE(m_list->statusText(), u"Удалено: 2 преподавателей"_s);
    }
}

void TestTeachers::counts_data()
{
    QTest::addColumn<QString>("department");
    // In the order of the labels: candidates, doctors, teachers without a degree.
    QTest::addColumn<QStringList>("counts");
    QTest::newRow("information systems") << u"Кафедра информационных систем и технологий"_s
                                         << QStringList{u"2"_s, u"1"_s, u"1"_s};
    QTest::newRow("economics") << u"Кафедра экономики"_s << QStringList{u"0"_s, u"1"_s, u"1"_s};
    // A department without teachers shows zeros, which differ from the empty labels seen before
    // the first count.
    QTest::newRow("nobody") << u"Кафедра физики"_s << QStringList{u"0"_s, u"0"_s, u"0"_s};
}

void TestTeachers::counts()
{
    QFETCH(QString, department);
    QFETCH(QStringList, counts);
    MessageRecorder messages;
    showList();
    QCOMPARE(m_list->candidateCountLabel->text(), QString());

    // The counts cover the whole department whatever search is in force, and end it.
    typeText(m_list->searchEdit, u"пе"_s);
    // A search and a sort are put in force first, so that the checks below can tell that counting
    // ended both.
    m_list->sortByNameAction->trigger();
    pick(m_list->departmentChooser, department);
    QTest::mouseClick(m_list->countButton, Qt::LeftButton);
    QCOMPARE(messages.count(), 0);
    const QStringList shown{m_list->candidateCountLabel->text(), m_list->doctorCountLabel->text(),
                            m_list->noDegreeCountLabel->text()};
    QCOMPARE(shown, counts);

    // All seven, teacher 6 without a name among them, whom a search does not list.
    QCOMPARE(sortedIds(m_module->teachers), ids(u"1,2,3,4,5,6,7"_s));
    QCOMPARE(m_list->teachersGrid->model()->rowCount(), 7);
    QCOMPARE(m_module->teachers.dataset->recNo(), 0);
    QVERIFY(m_module->teachers.dataset->sort().isEmpty());
    // The box keeps its text although the list is no longer narrowed by it.
    QCOMPARE(m_list->searchEdit->text(), u"пе"_s);

    // Choosing another department, closing and reopening keep the counts.
    pick(m_list->departmentChooser,
         department == u"Кафедра экономики" ? u"Кафедра физики"_s : u"Кафедра экономики"_s);
    QTest::keyClick(m_list->departmentChooser, Qt::Key_Escape); // presses "Закрыть"
    QVERIFY(!m_list->isVisible());
    showList();
    QCOMPARE(m_list->candidateCountLabel->text(), counts.at(0));
    QCOMPARE(m_list->noDegreeCountLabel->text(), counts.at(2));

    // The next change of the search text narrows the list again.
    typeText(m_list->searchEdit, u"т"_s);
    // The letter is added to the "пе" still in the box, so the search is for "пет".
    QCOMPARE(sortedIds(m_module->teachers), ids(u"2,3,5"_s));
}

void TestTeachers::countsWithoutDepartment()
{
    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, u"пет"_s);
    // Kept to show below that a count refused for want of a department leaves the dataset's query,
    // and with it the search, alone.
    const QStringList sql = m_module->teachers.dataset->sql();
    QTest::mouseClick(m_list->countButton, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{u"Необходимо выбрать Кафедру"_s});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(m_module->teachers.dataset->sql(), sql);
    QCOMPARE(sortedIds(m_module->teachers), ids(u"2,3,5"_s));
    QCOMPARE(m_list->candidateCountLabel->text(), QString());
}

void TestTeachers::deleteTeacher_data()
{
    QTest::addColumn<int>("teacher");
    // "ok" is the answer given to the question and "deleted" the outcome. They differ in the last
    // row, where a yes is at hand but no question is asked.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("question");
    QTest::newRow("cancelled") << 4 << false << false
                               << u"Удалить преподавателя «Пестов Олег Игоревич»?"_s;
    QTest::newRow("confirmed") << 4 << true << true
                               << u"Удалить преподавателя «Пестов Олег Игоревич»?"_s;
    // Refused before the question: the curriculum names the teacher.
    QTest::newRow("named by curriculum rows") << 1 << true << false << QString();
}

void TestTeachers::deleteTeacher()
{
    QFETCH(int, teacher);
    QFETCH(bool, ok);
    QFETCH(bool, deleted);
    QFETCH(QString, question);
    MessageRecorder messages({ok});
    showList();
    DatasetGrid *grid = m_list->teachersGrid;
    // The row is found by the teacher's key, since the position in the grid depends on the order
    // of the list.
    const int row = int(teacherIds(m_module->teachers).indexOf(teacher));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 0)).center());
    // The delete button acts on the current record, so the click has to have reached the right
    // teacher.
    QCOMPARE(m_module->teachers.id->asInteger(), teacher);

    QTest::mouseClick(m_list->deleteButton, Qt::LeftButton);
    if (!question.isEmpty()) {
        QCOMPARE(messages.requests().first().text, question);
        QCOMPARE(messages.requests().first().kind, Messages::Kind::Confirmation);
    }
    const QString exists
            = m_db->scalar(u"SELECT COUNT(*) FROM Prepods WHERE ID_prepoda = %1"_s.arg(teacher));
    QCOMPARE(exists, deleted ? u"0"_s : u"1"_s);
    // The list is compared as well as the table, because a deleted teacher has to leave the rows
    // already loaded.
    QCOMPARE(teacherIds(m_module->teachers).contains(teacher), !deleted);
    if (question.isEmpty()) {
        // Refused at once, in words the user understands, and nothing asked.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        QVERIFY2(messages.last().text.contains(u"нельзя удалить"),
                 qPrintable(messages.last().text));
        // The refusal leaves the four curriculum rows in place.
        QCOMPARE(m_db->count(u"Uch_plan"_s), 4);
    } else {
        // Just the question: neither a cancelled nor a carried out deletion brings a further
        // message.
        QCOMPARE(messages.count(), 1);
    }
}

void TestTeachers::deleteOnEmptyList()
{
    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, u"щ"_s);
    QTest::mouseClick(m_list->deleteButton, Qt::LeftButton);
    // First the question, then the error that there is nothing to delete. Without a current
    // teacher the question is the general one and names nobody.
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.requests().first().text, u"Удалить запись?"_s);
    QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
    QCOMPARE(m_db->count(u"Prepods"_s), 7);
}

void TestTeachers::reportOfEmptyList()
{
    MessageRecorder messages;
    showList();
    // No name has a word starting with "щ", so the report has nothing to print.
    typeText(m_list->searchEdit, u"щ"_s);
    QTest::mouseClick(m_list->reportButton, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{u"Нет записей в таблице для отчета"_s});
    QCOMPARE(messages.last().kind, Messages::Kind::Information);
}

void TestTeachers::reportOfList()
{
    // The report lists the teachers the grid shows, in its order, and leaves the last current.
    MessageRecorder messages;
    showList();
    typeText(m_list->searchEdit, u"пе"_s);
    m_list->sortByNameAction->trigger();
    const QStringList names
            = reportedNames([this] { QTest::mouseClick(m_list->reportButton, Qt::LeftButton); });
    // Alphabetical order: "Пес" comes before "Пет", and "Петре" before "Петро".
    QCOMPARE(names,
             (QStringList{u"Пестов Олег Игоревич"_s, u"Петренко Мария Ивановна"_s,
                          u"Петрова Анна Сергеевна"_s, u"Сидоров Пётр Алексеевич"_s}));
    QCOMPARE(messages.count(), 0);
    // The fourth and last record, counted from 0; the grid's current row moves along with it.
    QCOMPARE(m_module->teachers.dataset->recNo(), 3);
    QCOMPARE(m_list->teachersGrid->currentIndex().row(), 3);
}

void TestTeachers::reportOfCard()
{
    // The card prints the teacher it has stepped to, and stays on that teacher.
    MessageRecorder messages;
    m_card->enterViewMode();
    showCard();
    QTest::mouseClick(m_card->nextButton, Qt::LeftButton);
    const QStringList names
            = reportedNames([this] { QTest::mouseClick(m_card->printButton, Qt::LeftButton); });
    // One name, although the dataset holds seven teachers: the card's report is limited to the
    // current one.
    QCOMPARE(names, QStringList{u"Петрова Анна Сергеевна"_s});
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_card->fullNameEdit->text(), u"Петрова Анна Сергеевна"_s);
    QVERIFY(m_card->isVisible());
    m_card->close();
}

// Provides main() with the application object that the widgets need. The class is declared in a
// source file and not in a header, so the code that moc generates for it has to be included below.
QTEST_MAIN(TestTeachers)
#include "tst_teachers.moc"
