// The curriculum's changes as steps: undo and redo after every kind of change, undo refused when
// another user (another connection) changed the row meanwhile, the checks of a change of many
// rows, and rows pasted from a spreadsheet read with the editors' checks.
#include "TestDatabase.h"

#include "data/sql/DataError.h"
#include "department/CurriculumChanges.h"
#include "department/CurriculumPaste.h"
#include "department/DataModule.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Change = std::function<void(DataModule &, CurriculumChanges &)>;
using F = CurriculumChanges::BulkField;

// The reference data with a stream on row 1 (ИС-21 with ПИ-21, of another specialty of the
// same department).
struct Fixture
{
    // The stream's two links are inserted before the module opens and `changes` is created, so
    // they belong to the starting state and are not a step that could be undone.
    Fixture()
    {
        db.fillReferenceData();
        db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 3)"_s);
        module = db.openModule();
        changes = std::make_unique<CurriculumChanges>(*module);
    }

    // Every row of the curriculum and every link of a stream, as text.
    QString dump()
    {
        // A change shows up here whichever column it touched, because the rows are read with
        // `SELECT *`. For the links, ID_link only sets the order and is not printed: a restored
        // stream must hold the same groups in the same order, but its links may have new keys.
        QStringList lines;
        for (const QString &sql : {u"SELECT * FROM Uch_plan ORDER BY ID"_s,
                                   u"SELECT ID_plan, ID_grupi FROM Uch_plan_grups"
                                   " ORDER BY ID_plan, ID_link"_s}) {
            const std::unique_ptr<Query> query = db.database().prepare(sql);
            while (query->step()) {
                QStringList cells;
                // NULL is written out as a word, so a field that was NULL and comes back as an
                // empty text counts as a difference.
                for (int c = 0; c < query->columnCount(); ++c)
                    cells.append(query->isNull(c) ? u"NULL"_s : query->text(c));
                lines.append(cells.join(u'|'));
            }
            // The separator is added even after an empty result, which keeps the rows of one table
            // from being read as rows of the other.
            lines.append(u"--"_s);
        }
        return lines.join(u'\n');
    }

    // The groups of a row's stream, in the order of their links.
    QString stream(qint64 id)
    {
        // ID_link stands for the position in the stream, so the text "2,3" means that group 2 was
        // linked before group 3.
        const std::unique_ptr<Query> query = db.database().prepare(
                u"SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = ? ORDER BY ID_link"_s);
        query->bind(1, id);
        QStringList groups;
        while (query->step())
            groups.append(query->text(0));
        return groups.join(u',');
    }

    Dataset *plan() const { return module->curriculum.dataset; }
    // The edit goes through the dataset and not through `changes`; tests that use it rely on the
    // post alone becoming a step. A failed QVERIFY returns from this helper only, and the calling
    // test goes on.
    void editLectures(qint64 id, qint64 hours)
    {
        QVERIFY(plan()->locate(u"ID"_s, id));
        plan()->edit();
        module->curriculum.lectures->setAsInteger(hours);
        plan()->post();
    }

    // The order of these members matters: they are destroyed from last to first, so `changes` goes
    // before the module it was built on, and the module before the database.
    TestDatabase db;
    std::unique_ptr<DataModule> module;
    std::unique_ptr<CurriculumChanges> changes;
};

// Runs a write that should be refused and gives the text of its DataError. If nothing is thrown,
// the result is a text no refusal has, so the comparison in the test fails and shows why.
// Exceptions of other types pass through.
QString refusalOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const DataError &error) {
        return error.message();
    }
    return u"(nothing refused)"_s;
}

