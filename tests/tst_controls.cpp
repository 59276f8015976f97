// Data-aware controls over a small database: what they show, how they start edits and write
// fields, how lookup choosers move their list datasets, and how the grid follows the cursor.

#include "TestDatabase.h"
#include "TestUtil.h"

#include "controls/DataSourceSubscription.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/EditMask.h"
#include "controls/FieldCheckBox.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/HintDisplay.h"
#include "controls/HintPopup.h"
#include "controls/LookupComboBox.h"
#include "controls/MaskedFieldEdit.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"

#include "data/schema/Schema.h"
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the statements SQLite runs on a connection while it lives.
class StatementCounter
{
public:
    explicit StatementCounter(Database &db) : m_db(db)
    {
        // The lambda holds this, so the counter must stay at its address and must not outlive the
        // database. The statement's text is ignored, since only the number of calls matters here.
        m_db.setStatementObserver([this](const QString &) { ++m_count; });
    }
    // An empty function takes the observer off. Without this the database would go on calling a
    // lambda whose counter is gone, with the next statement it runs.
    ~StatementCounter() { m_db.setStatementObserver({}); }
    int count() const { return m_count; }

private:
    Database &m_db;
    int m_count = 0;
};

// The words let a check box share the QString columns of the data tables with the text controls,
// and a failed comparison prints "ticked" instead of an enum number.
QString checkText(const FieldCheckBox &box)
{
    switch (box.checkState()) {
    case Qt::Checked:
        return u"ticked"_s;
    case Qt::Unchecked:
        return u"unticked"_s;
    case Qt::PartiallyChecked:
        return u"undetermined"_s;
    }
    // Reached only by a value outside the three check states. The empty text equals none of the
    // words above, so a comparison with one of them fails.
    return {};
}

// Each signal of a data source, sent by hand.
struct SourceSignal
{
    const char *name;
    // A plain function pointer: the lambdas of the table below capture nothing and so convert to
    // it. The field matters to recordChanged alone; the other entries ignore the argument.
    void (*send)(DataSource &source, Field *field);
};

// The subscription test runs once for each entry and passes its index as test data. It also
// compares the name with what the matching handler noted, so a name here must equal the text given
// to that handler there.
const SourceSignal SourceSignals[] = {
        {"activeChanged", [](DataSource &s, Field *) { emit s.activeChanged(); }},
        {"dataSetChanged", [](DataSource &s, Field *) { emit s.dataSetChanged(); }},
        {"scrolled", [](DataSource &s, Field *) { emit s.scrolled(); }},
        {"recordChanged", [](DataSource &s, Field *f) { emit s.recordChanged(f); }},
        {"stateChanged", [](DataSource &s, Field *) { emit s.stateChanged(); }},
        {"updateRecordRequested", [](DataSource &s, Field *) { emit s.updateRecordRequested(); }},
        {"lookupsChanged", [](DataSource &s, Field *) { emit s.lookupsChanged(); }},
};

// The items that bind() gives to a drop-down list. Their order counts: the first teacher has
// "Доцент", index 3, and one press of Down must reach "Профессор", index 4, in
// firstChangeStartsEdit().
const QStringList Posts{u"Ассистент"_s, u"Преподаватель"_s, u"Ст. преподаватель"_s, u"Доцент"_s,
                        u"Профессор"_s};

} // namespace

// Qt Test calls init() before and cleanup() after each data row of a test, so a row starts with a
// fresh database, an open module and an empty message record. Tests may therefore change rows,
// replace queries and leave edits pending without undoing them.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlShowsCurrentRecord_data();
    void controlShowsCurrentRecord();
    void firstChangeStartsEdit_data();
    void firstChangeStartsEdit();
    void editorLimitsInput_data();
    void editorLimitsInput();
    void integerEditorShowsRefusedKey_data();
    void integerEditorShowsRefusedKey();
    void editorOfReadOnlyFieldTakesNoInput_data();
    void editorOfReadOnlyFieldTakesNoInput();
    void longTextShowsItsBeginningUnfocused();
    void editorWritesPendingText_data();
    void editorWritesPendingText();

    void editMaskFormats_data();
    void editMaskFormats();
    void maskEditorShowsMaskOnlyWhileFocused_data();
    void maskEditorShowsMaskOnlyWhileFocused();
    void maskEditorStoresMaskedText_data();
    void maskEditorStoresMaskedText();
    void hoursBeyondTheirRangeRefused();
    void maskEditorRefusesBadDate_data();
    void maskEditorRefusesBadDate();
    void maskEditorErasedDateClearsField();
    void maskEditorClickTypesAtFirstFreePosition_data();
    void maskEditorClickTypesAtFirstFreePosition();
    void refusingEditorIgnoresTheClickThatLeftIt();
    void refusingEditorStopsPostStartedWithoutLeavingIt();

    void comboShowsOnlyMatchingItem_data();
    void comboShowsOnlyMatchingItem();
    void comboStoresItemTextInIntegerField();

    void boundChooserMovesListCursor_data();
    void boundChooserMovesListCursor();
    void boundChooserChoiceWritesKeyAndKeepsOtherChoosers();
    void freeChooserKeepsKeyWhileListLacksIt();
    void freeChooserLeavesPendingRowAlone();
    void freeChooserOffersAllRows();
    void chooserListsRowsByName_data();
    void chooserListsRowsByName();
    void chooserFollowsRenamedRow();
    void chooserFoundByTyping_data();
    void chooserFoundByTyping();
    void openChooserFoundByTyping();

    void checkBoxIsTriState_data();
    void checkBoxIsTriState();

    void subscriptionFollowsOneSourceAtATime_data();
    void subscriptionFollowsOneSourceAtATime();

    void gridColumnsAndGeometry();
    void gridSelectionFollowsAndMovesCursor();
    void gridRefusedSettleShowsErrorAndKeepsRow();
    void gridShowsInsertedRowLast();
    void gridClickPicksRecordUnderPointer_data();
    void gridClickPicksRecordUnderPointer();
    void gridScrollsLargeDatasetWithoutSql();

    void messageBoxesFollowConvention_data();
    void messageBoxesFollowConvention();
    void execWithRunsQueuedAction();
    void hintDisplayShowsTitleNoteAndPicture();

private:
    // The disciplines replaced by these names, in this order of their keys (1, 2, ...); a free
    // chooser of them in window.
    LookupComboBox *disciplineChooser(const QStringList &names, QWidget *window);
    static QStringList items(const QComboBox *box);
    // A control of the given kind bound to field of source, and what it shows as text.
    QWidget *bind(const QString &kind, DataSource *source, const QString &field, QWidget *parent);
    // A window holding an editor bound to field of source and a plain line edit below it, to
    // take the focus away from the editor; not shown yet.
    struct EditorWindow : QWidget
    {
        // Declared as FieldEdit for the kind "mask" too; tests that need the masked editor's own
        // members cast it down. Both widgets are children of the window and go with it.
        FieldEdit *edit = nullptr;
        QLineEdit *other = nullptr;
    };
    void buildEditorWindow(EditorWindow &window, const QString &kind, DataSource *source,
                           const QString &field);
    static QString shown(const QString &kind, QWidget *control);
    Dataset *dataset(const QString &name) const;
    DataSource *source(const QString &name) const;
    // Reads the stored value past the datasets, as text. A date therefore compares as
    // "2003-02-01", and a null is told from an empty text by asking for typeof().
    QString db(const QString &sql) { return m_db->scalar(sql); }

    // The module works on this database, so the database must outlive it. Members are destroyed in
    // reverse order of declaration, which gives the same order as cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_module;
    // While this exists, messages are recorded instead of opening a box that would wait for a
    // user. Most tests end by checking its count; messageBoxesFollowConvention() drops it to get
    // the real boxes.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestControls::initTestCase()
{
    // Expected texts such as "15 марта 1970 г." are dates in this locale's long format. It is set
    // once before the tests, so they do not depend on the locale of the machine that runs them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestControls::init()
{
    m_db = std::make_unique<TestDatabase>();
    // The rows are written before the module is opened, so its datasets find them when they read.
    // Tests rely on the cursor then standing on the first record: for Prepods that is the teacher
    // with key 1, followed by keys 2 and 3.
    m_db->fillReferenceData();
    m_module = m_db->openModule();
    m_messages = std::make_unique<MessageRecorder>();
}

void TestControls::cleanup()
{
    // Taken down against the order of init(): the module goes while its database still exists.
    m_messages.reset();
    m_module.reset();
    m_db.reset();
}

Dataset *TestControls::dataset(const QString &name) const
{
    // Looks the dataset up by its object name, as "Prepods" in the data tables. An unknown name
    // gives null, which the callers do not check, so a new data row must use a name the module
    // has.
    return m_module->findChild<Dataset *>(name);
}

DataSource *TestControls::source(const QString &name) const
{
    // Sources are found by a naming rule: the one of dataset "Uch_plan" must be called
    // "Uch_planSource".
    return m_module->findChild<DataSource *>(name + u"Source"_s);
}

QWidget *TestControls::bind(const QString &kind, DataSource *source, const QString &field,
                            QWidget *parent)
{
    // The parent owns whatever is made here. The kinds "edit", "mask", "combo" and "lookup" are
    // tested for in turn, and anything else ends as a check box, so a misspelt kind in a data
    // table does not fail at this point.
    if (kind == u"edit") {
        auto *edit = new FieldEdit(parent);
        edit->setDataSource(source);
        edit->setDataField(field);
        return edit;
    }
    if (kind == u"mask") {
        auto *edit = new MaskedFieldEdit(parent);
        edit->setDataSource(source);
        edit->setDataField(field);
        return edit;
    }
    if (kind == u"combo") {
        auto *combo = new FieldComboBox(parent);
        // The items are in place before the source and field are set, so the list can already
        // match the field's value when the control first shows it.
        combo->setItems(Posts);
        combo->setDataSource(source);
        combo->setDataField(field);
        return combo;
    }
    if (kind == u"lookup") {
        auto *chooser = new LookupComboBox(parent);
        // The list side names the departments and the field that holds their key; the data side,
        // set after it, names the field of the row being edited. With ID_kafedri the chooser thus
        // shows a department's name for the key stored in a teacher's row.
        chooser->setListSource(m_module->departments.source);
        chooser->setListField(u"Name_kafedri"_s);
        chooser->setKeyField(u"ID_kafedri"_s);
        chooser->setDataSource(source);
        chooser->setDataField(field);
        return chooser;
    }
    auto *box = new FieldCheckBox(parent);
    box->setDataSource(source);
    box->setDataField(field);
    return box;
}

void TestControls::buildEditorWindow(EditorWindow &window, const QString &kind, DataSource *source,
                                     const QString &field)
{
    auto *layout = new QVBoxLayout(&window);
    // The cast is valid for the kinds "edit" and "mask" alone, because bind() returns other widget
    // classes for the rest. Callers must keep to these two.
    window.edit = static_cast<FieldEdit *>(bind(kind, source, field, &window));
    window.other = new QLineEdit(&window);
    layout->addWidget(window.edit);
    layout->addWidget(window.other);
}

QString TestControls::shown(const QString &kind, QWidget *control)
{
    // displayText() is what the user sees, and it may differ from text(): a masked birth date
    // without the focus displays "15 марта 1970 г." while its text() stays "15.03.1970".
    if (kind == u"edit" || kind == u"mask")
        return static_cast<QLineEdit *>(control)->displayText();
    if (kind == u"combo")
        return static_cast<QComboBox *>(control)->currentText();
    if (kind == u"lookup")
        return static_cast<LookupComboBox *>(control)->text();
    return checkText(*static_cast<FieldCheckBox *>(control));
}

// ---------------------------------------------------------------------------------------------
// Every kind of control

void TestControls::controlShowsCurrentRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    // A zero-based row for moveTo(): 2 stands for the third record. It must differ from 0, or the
    // move would not change what the control shows.
    QTest::addColumn<int>("otherRow");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("empty"); // no record: closed
    QTest::addColumn<QString>("inserted"); // a new record

    QTest::newRow("text editor") << u"edit"_s << u"Prepods"_s << u"FIO"_s << 2
                                 << u"Иванов Иван Иванович"_s << u"Сидоров Пётр Алексеевич"_s
                                 << QString() << QString();
    // An integer is shown as bare digits, "4501", without the group separator that number
    // formatting in a locale may add.
    QTest::newRow("text editor, integer") << u"edit"_s << u"Prepods"_s << u"Seriya"_s << 1
                                          << u"4501"_s << u"4502"_s << QString() << QString();
    QTest::newRow("masked date in long format")
            << u"mask"_s << u"Prepods"_s << u"Date_rojd"_s << 2 << u"15 марта 1970 г."_s
            << u"30 января 1965 г."_s << QString() << QString();
    QTest::newRow("masked GPS") << u"mask"_s << u"Prepods"_s << u"GPS"_s << 1 << u"123-456-789-01"_s
                                << u"987-654-321-00"_s << QString() << QString();
    QTest::newRow("drop-down list")
            << u"combo"_s << u"Prepods"_s << u"Doljnost"_s << 1 << u"Доцент"_s
            << u"Ст. преподаватель"_s << QString() << QString();
    QTest::newRow("lookup chooser") << u"lookup"_s << u"Prepods"_s << u"ID_kafedri"_s << 2
                                    << u"Кафедра информационных систем и технологий"_s
                                    << u"Кафедра экономики"_s << QString() << QString();
    // A new curriculum row starts with no coursework; no record is undetermined.
    QTest::newRow("check box") << u"check"_s << u"Uch_plan"_s << u"Kurs_rab"_s << 1 << u"ticked"_s
                               << u"unticked"_s << u"undetermined"_s << u"unticked"_s;
}

