// The curriculum window with many rows: the grid's selection with Ctrl and Shift, the delete of
// the selected rows after one question, a field set on them, a row duplicated, rows pasted from
// a spreadsheet after a preview, and undo and redo of each from the window's keys and its
// "Правка" menu, another user's change refusing an undo.
#include "TestDatabase.h"
#include "TestUtil.h"

#include "common/Fonts.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldEdit.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The window over the reference data (rows 1 to 4); row 1 has a stream of ИС-21 and ПИ-21.
struct Fixture
{
    // Builds in order of dependence: the database is filled, the module opens on it and the window
    // is given the module. Row 1's stream goes in before openModule(), so the window starts with
    // it present. The grid takes the focus last, ready for the keys the tests send.
    Fixture()
    {
        db.fillReferenceData();
        db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 3)"_s);
        module = db.openModule();
        plan = module->curriculum.dataset;
        window = std::make_unique<CurriculumWindow>(*module);
        QVERIFY(showActive(*window));
        grid = child<DatasetGrid>(*window, "curriculumGrid");
        grid->setFocus();
    }
    ~Fixture()
    {
        // The window was given a reference to the module, and the module came from db, so they go
        // in the reverse of the order they were built: the window, then the module, then db with
        // the other members.
        window.reset();
        module.reset();
    }

    // Turns a key into the row's present position. Positions change with deletes, undo and sorting
    // while keys do not, so the tests speak of ids and ask here each time. A key not shown gives
    // -1.
    int rowOf(qint64 id) const
    {
        for (int row = 0; row < plan->rowCount(); ++row)
            if (plan->valueAt(row, module->curriculum.id).toLongLong() == id)
                return row;
        return -1;
    }
    void clickRow(qint64 id, Qt::KeyboardModifiers modifiers = {})
    {
        // The grid's model is taken to have its rows in the dataset's order, so rowOf() serves as
        // its row number too. The id must be shown: for -1 there is no cell to click. visualRect()
        // is in viewport coordinates, hence the click goes to the viewport and not to the grid.
        const QModelIndex cell = grid->model()->index(rowOf(id), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(cell).center());
    }
    QList<qint64> selected() const
    {
        QList<qint64> ids;
        for (const QVariant &key : grid->selectedKeys())
            ids.append(key.toLongLong());
        // Sorted by key, so that a test compares which rows are selected, whatever order they were
        // clicked in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Read from the dataset's cursor and not from the grid, which shows that a click or a key
    // moved the record the editors work on.
    qint64 current() const { return module->curriculum.id->asInteger(); }
    // The keys the dataset presents. Compared next to storedIds(), it tells a dataset that has
    // fallen out of step with its table from one that agrees with it.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (int row = 0; row < plan->rowCount(); ++row)
            ids.append(plan->valueAt(row, module->curriculum.id).toLongLong());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Asks the table itself through db, past the module's dataset, so a row still pending in the
    // window is not among the ids.
    QList<qint64> storedIds()
    {
        QList<qint64> ids;
        const std::unique_ptr<Query> query
                = db.database().prepare(u"SELECT ID FROM Uch_plan ORDER BY ID"_s);
        while (query->step())
            ids.append(query->int64(0));
        return ids;
    }
    // Columns of a row, " " between.
    QString stored(qint64 id, const QStringList &columns)
    {
        // Column names cannot be bound as parameters, so they are put into the text, while the id
        // is bound. The names come from the tests alone.
        const std::unique_ptr<Query> query = db.database().prepare(
                u"SELECT %1 FROM Uch_plan WHERE ID = ?"_s.arg(columns.join(u", "_s)));
        query->bind(1, id);
        // A missing row gives a text such as "(no row 5)" instead of an empty one, so a failed
        // comparison says what is wrong.
        if (!query->step())
            return u"(no row %1)"_s.arg(id);
        QStringList cells;
        // A null is written out as NULL, which keeps it apart from an empty text. Row 2 with 12
        // lectures and 9 hours of practice reads "12 9" for those two columns.
        for (int c = 0; c < query->columnCount(); ++c)
            cells.append(query->isNull(c) ? u"NULL"_s : query->text(c));
        return cells.join(u' ');
    }
    QString stored(qint64 id, const QString &column)
    {
        return db.scalar(u"SELECT %1 FROM Uch_plan WHERE ID = %2"_s.arg(column).arg(id));
    }
    // Matched by its beginning, because the undo and redo entries carry the name of their step
    // after it, as in "Отменить: изменение строки". The first match is returned; callers use the
    // result unchecked, so the beginning must be one the menu has.
    QAction *menuAction(const QString &startsWith) const
    {
        for (QAction *a : child<QMenu>(*window, "editMenu")->actions())
            if (a->text().startsWith(startsWith))
                return a;
        return nullptr;
    }
    // The window's keys reach it only while it is active: after a modal dialog, once it is back.
    void press(const QKeySequence &key)
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(grid, key);
    }
    void undo() { press(QKeySequence(Qt::CTRL | Qt::Key_Z)); }
    void redo() { press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)); }

    // Declared first and so destroyed last: the module and the window that work on this database
    // are gone by then.
    TestDatabase db;
    std::unique_ptr<DataModule> module;
    Dataset *plan = nullptr;
    std::unique_ptr<CurriculumWindow> window;
    DatasetGrid *grid = nullptr;
};

