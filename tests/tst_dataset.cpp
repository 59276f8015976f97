/*
 * Exercises the dataset layer without a window: cursor and editing states, writes, lookups,
 * sorting, filtering, LIKE, conflicts and calculated fields. A typical test fills a fresh
 * TestDatabase, opens a module on it, drives a dataset and then compares two views, what the
 * dataset shows and what db reads from the table. Statements run through db go past the module's
 * datasets, and so play the part of another user. The tests of calculated fields use
 * CalculatedPlan instead of the module, so that they can set hooks of their own and count how
 * often these run.
 */
#include "TestDatabase.h"

#include "data/datasets/Connection.h"
#include "data/engines/Like.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

// Dataset semantics over a small database: editing states, settling of pending rows, master and
// detail, lookups, sort, parameters, concurrent changes and references.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    // Texts in the tests depend on it, such as the date shown as "5 апреля 1980 г.", so it is set
    // before the first dataset is made.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void editingSequences_data();
    void editingSequences();
    void deleteRecordsAllOrNone_data();
    void deleteRecordsAllOrNone();
    void editOnEmptyAppendsAndDeleteOnEmptyFails();
    void postIsWrittenAtOnce();
    void detailFollowsMaster();
    void detailSettlesPendingRowWhenMasterMoves_data();
    void detailSettlesPendingRowWhenMasterMoves();
    void lookups();
    void lookupsSeeWholeTableAndWholeText();
    void sortKeepsRowAndIsDroppedByReopen();
    void badSortChangesNothing();
    void sortByDerivedFieldsOrdersByTheirValues_data();
    void sortByDerivedFieldsOrdersByTheirValues();
    void rowFilterPresentsWhatItAccepts();
    void sortIsAStableSortByEachKey_data();
    void sortIsAStableSortByEachKey();
    void parametersAreBoundNotPasted_data();
    void parametersAreBoundNotPasted();
    void likeMatchesAsItsWildcardsSay_data();
    void likeMatchesAsItsWildcardsSay();
    void changedByAnotherUserIsReported();
    void writerWaitsForAnotherProcessesLock();
    void deletingRowInUseIsRefused_data();
    void deletingRowInUseIsRefused();
    void fieldConversions_data();
    void fieldConversions();
    void openRefusesBadFiles_data();
    void openRefusesBadFiles();
    void hookReadsTheRowItCalculates_data();
    void hookReadsTheRowItCalculates();
    void hookRefusesWhatIsNotItsOwn_data();
    void hookRefusesWhatIsNotItsOwn();
    void calculatedRowsAreKeptUntilTheirInputsChange();
    void sumsAddUpWhatValueAtReads_data();
    void sumsAddUpWhatValueAtReads();
};

// Each step is one letter: a append, e edit, w write a name, p post, c cancel, d delete,
// n next, f first, s sort by name.
void TestDataset::editingSequences_data()
{
    // rowsInFile counts the stored rows and rowCount those the dataset presents, a pending new row
    // among them. While a row is being added they differ by one: 4 stored, 5 presented. recNo
    // starts from 0, so a new row after four others is at 4.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("rowsInFile");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("currentName");

    const int browse = int(DatasetState::Browse), edit = int(DatasetState::Edit),
              insert = int(DatasetState::Insert);
    const QString none, philosophy = u"Философия"_qs, graphs = u"Теория графов"_qs;
    // Four disciplines in key order, the cursor on the last one, which no curriculum row uses.
    QTest::newRow("append") << u"a"_qs << insert << false << 4 << 5 << 4 << none;
    QTest::newRow("append, write") << u"aw"_qs << insert << true << 4 << 5 << 4 << graphs;
    QTest::newRow("append, write, post") << u"awp"_qs << browse << false << 5 << 5 << 4 << graphs;
    QTest::newRow("append, cancel") << u"ac"_qs << browse << false << 4 << 4 << 3 << philosophy;
    QTest::newRow("append, append: unmodified row is dropped")
            << u"aa"_qs << insert << false << 4 << 5 << 4 << none;
    QTest::newRow("append, write, append: modified row is posted")
            << u"awa"_qs << insert << false << 5 << 6 << 5 << none;
    QTest::newRow("append, first: unmodified row is dropped")
            << u"af"_qs << browse << false << 4 << 4 << 0 << u"Базы данных"_qs;
    QTest::newRow("append, write, first: modified row is posted")
            << u"awf"_qs << browse << false << 5 << 5 << 0 << u"Базы данных"_qs;
    QTest::newRow("append, delete cancels")
            << u"ad"_qs << browse << false << 4 << 4 << 3 << philosophy;
    QTest::newRow("edit") << u"e"_qs << edit << false << 4 << 4 << 3 << philosophy;
    QTest::newRow("edit, next: nothing posted")
            << u"en"_qs << browse << false << 4 << 4 << 3 << philosophy;
    QTest::newRow("edit, write, next: posted")
            << u"ewn"_qs << browse << false << 4 << 4 << 3 << graphs;
    QTest::newRow("edit, write, cancel")
            << u"ewc"_qs << browse << false << 4 << 4 << 3 << philosophy;
    // Deleting the last row moves the cursor onto the new last one.
    QTest::newRow("edit, write, delete")
            << u"ewd"_qs << browse << false << 3 << 3 << 2 << u"Микроэкономика"_qs;
    QTest::newRow("delete") << u"d"_qs << browse << false << 3 << 3 << 2 << u"Микроэкономика"_qs;
    // Sorted by name, the edited row ("Теория графов") and "Философия" are both the last.
    QTest::newRow("edit, write, sort: posted first")
            << u"ews"_qs << browse << false << 4 << 4 << 3 << graphs;
    QTest::newRow("append, sort: dropped first")
            << u"as"_qs << browse << false << 4 << 4 << 3 << philosophy;
}

void TestDataset::editingSequences()
{
    QFETCH(QString, steps);
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'Философия')"_qs);
    auto module = db.openModule();
    Dataset *d = module->disciplines.dataset;
    Field *name = module->disciplines.name;
    // Every sequence starts from row number 3, the fourth discipline. A step to the next row has
    // nowhere to go from there, which is how "edit, next" shows that the edit ends even when the
    // cursor cannot move.
    d->last();
    // Letters without a case here are passed over silently, so a new step needs its own case as
    // well as a mention in the list of letters.
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case 'a':
            d->append();
            break;
        case 'e':
            d->edit();
            break;
        case 'w':
            name->setText(u"Теория графов"_qs);
            break;
        case 'p':
            d->post();
            break;
        case 'c':
            d->cancel();
            break;
        case 'd':
            d->deleteRecord();
            break;
        case 'n':
            d->next();
            break;
        case 'f':
            d->first();
            break;
        case 's':
            d->setSort(u"Name_discip ASC"_qs);
            break;
        }
    }
    QTEST(int(d->state()), "state");
    QTEST(d->isModified(), "modified");
    // Counted in the table, apart from the dataset: it tells a row that was really posted from one
    // that is only shown.
    QTEST(int(db.count(u"Disciplins"_qs)), "rowsInFile");
    QTEST(d->rowCount(), "rowCount");
    QTEST(d->recNo(), "recNo");
    QTEST(name->asString(), "currentName");
    // The current name would read the same whether the text was written or merely still held, so
    // for this sequence the table is asked as well.
    if (steps == u"ewn")
        QCOMPARE(db.scalar(u"SELECT Name_discip FROM Disciplins WHERE ID_discip = 4"_qs),
                 u"Теория графов"_qs);
    if (steps == u"ewc")
        QCOMPARE(name->asString(), u"Философия"_qs);
}

void TestDataset::editOnEmptyAppendsAndDeleteOnEmptyFails()
{
    // Only the schema, no reference data, so the faculties are empty.
    TestDatabase db;
    auto module = db.openModule();
    Dataset *d = module->faculties.dataset;
    QVERIFY(d->isEmpty());
    try {
        d->deleteRecord();
        // Reached only if nothing was thrown. It records the failure and leaves the test, so the
        // checks below do not run on a false footing.
        QFAIL("delete on an empty dataset must fail");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), u"Cannot perform this operation on an empty dataset"_qs);
    }
    // With no row to edit, edit() turns into an append: the state is Insert and not Edit, and the
    // new row's fields are null.
    d->edit();
    QCOMPARE(d->state(), DatasetState::Insert);
    QVERIFY(module->faculties.name->isNull());
}

void TestDataset::postIsWrittenAtOnce()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    // The reference data has two faculties, at positions 0 and 1, so the new one gets key 3 and
    // position 2. Its key is assigned on the post, and the later lines rely on it being readable
    // without a reopen.
    module->faculties.dataset->append();
    module->faculties.name->setText(u"Юридический факультет"_qs);
    module->faculties.dataset->post();
    QCOMPARE(db.scalar(u"SELECT Name_fakulteta FROM Fakultets WHERE ID_fakulteta = 3"_qs),
             u"Юридический факультет"_qs);
    // The new key is known at once and the new row stays current.
    QCOMPARE(module->faculties.id->asInteger(), 3);
    QCOMPARE(module->faculties.dataset->recNo(), 2);
    // The lookup of a department shows a name posted a moment ago.
    module->departments.dataset->edit();
    module->departments.facultyId->setAsInteger(3);
    // The lookup finds the faculty by the key set one line earlier in a row that is itself still
    // being edited; neither dataset was reopened in between.
    QCOMPARE(module->departments.facultyName->asString(), u"Юридический факультет"_qs);
}

