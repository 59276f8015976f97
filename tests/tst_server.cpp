// The program on a PostgreSQL server: two clients at once, the reading role, a server that goes
// away mid-session, passwords, notifications of other clients' changes, and orventa-cli init.
#include "CliRun.h"
#include "PostgresCluster.h"
#include "TestDatabase.h"

#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "department/PlanQueries.h"
#include "reporting/ReportSet.h"
#include "reports/Report.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The message a dataset operation fails with; empty when it succeeds.
template<typename Action>
QString failureOf(Action action)
{
    try {
        action();
    } catch (const DataError &error) {
        return error.message();
    }
    return {};
}

const QString ChangedByOther = u"Запись была изменена или удалена другим пользователем"_s;

// Every row of every table, each cell exactly as stored, by key.
QList<QList<StoredValue>> everyRow(Database &db)
{
    QList<QList<StoredValue>> rows;
    for (const TableDecl &table : Schema::tables()) {
        const auto query = db.prepare(
                u"SELECT * FROM \"%1\" ORDER BY \"%2\""_s.arg(table.name, table.keyColumn()));
        while (query->step()) {
            QList<StoredValue> row;
            for (int c = 0; c < query->columnCount(); ++c)
                row.append(query->stored(c));
            rows.append(row);
        }
    }
    return rows;
}

// The pages of the four reports over a database, as they would print.
QList<PreparedPages> fourReports(const DatabaseLocation &location)
{
    DataModule module(location);
    ReportSet reports(module);
    QList<PreparedPages> pages;
    reports.teacherCard().prepare();
    pages.append(reports.teacherCard().preparedPages());
    reports.teachersList().prepare();
    pages.append(reports.teachersList().preparedPages());
    PlanQueries::openGroupSemester(module.curriculum.dataset, 1, 1);
    reports.semesterPlan().prepare();
    pages.append(reports.semesterPlan().preparedPages());
    PlanQueries::openTeacher(module.curriculum.dataset, 1);
    reports.individualPlan().prepare();
    pages.append(reports.individualPlan().preparedPages());
    return pages;
}

CliResult copy(const QString &from, const QString &to, const QString &dir)
{
    return runCliProgram({u"copy"_s, u"--from"_s, from, u"--to"_s, to}, dir);
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void statementsReachTheServerInItsDialect_data();
    void statementsReachTheServerInItsDialect();
    void cellsReadAsValueAndAsStored_data();
    void cellsReadAsValueAndAsStored();
    void streamedRowsInterleaveWithOtherStatements_data();
    void streamedRowsInterleaveWithOtherStatements();
    void openingRefusesWhatIsNoDatabaseOfTheProgram_data();
    void openingRefusesWhatIsNoDatabaseOfTheProgram();
    void rowLockedByAnotherClientIsBusy();
    void twoClients_data();
    void twoClients();
    void readerRoleIsRefusedBeforeTrying_data();
    void readerRoleIsRefusedBeforeTrying();
    void readerRolePrintsReports();
    void editorRoleWrites();
    void otherClientsChangeIsNotified();
    void lostConnectionFailsTheActionAndReconnects();
    void passwordIsAskedFor_data();
    void passwordIsAskedFor();
    void locationsAreParsedAndShownWithoutPassword_data();
    void locationsAreParsedAndShownWithoutPassword();
    void initCreatesTheSchemaOnlyInAnEmptyDatabase();
    void copyToTheServerAndBack();
    void copyRefuses_data();
    void copyRefuses();
};

void TestServer::statementsReachTheServerInItsDialect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("declared names, whatever their case")
            << u"SELECT fio, u.id_prepoda FROM uch_plan u JOIN PREPODS p USING (ID_prepoda)"_s
            << u"SELECT \"FIO\", u.\"ID_prepoda\" FROM \"Uch_plan\" u JOIN \"Prepods\" p USING "
               "(\"ID_prepoda\")"_s
            << QStringList();
    QTest::newRow("a longer name is another name")
            << u"SELECT ID, ID_spec, IDs, xID FROM Uch_plan"_s
            << u"SELECT \"ID\", \"ID_spec\", IDs, xID FROM \"Uch_plan\""_s << QStringList();
    QTest::newRow("named parameters, the same name once")
            << u"WHERE Semestr = :Semestr AND ID_grupi = :ID_grupi OR Semestr > :Semestr"_s
            << u"WHERE \"Semestr\" = $1 AND \"ID_grupi\" = $2 OR \"Semestr\" > $1"_s
            << QStringList{u"Semestr"_s, u"ID_grupi"_s};
    QTest::newRow("positional parameters")
            << u"UPDATE Grups SET Name_grupi = ? WHERE ID_grupi = ?"_s
            << u"UPDATE \"Grups\" SET \"Name_grupi\" = $1 WHERE \"ID_grupi\" = $2"_s
            << QStringList{QString(), QString()};
    QTest::newRow("literals, quoted names and comments as they are")
            << u"SELECT 'FIO ? :x' AS \"fio\" -- FIO ?\nFROM Prepods /* :y FIO */"_s
            << u"SELECT 'FIO ? :x' AS \"fio\" -- FIO ?\nFROM \"Prepods\" /* :y FIO */"_s
            << QStringList();
    QTest::newRow("a doubled quote inside a literal")
            << u"SELECT 'О''Нил ?', FIO FROM Prepods"_s
            << u"SELECT 'О''Нил ?', \"FIO\" FROM \"Prepods\""_s << QStringList();
    QTest::newRow("casts and a dollar-quoted body")
            << u"SELECT :v::text, $$ FIO ? $$, $f$ :x $f$"_s
            << u"SELECT $1::text, $$ FIO ? $$, $f$ :x $f$"_s << QStringList{u"v"_s};
}

