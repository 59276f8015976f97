/*
 * Gives each test a fresh database with the program's schema, either an SQLite file or a clone of
 * the PostgreSQL template. The constructor creates it, opens the fixture's own connection and adds
 * academic year 1, which the reference data refers to. Tests then change it through exec() and its
 * relatives and open the module or further connections on the same place. The destructor drops a
 * server database.
 */
#include "TestDatabase.h"

#include "PostgresCluster.h"

#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"

#include <QtTest>

using namespace Qt::StringLiterals;

TestDatabase::TestDatabase() : TestDatabase(engineUnderTest()) { }

TestDatabase::TestDatabase(Database::Engine engine)
{
    if (engine == Database::Engine::PostgreSql) {
        const PostgresCluster &cluster = PostgresCluster::instance();
        // The clone already holds the schema, so only the file branch below runs the schema
        // statements.
        m_serverName = cluster.createDatabase(true);
        m_path = cluster.uri(m_serverName);
        auto db = std::make_unique<PostgresDatabase>();
        db->open(m_path, m_path);
        m_db = std::move(db);
    } else {
        m_path = m_dir.filePath(QStringLiteral("DataBase.mdb"));
        auto db = std::make_unique<SqliteDatabase>();
        db->open(m_path, SqliteDatabase::OpenMode::Create);
        for (const QString &statement : Schema::createStatements())
            db->exec(statement);
        // SQLite keeps this setting per connection, not in the file.
        db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        m_db = std::move(db);
    }
    // One academic year of a fixed name, so that what the tests print does not follow the date.
    exec(QStringLiteral("INSERT INTO AcademicYears (ID_year, Name_year, First_day)"
                        " VALUES (1, '2026/2027', '2026-09-01')"));
}

TestDatabase::~TestDatabase()
{
    // The name is set only for a server database, so a file needs nothing dropped here.
    if (m_serverName.isEmpty())
        return;
    // The fixture's own connection goes first, then the drop runs from the postgres database,
    // since a database cannot be dropped from a session inside it. FORCE ends sessions that others
    // still hold.
    m_db.reset();
    try {
        PostgresDatabase admin;
        const QString uri = PostgresCluster::instance().uri(QStringLiteral("postgres"));
        admin.open(uri, uri);
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_serverName));
    } catch (const std::exception &) {
        // The cluster goes with the suite anyway.
    }
}

Database::Engine TestDatabase::engineUnderTest()
{
    // Unset or any other value means SQLite.
    return qEnvironmentVariable("ORVENTA_TEST_ENGINE") == u"postgresql"
            ? Database::Engine::PostgreSql
            : Database::Engine::Sqlite;
}

std::unique_ptr<Database> TestDatabase::openAnother() const
{
    if (isServer()) {
        auto db = std::make_unique<PostgresDatabase>();
        db->open(m_path, m_path);
        return db;
    }
    auto db = std::make_unique<SqliteDatabase>();
    // This mode expects the file the constructor made, where the constructor itself used Create.
    db->open(m_path, SqliteDatabase::OpenMode::ReadWriteExisting);
    return db;
}

// For server databases only, as the name is empty for a file. The URI carries no password, so
// test_password has to supply it separately.
QString TestDatabase::uriAs(const QString &user) const
{
    return PostgresCluster::instance().uri(m_serverName, user);
}

void TestDatabase::exec(const QString &sql)
{
    // An error in the caller's SQL passes on to the test; only a failure of the key update below
    // is swallowed.
    m_db->exec(sql);
    // Rows given with their keys leave the next key where a file would have it.
    if (isServer()) {
        try {
            // An INSERT with explicit keys does not advance the server's key counter. After plan
            // rows 1 to 4 it would still offer 1 and clash, so it is brought up to date after each
            // call.
            m_db->exec(Schema::identitySyncStatement());
        } catch (const DataError &) {
            // The fixture took a table away on purpose.
        }
    }
}

void TestDatabase::allowLongTexts()
{
    if (!isServer())
        return; // a file holds texts of any length
    // The names are quoted because PostgreSQL folds unquoted ones to lower case. m_db is used
    // directly, as changing a column's type adds no keys to catch up with.
    for (const TableDecl &table : Schema::tables())
        for (const ColumnDecl &column : table.columns)
            if (column.type == ColumnType::Text)
                m_db->exec(u"ALTER TABLE \"%1\" ALTER COLUMN \"%2\" TYPE varchar(200)"_s.arg(
                        table.name, column.name));
}

// Takes the current schema back step by step, for the server only. The columns marked as later
// than version 1 are found in the schema declaration; the rest is listed by hand.
void TestDatabase::backToServerVersionZero()
{
    QStringList later{u"DROP TABLE \"Uch_plan_grups\""_s};
    // ID_year and Needs_review must not be marked later than 1: they would be dropped here and
    // again below, and dropping a missing column fails.
    for (const ColumnDecl &column : Schema::table(u"Uch_plan"_s)->columns)
        if (column.since > 1)
            later.append(u"ALTER TABLE \"Uch_plan\" DROP COLUMN \"%1\""_s.arg(column.name));
    later.append(u"DROP TABLE \"Stavki\""_s);
    exec(later.join(u"; "_s));
    // A table cannot be dropped while a foreign key refers to it, so the ID_year column goes
    // before AcademicYears. The casts to integer fail on passport data that is not a number.
    exec(u"DROP TABLE \"LoadNorms\"; ALTER TABLE \"Uch_plan\" DROP COLUMN \"ID_year\";"
         " ALTER TABLE \"Uch_plan\" DROP COLUMN \"Needs_review\";"
         " DROP TABLE \"AcademicYears\"; DROP TABLE \"SchemaVersion\";"
         " ALTER TABLE \"Prepods\" ALTER COLUMN \"Seriya\" TYPE integer USING \"Seriya\"::integer;"
         " ALTER TABLE \"Prepods\" ALTER COLUMN \"N_pasporta\" TYPE integer"
         " USING \"N_pasporta\"::integer"_s);
}

