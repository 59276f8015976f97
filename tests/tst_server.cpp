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
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "department/PlanQueries.h"
#include "reporting/ReportSet.h"
#include "reports/Report.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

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

// Every row of a statement, its cells as text joined by " | ".
QStringList textRows(Database &db, const QString &sql)
{
    QStringList rows;
    const auto query = db.prepare(sql);
    while (query->step()) {
        QStringList cells;
        for (int c = 0; c < query->columnCount(); ++c)
            cells.append(query->text(c));
        rows.append(cells.join(u" | "_s));
    }
    return rows;
}

// The indexes and constraints of a database, as its engine gives their definitions.
QStringList indexesAndConstraints(Database &db)
{
    if (db.engine() == Database::Engine::Sqlite)
        return textRows(db,
                        u"SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'index' "
                        "ORDER BY name"_s);
    return textRows(db,
                    u"SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid) "
                    "FROM pg_constraint WHERE connamespace = 'public'::regnamespace "
                    "ORDER BY 1, 2"_s)
            + textRows(db,
                       u"SELECT indexrelid::regclass::text, pg_get_indexdef(indexrelid) FROM "
                       "pg_index i JOIN pg_class c ON c.oid = i.indrelid WHERE "
                       "c.relnamespace = 'public'::regnamespace ORDER BY 1"_s);
}

CliResult copy(const QString &from, const QString &to, const QString &dir)
{
    return runCliProgram({u"copy"_s, u"--from"_s, from, u"--to"_s, to}, dir);
}

// orventa-cli's environment with a runtime folder of its own, so that its standard error holds
// only its own messages.
QProcessEnvironment cliEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir);
    return environment;
}

// Waits until a client of admin's database waits for a lock another holds, or the process has
// ended (it did not wait), or 10 s have passed; true in the first case.
bool waitForALockWait(Database &admin, QProcess &process)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const auto waiting = admin.prepare(
                u"SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                " WHERE NOT l.granted AND a.datname = current_database()"_s);
        if (waiting->step() && waiting->int64(0) > 0)
            return true;
        if (process.waitForFinished(20))
            return false;
    }
    return false;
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
    void lostConnectionIsToldOfTheCommand();
    void serverRefusalsAreToldInRussian_data();
    void serverRefusalsAreToldInRussian();
    void twoCopiesOfAYearAtOnceCopyItOnce_data();
    void twoCopiesOfAYearAtOnceCopyItOnce();
    void loginWithoutRolesIsToldItHasNoRights();
    void serverUpgradeSaysItMakesNoCopy();
    void plantedFunctionsNeverRun_data();
    void plantedFunctionsNeverRun();
    void passwordIsAskedFor_data();
    void passwordIsAskedFor();
    void locationsAreParsedAndShownWithoutPassword_data();
    void locationsAreParsedAndShownWithoutPassword();
    void noPasswordSurvivesInWhatIsShown_data();
    void noPasswordSurvivesInWhatIsShown();
    void copyPrintsNoPassword();
    void initCreatesTheSchemaOnlyInAnEmptyDatabase();
    void copyToTheServerAndBack();
    void copyRefuses_data();
    void copyRefuses();
    void copyOfManyRows_data();
    void copyOfManyRows();
    void copyKeepsEveryStoredValue_data();
    void copyKeepsEveryStoredValue();
    void copyInWritesCellsAsTheServerReadsThem_data();
    void copyInWritesCellsAsTheServerReadsThem();
    void copyInRefusedOrAbandonedWritesNothing();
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
    QTest::newRow("LIKE and NOT LIKE are the program's")
            << u"WHERE FIO LIKE :p AND Name_discip not  like ? OR NOTE LIKE ''"_s
            << u"WHERE \"FIO\" OPERATOR(orventa.~~) $1 AND \"Name_discip\" OPERATOR(orventa.!~~) "
               "$2 OR NOTE OPERATOR(orventa.~~) ''"_s
            << QStringList{u"p"_s, QString()};
    QTest::newRow("a new table goes into public")
            << u"CREATE TABLE Fakultets (x int); create table if not exists \"Sorted\" (x int);"
               " CREATE TABLE other.t (x int); CREATE TEMP TABLE t (x int)"_s
            << u"CREATE TABLE public.\"Fakultets\" (x int); create table if not exists "
               "public.\"Sorted\" (x int); CREATE TABLE other.t (x int); CREATE TEMP TABLE t (x "
               "int)"_s
            << QStringList();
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
    const PostgresCluster::StopAtScopeExit stop(clusterDir);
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