// The program's statements are written as for the file; the server gets them with the declared
// names in their case and its own placeholders, and nothing inside literals changed.
void TestServer::statementsReachTheServerInItsDialect()
{
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QFETCH(QStringList, parameters);
    QStringList names;
    QCOMPARE(QString::fromUtf8(toServerDialect(sql, &names)), server);
    QCOMPARE(names, parameters);
}

void TestServer::cellsReadAsValueAndAsStored_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<StoredValue>("stored");
    const auto text = [](const char *utf8) { return StoredValue::text(QByteArray(utf8)); };
    QTest::newRow("null") << u"NULL::integer"_s << QVariant() << StoredValue();
    QTest::newRow("boolean") << u"true"_s << QVariant(qint64(1)) << StoredValue::integer(1);
    QTest::newRow("int2") << u"(-7)::int2"_s << QVariant(qint64(-7)) << StoredValue::integer(-7);
    QTest::newRow("int4") << u"2147483647::int4"_s << QVariant(qint64(2147483647))
                          << StoredValue::integer(2147483647);
    QTest::newRow("int8") << u"(-9223372036854775807 - 1)::int8"_s
                          << QVariant(std::numeric_limits<qint64>::min())
                          << StoredValue::integer(std::numeric_limits<qint64>::min());
    QTest::newRow("oid") << u"4000000000::oid"_s << QVariant(qint64(4000000000))
                         << StoredValue::integer(4000000000);
    QTest::newRow("float4") << u"0.5::float4"_s << QVariant(0.5) << StoredValue::real(0.5);
    QTest::newRow("float8") << u"0.1::float8"_s << QVariant(0.1) << StoredValue::real(0.1);
    QTest::newRow("whole numeric")
            << u"12345678901234::numeric"_s << QVariant(qint64(12345678901234))
            << StoredValue::integer(12345678901234);
    QTest::newRow("numeric with a fraction")
            << u"(-12.50)::numeric"_s << QVariant(u"-12.50"_s) << text("-12.50");
    QTest::newRow("date") << u"DATE '2024-09-01'"_s << QVariant(u"2024-09-01"_s)
                          << text("2024-09-01");
    QTest::newRow("infinite date") << u"'infinity'::date"_s << QVariant()
                                   << StoredValue::blob(QByteArray("\x7f\xff\xff\xff", 4));
    QTest::newRow("text") << u"'Иванов'::text"_s << QVariant(u"Иванов"_s) << text("Иванов");
    QTest::newRow("empty text") << u"''::text"_s << QVariant(QString(u""_s)) << text("");
    QTest::newRow("varchar") << u"'ab'::varchar(5)"_s << QVariant(u"ab"_s) << text("ab");
    QTest::newRow("char, padded") << u"'ab'::char(3)"_s << QVariant(u"ab "_s) << text("ab ");
    QTest::newRow("bytea") << u"'\\x0102'::bytea"_s << QVariant()
                           << StoredValue::blob(QByteArray("\x01\x02", 2));
}

// Every cell the server sends reads the same through value(), text() and stored().
void TestServer::cellsReadAsValueAndAsStored()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, value);
    QFETCH(StoredValue, stored);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    PostgresDatabase db;
    db.open(uri, uri);
    const auto query = db.prepare(u"SELECT "_s + expression);
    QVERIFY(query->step());
    QCOMPARE(query->value(0), value);
    QCOMPARE(query->value(0).typeId(), value.typeId());
    QVERIFY(query->stored(0) == stored);
    QCOMPARE(query->text(0),
             value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                 : value.toString());
}