// The control's window is never shown: controls follow the shared cursor while hidden.
void TestControls::controlShowsCurrentRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(int, otherRow);
    QFETCH(QString, first);
    QFETCH(QString, other);
    QFETCH(QString, empty);
    QFETCH(QString, inserted);

    QWidget window;
    // The local variable dataset hides the method of the same name, hence the call through this.
    Dataset *set = this->dataset(dataset);
    QWidget *control = bind(kind, source(dataset), field, &window);
    QCOMPARE(shown(kind, control), first);

    set->moveTo(otherRow);
    QCOMPARE(shown(kind, control), other);

    // Appending puts the shared cursor on a new record, and cancelling must bring it back to the
    // row left before, otherRow, not to the first one. The control has to follow both moves by
    // itself.
    set->append();
    QCOMPARE(shown(kind, control), inserted);
    set->cancel();
    QCOMPARE(shown(kind, control), other);

    // Closing leaves no record to show. The reopened dataset starts at its first record again, so
    // the expected text is first although the cursor stood on otherRow before.
    set->close();
    QCOMPARE(shown(kind, control), empty);
    set->open();
    QCOMPARE(shown(kind, control), first);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::firstChangeStartsEdit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("written");

    // The expected text comes from the stored name, the space typed as the first change and then
    // "мл.": "Иванов Иван Иванович" becomes "Иванов Иван Иванович мл.".
    QTest::newRow("text editor") << u"edit"_s << u"Prepods"_s << u"FIO"_s
                                 << QVariant(u"Иванов Иван Иванович мл."_s);
    // The first key gives 1 and the typing that follows adds 1122233344, eleven digits in all. The
    // mask spreads 11122233344 around its hyphens as 111-222-333-44.
    QTest::newRow("masked editor")
            << u"mask"_s << u"Prepods"_s << u"GPS"_s << QVariant(u"111-222-333-44"_s);
    QTest::newRow("drop-down list")
            << u"combo"_s << u"Prepods"_s << u"Doljnost"_s << QVariant(u"Профессор"_s);
    // Down moves from the first teacher's department to the next item of the list, whose key is 2.
    // The field must get this key and not the name shown.
    QTest::newRow("lookup chooser")
            << u"lookup"_s << u"Prepods"_s << u"ID_kafedri"_s << QVariant(2);
    QTest::newRow("check box") << u"check"_s << u"Uch_plan"_s << u"Kurs_rab"_s << QVariant(false);
}

void TestControls::firstChangeStartsEdit()
{
    QFETCH(QString, kind);
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QVariant, written);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QWidget *control = bind(kind, source(dataset), field, &window);
    layout->addWidget(control);
    QVERIFY(showActive(window));
    control->setFocus(Qt::TabFocusReason);
    Dataset *set = this->dataset(dataset);
    // The control has the focus by now, so this also checks that focus alone starts no edit.
    QCOMPARE(set->state(), DatasetState::Browse);

    if (kind == u"edit" || kind == u"mask") {
        auto *edit = static_cast<QLineEdit *>(control);
        if (kind == u"edit") {
            // Getting the focus by Tab selects the whole text of a line edit. End drops the
            // selection, so the space is added after the name instead of replacing it.
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_Space);
        } else {
            // With everything selected, the digit replaces the stored number, and the ten digits
            // typed later fill the rest of the mask.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_1);
        }
        // The first keystroke starts the edit; nothing is written before the editor commits.
        QCOMPARE(set->state(), DatasetState::Edit);
        QVERIFY(!set->isModified());
        typeText(edit, kind == u"edit" ? u"мл."_s : u"1122233344"_s);
        // Return commits the editor's text to the field while the focus stays. The dataset is
        // modified from here on, but the row is saved only by the post() below.
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (kind == u"check") {
        // A check box and the two lists have no pending text: one key changes the value and writes
        // it to the field at once, so no commit step follows.
        QTest::keyClick(control, Qt::Key_Space);
    } else {
        QTest::keyClick(control, Qt::Key_Down);
    }

    QCOMPARE(set->state(), DatasetState::Edit);
    QVERIFY(set->isModified());
    QCOMPARE(set->fieldByName(field)->value(), written);
    set->post();
    QCOMPARE(set->fieldByName(field)->value(), written);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::editorLimitsInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored");

    // The limit counts characters, not bytes: the letter я takes two bytes in UTF-8, yet TextSize
    // of them must fit. The row types ten more, and those are dropped.
    const QString full(Schema::TextSize, u'я');
    QTest::newRow("text up to the field's size")
            << u"FIO"_s << QString(Schema::TextSize + 10, u'я') << full << QVariant(full);
    // Keys are taken or refused one by one. From "-12a3+4" the minus is taken because it comes
    // first, while the letter and the plus after digits are left out, which gives "-1234".
    QTest::newRow("integer: digits and a leading sign")
            << u"ID_kafedri"_s << u"-12a3+4"_s << u"-1234"_s << QVariant(-1234);
    QTest::newRow("integer: no sign after digits")
            << u"ID_kafedri"_s << u"12-3 4"_s << u"1234"_s << QVariant(1234);
}

void TestControls::editorLimitsInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit
            = static_cast<FieldEdit *>(bind(u"edit"_s, m_module->teachers.source, field, &window));
    layout->addWidget(edit);
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    // The typed text must replace the stored value; appended to it, a text of full size would be
    // cut at another place and the numbers would come out different.
    edit->selectAll();
    typeText(edit, typed);
    QCOMPARE(edit->text(), text);
    // Return writes the text to the field, and the check reads the field without posting, so a
    // number such as -1234 need not be the key of a department. QVariant compares integers of
    // different widths by value, so the int of the table will do.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_module->teachers.dataset->fieldByName(field)->value(), stored);
}

void TestControls::integerEditorShowsRefusedKey_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("keepValue"); // type over the stored value, else into an empty editor
    QTest::addColumn<QString>("typed"); // "paste …": the rest pasted at once
    // A refused key shows as a repeated text. For "8,5" the editor holds "8", still "8" after the
    // comma, then "85". The list needs one entry for each key, and a paste counts as one key.
    QTest::addColumn<QStringList>("texts"); // after each key
    QTest::addColumn<QString>("hint"); // shown at once; empty: none

    const QString WholeNumberOnly = u"Допускается только целое число"_s;
    QTest::newRow("hours: a decimal comma")
            << u"Uch_plan"_s << u"Lekcii"_s << false << u"8,5"_s
            << QStringList{u"8"_s, u"8"_s, u"85"_s} << WholeNumberOnly;
    QTest::newRow("hours: a decimal point")
            << u"Uch_plan"_s << u"Samost_rab"_s << false << u"8.5"_s
            << QStringList{u"8"_s, u"8"_s, u"85"_s} << WholeNumberOnly;
    // The value 25 is selected when the letter comes. A refused key must not delete the selection
    // either, so the text stays "25".
    QTest::newRow("students: a letter over the selected value")
            << u"Grups"_s << u"Kolvo_studs"_s << true << u"x"_s << QStringList{u"25"_s}
            << WholeNumberOnly;
    QTest::newRow("students: a space")
            << u"Grups"_s << u"Kolvo_studs"_s << false << u"45 01"_s
            << QStringList{u"4"_s, u"45"_s, u"45"_s, u"450"_s, u"4501"_s} << WholeNumberOnly;
    QTest::newRow("students: a sign after digits")
            << u"Grups"_s << u"Kolvo_studs"_s << false << u"12-3"_s
            << QStringList{u"1"_s, u"12"_s, u"12"_s, u"123"_s} << WholeNumberOnly;
    // The paste is refused as a whole. It is not filtered down to its digits, which would turn 8,5
    // into 85, and the stored 36 remains.
    QTest::newRow("hours: a decimal number pasted")
            << u"Uch_plan"_s << u"Lekcii"_s << true << u"paste 8,5"_s << QStringList{u"36"_s}
            << WholeNumberOnly;
    // The number of students takes a sign, unlike the hours below. The lone "-" has to be accepted
    // although it is not yet a number, or no negative number could be typed.
    QTest::newRow("a leading sign and digits: no hint")
            << u"Grups"_s << u"Kolvo_studs"_s << false << u"-12"_s
            << QStringList{u"-"_s, u"-1"_s, u"-12"_s} << QString();
    // Hours are never negative: a sign is refused as a comma is, and said so.
    QTest::newRow("hours: a minus") << u"Uch_plan"_s << u"Lekcii"_s << false << u"-40"_s
                                    << QStringList{QString(), u"4"_s, u"40"_s}
                                    << u"Допускается только целое число без знака"_s;
    QTest::newRow("hours: a negative number pasted over the value")
            << u"Uch_plan"_s << u"Praktika"_s << true << u"paste -40"_s << QStringList{u"18"_s}
            << u"Допускается только целое число без знака"_s;
    // For hours even a leading plus is refused, and the hint then speaks of a number without a
    // sign. The selected value 30 stays in the editor.
    QTest::newRow("hours: a plus")
            << u"Uch_plan"_s << u"Samost_rab"_s << true << u"+"_s << QStringList{u"30"_s}
            << u"Допускается только целое число без знака"_s;
    // The comma is refused by the kind of field, not by the editor in general: a telephone number
    // takes it and no hint appears.
    QTest::newRow("a text field takes a comma: no hint")
            << u"Prepods"_s << u"Telephone"_s << false << u"8,5"_s
            << QStringList{u"8"_s, u"8,"_s, u"8,5"_s} << QString();
}