// orventa-cli has no window: a connection lost in the middle of a command is told of the
// command. The server ends the command's connection while it waits for a lock the test holds.
void TestServer::lostConnectionIsToldOfTheCommand()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    const std::unique_ptr<Database> holder = db.openAnother();
    holder->beginWrite();
    holder->exec(u"LOCK TABLE AcademicYears IN ACCESS EXCLUSIVE MODE"_s);
    QTemporaryDir work;
    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment(work.path()));
    cli.setWorkingDirectory(work.path());
    cli.start(cliProgram(),
              {u"copy-year"_s, u"2026/2027"_s, u"2027/2028"_s, u"--database"_s, db.path()});
    const std::unique_ptr<Database> admin = db.openAnother();
    QVERIFY(waitForALockWait(*admin, cli));
    admin->exec(u"SELECT pg_terminate_backend(l.pid) FROM pg_locks l"
                " JOIN pg_stat_activity a ON a.pid = l.pid"
                " WHERE NOT l.granted AND a.datname = current_database()"_s);
    QVERIFY(cli.waitForFinished(10000));
    holder->rollback();
    QCOMPARE(cli.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()),
             u"orventa-cli copy-year: Нет связи с сервером базы данных «%1». Команда не "
             "выполнена, база данных не изменена: повторите команду, когда сервер снова будет "
             "доступен.\n"_s.arg(db.path()));
    QCOMPARE(db.scalar(u"SELECT count(*) FROM AcademicYears"_s), u"1"_s);
}

void TestServer::serverRefusalsAreToldInRussian_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message"); // ours, then the server's in parentheses
    QTest::addColumn<int>("kind");
    const int other = int(DataError::Kind::Other);
    QTest::newRow("a value that must be unique")
            << u"INSERT INTO AcademicYears (Name_year, First_day) VALUES ('2026/2027', "
               "'2026-09-01')"_s
            << u"Такая запись уже есть в базе данных: значение, которое должно быть единственным, "
               "повторяется. Изменения не сохранены."_s
            << other;
    QTest::newRow("a reference to a row that is not there")
            << u"INSERT INTO Uch_plan (Semestr, ID_year) VALUES (1, 99)"_s
            << u"Запись ссылается на запись, которой нет, или на неё ещё ссылаются другие "
               "записи. Изменения не сохранены."_s
            << int(DataError::Kind::Reference);
    QTest::newRow("a text too long") << u"UPDATE Prepods SET FIO = repeat('Я', 500)"_s
                                     << u"Текст длиннее, чем может хранить поле. Изменения не "
                                        "сохранены."_s
                                     << other;
    QTest::newRow("a required value missing")
            << u"INSERT INTO \"SchemaVersion\" (\"version\") VALUES (NULL)"_s
            << u"Не заполнено обязательное поле. Изменения не сохранены."_s << other;
    QTest::newRow("a number out of range")
            << u"UPDATE Grups SET Kolvo_studs = 99999999999"_s
            << u"Число вне диапазона, который может хранить поле. Изменения не сохранены."_s
            << other;
    QTest::newRow("a table the program needs and does not find")
            << u"SELECT * FROM no_such_table"_s
            << u"В базе данных нет таблицы, которая нужна программе: база данных создана не этой "
               "программой или её другой версией. Действие не выполнено."_s
            << other;
}

// Whatever the server refuses, the user reads why in Russian; the server's own words follow in
// parentheses, for the administrator.
void TestServer::serverRefusalsAreToldInRussian()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(int, kind);
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    try {
        db.database().exec(sql);
        QFAIL("the server took it");
    } catch (const DataError &error) {
        QVERIFY2(error.message().startsWith(message + u" ("_s) && error.message().endsWith(u')')
                         && error.message().size() > message.size() + 4,
                 qPrintable(error.message()));
        QCOMPARE(int(error.kind()), kind);
    }
}

void TestServer::twoCopiesOfAYearAtOnceCopyItOnce_data()
{
    QTest::addColumn<bool>("targetStored");
    QTest::newRow("into a stored year without rows") << true;
    QTest::newRow("into a year not stored yet") << false;
}

// Two copies of the demo's year into the next one at once: this test's, held open once it has
// checked the target, and orventa-cli's, started meanwhile. The second waits for the first and
// is then refused in our words; the year holds the rows once.
void TestServer::twoCopiesOfAYearAtOnceCopyItOnce()
{
    QFETCH(bool, targetStored);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    const DemoSizes sizes;
    createServerDatabase(uri, &sizes);
    const QString from = AcademicYears::nameOf(QDate::currentDate());
    const QString to = AcademicYears::next(from);
    PostgresDatabase first;
    first.open(uri, uri);
    if (targetStored)
        AcademicYears::add(first, to);
    PostgresDatabase admin;
    admin.open(uri, uri);

    QTemporaryDir work;
    QProcess second;
    second.setProcessEnvironment(cliEnvironment(work.path()));
    second.setWorkingDirectory(work.path());
    bool secondWaited = false;
    const AcademicYears::CopyResult result = AcademicYears::copy(first, from, to, false, [&] {
        second.start(cliProgram(), {u"copy-year"_s, from, to, u"--database"_s, uri});
        secondWaited = waitForALockWait(admin, second);
    });
    QCOMPARE(result.copied, 180);
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(second.readAllStandardError()),
             u"orventa-cli copy-year: В учебном году %1 уже есть строки учебного плана (180). "
             "План не скопирован.\n"_s.arg(to));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(secondWaited);
    const auto rows = admin.prepare(u"SELECT count(*) FROM Uch_plan u JOIN AcademicYears y"
                                    " USING (ID_year) WHERE y.Name_year = :to"_s);
    rows->bind(u"to"_s, to);
    QVERIFY(rows->step());
    QCOMPARE(rows->int64(0), 180);
}