// The order is that of the cells in a pasted line, and refusals count columns from 1 in this
// order: "Grupa" is column 3, "Forma_obuch" column 12. The names are the grid's; the values read
// come back under the table's names, such as ID_grupi for "Grupa".
const QList<CurriculumPaste::Column> GridColumns{
        {u"Semestr"_s, u"Семестр"_s},
        {u"Spec"_s, u"Специальность"_s},
        {u"Grupa"_s, u"Группа"_s},
        {u"Discip"_s, u"Дисциплина"_s},
        {u"Prepod"_s, u"Преподаватель"_s},
        {u"Lekcii"_s, u"Лекции"_s},
        {u"Praktika"_s, u"Практика"_s},
        {u"Lab_rab"_s, u"Лаб. работа"_s},
        {u"Samost_rab"_s, u"Самост. работа"_s},
        {u"Forma_kontr"_s, u"Форма контроля"_s},
        {u"Kurs_rab"_s, u"Курсовая работа"_s},
        {u"Forma_obuch"_s, u"Форма обучения"_s},
};

// Three lists by position: semesters, forms of assessment, forms of study. Their order also shows
// in the refusals, which quote the whole list, so a reordering here changes the expected texts
// below.
const CurriculumPaste::Choices EditorChoices{
        {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s},
        {u"Зачет"_s, u"Экзамен"_s, u"Зачет с оценкой"_s, u"—"_s},
        {u"Очная"_s, u"Заочная"_s, u"Очно-заочная"_s}};

// Twelve cells, one for each of GridColumns, with no line end, so that tests can append a cell or
// a line break to it.
const QString GoodRow = u"1\tИнформационные системы\tИС-21\tБазы данных\tИванов Иван Иванович"
                        "\t36\t18\t0\t30\tЭкзамен\tДа\tОчная"_s;

} // namespace

// Lets a std::function travel through a QTest data column and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Change)

class TestCurriculumChanges : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs the slots by name: the one ending in _data fills a table, and the slot without
    // the suffix then runs once for each row of it.
    void undoAndRedoEveryKindOfChange_data();
    void undoAndRedoEveryKindOfChange();
    void undoRefusedWhenAnotherUserChangedTheRow_data();
    void undoRefusedWhenAnotherUserChangedTheRow();
    void newStepDropsWhatCouldBeRedone();
    void unchangedPostIsNoStep();
    void manyRowsChecks_data();
    void manyRowsChecks();
    void groupChangeKeepsTheStream();
    void pastedRows_data();
    void pastedRows();
    void pastedValuesAreResolved();
};