void TestServer::streamedRowsInterleaveWithOtherStatements_data()
{
    QTest::addColumn<QString>("between"); // what runs on the connection after the second row
    QTest::addColumn<bool>("fails"); // the statement fails at its third row
    for (const bool fails : {false, true}) {
        const QString failing = fails ? u", failing at its third row"_s : QString();
        QTest::newRow(qPrintable(u"nothing"_s + failing)) << QString() << fails;
        QTest::newRow(qPrintable(u"a statement"_s + failing)) << u"statement"_s << fails;
        QTest::newRow(qPrintable(u"a transaction"_s + failing)) << u"transaction"_s << fails;
        QTest::newRow(qPrintable(u"another stream"_s + failing)) << u"stream"_s << fails;
        QTest::newRow(qPrintable(u"the stream dropped half-read"_s + failing))
                << u"dropped"_s << fails;
    }
}

// Rows handed over as they come: what runs on the connection before the last has come neither
// fails nor takes any of them, a failure of the statement comes after the rows before it, and
// the connection serves the next statement whatever happened.
void TestServer::streamedRowsInterleaveWithOtherStatements()
{
    QFETCH(QString, between);
    QFETCH(bool, fails);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    PostgresDatabase db;
    db.open(uri, uri);
    const QString rows = fails ? u"SELECT 6 / (3 - n) FROM generate_series(1, 5) n"_s
                               : u"SELECT 6 * n FROM generate_series(1, 5) n"_s;
    auto query = db.prepare(rows);
    query->streamRows();
    QList<qint64> read;
    QString failure;
    try {
        for (int i = 0; i < 2 && query->step(); ++i)
            read << query->int64(0);
        if (between == u"statement") {
            db.exec(u"CREATE TEMPORARY TABLE t (x integer); INSERT INTO t VALUES (7)"_s);
        } else if (between == u"transaction") {
            db.beginRead();
            const auto inside = db.prepare(u"SELECT 8"_s);
            QVERIFY(inside->step());
            QCOMPARE(inside->int64(0), 8);
            db.commit();
        } else if (between == u"stream") {
            auto other = db.prepare(u"SELECT n FROM generate_series(1, 3) n"_s);
            other->streamRows();
            QList<qint64> others;
            while (other->step())
                others << other->int64(0);
            QCOMPARE(others, (QList<qint64>{1, 2, 3}));
        } else if (between == u"dropped") {
            query.reset();
        }
        while (query && query->step())
            read << query->int64(0);
    } catch (const DataError &error) {
        failure = error.message();
    }
    if (between == u"dropped")
        QCOMPARE(read, fails ? (QList<qint64>{3, 6}) : (QList<qint64>{6, 12}));
    else
        QCOMPARE(read, fails ? (QList<qint64>{3, 6}) : (QList<qint64>{6, 12, 18, 24, 30}));
    QCOMPARE(failure.contains(u"division by zero"_s), fails && between != u"dropped");
    const auto next = db.prepare(u"SELECT 9"_s);
    QVERIFY(next->step());
    QCOMPARE(next->int64(0), 9);
}

void TestServer::openingRefusesWhatIsNoDatabaseOfTheProgram_data()
{
    QTest::addColumn<QString>("database"); // "missing", "empty", "no Grups", "text key"
    QTest::addColumn<QString>("message");
    QTest::newRow("a database that does not exist")
            << u"missing"_s << u"Не удалось подключиться к серверу базы данных «%1»:"_s;
    QTest::newRow("an empty database")
            << u"empty"_s
            << u"В базе данных нет таблицы «Fakultets».\nБаза данных «%1» создана не этой "
               "программой. Создайте её таблицы командой «orventa-cli init --database»."_s;
    QTest::newRow("a table missing") << u"no Grups"_s << u"В базе данных нет таблицы «Grups»."_s;
    QTest::newRow("a column of another type")
            << u"text key"_s
            << u"Поле «Kolvo_studs» таблицы «Grups» имеет тип «text», а программа ожидает "
               "«целое число»."_s;
}

void TestServer::openingRefusesWhatIsNoDatabaseOfTheProgram()
{
    QFETCH(QString, database);
    QFETCH(QString, message);
    const PostgresCluster &cluster = PostgresCluster::instance();
    QString uri;
    if (database == u"missing") {
        uri = cluster.uri(u"no_such_database"_s);
    } else if (database == u"empty") {
        uri = cluster.uri(cluster.createDatabase(false));
    } else {
        uri = cluster.uri(cluster.createDatabase(true));
        PostgresDatabase db;
        db.open(uri, uri);
        db.exec(database == u"no Grups"_s
                        ? u"DROP TABLE Grups CASCADE"_s
                        : u"ALTER TABLE Grups ALTER COLUMN Kolvo_studs TYPE text"_s);
    }
    const QString failure = failureOf([&] { DataModule module(uri); });
    QVERIFY2(failure.startsWith(message.arg(uri)), qPrintable(failure));
}