// A login given none of the program's roles can read nothing: it is told it has no rights, not
// that the database is open for reading only.
void TestServer::loginWithoutRolesIsToldItHasNoRights()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    db.exec(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'test_norole')"
            " THEN CREATE ROLE test_norole LOGIN; END IF; END $$"_s);
    const QString uri = db.uriAs(u"test_norole"_s);
    const QString expected
            = u"Нет прав на базу данных «%1»: учётной записи «test_norole» не выдана ни роль "
              "orventa_reader (чтение и печать), ни роль orventa_editor (изменение данных). "
              "Обратитесь к администратору базы данных. (permission denied for table "
              "SchemaVersion)"_s.arg(uri);
    QCOMPARE(failureOf([&] { DataModule module(uri); }), expected);
    QTemporaryDir work;
    const CliResult r = runCliProgram(
            {u"report"_s, u"teachers"_s, u"--database"_s, uri, u"--pdf"_s, u"teachers.pdf"_s},
            work.path(), cliEnvironment(work.path()));
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err, u"orventa-cli report: "_s + expected + u'\n');
    // A reader is still told that it reads only.
    DataModule reader(db.uriAs(u"test_reader"_s));
    QVERIFY(failureOf([&] { reader.connection->database().exec(u"DELETE FROM Uch_plan"_s); })
                    .startsWith(
                            u"Нет прав на изменение данных: база данных открыта только для чтения. "
                            "Изменения не сохранены. (permission denied for table Uch_plan)"_s));
}

// orventa-cli upgrade of a server database says once, before and after, that no copy is made,
// and in good Russian.
void TestServer::serverUpgradeSaysItMakesNoCopy()
{
    TestDatabase db(Database::Engine::PostgreSql);
    db.fillReferenceData();
    db.backToServerVersionZero();
    QTemporaryDir work;
    const QString year = AcademicYears::nameOf(QDate::currentDate());
    CliResult r
            = runCliProgram({u"upgrade"_s, db.path()}, work.path(), cliEnvironment(work.path()));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out,
             u"%1\nДанные будут обновлены до версии 4: появятся учебные годы и нормы нагрузки "
             "каждого года, а все строки учебного плана войдут в учебный год %2; серии и номера "
             "паспортов будут храниться так, как их вводят, с ведущими нулями; строка учебного "
             "плана сможет охватывать поток из нескольких групп, появятся подгруппы, остальные "
             "виды нагрузки с их нормами и форма контроля «—»; расчёт нагрузки каждой прежней "
             "строки не изменится; у преподавателей появятся ставки каждого учебного года (вид "
             "занятости и размер ставки), а в нормах — часы на ставку по должностям и допустимые "
             "отклонения нагрузки. Копия базы "
             "данных на сервере не делается: сохраните её заранее средствами сервера (pg_dump).\n"
             "База данных обновлена с версии данных 0 до версии 4.\n"
             "Копия базы данных на сервере не делалась.\n"
             "Строки учебного плана (4) отнесены к учебному году %2.\n"
             "Серии и номера паспортов хранятся с ведущими нулями.\n"_s.arg(db.path(), year));
    r = runCliProgram({u"upgrade"_s, db.path()}, work.path(), cliEnvironment(work.path()));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, u"База данных уже имеет версию данных 4: обновлять нечего.\n"_s);
}