void TestCurriculumChanges::undoAndRedoEveryKindOfChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("name");

    // This change and the two after it use the dataset as a form would, without calling
    // CurriculumChanges; the step has to come from the post or the delete itself.
    QTest::newRow("posted edit") << Change([](DataModule &m, CurriculumChanges &) {
        QVERIFY(m.curriculum.dataset->locate(u"ID"_s, 1));
        m.curriculum.dataset->edit();
        m.curriculum.lectures->setAsInteger(44);
        m.curriculum.teacherId->setAsInteger(3);
        m.curriculum.dataset->post();
    }) << u"изменение строки"_s;
    QTest::newRow("insert") << Change([](DataModule &m, CurriculumChanges &) {
        const CurriculumTable &p = m.curriculum;
        p.dataset->append();
        p.semester->setAsInteger(3);
        p.specialtyId->setAsInteger(1);
        p.groupId->setAsInteger(2);
        p.disciplineId->setAsInteger(3);
        p.teacherId->setAsInteger(2);
        for (Field *hours : {p.lectures, p.practicals, p.labs, p.independentWork})
            hours->setAsInteger(8);
        p.assessmentForm->setAsString(u"Зачет"_s);
        p.studyForm->setAsString(u"Очная"_s);
        p.dataset->post();
    }) << u"добавление строки"_s;
    // Row 1 is the one with a stream, so undo has to bring back its two links as well as the row.
    QTest::newRow("delete of a stream's row") << Change([](DataModule &m, CurriculumChanges &) {
        QVERIFY(m.curriculum.dataset->locate(u"ID"_s, 1));
        m.curriculum.dataset->deleteRecord();
    }) << u"удаление строки"_s;
    QTest::newRow("teacher of many rows") << Change([](DataModule &, CurriculumChanges &c) {
        c.setField({1, 2, 3}, F::Teacher, 3);
    }) << u"изменение поля «Преподаватель» у 3 строк"_s;
    // Row 1 has the stream 1,3 and row 2 has none from the fixture, so one step covers a row whose
    // links change too and a row where only the field does.
    QTest::newRow("group of a stream's row") << Change([](DataModule &, CurriculumChanges &c) {
        c.setField({1, 2}, F::Group, 2);
    }) << u"изменение поля «Группа» у 2 строк"_s;
    // One row only, which also checks the Russian count form in the step's name: "1 строки" here
    // against "3 строк" above.
    QTest::newRow("form of study") << Change([](DataModule &, CurriculumChanges &c) {
        c.setField({4}, F::StudyForm, u"Очно-заочная"_s);
    }) << u"изменение поля «Форма обучения» у 1 строки"_s;
    QTest::newRow("many deleted") << Change([](DataModule &, CurriculumChanges &c) {
        c.remove({1, 3, 4});
    }) << u"удаление 3 строк"_s;
    // The reference data ends at key 4, so a greater key shows that a new row was made and its own
    // key returned.
    QTest::newRow("duplicate with its stream")
            << Change([](DataModule &, CurriculumChanges &c) { QVERIFY(c.duplicate(1) > 4); })
            << u"дублирование строки"_s;
    // Both rows leave fields out: the first has no Kurs_rab, the second no hours and no form of
    // assessment. The addition has to accept that, and redo must restore whatever was stored for
    // them.
    QTest::newRow("paste") << Change([](DataModule &, CurriculumChanges &c) {
        const QList<qint64> ids = c.addRows({{{u"Semestr"_s, 5},
                                              {u"ID_spec"_s, 3},
                                              {u"ID_grupi"_s, 4},
                                              {u"ID_discip"_s, 3},
                                              {u"ID_prepoda"_s, 3},
                                              {u"Lekcii"_s, 10},
                                              {u"Forma_kontr"_s, u"Зачет"_s}},
                                             {{u"Semestr"_s, 6},
                                              {u"ID_spec"_s, 1},
                                              {u"ID_grupi"_s, 1},
                                              {u"ID_discip"_s, 2},
                                              {u"ID_prepoda"_s, 1},
                                              {u"Kurs_rab"_s, 1}}});
        QCOMPARE(ids.size(), 2);
    }) << u"вставка 2 строк"_s;
    QTest::newRow("stream") << Change([](DataModule &, CurriculumChanges &c) {
        c.setStream(2, 1, {2, 4});
    }) << u"выбор групп потока"_s;
    // An empty list of groups removes the stream of row 1, so undo has to insert links again and
    // not just alter existing ones.
    QTest::newRow("stream dropped")
            << Change([](DataModule &, CurriculumChanges &c) { c.setStream(1, 1, {}); })
            << u"выбор групп потока"_s;
}

// One step each: undone, the rows and streams are as before it, keys included; redone, as after
// it; and again.
void TestCurriculumChanges::undoAndRedoEveryKindOfChange()
{
    QFETCH(Change, change);
    QFETCH(QString, name);

    Fixture f;
    const QString before = f.dump();
    change(*f.module, *f.changes);
    // A QVERIFY that fails inside the lambda leaves only the lambda; without this check the test
    // would go on with a change that was not made.
    if (QTest::currentTestFailed())
        return;
    const QString after = f.dump();
    // If the change had done nothing, the comparisons with `before` and `after` below would pass
    // without proving anything.
    QVERIFY(after != before);
    QVERIFY(f.changes->canUndo());
    QVERIFY(!f.changes->canRedo());
    QCOMPARE(f.changes->undoName(), name);

    // The second round undoes what redo wrote, not what the change wrote. It fails if redo leaves
    // a state or a remembered row that the next undo no longer recognises.
    for (int round = 0; round < 2; ++round) {
        f.changes->undo();
        QCOMPARE(f.dump(), before);
        // One undo empties the history, so a change of several rows must have been recorded as a
        // single step.
        QVERIFY(!f.changes->canUndo());
        QCOMPARE(f.changes->redoName(), name);
        f.changes->redo();
        QCOMPARE(f.dump(), after);
        QVERIFY(!f.changes->canRedo());
    }
}