// An integer editor that refuses a key says so at once, next to itself, and keeps its text as
// it was: "8,5" typed into hours is not 85 without a word.
void TestControls::integerEditorShowsRefusedKey()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(bool, keepValue);
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);
    QFETCH(QString, hint);

    QTRY_VERIFY(!QToolTip::isVisible()); // the last case's hint is gone
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = static_cast<FieldEdit *>(bind(u"edit"_s, source(dataset), field, &window));
    layout->addWidget(edit);
    // The stretch takes up the spare height, so the editor keeps its own height at the top of the
    // window and the position of the hint below it can be checked.
    layout->addStretch();
    window.resize(240, 120);
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    // In the cases that keep the value it stays selected, so an accepted key would replace it. In
    // the others Delete empties the editor first, and the texts hold typed characters only.
    edit->selectAll();
    if (!keepValue)
        QTest::keyClick(edit, Qt::Key_Delete);

    QStringList keys;
    // An empty string in keys stands for one Ctrl+V. mid(6) skips the six characters of "paste ",
    // so "paste 8,5" puts "8,5" on the clipboard.
    if (typed.startsWith(u"paste ")) {
        QApplication::clipboard()->setText(typed.mid(6));
        keys.append(QString());
    } else {
        for (const QChar c : typed)
            keys.append(QString(c));
    }
    QStringList shown;
    bool hintAtOnce = false;
    for (const QString &key : std::as_const(keys)) {
        const QString before = edit->text();
        if (key.isEmpty())
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
            typeText(edit, key);
        shown.append(edit->text());
        // An unchanged text means that the key was refused. The tool tip is looked at right after
        // the first such key, with no waiting in between: a hint that came later would be missed
        // here and fail the comparison of hintAtOnce below.
        if (edit->text() == before && !hintAtOnce) {
            hintAtOnce = QToolTip::isVisible();
            if (keepValue)
                QCOMPARE(edit->selectedText(), before); // the selection stays as well
        }
    }
    QCOMPARE(shown, texts);
    QCOMPARE(hintAtOnce, !hint.isEmpty());
    // Still shown after the keys that followed, where the user looks: just under the editor.
    QCOMPARE(QToolTip::isVisible(), !hint.isEmpty());
    // A value only refused is left as it was: no edit begun.
    if (keepValue && texts.size() == 1)
        QVERIFY(!this->dataset(dataset)->isModified());
    if (!hint.isEmpty()) {
        QCOMPARE(QToolTip::text(), hint);
        QWidget *tip = nullptr;
        // QToolTip gives no access to its window, so it is found among the top-level widgets by
        // QTipLabel, the name of Qt's internal class for it.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        }
        QVERIFY(tip);
        const QRect editor(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        const QRect balloon = tip->geometry();
        // The hint must start between the middle of the editor and 20 pixels below it, with its
        // left edge within the editor's width. The range leaves room for the offset at which Qt
        // places a tool tip; a failure prints both positions.
        QVERIFY2(balloon.top() >= editor.center().y() && balloon.top() <= editor.bottom() + 20
                         && balloon.left() >= editor.left() && balloon.left() < editor.right(),
                 qPrintable(u"editor %1,%2 %3x%4, hint at %5,%6"_s.arg(editor.x())
                                    .arg(editor.y())
                                    .arg(editor.width())
                                    .arg(editor.height())
                                    .arg(balloon.x())
                                    .arg(balloon.y())));
    }
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::editorOfReadOnlyFieldTakesNoInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Two fields that cannot be typed into: the name of the department, looked up in another
    // table, and a key that the database gives out.
    QTest::newRow("lookup field") << u"Kafedra"_s
                                  << u"Кафедра информационных систем и технологий"_s;
    QTest::newRow("auto-number key") << u"ID_prepoda"_s << u"1"_s;
}

void TestControls::editorOfReadOnlyFieldTakesNoInput()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit
            = static_cast<FieldEdit *>(bind(u"edit"_s, m_module->teachers.source, field, &window));
    layout->addWidget(edit);
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    // The editor has the focus and still must ignore the digits. Browse at the end shows that the
    // refused typing did not start an edit either.
    QVERIFY(edit->isReadOnly());
    typeText(edit, u"12"_s);
    QCOMPARE(edit->text(), text);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Browse);
}

void TestControls::longTextShowsItsBeginningUnfocused()
{
    EditorWindow window;
    buildEditorWindow(window, u"edit"_s, m_module->departments.source, u"Name_kafedri"_s);
    auto *edit = window.edit;
    QLineEdit *other = window.other;
    // Too narrow for the name, so the caret position decides which part of it can be seen.
    edit->setFixedWidth(60);
    QVERIFY(showActive(window));
    other->setFocus(Qt::TabFocusReason);
    // Moving away and back makes the editor show the first department's name anew while another
    // widget has the focus.
    m_module->departments.dataset->next();
    m_module->departments.dataset->prior();
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), u"Кафедра информационных систем и технологий"_s);
    // Setting the text of a line edit leaves the caret behind the last character, which would
    // scroll a narrow editor to the tail of the name. Position 0 keeps its beginning in view.
    QCOMPARE(edit->cursorPosition(), 0);
    // Focus given for the mouse moves the caret to the end of the text. The reason matters: Tab
    // would select the text as well.
    edit->setFocus(Qt::MouseFocusReason);
    QCOMPARE(edit->cursorPosition(), int(edit->text().size()));
}

void TestControls::editorWritesPendingText_data()
{
    QTest::addColumn<QString>("trigger");
    // Four ways for typed text to reach the field. The two marked "settles" save the pending row
    // as a part of moving on, so the test calls no post() for them.
    QTest::newRow("focus moves on") << u"focus"_s;
    QTest::newRow("dataset posts") << u"post"_s;
    QTest::newRow("cursor moves (settles)") << u"next"_s;
    QTest::newRow("append (settles)") << u"append"_s;
}

void TestControls::editorWritesPendingText()
{
    QFETCH(QString, trigger);

    EditorWindow window;
    buildEditorWindow(window, u"edit"_s, m_module->teachers.source, u"FIO"_s);
    auto *edit = window.edit;
    QLineEdit *other = window.other;
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    typeText(edit, u"Орлов Олег Олегович"_s);
    // At this point the new name is in the editor alone; the field still has the old one. Each
    // branch below must carry it over.
    QVERIFY(edit->isDirty());

    Dataset *prepods = m_module->teachers.dataset;
    if (trigger == u"focus") {
        // Leaving the editor writes the field and marks the record as modified, but saves nothing.
        // This branch therefore posts by itself before the database is read.
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_module->teachers.fullName->value(), QVariant(u"Орлов Олег Олегович"_s));
        QVERIFY(prepods->isModified());
        prepods->post();
    } else if (trigger == u"post") {
        // The editor still has the focus, so the post has to collect the typed text first. Without
        // that it would save the row with the old name.
        prepods->post();
    } else if (trigger == u"next") {
        // Moving on must save the name in the row being left before the editor takes over the next
        // record's value. In the other order the typed name would be lost or land in the wrong
        // row.
        prepods->next();
        QCOMPARE(edit->text(), u"Петрова Анна Сергеевна"_s);
    } else {
        prepods->append();
        QCOMPARE(edit->text(), QString());
    }
    QVERIFY(!edit->isDirty());
    QCOMPARE(db(u"SELECT FIO FROM Prepods WHERE ID_prepoda = 1"_s), u"Орлов Олег Олегович"_s);
    QCOMPARE(m_messages->count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Masked editor

void TestControls::editMaskFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // True if no input position holds anything; the mask's literals do not count, so "  .  .    "
    // is blank.
    QTest::addColumn<bool>("blank");
    // The zero-based index in the masked text of the first input position that holds nothing,
    // literals counted in the index; -1 when the mask is full.
    QTest::addColumn<int>("firstFree");

    QTest::newRow("stored with literals")
            << u"999-999-999-99"_s << u"123-456-789-01"_s << u"123-456-789-01"_s << false << -1;
    QTest::newRow("digits fill around literals")
            << u"999-999-999-99"_s << u"12345678901"_s << u"123-456-789-01"_s << false << -1;
    QTest::newRow("short text leaves blanks")
            << u"999999999999"_s << u"1234"_s << u"1234        "_s << false << 4;
    // In "12.0 .    " the literals stand at 2 and 5. Index 3 holds the 0 and index 4 a blank, so
    // typing would go on at 4.
    QTest::newRow("blanks of a partly typed text stay")
            << u"99.99.9999"_s << u"12.0 .    "_s << u"12.0 .    "_s << false << 4;
    // The blank at index 2 lies before the digits 456, and it must be found there rather than
    // behind them. The text is also completed with the literals it lacks.
    QTest::newRow("a blank before typed digits is free")
            << u"999-999-999-99"_s << u"12 -456"_s << u"12 -456-   -  "_s << false << 2;
    QTest::newRow("empty: literals only")
            << u"99.99.9999"_s << QString() << u"  .  .    "_s << true << 0;
    // Neither the leading exclamation mark nor anything from the first semicolon on appears in the
    // masked text; the slashes between the digits do.
    QTest::newRow("section after ';' ignored")
            << u"!99/99/9999;1;_"_s << QString() << u"  /  /    "_s << true << 0;
}

void TestControls::editMaskFormats()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QFETCH(bool, blank);
    QFETCH(int, firstFree);

    const EditMask mask(pattern);
    QCOMPARE(mask.format(text), masked);
    QCOMPARE(mask.isBlank(masked), blank);
    QCOMPARE(mask.firstFree(masked), firstFree);

    // The editor's own input mask places the same text the same way.
    QLineEdit edit;
    edit.setInputMask(mask.inputMask());
    edit.setText(text);
    // displayText() is compared because text() of a line edit with an input mask leaves out the
    // blanks and so would hide a digit placed at the wrong position.
    QCOMPARE(edit.displayText(), masked);
}

void TestControls::maskEditorShowsMaskOnlyWhileFocused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QString>("blank");

    QTest::newRow("date") << u"Date_rojd"_s << u"15 марта 1970 г."_s << u"15.03.1970"_s
                          << u"  .  .    "_s;
    QTest::newRow("GPS") << u"GPS"_s << u"123-456-789-01"_s << u"123-456-789-01"_s
                         << u"   -   -   -  "_s;
    // This mask has no literals, so the blank form is twelve spaces: a text that is not empty and
    // yet must not count as filled.
    QTest::newRow("INN") << u"INN"_s << u"123456789012"_s << u"123456789012"_s << QString(12, u' ');
}

void TestControls::maskEditorShowsMaskOnlyWhileFocused()
{
    QFETCH(QString, field);
    QFETCH(QString, display);
    QFETCH(QString, masked);
    QFETCH(QString, blank);

    EditorWindow window;
    buildEditorWindow(window, u"mask"_s, m_module->teachers.source, field);
    auto *edit = static_cast<MaskedFieldEdit *>(window.edit);
    QLineEdit *other = window.other;
    QVERIFY(showActive(window));
    other->setFocus(Qt::TabFocusReason);

    // Without the focus, the editor displays the date in its long form, but text() already gives
    // the masked form. Code that reads text() thus gets the same answer whether the editor is
    // being used or not.
    QCOMPARE(edit->displayText(), display);
    QCOMPARE(edit->text(), masked);
    QVERIFY(edit->isFilled());
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->displayText(), masked);
    QCOMPARE(edit->text(), masked);

    // A new record: the mask shows its literals with blanks, which is not "filled".
    m_module->teachers.dataset->append();
    QCOMPARE(edit->displayText(), blank);
    QCOMPARE(edit->text(), blank);
    QVERIFY(!edit->isFilled());
    other->setFocus(Qt::TabFocusReason);
    // An empty field without the focus displays nothing at all, so the literals do not look like a
    // value. text() still returns the blank mask, which is why callers need isFilled() and cannot
    // test for an empty text.
    QCOMPARE(edit->displayText(), QString());
    QCOMPARE(edit->text(), blank);
    QVERIFY(!edit->isFilled());

    edit->setFocus(Qt::TabFocusReason);
    edit->setCursorPosition(0);
    // One digit is enough for isFilled(); it does not mean that the mask is complete or the value
    // valid.
    QTest::keyClick(edit, Qt::Key_5);
    QVERIFY(edit->isFilled());
}

void TestControls::maskEditorStoresMaskedText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("stored");

    QTest::newRow("GPS keeps its hyphens") << u"GPS"_s << u"98765432100"_s << u"987-654-321-00"_s;
    QTest::newRow("INN") << u"INN"_s << u"100200300400"_s << u"100200300400"_s;
    // Typed as day, month, year and stored as year, month, day: 01022003 is 1 February 2003 and is
    // saved as 2003-02-01. Reading the month first would give 2 January.
    QTest::newRow("date in day-month-year order")
            << u"Date_rojd"_s << u"01022003"_s << u"2003-02-01"_s;
    QTest::newRow("leap day") << u"Date_vidan"_s << u"29022024"_s << u"2024-02-29"_s;
}

void TestControls::maskEditorStoresMaskedText()
{
    QFETCH(QString, field);
    QFETCH(QString, digits);
    QFETCH(QString, stored);

    EditorWindow window;
    buildEditorWindow(window, u"mask"_s, m_module->teachers.source, field);
    auto *edit = static_cast<MaskedFieldEdit *>(window.edit);
    QLineEdit *other = window.other;
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    typeText(edit, digits);
    // Leaving the editor checks the text and writes the field; the post below then saves the row.
    // A refused value would show up as a recorded message.
    other->setFocus(Qt::TabFocusReason);
    m_module->teachers.dataset->post();

    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(db(u"SELECT %1 FROM Prepods WHERE ID_prepoda = 1"_s.arg(field)), stored);
}