namespace {

// The server objects of the program before they had a schema of their own: in public, the
// trigger's call found through the caller's search path.
QStringList earlierServerObjects()
{
    QStringList statements{
            u"DROP SCHEMA orventa CASCADE"_s,
            u"CREATE FUNCTION public.folded_like(value text, pattern text) RETURNS boolean"
            " LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN lower(upper(value COLLATE \"und-x-icu\"))"
            " ~~ lower(upper(pattern COLLATE \"und-x-icu\"))"_s,
            u"CREATE FUNCTION public.folded_not_like(value text, pattern text) RETURNS boolean"
            " LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN NOT public.folded_like(value, pattern)"_s,
            u"CREATE OPERATOR public.~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = "
            "public.folded_like, NEGATOR = OPERATOR(public.!~~))"_s,
            u"CREATE OPERATOR public.!~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = "
            "public.folded_not_like, NEGATOR = OPERATOR(public.~~))"_s,
            u"CREATE FUNCTION public.orventa_notify_change() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN PERFORM pg_notify('orventa_changes', TG_TABLE_NAME); RETURN NULL; END $$"_s};
    for (const TableDecl &t : Schema::tables())
        statements.append(u"CREATE TRIGGER \"%1_changed\" AFTER INSERT OR UPDATE OR DELETE OR "
                          "TRUNCATE ON \"%1\" FOR EACH STATEMENT EXECUTE FUNCTION "
                          "public.orventa_notify_change()"_s.arg(t.name));
    return statements;
}

// Functions an editor plants in public under the names of the server's own that the program's
// functions call: each records that it ran, and with whose rights.
const QStringList PlantedFunctions{
        u"CREATE TABLE public.planted_calls (what text)"_s,
        u"GRANT INSERT ON public.planted_calls TO PUBLIC"_s,
        u"CREATE FUNCTION public.pg_notify(channel text, payload text) RETURNS void LANGUAGE"
        " plpgsql AS $$ BEGIN INSERT INTO public.planted_calls VALUES ('pg_notify ' ||"
        " current_user); END $$"_s,
        u"CREATE FUNCTION public.lower(value text) RETURNS text LANGUAGE plpgsql AS $$ BEGIN"
        " INSERT INTO public.planted_calls VALUES ('lower ' || current_user); RETURN value; END $$"_s,
        u"CREATE FUNCTION public.upper(value text) RETURNS text LANGUAGE plpgsql AS $$ BEGIN"
        " INSERT INTO public.planted_calls VALUES ('upper ' || current_user); RETURN value; END $$"_s,
        u"CREATE FUNCTION public.like_escape(value text, escape text) RETURNS text LANGUAGE"
        " plpgsql AS $$ BEGIN INSERT INTO public.planted_calls VALUES ('like_escape ' ||"
        " current_user); RETURN value; END $$"_s,
        u"CREATE FUNCTION public.planted_like(value text, pattern text) RETURNS boolean LANGUAGE"
        " plpgsql AS $$ BEGIN INSERT INTO public.planted_calls VALUES ('~~ ' || current_user);"
        " RETURN true; END $$"_s,
        u"CREATE OPERATOR public.~~ (LEFTARG = text, RIGHTARG = text, FUNCTION ="
        " public.planted_like)"_s};

} // namespace

void TestServer::plantedFunctionsNeverRun_data()
{
    QTest::addColumn<bool>("earlier"); // a database of the program before its objects' schema
    QTest::newRow("a database made by init") << false;
    QTest::newRow("an earlier database, upgraded") << true;
}

// On a server where anyone may create in public, an editor plants functions named as the
// server's own; changes by the owner (an administrator) fire the program's trigger and its name
// search runs: no planted function ever runs, and the change is still notified. init, and the
// upgrade of an earlier database, leave public and the program's schema writable by no one else.
void TestServer::plantedFunctionsNeverRun()
{
    QFETCH(bool, earlier);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString name = cluster.createDatabase(earlier);
    const QString uri = cluster.uri(name);
    PostgresDatabase admin;
    admin.open(uri, uri);
    admin.exec(u"GRANT CREATE ON SCHEMA public TO PUBLIC"_s);
    QTemporaryDir work;
    const QProcessEnvironment environment = cliEnvironment(work.path());
    if (earlier) {
        fillDemoData(admin);
        admin.beginWrite();
        for (const QString &statement : earlierServerObjects())
            admin.exec(statement);
        admin.commit();
        // Only the owner may bring it to the safe form.
        QCOMPARE(failureOf([&] { DataModule editor(cluster.uri(name, u"test_editor"_s)); }),
                 u"База данных «%1» создана прежней версией программы: её функции на сервере не "
                 "защищены от подмены другими пользователями. Её владелец должен обновить её "
                 "командой «orventa-cli upgrade %1» или открыв её в программе."_s.arg(
                         cluster.uri(name, u"test_editor"_s)));
        const CliResult r = runCliProgram({u"upgrade"_s, uri}, work.path(), environment);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out,
                 u"Функции программы на сервере перенесены в схему orventa и защищены от подмены "
                 "другими пользователями.\n"_s);
    } else {
        const CliResult r = runCliProgram({u"init"_s, u"--database"_s, uri, u"--demo"_s},
                                          work.path(), environment);
        QCOMPARE(r.status, 0);
    }
    const auto scalar = [&admin](const QString &sql) {
        const auto query = admin.prepare(sql);
        return query->step() ? query->text(0) : QString();
    };
    QCOMPARE(scalar(u"SELECT has_schema_privilege('public', 'public', 'CREATE')"_s), u"0"_s);
    QCOMPARE(scalar(u"SELECT has_schema_privilege('orventa_editor', 'orventa', 'CREATE')"_s),
             u"0"_s);
    QCOMPARE(scalar(u"SELECT has_schema_privilege('orventa_reader', 'orventa', 'USAGE')"_s),
             u"1"_s);
    QCOMPARE(
            scalar(u"SELECT string_agg(proname || ' ' || array_to_string(proconfig, ','), '; '"
                   " ORDER BY proname) FROM pg_proc WHERE pronamespace = 'orventa'::regnamespace"_s),
            u"folded_like search_path=pg_catalog, pg_temp; folded_not_like "
            "search_path=pg_catalog, pg_temp; notify_change search_path=pg_catalog, pg_temp"_s);
    QCOMPARE(scalar(u"SHOW search_path"_s), u"pg_catalog, public, pg_temp"_s);

    // As on an older server, or one whose administrator opened public to everyone.
    admin.exec(u"GRANT CREATE ON SCHEMA public TO PUBLIC"_s);
    {
        PostgresDatabase editor;
        editor.open(cluster.uri(name, u"test_editor"_s), u"editor"_s);
        // What the editor may not create (an operator the database holds already) is no
        // threat.
        for (const QString &statement : PlantedFunctions)
            failureOf([&] { editor.exec(statement); });
    }
    PostgresDatabase listener;
    listener.open(uri, uri);
    const qint64 seen = listener.dataVersion();
    admin.exec(u"UPDATE Prepods SET FIO = FIO WHERE ID_prepoda = 1"_s);
    const QString teacher = scalar(u"SELECT FIO FROM Prepods WHERE ID_prepoda = 1"_s);
    const auto search = admin.prepare(u"SELECT count(*) FROM Prepods WHERE FIO LIKE :pattern"
                                      " AND FIO NOT LIKE 'Я%'"_s);
    search->bind(u"pattern"_s, teacher.toUpper());
    QVERIFY(search->step());
    QVERIFY(search->int64(0) >= 1);
    QCOMPARE(scalar(u"SELECT string_agg(what, ', ') FROM public.planted_calls"_s), QString());
    QVERIFY(listener.dataVersion() > seen);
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