void TestDataset::detailFollowsMaster()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Dataset *grups = module->groups.dataset;
    QCOMPARE(module->specialties.id->asInteger(), 1);
    QCOMPARE(grups->recordCount(), 2);
    // Moves the detail's cursor off its first row, so that the recNo() of 0 after the master has
    // moved is a real reset and not where it happened to be.
    grups->last();

    // Moving the master is all it takes: no call is made on the groups, and they now hold the
    // single group of specialty 2.
    QVERIFY(module->specialties.dataset->locate(u"ID_spec"_qs, 2));
    QCOMPARE(grups->recordCount(), 1);
    QCOMPARE(grups->recNo(), 0);
    QCOMPARE(module->groups.name->asString(), u"ПИ-21"_qs);

    // A new group takes the specialty's key.
    grups->append();
    QCOMPARE(module->groups.specialtyId->asInteger(), 2);
    module->groups.name->setText(u"ПИ-22"_qs);
    grups->post();
    // The key came from the master and was not set by the test, so the table is asked whether it
    // was written with the row.
    QCOMPARE(db.scalar(u"SELECT ID_spec FROM Grups WHERE Name_grupi = 'ПИ-22'"_qs), u"2"_qs);
    QCOMPARE(grups->recordCount(), 2);

    // A new specialty has no key yet, so it has no groups.
    module->specialties.dataset->append();
    // An empty detail and not the groups of the specialty that was current before. Cancelling the
    // new specialty brings back its predecessor's two groups.
    QCOMPARE(grups->recordCount(), 0);
    module->specialties.dataset->cancel();
    QCOMPARE(grups->recordCount(), 2);
}

void TestDataset::detailSettlesPendingRowWhenMasterMoves_data()
{
    // There are four groups to begin with. Only the appended row with a name makes it five; an
    // edited one is written in place, which is why the test also looks for the new name.
    QTest::addColumn<bool>("appendRow");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("groupsInFile");
    QTest::newRow("new group with a name is posted") << true << true << 5;
    QTest::newRow("new empty group is dropped") << true << false << 4;
    QTest::newRow("edited group is posted") << false << true << 4;
}

void TestDataset::detailSettlesPendingRowWhenMasterMoves()
{
    QFETCH(bool, appendRow);
    QFETCH(bool, write);
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    if (appendRow)
        module->groups.dataset->append();
    else
        module->groups.dataset->edit();
    if (write)
        module->groups.name->setText(u"ИС-23"_qs);
    // Moves the master while the detail has a pending row. The row must be settled before the
    // groups of the next specialty are shown, and it must be written with ID_spec 1, the specialty
    // it was entered under, not with the key of the one moved to.
    module->specialties.dataset->next();
    QCOMPARE(module->groups.dataset->state(), DatasetState::Browse);
    QTEST(int(db.count(u"Grups"_qs)), "groupsInFile");
    if (write)
        QCOMPARE(
                db.scalar(
                        u"SELECT COUNT(*) FROM Grups WHERE Name_grupi = 'ИС-23' AND ID_spec = 1"_qs),
                u"1"_qs);
}

void TestDataset::lookups()
{
    TestDatabase db;
    db.fillReferenceData();
    // Key 99 exists in none of the tables and the discipline is null, which the foreign keys would
    // not let in, so the row is inserted with their checks off.
    db.execWithoutReferences(u"INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, "
                             u"ID_discip,"
                             " ID_prepoda, ID_year) VALUES (5, 3, 99, 99, NULL, 99, 1)"_qs);
    auto module = db.openModule();
    Dataset *plan = module->curriculum.dataset;
    QVERIFY(plan->locate(u"ID"_qs, 1));
    QCOMPARE(module->curriculum.specialtyName->asString(), u"Информационные системы"_qs);
    QCOMPARE(module->curriculum.specialtyCode->asString(), u"09.03.02"_qs);
    QCOMPARE(module->curriculum.groupName->asString(), u"ИС-21"_qs);
    QCOMPARE(module->curriculum.studentCount->value(), QVariant(25));
    QCOMPARE(module->curriculum.teacherName->asString(), u"Иванов Иван Иванович"_qs);
    // The search does not move the looked-into dataset, nor does the group restriction matter.
    QCOMPARE(module->teachers.dataset->recNo(), 0);
    // Specialty 3 has other groups, so the groups dataset no longer presents ИС-21. The curriculum
    // row must name it all the same.
    QVERIFY(module->specialties.dataset->locate(u"ID_spec"_qs, 3));
    QCOMPARE(module->curriculum.groupName->asString(), u"ИС-21"_qs);

    // Dangling and null keys give null; so does a closed looked-into dataset.
    QVERIFY(plan->locate(u"ID"_qs, 5));
    QVERIFY(module->curriculum.specialtyName->isNull());
    QVERIFY(module->curriculum.studentCount->isNull());
    QVERIFY(module->curriculum.disciplineName->isNull());
    // A number read from a row whose lookups found nothing comes out as 0.0 and raises no error.
    QCOMPARE(module->curriculum.examinations->asFloat(), 0.0);
    QVERIFY(plan->locate(u"ID"_qs, 1));
    // Closing the teachers while the row is current: the same field that gave a name earlier now
    // gives null.
    module->teachers.dataset->close();
    QVERIFY(module->curriculum.teacherName->isNull());
    // Other rows can be read without moving the cursor.
    QCOMPARE(plan->displayTextAt(1, module->curriculum.disciplineName), u"Программирование"_qs);
    // Boolean values are shown by their display texts: row 0 has a coursework, row 1 has none. Row
    // 4, added above without a value, shows an empty text, since null is neither yes nor no.
    QCOMPARE(plan->displayTextAt(0, module->curriculum.hasCoursework), u"Да"_qs);
    QCOMPARE(plan->displayTextAt(1, module->curriculum.hasCoursework), u"Нет"_qs);
    QCOMPARE(plan->displayTextAt(4, module->curriculum.hasCoursework), QString());
    QCOMPARE(plan->recNo(), 0);
}

void TestDataset::lookupsSeeWholeTableAndWholeText()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    // A name search narrows Prepods; the curriculum rows still name every teacher.
    Dataset *prepods = module->teachers.dataset;
    // Closed before its query is changed, then opened with the new one. The pattern leaves one
    // teacher of three, and the one named by curriculum row 1 is not that one.
    prepods->close();
    prepods->setSql({u"SELECT * FROM Prepods WHERE FIO LIKE :fio"_qs});
    prepods->setParamValue(u"fio"_qs, u"П%"_qs);
    prepods->open();
    QCOMPARE(prepods->recordCount(), 1);
    QVERIFY(module->curriculum.dataset->locate(u"ID"_qs, 1));
    QCOMPARE(module->curriculum.teacherName->asString(), u"Иванов Иван Иванович"_qs);
    // Texts longer than twenty characters are not cut.
    QVERIFY(module->departments.dataset->locate(u"ID_kafedri"_qs, 1));
    // Far longer than twenty characters, and so is the faculty's name after it; each is compared
    // whole, which a shortened lookup text would fail.
    QCOMPARE(module->specialties.departmentName->asString(),
             u"Кафедра информационных систем и технологий"_qs);
    QCOMPARE(module->departments.facultyName->asString(),
             u"Факультет информационных технологий"_qs);
}

void TestDataset::sortKeepsRowAndIsDroppedByReopen()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Dataset *prepods = module->teachers.dataset;
    prepods->next(); // Петрова
    // By position her row goes from place 1 to place 2, and the cursor goes with it: the record
    // stays current, not the place.
    prepods->setSort(u"Doljnost ASC"_qs);
    QCOMPARE(module->teachers.fullName->asString(), u"Петрова Анна Сергеевна"_qs);
    QCOMPARE(prepods->recNo(), 2); // Доцент, Профессор, Ст. преподаватель
    QCOMPARE(prepods->displayTextAt(0, module->teachers.position), u"Доцент"_qs);
    prepods->setSort(u"FIO DESC"_qs);
    QCOMPARE(prepods->displayTextAt(0, module->teachers.fullName), u"Сидоров Пётр Алексеевич"_qs);
    // A reopen reads the rows anew, in the query's order and with no sort, and puts the cursor on
    // the first of them.
    prepods->close();
    prepods->open();
    QVERIFY(prepods->sort().isEmpty());
    QCOMPARE(module->teachers.fullName->asString(), u"Иванов Иван Иванович"_qs);
}

void TestDataset::badSortChangesNothing()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    module->teachers.dataset->setSort(u"FIO DESC"_qs);
    // The field name is not known, so the call throws. The sort set before must still be reported:
    // a failed request replaces nothing.
    QVERIFY_THROWS_EXCEPTION(DataError, module->teachers.dataset->setSort(u"Nonexistent ASC"_qs));
    QCOMPARE(module->teachers.dataset->sort(), u"FIO DESC"_qs);
}

