// Spreadsheets read back into the tables, on both engines: the export of every table imported
// unchanged changes nothing; renamed, reordered and unknown columns; rows with and without keys;
// references by name and code; refusals naming the sheet row and column with nothing written;
// one transaction; orventa-cli import with --dry-run and a damaged workbook.

#include "CliRun.h"
#include "TestDatabase.h"
#include "data/datasets/Dataset.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "exporting/DatasetSheet.h"
#include "importing/SheetImport.h"
#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/SheetReader.h"
#include "spreadsheet/XlsxWriter.h"

#include <QFile>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every stored row of a table, one line each in key order: what must not change.
QStringList tableDump(TestDatabase &database, const QString &table)
{
    // The lookup result is used without a check, so the name must be a table that Schema declares.
    // The columns follow the declaration; for Fakultets this gives the key first and then the
    // name, the form oneTransaction() compares with.
    const TableDecl *declared = Schema::table(table);
    QStringList columns;
    for (const ColumnDecl &column : declared->columns)
        columns.append(Database::quotedName(column.name));
    // Names go through quotedName() because they are put into the SQL as identifiers, not bound as
    // values. Ordering by the key gives two dumps of the same rows the same line order, so they
    // can be compared as plain lists.
    const std::unique_ptr<Query> query
            = database.database().prepare(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(
                    columns.join(u", "_s), Database::quotedName(table),
                    Database::quotedName(declared->keyColumn())));
    QStringList lines;
    while (query->step()) {
        QStringList cells;
        // A null is written as a word, so a null that an import turned into empty text shows up as
        // a difference instead of looking the same.
        for (int c = 0; c < columns.size(); ++c)
            cells.append(query->isNull(c) ? u"NULL"_s : query->text(c));
        lines.append(cells.join(u'|'));
    }
    return lines;
}

// Finds a dataset by comparing its name() with the table's name. Gives nullptr for a table outside
// the seven listed, and wholeTable() uses the result without a check, so a test of another table
// must add its dataset here first.
Dataset *datasetOf(DataModule &module, const QString &table)
{
    for (Dataset *dataset :
         {module.faculties.dataset, module.departments.dataset, module.specialties.dataset,
          module.groups.dataset, module.disciplines.dataset, module.teachers.dataset,
          module.curriculum.dataset}) {
        if (dataset->name() == table)
            return dataset;
    }
    return nullptr;
}

// The dataset of a table holding every row of it (the groups without their specialty's link).
Dataset &wholeTable(DataModule &module, const QString &table)
{
    Dataset *dataset = datasetOf(module, table);
    // While linked to a master the groups dataset would not hold the whole table, so an export of
    // it would miss rows. The link is taken off first, and closing and opening then runs the query
    // again without it. The link stays off for the rest of the test; the next one gets a new
    // module from init().
    if (dataset == module.groups.dataset) {
        dataset->setMaster(nullptr, nullptr);
        dataset->close();
        dataset->open();
    }
    return *dataset;
}

// Builds a sheet in memory, as if a reader had produced it. Index 0 is row 1 in messages, so
// rows[2] is reported as row 3. The name given here is the one the "no known column" refusal
// quotes.
SheetReader::Table sheetOf(const QList<QVariantList> &rows)
{
    SheetReader::Table table;
    table.name = u"Лист"_s;
    table.rows = rows;
    return table;
}

