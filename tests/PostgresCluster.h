#pragma once

#include <QString>

#include <utility>

// A throwaway PostgreSQL server for the tests and the benchmark: a cluster of its own in a folder
// of its own, listening on a Unix socket in that folder only. As root, initdb and pg_ctl run as the
// postgres user (the server refuses root), which must be able to write the folder.
//
// The suite starts one for every test through a CTest fixture (orventa-test-cluster start/stop)
// and names its folder in ORVENTA_TEST_PG_DIR; a test run by hand starts its own and stops it when
// the process ends. Either way a database "orventa_template" holds the program's schema, the two
// roles of orventa-cli init and a login role of each (test_editor, test_reader), so that a test
// gets a fresh database with CREATE DATABASE … TEMPLATE. The role test_password (an editor) must
// give its password, Password; every other role is trusted on the cluster's socket.
class PostgresCluster
{
public:
    // Starts a cluster in dir (an empty folder that stays until stop); throws std::runtime_error.
    static void start(const QString &dir);
    // Stops the cluster in dir at once, whatever it was doing.
    static void stop(const QString &dir);
    // Stops the cluster in dir when it goes out of scope, an error in stopping ignored: for a
    // cluster a test or a benchmark started for itself.
    class StopAtScopeExit
    {
    public:
        explicit StopAtScopeExit(QString dir) : m_dir(std::move(dir)) { }
        ~StopAtScopeExit();
        StopAtScopeExit(const StopAtScopeExit &) = delete;
        StopAtScopeExit &operator=(const StopAtScopeExit &) = delete;

    private:
        QString m_dir;
    };

    // The cluster of this process: the suite's when ORVENTA_TEST_PG_DIR names one, else one
    // started now and stopped when the process ends.
    static const PostgresCluster &instance();
    // The cluster started in dir (by start), for a test that stops its server.
    explicit PostgresCluster(QString dir);

    QString dir() const { return m_dir; }
    // A URI for a database of this cluster, as a user (the cluster's superuser by default).
    QString uri(const QString &database, const QString &user = QStringLiteral("postgres")) const;
    // A new empty database made from the template: with the schema or without.
    QString createDatabase(bool withSchema) const;
    // Stops the server and starts it again on the same folder (a lost connection).
    void stopServer() const;
    void startServer() const;

    static constexpr int Port = 5432;
    static constexpr const char16_t *Password = u"Пароль-42";

private:
    explicit PostgresCluster(QString dir, bool owned);

    QString m_dir;
    bool m_owned;
};