// A row another client holds locked: the write waits as long as for a busy file, then fails with
// the same message, the row still pending.
void TestServer::rowLockedByAnotherClientIsBusy()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    auto module = db.openModule();
    const std::unique_ptr<Database> other = db.openAnother();
    other->beginWrite();
    other->exec(u"UPDATE Disciplins SET Name_discip = 'Базы данных' WHERE ID_discip = 1"_s);
    Dataset *disciplines = module->disciplines.dataset;
    QVERIFY(disciplines->locate(u"ID_discip"_s, 1));
    disciplines->edit();
    module->disciplines.name->setAsString(u"Базы данных и знаний"_s);
    QElapsedTimer waited;
    waited.start();
    DataError::Kind kind = DataError::Kind::Other;
    QString message;
    try {
        disciplines->post();
    } catch (const DataError &error) {
        kind = error.kind();
        message = error.message();
    }
    QVERIFY(waited.elapsed() >= Connection::BusyTimeoutMs - 100);
    QCOMPARE(int(kind), int(DataError::Kind::Busy));
    QVERIFY2(message.startsWith(u"База данных занята другим пользователем или программой. "
                                "Повторите действие позже."_s),
             qPrintable(message));
    QCOMPARE(disciplines->state(), DatasetState::Edit);
    other->rollback();
    disciplines->post();
    QCOMPARE(db.scalar(u"SELECT Name_discip FROM Disciplins WHERE ID_discip = 1"_s),
             u"Базы данных и знаний"_s);
}

// Client A and client B read the same rows; A writes first, then B writes what it read before.
// B's write is refused when A changed or deleted its row, and nothing of A's is overwritten.
void TestServer::twoClients_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message"); // what B's write fails with; empty: it succeeds
    QTest::addColumn<QString>("stored"); // the discipline afterwards; empty: no row

    QTest::newRow("the same row changed by both")
            << u"edit"_s << u"edit"_s << ChangedByOther << u"Физика (A)"_s;
    QTest::newRow("an edit against a delete") << u"delete"_s << u"edit"_s << ChangedByOther << "";
    QTest::newRow("a delete against an edit")
            << u"edit"_s << u"delete"_s << ChangedByOther << u"Физика (A)"_s;
    QTest::newRow("a delete of a row the other client began to use")
            << u"use"_s << u"delete"_s
            << u"Запись нельзя удалить: она используется в таблице «Учебный план»"_s << u"Физика"_s;
    QTest::newRow("different rows") << u"edit other"_s << u"edit"_s << QString() << u"Физика (B)"_s;
}

void TestServer::twoClients()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'Физика')"_s);
    auto a = db.openModule();
    auto b = db.openModule();
    for (DataModule *m : {a.get(), b.get()})
        QVERIFY(m->disciplines.dataset->locate(u"ID_discip"_s, 4));

    if (first == u"edit") {
        a->disciplines.dataset->edit();
        a->disciplines.name->setAsString(u"Физика (A)"_s);
        a->disciplines.dataset->post();
    } else if (first == u"edit other") {
        QVERIFY(a->disciplines.dataset->locate(u"ID_discip"_s, 1));
        a->disciplines.dataset->edit();
        a->disciplines.name->setAsString(u"Базы данных (A)"_s);
        a->disciplines.dataset->post();
    } else if (first == u"delete") {
        a->disciplines.dataset->deleteRecord();
    } else if (first == u"use") {
        Dataset *plan = a->curriculum.dataset;
        plan->append();
        for (const auto &[field, value] :
             std::initializer_list<std::pair<Field *, qint64>>{{a->curriculum.semester, 1},
                                                               {a->curriculum.specialtyId, 1},
                                                               {a->curriculum.groupId, 1},
                                                               {a->curriculum.disciplineId, 4},
                                                               {a->curriculum.teacherId, 1}})
            field->setAsInteger(value);
        plan->post();
    }

    Dataset *disciplines = b->disciplines.dataset;
    const QString failure = failureOf([&] {
        if (second == u"edit") {
            disciplines->edit();
            b->disciplines.name->setAsString(u"Физика (B)"_s);
            disciplines->post();
        } else {
            disciplines->deleteRecord();
        }
    });
    QVERIFY2(message.isEmpty() ? failure.isEmpty() : failure.startsWith(message),
             qPrintable(failure));
    QCOMPARE(db.scalar(u"SELECT Name_discip FROM Disciplins WHERE ID_discip = 4"_s), stored);
    if (!message.isEmpty() && second == u"edit") {
        // The refused row is still there to be looked at or cancelled.
        QCOMPARE(disciplines->state(), DatasetState::Edit);
        QCOMPARE(b->disciplines.name->asString(), u"Физика (B)"_s);
    }
}