// The refusal prepare() throws, empty when it throws none.
QString refusalOf(Dataset &dataset, const SheetReader::Table &sheet, const QVariant &year = {})
{
    // Only prepare() runs, so asking for a refusal never reaches apply(). Exceptions other than
    // DataError pass through and fail the test. An accepted sheet gives an empty string, in which
    // a search for the expected text fails too.
    try {
        SheetImport::prepare(dataset, sheet, {}, year);
    } catch (const DataError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Each test, and each row of a data-driven one, gets a new database and module from init(), so
// tests may edit the tables freely. The usual path is to build or read a sheet, have
// SheetImport::prepare() compare it with the dataset into a plan, check the plan's counts and
// texts, then apply() it and look at the tables with plain SQL.
class TestSheetImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTripChangesNothing_data();
    void roundTripChangesNothing();
    void renamedReorderedAndUnknownColumns();
    void referencesByCodeAndName();
    void curriculumRowsWithoutKey();
    void streams();
    void refusals_data();
    void refusals();
    void digitsKeptAsTyped();
    void oneTransaction();
    void commandLine();

private:
    // The module is opened from the database and must go first. Members are destroyed in reverse
    // order of declaration, so keep the database above the module.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<DataModule> m_module;
};

void TestSheetImport::init()
{
    m_database = std::make_unique<TestDatabase>();
    // The demo rows are written in one explicit transaction, which has to be committed before the
    // separate INSERT statements and the opening of the module.
    m_database->database().beginWrite();
    DemoSizes sizes;
    sizes.curriculumRows = 40;
    fillDemoData(m_database->database(), sizes);
    m_database->database().commit();
    // Cells a round trip must carry: a curriculum row with no teacher and no hours, a teacher
    // with only a name and a passport series with a leading zero, a quote, a semicolon and a
    // line break in a name.
    m_database->exec(
            u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, Forma_obuch, ID_year,"
            " Kurs_rab, Needs_review) SELECT 3, ID_spec, ID_grupi, 1, 'Очная', 1, 0, 0 FROM Grups"
            " WHERE ID_grupi = 1;"
            "INSERT INTO Prepods (FIO, Seriya) VALUES ('Новикова \"Н\"; вторая\nстрока', '0512');"
            "INSERT INTO Disciplins (Name_discip) VALUES ('  Пробелы по краям  ');"_s);
    // Opened after the raw inserts, so that the datasets read the extra rows as well. The year is
    // set next, because the curriculum tests import into it and later look for rows with ID_year =
    // 1.
    m_module = m_database->openModule();
    m_module->setYear(u"2026/2027"_s);
}

void TestSheetImport::cleanup()
{
    // The order matters: the module works on the database's connection, so it is released while
    // the database still exists.
    m_module.reset();
    m_database.reset();
}

void TestSheetImport::roundTripChangesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("xlsx");
    // Seven tables in two formats give fourteen cases. The formats are tried apart because a CSV
    // gives back text, while a workbook can also carry numbers.
    for (const char *table :
         {"Fakultets", "Kafedri", "Specials", "Grups", "Disciplins", "Prepods", "Uch_plan"}) {
        QTest::addRow("%s xlsx", table) << QString::fromLatin1(table) << true;
        QTest::addRow("%s csv", table) << QString::fromLatin1(table) << false;
    }
}

void TestSheetImport::roundTripChangesNothing()
{
    QFETCH(QString, table);
    QFETCH(bool, xlsx);
    Dataset &dataset = wholeTable(*m_module, table);
    const int rows = dataset.recordCount();
    // With no rows every comparison below would hold without testing anything.
    QVERIFY(rows > 0);
    const QString file = m_database->dir() + (xlsx ? u"/table.xlsx"_s : u"/table.csv"_s);
    QString error;
    // The same visible fields and titles that an export writes are used here, so the import has to
    // recognise the program's own headings.
    const Spreadsheet::Sheet exported = DatasetSheet::make(
            dataset, DatasetSheet::visibleFields(dataset), Schema::table(table)->russianName);
    QVERIFY2(xlsx ? XlsxWriter::write({exported}, file, &error)
                  : CsvWriter::write(exported, file, &error),
             qPrintable(error));
    SheetReader::Table sheet;
    QVERIFY2(xlsx ? SheetReader::readXlsx(file, &sheet, &error)
                  : SheetReader::readCsv(file, &sheet, &error),
             qPrintable(error));

    // Taken before prepare(), so a write made while only planning would be caught by the last
    // comparison too.
    const QStringList before = tableDump(*m_database, table);
    const SheetImport::Plan plan = SheetImport::prepare(dataset, sheet, {}, m_module->year());
    // The three counts together account for the whole sheet: nothing changed, nothing added, and
    // as many unchanged rows as the dataset holds. The plan's description is printed on failure,
    // since it names the row and the field that differ.
    QVERIFY2(plan.count(SheetImport::Outcome::Changed) == 0, qPrintable(describe(plan)));
    QCOMPARE(plan.count(SheetImport::Outcome::Added), 0);
    QCOMPARE(plan.count(SheetImport::Outcome::Unchanged), rows);
    QVERIFY(plan.unknownTitles.isEmpty());
    // Totals, student numbers and rates are worked out by the program, so their columns are
    // recognised but reported as derived and not read in. The stream's groups are stored data and
    // must not land in that list, or edits to them would be passed over.
    if (table == u"Uch_plan") {
        for (const QString &derived : {u"ИТОГО"_s, u"Кол-во студ."_s, u"Кол-во ставок"_s})
            QVERIFY2(plan.derivedTitles.contains(derived), qPrintable(describe(plan)));
        QVERIFY(!plan.derivedTitles.contains(u"Группы потока"_s));
        QVERIFY(describe(plan).contains(u"вычисляет сама"_s));
        // Guards the case itself: without stored streams the round trip would say nothing about
        // the groups column.
        QVERIFY2(m_database->count(u"Uch_plan_grups"_s) > 0, "the demo data has streams");
    }
    // The plan is applied although it has nothing to write, to show that unchanged rows are left
    // alone down to the last column.
    SheetImport::apply(dataset, plan);
    QCOMPARE(tableDump(*m_database, table), before);
}