// More hours than a row can have are refused when the editor is left, as a bad date is: the
// message names the range, and nothing is stored.
void TestControls::hoursBeyondTheirRangeRefused()
{
    EditorWindow window;
    buildEditorWindow(window, u"edit"_s, m_module->curriculum.source, u"Lekcii"_s);
    QVERIFY(showActive(window));
    window.edit->setFocus(Qt::TabFocusReason);
    window.edit->selectAll();
    // The digits themselves are allowed, so typing raises no objection. The limit of 10000 is
    // checked when the whole number is written, on leaving the editor.
    typeText(window.edit, u"20000"_s);
    window.other->setFocus(Qt::TabFocusReason);

    QCOMPARE(m_messages->texts(),
             QStringList{u"«20000» — число вне допустимых пределов: от 0 до 10000"_s});
    QVERIFY(window.edit->hasFocus());
    QVERIFY(!m_module->curriculum.dataset->isModified());
    QCOMPARE(m_module->curriculum.lectures->value(), QVariant(36));
}

void TestControls::maskEditorRefusesBadDate_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");

    // The mask is full but February has no 31st, so the refusal must come from the calendar and
    // not from counting digits.
    QTest::newRow("not a calendar date")
            << u"31022020"_s << u"«31.02.2020» — неверная дата. Введите дату в виде ДД.ММ.ГГГГ."_s;
    // Four digits fill the day and the month. The message quotes the text as it stands, with the
    // four blanks of the year.
    QTest::newRow("partly typed")
            << u"1203"_s << u"«12.03.    » — неверная дата. Введите дату в виде ДД.ММ.ГГГГ."_s;
}

void TestControls::maskEditorRefusesBadDate()
{
    QFETCH(QString, digits);
    QFETCH(QString, message);

    EditorWindow window;
    buildEditorWindow(window, u"mask"_s, m_module->teachers.source, u"Date_rojd"_s);
    auto *edit = static_cast<MaskedFieldEdit *>(window.edit);
    QLineEdit *other = window.other;
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    // Delete blanks the mask first, so that "1203" leaves the year empty and no digit of the old
    // date can complete it.
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, digits);
    other->setFocus(Qt::TabFocusReason);

    QCOMPARE(m_messages->texts(), QStringList{message});
    QCOMPARE(m_messages->last().kind, Messages::Kind::PlatformError);
    // The focus comes back and the whole text is selected, so the next key starts the date afresh.
    // The field still has the old date, and the refused text has not marked the record as
    // modified.
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), edit->displayText());
    QVERIFY(!m_module->teachers.dataset->isModified());
    QCOMPARE(m_module->teachers.birthDate->value(), QVariant(QDate(1970, 3, 15)));
}

void TestControls::maskEditorErasedDateClearsField()
{
    EditorWindow window;
    buildEditorWindow(window, u"mask"_s, m_module->teachers.source, u"Date_vidan"_s);
    auto *edit = static_cast<MaskedFieldEdit *>(window.edit);
    QLineEdit *other = window.other;
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Deleting leaves the literals. This text must count as no date at all, unlike a partly typed
    // one, which is refused.
    QCOMPARE(edit->text(), u"  .  .    "_s);
    other->setFocus(Qt::TabFocusReason);

    QCOMPARE(m_messages->count(), 0);
    QVERIFY(m_module->teachers.passportIssueDate->isNull());
    QVERIFY(!edit->isFilled());
    m_module->teachers.dataset->post();
    // typeof() proves that a real null was saved and not an empty text, which would read back as
    // the same empty string.
    QCOMPARE(db(u"SELECT typeof(Date_vidan) FROM Prepods WHERE ID_prepoda = 1"_s), u"null"_s);
}

void TestControls::maskEditorClickTypesAtFirstFreePosition_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before"); // typed before the click, the editor keeping the focus
    QTest::addColumn<QString>("where"); // "end", "middle", "left" of the editor, "caret N"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty date, near its right end")
            << u"Date_rojd"_s << QString() << u"end"_s << u"1512"_s << u"15.12.    "_s;
    QTest::newRow("empty date, middle")
            << u"Date_rojd"_s << QString() << u"middle"_s << u"1512"_s << u"15.12.    "_s;
    QTest::newRow("empty date, left edge")
            << u"Date_rojd"_s << QString() << u"left"_s << u"1512"_s << u"15.12.    "_s;
    // Index 5 in "  .  .    " is the second dot. No digit can go there, so typing has to start at
    // index 0.
    QTest::newRow("empty date, on a literal")
            << u"Date_vidan"_s << QString() << u"caret 5"_s << u"0101"_s << u"01.01.    "_s;
    QTest::newRow("empty GPS, near its right end")
            << u"GPS"_s << QString() << u"end"_s << u"12345678901"_s << u"123-456-789-01"_s;
    QTest::newRow("empty INN, middle")
            << u"INN"_s << QString() << u"middle"_s << u"1234"_s << u"1234        "_s;
    // "150" leaves "15.0 .    " with the first free position at index 4. The digits 31970 typed
    // after the click then complete it to 15.03.1970.
    QTest::newRow("date partly typed, near its right end")
            << u"Date_rojd"_s << u"150"_s << u"end"_s << u"31970"_s << u"15.03.1970"_s;
    // A click on a digit already typed is a wish to correct it, so the caret is not moved on to
    // the free position. The 2 replaces the 1 and "15.0 " becomes "25.0 ".
    QTest::newRow("date partly typed, on a typed digit: stays there")
            << u"Date_rojd"_s << u"150"_s << u"caret 0"_s << u"2"_s << u"25.0 .    "_s;
    QTest::newRow("GPS partly typed, near its right end")
            << u"GPS"_s << u"12345"_s << u"end"_s << u"678901"_s << u"123-456-789-01"_s;
    // The click lands on the first digit, which is taken, so the 9 replaces it and "12" becomes
    // "92".
    QTest::newRow("INN partly typed, left edge")
            << u"INN"_s << u"12"_s << u"left"_s << u"9"_s << u"92          "_s;
}

// Typing goes on at the first input position that holds nothing, wherever beyond it the click
// went: behind the mask's end nothing can be typed.
void TestControls::maskEditorClickTypesAtFirstFreePosition()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    EditorWindow window;
    buildEditorWindow(window, u"mask"_s, m_module->teachers.source, field);
    auto *edit = static_cast<MaskedFieldEdit *>(window.edit);
    edit->setFixedWidth(200);
    QVERIFY(showActive(window));
    window.other->setFocus(Qt::TabFocusReason);
    // The new record empties the field while the editor does not have the focus. In the cases with
    // nothing typed before, the click itself is what gives it the focus.
    m_module->teachers.dataset->append();
    if (!before.isEmpty()) {
        edit->setFocus(Qt::TabFocusReason);
        edit->setCursorPosition(0);
        typeText(edit, before);
    }

    int x = 0;
    if (where == u"end") {
        // Four pixels keep the click inside the frame while staying close to the edge.
        x = edit->width() - 4;
    } else if (where == u"middle") {
        x = edit->width() / 2;
    } else if (where == u"left") {
        x = 4;
    } else {
        // Just right of the caret placed before position N.
        edit->setFocus(Qt::TabFocusReason);
        // section() takes the part after the space, so "caret 5" gives 5. The caret is placed
        // there just to measure its rectangle; the click that follows is what the test is about.
        edit->setCursorPosition(where.section(u' ', 1).toInt());
        x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 1;
    }
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    QVERIFY(edit->hasFocus());
    typeText(edit, typed);
    QCOMPARE(edit->text(), text);
    QCOMPARE(m_messages->count(), 0);
}

// The click on "Применить" or on a grid row that takes the focus from an editor holding a bad
// date must not go on to post or move: the user sees one error box, not one for each click (the
// later ones are told in a tool tip), and keeps editing.
void TestControls::refusingEditorIgnoresTheClickThatLeftIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = static_cast<MaskedFieldEdit *>(
            bind(u"mask"_s, m_module->teachers.source, u"Date_rojd"_s, &window));
    auto *apply = new QPushButton(u"Применить"_s, &window);
    int applied = 0;
    connect(apply, &QPushButton::clicked, &window, [&] { ++applied; });
    auto *grid = new DatasetGrid(&window);
    grid->setDataSource(m_module->teachers.source);
    grid->addColumn(u"FIO"_s, 180);
    layout->addWidget(edit);
    layout->addWidget(apply);
    layout->addWidget(grid);
    window.resize(300, 300);
    QVERIFY(showActive(window));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    // Four digits make a date that is both incomplete and impossible, so the editor must refuse to
    // be left.
    typeText(edit, u"3102"_s);

    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(m_messages->count(), 1);
    // The press moved the focus away and the refusal brought it back. The button must then not
    // report a click, or an "apply" action would go on with the date refused.
    QCOMPARE(applied, 0);
    QVERIFY(edit->hasFocus());

    const QModelIndex third = grid->model()->index(2, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
    // The count stays at 1: the second refusal adds no box. The cursor also stays on the first
    // record, so the grid did not act on the press.
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_module->teachers.dataset->recNo(), 0);
    QVERIFY(edit->hasFocus());

    // Once the date is mended, the next click goes through.
    edit->selectAll();
    typeText(edit, u"01011971"_s);
    QCoreApplication::processEvents();
    QTest::mouseClick(apply, Qt::LeftButton);
    // The click counts and has written the date on its way, since pressing the button took the
    // focus from an editor that now holds a good value.
    QCOMPARE(applied, 1);
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_module->teachers.birthDate->value(), QVariant(QDate(1971, 1, 1)));
}

// A post that starts while the editor keeps the focus (a shortcut, code) fails as a whole with
// the editor's error: neither the bad date nor the record's other changes are written.
void TestControls::refusingEditorStopsPostStartedWithoutLeavingIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *date = static_cast<MaskedFieldEdit *>(
            bind(u"mask"_s, m_module->teachers.source, u"Date_rojd"_s, &window));
    auto *phone = static_cast<FieldEdit *>(
            bind(u"edit"_s, m_module->teachers.source, u"Telephone"_s, &window));
    layout->addWidget(date);
    layout->addWidget(phone);
    QVERIFY(showActive(window));
    phone->setFocus(Qt::TabFocusReason);
    phone->selectAll();
    typeText(phone, u"99-99-99"_s);
    // Moving the focus to the date writes the telephone number to its field, so the record has one
    // good change pending when the bad date is typed.
    date->setFocus(Qt::TabFocusReason);
    date->selectAll();
    typeText(date, u"3102"_s);

    // First post(), then next(), which has to save before it can move. The second round relies on
    // the first having changed nothing: the record is still being edited and the bad date is still
    // in the editor.
    for (const bool settle : {false, true}) {
        try {
            if (settle)
                m_module->teachers.dataset->next();
            else
                m_module->teachers.dataset->post();
            // Reached only if the call returns normally. A refusal arrives as an exception for the
            // caller to handle, which is why no message is recorded at the end.
            QFAIL("the post must fail");
        } catch (const DataError &error) {
            QVERIFY2(error.message().contains(u"неверная дата"), qPrintable(error.message()));
        }
        QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Edit);
        QCOMPARE(m_module->teachers.dataset->recNo(), 0);
        QVERIFY(date->hasFocus());
    }
    QCOMPARE(m_messages->count(), 0);
    // Both columns must have their old values: the good telephone number may not be saved without
    // the refused date.
    QCOMPARE(db(u"SELECT Telephone || ' ' || Date_rojd FROM Prepods WHERE ID_prepoda = 1"_s),
             u"11-22-33 1970-03-15"_s);
}

// ---------------------------------------------------------------------------------------------
// Drop-down list

void TestControls::comboShowsOnlyMatchingItem_data()
{
    QTest::addColumn<int>("row"); // -1: a new record
    QTest::addColumn<int>("index");

    // The first teacher's post is "Доцент", which the two items of this test do not include. The
    // list shows no choice instead of the nearest item.
    QTest::newRow("value not among the items") << 0 << -1;
    QTest::newRow("value among the items") << 2 << 1;
    QTest::newRow("null value") << -1 << -1;
}

void TestControls::comboShowsOnlyMatchingItem()
{
    QFETCH(int, row);
    QFETCH(int, index);

    FieldComboBox combo;
    combo.setItems({u"Ассистент"_s, u"Профессор"_s});
    combo.setDataSource(m_module->teachers.source);
    combo.setDataField(u"Doljnost"_s);
    if (row >= 0)
        m_module->teachers.dataset->moveTo(row);
    else
        m_module->teachers.dataset->append();
    QCOMPARE(combo.currentIndex(), index);
    // Filled means that an item is chosen, so a stored value missing from the items counts as not
    // filled. The count of 2 shows that such a value is not added to the list either.
    QCOMPARE(combo.isFilled(), index >= 0);
    QCOMPARE(combo.count(), 2);
}