void TestServer::readerRoleIsRefusedBeforeTrying_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shownAs");
    for (const auto &[table, shown] :
         std::initializer_list<std::pair<QString, QString>>{{u"Disciplins"_s, u"Дисциплины"_s},
                                                            {u"Grups"_s, u"Группы"_s},
                                                            {u"Fakultets"_s, u"Факультеты"_s},
                                                            {u"Kafedri"_s, u"Кафедры"_s},
                                                            {u"Specials"_s, u"Специальности"_s},
                                                            {u"Prepods"_s, u"Преподаватели"_s},
                                                            {u"Uch_plan"_s, u"Учебный план"_s}})
        for (const QString &action : {u"append"_s, u"edit"_s, u"delete"_s})
            QTest::addRow("%s: %s", qPrintable(table), qPrintable(action))
                    << table << action << shown;
}

// Connected as a role that may only read, the program opens as usual; adding, editing and
// deleting are refused with the reason before anything is sent, and nothing changes.
void TestServer::readerRoleIsRefusedBeforeTrying()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    QFETCH(QString, shownAs);
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    DataModule module(db.uriAs(u"test_reader"_s));
    QCOMPARE(module.teachers.dataset->recordCount(), 3);
    Dataset *dataset = nullptr;
    for (Dataset *d : {module.disciplines.dataset, module.groups.dataset, module.faculties.dataset,
                       module.departments.dataset, module.specialties.dataset,
                       module.teachers.dataset, module.curriculum.dataset})
        if (d->updateTable() == table)
            dataset = d;
    QVERIFY(dataset);
    QVERIFY(module.connection->mayWrite(u"Prepods"_s) == false);
    const qint64 before = db.count(table);
    QStringList sent;
    module.connection->database().setStatementObserver(
            [&sent](const QString &sql) { sent.append(sql); });
    int kind = -1;
    QString message;
    try {
        if (action == u"append")
            dataset->append();
        else if (action == u"edit")
            dataset->edit();
        else
            dataset->deleteRecord();
    } catch (const DataError &error) {
        kind = int(error.kind());
        message = error.message();
    }
    module.connection->database().setStatementObserver({});
    QCOMPARE(kind, int(DataError::Kind::ReadOnly));
    QCOMPARE(message,
             u"Изменять таблицу «%1» нельзя: вы подключены к базе данных только для чтения. "
             "Обратитесь к администратору базы данных, если вам нужно вносить изменения."_s.arg(
                     shownAs));
    QCOMPARE(sent, QStringList());
    QCOMPARE(dataset->state(), DatasetState::Browse);
    QCOMPARE(db.count(table), before);
}

// What the reading role may do: read every table and print.
void TestServer::readerRolePrintsReports()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    DataModule module(db.uriAs(u"test_reader"_s));
    ReportSet reports(module);
    reports.teachersList().prepare();
    QCOMPARE(reports.teachersList().preparedPages().size(), 1);
    PlanQueries::openTeacher(module.curriculum.dataset, 1);
    QCOMPARE(module.curriculum.dataset->recordCount(), 2);
    reports.individualPlan().prepare();
    QVERIFY(!reports.individualPlan().preparedPages().isEmpty());
}

void TestServer::editorRoleWrites()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    DataModule module(db.uriAs(u"test_editor"_s));
    QVERIFY(module.connection->mayWrite(u"Uch_plan"_s));
    Dataset *faculties = module.faculties.dataset;
    faculties->append();
    module.faculties.name->setAsString(u"Физический факультет"_s);
    faculties->post();
    // The key comes from the identity, past the keys the rows were given.
    QCOMPARE(module.faculties.id->asInteger(), 3);
    faculties->deleteRecord();
    QCOMPARE(db.count(u"Fakultets"_s), 2);
}

// A change by another client reaches this one: its data version moves on at once, its lookups of
// that table are read again, and the table is announced once the event loop runs; its own writes
// are not announced as another's.
void TestServer::otherClientsChangeIsNotified()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    auto a = db.openModule();
    auto b = db.openModule();
    QSignalSpy seenByA(a->connection, &Connection::tableChangedElsewhere);
    QSignalSpy seenByB(b->connection, &Connection::tableChangedElsewhere);
    QCOMPARE(b->curriculum.teacherName->asString(), u"Иванов Иван Иванович"_s);
    QVERIFY(b->curriculum.dataset->holdsWhatItWouldRead());
    const qint64 version = b->connection->dataVersion();

    QVERIFY(a->teachers.dataset->locate(u"ID_prepoda"_s, 1));
    a->teachers.dataset->edit();
    a->teachers.fullName->setAsString(u"Иванов Иван Петрович"_s);
    a->teachers.dataset->post();

    QVERIFY(b->connection->dataVersion() != version);
    QVERIFY(!b->teachers.dataset->holdsWhatItWouldRead());
    QTRY_COMPARE(seenByB.count(), 1);
    QCOMPARE(seenByB.first().first().toString(), u"Prepods"_s);
    // The lookup of the curriculum's teacher reads the new name.
    QCOMPARE(b->curriculum.teacherName->asString(), u"Иванов Иван Петрович"_s);
    QCoreApplication::processEvents();
    QCOMPARE(seenByA.count(), 0);
}