void TestSheetImport::renamedReorderedAndUnknownColumns()
{
    // The sheet has a title line, the heading in row 2, a row with key 1, a blank row and a row
    // without a key. Blank rows give no entry in the plan but still count in the numbering, so the
    // new department is reported as row 5. The key is 1.0 because a workbook's numbers arrive as
    // doubles.
    Dataset &departments = wholeTable(*m_module, u"Kafedri"_s);
    const QString first
            = m_database->scalar(u"SELECT Name_kafedri FROM Kafedri WHERE ID_kafedri = 1"_s);
    const QString faculty
            = m_database->scalar(u"SELECT Name_fakulteta FROM Fakultets WHERE ID_fakulteta = 2"_s);
    const qint64 count = m_database->count(u"Kafedri"_s);
    // Titles in other case and spacing, by column name, in another order, one unknown; a
    // heading below a title line.
    const SheetReader::Table sheet = sheetOf({
            {u"Кафедры на 2026 год"_s},
            {u"Примечание"_s, u"  ФАКУЛЬТЕТ "_s, u"Name_kafedri"_s, u"код  кафедры"_s},
            {u"без изменений"_s, QVariant(), first, 1.0},
            {},
            {QVariant(), faculty, u"Новая кафедра"_s},
    });
    // Row 3 moves department 1 nowhere: its faculty cell is empty, which a department requires.
    QVERIFY(refusalOf(departments, sheet).contains(u"Строка 3: не заполнены поля: ФАКУЛЬТЕТ"_s));

    // The first sheet stays as it was; the copy fills the faculty cell of row 3, which is rows[2],
    // second column. Department 1 must belong to a faculty other than 2 in the demo data, or the
    // row would count as unchanged.
    SheetReader::Table mended = sheet;
    mended.rows[2][1] = faculty;
    const SheetImport::Plan plan = SheetImport::prepare(departments, mended);
    QCOMPARE(plan.unknownTitles, QStringList{u"Примечание"_s});
    QCOMPARE(plan.count(SheetImport::Outcome::Changed), 1);
    QCOMPARE(plan.count(SheetImport::Outcome::Added), 1);
    // The description is what a user reads before agreeing to the import: the columns passed over,
    // the new rows by name, and the old and new value of each changed field. A reference is shown
    // by its name, not its code.
    const QString text = describe(plan);
    QVERIFY2(text.contains(u"пропущены: «Примечание»"_s), qPrintable(text));
    QVERIFY2(text.contains(u"строка 5: Новая кафедра"_s), qPrintable(text));
    QVERIFY2(text.contains(u"строка 3: %1 — ФАКУЛЬТЕТ: «"_s.arg(first)), qPrintable(text));
    QVERIFY2(text.contains(u"» → «%1»"_s.arg(faculty)), qPrintable(text));

    SheetImport::apply(departments, plan);
    // One row more, not two: the row with key 1 was updated in place.
    QCOMPARE(m_database->count(u"Kafedri"_s), count + 1);
    QCOMPARE(m_database->scalar(u"SELECT ID_fakulteta FROM Kafedri WHERE ID_kafedri = 1"_s),
             u"2"_s);
    QCOMPARE(m_database->scalar(u"SELECT ID_fakulteta FROM Kafedri WHERE Name_kafedri = "
                                "'Новая кафедра'"_s),
             u"2"_s);
    // The dataset was read again: it holds the new row.
    QCOMPARE(departments.recordCount(), int(count + 1));
    // The same sheet again: the key row is as stored now, the row without a key is added again.
    const SheetImport::Plan again = SheetImport::prepare(departments, mended);
    QCOMPARE(again.count(SheetImport::Outcome::Unchanged), 1);
    QCOMPARE(again.count(SheetImport::Outcome::Added), 1);
}

void TestSheetImport::referencesByCodeAndName()
{
    Dataset &teachers = wholeTable(*m_module, u"Prepods"_s);
    // Gives two departments one name, which makes the name alone ambiguous. The teachers are
    // closed and opened after it, because this SQL goes past the dataset and its department names
    // would otherwise be the old ones.
    m_database->exec(
            u"UPDATE Kafedri SET Name_kafedri = 'Математики' WHERE ID_kafedri IN (1, 2)"_s);
    teachers.close();
    teachers.open();
    const QString name = m_database->scalar(u"SELECT FIO FROM Prepods WHERE ID_prepoda = 1"_s);
    const QString third
            = m_database->scalar(u"SELECT Name_kafedri FROM Kafedri WHERE ID_kafedri = 3"_s);
    // Two departments share a name: the code beside it decides; a name that disagrees with the
    // code wins when it names one row; a name alone is refused.
    const QStringList heading{u"Код преподавателя"_s, u"ФИО"_s, u"Код кафедры"_s, u"Кафедра"_s};
    // The heading is row 1 and the tried row is row 2, so the department's name in the fourth
    // column is cell D2 in the refusal below.
    const auto plan = [&](const QVariantList &row) {
        return SheetImport::prepare(teachers,
                                    sheetOf({QVariantList(heading.cbegin(), heading.cend()), row}));
    };
    // The name is in lower case here and still matches both departments, so case does not count;
    // code 2 then picks between them.
    SheetImport::Plan byCode = plan({1, name, 2, u"математики"_s});
    QCOMPARE(byCode.rows.size(), 1);
    // A planned row keeps its values by the dataset's field index, not by the sheet's column, so
    // the position is taken from the field.
    const int departmentField = teachers.fieldByName(u"ID_kafedri"_s)->index();
    QCOMPARE(byCode.rows.first().values.at(departmentField).toLongLong(), 2);

    // Code 2 stands beside the name of department 3. The name fits one row, so 3 is planned, and
    // the row counts as changed because 3 differs from what the teacher has stored.
    SheetImport::Plan byName = plan({1, name, 2, third});
    QCOMPARE(byName.rows.first().values.at(departmentField).toLongLong(), 3);
    QCOMPARE(byName.rows.first().outcome, SheetImport::Outcome::Changed);

    // The code cell is empty, so nothing decides between the two departments. The refusal gives
    // the number of matches and asks for the code.
    const QString ambiguous = refusalOf(teachers,
                                        sheetOf({QVariantList(heading.cbegin(), heading.cend()),
                                                 {1, name, QVariant(), u"Математики"_s}}));
    QVERIFY2(ambiguous.contains(u"Строка 2, столбец «Кафедра» (D2): «Математики» — таких в "
                                "таблице «Кафедры» несколько (2); укажите код"_s),
             qPrintable(ambiguous));
}