void TestControls::comboStoresItemTextInIntegerField()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new FieldComboBox(&window);
    layout->addWidget(combo);
    QStringList semesters;
    for (int i = 1; i <= 10; ++i)
        semesters.append(QString::number(i));
    combo->setItems(semesters);
    combo->setDataSource(m_module->curriculum.source);
    combo->setDataField(u"Semestr"_s);
    QVERIFY(showActive(window));
    combo->setFocus(Qt::TabFocusReason);
    QCOMPARE(combo->currentText(), u"1"_s);

    // Two steps from "1" lead to "3". The second one starts from the value the first has just
    // written, so the list must not fall back to the stored semester in between.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    const QVariant value = m_module->curriculum.semester->value();
    // The items are texts, but the field must hold a number. typeof() in the query below checks
    // the same for the stored row, because SQLite can keep a text in such a column.
    QCOMPARE(value.typeId(), QMetaType::LongLong);
    QCOMPARE(value.toInt(), 3);
    m_module->curriculum.dataset->post();
    QCOMPARE(db(u"SELECT Semestr || '/' || typeof(Semestr) FROM Uch_plan WHERE ID = 1"_s),
             u"3/integer"_s);
}

// ---------------------------------------------------------------------------------------------
// Lookup chooser

void TestControls::boundChooserMovesListCursor_data()
{
    // Row of the curriculum, then the key its ID_spec holds, the name to be shown for it, and the
    // groups of that specialty.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("specialty");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("first row") << 0 << 1 << u"Информационные системы"_s
                               << QStringList{u"ИС-21"_s, u"ИС-22"_s};
    QTest::newRow("third row") << 2 << 2 << u"Прикладная информатика"_s << QStringList{u"ПИ-21"_s};
    QTest::newRow("last row") << 3 << 3 << u"Экономика"_s << QStringList{u"ЭК-21"_s};
}

// The chooser's window is never shown.
void TestControls::boundChooserMovesListCursor()
{
    QFETCH(int, row);
    QFETCH(int, specialty);
    QFETCH(QString, text);
    QFETCH(QStringList, groups);

    LookupComboBox chooser;
    chooser.setListSource(m_module->specialties.source);
    chooser.setListField(u"Name_spec"_s);
    chooser.setKeyField(u"ID_spec"_s);
    chooser.setDataSource(m_module->curriculum.source);
    chooser.setDataField(u"ID_spec"_s);
    QCOMPARE(m_module->specialties.id->value(), QVariant(1));

    // The row changes, and someone else moved Specials away from its specialty meanwhile.
    m_module->curriculum.dataset->moveTo(row == 0 ? 3 : 0);
    // Puts the list's cursor on a specialty that is not the expected one: 3 when 2 is expected,
    // otherwise 2. The right result then has to come from the chooser, not from a cursor that
    // happened to stand there.
    m_module->specialties.dataset->locate(u"ID_spec"_s, specialty == 2 ? 3 : 2);
    m_module->curriculum.dataset->moveTo(row);
    QCOMPARE(m_module->specialties.id->value(), QVariant(specialty));
    QCOMPARE(chooser.text(), text);
    QCOMPARE(chooser.currentText(), text);
    QStringList names;
    // No control here is bound to the groups. They change because their dataset holds the groups
    // of the current specialty, so moving the list's cursor also replaces this list.
    for (int i = 0; i < m_module->groups.dataset->recordCount(); ++i)
        names.append(m_module->groups.dataset->displayTextAt(i, m_module->groups.name));
    QCOMPARE(names, groups);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::boundChooserChoiceWritesKeyAndKeepsOtherChoosers()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *specialty = new LookupComboBox(&window);
    specialty->setListSource(m_module->specialties.source);
    specialty->setListField(u"Name_spec"_s);
    specialty->setKeyField(u"ID_spec"_s);
    specialty->setDataSource(m_module->curriculum.source);
    specialty->setDataField(u"ID_spec"_s);
    // The second chooser takes its list from the groups, which depend on the specialty picked in
    // the first. A choice above thus swaps the list below while the row's ID_grupi stays as it is.
    auto *group = new LookupComboBox(&window);
    group->setListSource(m_module->groups.source);
    group->setListField(u"Name_grupi"_s);
    group->setKeyField(u"ID_grupi"_s);
    group->setDataSource(m_module->curriculum.source);
    group->setDataField(u"ID_grupi"_s);
    layout->addWidget(specialty);
    layout->addWidget(group);
    QVERIFY(showActive(window));
    QCOMPARE(group->text(), u"ИС-21"_s);
    QCOMPARE(m_module->groups.id->value(), QVariant(1));

    specialty->setFocus(Qt::TabFocusReason);
    QTest::keyClick(specialty, Qt::Key_Down);
    QCOMPARE(m_module->curriculum.dataset->state(), DatasetState::Edit);
    // One key press has several effects: the row goes into edit, its field gets key 2, the cursor
    // of the specialties moves there, and the groups shrink to the one of that specialty.
    QCOMPARE(m_module->curriculum.specialtyId->value(), QVariant(2));
    QCOMPARE(m_module->specialties.id->value(), QVariant(2));
    QCOMPARE(specialty->text(), u"Прикладная информатика"_s);
    QCOMPARE(m_module->groups.dataset->recordCount(), 1);

    // The group chooser still holds and shows the row's group, though its list moved on.
    QVERIFY(group->isChosen());
    QCOMPARE(group->keyValue(), QVariant(1));
    QCOMPARE(group->text(), u"ИС-21"_s);
    // The group ИС-21 is shown although the list has only the other specialty's group. It is not
    // added as an item, so the user cannot pick it again from here.
    QCOMPARE(group->count(), 1);

    m_module->curriculum.dataset->post();
    // Group 1 is saved with specialty 2: changing the specialty does not clear the group, and the
    // chooser did not touch the key that its list no longer holds.
    QCOMPARE(db(u"SELECT ID_spec || '/' || ID_grupi FROM Uch_plan WHERE ID = 1"_s), u"2/1"_s);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::freeChooserKeepsKeyWhileListLacksIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *teacher = new LookupComboBox(&window);
    teacher->setListSource(m_module->teachers.source);
    teacher->setListField(u"FIO"_s);
    teacher->setKeyField(u"ID_prepoda"_s);
    layout->addWidget(teacher);
    QVERIFY(showActive(window));
    QVERIFY(!teacher->isChosen());
    QCOMPARE(teacher->currentIndex(), -1);

    teacher->setFocus(Qt::TabFocusReason);
    // Nothing is chosen at first, index -1. The first Down goes to the first teacher and the
    // second to the next, whose key is 2.
    QTest::keyClick(teacher, Qt::Key_Down);
    QTest::keyClick(teacher, Qt::Key_Down);
    QCOMPARE(teacher->keyValue(), QVariant(2));
    QCOMPARE(m_module->teachers.id->value(), QVariant(2));

    Dataset *prepods = m_module->teachers.dataset;
    prepods->close();
    // The reopened list holds only names beginning with С, so the row of the chosen key 2,
    // "Петрова", is not in it.
    prepods->setSql({u"SELECT * FROM Prepods WHERE FIO LIKE :name"_s});
    prepods->setParamValue(u"name"_s, u"С%"_s);
    prepods->open();
    QCOMPARE(teacher->currentIndex(), -1);
    QCOMPARE(teacher->text(), QString());
    // The key outlives the missing row: no item is current and no text is shown, but isChosen()
    // still says yes. Code that needs a choice must ask for the key, not for the index or the
    // text.
    QVERIFY(teacher->isChosen());
    QCOMPARE(teacher->keyValue(), QVariant(2));
    QCOMPARE(m_module->teachers.fullName->value(), QVariant(u"Сидоров Пётр Алексеевич"_s));

    prepods->close();
    prepods->setSql({u"SELECT *"_s, u"FROM Prepods"_s});
    prepods->open();
    // With the row back in the list, the chooser finds its key again and takes the cursor there:
    // record 1 instead of 0, where a reopened dataset would otherwise start.
    QCOMPARE(prepods->recNo(), 1);
    QCOMPARE(m_module->teachers.id->value(), QVariant(2));
    QCOMPARE(teacher->text(), u"Петрова Анна Сергеевна"_s);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::freeChooserLeavesPendingRowAlone()
{
    LookupComboBox teacher;
    teacher.setListSource(m_module->teachers.source);
    teacher.setListField(u"FIO"_s);
    teacher.setKeyField(u"ID_prepoda"_s);
    // Setting the key from code also moves the list's cursor, to record 1 for key 2. This gives
    // the chooser a place that it could wrongly pull the cursor back to.
    teacher.setKeyValue(2);
    QCOMPARE(m_module->teachers.dataset->recNo(), 1);

    // A new teacher is added elsewhere: the chooser must neither drop it nor move off it.
    Dataset *prepods = m_module->teachers.dataset;
    prepods->append();
    // If the chooser went back to its key when it hears of the change, the dataset would leave the
    // new row, and an empty one would be dropped at once. Insert shows that it stays put.
    QCOMPARE(prepods->state(), DatasetState::Insert);
    m_module->teachers.fullName->setText(u"Новикова Мария Ивановна"_s);
    prepods->post();
    QCOMPARE(m_module->teachers.fullName->value(), QVariant(u"Новикова Мария Ивановна"_s));
    // The list has grown to four items, so the chooser did take in the new row, but it keeps key 2
    // and its name while the cursor stays on the new teacher.
    QCOMPARE(teacher.count(), 4);
    QCOMPARE(teacher.text(), u"Петрова Анна Сергеевна"_s);
    QCOMPARE(m_messages->count(), 0);
}

// The item for all rows comes first and keeps the rows' items and keys in their places; choosing
// it holds no key and moves no cursor, and a reopened list keeps it chosen.
void TestControls::freeChooserOffersAllRows()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *teacher = new LookupComboBox(&window);
    teacher->setListSource(m_module->teachers.source);
    teacher->setListField(u"FIO"_s);
    teacher->setKeyField(u"ID_prepoda"_s);
    teacher->setAllRowsItem(u"Все преподаватели"_s);
    layout->addWidget(teacher);
    QVERIFY(showActive(window));
    QCOMPARE(items(teacher),
             (QStringList{u"Все преподаватели"_s, u"Иванов Иван Иванович"_s,
                          u"Петрова Анна Сергеевна"_s, u"Сидоров Пётр Алексеевич"_s}));
    QVERIFY(!teacher->isChosen());
    // The item being present does not make it chosen: index -1 means no decision yet, which is
    // different from having asked for all rows.
    QVERIFY(!teacher->isAllRowsChosen());
    QCOMPARE(teacher->currentIndex(), -1);

    QList<QVariant> chosen;
    connect(teacher, &LookupComboBox::keyChosen, this,
            [&chosen](const QVariant &key) { chosen << key; });
    QVERIFY(pickFromList(teacher, u"Петрова Анна Сергеевна"_s));
    QCOMPARE(teacher->keyValue(), QVariant(2));
    QCOMPARE(m_module->teachers.id->value(), QVariant(2));

    QVERIFY(pickFromList(teacher, u"Все преподаватели"_s));
    QVERIFY(teacher->isAllRowsChosen());
    QVERIFY(!teacher->isChosen());
    QCOMPARE(teacher->text(), u"Все преподаватели"_s);
    QCOMPARE(m_module->teachers.id->value(), QVariant(2));
    // Choosing the item for all rows is reported with a null key. A listener cannot tell it from
    // "nothing chosen" by the key alone and has to ask isAllRowsChosen().
    QCOMPARE(chosen, (QList<QVariant>{QVariant(2), QVariant()}));

    Dataset *prepods = m_module->teachers.dataset;
    prepods->close();
    prepods->open();
    QVERIFY(teacher->isAllRowsChosen());
    QCOMPARE(teacher->currentText(), u"Все преподаватели"_s);
    // With no key held, there is no row to look for, and the reopened dataset stays at its first
    // record.
    QCOMPARE(prepods->recNo(), 0);

    // A key ends it; the row's item is still the one after the item for all.
    teacher->setKeyValue(3);
    QVERIFY(!teacher->isAllRowsChosen());
    // The teacher with key 3 is the third name. The item for all rows takes index 0 and shifts the
    // names by one, so the index is 3 instead of 2.
    QCOMPARE(teacher->currentIndex(), 3);
    QCOMPARE(teacher->text(), u"Сидоров Пётр Алексеевич"_s);
    QCOMPARE(m_module->teachers.id->value(), QVariant(3));
    QCOMPARE(m_messages->count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Check box

LookupComboBox *TestControls::disciplineChooser(const QStringList &names, QWidget *window)
{
    // The curriculum rows point to disciplines, so these references are cleared before the
    // disciplines go; otherwise they would name keys that are deleted or, worse, given to new
    // names below.
    m_db->exec(u"UPDATE Uch_plan SET ID_discip = NULL; DELETE FROM Disciplins;"_s);
    // Keys are given explicitly as the position in names plus 1. The tests count on this when they
    // work out an expected key from names.indexOf().
    for (int i = 0; i < names.size(); ++i)
        m_db->exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (%1, '%2')"_s.arg(i + 1)
                           .arg(names.at(i)));
    Dataset *disciplines = m_module->disciplines.dataset;
    // The rows were changed by direct SQL, which the open dataset knows nothing of. It is reopened
    // to read them; the curriculum is not, so a test that uses its ID_discip must do that itself.
    disciplines->close();
    disciplines->open();
    auto *chooser = new LookupComboBox(window);
    chooser->setListSource(m_module->disciplines.source);
    chooser->setListField(u"Name_discip"_s);
    chooser->setKeyField(u"ID_discip"_s);
    return chooser;
}

QStringList TestControls::items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

void TestControls::chooserListsRowsByName_data()
{
    QTest::addColumn<QStringList>("names"); // in the order of their keys
    QTest::addColumn<QStringList>("listed");

    // Sorted by character codes, the small letters would follow the capitals: "Анализ", "Жизнь",
    // "базы данных", "экономика".
    QTest::newRow("Russian alphabet, case ignored")
            << QStringList{u"экономика"_s, u"Анализ"_s, u"Жизнь"_s, u"базы данных"_s}
            << QStringList{u"Анализ"_s, u"базы данных"_s, u"Жизнь"_s, u"экономика"_s};
    // The letter ё counts as е first and decides only between names otherwise alike. So "Ёлкин"
    // stands right after "Елкин" and still before "Емельянов". By its character code, a capital Ё
    // would come before А.
    QTest::newRow("ё after е, before ж")
            << QStringList{u"Жуков"_s, u"Ёлкин"_s, u"Елкин"_s, u"Ежов"_s, u"Емельянов"_s}
            << QStringList{u"Ежов"_s, u"Елкин"_s, u"Ёлкин"_s, u"Емельянов"_s, u"Жуков"_s};
    // The digits are compared as whole numbers: 9, 10, 21, 101. Compared character by character,
    // "ИС-10" and "ИС-101" would come before "ИС-9".
    QTest::newRow("numbers by their value")
            << QStringList{u"ИС-10"_s, u"ИС-9"_s, u"ИС-21"_s, u"ИС-101"_s}
            << QStringList{u"ИС-9"_s, u"ИС-10"_s, u"ИС-21"_s, u"ИС-101"_s};
    QTest::newRow("Cyrillic before Latin") << QStringList{u"Web-дизайн"_s, u"Яхты"_s, u"Анализ"_s}
                                           << QStringList{u"Анализ"_s, u"Яхты"_s, u"Web-дизайн"_s};
}

// The items are listed by name, and each still stands for its own row.
void TestControls::chooserListsRowsByName()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, listed);

    QWidget window;
    LookupComboBox *chooser = disciplineChooser(names, &window);
    QCOMPARE(items(chooser), listed);
    // Qt's own default is 10 lines.
    QCOMPARE(chooser->maxVisibleItems(), 20);
    for (int i = 0; i < listed.size(); ++i) {
        // Setting the index from code does not emit activated(), which a combo box sends for a
        // user's choice. The test sends it by hand to choose an item without opening the list.
        chooser->setCurrentIndex(i);
        emit chooser->activated(i);
        // Ties the item to its row through the key. In the first data row "Анализ" is listed at
        // index 0 but is the second of names, so its key must be 2; a chooser that took the item's
        // index for the row would give 1.
        const QVariant key(qlonglong(names.indexOf(listed.at(i)) + 1));
        QCOMPARE(chooser->keyValue().toLongLong(), key.toLongLong());
        QCOMPARE(chooser->text(), listed.at(i));
        // The list's cursor is on the row chosen.
        QCOMPARE(m_module->disciplines.name->asString(), listed.at(i));
    }
    // A key set shows its own name.
    chooser->setKeyValue(1);
    // The first name need not be the first item: in the first data row key 1 is "экономика", which
    // is listed last.
    QCOMPARE(chooser->currentText(), names.first());
    QCOMPARE(m_messages->count(), 0);
}