void TestDataset::sortByDerivedFieldsOrdersByTheirValues_data()
{
    // The keys expected in order. An empty list means that the test checks the totals to be
    // descending instead of comparing ids.
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("ids");
    // "Информационные системы" < "Прикладная информатика" < "Экономика" by the alphabet, unlike
    // their keys' order; rows of one specialty keep their order.
    QTest::newRow("lookup text") << u"Spec ASC"_qs << QList<int>{1, 2, 3, 4};
    // Descending turns the specialties round but not the rows within one: 1 still comes before 2.
    // Turning the whole ascending list round would give 4, 3, 2, 1.
    QTest::newRow("lookup text, descending") << u"Spec DESC"_qs << QList<int>{4, 3, 1, 2};
    // Rows 3 and 1 have the same teacher, so the second key decides: 72 lectures before 36. Rows 2
    // and 4 follow by their teachers' names.
    QTest::newRow("lookup, then a data field")
            << u"Prepod ASC, Lekcii DESC"_qs << QList<int>{3, 1, 2, 4};
    QTest::newRow("calculated number") << u"Itogo DESC"_qs << QList<int>{};
}

// A lookup or calculated field sorts by its values, derived for every row first, also rows no
// grid has read yet; the cursor stays on its row.
void TestDataset::sortByDerivedFieldsOrdersByTheirValues()
{
    QFETCH(QString, sort);
    QFETCH(QList<int>, ids);

    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Dataset *plan = module->curriculum.dataset;
    plan->close();
    plan->open(); // nothing read of the derived values yet
    // Position 2 holds row 3, which each of the listed sorts moves or could move. The id is
    // remembered, as the position says nothing once the rows are reordered.
    plan->moveTo(2);
    const qint64 current = module->curriculum.id->asInteger();
    plan->setSort(sort);
    QCOMPARE(module->curriculum.id->asInteger(), current);
    QList<int> shown;
    QList<double> totals;
    for (int row = 0; row < plan->rowCount(); ++row) {
        shown.append(plan->valueAt(row, module->curriculum.id).toInt());
        totals.append(plan->valueAt(row, module->curriculum.total).toDouble());
    }
    if (!ids.isEmpty()) {
        QCOMPARE(shown, ids);
        return;
    }
    QList<double> sorted = totals;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    QCOMPARE(totals, sorted);
    // Equal totals would be in descending order whichever way they stood; at least two must differ
    // for the check above to mean anything.
    QVERIFY(sorted.first() > sorted.last());
}

// A row filter presents what it accepts, judged on stored and derived values, keeps the sort and
// the cursor's row when it stays, and goes with a reopen.
void TestDataset::rowFilterPresentsWhatItAccepts()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Dataset *plan = module->curriculum.dataset;
    const CurriculumTable &c = module->curriculum;
    // Sorted before the filter is set, so the filtered rows can be seen to keep this order.
    plan->setSort(u"Lekcii DESC"_qs); // 3, 1, 4, 2
    plan->moveTo(1); // row 1
    QCOMPARE(c.id->asInteger(), 1);
    // By a lookup's text (through its id) and a data value.
    plan->setRowFilter([&c](const RowCells &row) {
        // textId() is negative when the row has no such text, so it is tested before text() is
        // asked. Rows 3 and 1 pass, both of the same teacher and with 72 and 36 lectures; row 4
        // and row 2 have other teachers.
        const int id = row.textId(c.teacherName);
        return id >= 0 && row.text(id).startsWith(u"Иванов") && row.value(c.lectures).toInt() > 0;
    });
    QVERIFY(plan->hasRowFilter());
    QCOMPARE(plan->recordCount(), 2);
    // The count before filtering stays available, so a caller can tell "2 of 4".
    QCOMPARE(plan->recordCountWithoutRowFilter(), 4);
    QCOMPARE(plan->valueAt(0, c.id).toInt(), 3);
    QCOMPARE(plan->valueAt(1, c.id).toInt(), 1);
    QCOMPARE(c.id->asInteger(), 1);
    QCOMPARE(plan->sort(), u"Lekcii DESC"_qs);

    // The cursor's row filtered out: the first row.
    plan->setRowFilter([&c](const RowCells &row) { return row.value(c.id).toInt() >= 3; });
    // The new filter replaces the first and does not narrow it: row 4 is presented, though the
    // first filter had left it out. Row 1 is gone, so the cursor goes to row 3, first by lectures.
    QCOMPARE(plan->recordCount(), 2);
    QCOMPARE(c.id->asInteger(), 3);
    // A pending row is settled first: an untouched new one is dropped.
    plan->append();
    // An empty function takes the filter off. All four rows are back and none was added, as the
    // appended row was never typed into.
    plan->setRowFilter({});
    QCOMPARE(plan->state(), DatasetState::Browse);
    QCOMPARE(plan->recordCount(), 4);
    QCOMPARE(plan->recordCountWithoutRowFilter(), 4);

    // Accepts nothing, which is allowed: the dataset counts as empty and recNo() is -1, though its
    // table still has four rows.
    plan->setRowFilter([](const RowCells &) { return false; });
    QVERIFY(plan->isEmpty());
    QCOMPARE(plan->recNo(), -1);
    plan->close();
    plan->open();
    QVERIFY(!plan->hasRowFilter());
    QCOMPARE(plan->recordCount(), 4);
}

void TestDataset::sortIsAStableSortByEachKey_data()
{
    // Each sort in a list is applied to the order the one before it left, so a list of two tests
    // what happens between sorts and a single text with commas tests several keys in one.
    QTest::addColumn<QStringList>("sorts"); // set one after the other
    const auto sorts = [](std::initializer_list<const char16_t *> list) {
        QStringList result;
        for (const char16_t *sort : list)
            result.append(QString::fromUtf16(sort));
        return result;
    };
    // Small ranges take one way, keys far apart another; both must give a stable sort.
    QTest::newRow("small integers") << sorts({u"n ASC"});
    QTest::newRow("small integers, descending") << sorts({u"n DESC"});
    QTest::newRow("integers far apart") << sorts({u"w ASC"});
    QTest::newRow("integers far apart, descending") << sorts({u"w DESC"});
    QTest::newRow("floats") << sorts({u"f ASC"});
    QTest::newRow("floats, descending") << sorts({u"f DESC"});
    QTest::newRow("texts in alphabetical order, case ignored") << sorts({u"t ASC"});
    QTest::newRow("texts, descending") << sorts({u"t DESC"});
    QTest::newRow("dates") << sorts({u"d ASC"});
    QTest::newRow("booleans, descending") << sorts({u"b DESC"});
    QTest::newRow("two keys") << sorts({u"n ASC, t DESC"});
    QTest::newRow("three keys") << sorts({u"b ASC, w DESC, n ASC"});
    QTest::newRow("a sort over a sorted order keeps it among equals")
            << sorts({u"t ASC", u"n ASC"});
    // Descending over an already descending order must change nothing: a sort that turned rows
    // round would swap the equal ones on the second pass.
    QTest::newRow("the same key again") << sorts({u"f DESC", u"f DESC"});
}