void TestCurriculumChanges::undoRefusedWhenAnotherUserChangedTheRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("undoFirst"); // the other user changes the row undone, then redo
    QTest::addColumn<QString>("otherUser");
    QTest::addColumn<QString>("row");

    // The edit touches only Lekcii while the other user later changes Praktika. The refusal is
    // still expected, so the comparison has to cover fields the step did not change.
    const Change editRow2 = [](DataModule &m, CurriculumChanges &) {
        QVERIFY(m.curriculum.dataset->locate(u"ID"_s, 2));
        m.curriculum.dataset->edit();
        m.curriculum.lectures->setAsInteger(44);
        m.curriculum.dataset->post();
    };
    const QString row2 = u"семестр 1, ИС-21, Программирование, Петрова Анна Сергеевна"_s;
    QTest::newRow("edited, then changed")
            << editRow2 << false << u"UPDATE Uch_plan SET Praktika = 99 WHERE ID = 2"_s << row2;
    // The row can no longer be read when undo is refused, yet the message must still name it in
    // full.
    QTest::newRow("edited, then deleted")
            << editRow2 << false << u"DELETE FROM Uch_plan WHERE ID = 2"_s << row2;
    // The other user deletes a link and leaves the Uch_plan row as it was, so comparing that row
    // alone would miss the change.
    QTest::newRow("stream, then its links changed")
            << Change([](DataModule &, CurriculumChanges &c) { c.setStream(2, 1, {2}); }) << false
            << u"DELETE FROM Uch_plan_grups WHERE ID_plan = 2 AND ID_grupi = 2"_s << row2;
    // The message says semester 5, the value the step wrote, not the earlier 1. Row 1 was not
    // touched by the other user, but it must keep its 5 too, since the step is undone whole or not
    // at all.
    QTest::newRow("many rows, one changed")
            << Change([](DataModule &, CurriculumChanges &c) {
                   c.setField({1, 2}, F::Semester, 5);
               })
            << false << u"UPDATE Uch_plan SET Samost_rab = 1 WHERE ID = 2"_s
            << u"семестр 5, ИС-21, Программирование, Петрова Анна Сергеевна"_s;
    // Undoing a duplicate means deleting the copy, row 5; that would also lose what the other user
    // wrote into it.
    QTest::newRow("duplicate, then the copy changed")
            << Change([](DataModule &, CurriculumChanges &c) { QCOMPARE(c.duplicate(4), 5); })
            << false << u"UPDATE Uch_plan SET Lekcii = 1 WHERE ID = 5"_s
            << u"семестр 2, ЭК-21, Микроэкономика, Сидоров Пётр Алексеевич"_s;
    QTest::newRow("undone edit, then changed before redo")
            << editRow2 << true << u"UPDATE Uch_plan SET Praktika = 99 WHERE ID = 2"_s << row2;
}

