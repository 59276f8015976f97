// Values another tool wrote into the database file. A cell reads exactly what is stored or, when
// its field cannot show that, as empty, and is then listed once with its table, column and row.
// Either way the row can be edited and deleted: an unchanged cell keeps what is stored, a saved
// cell holds what was typed. The bad values are written through a second connection, with the
// file's references not enforced, as another tool would write them.

#include "TestDatabase.h"

#include "data/datasets/Connection.h"
#include "data/schema/Schema.h"
#include "data/schema/UnreadableCells.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/PlanQueries.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The reference data set and a teacher whom no curriculum row names, so that he can be deleted.
void fill(TestDatabase &db)
{
    db.fillReferenceData();
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO, Date_rojd, Uch_stepen, Dom_adress, Seriya,"
            " N_pasporta, Vidan, Date_vidan, ID_kafedri) VALUES (4, 'Орлов Олег Олегович',"
            " '1975-07-01', 'Нет', 'ул. Речная, 3', 4504, 333444, 'ОВД района', '2012-02-02', 1)"_s);
}

void writeWithoutReferences(TestDatabase &db, const QString &sql)
{
    db.execWithoutReferences(sql);
}

QList<Dataset *> datasets(const DataModule &m)
{
    return {m.disciplines.dataset, m.groups.dataset,   m.faculties.dataset, m.departments.dataset,
            m.specialties.dataset, m.teachers.dataset, m.curriculum.dataset};
}

// The data module's dataset of a table, on the row with this key; nullptr when it has no such
// row. The groups are the detail of the specialties: the group's specialty is made current first.
Dataset *onRow(const DataModule &m, TestDatabase &db, const QString &table, qint64 key)
{
    const QString keyColumn = Schema::table(table)->keyColumn();
    if (table == u"Grups") {
        const QString specialty
                = db.scalar(u"SELECT ID_spec FROM Grups WHERE ID_grupi = %1"_s.arg(key));
        if (!m.specialties.dataset->locate(u"ID_spec"_s, specialty.toLongLong()))
            return nullptr;
    }
    for (Dataset *d : datasets(m))
        if (d->updateTable() == table)
            return d->locate(keyColumn, key) ? d : nullptr;
    return nullptr;
}

int timesListed(const DataModule &m, const QString &table, const QString &column, qint64 key)
{
    int times = 0;
    for (const UnreadableCell &cell : m.connection->unreadableCells())
        if (cell.table == table && cell.column == column && cell.key == QVariant(key))
            ++times;
    return times;
}

// A text column of the row's table other than the one under test: it is saved while the cell
// under test stays as it is.
Field *otherTextField(const Dataset &d, const Field *besides)
{
    for (const auto &field : d.fields())
        if (field->kind() == FieldKind::Data && field->type() == FieldType::Text
            && field.get() != besides)
            return field.get();
    return nullptr;
}

} // namespace

class TestStoredValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void valuesOfAnotherType_data();
    void valuesOfAnotherType() { checkCell(); }
    void integers_data();
    void integers() { checkCell(); }
    void valuesInAnotherForm_data();
    void valuesInAnotherForm() { checkCell(); }

    void lookupsReadStoredValuesExactly_data();
    void lookupsReadStoredValuesExactly();
    void keysAndReferencesHold64Bits();
    void noticeListsEachCellOnce();
    void hoursOutOfTheirRangeCountAsUnreadable();

private:
    static void addColumns();
    void checkCell();
};

void TestStoredValues::addColumns()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<qint64>("key"); // of the row written to
    QTest::addColumn<QString>("literal"); // what another tool stores there, as SQL
    QTest::addColumn<QString>("shown"); // the field's display text
    QTest::addColumn<bool>("listed"); // among the connection's unreadable cells
    QTest::addColumn<QString>("typed"); // then typed into the field and saved
    QTest::addColumn<QString>("saved"); // quote() of the cell after that
}