void TestSheetImport::curriculumRowsWithoutKey()
{
    Dataset &plan = wholeTable(*m_module, u"Uch_plan"_s);
    // A row split between two teachers' shares has two rows of the same group, discipline and
    // semester: the sheet's rows take them in order.
    m_database->exec(u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, Lekcii,"
                     " Forma_obuch, ID_year, Kurs_rab, Needs_review) SELECT 3, ID_spec, ID_grupi,"
                     " 1, 4, 'Очная', 1, 0, 0 FROM Grups WHERE ID_grupi = 1"_s);
    // The INSERT went past the dataset, so it is read again before the export.
    plan.close();
    plan.open();
    const Spreadsheet::Sheet exported
            = DatasetSheet::make(plan, DatasetSheet::visibleFields(plan), u"План"_s);
    const QString file = m_database->dir() + u"/plan.csv"_s;
    QString error;
    QVERIFY(CsvWriter::write(exported, file, &error));
    SheetReader::Table sheet;
    QVERIFY(SheetReader::readCsv(file, &sheet, &error));
    // Positions are looked up by title, since they depend on which fields are visible. A missing
    // title gives -1, which is refused before it is used as an index.
    const int lectures = sheet.rows.first().indexOf(u"Лекции"_s);
    const int teacher = sheet.rows.first().indexOf(u"Преподаватель"_s);
    const int last = sheet.rows.size() - 1;
    QVERIFY(lectures >= 0 && teacher >= 0);
    // Confirms that the last row of the sheet is the twin just inserted: 4 lectures and no
    // teacher. The edits below rely on it.
    QCOMPARE(sheet.rows.at(last).value(lectures).toString(), u"4"_s);
    QVERIFY(!sheet.rows.at(last).value(teacher).isValid());
    sheet.rows[last][lectures] = u"6"_s;
    // A new row, without any key: added into the year.
    QVariantList added = sheet.rows.at(last);
    // The copy differs from the edited row in the semester alone. No stored row has that group and
    // discipline in semester 4, so it is taken as new and not as a third share.
    added[sheet.rows.first().indexOf(u"Семестр"_s)] = u"4"_s;
    sheet.rows.append(added);

    const qint64 rows = m_database->count(u"Uch_plan"_s);
    const SheetImport::Plan made = SheetImport::prepare(plan, sheet, {}, m_module->year());
    QCOMPARE(made.count(SheetImport::Outcome::Changed), 1);
    QCOMPARE(made.count(SheetImport::Outcome::Added), 1);
    // Planned rows follow the sheet, so the edited row is the last but one, just before the added
    // row. Comparing the whole list shows that the lectures are its single change.
    QCOMPARE(made.rows.at(made.rows.size() - 2).changes, QStringList{u"Лекции: «4» → «6»"_s});
    SheetImport::apply(plan, made);
    QCOMPARE(m_database->count(u"Uch_plan"_s), rows + 1);
    // The first twin still has no hours, so the 6 went to the second row and the pair was not
    // mixed up.
    QCOMPARE(m_database->scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE Semestr = 3 AND ID_grupi = 1"
                                " AND ID_discip = 1 AND ID_prepoda IS NULL AND Lekcii IS NULL"_s),
             u"1"_s);
    // The added row has 6 lectures as well, but in semester 4, so the condition on the semester
    // keeps it out of this check.
    QCOMPARE(m_database->scalar(u"SELECT Lekcii FROM Uch_plan WHERE Semestr = 3 AND Lekcii = 6"_s),
             u"6"_s);
    // The new row takes the year and starts without coursework or a mark for review.
    QCOMPARE(m_database->scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE Semestr = 4 AND ID_year = 1"
                                " AND ID_prepoda IS NULL AND Lekcii = 6 AND NOT Kurs_rab"
                                " AND NOT Needs_review"_s),
             u"1"_s);
}