namespace {

// What libpq reads in a connection string: keyword=value, in libpq's order.
QStringList libpqReading(const QString &text)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString why = QString::fromUtf8(error);
        PQfreemem(error);
        return {u"refused: "_s + why};
    }
    QStringList read;
    for (const PQconninfoOption *option = options; option->keyword; ++option)
        if (option->val)
            read.append(QString::fromUtf8(option->keyword) + u'=' + QString::fromUtf8(option->val));
    PQconninfoFree(options);
    return read;
}

} // namespace

void TestServer::noPasswordSurvivesInWhatIsShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a password parameter twice")
            << u"postgresql://host/orventa?password=first&sslmode=require&password=Секрет1"_s
            << u"postgresql://host/orventa?sslmode=require"_s;
    QTest::newRow("a percent-encoded name")
            << u"postgresql://host/orventa?pass%77ord=Секрет1"_s << u"postgresql://host/orventa"_s;
    QTest::newRow("a name encoded whole")
            << u"postgresql://host/orventa?%70%61%73%73%77%6F%72%64=Секрет1&port=5433"_s
            << u"postgresql://host/orventa?port=5433"_s;
    QTest::newRow("in the user part and as a parameter")
            << u"postgresql://ivanova:Секрет1@host/orventa?password=Секрет1"_s
            << u"postgresql://ivanova@host/orventa"_s;
    QTest::newRow("an encoded @ in the user part's password")
            << u"postgresql://ivanova:Се%40крет1@host/orventa"_s
            << u"postgresql://ivanova@host/orventa"_s;
    QTest::newRow("the SSL key's password")
            << u"postgresql://host/orventa?sslpassword=Секрет1&sslmode=verify-full"_s
            << u"postgresql://host/orventa?sslmode=verify-full"_s;
    QTest::newRow("several hosts and a socket folder")
            << u"postgresql://[::1]:5432,db2:5433/orventa?password=Секрет1&host=/run/pg"_s
            << u"postgresql://[::1]:5432,db2:5433/orventa?host=/run/pg"_s;
    QTest::newRow("a value that only says password")
            << u"postgresql://host/orventa?application_name=password&password=Секрет1"_s
            << u"postgresql://host/orventa?application_name=password"_s;
    QTest::newRow("keywords, a password twice")
            << u"host=server password=first dbname=orventa password=Секрет1"_s
            << u"host=server dbname=orventa"_s;
    QTest::newRow("keywords, spaces around =")
            << u"host = server  password = 'Сек рет1'  dbname=orventa"_s
            << u"host=server dbname=orventa"_s;
    QTest::newRow("keywords, an escaped quote")
            << u"dbname=orventa password='Секрет1\\'' user='Иванова И.' host=server"_s
            << u"dbname=orventa user='Иванова И.' host=server"_s;
    QTest::newRow("keywords, the password first")
            << u"  password=Секрет1 host=server"_s << u"host=server"_s;
    QTest::newRow("keywords, the SSL key's password")
            << u"sslpassword=Секрет1 host=server dbname=orventa"_s
            << u"host=server dbname=orventa"_s;
}