// Whatever the keys, the rows come in the order a stable sort by those keys gives (a null before
// any value, descending the other way round), starting from the order they were in.
void TestDataset::sortIsAStableSortByEachKey()
{
    QFETCH(QStringList, sorts);
    TestDatabase db;
    db.exec(u"CREATE TABLE \"Sorted\" (id INTEGER PRIMARY KEY, n INTEGER, w BIGINT, f DOUBLE "
            u"PRECISION,"
            " t TEXT, d TEXT, b INTEGER)"_qs);
    // The two limits of qint64 are here on purpose: the distance between them does not fit in the
    // type, so an order worked out by subtracting would go wrong.
    const qint64 wide[]
            = {std::numeric_limits<qint64>::min(), -5000000000000, -1, 0, 3, 4000000000000000,
               std::numeric_limits<qint64>::max()};
    // -0.0 and 0.0 are equal as numbers, so rows with either must stay in the order they were in.
    const char *reals[] = {"-1e300", "-2.5", "-0.0", "0.0", "1.5", "2.5", "1e300"};
    // Pairs that differ only in case, such as "б" and "Б", count as equal under the
    // case-insensitive collator, and their rows must therefore keep their order.
    const char *texts[] = {"б", "Б", "а", "А", "ё", "е", "Ж", "аб"};
    const char *dates[] = {"2020-01-01", "1999-12-31", "2020-01-02", "1812-09-07"};
    for (int i = 0; i < 60; ++i) {
        // Makes every n-th value null, beginning with the first. For the column n that is i = 0,
        // 11, 22 and so on. The columns have different periods, so nulls meet other values as well
        // as each other.
        auto orNull = [i](int every, const QString &value) {
            return i % every == 0 ? u"NULL"_qs : value;
        };
        // The multipliers scatter the values in a repeatable way: for n, i * 7 % 5 runs 0, 2, 4,
        // 1, 3 and starts again. Each value comes up many times in 60 rows, so there are plenty of
        // equal keys for stability to matter.
        db.exec(u"INSERT INTO \"Sorted\" VALUES (%1, %2, %3, %4, %5, %6, %7)"_qs.arg(i + 1).arg(
                orNull(11, QString::number(i * 7 % 5)),
                orNull(13, QString::number(wide[i * 3 % 7])),
                orNull(9, QString::fromLatin1(reals[i * 5 % 7])),
                orNull(10, u"'%1'"_qs.arg(QString::fromUtf8(texts[i * 3 % 8]))),
                orNull(7, u"'%1'"_qs.arg(QString::fromLatin1(dates[i % 4]))),
                orNull(3, QString::number(i % 2))));
    }
    Connection connection;
    connection.setLocation(db.location());
    connection.open();
    Dataset sorted(&connection, u"Sorted"_qs);
    sorted.setTableName(u"Sorted"_qs);
    Field *id = sorted.addDataField(u"id"_qs, FieldType::AutoNumber);
    sorted.addDataField(u"n"_qs, FieldType::Integer);
    // Widened to the whole of qint64, since the column holds both of its limits.
    sorted.addDataField(u"w"_qs, FieldType::Integer)
            ->setRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    sorted.addDataField(u"f"_qs, FieldType::Float);
    sorted.addDataField(u"t"_qs, FieldType::Text, 10);
    sorted.addDataField(u"d"_qs, FieldType::Date);
    sorted.addDataField(u"b"_qs, FieldType::Boolean);
    sorted.open();
    // Every generated cell must have been read as its field's type; a cell that was not would
    // leave the sort less to compare than the test believes.
    QVERIFY(connection.unreadableCells().isEmpty());

    // The rows as the dataset presents them, and the same rows sorted here.
    QList<int> rows;
    // The reference order, as indexes into the unsorted rows. It is kept from one sort to the
    // next, like the dataset's own order, so that a second sort starts from the result of the
    // first.
    for (int row = 0; row < sorted.rowCount(); ++row)
        rows.append(row);
    // Copied out before the first sort. Afterwards valueAt() answers for the new positions, while
    // the indexes in `rows` refer to these.
    QList<QVariantList> values;
    for (int row = 0; row < sorted.rowCount(); ++row) {
        QVariantList rowValues;
        for (const auto &field : sorted.fields())
            rowValues.append(sorted.valueAt(row, field.get()));
        values.append(rowValues);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const QString &sort : std::as_const(sorts)) {
        sorted.setSort(sort);
        // A stable sort by each key, the last key first, is a stable sort by all keys.
        const QStringList keys = sort.split(u',');
        for (qsizetype k = keys.size() - 1; k >= 0; --k) {
            const QStringList words = keys.at(k).simplified().split(u' ');
            // Field names and columns are matched through the field's index, the same by which the
            // copied values were collected.
            const int column = sorted.findField(words.at(0))->index();
            const bool descending = words.at(1) == u"DESC";
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const QVariant &x = values.at(a).at(column);
                const QVariant &y = values.at(b).at(column);
                int cmp = 0;
                // Two nulls are equal and a null is below any value. This has to be settled first,
                // as the comparisons further down need two real values.
                if (!x.isValid() || !y.isValid())
                    cmp = x.isValid() == y.isValid() ? 0 : (x.isValid() ? 1 : -1);
                else if (x.typeId() == QMetaType::QString)
                    cmp = collator.compare(x.toString(), y.toString());
                else
                    cmp = QVariant::compare(x, y) == QPartialOrdering::Less
                            ? -1
                            : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
                // Descending changes the sign of the comparison and does not turn the result
                // round, so equal rows keep their order in both directions; nulls come last.
                return descending ? cmp > 0 : cmp < 0;
            });
        }
        // The rows are compared by id and not by their sorted values. Two equal values in the
        // wrong order would look right by value, and only the ids show it.
        QList<qint64> expected, actual;
        for (int i = 0; i < rows.size(); ++i) {
            expected.append(values.at(rows.at(i)).at(id->index()).toLongLong());
            actual.append(sorted.valueAt(i, id).toLongLong());
        }
        QCOMPARE(actual, expected);
    }
}

void TestDataset::parametersAreBoundNotPasted_data()
{
    // The pattern given as the parameter and the names expected, in the order of the table.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("lower-case Cyrillic") << u"ив%"_qs << QStringList{u"Иванов Иван Иванович"_qs};
    QTest::newRow("upper-case Cyrillic") << u"ПЕТ%"_qs << QStringList{u"Петрова Анна Сергеевна"_qs};
    QTest::newRow("ё folds with Ё and is one letter with е")
            << u"%ПЁТР%"_qs
            << QStringList{u"Петрова Анна Сергеевна"_qs, u"Сидоров Пётр Алексеевич"_qs};
    QTest::newRow("underscore is one character")
            << u"_етрова%"_qs << QStringList{u"Петрова Анна Сергеевна"_qs};
    QTest::newRow("percent in the middle") << u"и%ич"_qs << QStringList{u"Иванов Иван Иванович"_qs};
    // Were it pasted into the query, the quote would end the text there. Bound, it is only a
    // pattern no name matches; the count of the table's rows at the end of the test shows that
    // nothing else happened.
    QTest::newRow("a quote is just a character")
            << u"'; DROP TABLE Prepods; --%"_qs << QStringList{};
    QTest::newRow("empty pattern matches every name")
            << u"%"_qs
            << QStringList{u"Иванов Иван Иванович"_qs, u"Петрова Анна Сергеевна"_qs,
                           u"Сидоров Пётр Алексеевич"_qs};
}

void TestDataset::parametersAreBoundNotPasted()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, found);
    TestDatabase db;
    db.fillReferenceData();
    // A teacher without a name. LIKE on a null is not true, so this row is in none of the expected
    // lists, not even for "%".
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO) VALUES (4, NULL)"_qs);
    auto module = db.openModule();
    Dataset *prepods = module->teachers.dataset;
    prepods->close();
    // The query is given line by line, with :fio as a named parameter whose value is set
    // separately before the open.
    prepods->setSql({u"SELECT *"_qs, u"FROM Prepods"_qs, u"WHERE FIO LIKE :fio"_qs});
    prepods->setParamValue(u"fio"_qs, pattern);
    prepods->open();
    QStringList names;
    for (prepods->first(); !prepods->eof(); prepods->next())
        names.append(module->teachers.fullName->asString());
    QCOMPARE(names, found);
    QCOMPARE(db.count(u"Prepods"_qs), 4);
}

void TestDataset::likeMatchesAsItsWildcardsSay_data()
{
    QTest::addColumn<QString>("pattern");
    // Each pair asks for at least one character, so eight of them match any name of eight
    // characters or more. With "%ъ" after them most names fail only at the very end, where a
    // matcher that tried every split again would take very long.
    const QString pairs8 = u"%_"_qs.repeated(8);
    const QString pairs16 = u"%_"_qs.repeated(16);
    QTest::newRow("8 pairs, then ъ") << QString(pairs8 + u"%ъ"_qs);
    QTest::newRow("16 pairs, then ъ") << QString(pairs16 + u"%ъ"_qs);
    QTest::newRow("16 pairs") << pairs16;
    QTest::newRow("16 pairs, then %") << QString(pairs16 + u'%');
    QTest::newRow("24 pairs, then ъ") << QString(u"%_"_qs.repeated(24) + u"%ъ"_qs);
    QTest::newRow("% between letters") << u"%о%а%на"_qs;
    QTest::newRow("many % in a row") << u"%%%%%%%%%%%%%%%%%%%%%%%%%ич"_qs;
    QTest::newRow("prefix") << u"пе%"_qs;
    QTest::newRow("suffix") << u"%вна"_qs;
    QTest::newRow("one character, then a run") << u"_е%"_qs;
    QTest::newRow("runs of one character") << u"%а_а%"_qs;
    QTest::newRow("a literal that repeats") << u"%ан%ан%"_qs;
    QTest::newRow("whole name") << u"иванов иван иванович"_qs;
    QTest::newRow("whole name and one more") << u"иванов иван ивановичъ"_qs;
    QTest::newRow("ends in ъ") << u"%ъ"_qs;
    QTest::newRow("only %") << u"%"_qs;
    QTest::newRow("empty") << u""_qs;
    QTest::newRow("all one character") << u"%_%"_qs;
    QTest::newRow("ё") << u"%ё%"_qs;
}