void TestDatabase::execWithoutReferences(const QString &sql)
{
    // The server checks references in triggers, which a replica's session does not fire.
    exec((isServer() ? u"SET session_replication_role = replica; "_s
                     : u"PRAGMA foreign_keys = OFF; "_s)
         + sql
         + (isServer() ? u"; SET session_replication_role = origin"_s
                       : u"; PRAGMA foreign_keys = ON"_s));
}

QString TestDatabase::scalar(const QString &sql)
{
    // Reads the first column of the first row; a query without rows gives a null string, which
    // count() would turn into 0.
    const std::unique_ptr<Query> q = m_db->prepare(sql);
    return q->step() ? q->text(0) : QString();
}

qint64 TestDatabase::count(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

// Tables are filled parents first, since references are checked: faculties, departments,
// specialities, groups, then the plan that uses them. The keys are fixed so that tests can name
// rows, which also means a second call would repeat them. Group 2 has no plan row, while teacher 1
// has one in each semester.
void TestDatabase::fillReferenceData()
{
    exec(QStringLiteral(
            "INSERT INTO Fakultets (ID_fakulteta, Name_fakulteta) VALUES"
            " (1, 'Факультет информационных технологий'), (2, 'Экономический факультет');"
            "INSERT INTO Kafedri (ID_kafedri, Name_kafedri, ID_fakulteta) VALUES"
            " (1, 'Кафедра информационных систем и технологий', 1), (2, 'Кафедра экономики', 2);"
            "INSERT INTO Specials (ID_kafedri, ID_spec, Shifr_spec, Name_spec) VALUES"
            " (1, 1, '09.03.02', 'Информационные системы'), (1, 2, '09.03.03', 'Прикладная "
            "информатика'),"
            " (2, 3, '38.03.01', 'Экономика');"
            "INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) VALUES"
            " (1, 'ИС-21', 25, 1), (2, 'ИС-22', 20, 1), (3, 'ПИ-21', 30, 2), (4, 'ЭК-21', 18, 3);"
            "INSERT INTO Disciplins (ID_discip, Name_discip) VALUES"
            " (1, 'Базы данных'), (2, 'Программирование'), (3, 'Микроэкономика');"
            "INSERT INTO Prepods (ID_prepoda, FIO, Date_rojd, Uch_stepen, Uch_zvanie, Doljnost, "
            "Sex,"
            " Grajdanstvo, Obrazovanie, Sem_poloj, Dom_adress, Telephone, Seriya, N_pasporta, "
            "Vidan,"
            " Date_vidan, GPS, INN, ID_kafedri) VALUES"
            " (1, 'Иванов Иван Иванович', '1970-03-15', 'Кандидат наук', 'Доцент', 'Доцент', "
            "'Муж.',"
            "  'РФ', 'Высшее', 'Женат (замужем)', 'ул. Садовая, 1', '11-22-33', '4501', '123456',"
            "  'ОВД района', '2015-06-01', '123-456-789-01', '123456789012', 1),"
            " (2, 'Петрова Анна Сергеевна', '1982-11-02', 'Нет', 'Нет', 'Ст. преподаватель', "
            "'Жен.',"
            "  'РФ', 'Высшее', 'Холост (Не замужем)', 'ул. Лесная, 5', '44-55-66', '4502', "
            "'654321',"
            "  'ОВД района', '2016-01-20', '987-654-321-00', '210987654321', 1),"
            " (3, 'Сидоров Пётр Алексеевич', '1965-01-30', 'Доктор наук', 'Профессор', 'Профессор',"
            "  'Муж.', 'РФ', 'Высшее', 'Женат (замужем)', 'пр. Мира, 10', '77-88-99', 4503, 111222,"
            "  'ОВД района', '2010-09-09', '111-222-333-44', '111122223333', 2);"
            "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
            " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year,"
            " Needs_review) VALUES"
            " (1, 1, 1, 1, 1, 1, 36, 18, 18, 30, 'Экзамен', 1, 'Очная', 1, 0),"
            " (2, 1, 1, 1, 2, 2, 10, 8, 0, 100, 'Зачет', 0, 'Заочная', 1, 0),"
            " (3, 2, 2, 3, 1, 1, 72, 36, 0, 54, 'Зачет', 0, 'Очная', 1, 0),"
            " (4, 2, 3, 4, 3, 3, 17, 0, 0, 0, 'Экзамен', 1, 'Заочная', 1, 0);"));
}

std::unique_ptr<DataModule> TestDatabase::openModule()
{
    // The module gets the location, not this fixture's connection. Destroy it before the fixture,
    // whose destructor cuts off sessions still open on the server.
    return std::make_unique<DataModule>(location());
}