void TestSheetImport::streams()
{
    // Row 1 is heard by groups 1 and 2; the sheet adds group 3 to it, takes row 2's stream
    // apart, names a stream for a new row, and a group that is not there for another.
    m_database->exec(
            u"DELETE FROM Uch_plan_grups;"
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2);"
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT 2, ID_grupi FROM Uch_plan"
            " WHERE ID = 2;"
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (2, 3)"_s);
    // The links were changed by SQL behind the module, so a new one is opened to read them. A new
    // module does not carry over the chosen year, which is why it is set again.
    m_module = m_database->openModule();
    m_module->setYear(u"2026/2027"_s);
    Dataset &plan = wholeTable(*m_module, u"Uch_plan"_s);
    // The sheet's stream cells hold group names, while the links hold keys, so the tests turn one
    // into the other here.
    const auto group = [&](int key) {
        return m_database->scalar(u"SELECT Name_grupi FROM Grups WHERE ID_grupi = %1"_s.arg(key));
    };
    const QString planGroup = m_database->scalar(
            u"SELECT g.Name_grupi FROM Uch_plan p JOIN Grups g ON g.ID_grupi = p.ID_grupi"
            " WHERE p.ID = 2"_s);
    const Spreadsheet::Sheet exported
            = DatasetSheet::make(plan, DatasetSheet::visibleFields(plan), u"План"_s);
    const QString file = m_database->dir() + u"/streams.xlsx"_s;
    QString error;
    QVERIFY(XlsxWriter::write({exported}, file, &error));
    SheetReader::Table sheet;
    QVERIFY(SheetReader::readXlsx(file, &sheet, &error));
    const int streamColumn = sheet.rows.first().indexOf(u"Группы потока"_s);
    // Index 0 is the heading, so row ID 1 is at index 1 and row ID 2 at index 2.
    const int keyRow1 = 1; // rows come by key: the first row is ID 1
    QVERIFY(streamColumn >= 0);
    QVERIFY2(sheet.rows.at(keyRow1).value(streamColumn).toString().contains(group(2)),
             qPrintable(sheet.rows.at(keyRow1).value(streamColumn).toString()));
    // The names are out of key order and unevenly spaced on purpose. The result must still be the
    // set 1, 2, 3, and the last check of this test shows that such a cell compares equal to it.
    sheet.rows[keyRow1][streamColumn] = u"%1, %2,%3"_s.arg(group(1), group(3), group(2));
    // A cell with nothing but the row's own group means no stream: the links of row 2 are removed,
    // its own group's link included.
    sheet.rows[keyRow1 + 1][streamColumn] = planGroup;
    // A copy of row 1 in semester 7, which makes it a new row. Its cell names group 4 alone, yet
    // two links are expected after the import, as the row's own group joins the stream by itself.
    QVariantList added = sheet.rows.at(keyRow1);
    added[sheet.rows.first().indexOf(u"Семестр"_s)] = u"7"_s;
    added[streamColumn] = group(4);
    sheet.rows.append(added);

    // The wrong name goes into a copy, so the good sheet can still be imported. The known group
    // before it does not help: one unknown name refuses the sheet.
    SheetReader::Table refused = sheet;
    refused.rows.last()[streamColumn] = QString(group(1) + u", Нет-такой"_s);
    const QString refusal = refusalOf(plan, refused, m_module->year());
    // The row number in the text counts from 1, so for the last row it equals the number of rows.
    // cellName() takes both positions from 0, hence the size less one.
    QVERIFY2(refusal.contains(
                     u"Строка %1, столбец «Группы потока» (%2): в таблице «Группы» нет "
                     "«Нет-такой»"_s.arg(sheet.rows.size())
                             .arg(SheetReader::cellName(sheet.rows.size() - 1, streamColumn))),
             qPrintable(refusal));

    const SheetImport::Plan made = SheetImport::prepare(plan, sheet, {}, m_module->year());
    QCOMPARE(made.count(SheetImport::Outcome::Changed), 2);
    QCOMPARE(made.count(SheetImport::Outcome::Added), 1);
    // Links to groups 1 and 2 are stored, but the old value names group 2 alone: the row's own
    // group is left out of the cell.
    QVERIFY2(made.rows.first().changes.first().startsWith(
                     u"Группы потока: «%1» → «"_s.arg(group(2))),
             qPrintable(made.rows.first().changes.join(u'\n')));
    SheetImport::apply(plan, made);
    // Reads the links straight from the table, past the dataset. They are sorted by key, so the
    // expected text does not depend on the order in which they were written.
    const auto stream = [&](const QString &planKey) {
        const std::unique_ptr<Query> query = m_database->database().prepare(
                u"SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = %1 ORDER BY ID_grupi"_s.arg(
                        planKey));
        QStringList groups;
        while (query->step())
            groups.append(query->text(0));
        return groups.join(u',');
    };
    QCOMPARE(stream(u"1"_s), u"1,2,3"_s);
    QCOMPARE(stream(u"2"_s), QString());
    // One row was added, and it has the highest key.
    const QString newRow = m_database->scalar(u"SELECT MAX(ID) FROM Uch_plan"_s);
    QCOMPARE(stream(newRow),
             u"%1,4"_s.arg(m_database->scalar(u"SELECT ID_grupi FROM Uch_plan WHERE ID = 1"_s)));
    // What was written reads back as it was given: nothing more to change.
    const SheetImport::Plan again = SheetImport::prepare(plan, sheet, {}, m_module->year());
    QCOMPARE(again.count(SheetImport::Outcome::Changed), 0);
}