// The connection's LIKE over 28 names, in memory (the dataset's filter) and in the database,
// against a plain table of which ends of the pattern match which ends of the name (letters
// folded, ё and е one letter); and the
// matcher's work stays within a few steps for each pair of a pattern and a name character, however
// many % there are.
void TestDataset::likeMatchesAsItsWildcardsSay()
{
    QFETCH(QString, pattern);
    TestDatabase db;
    db.fillReferenceData();
    // Twenty-five names, with the three of the reference data 28. Among them are names with ё, one
    // whose words end in ъ, and three of one or two letters, shorter than many of the patterns ask
    // for.
    const QStringList more{u"Соколова Анна Петровна"_qs,
                           u"Белов Сергей Николаевич"_qs,
                           u"Кузнецова Ольга Викторовна"_qs,
                           u"Смирнов Алексей Иванович"_qs,
                           u"Попова Мария Александровна"_qs,
                           u"Васильев Дмитрий Олегович"_qs,
                           u"Морозова Елена Юрьевна"_qs,
                           u"Новиков Андрей Павлович"_qs,
                           u"Фёдорова Татьяна Ильинична"_qs,
                           u"Волков Игорь Степанович"_qs,
                           u"Алексеева Наталья Борисовна"_qs,
                           u"Лебедев Роман Аркадьевич"_qs,
                           u"Семенов Илья Фёдорович"_qs,
                           u"Егорова Ксения Львовна"_qs,
                           u"Павлов Артём Денисович"_qs,
                           u"Козлова Вера Григорьевна"_qs,
                           u"Степанов Юрий Маркович"_qs,
                           u"Николаева Дарья Глебовна"_qs,
                           u"Орлов Пётр Ильич"_qs,
                           u"Андреева Зоя Тимуровна"_qs,
                           u"Макаров Лев Ефимович"_qs,
                           u"Подъячевъ Карпъ Сидоровичъ"_qs,
                           u"Ан"_qs,
                           u"а"_qs,
                           u"ъ"_qs};
    QStringList values;
    // Keys from 100 on keep clear of those in the reference data.
    for (qsizetype i = 0; i < more.size(); ++i)
        values.append(u"(%1, '%2')"_qs.arg(100 + i).arg(more.at(i)));
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO) VALUES "_qs + values.join(u", "_qs));
    auto module = db.openModule();
    Dataset *prepods = module->teachers.dataset;
    QCOMPARE(prepods->recordCount(), 28);

    // The reference: whether each end of the pattern matches each end of the name, from the
    // last ones back.
    const auto folded = [](const QString &text) { return text.toCaseFolded().replace(u'ё', u'е'); };
    // tail[i][j] says whether the pattern from i on matches the name from j on. Both ends used up
    // is a match, and everything else follows from cells already filled. "%а" against "а": the
    // letter matches at j = 0, the "%" then covers no character, and tail[0][0] is true.
    const auto matches = [](const QString &p, const QString &t) {
        std::vector<std::vector<bool>> tail(size_t(p.size() + 1),
                                            std::vector<bool>(size_t(t.size() + 1)));
        tail[size_t(p.size())][size_t(t.size())] = true;
        for (qsizetype i = p.size() - 1; i >= 0; --i) {
            // From the end back, because a "%" at j looks at j + 1 of the same row. It starts at
            // the name's end itself, where a "%" can still match nothing but a letter or "_"
            // cannot.
            for (qsizetype j = t.size(); j >= 0; --j) {
                const bool here = j < t.size() && (p.at(i) == u'_' || p.at(i) == t.at(j));
                // A "%" either stops here, going on with the next pattern character, or takes one
                // more character of the name and stays. Anything else must match this character
                // and leave the two rests matching.
                tail[size_t(i)][size_t(j)] = p.at(i) == u'%'
                        ? tail[size_t(i + 1)][size_t(j)]
                                || (j < t.size() && tail[size_t(i)][size_t(j + 1)])
                        : here && tail[size_t(i + 1)][size_t(j + 1)];
            }
        }
        // Converted to a plain bool: an element of vector<bool> is a proxy object, and returned as
        // it is, it would refer to a table that no longer exists.
        return bool(tail[0][0]);
    };
    QStringList expected;
    const QString foldedPattern = Like::fold(pattern);
    // Run over all the rows before a filter is set, so the expected list is drawn from the full 28
    // names.
    for (prepods->first(); !prepods->eof(); prepods->next()) {
        const QString name = module->teachers.fullName->asString();
        const bool match = matches(folded(pattern), folded(name));
        if (match)
            expected.append(name);
        qint64 steps = 0;
        QCOMPARE(Like::matches(foldedPattern, Like::fold(name), QChar(), &steps), match);
        // The bound grows with the product of the two lengths. "%ъ" against a name of 20
        // characters may take (2 + 1) * (20 + 2) = 66 steps. A matcher that tried again for each
        // "%" would break it with the long patterns.
        QVERIFY2(steps <= (pattern.size() + 1) * (name.size() + 2),
                 qPrintable(u"%1 steps for «%2»"_qs.arg(steps).arg(name)));
    }
    const auto names = [&] {
        QStringList found;
        for (prepods->first(); !prepods->eof(); prepods->next())
            found.append(module->teachers.fullName->asString());
        return found;
    };
    // The first of two ways to the same answer: here the dataset picks out rows it holds, further
    // down the database does it in the query. Both are compared with one expected list.
    prepods->setFilter(module->teachers.fullName, {pattern});
    QCOMPARE(names(), expected);

    prepods->close();
    prepods->setSql({u"SELECT *"_qs, u"FROM Prepods"_qs, u"WHERE FIO LIKE :fio"_qs});
    prepods->setParamValue(u"fio"_qs, pattern);
    prepods->open();
    QCOMPARE(names(), expected);
}

void TestDataset::changedByAnotherUserIsReported()
{
    TestDatabase db;
    db.fillReferenceData();
    // A fourth discipline that no curriculum row refers to, so that its delete can fail only
    // because it is already gone.
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'Философия')"_qs);
    auto module = db.openModule();
    Dataset *d = module->disciplines.dataset;
    // The cursor is on discipline 1, the row changed from outside after the edit has begun and
    // before the post.
    d->edit();
    module->disciplines.name->setText(u"Базы данных и знаний"_qs);
    db.exec(u"UPDATE Disciplins SET Name_discip = 'СУБД' WHERE ID_discip = 1"_qs);
    try {
        d->post();
        QFAIL("the post must fail");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(u"другим пользователем"), qPrintable(e.message()));
    }
    // A refused post gives up nothing: the row is still being edited, the typed name is still in
    // the field, and the table keeps the other user's value.
    QCOMPARE(d->state(), DatasetState::Edit);
    QCOMPARE(module->disciplines.name->asString(), u"Базы данных и знаний"_qs);
    QCOMPARE(db.scalar(u"SELECT Name_discip FROM Disciplins WHERE ID_discip = 1"_qs), u"СУБД"_qs);

    d->cancel();
    db.exec(u"DELETE FROM Disciplins WHERE ID_discip = 4"_qs);
    d->last();
    // The row was already deleted elsewhere, so there is nothing to delete and the call throws.
    // The dataset goes on showing it, hence four rows still.
    QVERIFY_THROWS_EXCEPTION(DataError, d->deleteRecord());
    QCOMPARE(d->recordCount(), 4);
}

void TestDataset::deleteRecordsAllOrNone_data()
{
    QTest::addColumn<QList<QVariant>>("keys"); // Disciplins: 1-3 used by the plan, 4-6 not
    QTest::addColumn<int>("cursorAt"); // the current row's key before
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("currentAfter"); // the current row's name after

    QTest::newRow("the cursor before them stays")
            << QList<QVariant>{4, 6} << 2 << true << u"Программирование"_qs;
    QTest::newRow("the cursor after them stays on its row")
            << QList<QVariant>{4, 5} << 6 << true << u"Риторика"_qs;
    // Row 5 goes and the cursor takes the next row that is left, 6. Row 4, deleted as well, stood
    // before it and plays no part.
    QTest::newRow("the cursor on one: the row after the first")
            << QList<QVariant>{4, 5} << 5 << true << u"Риторика"_qs;
    // No row is left after 6, so the cursor falls back to 4, now the last. The keys are given out
    // of order to show that their order does not matter.
    QTest::newRow("the cursor on the last: the last left")
            << QList<QVariant>{6, 5} << 6 << true << u"Философия"_qs;
    // The refused key stands between two that could go, so a delete row by row would already have
    // removed 4 when it failed. The cursor stays on 4, which must still be there.
    QTest::newRow("a referred row among them: none deleted")
            << QList<QVariant>{4, 1, 5} << 4 << false << u"Философия"_qs;
}

// A delete of several rows is one transaction: all or, when the database refuses one, none.
void TestDataset::deleteRecordsAllOrNone()
{
    QFETCH(QList<QVariant>, keys);
    QFETCH(int, cursorAt);
    QFETCH(bool, deleted);
    QFETCH(QString, currentAfter);

    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'Философия'),"
            " (5, 'Логика'), (6, 'Риторика')"_qs);
    auto module = db.openModule();
    Dataset *d = module->disciplines.dataset;
    QVERIFY(d->locate(u"ID_discip"_qs, cursorAt));
    // Counts how often the dataset announces a change: once for a whole delete and not once a row,
    // and not at all when it is refused.
    int changes = 0;
    connect(d, &Dataset::dataSetChanged, this, [&changes] { ++changes; });
    if (deleted) {
        QCOMPARE(d->deleteRecords(keys), int(keys.size()));
        QCOMPARE(d->recordCount(), 6 - int(keys.size()));
        QCOMPARE(db.count(u"Disciplins"_qs), 6 - int(keys.size()));
        QCOMPARE(changes, 1);
        QCOMPARE(module->disciplines.name->asString(), currentAfter);
        // Each deleted key can no longer be found in the dataset, beyond the counts being right.
        for (const QVariant &key : std::as_const(keys))
            QVERIFY(!d->locate(u"ID_discip"_qs, key));
    } else {
        QVERIFY_THROWS_EXCEPTION(DataError, d->deleteRecords(keys));
        QCOMPARE(d->recordCount(), 6);
        QCOMPARE(db.count(u"Disciplins"_qs), 6);
        QCOMPARE(changes, 0);
        QCOMPARE(module->disciplines.name->asString(), currentAfter);
    }
}