// One spreadsheet line of twelve cells parted by tabs. The fifth is the teacher, the ninth, 40,
// ends up in Samost_rab and the tenth in Forma_kontr. There is no cell for the year.
const QString GoodRow = u"3\tЭкономика\tЭК-21\tМикроэкономика\tПетрова Анна Сергеевна"
                        "\t10\t20\t0\t40\tЗачет\tНет\tОчная"_s;

} // namespace

class TestCurriculumRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before a test builds its window, since a QLocale made without arguments takes the
        // default of that moment.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void selectionWithCtrlAndShift();
    void deleteSelectedAsksOnce_data();
    void deleteSelectedAsksOnce();
    void postedEditUndoneAndRedone();
    void pendingEditIsDroppedFirst();
    void duplicateCopiesTheRowWithItsStream();
    void fieldSetOnSelectedRows_data();
    void fieldSetOnSelectedRows();
    void pastedRowsAfterAPreview_data();
    void pastedRowsAfterAPreview();
    void copiedRowsPasteBack();
    void undoRefusedAfterAnotherUsersChange();
    void reopenedWindowStartsWithoutSteps();
};

// A plain click selects one row; Shift extends from it, Ctrl adds and takes out; the row
// clicked last is the current record, as the editors show it.
void TestCurriculumRows::selectionWithCtrlAndShift()
{
    // The reference rows stand in key order here, so positions and ids run alike: 1, 2, 3, 4. The
    // editors are read as well as the selection, since they follow the current record and not the
    // selected set.
    Fixture f;
    f.clickRow(1);
    QCOMPARE(f.selected(), QList<qint64>{1});
    f.clickRow(3, Qt::ShiftModifier); // rows by semester: 1, 2, then 3
    QCOMPARE(f.selected(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(f.current(), 3);
    QCOMPARE(child<LookupComboBox>(*f.window, "groupChooser")->currentText(), u"ПИ-21"_s);
    // Row 2 lies inside the range just selected, so Ctrl takes it out and leaves a gap: 1 to 3
    // becomes 1 and 3. The next Ctrl click adds row 4 without filling that gap.
    f.clickRow(2, Qt::ControlModifier);
    QCOMPARE(f.selected(), (QList<qint64>{1, 3}));
    f.clickRow(4, Qt::ControlModifier);
    QCOMPARE(f.selected(), (QList<qint64>{1, 3, 4}));
    QCOMPARE(f.current(), 4);
    QCOMPARE(child<LookupComboBox>(*f.window, "teacherChooser")->currentText(),
             u"Сидоров Пётр Алексеевич"_s);
    QTest::keyClick(f.grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(f.current(), 3);
    f.clickRow(2);
    QCOMPARE(f.selected(), QList<qint64>{2});
    // Selecting everything must leave the cursor where it was, on row 2. The plain Down that
    // follows therefore goes to row 3 and cuts the selection to that row alone.
    QTest::keySequence(f.grid, QKeySequence::SelectAll);
    QCOMPARE(f.selected(), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(f.current(), 2);
    QTest::keyClick(f.grid, Qt::Key_Down);
    QCOMPARE(f.selected(), QList<qint64>{3});
}

void TestCurriculumRows::deleteSelectedAsksOnce_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("question");
    // Row 1 is not among these two, so its stream stays untouched throughout; the second case is
    // the one where the stream has to go and come back with its row.
    QTest::newRow("two") << QList<qint64>{2, 4} << u"Удалить 2 строки?"_s;
    QTest::newRow("all four, a stream's row among them")
            << QList<qint64>{1, 2, 3, 4} << u"Удалить 4 строки?"_s;
}

// Refused, nothing goes; accepted, the rows go in one step, which undo brings back with their
// keys and streams, and redo takes away again.
void TestCurriculumRows::deleteSelectedAsksOnce()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, question);

    Fixture f;
    // For ids 2 and 4: the click selects 2, the loop's Ctrl click takes 2 out again and adds 4,
    // and the Ctrl click after the loop puts 2 back. All the rows are then selected, with the
    // first of them clicked last.
    f.clickRow(ids.constFirst());
    for (qint64 id : ids)
        f.clickRow(id, Qt::ControlModifier);
    f.clickRow(ids.constFirst(), Qt::ControlModifier); // out and in again
    QCOMPARE(f.selected(), ids);
    {
        // The list {false} refuses the question. The recorder in the next block is given no
        // answers and lets the delete through. Each lives in its own block, so that its texts hold
        // the one question asked there.
        MessageRecorder messages({false});
        QTest::keyClick(f.grid, Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{question});
    }
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4}));
    // The rows expected to survive, worked out once, as the table and the dataset are compared
    // with them after the delete and again after the redo.
    QList<qint64> left{1, 2, 3, 4};
    for (qint64 id : ids)
        left.removeOne(id);
    {
        MessageRecorder messages;
        QTest::mouseClick(child<QPushButton>(*f.window, "deleteButton"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{question});
    }
    QCOMPARE(f.storedIds(), left);
    QCOMPARE(f.shownIds(), left);

    // Stands over both the undo and the redo: neither may ask or report anything, which the empty
    // list at the end checks.
    MessageRecorder none;
    f.undo();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(f.shownIds(), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 1"_s), u"2"_s);
    // The links could be back in the table while the dataset still showed no stream, so the field
    // is read at the current record too.
    QCOMPARE(f.module->curriculum.streamGroups->asString().isEmpty(), false);
    f.redo();
    QCOMPARE(f.storedIds(), left);
    QCOMPARE(f.shownIds(), left);
    QCOMPARE(none.texts(), QStringList());
}

// "Применить" writes; Ctrl+Z in the grid writes the earlier values back and the editors show
// them; the menu names the step; Ctrl+Shift+Z writes the change again.
void TestCurriculumRows::postedEditUndoneAndRedone()
{
    // The value goes 36, 40, 36, 40: written, undone, redone. At each turn the table and, after
    // undo and redo, the editor are compared, since one could be right without the other.
    Fixture f;
    MessageRecorder messages;
    f.clickRow(1);
    auto *lectures = child<FieldEdit>(*f.window, "lecturesEdit");
    QVERIFY(!f.menuAction(u"Отменить"_s)->isEnabled());
    lectures->setFocus();
    // Selected first, so that the typed 40 replaces the 36 instead of joining it.
    lectures->selectAll();
    typeText(lectures, u"40"_s);
    QTest::mouseClick(child<QPushButton>(*f.window, "applyButton"), Qt::LeftButton);
    QCOMPARE(f.stored(1, u"Lekcii"_s), u"40"_s);
    QCOMPARE(f.menuAction(u"Отменить"_s)->text(), u"Отменить: изменение строки"_s);
    QVERIFY(f.menuAction(u"Отменить"_s)->isEnabled());

    f.grid->setFocus();
    f.undo();
    QCOMPARE(f.stored(1, u"Lekcii"_s), u"36"_s);
    QCOMPARE(lectures->text(), u"36"_s);
    QCOMPARE(f.current(), 1);
    // The edit was the only step, so after the undo there is nothing further to take back and the
    // step's name has moved to the redo entry.
    QVERIFY(!f.menuAction(u"Отменить"_s)->isEnabled());
    QCOMPARE(f.menuAction(u"Повторить"_s)->text(), u"Повторить: изменение строки"_s);
    // Redone from the menu and not by the key, so that both ways in are tried.
    f.menuAction(u"Повторить"_s)->trigger();
    QCOMPARE(f.stored(1, u"Lekcii"_s), u"40"_s);
    QCOMPARE(lectures->text(), u"40"_s);
    QCOMPARE(messages.texts(), QStringList());
}

// A typed value not yet written is what Ctrl+Z drops first; the step before it stays.
void TestCurriculumRows::pendingEditIsDroppedFirst()
{
    Fixture f;
    MessageRecorder messages;
    f.clickRow(2);
    // Makes a real step to lie under the pending edit: row 5, a copy of row 2 with its 10
    // lectures, on which the cursor then stands.
    f.window->findChild<QAction *>(u"duplicateAction"_s)->trigger();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    auto *lectures = child<FieldEdit>(*f.window, "lecturesEdit");
    lectures->setFocus();
    lectures->selectAll();
    typeText(lectures, u"77"_s);
    QVERIFY(f.window->hasPendingEdit());
    f.grid->setFocus();
    // Drops only the typed 77. The editor returns to the copied 10 and row 5 stays, so the
    // duplicate has not been undone yet.
    f.undo();
    QVERIFY(!f.window->hasPendingEdit());
    QCOMPARE(lectures->text(), u"10"_s);
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    // So is a new row, even one nothing was typed into.
    QTest::mouseClick(child<QPushButton>(*f.window, "addButton"), Qt::LeftButton);
    QCOMPARE(f.plan->state(), DatasetState::Insert);
    f.undo();
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    // With nothing pending any more, the same key now reaches the duplicate and takes row 5 away.
    f.undo();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(messages.texts(), QStringList());
}

// A copy of every column but the key, with the stream; the cursor on the copy.
void TestCurriculumRows::duplicateCopiesTheRowWithItsStream()
{
    Fixture f;
    MessageRecorder messages;
    f.clickRow(1);
    QTest::mouseClick(child<QPushButton>(*f.window, "duplicateButton"), Qt::LeftButton);
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(f.current(), 5);
    QCOMPARE(f.shownIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    // Every column but the key is listed, Needs_review included, so a copy that lost one of them
    // shows as a difference between the two joined texts.
    const QStringList columns{u"Semestr"_s,    u"ID_spec"_s,     u"ID_grupi"_s, u"ID_discip"_s,
                              u"ID_prepoda"_s, u"Lekcii"_s,      u"Praktika"_s, u"Lab_rab"_s,
                              u"Samost_rab"_s, u"Forma_kontr"_s, u"Kurs_rab"_s, u"Forma_obuch"_s,
                              u"ID_year"_s,    u"Needs_review"_s};
    QCOMPARE(f.stored(5, columns), f.stored(1, columns));
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 5 AND ID_grupi "
                         "IN (1, 3)"_s),
             u"2"_s);
    QCOMPARE(child<QLabel>(*f.window, "streamLabel")->text(), u"Поток: ИС-21, ПИ-21"_s);
    f.undo();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4}));
    // The copy's stream links must go with it, or they would refer to a row that no longer exists.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 5"_s), u"0"_s);
    QCOMPARE(messages.texts(), QStringList());
}

