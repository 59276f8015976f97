#pragma once

#include "data/sql/Database.h"
#include "data/sql/DatabaseLocation.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DataModule;

// A new database with the program's schema, with a second connection of its own for fixtures and
// for checking what the program wrote: a file in a temporary folder, or, when the suite runs a
// test against the server (ORVENTA_TEST_ENGINE=postgresql), a fresh database of the test cluster
// (tests/PostgresCluster.h). Fixture SQL is written as for the file; the server runs it through
// the same dialect as the program's statements. It has one academic year,
// "2026/2027" with the key 1, which the curriculum rows of the fixtures belong to.
class TestDatabase
{
public:
    // Of the engine under test.
    TestDatabase();
    explicit TestDatabase(Database::Engine engine);
    ~TestDatabase();

    // The engine the suite runs this test against: ORVENTA_TEST_ENGINE.
    static Database::Engine engineUnderTest();

    Database::Engine engine() const { return m_db->engine(); }
    bool isServer() const { return engine() == Database::Engine::PostgreSql; }
    // The file's path, or the server database's URI: what the program is given to open.
    QString path() const { return m_path; }
    DatabaseLocation location() const { return DatabaseLocation::parse(m_path); }
    // A folder of the test's own.
    QString dir() const { return m_dir.path(); }
    // The server database's URI as another role (test_editor, test_reader).
    QString uriAs(const QString &user) const;
    Database &database() { return *m_db; }
    // Another connection to the same database (as another process would have).
    std::unique_ptr<Database> openAnother() const;

    void exec(const QString &sql);
    // Texts longer than the program writes, as another tool may have stored them in a file: the
    // server's columns are widened for them.
    void allowLongTexts();
    // A server database back to the tables of schema version 0, as the first servers had them:
    // without the streams and the curriculum's columns of later versions, the years, the norms,
    // the stamp, and the passport's series and number integers again.
    void backToServerVersionZero();
    // The same with the references unchecked: rows that name missing rows.
    void execWithoutReferences(const QString &sql);
    // The first column of the first row of a query, as text.
    QString scalar(const QString &sql);
    qint64 count(const QString &table);

    // A small reference data set: two faculties, departments, specialties with groups,
    // disciplines, teachers and curriculum rows (see TestDatabase.cpp).
    void fillReferenceData();

    // A new data module over this database.
    std::unique_ptr<DataModule> openModule();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_serverName; // of the server database
    std::unique_ptr<Database> m_db;
};