void TestDataset::writerWaitsForAnotherProcessesLock()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    // Another connection holds the write lock for a moment; the post waits for it.
    const std::unique_ptr<Database> other = db.openAnother();
    // Opens a write transaction on a second connection, to stand in the way of the post below.
    other->beginWrite();
    // On a server an open transaction by itself does not keep others from inserting, so the table
    // is locked outright to get the same obstacle.
    if (db.isServer())
        other->exec(u"LOCK TABLE Fakultets IN EXCLUSIVE MODE"_qs);
    // Lets go after 300 milliseconds, from another thread, since this one will be held up in
    // post(). A post that gave up at once would fail well before that.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->commit();
    });
    module->faculties.dataset->append();
    module->faculties.name->setText(u"Физический факультет"_qs);
    // The result is only noted here and checked after the join. A check that failed before it
    // would leave the function with the thread still running, and destroying a std::thread that
    // was not joined ends the program.
    bool posted = true;
    try {
        module->faculties.dataset->post();
    } catch (const DataError &) {
        posted = false;
    }
    release.join();
    QVERIFY(posted);
    QCOMPARE(db.count(u"Fakultets"_qs), 3);
}

void TestDataset::deletingRowInUseIsRefused_data()
{
    // The dataset's name is also its table's, so one text serves to find the one and to count the
    // other.
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("usedBy");
    QTest::newRow("faculty") << u"Fakultets"_qs << u"«Кафедры»"_qs;
    // A row referred to from two tables: the message lists both, in this order.
    QTest::newRow("department") << u"Kafedri"_qs << u"«Специальности», «Преподаватели»"_qs;
    QTest::newRow("specialty") << u"Specials"_qs << u"«Группы», «Учебный план»"_qs;
    QTest::newRow("group") << u"Grups"_qs << u"«Учебный план»"_qs;
    QTest::newRow("discipline") << u"Disciplins"_qs << u"«Учебный план»"_qs;
    QTest::newRow("teacher") << u"Prepods"_qs << u"«Учебный план»"_qs;
}

void TestDataset::deletingRowInUseIsRefused()
{
    QFETCH(QString, dataset);
    QFETCH(QString, usedBy);
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Dataset *d = module->findChild<Dataset *>(dataset);
    // Without the dataset the rest would work on a null pointer, so a misspelt name in the data
    // stops here.
    QVERIFY(d);
    const qint64 before = db.count(dataset);
    try {
        // No row is looked for first: the one current after opening is a row in use in each of the
        // six tables.
        d->deleteRecord();
        QFAIL("the delete must be refused");
    } catch (const DataError &e) {
        QVERIFY2(e.message().startsWith(u"Запись нельзя удалить: она используется в таблице "
                                        + usedBy),
                 qPrintable(e.message()));
    }
    QCOMPARE(db.count(dataset), before);
    // The groups show only those of the current specialty, 2 of the 4 in the table. The other
    // datasets present every row, so for them the two counts agree.
    QCOMPARE(d->recordCount(), int(before > 0 && dataset == u"Grups" ? 2 : before));
}

void TestDataset::fieldConversions_data()
{
    // The field is named by its column, since the name is used both to find the field and to read
    // the stored value back.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << u"Date_rojd"_qs << u"05.04.1980"_qs << u"1980-04-05"_qs
                          << u"5 апреля 1980 г."_qs;
    QTest::newRow("not a calendar date")
            << u"Date_rojd"_qs << u"31.02.1980"_qs << QString() << QString();
    // What an input mask leaves when it is filled in halfway: digits, separators and spaces. Such
    // a text must be refused and not read as some other date or number; the other partly typed
    // cases are alike.
    QTest::newRow("partly typed date")
            << u"Date_rojd"_qs << u"12.0 .    "_qs << QString() << QString();
    QTest::newRow("insurance number keeps its hyphens")
            << u"GPS"_qs << u"123-456-789-01"_qs << u"123-456-789-01"_qs << u"123-456-789-01"_qs;
    QTest::newRow("partly typed insurance number")
            << u"GPS"_qs << u"123-45 -   -  "_qs << QString() << QString();
    QTest::newRow("partly typed taxpayer number")
            << u"INN"_qs << u"1234567     "_qs << QString() << QString();
    QTest::newRow("passport series") << u"Seriya"_qs << u"4510"_qs << u"4510"_qs << u"4510"_qs;
    QTest::newRow("letters in an integer") << u"Seriya"_qs << u"45a"_qs << QString() << QString();
}

void TestDataset::fieldConversions()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    Field *f = module->teachers.dataset->fieldByName(field);
    // Remembered so that a refused text can be shown to have left the old value in place.
    const QString before = f->displayText();
    module->teachers.dataset->edit();
    if (stored.isEmpty()) {
        // The refusal comes at setText() and not at the post: the field keeps its value and the
        // row does not even count as modified.
        QVERIFY_THROWS_EXCEPTION(DataError, f->setText(typed));
        QCOMPARE(f->displayText(), before);
        QVERIFY(!module->teachers.dataset->isModified());
        return;
    }
    f->setText(typed);
    QCOMPARE(f->displayText(), shown);
    module->teachers.dataset->post();
    // Compared as stored and not as shown: the date typed as 05.04.1980 is kept as 1980-04-05. The
    // column's name cannot be bound, so it goes into the text in quotes.
    QCOMPARE(db.scalar(u"SELECT \"%1\" FROM Prepods WHERE ID_prepoda = 1"_qs.arg(field)), stored);
}

void TestDataset::openRefusesBadFiles_data()
{
    // With an empty `sql`, or "-", the content is written out as the file. Any other `sql` is run
    // on a new database with the full schema, to spoil it in one respect.
    QTest::addColumn<QByteArray>("content"); // empty: an SQLite file changed by `sql`
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("random bytes") << QByteArray(4096, 'x') << QString()
                                  << u"не является базой данных"_qs;
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end: 4 bytes, 15 letters and spaces and one more byte make 20.
    QTest::newRow("Access file") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20)
                    + QByteArray(2000, '\0')
                                 << QString() << u"Microsoft Access"_qs;
    // Empty content and "-" leave a file of no bytes at all. An SQLite library would accept that
    // as a new database; here it must be refused.
    QTest::newRow("empty file") << QByteArray() << u"-"_qs << u"не является базой данных"_qs;
    QTest::newRow("missing table")
            << QByteArray() << u"DROP TABLE Uch_plan"_qs << u"нет таблицы «Uch_plan»"_qs;
    QTest::newRow("missing column")
            << QByteArray() << u"ALTER TABLE Grups DROP COLUMN Kolvo_studs"_qs
            << u"нет поля «Kolvo_studs»"_qs;
    QTest::newRow("wrong type")
            << QByteArray()
            << u"DROP TABLE Disciplins; CREATE TABLE Disciplins (ID_discip INTEGER, Name_discip DATE)"_qs
            << u"«Name_discip» таблицы «Disciplins» имеет тип «DATE»"_qs;
}