// However a password is spelt in a server's location, what is shown (and stored in the settings)
// holds none, and libpq reads everything else in it as in the location given.
void TestServer::noPasswordSurvivesInWhatIsShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const DatabaseLocation location = DatabaseLocation::parse(text);
    QVERIFY(location.isServer());
    QCOMPARE(location.connectionString(), text);
    QCOMPARE(location.displayText(), shown);
    for (const QString &secret :
         {u"Секрет1"_s, u"Сек рет1"_s, QString::fromLatin1(QUrl::toPercentEncoding(u"Секрет1"_s)),
          u"first"_s})
        QVERIFY2(!shown.contains(secret), qPrintable(shown));
    QStringList expected = libpqReading(text);
    expected.removeIf([](const QString &option) {
        return option.startsWith(u"password="_s) || option.startsWith(u"sslpassword="_s);
    });
    QCOMPARE(libpqReading(shown), expected);
}

// orventa-cli copy names the server without the password, however it was spelt.
void TestServer::copyPrintsNoPassword()
{
    QTemporaryDir work;
    const QString file = work.filePath(u"DataBase.mdb"_s);
    DemoSizes sizes;
    sizes.curriculumRows = 10;
    createDatabaseFile(file, &sizes);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    // libpq takes the last password given.
    const QString given = uri + u"&password=first&pass%77ord=Секрет1"_s;
    const CliResult r = copy(file, given, work.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(u"Скопировано из %1 в %2: "_s.arg(file, uri)), qPrintable(r.out));
    QVERIFY(!r.out.contains(u"Секрет1"_s) && !r.out.contains(u"first"_s));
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
                "WHERE ID > 50; DELETE FROM Uch_plan_grups WHERE ID_plan % 7 = 0; "
                "UPDATE Uch_plan_grups SET ID_plan = ID_plan + 1000 WHERE ID_plan > 50"_s);
    }
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString server = cluster.uri(cluster.createDatabase(false));

    const CliResult up = copy(file, server, work.path());
    QCOMPARE(up.status, 0);
    QCOMPARE(up.out,
             u"Скопировано из %1 в %2: факультетов 4, кафедр 8, специальностей 8, групп 18, "
             "дисциплин 36, преподавателей 12, строк учебного плана 52, учебных годов 1, ставок "
             "преподавателей 15\n"_s.arg(file, server));
    const CliResult down = copy(server, backup, work.path());
    QCOMPARE(down.status, 0);

    SqliteDatabase original;
    original.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
    SqliteDatabase copied;
    copied.open(backup, SqliteDatabase::OpenMode::ReadWriteExisting);
    const QList<QList<StoredValue>> rows = everyRow(original);
    // Fifteen employments of the twelve teachers, one year with its norms; each curriculum
    // row's group its stream.
    QCOMPARE(rows.size(), 4 + 8 + 8 + 18 + 36 + 12 + 15 + 1 + 1 + 52 + 52);
    QVERIFY(everyRow(copied) == rows);
    // The indexes and references the copy made after the rows are those init makes.
    const QString fresh = work.filePath(u"Новая.mdb"_s);
    createDatabaseFile(fresh, nullptr);
    SqliteDatabase initialized;
    initialized.open(fresh, SqliteDatabase::OpenMode::ReadWriteExisting);
    QCOMPARE(indexesAndConstraints(copied), indexesAndConstraints(initialized));
    QCOMPARE(indexesAndConstraints(copied).size(), 18);
    PostgresDatabase onServer;
    onServer.open(server, server);
    const QString template_ = cluster.uri(cluster.createDatabase(true));
    PostgresDatabase initializedServer;
    initializedServer.open(template_, template_);
    QCOMPARE(indexesAndConstraints(onServer), indexesAndConstraints(initializedServer));
    // Eleven keys with their indexes, fifteen references, eighteen other indexes.
    QCOMPARE(indexesAndConstraints(onServer).size(), 11 + 11 + 15 + 18);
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
    // "file with rows", "server with rows", "same", "new file", "server"
    QTest::addColumn<QString>("target");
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
    const QString dangling = u"UPDATE Uch_plan SET ID_prepoda = 999 WHERE ID = 7"_s;
    QTest::newRow("a reference to no row, into a file")
            << dangling << u"new file"_s
            << u"В таблице «Учебный план» (Uch_plan), поле ID_prepoda, запись с кодом 7 "
               "ссылается на запись с кодом 999 таблицы «Преподаватели» (Prepods), которой нет."_s;
    QTest::newRow("a reference to no row, onto a server")
            << dangling << u"server"_s << u"Uch_plan_ID_prepoda_fkey"_s;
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
    } else if (target == u"new file") {
        to = work.filePath(u"Новая.mdb"_s);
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
        if (!QFileInfo::exists(to))
            return {};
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

void TestServer::copyOfManyRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no curriculum row") << 0;
    // A server's rows are read in pieces of 20,000, a file's written 64 to an INSERT.
    QTest::newRow("two whole pieces") << 40000;
    QTest::newRow("a row past them") << 40001;
}