void TestCurriculumRows::fieldSetOnSelectedRows_data()
{
    // The last id becomes the current row. An empty message means the change is accepted and
    // `stored` is what each row then holds; otherwise the rows must keep what they had.
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");

    QTest::newRow("teacher") << QList<qint64>{1, 2, 4} << u"Преподаватель"_s
                             << u"Петрова Анна Сергеевна"_s << u"ID_prepoda"_s << u"2"_s
                             << QString();
    QTest::newRow("semester") << QList<qint64>{2, 3} << u"Семестр"_s << u"7"_s << u"Semestr"_s
                              << u"7"_s << QString();
    QTest::newRow("assessment") << QList<qint64>{1, 3} << u"Форма контроля"_s
                                << u"Зачет с оценкой"_s << u"Forma_kontr"_s << u"Зачет с оценкой"_s
                                << QString();
    // The current row is 2, of group ИС-21, so the dialog's list of groups holds ИС-22, whose key
    // is 2.
    QTest::newRow("group of the current row's specialty")
            << QList<qint64>{1, 2} << u"Группа"_s << u"ИС-22"_s << u"ID_grupi"_s << u"2"_s
            << QString();
    // The current row is 1, so ИС-22 can be picked, but row 3 belongs to another specialty. The
    // message names row 3, and row 1, which could have taken the group, must stay unchanged as
    // well.
    QTest::newRow("group of another specialty")
            << QList<qint64>{3, 1} << u"Группа"_s << u"ИС-22"_s << u"ID_grupi"_s << QString()
            << u"Группа «ИС-22» не относится к специальности строки «семестр 2, ПИ-21, Базы "
               "данных, Иванов Иван Иванович»: у выбранных строк ничего не изменено."_s;
}