// Each case is a table, a sheet with its heading first, and a part of the expected message. The
// cell in brackets follows from the layout: the second column of the first data row is B2. Moving
// a column or a row in a case changes the cell its message must name.
void TestSheetImport::refusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no such faculty")
            << u"Kafedri"_s
            << QList<QVariantList>{{u"Название кафедры"_s, u"Факультет"_s},
                                   {u"Новая"_s, u"Нет такого"_s}}
            << u"Строка 2, столбец «Факультет» (B2): в таблице «Факультеты» нет «Нет такого»"_s;
    QTest::newRow("no such key")
            << u"Prepods"_s
            << QList<QVariantList>{{u"ФИО"_s, u"Код преподавателя"_s}, {u"Кто-то"_s, 999}}
            << u"Строка 2, столбец «Код преподавателя» (B2): нет строки с кодом 999"_s;
    // The first use of key 1 is in row 2 and the second in row 4. The later row is refused and the
    // message points back at the earlier one, so both can be found on the sheet.
    QTest::newRow("a key twice")
            << u"Prepods"_s
            << QList<QVariantList>{{u"Код преподавателя"_s, u"ФИО"_s},
                                   {1, u"А"_s},
                                   {2, u"Б"_s},
                                   {1, u"В"_s}}
            << u"Строка 4, столбец «Код преподавателя» (A4): строка с кодом 1 уже есть в строке 2 "
               "листа"_s;
    // The sheet has the code without a name column beside it, so the code has to be looked up in
    // the specialties on its own.
    QTest::newRow("a code of no row")
            << u"Grups"_s
            << QList<QVariantList>{{u"Название группы"_s, u"Кол-во студ."_s,
                                    u"Код специальности"_s},
                                   {u"Н-1"_s, 20, 99}}
            << u"Строка 2, столбец «Код специальности» (C2): в таблице «Специальности» нет строки "
               u"с "
               "кодом 99"_s;
    QTest::newRow("not a number")
            << u"Grups"_s
            << QList<QVariantList>{{u"Название группы"_s, u"Кол-во студ."_s,
                                    u"Код специальности"_s},
                                   {u"Н-1"_s, u"двадцать"_s, 1}}
            << u"Строка 2, столбец «Кол-во студ.» (B2): «двадцать» — не целое число"_s;
    // A fraction is refused and not rounded to 20 or 21. The message writes the number with a
    // comma, as the user would see it.
    QTest::newRow("not a whole number")
            << u"Grups"_s
            << QList<QVariantList>{{u"Название группы"_s, u"Кол-во студ."_s,
                                    u"Код специальности"_s},
                                   {u"Н-1"_s, 20.5, 1}}
            << u"Строка 2, столбец «Кол-во студ.» (B2): «20,5» — не целое число"_s;
    // The group and discipline cells are empty too, yet the message is about the hours: 20000 is
    // above the limit of 10000.
    QTest::newRow("hours out of range")
            << u"Uch_plan"_s
            << QList<QVariantList>{{u"Семестр"_s, u"Специальность"_s, u"Группа"_s, u"Дисциплина"_s,
                                    u"Лекции"_s},
                                   {1, QVariant(), QVariant(), QVariant(), 20000}}
            << u"Строка 2, столбец «Лекции» (E2): 20000 — вне допустимых значений (от 0 до 10000)"_s;
    // The text has the right form, but February has no 31st day, so the form alone is not enough.
    QTest::newRow("not a date")
            << u"Prepods"_s
            << QList<QVariantList>{{u"ФИО"_s, u"Дата рождения"_s}, {u"Кто-то"_s, u"31.02.1970"_s}}
            << u"Строка 2, столбец «Дата рождения» (B2): «31.02.1970» — не дата (ДД.ММ.ГГГГ)"_s;
    // The series 512 becomes 0512 and fills its mask of four. The passport number has seven digits
    // for a mask of six; padding can add digits but not take one away, so C2 is refused and not
    // B2.
    QTest::newRow("mask not filled, a number padded to its digits first")
            << u"Prepods"_s
            << QList<QVariantList>{{u"ФИО"_s, u"Серия паспорта"_s, u"Номер паспорта"_s},
                                   {u"Кто-то"_s, 512.0, 1234567.0}}
            << u"Строка 2, столбец «Номер паспорта» (C2): «1234567» не заполняет маску «999999»"_s;
    // Here the cell is text and not a number, and it is not padded with zeros: five digits stay
    // five against a mask of twelve.
    QTest::newRow("mask not filled")
            << u"Prepods"_s << QList<QVariantList>{{u"ФИО"_s, u"ИНН"_s}, {u"Кто-то"_s, u"12345"_s}}
            << u"Строка 2, столбец «ИНН» (B2): «12345» не заполняет маску «999999999999»"_s;
    // The sheet also has no columns to tell a curriculum row by, but the message is about the
    // value in the cell.
    QTest::newRow("yes or no")
            << u"Uch_plan"_s << QList<QVariantList>{{u"Курсовая работа"_s}, {u"может быть"_s}}
            << u"Строка 2, столбец «Курсовая работа» (A2): «может быть» — ни «Да», ни «Нет»"_s;
    // One character over the limit of 255.
    QTest::newRow("text too long")
            << u"Disciplins"_s
            << QList<QVariantList>{{u"Название дисциплины"_s}, {QString(256, u'я')}}
            << u"Строка 2, столбец «Название дисциплины» (A2): текст длиннее 255 символов"_s;
    // The department's column is not on the sheet at all, so the message names the row and the
    // field but no cell.
    QTest::newRow("required field") << u"Specials"_s
                                    << QList<QVariantList>{{u"Шифр"_s, u"Название специальности"_s},
                                                           {u"01.02.03"_s, u"Новая"_s}}
                                    << u"Строка 2: не заполнены поля: Кафедра"_s;
    // Lectures alone do not tell which curriculum row is meant, so the sheet is refused as a
    // whole, without naming a row.
    QTest::newRow("no row can be told") << u"Uch_plan"_s << QList<QVariantList>{{u"Лекции"_s}, {10}}
                                        << u"строки не узнать: на листе нет столбцов"_s;
    QTest::newRow("no known column")
            << u"Fakultets"_s << QList<QVariantList>{{u"Что-то"_s}, {u"Другое"_s}}
            << u"На листе «Лист» нет ни одного столбца таблицы «Факультеты»"_s;
}