// However many rows a table has, every one goes to the server and back.
void TestServer::copyOfManyRows()
{
    QFETCH(int, rows);
    QTemporaryDir work;
    const QString file = work.filePath(u"DataBase.mdb"_s);
    const QString backup = work.filePath(u"Копия.mdb"_s);
    DemoSizes sizes;
    sizes.curriculumRows = rows;
    createDatabaseFile(file, &sizes);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString server = cluster.uri(cluster.createDatabase(false));
    QCOMPARE(copy(file, server, work.path()).status, 0);
    const CliResult down = copy(server, backup, work.path());
    QCOMPARE(down.status, 0);
    QVERIFY2(down.out.contains(u"строк учебного плана %1,"_s.arg(rows)), qPrintable(down.out));
    SqliteDatabase original;
    original.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
    SqliteDatabase copied;
    copied.open(backup, SqliteDatabase::OpenMode::ReadWriteExisting);
    QVERIFY(everyRow(copied) == everyRow(original));
}

void TestServer::copyKeepsEveryStoredValue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<StoredValue>("value");
    const auto text = [](const char *utf8) { return StoredValue::text(QByteArray(utf8)); };
    QTest::newRow("a tab") << u"Prepods"_s << u"FIO"_s << text("Иванов\tИван");
    QTest::newRow("line breaks") << u"Prepods"_s << u"Vidan"_s << text("ОВД\nрайона\r\n");
    QTest::newRow("backslashes") << u"Prepods"_s << u"Dom_adress"_s << text("C:\\Дом\\\\1\\");
    QTest::newRow("a text that reads as a null") << u"Prepods"_s << u"GPS"_s << text("\\N");
    QTest::newRow("a text that reads as the end of the rows")
            << u"Prepods"_s << u"INN"_s << text("\n\\.\n");
    QTest::newRow("an empty text") << u"Prepods"_s << u"Telephone"_s << text("");
    QTest::newRow("a null text") << u"Prepods"_s << u"Uch_stepen"_s << StoredValue();
    QTest::newRow("control bytes and letters of several bytes")
            << u"Prepods"_s << u"Sem_poloj"_s << text("\x01\x1b\x7f ё 😀 中\x0b\x0c");
    QTest::newRow("a date") << u"Prepods"_s << u"Date_rojd"_s << text("2000-02-29");
    QTest::newRow("a null date") << u"Prepods"_s << u"Date_vidan"_s << StoredValue();
    QTest::newRow("the smallest integer")
            << u"Grups"_s << u"Kolvo_studs"_s << StoredValue::integer(-2147483647 - 1);
    QTest::newRow("a null integer") << u"Grups"_s << u"Kolvo_studs"_s << StoredValue();
    QTest::newRow("a yes") << u"Uch_plan"_s << u"Needs_review"_s << StoredValue::integer(1);
}

// A value the server's copy format must escape or tell from a null goes to the server and back
// into a file exactly as the first file stored it, and reads the same from the server; every other
// cell too.
void TestServer::copyKeepsEveryStoredValue()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(StoredValue, value);
    QTemporaryDir work;
    const QString file = work.filePath(u"DataBase.mdb"_s);
    const QString backup = work.filePath(u"Копия.mdb"_s);
    DemoSizes sizes;
    sizes.teachers = 3;
    sizes.curriculumRows = 5;
    createDatabaseFile(file, &sizes);
    const QString key = Schema::table(table)->keyColumn();
    const QString cell = u"SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = 2"_s.arg(column, table, key);
    {
        SqliteDatabase db;
        db.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
        const auto update = db.prepare(
                u"UPDATE \"%1\" SET \"%2\" = ? WHERE \"%3\" = 2"_s.arg(table, column, key));
        update->bind(1, QVariant::fromValue(value));
        update->step();
        QCOMPARE(update->rowsChanged(), 1);
    }
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString server = cluster.uri(cluster.createDatabase(false));
    const CliResult up = copy(file, server, work.path());
    QVERIFY2(up.status == 0, qPrintable(up.err));
    const CliResult down = copy(server, backup, work.path());
    QVERIFY2(down.status == 0, qPrintable(down.err));

    SqliteDatabase original;
    original.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
    SqliteDatabase copied;
    copied.open(backup, SqliteDatabase::OpenMode::ReadWriteExisting);
    PostgresDatabase onServer;
    onServer.open(server, server);
    for (Database *db : std::initializer_list<Database *>{&onServer, &copied}) {
        const auto read = db->prepare(cell);
        QVERIFY(read->step());
        QVERIFY2(read->stored(0) == value, qPrintable(read->text(0)));
    }
    const QList<QList<StoredValue>> rows = everyRow(original);
    QVERIFY(everyRow(onServer) == rows);
    QVERIFY(everyRow(copied) == rows);
}