// A row renamed moves to its place in the list; the chooser keeps its row.
void TestControls::chooserFollowsRenamedRow()
{
    QWidget window;
    LookupComboBox *chooser
            = disciplineChooser({u"Алгебра"_s, u"Геометрия"_s, u"Физика"_s}, &window);
    chooser->setKeyValue(1);
    Dataset *disciplines = m_module->disciplines.dataset;
    // The chooser has placed the cursor already, but the edit must hit the row with key 1, so its
    // position is made certain here.
    QVERIFY(disciplines->locate(u"ID_discip"_s, 1));
    disciplines->edit();
    m_module->disciplines.name->setValue(u"Химия"_s);
    disciplines->post();
    QCOMPARE(items(chooser), (QStringList{u"Геометрия"_s, u"Физика"_s, u"Химия"_s}));
    QCOMPARE(chooser->keyValue().toLongLong(), 1);
    QCOMPARE(chooser->currentText(), u"Химия"_s);
    // "Алгебра" was the first item, and as "Химия" it is the last, so the index goes from 0 to 2
    // while the key stays 1. An index kept over the change would now stand for "Геометрия".
    QCOMPARE(chooser->currentIndex(), 2);
}

void TestControls::chooserFoundByTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // empty: nothing chosen

    // Two names begin with м and "ма"; the list is sorted, so "Математика" comes before
    // "Математический анализ", and both before "Механика".
    QTest::newRow("first letter") << u"м"_s << u"Математика"_s;
    // The letters add up to one search text. If each letter began a new search, the last one, х,
    // would not lead to "Механика" by the start of a name.
    QTest::newRow("letters one after another") << u"мех"_s << u"Механика"_s;
    QTest::newRow("upper case") << u"МЕХ"_s << u"Механика"_s;
    // "Астрофизика" comes earlier in the list and contains the letter, yet the name that begins
    // with it wins.
    QTest::newRow("start of the name before anywhere") << u"ф"_s << u"Физика"_s;
    // No name starts with these letters, so the search goes on inside the names and finds the
    // second word of "Математический анализ".
    QTest::newRow("anywhere in the name") << u"анал"_s << u"Математический анализ"_s;
    // The letters "ел" already find the name beginning with "Ёл". No name contains "елк", even
    // with ё taken for е, so the third letter must leave the choice where it is.
    QTest::newRow("е finds ё") << u"елк"_s << u"Ёлочные игрушки"_s;
    QTest::newRow("ё finds е") << u"мёх"_s << u"Механика"_s;
    QTest::newRow("no such name") << u"щ"_s << QString();
    QTest::newRow("a space opens, chooses nothing") << u" "_s << QString();
}

// A bound chooser: what typing finds is written into the row's field.
void TestControls::chooserFoundByTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const QStringList names{u"Механика"_s,        u"Математический анализ"_s, u"Математика"_s,
                            u"Ёлочные игрушки"_s, u"Астрофизика"_s,           u"Физика"_s};
    LookupComboBox *chooser = disciplineChooser(names, &window);
    layout->addWidget(chooser);
    // disciplineChooser() set ID_discip to null by direct SQL. The curriculum has to read its rows
    // again, or the chooser would start from the old key and the check for "nothing chosen" would
    // fail.
    m_module->curriculum.dataset->close();
    m_module->curriculum.dataset->open();
    chooser->setDataSource(m_module->curriculum.source);
    chooser->setDataField(u"ID_discip"_s);
    QVERIFY(showActive(window));
    chooser->setFocus(Qt::TabFocusReason);
    QVERIFY(!chooser->isChosen());

    if (typed == u" ")
        QTest::keyClick(chooser, Qt::Key_Space);
    else
        typeText(chooser, typed);
    // Closes the list that the space has opened, so no popup is left over when the test returns.
    chooser->hidePopup();
    if (chosen.isEmpty()) {
        QVERIFY(!chooser->isChosen());
        // A search without a result must not touch the row: the dataset is not even put into edit.
        QCOMPARE(m_module->curriculum.dataset->state(), DatasetState::Browse);
        return;
    }
    QCOMPARE(chooser->text(), chosen);
    QCOMPARE(m_module->curriculum.dataset->state(), DatasetState::Edit);
    // The key follows from the place in names: "Математика" is at index 2, so the field must hold
    // 3, wherever the sorted list shows it.
    QCOMPARE(m_module->curriculum.disciplineId->value().toLongLong(), names.indexOf(chosen) + 1);
    QCOMPARE(m_messages->count(), 0);
}

// Typing in the open list moves its current item in the same way; Enter chooses it.
void TestControls::openChooserFoundByTyping()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QStringList names;
    // Thirty similar names and one more make 31 items, enough to exceed the 20 visible lines and
    // to need a scroll bar.
    for (int i = 1; i <= 30; ++i)
        names.append(u"Дисциплина %1"_s.arg(i));
    names.append(u"Теория вероятностей"_s);
    LookupComboBox *chooser = disciplineChooser(names, &window);
    layout->addWidget(chooser);
    QVERIFY(showActive(window));
    chooser->setFocus(Qt::TabFocusReason);
    chooser->showPopup();
    QAbstractItemView *list = chooser->view();
    // The popup may open with an animation or a delay, so the test waits for it instead of
    // checking once.
    QTRY_VERIFY(list->isVisible());
    // At most 20 lines, the rest scrolled.
    QVERIFY(list->height() <= 21 * list->sizeHintForRow(0) + 2 * list->frameWidth());
    QVERIFY(list->verticalScrollBar()->isVisible());
    // The keys go to the view, which has the keyboard while the list is open, and not to the
    // closed chooser. The letters stand in the middle of the name, so the search inside names is
    // used here too.
    typeText(list, u"вероят"_s);
    // Typing has moved the list's current item so far. The choice is made by Return, and the
    // closing of the list is waited for before the chooser is asked.
    QCOMPARE(list->currentIndex().data().toString(), u"Теория вероятностей"_s);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(chooser->text(), u"Теория вероятностей"_s);
    // The name was added last, at index 30 of names, hence the key 31.
    QCOMPARE(chooser->keyValue().toLongLong(), 31);
}

void TestControls::checkBoxIsTriState_data()
{
    QTest::addColumn<int>("row"); // -1: a new record whose value is made null
    QTest::addColumn<bool>("nullMeansNo");
    QTest::addColumn<QString>("before");
    // The value that the first click writes: the opposite of what is shown, where undetermined
    // turns into true.
    QTest::addColumn<bool>("first");

    QTest::newRow("ticked") << 0 << false << u"ticked"_s << false;
    QTest::newRow("not ticked") << 1 << false << u"unticked"_s << true;
    QTest::newRow("undetermined") << -1 << false << u"undetermined"_s << true;
    // A kind whose null means "none": shown and toggled as not ticked.
    QTest::newRow("null means no") << -1 << true << u"unticked"_s << true;
    // The setting concerns null alone: a stored true is still shown as ticked and toggled to
    // false.
    QTest::newRow("null means no, ticked") << 0 << true << u"ticked"_s << false;
}

void TestControls::checkBoxIsTriState()
{
    QFETCH(int, row);
    QFETCH(bool, nullMeansNo);
    QFETCH(QString, before);
    QFETCH(bool, first);

    auto *box = new FieldCheckBox(u"Курсовая работа"_s);
    // The box has no parent to delete it, so this pointer owns it and frees it even when a failed
    // check returns early.
    const std::unique_ptr<FieldCheckBox> owner(box);
    box->setNullMeansNo(nullMeansNo);
    box->setDataSource(m_module->curriculum.source);
    box->setDataField(u"Kurs_rab"_s);
    Dataset *plan = m_module->curriculum.dataset;
    if (row >= 0) {
        plan->moveTo(row);
    } else {
        // A new row has false; a null stored value is what shows undetermined.
        plan->append();
        m_module->curriculum.hasCoursework->clear();
    }
    QCOMPARE(checkText(*box), before);
    // The box is undetermined just for a null that has no meaning of its own. With nullMeansNo the
    // same null is shown as a plain "no".
    QCOMPARE(box->isUndetermined(), row < 0 && !nullMeansNo);

    QTest::keyClick(box, Qt::Key_Space);
    // isEditing() is asked for instead of the state Edit, because the cases with row -1 work on a
    // new record, which is in the state Insert.
    QVERIFY(plan->isEditing());
    QCOMPARE(m_module->curriculum.hasCoursework->value(), QVariant(first));
    QCOMPARE(checkText(*box), first ? u"ticked"_s : u"unticked"_s);

    // Clicks only toggle between ticked and not ticked from then on.
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(m_module->curriculum.hasCoursework->value(), QVariant(!first));
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(m_module->curriculum.hasCoursework->value(), QVariant(first));
    QVERIFY(!box->isUndetermined());
}