// Item by item: opening reads the cell as shown and lists it as expected; saving another column
// of the row works and leaves the cell as stored; saving the cell writes what was typed; with the
// value back in place, a fresh module deletes the row.
void TestStoredValues::checkCell()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(qint64, key);
    QFETCH(QString, literal);
    QFETCH(QString, shown);
    QFETCH(bool, listed);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    TestDatabase db;
    fill(db);
    const QString keyCondition
            = u" WHERE \"%1\" = %2"_s.arg(Schema::table(table)->keyColumn()).arg(key);
    const QString where = u" FROM \"%1\""_s.arg(table) + keyCondition;
    auto write = [&] {
        writeWithoutReferences(
                db, u"UPDATE \"%1\" SET \"%2\" = %3"_s.arg(table, column, literal) + keyCondition);
    };
    // The cell exactly: its storage class and its bytes.
    auto cell = [&] {
        return db.scalar(u"SELECT typeof(\"%1\") || ':' || hex(\"%1\")"_s.arg(column) + where);
    };
    write();
    const QString asStored = cell();

    std::unique_ptr<DataModule> module;
    try {
        module = db.openModule();
    } catch (const DataError &error) {
        QFAIL(qPrintable(u"the database did not open: "_s + error.message()));
    }
    Dataset *d = onRow(*module, db, table, key);
    QVERIFY(d);
    Field *field = d->fieldByName(column);
    QCOMPARE(field->displayText(), shown);
    QCOMPARE(timesListed(*module, table, column, key), listed ? 1 : 0);

    Field *other = otherTextField(*d, field);
    QVERIFY(other);
    try {
        d->edit();
        other->setText(u"Изменено"_s);
        d->post();
    } catch (const DataError &error) {
        QFAIL(qPrintable(u"saving another column failed: "_s + error.message()));
    }
    QCOMPARE(db.scalar(u"SELECT \"%1\""_s.arg(other->fieldName()) + where), u"Изменено"_s);
    QCOMPARE(cell(), asStored);
    QCOMPARE(field->displayText(), shown);

    try {
        d->edit();
        field->setText(typed);
        d->post();
    } catch (const DataError &error) {
        QFAIL(qPrintable(u"saving the cell failed: "_s + error.message()));
    }
    QCOMPARE(db.scalar(u"SELECT quote(\"%1\")"_s.arg(column) + where), saved);

    write();
    module.reset();
    module = db.openModule();
    d = onRow(*module, db, table, key);
    QVERIFY(d);
    const int rows = d->recordCount();
    try {
        d->deleteRecord();
    } catch (const DataError &error) {
        QFAIL(qPrintable(u"deleting the row failed: "_s + error.message()));
    }
    QCOMPARE(db.scalar(u"SELECT COUNT(*)"_s + where), u"0"_s);
    QCOMPARE(d->recordCount(), rows - 1);
}

// Item 5: a value of another type than the column's.
void TestStoredValues::valuesOfAnotherType_data()
{
    addColumns();
    QTest::newRow("text in an integer")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"'двадцать'"_s << QString() << true
            << u"21"_s << u"21"_s;
    QTest::newRow("blob in an integer") << u"Grups"_s << u"Kolvo_studs"_s << qint64(2)
                                        << u"X'3230'"_s << QString() << true << u"20"_s << u"20"_s;
    QTest::newRow("text in the semester") << u"Uch_plan"_s << u"Semestr"_s << qint64(3)
                                          << u"'второй'"_s << QString() << true << u"2"_s << u"2"_s;
    QTest::newRow("text in a reference") << u"Uch_plan"_s << u"ID_grupi"_s << qint64(2)
                                         << u"'ИС-21'"_s << QString() << true << u"1"_s << u"1"_s;
    QTest::newRow("'да' in a boolean") << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(1) << u"'да'"_s
                                       << QString() << true << u"Да"_s << u"1"_s;
    QTest::newRow("'Да', the shown text, in a boolean")
            << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(2) << u"'Да'"_s << QString() << true
            << u"Нет"_s << u"0"_s;
    QTest::newRow("blob in a boolean") << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(4) << u"X'01'"_s
                                       << QString() << true << u"Да"_s << u"1"_s;
    QTest::newRow("text in a date") << u"Prepods"_s << u"Date_vidan"_s << qint64(4) << u"'вчера'"_s
                                    << QString() << true << u"02.02.2012"_s << u"'2012-02-02'"_s;
    QTest::newRow("number in a date") << u"Prepods"_s << u"Date_rojd"_s << qint64(4) << u"2442539"_s
                                      << QString() << true << u"01.07.1975"_s << u"'1975-07-01'"_s;
    QTest::newRow("blob in a text")
            << u"Prepods"_s << u"FIO"_s << qint64(4) << u"X'D09ED180D0BBD0BED0B2'"_s << QString()
            << true << u"Орлов Олег Олегович"_s << u"'Орлов Олег Олегович'"_s;
    QTest::newRow("blob in a passport number")
            << u"Prepods"_s << u"N_pasporta"_s << qint64(4) << u"X'00'"_s << QString() << true
            << u"333444"_s << u"'333444'"_s;
}