// Nothing is written, the message names the row, and the step stays where it was.
void TestCurriculumChanges::undoRefusedWhenAnotherUserChangedTheRow()
{
    QFETCH(Change, change);
    QFETCH(bool, undoFirst);
    QFETCH(QString, otherUser);
    QFETCH(QString, row);

    Fixture f;
    change(*f.module, *f.changes);
    if (QTest::currentTestFailed())
        return;
    if (undoFirst)
        f.changes->undo();
    f.db.exec(otherUser); // through a connection of its own
    // Taken after the other user's write, so the later comparison shows both that their change
    // survived and that the refused step wrote nothing besides.
    const QString theirs = f.dump();
    const QString refusal = refusalOf([&] { undoFirst ? f.changes->redo() : f.changes->undo(); });
    // Only the beginning is compared: the row's name and the reason. Any text after it is left
    // open.
    QVERIFY2(refusal.startsWith(u"Строку учебного плана «%1» изменил или удалил другой "
                                "пользователь"_s.arg(row)),
             qPrintable(refusal));
    QCOMPARE(f.dump(), theirs);
    // A refused undo must stay on the undo side and a refused redo on the redo side. With
    // `undoFirst` false, canUndo is true and canRedo false; with true, the reverse.
    QCOMPARE(f.changes->canUndo(), !undoFirst);
    QCOMPARE(f.changes->canRedo(), undoFirst);
}

void TestCurriculumChanges::newStepDropsWhatCouldBeRedone()
{
    Fixture f;
    f.editLectures(2, 44);
    f.changes->undo();
    QVERIFY(f.changes->canRedo());
    // Row 3 is unrelated to the undone edit of row 2; a new step discards the redo side whatever
    // row it concerns.
    f.changes->remove({3});
    QVERIFY(!f.changes->canRedo());
    QCOMPARE(f.changes->undoName(), u"удаление 1 строки"_s);
    f.changes->undo();
    QVERIFY(!f.changes->canUndo()); // the edit was undone before
    // 10 is the stored value before the edit to 44. Undoing the deletion must not bring the
    // discarded edit back.
    QCOMPARE(f.db.scalar(u"SELECT Lekcii FROM Uch_plan WHERE ID = 2"_s), u"10"_s);
}

void TestCurriculumChanges::unchangedPostIsNoStep()
{
    Fixture f;
    f.editLectures(2, 10); // as stored
    QVERIFY(!f.changes->canUndo());
    // One hour more than the stored 10 is enough to make a step, so the check above did not pass
    // merely because posts go unrecorded.
    f.editLectures(2, 11);
    QVERIFY(f.changes->canUndo());
}

void TestCurriculumChanges::manyRowsChecks_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    // The enum is carried as an int and cast back to BulkField in the test.
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");

    // Group 1 suits row 1 but not row 3, which is of another specialty. The refusal names row 3,
    // the one that does not fit, and not the first of the selection.
    QTest::newRow("group of another specialty")
            << QList<qint64>{1, 3} << int(F::Group) << QVariant(1)
            << u"Группа «ИС-21» не относится к специальности строки «семестр 2, ПИ-21, Базы "
               "данных, Иванов Иван Иванович»: у выбранных строк ничего не изменено."_s;
    QTest::newRow("no such group")
            << QList<qint64>{1} << int(F::Group) << QVariant(99) << u"Группы с кодом 99 нет."_s;
    QTest::newRow("no such teacher") << QList<qint64>{1, 2} << int(F::Teacher) << QVariant(99)
                                     << u"Преподавателя с кодом 99 нет."_s;
    // An invalid QVariant stands for an empty value. The message names the field as the user sees
    // it.
    QTest::newRow("no semester") << QList<qint64>{1, 2} << int(F::Semester) << QVariant()
                                 << u"Необходимо заполнить поле: Семестр"_s;
    // A single space counts as empty, so the text is judged without its surrounding blanks.
    QTest::newRow("blank assessment")
            << QList<qint64>{1, 2} << int(F::AssessmentForm) << QVariant(u" "_s)
            << u"Необходимо заполнить поле: Форма контроля"_s;
    // Row 1 exists and row 77 does not, so this case shows that a missing row later in the list
    // also stops the change of the rows before it.
    QTest::newRow("a row gone")
            << QList<qint64>{1, 77} << int(F::Semester) << QVariant(3)
            << u"Строки учебного плана с кодом 77 больше нет: её удалил другой пользователь."_s;
}