// The server stops in the middle of a session: the post that meets it fails with the reason, the
// pending row stays as typed and nothing is written; once the server is back, the next action
// connects again and the same post succeeds.
void TestServer::lostConnectionFailsTheActionAndReconnects()
{
    // A server of this test's own, since it stops it.
    QTemporaryDir dir(QDir::tempPath() + u"/orventa-pg-lost-XXXXXX"_s);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString clusterDir = dir.path() + u"/cluster"_s;
    PostgresCluster::start(clusterDir);
    const PostgresCluster cluster(clusterDir);
    struct Stop
    {
        QString dir;
        ~Stop()
        {
            try {
                PostgresCluster::stop(dir);
            } catch (...) { }
        }
    } stop{clusterDir};
    {
        PostgresDatabase admin;
        admin.open(cluster.uri(u"postgres"_s), u"admin"_s);
        admin.exec(u"CREATE DATABASE lost TEMPLATE orventa_template"_s);
    }
    DataModule module(cluster.uri(u"lost"_s));
    Dataset *faculties = module.faculties.dataset;
    faculties->append();
    module.faculties.name->setAsString(u"Физический факультет"_s);

    cluster.stopServer();
    DataError::Kind kind = DataError::Kind::Other;
    QString message;
    try {
        faculties->post();
    } catch (const DataError &error) {
        kind = error.kind();
        message = error.message();
    }
    QCOMPARE(int(kind), int(DataError::Kind::ConnectionLost));
    QVERIFY2(message.startsWith(
                     u"Нет связи с сервером базы данных «%1». Действие не выполнено, "
                     "несохранённые изменения остались в окне"_s.arg(cluster.uri(u"lost"_s))),
             qPrintable(message));
    QCOMPARE(faculties->state(), DatasetState::Insert);
    QCOMPARE(module.faculties.name->asString(), u"Физический факультет"_s);
    // While the server is away, every action says the same.
    QCOMPARE(int(kind), int(DataError::Kind::ConnectionLost));
    QVERIFY(failureOf([&] { faculties->post(); }).startsWith(u"Нет связи с сервером"_s));

    cluster.startServer();
    faculties->post();
    QCOMPARE(faculties->state(), DatasetState::Browse);
    PostgresDatabase check;
    check.open(cluster.uri(u"lost"_s), u"check"_s);
    const auto rows = check.prepare(u"SELECT count(*) FROM Fakultets"_s);
    QVERIFY(rows->step());
    QCOMPARE(rows->int64(0), 1);
    // And a read after the restart reads what is there.
    faculties->close();
    faculties->open();
    QCOMPARE(faculties->recordCount(), 1);
}

void TestServer::passwordIsAskedFor_data()
{
    QTest::addColumn<QString>("answer"); // null: the user gives up
    QTest::addColumn<QString>("message"); // empty: the database opens
    QTest::newRow("the right password")
            << QString::fromUtf16(PostgresCluster::Password) << QString();
    QTest::newRow("a wrong one") << u"не тот"_s
                                 << u"Не удалось подключиться к серверу базы данных «%1»:"_s;
    QTest::newRow("none given") << QString()
                                << u"Подключение к базе данных «%1» отменено: пароль не введён."_s;
}

// A role that must sign in with a password: the program asks for it (.pgpass and PGPASSWORD
// giving none), once, and never puts it into a message.
void TestServer::passwordIsAskedFor()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    TestDatabase db(Database::Engine::PostgreSql);
    const QString uri = db.uriAs(u"test_password"_s);
    QStringList asked;
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", QFile::encodeName(db.dir() + u"/none"_s));
    const QString failure = failureOf([&] {
        DataModule module(DatabaseLocation::parse(uri), [&](const QString &display) {
            asked.append(display);
            return answer;
        });
        QVERIFY(module.connection->mayWrite(u"Prepods"_s));
    });
    QCOMPARE(asked, QStringList{uri});
    if (message.isEmpty())
        QCOMPARE(failure, QString());
    else
        QVERIFY2(failure.startsWith(message.arg(uri)), qPrintable(failure));
    if (!answer.isEmpty())
        QVERIFY(!failure.contains(answer));
}