// ---------------------------------------------------------------------------------------------
// Grid

void TestControls::subscriptionFollowsOneSourceAtATime_data()
{
    // The index of an entry in SourceSignals. The test sends this one signal through all its
    // steps, so a connection missing or left over is reported under the signal's name.
    QTest::addColumn<int>("signal");
    for (int i = 0; i < int(std::size(SourceSignals)); ++i)
        QTest::newRow(SourceSignals[i].name) << i;
}

void TestControls::subscriptionFollowsOneSourceAtATime()
{
    QFETCH(int, signal);
    const SourceSignal &sent = SourceSignals[signal];
    QStringList heard;
    // Makes a handler that writes down its name. The name is captured as a pointer, which is fine
    // for the string literals passed below; the list is captured by reference and so collects from
    // all handlers.
    auto note = [&heard](const char *name) {
        return [&heard, name] { heard.append(QString::fromLatin1(name)); };
    };
    // Held by a pointer of its own so that it can be destroyed in the middle of the test, while
    // the subscription and the sources live on.
    auto receiver = std::make_unique<QObject>();
    DataSourceSubscription subscription(
            receiver.get(),
            {.activeChanged = note("activeChanged"),
             .dataSetChanged = note("dataSetChanged"),
             .scrolled = note("scrolled"),
             .recordChanged
             = [&heard](Field *field) { heard.append(u"recordChanged "_s + field->fieldName()); },
             .stateChanged = note("stateChanged"),
             .updateRecordRequested = note("updateRecordRequested"),
             .lookupsChanged = note("lookupsChanged")});
    DataSource first(m_module->faculties.dataset, u"first"_s);
    DataSource second(m_module->departments.dataset, u"second"_s);
    Field *field = m_module->faculties.name;
    // The handler for recordChanged also notes the field's name, which shows that the argument
    // gets through. The other signals carry nothing.
    const QString expected = QString::fromLatin1(sent.name)
            + (QByteArrayView(sent.name) == "recordChanged" ? u" Name_fakulteta"_s : QString());

    QVERIFY(!subscription.source());
    QVERIFY(!subscription.dataset());
    // setSource() returns whether the source has changed: true here, false when the same one is
    // given again, and true when it is taken away with nullptr.
    QVERIFY(subscription.setSource(&first));
    QCOMPARE(subscription.dataset(), m_module->faculties.dataset);
    sent.send(first, field);
    QCOMPARE(heard, QStringList{expected});

    // The same source again: nothing changes, each signal is still heard once.
    QVERIFY(!subscription.setSource(&first));
    sent.send(first, field);
    // Two entries in all, one from before and one from now. If setting the same source connected
    // again, the second sending would be heard twice and give three.
    QCOMPARE(heard, QStringList(2, expected));

    // Another source: the first is no longer followed.
    heard.clear();
    QVERIFY(subscription.setSource(&second));
    QCOMPARE(subscription.source(), &second);
    QCOMPARE(subscription.dataset(), m_module->departments.dataset);
    sent.send(first, field);
    QVERIFY(heard.isEmpty());
    // The field belongs to the first source's dataset, but that does not matter: it is merely
    // handed through, so the expected text stays the same.
    sent.send(second, field);
    QCOMPARE(heard, QStringList{expected});

    // No source: nothing is followed.
    heard.clear();
    QVERIFY(subscription.setSource(nullptr));
    sent.send(second, field);
    QVERIFY(heard.isEmpty());

    // A receiver destroyed hears nothing more.
    QVERIFY(subscription.setSource(&first));
    receiver.reset();
    sent.send(first, field);
    QVERIFY(heard.isEmpty());
}

void TestControls::gridColumnsAndGeometry()
{
    DatasetGrid grid;
    grid.setDataSource(m_module->teachers.source);
    grid.addColumn(u"FIO"_s, 180);
    grid.addColumn(u"Date_rojd"_s, 110);
    // 75 pixels are too few for the title "Серия паспорта", so this column must come out wider
    // than asked. The first two have room for their titles and keep the widths given.
    grid.addColumn(u"Seriya"_s, 75, Qt::AlignRight);
    // The title given here replaces the field's own; the other columns leave it out and take the
    // titles of their fields.
    grid.addColumn(u"Kafedra"_s, 100, Qt::AlignLeft, u"Кафедра преподавателя"_s);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QAbstractItemModel *model = grid.model();
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        titles.append(model->headerData(c, Qt::Horizontal).toString());
        widths.append(grid.columnWidth(c));
    }
    QCOMPARE(titles,
             (QStringList{u"ФИО"_s, u"Дата рождения"_s, u"Серия паспорта"_s,
                          u"Кафедра преподавателя"_s}));
    // As wide as given, or as the title needs in the header's font where it is wider.
    const QList<int> given{180, 110, 75, 100};
    const QHeaderView *header = grid.horizontalHeader();
    const int margin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < model->columnCount(); ++c) {
        // The width a title needs is that of its text in the header's font plus the style's margin
        // on both sides.
        const int title = header->fontMetrics().horizontalAdvance(titles.at(c)) + 2 * margin;
        QVERIFY2(widths.at(c) >= std::max(given.at(c), title), qPrintable(titles.at(c)));
        // Widened only for a title wider than the column given.
        if (widths.at(c) > given.at(c))
            QCOMPARE(widths.at(c), title);
    }
    QCOMPARE(widths.at(0), 180);
    QCOMPARE(widths.at(1), 110);
    QVERIFY(widths.at(2) > 75); // "Серия паспорта"
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 1).data().toString(), u"15 марта 1970 г."_s);
    QCOMPARE(model->index(2, 3).data().toString(), u"Кафедра экономики"_s);
    // The alignment may be combined with a vertical flag, so the horizontal bit is tested instead
    // of the whole value.
    QVERIFY(Qt::Alignment(model->index(0, 2).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    QVERIFY(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignLeft);
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(grid.rowHeight(0), DatasetGrid::RowHeight);
    QCOMPARE(grid.horizontalHeader()->height(), DatasetGrid::RowHeight);
    QVERIFY(grid.verticalHeader()->isHidden());
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    // The user's widths and the column set survive a reopen with another query.
    grid.horizontalHeader()->resizeSection(0, 250);
    m_module->teachers.dataset->close();
    m_module->teachers.dataset->setSql({u"SELECT * FROM Prepods WHERE ID_prepoda > 1"_s});
    m_module->teachers.dataset->open();
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(grid.columnWidth(0), 250);
    QCOMPARE(grid.columnWidth(2), widths.at(2));
    QCOMPARE(grid.rowHeight(1), DatasetGrid::RowHeight);
}

void TestControls::gridSelectionFollowsAndMovesCursor()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = static_cast<FieldEdit *>(
            bind(u"edit"_s, m_module->teachers.source, u"FIO"_s, &window));
    auto *grid = new DatasetGrid(&window);
    grid->setDataSource(m_module->teachers.source);
    grid->addColumn(u"FIO"_s, 180);
    grid->addColumn(u"Doljnost"_s, 90);
    layout->addWidget(edit);
    layout->addWidget(grid);
    window.resize(400, 300);
    QVERIFY(showActive(window));
    QCOMPARE(grid->currentIndex().row(), 0);

    const QModelIndex third = grid->model()->index(2, 1);
    // The rectangle of a cell is in the viewport's coordinates, so the click is sent to the
    // viewport and not to the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
    // The click moved the dataset's cursor, and the editor, which shares nothing with the grid but
    // the source, followed it. The whole row is selected although the click hit its second column.
    QCOMPARE(m_module->teachers.dataset->recNo(), 2);
    QCOMPARE(edit->text(), u"Сидоров Пётр Алексеевич"_s);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 2);

    // Now the other way round: code moves the cursor, and both the grid's current cell and its
    // selection have to follow.
    m_module->teachers.dataset->first();
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 0);

    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid->viewport(), Qt::Key_Down);
    QCOMPARE(m_module->teachers.dataset->recNo(), 1);
    QCOMPARE(edit->text(), u"Петрова Анна Сергеевна"_s);
    QCOMPARE(m_messages->count(), 0);
}

void TestControls::gridRefusedSettleShowsErrorAndKeepsRow()
{
    DatasetGrid grid;
    grid.setDataSource(m_module->teachers.source);
    grid.addColumn(u"FIO"_s, 180);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // The row is changed by someone else meanwhile, so saving the pending edit fails.
    m_module->teachers.dataset->edit();
    m_module->teachers.fullName->setText(u"Иванов И. И."_s);
    // Another column is changed than the one being edited. The save must fail all the same, so the
    // check for a foreign change covers more than the edited field.
    m_db->exec(u"UPDATE Prepods SET Telephone = '00-00-00' WHERE ID_prepoda = 1"_s);

    const QModelIndex third = grid.model()->index(2, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(third).center());
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->last().kind, Messages::Kind::PlatformError);
    QVERIFY(m_messages->last().text.startsWith(u"Запись была изменена"_s));
    QCOMPARE(m_messages->last().owner, &grid);
    // The view had a click on the third row, but the dataset could not leave the first. The
    // current cell and the selection must go back with it, or the grid would mark a row that is
    // not the one being edited. The pending edit is kept.
    QCOMPARE(m_module->teachers.dataset->recNo(), 0);
    QCOMPARE(m_module->teachers.dataset->state(), DatasetState::Edit);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(grid.selectionModel()->selectedRows().first().row(), 0);
}

void TestControls::gridShowsInsertedRowLast()
{
    DatasetGrid grid;
    grid.setDataSource(m_module->teachers.source);
    grid.addColumn(u"FIO"_s, 180);
    // The new row is added from the middle, so its place at the end cannot come from the cursor's
    // position, and the return after cancel() can be told from a jump to the first or the last
    // row.
    m_module->teachers.dataset->moveTo(1);

    m_module->teachers.dataset->append();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 3);
    QCOMPARE(grid.model()->index(3, 0).data().toString(), QString());
    m_module->teachers.fullName->setText(u"Новикова Мария Ивановна"_s);
    // The text shows in the grid while the record is still unsaved, because the model reads the
    // new row's current values.
    QCOMPARE(grid.model()->index(3, 0).data().toString(), u"Новикова Мария Ивановна"_s);

    m_module->teachers.dataset->cancel();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.currentIndex().row(), 1);
}

void TestControls::gridClickPicksRecordUnderPointer_data()
{
    // What is left unsaved before the click: an empty new row, a new row with a name, an edited
    // row, an edited row whose saving will fail, or nothing.
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("under"); // under the pointer afterwards

    // 20 records, 8 rows on screen. A new row is always the last: with it the grid is scrolled
    // to its end, and dropping it pulls every row down by one.
    const auto name = [](int n) { return u"Дисциплина %1"_s.arg(n); };
    // With the new row, the 21 rows end at the bottom and the screen shows 14 to 20 and the empty
    // row. The click on 14, at the top, drops the empty row; the last 8 of 20 are then 13 to 20,
    // so 13 lies under the pointer while 14 is the record picked.
    QTest::newRow("new row dropped, row near the top")
            << u"insert"_s << u"click"_s << name(14) << name(14) << 20 << name(13);
    QTest::newRow("new row dropped, row above it")
            << u"insert"_s << u"click"_s << name(20) << name(20) << 20 << name(19);
    QTest::newRow("new row dropped, pointer moved while pressed")
            << u"insert"_s << u"wiggle"_s << name(15) << name(15) << 20 << name(14);
    QTest::newRow("new row dropped, double click")
            << u"insert"_s << u"double"_s << name(15) << name(15) << 20 << name(14);
    // The named row is saved instead of dropped, which makes 21 records. No row moves, so the
    // clicked one stays under the pointer.
    QTest::newRow("new row posted")
            << u"insert typed"_s << u"click"_s << name(15) << name(15) << 21 << name(15);
    QTest::newRow("edited row posted")
            << u"edit"_s << u"click"_s << name(15) << name(15) << 20 << name(15);
    // The one case where the clicked record is not the one selected: the save fails, one message
    // comes, and the cursor remains on record 20 with its unsaved text.
    QTest::newRow("settle refused: the edited row stays")
            << u"edit refused"_s << u"click"_s << name(15) << u"Дисциплина 20 (изм.)"_s << 20
            << name(15);
    QTest::newRow("nothing pending")
            << u"none"_s << u"click"_s << name(15) << name(15) << 20 << name(15);
}