// Refused as a whole: not even the rows before the refused one change, and there is no step.
void TestCurriculumChanges::manyRowsChecks()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);

    Fixture f;
    const QString before = f.dump();
    QCOMPARE(refusalOf([&] { f.changes->setField(ids, F(field), value); }), refusal);
    QCOMPARE(f.dump(), before);
    QVERIFY(!f.changes->canUndo());
}

// The new group takes the old one's place in the stream; the other groups stay.
void TestCurriculumChanges::groupChangeKeepsTheStream()
{
    Fixture f;
    f.changes->setField({1}, F::Group, 2);
    QCOMPARE(f.db.scalar(u"SELECT ID_grupi FROM Uch_plan WHERE ID = 1"_s), u"2"_s);
    // The stream was 1,3. Group 2 takes the first place, which the old group 1 held, and is not
    // added at the end.
    QCOMPARE(f.stream(1), u"2,3"_s);
    // A stream that holds the new group already keeps it once, in the old group's place.
    f.db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1)"_s);
    // The link added by hand comes last, since the order follows ID_link.
    QCOMPARE(f.stream(1), u"2,3,1"_s);
    f.changes->setField({1}, F::Group, 1);
    // The row's group goes from 2 back to 1: the first link becomes 1, and the later link to 1 is
    // dropped, so 2,3,1 turns into 1,3 and not 1,3,1.
    QCOMPARE(f.stream(1), u"1,3"_s);
    QCOMPARE(f.db.scalar(u"SELECT ID_grupi FROM Uch_plan WHERE ID = 1"_s), u"1"_s);
}