void TestSheetImport::refusals()
{
    QFETCH(QString, table);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, refusal);
    Dataset &dataset = wholeTable(*m_module, table);
    // The year is passed for every table, as the curriculum cases need it. The comparison is by a
    // part of the text, so a message may say more than the case expects, but an accepted sheet
    // gives an empty one and fails.
    const QString message = refusalOf(dataset, sheetOf(rows), m_module->year());
    QVERIFY2(message.contains(refusal), qPrintable(message));
}

void TestSheetImport::digitsKeptAsTyped()
{
    // A spreadsheet that made the series "0512" a number gives 512: it is the series 0512.
    Dataset &teachers = wholeTable(*m_module, u"Prepods"_s);
    const SheetImport::Plan plan
            = SheetImport::prepare(teachers,
                                   sheetOf({{u"ФИО"_s, u"Серия паспорта"_s, u"Номер паспорта"_s},
                                            {u"Новый Н. Н."_s, 512.0, 12345.0}}));
    QCOMPARE(plan.count(SheetImport::Outcome::Added), 1);
    SheetImport::apply(teachers, plan);
    // Both columns are read as one text: 512 was padded to four digits and 12345 to six. A null in
    // either would make the whole result null and fail the check.
    QCOMPARE(m_database->scalar(u"SELECT Seriya || ' ' || N_pasporta FROM Prepods WHERE FIO = "
                                "'Новый Н. Н.'"_s),
             u"0512 012345"_s);
}

void TestSheetImport::oneTransaction()
{
    // Rows are added and one changed, but the row to be changed was changed by another user
    // after the sheet was read: nothing is written.
    Dataset &faculties = wholeTable(*m_module, u"Fakultets"_s);
    const QStringList before = tableDump(*m_database, u"Fakultets"_s);
    // The row to be changed stands between two new ones, so additions on both sides of the
    // conflict in sheet order are covered.
    const SheetImport::Plan plan
            = SheetImport::prepare(faculties,
                                   sheetOf({{u"Код факультета"_s, u"Название факультета"_s},
                                            {QVariant(), u"Первый новый"_s},
                                            {1, u"Переименован"_s},
                                            {QVariant(), u"Второй новый"_s}}));
    QCOMPARE(plan.count(SheetImport::Outcome::Added), 2);
    QCOMPARE(plan.count(SheetImport::Outcome::Changed), 1);
    // The edit comes through a second connection, between prepare() and apply(). The plan still
    // rests on the old name, and apply() has to notice that the stored row is no longer the one it
    // compared with.
    std::unique_ptr<Database> other = m_database->openAnother();
    other->exec(u"UPDATE Fakultets SET Name_fakulteta = 'Чужая правка' WHERE ID_fakulteta = 1"_s);
    QVERIFY_THROWS_EXCEPTION(DataError, SheetImport::apply(faculties, plan));
    QStringList expected = before;
    // The dump is in key order, so faculty 1 is the first line. The other user's name must be the
    // sole difference: no new faculties, and their edit not overwritten.
    expected[0] = u"1|Чужая правка"_s;
    QCOMPARE(tableDump(*m_database, u"Fakultets"_s), expected);
}