// The record under the pointer when the button goes down is the one picked, whatever settling
// the pending row does to the rows and to the view.
void TestControls::gridClickPicksRecordUnderPointer()
{
    QFETCH(QString, pending);
    QFETCH(QString, gesture);
    QFETCH(QString, clicked);
    QFETCH(QString, selected);
    QFETCH(int, records);
    QFETCH(QString, under);

    // Adds the numbers 4 to 20, 17 rows, to the 3 of the reference data. With the keys following
    // the numbers, "Дисциплина 20" has the key 20 that the refused case changes below.
    m_db->exec(u"WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
               "INSERT INTO Disciplins (Name_discip) SELECT 'Дисциплина ' || i FROM n"_s);
    Dataset *disciplins = m_module->disciplines.dataset;
    disciplins->close();
    disciplins->open();
    QCOMPARE(disciplins->recordCount(), 20);

    DatasetGrid grid;
    grid.setDataSource(m_module->disciplines.source);
    grid.addColumn(u"Name_discip"_s, 200);
    // Nine row heights are the header, which is as high as a row, and eight rows; the frame is
    // added on both sides. The expected names under the pointer depend on this height.
    grid.setFixedSize(240, DatasetGrid::RowHeight * 9 + 2 * grid.frameWidth());
    QVERIFY(showActive(grid));

    disciplins->last();
    if (pending == u"insert" || pending == u"insert typed") {
        disciplins->append();
        if (pending == u"insert typed")
            m_module->disciplines.name->setText(u"Философия"_s);
    } else if (pending != u"none") {
        disciplins->edit();
        m_module->disciplines.name->setText(u"Дисциплина 20 (изм.)"_s);
        // Changes the stored row behind the dataset's back, so saving the pending edit will be
        // refused.
        if (pending == u"edit refused")
            m_db->exec(u"UPDATE Disciplins SET Name_discip = 'другое' WHERE ID_discip = 20"_s);
    }
    QCoreApplication::processEvents();

    // Finds a row by its text, because the row number of a name is what the test is about. A name
    // that is not there gives -1, whose empty rectangle fails the check for lying inside the
    // viewport.
    auto rowOf = [&](const QString &name) {
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            if (grid.model()->index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    };
    const QRect cell = grid.visualRect(grid.model()->index(rowOf(clicked), 0));
    QVERIFY(grid.viewport()->rect().contains(cell));
    const QPoint point = cell.center();
    // As the system delivers them: a double click's second press comes as a double-click event.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, point);
    if (gesture == u"wiggle")
        QTest::mouseMove(grid.viewport(), point + QPoint(1, 1));
    // The button is released one pixel off the press in each case but the second half of a double
    // click, as a hand would do. The press has already changed the rows, so neither the move nor
    // the release may pick the record that has slid under the pointer.
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point + QPoint(1, 1));
    if (gesture == u"double") {
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point);
    }

    QCOMPARE(m_messages->count(), pending == u"edit refused" ? 1 : 0);
    QCOMPARE(disciplins->recordCount(), records);
    QCOMPARE(m_module->disciplines.name->value().toString(), selected);
    const QModelIndexList rows = grid.selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    // The selection, the current cell and the dataset's cursor must name the same row after
    // everything has shifted.
    QCOMPARE(rows.first().row(), disciplins->recNo());
    QCOMPARE(grid.currentIndex().row(), disciplins->recNo());
    // The view keeps the picked record where it was clicked, as far as the rows left allow.
    QCOMPARE(grid.indexAt(point).data().toString(), under);
}

void TestControls::gridScrollsLargeDatasetWithoutSql()
{
    constexpr int Rows = 100000;
    m_db->exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO Disciplins (Name_discip) SELECT 'Дисциплина ' || i FROM n"_s.arg(Rows));
    Dataset *disciplins = m_module->disciplines.dataset;
    // Watches the connection the datasets use and must be set before the reopening, so that the
    // first reading proves that it counts at all.
    const StatementCounter statements(m_module->connection->database());
    disciplins->close();
    disciplins->open();
    const int reading = statements.count();
    QVERIFY(reading > 0); // the counter sees what the dataset runs

    DatasetGrid grid;
    grid.setDataSource(m_module->disciplines.source);
    grid.addColumn(u"Name_discip"_s, 200);
    grid.addColumn(u"ID_discip"_s, 80, Qt::AlignRight);
    grid.resize(320, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The generated rows come on top of the 3 in the reference data.
    QCOMPARE(grid.model()->rowCount(), Rows + 3);

    QSignalSpy reopened(disciplins, &Dataset::activeChanged);
    QSignalSpy replaced(disciplins, &Dataset::dataSetChanged);
    QScrollBar *bar = grid.verticalScrollBar();
    // Fifty steps over the whole range. The division gives a step above zero because the range is
    // far larger than 50; with a short list the loop would not move on.
    for (int value = 0; value <= bar->maximum(); value += bar->maximum() / 50) {
        bar->setValue(value);
        // grab() paints the grid at once, so the model is asked for the cells at each position.
        // Without it, the scrolling could be merged into a single repaint and prove nothing.
        grid.grab();
    }
    // The step is rounded down and may miss the exact end, so the last position is set separately.
    bar->setValue(bar->maximum());
    grid.grab();
    grid.setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid.viewport(), Qt::Key_End, Qt::ControlModifier);
    grid.grab();

    // Records are counted from zero: of 100003 rows the last is 100002. Ctrl+End has thus moved
    // the dataset's cursor and not just the view.
    QCOMPARE(disciplins->recNo(), Rows + 2);
    QCOMPARE(grid.indexAt(QPoint(5, grid.viewport()->height() - 5)).data().toString(),
             u"Дисциплина %1"_s.arg(Rows));
    // Neither painting nor moving to the end ran a statement, and the spies show that the dataset
    // was not reopened or replaced meanwhile. The rows came from what was read at the start.
    QCOMPARE(statements.count(), reading);
    QCOMPARE(reopened.count(), 0);
    QCOMPARE(replaced.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Message boxes and hints

void TestControls::messageBoxesFollowConvention_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    // Only a confirmation gives an answer. For the other kinds the test keeps its starting value,
    // true.
    QTest::addColumn<bool>("result");

    const QStringList ok{u"OK"_s};
    const QStringList okCancel{u"OK"_s, u"Отмена"_s};
    QTest::newRow("warning") << int(Messages::Kind::Warning) << u"Необходимо заполнить все поля"_s
                             << u"Внимание"_s << int(QMessageBox::Warning) << ok << u"OK"_s << true;
    QTest::newRow("confirmation, OK")
            << int(Messages::Kind::Confirmation) << u"Удалить запись?"_s << u"Внимание"_s
            << int(QMessageBox::Question) << okCancel << u"OK"_s << true;
    QTest::newRow("confirmation, cancel")
            << int(Messages::Kind::Confirmation) << u"Удалить запись?"_s << u"Внимание"_s
            << int(QMessageBox::Question) << okCancel << u"Отмена"_s << false;
    QTest::newRow("information") << int(Messages::Kind::Information)
                                 << u"Нет записей в таблице для отчета"_s << u"Информация"_s
                                 << int(QMessageBox::Information) << ok << u"OK"_s << true;
    QTest::newRow("platform error")
            << int(Messages::Kind::PlatformError)
            << u"Cannot perform this operation on an empty dataset"_s << u"Подсистема \"Орвента\""_s
            << int(QMessageBox::Critical) << ok << u"OK"_s << true;
}

// The real boxes, driven through their modal event loop.
void TestControls::messageBoxesFollowConvention()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(bool, result);

    // The recorder would catch the messages, so it goes first and the real boxes open.
    m_messages.reset();
    QWidget owner;
    owner.show();
    QString seenCaption;
    QString seenText;
    int seenIcon = -1;
    QStringList seenButtons;
    QWidget *seenParent = nullptr;
    // Set up before the box is opened, because the call that opens it does not return until the
    // box is closed. The function given here then runs from inside that call, with the box as its
    // argument.
    ModalRunner answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other modal window would block the test for good, so it is closed unseen. The seen
        // values then keep their starting values and the comparisons below fail.
        if (!box) {
            modal->close();
            return;
        }
        seenCaption = box->windowTitle();
        seenText = box->text();
        seenIcon = int(box->icon());
        seenParent = box->parentWidget();
        QAbstractButton *toPress = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            seenButtons.append(button->text());
            if (button->text() == press)
                toPress = button;
        }
        // If the button expected is missing, the box is still closed, so the test goes on to
        // report the wrong buttons instead of hanging.
        if (toPress)
            toPress->click();
        else
            box->close();
    });

    bool answered = true;
    switch (Messages::Kind(kind)) {
    case Messages::Kind::Warning:
        Messages::warning(&owner, text);
        break;
    case Messages::Kind::Confirmation:
        answered = Messages::confirm(&owner, text);
        break;
    case Messages::Kind::Information:
        Messages::information(&owner, text);
        break;
    default:
        Messages::platformError(&owner, text);
        break;
    }

    QVERIFY(answer.ran());
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenText, text);
    QCOMPARE(seenIcon, icon);
    // The order of the buttons in a box depends on the platform's style, so both lists are sorted
    // before they are compared.
    std::sort(seenButtons.begin(), seenButtons.end());
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenParent, &owner);
    QCOMPARE(answered, result);
}

void TestControls::execWithRunsQueuedAction()
{
    QDialog dialog;
    // 0 means that the action did not run, -1 that it ran before the dialog was shown, and 1 that
    // it ran with the dialog on screen.
    int seen = 0;
    const int code = execWith(dialog, [&](QDialog &d) {
        seen = d.isVisible() ? 1 : -1;
        // Ends the dialog's own event loop, without which execWith() would not return. The code it
        // returns is that of accept().
        d.accept();
    });
    QCOMPARE(seen, 1);
    QCOMPARE(code, int(QDialog::Accepted));
}

void TestControls::hintDisplayShowsTitleNoteAndPicture()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QToolButton(&window);
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    button->setIcon(QIcon(picture));
    // The hint is described by two dynamic properties of the widget itself, and its picture comes
    // from the button's icon. No call ties the button to the HintDisplay made below.
    button->setProperty(HintDisplay::TitleProperty, u"Добавить"_s);
    button->setProperty(HintDisplay::NoteProperty, u"Добавить данные о преподавателе"_s);
    auto *plain = new QPushButton(u"Закрыть"_s, &window);
    plain->setToolTip(u"обычная подсказка"_s);
    layout->addWidget(button);
    layout->addWidget(plain);
    QVERIFY(showActive(window));

    const HintDisplay hint;
    const QPoint inside(5, 5);
    // The event is built by hand, so the test need not wait for a resting mouse. It carries the
    // position both within the button and on the screen.
    QHelpEvent onButton(QEvent::ToolTip, inside, button->mapToGlobal(inside));
    // A true result means that the event was handled, so no second tip from Qt is expected for
    // this button.
    QVERIFY(QApplication::sendEvent(button, &onButton));
    QVERIFY(hint.popup());
    QVERIFY(hint.popup()->isVisible());
    QCOMPARE(hint.popup()->title(), u"Добавить"_s);
    QCOMPARE(hint.popup()->note(), u"Добавить данные о преподавателе"_s);
    QVERIFY(hint.popup()->hasPicture());
    QCOMPARE(hint.target(), button);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Leaving the widget hides the popup, but the object stays, which is why it can still be asked
    // here.
    QVERIFY(!hint.popup()->isVisible());

    // A widget without the hint's properties keeps Qt's own tooltip.
    QHelpEvent onPlain(QEvent::ToolTip, inside, plain->mapToGlobal(inside));
    QApplication::sendEvent(plain, &onPlain);
    QVERIFY(!hint.popup()->isVisible());
    // The event for the plain button also clears the target, so the display no longer refers to
    // the button it served before.
    QCOMPARE(hint.target(), nullptr);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