void TestCurriculumChanges::pastedRows_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("refusedRows");
    QTest::addColumn<QStringList>("refused"); // row:column:reason

    QTest::newRow("a row") << GoodRow << 1 << 0 << QStringList();
    // The line of column titles is recognised and skipped, the carriage returns do not stick to
    // the last cell, and the blank lines at the end are neither added nor refused.
    QTest::newRow("the heading, CRLF and a blank end")
            << u"Семестр\tСпециальность\tГруппа\tДисциплина\tПреподаватель\tЛекции\tПрактика"
               "\tЛаб. работа\tСамост. работа\tФорма контроля\tКурсовая работа\tФорма "
               "обучения\r\n"_s
                    + GoodRow + u"\r\n\r\n"_s
            << 1 << 0 << QStringList();
    QTest::newRow("letters in any case, ё as е, blanks and quotes")
            << u" 2 \tинформационные СИСТЕМЫ\t\"ис-22\"\tбазы данных\tСидоров Петр Алексеевич"
               "\t1\t2\t3\t4\tзачет с оценкой\tнет\tочно-заочная"_s
            << 1 << 0 << QStringList();
    // Three reasons but one refused row: reasons are counted per cell, `refusedRows` per line. The
    // group cell gets no reason, as there is no known specialty to check it against, and the empty
    // coursework cell is accepted.
    QTest::newRow("unknown names")
            << u"1\tИнформатика\tИС-21\tФизика\tНикто\t1\t1\t1\t1\tЗачет\t\tОчная"_s << 0 << 1
            << QStringList{u"1:2:«Информатика»: такого названия нет"_s,
                           u"1:4:«Физика»: такого названия нет"_s,
                           u"1:5:«Никто»: такого названия нет"_s};
    QTest::newRow("group of another specialty")
            << u"1\tЭкономика\tИС-21\tБазы данных\tИванов Иван Иванович\t1\t1\t1\t1\tЗачет"
               "\tНет\tОчная"_s
            << 0 << 1 << QStringList{u"1:3:группа «ИС-21» не относится к специальности строки"_s};
    // Cells 2 to 5 are good and each of the other eight is refused, so reading must not stop at
    // the first mistake in a line. 10001 lies just above the upper limit, and 2.5 is refused, not
    // rounded.
    QTest::newRow("hours, semester, forms, coursework")
            << u"11\tЭкономика\tЭК-21\tМикроэкономика\tСидоров Пётр Алексеевич\t-1\tмного"
               "\t10001\t2.5\tКурсовая\tможет быть\tВечерняя"_s
            << 0 << 1
            << QStringList{u"1:1:«11»: нет в списке (1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"_s,
                           u"1:6:«-1»: нужно целое число от 0 до 10000"_s,
                           u"1:7:«много»: нужно целое число от 0 до 10000"_s,
                           u"1:8:«10001»: нужно целое число от 0 до 10000"_s,
                           u"1:9:«2.5»: нужно целое число от 0 до 10000"_s,
                           u"1:10:«Курсовая»: нет в списке (Зачет, Экзамен, Зачет с оценкой, —)"_s,
                           u"1:11:«может быть»: нужно «Да» или «Нет»"_s,
                           u"1:12:«Вечерняя»: нет в списке (Очная, Заочная, Очно-заочная)"_s};
    // The line ends after cell 7, and the missing cells count as empty ones. Two empty cells bring
    // no reason: column 2, because the group gives the specialty, and column 11, because blank
    // coursework means no.
    QTest::newRow("empty fields, a short line")
            << u"3\t\tПИ-21\t\tИванов Иван Иванович\t1\t1"_s << 0 << 1
            << QStringList{u"1:4:не заполнено"_s, u"1:8:не заполнено"_s, u"1:9:не заполнено"_s,
                           u"1:10:не заполнено"_s, u"1:12:не заполнено"_s};
    // The extra cell refuses the line instead of being dropped, and the reason carries its own
    // position, 13.
    QTest::newRow("more cells than columns")
            << GoodRow + u"\t14,4"_s << 0 << 1
            << QStringList{u"1:13:столбцов больше, чем в списке (12)"_s};
    // Groups 6 and 7 share the name, under specialties 1 and 3. Without a specialty the first line
    // cannot tell them apart and is refused; in the second, "Экономика" is specialty 3 and leaves
    // only group 7.
    QTest::newRow("a name two groups share")
            << u"1\t\tОБЩ-1\tБазы данных\tИванов Иван Иванович\t1\t1\t1\t1\tЗачет\tНет\tОчная\n"
               "1\tЭкономика\tОБЩ-1\tБазы данных\tИванов Иван Иванович\t1\t1\t1\t1\tЗачет"
               "\tНет\tОчная"_s
            << 1 << 1 << QStringList{u"1:3:«ОБЩ-1»: так названы несколько записей"_s};
    // The blank second line is skipped but still counted, so the bad line is reported as row 3,
    // where the user finds it in the sheet. The same good row given twice is added twice.
    QTest::newRow("good and bad rows by their sheet rows") << GoodRow
                    + u"\n\n1\tЭкономика\tЭК-21\tМикроэкономика\tНикто\t1\t1\t1\t1\tЗачет"
                      "\tНет\tОчная\n"_s
                    + GoodRow << 2 << 1 << QStringList{u"3:5:«Никто»: такого названия нет"_s};
}

void TestCurriculumChanges::pastedRows()
{
    QFETCH(QString, sheet);
    QFETCH(int, added);
    QFETCH(int, refusedRows);
    QFETCH(QStringList, refused);

    // No module or CurriculumChanges is opened here: reading a sheet needs only the database for
    // its lookups, and adding the rows is a separate call.
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) VALUES"
            " (6, 'ОБЩ-1', 10, 1), (7, 'ОБЩ-1', 10, 3)"_s);
    const CurriculumPaste::Result result
            = CurriculumPaste::read(db.database(), sheet, GridColumns, EditorChoices);
    QStringList reasons;
    for (const CurriculumPaste::Refusal &r : result.refused)
        reasons.append(u"%1:%2:%3"_s.arg(r.sheetRow).arg(r.sheetColumn).arg(r.reason));
    // Compared as a list, so the order counts as well: reasons are expected by sheet row, then by
    // column.
    QCOMPARE(reasons, refused);
    QCOMPARE(result.rows.size(), added);
    QCOMPARE(result.refusedRows, refusedRows);
    // `texts` has one entry for each grid column even when the line was given with empty cells.
    for (const CurriculumPaste::Row &row : result.rows)
        QCOMPARE(row.texts.size(), GridColumns.size());
}