void TestDataset::openRefusesBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_qs);
    if (sql.isEmpty() || sql == u"-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else {
        // In a block of its own, so the database object is gone before the file's bytes are read
        // for the later comparison.
        SqliteDatabase db;
        db.open(path, SqliteDatabase::OpenMode::Create);
        for (const QString &statement : Schema::createStatements())
            db.exec(statement);
        db.exec(sql);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file as it was before the attempt. A refused open must not change a byte of it, whatever
    // the file is.
    const QByteArray before = file.readAll();
    file.close();

    Connection connection;
    connection.setFileName(path);
    try {
        connection.open();
        QFAIL("open must fail");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // SQLite creates a missing file by default when opening, so besides the error the test makes
    // sure that no file has appeared.
    Connection missing;
    missing.setFileName(dir.filePath(u"nothing.mdb"_qs));
    QVERIFY_THROWS_EXCEPTION(DataError, missing.open());
    QVERIFY(!QFile::exists(dir.filePath(u"nothing.mdb"_qs)));
}

// Curriculum rows in a dataset of the test's own, with a lookup into the groups, two calculated
// fields and whatever calculated-fields hook the test sets.
struct CalculatedPlan
{
    // Fields are declared before the datasets open, and the groups open before the plan, whose
    // lookup reads them.
    explicit CalculatedPlan(const DatabaseLocation &location)
    {
        connection.setLocation(location);
        connection.open();
        groups.setTableName(u"Grups"_qs);
        groups.addDataField(u"ID_grupi"_qs, FieldType::AutoNumber);
        groupStudents = groups.addDataField(u"Kolvo_studs"_qs, FieldType::Integer);
        // The tests never give it a value in its own dataset; it is there as a calculated field of
        // another dataset, which a hook for the plan must not set.
        groupShare = groups.addCalculatedField(u"Share"_qs, FieldType::Float);
        plan.setTableName(u"Uch_plan"_qs);
        // The order matters: the named pointers below are taken from this list by position, 1 to
        // 5, and the comparisons of what a hook reads go through the list in the same order.
        inputs = {plan.addDataField(u"ID"_qs, FieldType::AutoNumber),
                  plan.addDataField(u"ID_grupi"_qs, FieldType::Integer),
                  plan.addDataField(u"Lekcii"_qs, FieldType::Integer),
                  plan.addDataField(u"Forma_obuch"_qs, FieldType::Text, 50),
                  plan.addDataField(u"Kurs_rab"_qs, FieldType::Boolean),
                  plan.addLookupField(u"Kolvo_studs"_qs, FieldType::Integer, 0, &groups,
                                      u"ID_grupi"_qs, u"ID_grupi"_qs, u"Kolvo_studs"_qs)};
        group = inputs.at(1);
        lectures = inputs.at(2);
        studyForm = inputs.at(3);
        hasCoursework = inputs.at(4);
        students = inputs.at(5);
        // A Boolean with display texts, so that its text and its value differ and both readings
        // are put to the test.
        hasCoursework->setDisplayValues(u"Да;Нет"_qs);
        total = plan.addCalculatedField(u"Total"_qs, FieldType::Float);
        label = plan.addCalculatedField(u"Label"_qs, FieldType::Text);
        groups.open();
        plan.open();
    }

    // The order of these members is the order of need, and they are destroyed from the last up:
    // the plan before the groups its lookup points to, and both before the connection they use.
    Connection connection;
    Dataset groups{&connection, u"Grups"_qs};
    Dataset plan{&connection, u"Plan"_qs};
    Field *groupStudents, *groupShare;
    QList<Field *> inputs; // every data and lookup field of plan
    Field *group, *lectures, *studyForm, *hasCoursework, *students, *total, *label;
};

// Reads fields as they read their dataset's active record, in the calculated-fields hook's terms.
struct ActiveRecord
{
    // The same names as RowValues has, so that readEvery() compiles for either. Here text() and
    // asString() come to the same call; in RowValues they are two accessors, and both must agree
    // with the field.
    QVariant value(const Field *field) const { return field->value(); }
    bool isNull(const Field *field) const { return field->isNull(); }
    QString asString(const Field *field) const { return field->asString(); }
    QString text(const Field *field) const { return field->asString(); }
    double asFloat(const Field *field) const { return field->asFloat(); }
    int asInteger(const Field *field) const { return field->asInteger(); }
    bool asBoolean(const Field *field) const { return field->asBoolean(); }
    QDate asDate(const Field *field) const { return field->asDate(); }
};

// Every accessor of every field, through RowValues or ActiveRecord.
template<typename Row>
QVariantList readEvery(const QList<Field *> &fields, const Row &row)
{
    QVariantList seen;
    // Whether the text is null is listed separately, because a null QString and an empty one
    // compare as equal and a difference would go unnoticed.
    for (const Field *field : fields)
        seen << row.value(field) << row.isNull(field) << row.asString(field) << row.text(field)
             << row.text(field).isNull() << row.asFloat(field) << row.asInteger(field)
             << row.asBoolean(field) << row.asDate(field);
    return seen;
}

// Each step is one letter: a append, e edit, w write values into the pending row.
void TestDataset::hookReadsTheRowItCalculates_data()
{
    // `cursor` and `calculated` are positions counted from 0, so 4 and 5 are the two rows the test
    // adds: one with nearly everything null and one whose group does not exist.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("calculated"); // -1: the current row
    QTest::newRow("current row") << 0 << QString() << -1;
    QTest::newRow("another row than the current one") << 0 << QString() << 2;
    QTest::newRow("row of nulls") << 1 << QString() << 4;
    QTest::newRow("dangling group") << 0 << QString() << 5;
    QTest::newRow("row being edited, as read") << 1 << u"e"_qs << -1;
    QTest::newRow("row being edited, as written") << 1 << u"ew"_qs << -1;
    // The pending values belong to row 1 alone. Row 3 must be calculated from what it has stored,
    // though another row is the active one.
    QTest::newRow("stored row while another is edited") << 1 << u"ew"_qs << 3;
    QTest::newRow("new row, untouched") << 0 << u"a"_qs << -1;
    QTest::newRow("new row, written") << 0 << u"aw"_qs << -1;
}

void TestDataset::hookReadsTheRowItCalculates()
{
    QFETCH(int, cursor);
    QFETCH(QString, steps);
    QFETCH(int, calculated);
    TestDatabase db;
    db.fillReferenceData();
    // Inserted with the reference checks off, as group 99 does not exist.
    db.execWithoutReferences(u"INSERT INTO Uch_plan (ID, ID_year) VALUES (5, 1);"
                             u"INSERT INTO Uch_plan (ID, ID_grupi, Lekcii, Kurs_rab, ID_year)"
                             u" VALUES (6, 99, -4, 0, 1)"_qs);
    CalculatedPlan f(db.location());
    QVariantList seen;
    int runs = 0;
    // Sets nothing and only records what it was given, every accessor of every input. Counting the
    // runs makes sure that what was seen comes from the one row asked for.
    f.plan.setOnCalcFields([&](const RowValues &in, CalculatedValues &) {
        ++runs;
        seen = readEvery(f.inputs, in);
    });

    f.plan.moveTo(cursor);
    if (steps.contains(u'a'))
        f.plan.append();
    if (steps.contains(u'e'))
        f.plan.edit();
    if (steps.contains(u'w')) {
        f.group->setAsInteger(3);
        f.lectures->setAsInteger(7);
        // A null among the written values, so the hook has to see the cleared field and not the
        // text stored before.
        f.studyForm->clear();
        f.hasCoursework->setValue(true);
    }
    // Taken after the steps, since an append has moved the cursor to the new row.
    const int current = f.plan.recNo();
    const int row = calculated < 0 ? current : calculated;
    // The value itself is of no interest; asking for a calculated field is what makes the hook
    // run.
    f.plan.valueAt(row, f.total);
    QCOMPARE(runs, 1);
    QCOMPARE(f.plan.recNo(), current); // calculating moves no cursor

    // What the fields give with that row as the active record.
    if (row != f.plan.recNo()) {
        // Cancelled before moving, because leaving a modified row would post it and so change the
        // data being compared. When the calculated row is the current one neither is done: the
        // pending values are what the fields should give.
        f.plan.cancel();
        f.plan.moveTo(row);
    }
    QCOMPARE(seen, readEvery(f.inputs, ActiveRecord()));
}

void TestDataset::hookRefusesWhatIsNotItsOwn_data()
{
    // The messages name a field by its dataset and field names run together, as in "PlanTotal",
    // and are compared whole.
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("message");
    QTest::newRow("reading a calculated field")
            << u"read calculated"_qs
            << u"Поле «PlanTotal» нельзя прочитать при вычислении полей набора данных «Plan»"_qs;
    QTest::newRow("reading a field of another dataset")
            << u"read other"_qs
            << u"Поле «GrupsKolvo_studs» нельзя прочитать при вычислении полей набора данных "
               u"«Plan»"_qs;
    QTest::newRow("setting a data field")
            << u"set data"_qs << u"Поле «PlanLekcii» не вычисляется в наборе данных «Plan»"_qs;
    QTest::newRow("setting a lookup field")
            << u"set lookup"_qs
            << u"Поле «PlanKolvo_studs» не вычисляется в наборе данных «Plan»"_qs;
    QTest::newRow("setting a calculated field of another dataset")
            << u"set other"_qs << u"Поле «GrupsShare» не вычисляется в наборе данных «Plan»"_qs;
    // The field is the hook's own to set, but a word is not a number: the value must be refused as
    // it would be for any other field.
    QTest::newRow("setting a value that does not convert")
            << u"set text"_qs << u"«много» — недопустимое число"_qs;
    QTest::newRow("setting a calculated field outside the hook")
            << u"outside"_qs << u"Поле «PlanTotal» вычисляется и не может быть изменено"_qs;
}

void TestDataset::hookRefusesWhatIsNotItsOwn()
{
    QFETCH(QString, wrong);
    QFETCH(QString, message);
    TestDatabase db;
    db.fillReferenceData();
    CalculatedPlan f(db.location());
    // Used twice: as the first half of each wrong hook, and alone afterwards to show that the
    // dataset has recovered.
    auto good = [&f](const RowValues &in, CalculatedValues &out) {
        out.setValue(f.total, in.asInteger(f.lectures));
    };
    // The wrong step comes after a value is set: the set value must not be kept.
    f.plan.setOnCalcFields([&](const RowValues &in, CalculatedValues &out) {
        good(in, out);
        out.setValue(f.label, u"наполовину"_qs);
        if (wrong == u"read calculated")
            in.value(f.total);
        else if (wrong == u"read other")
            in.asInteger(f.groupStudents);
        else if (wrong == u"set data")
            out.setValue(f.lectures, 1);
        else if (wrong == u"set lookup")
            out.setValue(f.students, 1);
        else if (wrong == u"set other")
            out.setValue(f.groupShare, 1.0);
        else if (wrong == u"set text")
            out.setValue(f.total, u"много"_qs);
    });
    // In Edit state a setValue() on an ordinary field would be accepted, so the "outside" case is
    // refused because the field is calculated and not because nothing is being edited.
    f.plan.edit();
    try {
        if (wrong == u"outside")
            f.total->setValue(1.0);
        else
            f.label->value();
        QFAIL("the hook's wrong step must fail");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), message);
    }
    // Values a hook sets are no edit by the user, so neither the failed run nor the refused call
    // may mark the row as modified.
    QVERIFY(!f.plan.isModified());

    f.plan.setOnCalcFields(good);
    // The total is worked out anew from the 36 lectures. The label stays null: the text the broken
    // hook had set before failing was dropped, and this hook sets none.
    QCOMPARE(f.total->value(), QVariant(36.0));
    QVERIFY(f.label->isNull());
}