void TestServer::locationsAreParsedAndShownWithoutPassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a file") << u"DataBase.mdb"_s << false << u"DataBase.mdb"_s;
    QTest::newRow("a file with = in its name") << u"plan=2024.mdb"_s << false << u"plan=2024.mdb"_s;
    QTest::newRow("a URI") << u"postgresql://host/orventa"_s << true
                           << u"postgresql://host/orventa"_s;
    QTest::newRow("a URI, short scheme")
            << u"postgres://u@host:5433/db"_s << true << u"postgres://u@host:5433/db"_s;
    QTest::newRow("a URI with a password")
            << u"postgresql://ivanova:секрет@host/orventa?sslmode=require"_s << true
            << u"postgresql://ivanova@host/orventa?sslmode=require"_s;
    QTest::newRow("a password parameter")
            << u"postgresql://host/orventa?password=секрет&sslmode=require"_s << true
            << u"postgresql://host/orventa?sslmode=require"_s;
    QTest::newRow("the last parameter a password")
            << u"postgresql://host/orventa?sslmode=require&password=секрет"_s << true
            << u"postgresql://host/orventa?sslmode=require"_s;
    QTest::newRow("keywords") << u"host=server dbname=orventa user=ivanova"_s << true
                              << u"host=server dbname=orventa user=ivanova"_s;
    QTest::newRow("keywords with a password") << u"host=server password=секрет dbname=orventa"_s
                                              << true << u"host=server dbname=orventa"_s;
    QTest::newRow("a quoted password")
            << u"dbname=orventa password='с пробелом \\' и кавычкой' host=server"_s << true
            << u"dbname=orventa host=server"_s;
}

void TestServer::locationsAreParsedAndShownWithoutPassword()
{
    QFETCH(QString, text);
    QFETCH(bool, server);
    QFETCH(QString, shown);
    const DatabaseLocation location = DatabaseLocation::parse(text);
    QCOMPARE(location.isServer(), server);
    QCOMPARE(location.displayText(), shown);
    QCOMPARE(server ? location.connectionString() : location.fileName(), text);
}

// orventa-cli init --database: the tables, the roles and the demo data in an empty database;
// refused, with nothing changed, in a database that holds the program's tables already.
void TestServer::initCreatesTheSchemaOnlyInAnEmptyDatabase()
{
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString name = cluster.createDatabase(false);
    const QString uri = cluster.uri(name);
    QTemporaryDir work;
    const CliResult made
            = runCliProgram({u"init"_s, u"--database"_s, uri, u"--demo"_s}, work.path());
    QCOMPARE(made.status, 0);
    QVERIFY2(made.out.startsWith(u"Созданы таблицы программы в базе данных %1\n"
                                 "Роли: orventa_editor (изменение данных), orventa_reader "
                                 "(только чтение)\n"_s.arg(uri)),
             qPrintable(made.out));
    {
        DataModule module(uri);
        QCOMPARE(module.teachers.dataset->recordCount(), 28);
        QCOMPARE(module.curriculum.dataset->recordCount(), 180);
        // New rows take keys past the demo's.
        module.disciplines.dataset->append();
        module.disciplines.name->setAsString(u"Новая дисциплина"_s);
        module.disciplines.dataset->post();
        QCOMPARE(module.disciplines.id->asInteger(), 37);
    }
    const CliResult again = runCliProgram({u"init"_s, u"--database"_s, uri}, work.path());
    QCOMPARE(again.status, 1);
    QVERIFY2(again.err.contains(u"уже есть таблицы программы"_s), qPrintable(again.err));
    DataModule module(uri);
    QCOMPARE(module.disciplines.dataset->recordCount(), 37);
}