// "Изменить у выбранных…" offers the editors' lists; the rows change in one step, or, refused,
// none of them does.
void TestCurriculumRows::fieldSetOnSelectedRows()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, message);

    Fixture f;
    // For ids 3 and 1: a click on 1, Ctrl on 3, then Ctrl on 1 twice, out and in. The set is whole
    // again and row 1, clicked last, is the current one. The dialog's group list depends on that.
    f.clickRow(ids.constLast());
    for (qint64 id : ids)
        if (id != ids.constLast())
            f.clickRow(id, Qt::ControlModifier);
    f.clickRow(ids.constLast(), Qt::ControlModifier); // the last the current one again
    f.clickRow(ids.constLast(), Qt::ControlModifier);
    QCOMPARE(f.current(), ids.constLast());
    QList<qint64> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(f.selected(), sorted);
    // Kept in the order of ids, one value a row, because the rows may differ from each other
    // before the change and must each get their own value back.
    QStringList before;
    for (qint64 id : ids)
        before.append(f.stored(id, column));

    MessageRecorder messages;
    QString caption;
    // Set up before the action is triggered, since the dialog is modal and the trigger does not
    // come back until it closes. What the dialog showed is carried out in `caption` and checked
    // afterwards.
    ModalRunner choose([&](QWidget *dialog) {
        caption = child<QLabel>(*dialog, "captionLabel")->text();
        saveRendering(*dialog, u"uch_plan-change-selected"_s);
        QVERIFY(pickFromList(child<QComboBox>(*dialog, "fieldChooser"), field));
        QVERIFY(pickFromList(child<QComboBox>(*dialog, "valueChooser"), value));
        QTest::mouseClick(child<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
    });
    f.window->findChild<QAction *>(u"changeSelectedAction"_s)->trigger();
    QVERIFY(choose.ran());
    // The cases select two or three rows, and both numbers take the form «строки»; a case of five
    // would need another word here.
    QVERIFY2(caption.startsWith(u"Выбрано: %1 строки."_s.arg(ids.size())), qPrintable(caption));
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(f.stored(ids.at(i), column), message.isEmpty() ? stored : before.at(i));
    if (!message.isEmpty())
        return;
    QCOMPARE(f.current(), ids.constLast());
    QCOMPARE(f.selected(), sorted); // for the next field to set on them
    // One undo for the whole change: every row is back at its own earlier value, not at a common
    // one.
    f.undo();
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(f.stored(ids.at(i), column), before.at(i));
}