void TestDataset::calculatedRowsAreKeptUntilTheirInputsChange()
{
    TestDatabase db;
    db.fillReferenceData();
    CalculatedPlan f(db.location());
    // Each read below is followed by the number of runs expected by then, so an extra calculation
    // shows up just as a missing one does.
    int runs = 0;
    f.plan.setOnCalcFields([&](const RowValues &in, CalculatedValues &out) {
        ++runs;
        out.setValue(f.total, in.asInteger(f.lectures) + in.asInteger(f.students));
        out.setValue(f.label, in.asString(f.studyForm));
    });
    // Rows: lectures and students 36 + 25, 10 + 25, 72 + 30, 17 + 18.
    auto total = [&f](int row) { return f.plan.valueAt(row, f.total).toDouble(); };

    // A grid reads every calculated field of a row, then those of the next one; each row is
    // calculated once, whichever is read again later.
    QCOMPARE(total(0), 61.0);
    QCOMPARE(f.plan.valueAt(0, f.label), QVariant(u"Очная"_qs));
    // Three reads of row 0, by position, of another field and through the current record, share
    // the one run, as both results were kept from it.
    QCOMPARE(f.total->displayText(), u"61"_qs);
    QCOMPARE(runs, 1);
    QCOMPARE(total(1), 35.0);
    QCOMPARE(total(0), 61.0);
    QCOMPARE(f.total->asFloat(), 61.0);
    QCOMPARE(runs, 2);

    // The row being edited is calculated from what is typed; the stored row's values stay.
    f.plan.edit();
    f.lectures->setAsInteger(40);
    // 40 typed lectures and 25 students. Reading it a second time does not run the hook, so the
    // pending row's results are kept too until another value is set.
    QCOMPARE(f.total->asFloat(), 65.0);
    QCOMPARE(runs, 3);
    QCOMPARE(f.total->asFloat(), 65.0);
    QCOMPARE(runs, 3);
    QCOMPARE(total(1), 35.0);
    QCOMPARE(runs, 3);
    // The stored row's 61 was kept beside the pending 65, which is why it is back without a run.
    f.plan.cancel();
    QCOMPARE(f.total->asFloat(), 61.0);
    QCOMPARE(runs, 3);

    // Posted, the row is calculated again from what was written, and only that row.
    f.plan.edit();
    f.lectures->setAsInteger(40);
    f.plan.post();
    // The post itself calculates nothing; it only drops the row's old results, and the run comes
    // with the next read.
    QCOMPARE(runs, 3);
    QCOMPARE(total(0), 65.0);
    QCOMPARE(runs, 4);
    QCOMPARE(total(1), 35.0);
    QCOMPARE(runs, 4);

    // The same row number is another row after a sort: a row not read yet is calculated, one
    // read before is not.
    f.plan.setSort(u"Lekcii DESC"_qs);
    // By lectures the order is now 72, 40, 17, 10. Position 0 is the row of 72 + 30, never read so
    // far; position 1 is the edited row with its 65, kept from before although it has moved.
    QCOMPARE(total(0), 102.0);
    QCOMPARE(runs, 5);
    QCOMPARE(total(1), 65.0);
    QCOMPARE(runs, 5);

    // A looked-into table changes: every row is calculated again at its next read.
    db.exec(u"UPDATE Grups SET Kolvo_studs = 31 WHERE ID_grupi = 3"_qs);
    // The update went past this connection, so it has to be told. Position 0 gains one student,
    // 102 to 103. Position 1 has another group and gives 65 as before, but it is run again, as the
    // notice does not say which groups changed.
    f.connection.notifyTableChanged(u"Grups"_qs);
    QCOMPARE(total(0), 103.0);
    QCOMPARE(runs, 6);
    QCOMPARE(total(1), 65.0);
    QCOMPARE(runs, 7);
    f.groups.close();
    // Closed groups give no students, so only the 72 lectures are left in the sum. The close alone
    // is enough here, without a notice.
    QCOMPARE(total(0), 72.0);
    QCOMPARE(runs, 8);
    QCOMPARE(total(0), 72.0);
    QCOMPARE(runs, 8);

    // A new hook calculates every row again.
    f.plan.setOnCalcFields([&](const RowValues &in, CalculatedValues &out) {
        ++runs;
        out.setValue(f.total, 2 * in.asInteger(f.lectures));
    });
    QCOMPARE(total(0), 144.0);
    QCOMPARE(runs, 9);
    // The new hook sets no label, and the one left by the old hook must not show through.
    QVERIFY(f.plan.valueAt(0, f.label).isNull());
}

// Each step is one letter: e edit the second row, a append, w write 100 lectures (72 with f)
// into the pending row.
void TestDataset::sumsAddUpWhatValueAtReads_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("rows"); // asked for
    QTest::addColumn<bool>("failing"); // the hook fails for a row of 72 lectures
    // The lectures are 36, 10, 72 and 17, together 135. With 100 in place of the second row's 10
    // they come to 225, with a new row of 100 to 235. A failing hook does not touch this sum, as
    // it needs no calculation.
    QTest::addColumn<double>("lectures"); // their sum, the one stored field always summed whole
    QTest::newRow("stored rows") << QString() << 4 << false << 135.0;
    QTest::newRow("fewer rows than held") << QString() << 2 << false << 46.0;
    // The rows beyond the last one add nothing, so asking for ten gives the same sum as asking for
    // four.
    QTest::newRow("more rows than held") << QString() << 10 << false << 135.0;
    QTest::newRow("row being edited") << u"ew"_qs << 4 << false << 225.0;
    QTest::newRow("new row") << u"aw"_qs << 5 << false << 235.0;
    QTest::newRow("hook failing at a stored row") << QString() << 4 << true << 135.0;
    // Now both the edited row and the third have 72 lectures: 36 + 72 + 72 + 17 = 197. The hook
    // fails at the edited one first, so only the first row gets into the calculated sums.
    QTest::newRow("hook failing at the row being edited") << u"ewf"_qs << 4 << true << 197.0;
    QTest::newRow("hook failing at the new row") << u"awf"_qs << 5 << true << 207.0;
}

void TestDataset::sumsAddUpWhatValueAtReads()
{
    QFETCH(QString, steps);
    QFETCH(int, rows);
    QFETCH(bool, failing);
    QFETCH(double, lectures);
    TestDatabase db;
    db.fillReferenceData();
    CalculatedPlan f(db.location());
    // Rows: lectures and students 36 + 25, 10 + 25, 72 + 30, 17 + 18.
    f.plan.setOnCalcFields([&](const RowValues &in, CalculatedValues &out) {
        const qint64 hours = in.asInteger(f.lectures);
        // A row is made to fail by its value and not by its position, so the same condition works
        // for stored and for pending rows.
        if (failing && hours == 72)
            throw DataError(u"не вычисляется"_qs);
        // The 0.1 is added once a row, so the sum shows how many rows went into it: four rows of
        // 135 lectures give 135 * 1.5 + 0.4 = 202.9.
        out.setAsFloat(f.total, double(hours) * 1.5 + 0.1);
        // A text that reads as a number, so a calculated text can be summed like the other fields.
        out.setValue(f.label, QString::number(hours + in.asInteger(f.students)));
    });
    if (steps.contains(u'e')) {
        f.plan.moveTo(1);
        f.plan.edit();
    }
    if (steps.contains(u'a'))
        f.plan.append();
    if (steps.contains(u'w'))
        f.lectures->setAsInteger(steps.contains(u'f') ? 72 : 100);
    // Stored, Boolean, looked up, calculated, a calculated text.
    const QList<const Field *> fields{f.lectures, f.hasCoursework, f.students, f.total, f.label};
    // All the fields are asked for in one call, so a failure of the calculated ones must not spoil
    // the sums of the stored and looked-up ones next to them.
    const QVector<double> sums = f.plan.sumsOf(fields, rows);
    QCOMPARE(sums.size(), fields.size());
    QCOMPARE(sums.at(0), lectures);
    // Each field's values added up one by one, a field whose values fail ending there.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Outside the try block, so that what was added before a row failed is still there to
        // compare with.
        double sum = 0;
        try {
            for (int row = 0; row < rows; ++row)
                sum += f.plan.valueAt(row, fields.at(i)).toDouble();
        } catch (const DataError &) {
            // An error is acceptable only in the cases meant to fail; in the others it fails the
            // test.
            QVERIFY(failing);
        }
        QCOMPARE(sums.at(i), sum);
    }
    // Keeps the comparison above from passing when nothing failed. With the stored rows, 36 and 10
    // lectures give 69.2 before the row of 72 stops the sum, below (135 - 72) * 1.5 = 94.5, while
    // going on to the last row would exceed that. Otherwise the sum must be whole, with 0.1 for
    // each row really held.
    if (failing)
        QVERIFY(sums.at(3) < (lectures - 72) * 1.5); // the failing row ended it
    else
        QCOMPARE(sums.at(3), lectures * 1.5 + 0.1 * std::min(rows, f.plan.rowCount()));
}

// Needs no widgets or screen: the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