// A demo file moved to an empty server database and backed up from there into a new file: every
// row equal, keys kept, the next key past them, and the four reports printing the same pages.
void TestServer::copyToTheServerAndBack()
{
    QTemporaryDir work;
    const QString file = work.filePath(u"DataBase.mdb"_s);
    const QString backup = work.filePath(u"Копия.mdb"_s);
    DemoSizes sizes;
    sizes.teachers = 12;
    sizes.curriculumRows = 60;
    createDatabaseFile(file, &sizes);
    {
        // Keys with gaps, as deletes leave them.
        SqliteDatabase db;
        db.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
        db.exec(u"DELETE FROM Uch_plan WHERE ID % 7 = 0; UPDATE Uch_plan SET ID = ID + 1000 "
                "WHERE ID > 50"_s);
    }
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString server = cluster.uri(cluster.createDatabase(false));

    const CliResult up = copy(file, server, work.path());
    QCOMPARE(up.status, 0);
    QCOMPARE(up.out,
             u"Скопировано из %1 в %2: факультетов 4, кафедр 8, специальностей 8, групп 18, "
             "дисциплин 36, преподавателей 12, строк учебного плана 52, учебных годов 1\n"_s.arg(
                     file, server));
    const CliResult down = copy(server, backup, work.path());
    QCOMPARE(down.status, 0);

    SqliteDatabase original;
    original.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
    SqliteDatabase copied;
    copied.open(backup, SqliteDatabase::OpenMode::ReadWriteExisting);
    const QList<QList<StoredValue>> rows = everyRow(original);
    QCOMPARE(rows.size(), 4 + 8 + 8 + 18 + 36 + 12 + 1 + 1 + 52); // one year with its norms
    QVERIFY(everyRow(copied) == rows);
    QCOMPARE(fourReports(DatabaseLocation::parse(server)),
             fourReports(DatabaseLocation::file(file)));
    QCOMPARE(fourReports(DatabaseLocation::file(backup)),
             fourReports(DatabaseLocation::file(file)));

    // The next key follows the highest copied, on the server and in the backup.
    for (const QString &target : {server, backup}) {
        DataModule module(target);
        Dataset *plan = module.curriculum.dataset;
        plan->append();
        module.curriculum.semester->setAsInteger(1);
        plan->post();
        QCOMPARE(module.curriculum.id->asInteger(), 1061);
    }
}

void TestServer::copyRefuses_data()
{
    QTest::addColumn<QString>("source"); // SQL run in the source file after it is made
    QTest::addColumn<QString>("target"); // "file with rows", "server with rows", "same", "server"
    QTest::addColumn<QString>("message");
    QTest::newRow("a file that holds rows")
            << QString() << u"file with rows"_s << u"уже есть записи (таблица «Факультеты»: 4)"_s;
    QTest::newRow("a server database that holds rows")
            << QString() << u"server with rows"_s << u"уже есть записи (таблица «Факультеты»: 4)"_s;
    QTest::newRow("the source itself")
            << QString() << u"same"_s << u"Источник и приёмник копирования — одна и та же"_s;
    QTest::newRow("a text where the server holds a number")
            << u"UPDATE Grups SET Kolvo_studs = 'двадцать' WHERE ID_grupi = 3"_s << u"server"_s
            << u"В таблице «Группы» (Grups), поле Kolvo_studs, запись с кодом 3, хранится "
               "«двадцать» — сервер не примет это значение как «целое число»."_s;
    QTest::newRow("a name longer than the server holds")
            << u"UPDATE Prepods SET FIO = '%1' WHERE ID_prepoda = 2"_s.arg(QString(51, u'Я'))
            << u"server"_s << u"поле FIO, запись с кодом 2, хранится «ЯЯЯ"_s;
    QTest::newRow("a date that is no date")
            << u"UPDATE Prepods SET Date_rojd = '31.02.1970' WHERE ID_prepoda = 5"_s << u"server"_s
            << u"поле Date_rojd, запись с кодом 5, хранится «31.02.1970»"_s;
}

// A copy that cannot be made changes nothing: the target keeps what it held (a server database
// gets no tables), and the message says why.
void TestServer::copyRefuses()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir work;
    const QString file = work.filePath(u"DataBase.mdb"_s);
    DemoSizes sizes;
    sizes.curriculumRows = 10;
    createDatabaseFile(file, &sizes);
    if (!source.isEmpty()) {
        SqliteDatabase db;
        db.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
        db.exec(source);
    }
    const PostgresCluster &cluster = PostgresCluster::instance();
    QString to;
    if (target == u"file with rows") {
        to = work.filePath(u"Другая.mdb"_s);
        createDatabaseFile(to, &sizes);
    } else if (target == u"server with rows") {
        to = cluster.uri(cluster.createDatabase(false));
        QCOMPARE(runCliProgram({u"init"_s, u"--database"_s, to, u"--demo"_s}, work.path()).status,
                 0);
    } else if (target == u"same") {
        to = file;
    } else {
        to = cluster.uri(cluster.createDatabase(false));
    }
    const auto snapshot = [&to]() -> QList<QList<StoredValue>> {
        if (DatabaseLocation::parse(to).isServer()) {
            PostgresDatabase db;
            db.open(to, to);
            if (db.columnTypes(u"Fakultets"_s).isEmpty())
                return {};
            return everyRow(db);
        }
        SqliteDatabase db;
        db.open(to, SqliteDatabase::OpenMode::ReadWriteExisting);
        return everyRow(db);
    };
    const QList<QList<StoredValue>> before = snapshot();
    const CliResult result = copy(file, to, work.path());
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(u"orventa-cli copy: "_s) && result.err.contains(message),
             qPrintable(result.err));
    QCOMPARE(result.out, QString());
    QVERIFY(snapshot() == before);
}

QTEST_MAIN(TestServer)
#include "tst_server.moc"