void TestCurriculumRows::pastedRowsAfterAPreview_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QList<qint64>>("added");
    QTest::addColumn<QStringList>("refused");

    // Well formed but for the fifth cell, a teacher nobody is called.
    const QString bad = u"1\tЭкономика\tЭК-21\tМикроэкономика\tНикто\t1\t1\t1\t1\tЗачет\tНет"
                        "\tОчная"_s;
    QTest::newRow("two rows and a refused one")
            << GoodRow + u"\n"_s + bad + u"\n"_s + GoodRow << true << QList<qint64>{5, 6}
            << QStringList{u"2|5 (Преподаватель)|«Никто»: такого названия нет"_s};
    QTest::newRow("cancelled") << GoodRow << false << QList<qint64>() << QStringList();
    QTest::newRow("nothing to add")
            << bad << true << QList<qint64>()
            << QStringList{u"1|5 (Преподаватель)|«Никто»: такого названия нет"_s};
}

// Ctrl+V in the grid: the preview lists the rows to be added and the cells refused; «Добавить»
// adds the rows in one step, the cursor on the first of them.
void TestCurriculumRows::pastedRowsAfterAPreview()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, accept);
    QFETCH(QList<qint64>, added);
    QFETCH(QStringList, refused);

    Fixture f;
    MessageRecorder messages;
    QApplication::clipboard()->setText(clipboard);
    // Begins at a value no table can have, so a preview that never filled it in cannot pass for
    // one that listed nothing.
    int rowsListed = -1;
    QStringList refusals;
    bool canAdd = false;
    ModalRunner preview([&](QWidget *dialog) {
        rowsListed = child<QTableWidget>(*dialog, "addedRows")->rowCount();
        saveRendering(*dialog, u"uch_plan-paste-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // Looked for with findChild because the dialog has this table only when some cell was
        // refused; a null pointer here simply leaves the list empty.
        if (auto *cells = dialog->findChild<QTableWidget *>(u"refusedCells"_s)) {
            for (int r = 0; r < cells->rowCount(); ++r)
                refusals.append(cells->item(r, 0)->text() + u'|' + cells->item(r, 1)->text() + u'|'
                                + cells->item(r, 2)->text());
        }
        auto *ok = child<QPushButton>(*dialog, "okButton");
        // When nothing can be added the button is disabled and a click on it would leave the modal
        // dialog open, so the dialog is closed with the other button.
        canAdd = ok->isEnabled();
        QTest::mouseClick(
                child<QPushButton>(*dialog, accept && canAdd ? "okButton" : "cancelButton"),
                Qt::LeftButton);
    });
    QTest::keySequence(f.grid, QKeySequence::Paste);
    QVERIFY(preview.ran());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(refusals, refused);
    // The cancelled case adds nothing but still lists its one good line, hence the 1. The others
    // list what they add: 2, or 0 with the button disabled.
    const int listed = accept ? int(added.size()) : 1;
    QCOMPARE(rowsListed, listed);
    QCOMPARE(canAdd, listed > 0);
    QCOMPARE(f.storedIds(), QList<qint64>({1, 2, 3, 4}) + added);
    if (added.isEmpty())
        return;
    QCOMPARE(f.current(), added.constFirst());
    // Samost_rab and Forma_kontr come from the pasted cells; the year does not, as the sheet has
    // no cell for it, and still has to be filled in.
    QCOMPARE(f.stored(added.constFirst(), {u"Samost_rab"_s, u"Forma_kontr"_s, u"ID_year"_s}),
             u"40 Зачет 1"_s);
    f.undo();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4}));
    f.redo();
    QCOMPARE(f.storedIds(), QList<qint64>({1, 2, 3, 4}) + added);
}