void TestSheetImport::commandLine()
{
    const QString dir = m_database->dir();
    const QString database = m_database->path();
    // The module is released before the program starts to work on the same database file. The
    // database object stays, to look at the tables between the runs.
    m_module.reset();
    CliResult exported = runCliProgram(
            {u"export"_s, u"Disciplins"_s, u"--xlsx"_s, u"d.xlsx"_s, u"--database"_s, database},
            dir);
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const QStringList before = tableDump(*m_database, u"Disciplins"_s);

    // Unchanged: nothing to write.
    CliResult same = runCliProgram(
            {u"import"_s, u"Disciplins"_s, u"--xlsx"_s, u"d.xlsx"_s, u"--database"_s, database},
            dir);
    // The number of unchanged rows is compared with the table's own, so a row passed over in
    // silence would show.
    QVERIFY2(same.status == 0, qPrintable(same.err));
    QVERIFY2(same.out.contains(u"добавить строк 0, изменить 0, оставить без изменений %1"_s.arg(
                     before.size())),
             qPrintable(same.out));

    // A CSV with a new discipline: --dry-run prints it and writes nothing, then it is written.
    QFile csv(dir + u"/d.csv"_s);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(u"Название дисциплины\r\nСовсем новая\r\n"_s.toUtf8());
    csv.close();
    // The trial run and the real one share these arguments and differ in --dry-run alone, so what
    // was shown is what is then written.
    const QStringList import{u"import"_s, u"Disciplins"_s, u"--csv"_s,
                             u"d.csv"_s,  u"--database"_s, database};
    CliResult dry = runCliProgram(import + QStringList{u"--dry-run"_s}, dir);
    QVERIFY2(dry.status == 0, qPrintable(dry.err));
    QVERIFY2(dry.out.contains(u"строка 2: Совсем новая"_s), qPrintable(dry.out));
    QVERIFY(dry.out.contains(u"Ничего не записано (--dry-run)."_s));
    // The whole table is compared and not just its size, so a changed row would be noticed as
    // well.
    QCOMPARE(tableDump(*m_database, u"Disciplins"_s), before);
    CliResult real = runCliProgram(import, dir);
    QVERIFY2(real.status == 0, qPrintable(real.err));
    QVERIFY(real.out.contains(u"Записано: добавлено строк 1, изменено 0."_s));
    QCOMPARE(m_database->count(u"Disciplins"_s), before.size() + 1);

    // A damaged workbook and a refused row: status 1, the reason, nothing written.
    QFile whole(dir + u"/d.xlsx"_s);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir + u"/cut.xlsx"_s);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // A workbook is a ZIP archive, whose closing record of at least 22 bytes is at the very end.
    // Losing the last 30 bytes destroys it, so the archive cannot be opened as a whole.
    cut.write(bytes.left(bytes.size() - 30));
    cut.close();
    CliResult damaged = runCliProgram(
            {u"import"_s, u"Disciplins"_s, u"--xlsx"_s, u"cut.xlsx"_s, u"--database"_s, database},
            dir);
    QCOMPARE(damaged.status, 1);
    QVERIFY2(damaged.err.contains(u"поврежден или не является книгой Excel (XLSX)"_s),
             qPrintable(damaged.err));
    // Opening for writing alone empties the file, so the discipline imported before is no longer
    // in it. Row 2 is good and row 3 has 300 characters, more than the 255 allowed.
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(u"Название дисциплины\r\nЕще одна\r\n"_s.append(QString(300, u'я')).toUtf8());
    csv.close();
    CliResult refused = runCliProgram(import, dir);
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(u"Строка 3, столбец «Название дисциплины» (A3)"_s),
             qPrintable(refused.err));
    // The one extra row is from the earlier successful import. The good row 2 was not written
    // either, as a refusal stops the whole sheet.
    QCOMPARE(m_database->count(u"Disciplins"_s), before.size() + 1);
    // A table that cannot be imported is an error in the command itself, so the status is 2 and
    // not the 1 of refused data. No database is named here, and the message is still about the
    // table.
    CliResult bad = runCliProgram({u"import"_s, u"AcademicYears"_s, u"--csv"_s, u"d.csv"_s}, dir);
    QCOMPARE(bad.status, 2);
    QVERIFY2(bad.err.contains(u"в таблицу «AcademicYears» загрузить нельзя"_s),
             qPrintable(bad.err));
}

// Runs with a core application and without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSheetImport)
#include "tst_sheet_import.moc"