// Item 6: integers are read with their 64 bits and shown when the field's range holds them;
// a value beyond it, or not whole, is not shown cut or rounded.
void TestStoredValues::integers_data()
{
    addColumns();
    QTest::newRow("5000000000 students")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"5000000000"_s << QString() << true
            << u"20"_s << u"20"_s;
    QTest::newRow("smallest 64-bit integer")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"-9223372036854775808"_s << QString()
            << true << u"20"_s << u"20"_s;
    QTest::newRow("largest 64-bit integer")
            << u"Uch_plan"_s << u"Lekcii"_s << qint64(1) << u"9223372036854775807"_s << QString()
            << true << u"36"_s << u"36"_s;
    QTest::newRow("one past the largest 32-bit integer")
            << u"Uch_plan"_s << u"Samost_rab"_s << qint64(1) << u"2147483648"_s << QString() << true
            << u"30"_s << u"30"_s;
    QTest::newRow("largest 32-bit integer is shown")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"2147483647"_s << u"2147483647"_s
            << false << u"20"_s << u"20"_s;
    QTest::newRow("smallest 32-bit integer is shown")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"-2147483648"_s << u"-2147483648"_s
            << false << u"20"_s << u"20"_s;
    // Hours of a curriculum row are 0 to 10,000: beyond, a slip or damage, not shown.
    QTest::newRow("-40 lectures") << u"Uch_plan"_s << u"Lekcii"_s << qint64(1) << u"-40"_s
                                  << QString() << true << u"36"_s << u"36"_s;
    QTest::newRow("20000 practicals") << u"Uch_plan"_s << u"Praktika"_s << qint64(2) << u"20000"_s
                                      << QString() << true << u"8"_s << u"8"_s;
    QTest::newRow("-1 hours of labs") << u"Uch_plan"_s << u"Lab_rab"_s << qint64(1) << u"-1"_s
                                      << QString() << true << u"18"_s << u"18"_s;
    QTest::newRow("10000 hours are shown")
            << u"Uch_plan"_s << u"Samost_rab"_s << qint64(1) << u"10000"_s << u"10000"_s << false
            << u"30"_s << u"30"_s;
    QTest::newRow("10001 hours") << u"Uch_plan"_s << u"Samost_rab"_s << qint64(1) << u"10001"_s
                                 << QString() << true << u"30"_s << u"30"_s;
    QTest::newRow("0 hours are shown") << u"Uch_plan"_s << u"Lab_rab"_s << qint64(2) << u"0"_s
                                       << u"0"_s << false << u"8"_s << u"8"_s;
    QTest::newRow("25.5 is not shown as 25")
            << u"Grups"_s << u"Kolvo_studs"_s << qint64(2) << u"25.5"_s << QString() << true
            << u"25"_s << u"25"_s;
    QTest::newRow("-0.5 hours") << u"Uch_plan"_s << u"Lab_rab"_s << qint64(1) << u"-0.5"_s
                                << QString() << true << u"18"_s << u"18"_s;
    QTest::newRow("a whole float beyond 64 bits")
            << u"Uch_plan"_s << u"Lekcii"_s << qint64(2) << u"1e20"_s << QString() << true
            << u"10"_s << u"10"_s;
    QTest::newRow("semester beyond 32 bits")
            << u"Uch_plan"_s << u"Semestr"_s << qint64(1) << u"5000000000"_s << QString() << true
            << u"1"_s << u"1"_s;
    // A reference holds any key a table can have.
    QTest::newRow("reference beyond 32 bits")
            << u"Uch_plan"_s << u"ID_prepoda"_s << qint64(1) << u"5000000000"_s << u"5000000000"_s
            << false << u"1"_s << u"1"_s;
    QTest::newRow("smallest 64-bit reference")
            << u"Prepods"_s << u"ID_kafedri"_s << qint64(4) << u"-9223372036854775808"_s
            << u"-9223372036854775808"_s << false << u"2"_s << u"2"_s;
}