// Rows the grid copies (Ctrl+C) paste back as they are: the grid's columns are the sheet's.
void TestCurriculumRows::copiedRowsPasteBack()
{
    Fixture f;
    MessageRecorder messages;
    f.clickRow(2);
    f.clickRow(4, Qt::ControlModifier);
    QTest::keySequence(f.grid, QKeySequence::Copy);
    // Row 2 is of Программирование, so this name can only come from row 4: both selected rows were
    // copied.
    QVERIFY(QApplication::clipboard()->text().contains(u"Микроэкономика"_s));
    int listed = -1;
    // Starts as true so that only a preview that really ran can clear it.
    bool refusals = true;
    ModalRunner preview([&](QWidget *dialog) {
        listed = child<QTableWidget>(*dialog, "addedRows")->rowCount();
        refusals = dialog->findChild<QTableWidget *>(u"refusedCells"_s) != nullptr;
        QTest::mouseClick(child<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
    });
    QTest::keySequence(f.grid, QKeySequence::Paste);
    QVERIFY(preview.ran());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(listed, 2);
    QVERIFY(!refusals);
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    // The year is compared too, although the sheet does not carry it. Needs_review is left out,
    // unlike in the comparison for a duplicate.
    const QStringList columns{u"Semestr"_s,    u"ID_spec"_s,     u"ID_grupi"_s, u"ID_discip"_s,
                              u"ID_prepoda"_s, u"Lekcii"_s,      u"Praktika"_s, u"Lab_rab"_s,
                              u"Samost_rab"_s, u"Forma_kontr"_s, u"Kurs_rab"_s, u"Forma_obuch"_s,
                              u"ID_year"_s};
    // The copies keep the order of the rows they came from: 2 gives 5 and 4 gives 6.
    QCOMPARE(f.stored(5, columns), f.stored(2, columns));
    QCOMPARE(f.stored(6, columns), f.stored(4, columns));
}

// Another user (another connection: on the server, another client) changed the row: the undo
// says which row and writes nothing.
void TestCurriculumRows::undoRefusedAfterAnotherUsersChange()
{
    Fixture f;
    MessageRecorder messages;
    f.clickRow(2);
    auto *lectures = child<FieldEdit>(*f.window, "lecturesEdit");
    lectures->setFocus();
    lectures->selectAll();
    typeText(lectures, u"12"_s);
    QTest::keyClick(lectures, Qt::Key_Return);
    QCOMPARE(f.stored(2, u"Lekcii"_s), u"12"_s);
    // Changes a column the step did not touch. The undo would write only Lekcii back in effect,
    // yet it is refused, so any change to the row since the step counts.
    f.db.exec(u"UPDATE Uch_plan SET Praktika = 9 WHERE ID = 2"_s);
    f.grid->setFocus();
    f.undo();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
    QVERIFY2(messages.last().text.startsWith(
                     u"Строку учебного плана «семестр 1, ИС-21, Программирование, Петрова Анна "
                     "Сергеевна» изменил или удалил другой пользователь."_s),
             qPrintable(messages.last().text));
    // Both values stand: the window's own 12 was not taken back and the other user's 9 was not
    // overwritten.
    QCOMPARE(f.stored(2, {u"Lekcii"_s, u"Praktika"_s}), u"12 9"_s);
    // A refused undo does not use the step up; it is still offered.
    QVERIFY(f.menuAction(u"Отменить"_s)->isEnabled());
}

void TestCurriculumRows::reopenedWindowStartsWithoutSteps()
{
    Fixture f;
    MessageRecorder messages;
    f.clickRow(3);
    f.window->findChild<QAction *>(u"duplicateAction"_s)->trigger();
    QVERIFY(f.menuAction(u"Отменить"_s)->isEnabled());
    // The same window object is closed and shown again. Its steps are forgotten, but what they
    // wrote remains: row 5 is still there at the end, and Ctrl+Z does nothing and says nothing.
    f.window->close();
    QVERIFY(showActive(*f.window));
    QVERIFY(!f.menuAction(u"Отменить"_s)->isEnabled());
    f.grid->setFocus();
    f.undo();
    QCOMPARE(f.storedIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(messages.texts(), QStringList());
}

// Makes a QApplication, which the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestCurriculumRows)
#include "tst_curriculum_rows.moc"