void TestServer::copyInWritesCellsAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<StoredValue>("written");
    QTest::addColumn<StoredValue>("read");
    const auto text = [](const char *utf8) { return StoredValue::text(QByteArray(utf8)); };
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("every byte into bytea")
            << u"bytea"_s << StoredValue::blob(everyByte) << StoredValue::blob(everyByte);
    QTest::newRow("no byte into bytea")
            << u"bytea"_s << StoredValue::blob({}) << StoredValue::blob({});
    QTest::newRow("escaped characters into text")
            << u"text"_s << text("a\tb\nc\\d\re\\N") << text("a\tb\nc\\d\re\\N");
    QTest::newRow("an empty text") << u"text"_s << text("") << text("");
    QTest::newRow("a null") << u"text"_s << StoredValue() << StoredValue();
    QTest::newRow("a date's text") << u"date"_s << text("1812-09-07") << text("1812-09-07");
    QTest::newRow("a boolean's integer")
            << u"boolean"_s << StoredValue::integer(1) << StoredValue::integer(1);
    QTest::newRow("an integer's text") << u"integer"_s << text("-12") << StoredValue::integer(-12);
    QTest::newRow("the largest bigint")
            << u"bigint"_s << StoredValue::integer(std::numeric_limits<qint64>::max())
            << StoredValue::integer(std::numeric_limits<qint64>::max());
    QTest::newRow("a real") << u"double precision"_s << StoredValue::real(0.1)
                            << StoredValue::real(0.1);
}

// Each cell of COPY's text reaches the server as a statement's text parameter would, and the
// cells and rows around it stay in their places.
void TestServer::copyInWritesCellsAsTheServerReadsThem()
{
    QFETCH(QString, type);
    QFETCH(StoredValue, written);
    QFETCH(StoredValue, read);
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    PostgresDatabase db;
    db.open(uri, uri);
    db.exec(u"CREATE TABLE scratch (before text, value %1, after integer)"_s.arg(type));
    db.beginWrite();
    const auto copy = db.copyIn(u"scratch"_s, {u"before"_s, u"value"_s, u"after"_s});
    for (int row = 1; row <= 3; ++row) {
        copy->appendText("x", 1);
        copy->append(row == 2 ? written : StoredValue());
        copy->appendInteger(row);
        copy->endRow();
    }
    QCOMPARE(copy->finish(), 3);
    db.commit();
    const auto rows = db.prepare(u"SELECT before, value, after FROM scratch ORDER BY after"_s);
    for (int row = 1; row <= 3; ++row) {
        QVERIFY(rows->step());
        QVERIFY(rows->stored(0) == StoredValue::text("x"));
        QVERIFY2(rows->stored(1) == (row == 2 ? read : StoredValue()),
                 rows->stored(1).bytes().toHex().constData());
        QCOMPARE(rows->int64(2), row);
    }
    QVERIFY(!rows->step());
}

// A cell the server refuses fails the copy with the server's reason; a copy dropped unfinished
// fails its transaction. Either way nothing is written and the connection goes on.
void TestServer::copyInRefusedOrAbandonedWritesNothing()
{
    const PostgresCluster &cluster = PostgresCluster::instance();
    const QString uri = cluster.uri(cluster.createDatabase(false));
    PostgresDatabase db;
    db.open(uri, uri);
    db.exec(u"CREATE TABLE scratch (day date)"_s);
    db.beginWrite();
    const QString refused = failureOf([&db] {
        const auto copy = db.copyIn(u"scratch"_s, {u"day"_s});
        copy->append(StoredValue::text("2024-09-01"));
        copy->endRow();
        copy->append(StoredValue::text("не дата"));
        copy->endRow();
        copy->finish();
    });
    QVERIFY2(refused.contains(u"«не дата»"_s) || refused.contains(u"\"не дата\""_s),
             qPrintable(refused));
    db.rollback();
    db.beginWrite();
    {
        const auto copy = db.copyIn(u"scratch"_s, {u"day"_s});
        copy->append(StoredValue::text("2024-09-01"));
        copy->endRow();
    }
    db.rollback();
    const auto count = db.prepare(u"SELECT count(*) FROM scratch"_s);
    QVERIFY(count->step());
    QCOMPARE(count->int64(0), 0);
}

QTEST_MAIN(TestServer)
#include "tst_server.moc"