// Item 6: a value in another form than the program writes, shown only when it is exactly a
// value of the field.
void TestStoredValues::valuesInAnotherForm_data()
{
    addColumns();
    QTest::newRow("date with a midnight time")
            << u"Prepods"_s << u"Date_rojd"_s << qint64(4) << u"'1970-05-06 00:00:00'"_s
            << u"6 мая 1970 г."_s << false << u"07.05.1970"_s << u"'1970-05-07'"_s;
    QTest::newRow("date with T and a midnight time")
            << u"Prepods"_s << u"Date_vidan"_s << qint64(4) << u"'2012-02-02T00:00:00.000'"_s
            << u"2 февраля 2012 г."_s << false << u"03.02.2012"_s << u"'2012-02-03'"_s;
    QTest::newRow("date with a time of day")
            << u"Prepods"_s << u"Date_rojd"_s << qint64(4) << u"'1970-05-06 13:45:00'"_s
            << QString() << true << u"06.05.1970"_s << u"'1970-05-06'"_s;
    QTest::newRow("date day first")
            << u"Prepods"_s << u"Date_rojd"_s << qint64(4) << u"'06.05.1970'"_s << QString() << true
            << u"06.05.1970"_s << u"'1970-05-06'"_s;
    QTest::newRow("date that is no day of the calendar")
            << u"Prepods"_s << u"Date_vidan"_s << qint64(4) << u"'2012-02-30'"_s << QString()
            << true << u"28.02.2012"_s << u"'2012-02-28'"_s;
    QTest::newRow("boolean 2") << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(1) << u"2"_s << QString()
                               << true << u"Нет"_s << u"0"_s;
    QTest::newRow("boolean -1") << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(2) << u"-1"_s
                                << QString() << true << u"Да"_s << u"1"_s;
    QTest::newRow("boolean 'true'") << u"Uch_plan"_s << u"Kurs_rab"_s << qint64(3) << u"'true'"_s
                                    << QString() << true << u"Да"_s << u"1"_s;
    QTest::newRow("invalid UTF-8 in a name")
            << u"Prepods"_s << u"FIO"_s << qint64(4) << u"CAST(X'D09ED180D0' AS TEXT)"_s
            << QString() << true << u"Орлов"_s << u"'Орлов'"_s;
    QTest::newRow("invalid UTF-8 in an address")
            << u"Prepods"_s << u"Dom_adress"_s << qint64(4) << u"CAST(X'C328' AS TEXT)"_s
            << QString() << true << u"ул. Речная, 3"_s << u"'ул. Речная, 3'"_s;
    QTest::newRow("valid text with a zero byte is shown")
            << u"Prepods"_s << u"Telephone"_s << qint64(4) << u"CAST(X'3100' AS TEXT)"_s
            << u"1\u0000"_s << false << u"22-33-44"_s << u"'22-33-44'"_s;
}

void TestStoredValues::lookupsReadStoredValuesExactly_data()
{
    QTest::addColumn<QString>("write"); // SQL of another tool
    QTest::addColumn<QString>("lookup"); // a lookup field of the curriculum
    QTest::addColumn<QString>("shown"); // its display text on curriculum row 1 (group 1, teacher 1)
    QTest::addColumn<double>("examination"); // the hours that follow the students

    QTest::newRow("students as stored") << QString() << u"Kolvo_studs"_s << u"25"_s << 12.5;
    QTest::newRow("5000000000 students")
            << u"UPDATE Grups SET Kolvo_studs = 5000000000 WHERE ID_grupi = 1"_s << u"Kolvo_studs"_s
            << QString() << 0.0;
    QTest::newRow("25.5 students") << u"UPDATE Grups SET Kolvo_studs = 25.5 WHERE ID_grupi = 1"_s
                                   << u"Kolvo_studs"_s << QString() << 0.0;
    QTest::newRow("students as text")
            << u"UPDATE Grups SET Kolvo_studs = 'двадцать' WHERE ID_grupi = 1"_s << u"Kolvo_studs"_s
            << QString() << 0.0;
    QTest::newRow("group name as a blob")
            << u"UPDATE Grups SET Name_grupi = X'D098D0A12D3231' WHERE ID_grupi = 1"_s << u"Grupa"_s
            << QString() << 12.5;
    QTest::newRow("teacher name in invalid UTF-8")
            << u"UPDATE Prepods SET FIO = CAST(X'D098D0B2D0' AS TEXT) WHERE ID_prepoda = 1"_s
            << u"Prepod"_s << QString() << 12.5;
}

void TestStoredValues::lookupsReadStoredValuesExactly()
{
    QFETCH(QString, write);
    QFETCH(QString, lookup);
    QFETCH(QString, shown);
    QFETCH(double, examination);
    TestDatabase db;
    fill(db);
    if (!write.isEmpty())
        writeWithoutReferences(db, write);
    auto module = db.openModule();
    Dataset *plan = module->curriculum.dataset;
    QVERIFY(plan->locate(u"ID"_s, 1));
    QCOMPARE(plan->fieldByName(lookup)->displayText(), shown);
    QCOMPARE(module->curriculum.examinations->asFloat(), examination);
}