// Names become keys, the forms the editors' own texts; a group without a specialty gives its
// own. Added, the rows are those the grid shows, of the module's year.
void TestCurriculumChanges::pastedValuesAreResolved()
{
    Fixture f;
    // The first line gives the specialty by its code, 09.03.03, instead of its name, and the
    // group, discipline and forms in lower case. The second leaves the specialty and coursework
    // blank and has zero hours, which are valid values and not empty ones.
    const CurriculumPaste::Result result = CurriculumPaste::read(
            f.db.database(),
            u"4\t09.03.03\tпи-21\tпрограммирование\tПетрова Анна Сергеевна\t1\t2\t3\t4"
            "\tэкзамен\tДа\tзаочная\n"
            "5\t\tЭК-21\tМикроэкономика\tСидоров Петр Алексеевич\t0\t0\t0\t0\t—\t\tОчная"_s,
            GridColumns, EditorChoices);
    QCOMPARE(result.refused.size(), 0);
    QCOMPARE(result.rows.size(), 2);
    const QHash<QString, QVariant> first = result.rows.at(0).values;
    QCOMPARE(first.value(u"ID_spec"_s).toLongLong(), 2);
    QCOMPARE(first.value(u"ID_grupi"_s).toLongLong(), 3);
    QCOMPARE(first.value(u"ID_discip"_s).toLongLong(), 2);
    QCOMPARE(first.value(u"ID_prepoda"_s).toLongLong(), 2);
    QCOMPARE(first.value(u"Forma_kontr"_s).toString(), u"Экзамен"_s);
    QCOMPARE(first.value(u"Forma_obuch"_s).toString(), u"Заочная"_s);
    QCOMPARE(first.value(u"Kurs_rab"_s).toLongLong(), 1);
    // The specialty cell was blank; 3 comes from the group ЭК-21.
    QCOMPARE(result.rows.at(1).values.value(u"ID_spec"_s).toLongLong(), 3);
    QCOMPARE(result.rows.at(1).values.value(u"Kurs_rab"_s).toLongLong(), 0);

    QList<QHash<QString, QVariant>> rows;
    // Only `values` go on to addRows; the texts are not needed to store a row.
    for (const CurriculumPaste::Row &row : result.rows)
        rows.append(row.values);
    const QList<qint64> ids = f.changes->addRows(rows);
    // The keys come back in the order of the rows passed in, following the four rows of the
    // reference data.
    QCOMPARE(ids, (QList<qint64>{5, 6}));
    // Joined into one text to check four fields at once: semester 4, year 1, practicals 2 and the
    // form of assessment. The pasted line has no column for the year.
    QCOMPARE(f.db.scalar(u"SELECT Semestr || ' ' || ID_year || ' ' || Praktika || ' ' || "
                         "Forma_kontr FROM Uch_plan WHERE ID = 5"_s),
             u"4 1 2 Экзамен"_s);
    // Reopened so that the names below are read from the stored rows.
    f.plan()->close();
    f.plan()->open();
    QVERIFY(f.plan()->locate(u"ID"_s, 6));
    QCOMPARE(f.module->curriculum.groupName->asString(), u"ЭК-21"_s);
    // The sheet had "Петр"; the stored name with ё appears because the row keeps the teacher's key
    // and not the pasted text.
    QCOMPARE(f.module->curriculum.teacherName->asString(), u"Сидоров Пётр Алексеевич"_s);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCurriculumChanges)
#include "tst_curriculum_changes.moc"