// Keys are 64-bit integers, in the file and on a server: a key beyond 32 bits is found by the rows
// that refer to it, keys at both ends of the range are looked up, and a new row gets the key the
// database gives.
void TestStoredValues::keysAndReferencesHold64Bits()
{
    TestDatabase db;
    fill(db);
    writeWithoutReferences(db,
                           u"INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec)"
                           " VALUES (5000000000, 'ИС-50', 12, 1);"
                           "UPDATE Uch_plan SET ID_grupi = 5000000000 WHERE ID = 2;"
                           "INSERT INTO Disciplins (ID_discip, Name_discip) VALUES "
                           "(-9223372036854775808, 'Логика');"
                           "INSERT INTO Disciplins (ID_discip, Name_discip) VALUES "
                           "(9223372036854775806, 'Риторика');"
                           "UPDATE Uch_plan SET ID_discip = -9223372036854775808 WHERE ID = 3;"
                           "UPDATE Uch_plan SET ID_discip = 9223372036854775806 WHERE ID = 4"_s);
    auto module = db.openModule();
    QVERIFY(module->connection->unreadableCells().isEmpty());
    Dataset *plan = module->curriculum.dataset;
    QVERIFY(plan->locate(u"ID"_s, 2));
    QCOMPARE(module->curriculum.groupId->displayText(), u"5000000000"_s);
    QCOMPARE(module->curriculum.groupName->asString(), u"ИС-50"_s);
    QCOMPARE(module->curriculum.studentCount->value(), QVariant(12));
    QVERIFY(plan->locate(u"ID"_s, 3));
    QCOMPARE(module->curriculum.disciplineName->asString(), u"Логика"_s);
    QVERIFY(plan->locate(u"ID"_s, 4));
    QCOMPARE(module->curriculum.disciplineName->asString(), u"Риторика"_s);

    // After key 5000000000 the database numbers new groups on from there.
    Dataset *groups = module->groups.dataset;
    QVERIFY(groups->locate(u"ID_grupi"_s, qint64(5000000000)));
    QCOMPARE(module->groups.id->asInteger(), qint64(5000000000));
    groups->append();
    module->groups.name->setText(u"ИС-51"_s);
    groups->post();
    QCOMPARE(module->groups.id->asInteger(), qint64(5000000001));
    QCOMPARE(db.scalar(u"SELECT ID_grupi FROM Grups WHERE Name_grupi = 'ИС-51'"_s),
             u"5000000001"_s);
    // The new row is edited and deleted by that key.
    groups->edit();
    module->groups.studentCount->setText(u"15"_s);
    groups->post();
    QCOMPARE(db.scalar(u"SELECT Kolvo_studs FROM Grups WHERE ID_grupi = 5000000001"_s), u"15"_s);
    groups->deleteRecord();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Grups WHERE ID_grupi = 5000000001"_s), u"0"_s);
}

// The notice names table, column and key of each cell once, however often the rows are read
// again, the first ten in the order met, then how many more.
void TestStoredValues::noticeListsEachCellOnce()
{
    TestDatabase db;
    fill(db);
    writeWithoutReferences(db,
                           u"UPDATE Grups SET Kolvo_studs = 'двадцать' WHERE ID_grupi = 2;"
                           "UPDATE Grups SET Kolvo_studs = -5000000000 WHERE ID_grupi = 3;"
                           "UPDATE Prepods SET Date_rojd = '06.05.1970' WHERE ID_prepoda = 4;"
                           "UPDATE Prepods SET FIO = X'0102' WHERE ID_prepoda = 3;"
                           "UPDATE Uch_plan SET Kurs_rab = 'да', Lekcii = 25.5, Praktika = "
                           "'много', Lab_rab = 2e9 + 2e9,"
                           " Samost_rab = X'', Semestr = 'I', ID_spec = 'ИС' WHERE ID = 1;"
                           "UPDATE Uch_plan SET Kurs_rab = 2 WHERE ID = 2"_s);
    auto module = db.openModule();
    QCOMPARE(module->connection->unreadableCells().size(), 12);
    // The curriculum read again, as the windows and reports do: nothing is listed twice.
    PlanQueries::openTeacher(module->curriculum.dataset, 1);
    PlanQueries::openAll(module->curriculum.dataset);
    QCOMPARE(module->connection->unreadableCells().size(), 12);

    const QStringList lines
            = unreadableCellsNotice(module->connection->unreadableCells()).split(u'\n');
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.first(),
             u"В базе данных есть значения, которые программа не может прочитать; они показаны "
             "пустыми:"_s);
    // Tables in the order the data module opens them, each row's cells in column order.
    QCOMPARE(lines.mid(1, 4),
             (QStringList{u"• Группы (Grups), столбец Kolvo_studs, запись с кодом 2: «двадцать» — "
                          "не целое число"_s,
                          u"• Группы (Grups), столбец Kolvo_studs, запись с кодом 3: -5000000000 "
                          "— меньше наименьшего допустимого числа -2147483648"_s,
                          u"• Преподаватели (Prepods), столбец FIO, запись с кодом 3: двоичные "
                          "данные (2 байта) — не текст"_s,
                          u"• Преподаватели (Prepods), столбец Date_rojd, запись с кодом 4: "
                          "«06.05.1970» — не дата в виде ГГГГ-ММ-ДД"_s}));
    QVERIFY2(lines.contains(u"• Учебный план (Uch_plan), столбец Lekcii, запись с кодом 1: 25,5 — "
                            "не целое число"_s),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(u"• Учебный план (Uch_plan), столбец Lab_rab, запись с кодом 1: "
                            "4000000000 — больше наибольшего допустимого числа 10000"_s),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.last(), u"и ещё 2 значения (всего 12)."_s);

    // All of them when the notice may show them all: the two that came last are the booleans.
    const QStringList all
            = unreadableCellsNotice(module->connection->unreadableCells(), 12).split(u'\n');
    QCOMPARE(all.size(), 13);
    QCOMPARE(all.mid(11),
             (QStringList{u"• Учебный план (Uch_plan), столбец Kurs_rab, запись с кодом 1: «да» — "
                          "не логическое значение (1 или 0)"_s,
                          u"• Учебный план (Uch_plan), столбец Kurs_rab, запись с кодом 2: 2 — не "
                          "логическое значение (1 или 0)"_s}));
    QCOMPARE(unreadableCellsNotice({}), QString());
}

// Negative hours or more than a row can have, stored by another tool, are named with their row
// and column, and the row's load is what it is with any other cell that cannot be read there:
// that of an empty cell, never a negative or absurd total.
void TestStoredValues::hoursOutOfTheirRangeCountAsUnreadable()
{
    const auto loadOf = [](const QString &lectures, const QString &practicals,
                           QStringList *notice) {
        TestDatabase db;
        fill(db);
        writeWithoutReferences(
                db,
                u"UPDATE Uch_plan SET Lekcii = %1 WHERE ID = 1;"
                "UPDATE Uch_plan SET Praktika = %2 WHERE ID = 2"_s.arg(lectures, practicals));
        auto module = db.openModule();
        *notice = unreadableCellsNotice(module->connection->unreadableCells()).split(u'\n');
        QStringList load;
        const CurriculumTable &plan = module->curriculum;
        for (const qint64 id : {1, 2}) {
            if (!plan.dataset->locate(u"ID"_s, id))
                return QStringList();
            for (const Field *field :
                 {plan.lectures, plan.practicals, plan.consultations, plan.examinations,
                  plan.classroomTotal, plan.total, plan.staffRates})
                load.append(field->displayText());
        }
        return load;
    };
    QStringList notice;
    const QStringList load = loadOf(u"-40"_s, u"20000"_s, &notice);
    QCOMPARE(notice,
             (QStringList{u"В базе данных есть значения, которые программа не может прочитать; "
                          "они показаны пустыми:"_s,
                          u"• Учебный план (Uch_plan), столбец Lekcii, запись с кодом 1: -40 — "
                          "меньше наименьшего допустимого числа 0"_s,
                          u"• Учебный план (Uch_plan), столбец Praktika, запись с кодом 2: 20000 "
                          "— больше наибольшего допустимого числа 10000"_s}));
    QStringList otherNotice;
    QCOMPARE(load, loadOf(u"'сорок'"_s, u"'много'"_s, &otherNotice));
    QCOMPARE(otherNotice.size(), 3);
    QCOMPARE(load.at(0), QString()); // the lectures of row 1
    QCOMPARE(load.at(8), QString()); // the practicals of row 2
    for (const QString &value : load)
        QVERIFY2(!value.startsWith(u'-'), qPrintable(load.join(u' ')));
}

QTEST_GUILESS_MAIN(TestStoredValues)
#include "tst_stored_values.moc"
