#pragma once

#include "data/sql/Database.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct pg_conn;
struct pg_result;

// A database on a PostgreSQL server through libpq. Statements are written as for the file
// (toServerDialect below turns them into the server's); LIKE is the schema's, folding case as the
// file's LIKE does. Values travel as text and results come back in binary, decoded straight into
// cells.
//
// A lost connection (the server stopped or restarted) fails the statement that met it with a
// DataError of kind ConnectionLost; the next statement connects again, and dataVersion() then
// changes, since other clients may have written meanwhile. Changes by other clients arrive as
// notifications (the schema's triggers, data/schema/Schema.h): each moves dataVersion() on and is
// told to the change listener with the table's name.
class PostgresDatabase : public Database
{
public:
    // Asked for the password when the server wants one and the usual sources (.pgpass,
    // PGPASSWORD, the connection string) gave none; a null answer gives up.
    using PasswordProvider = std::function<QString(const QString &displayText)>;

    PostgresDatabase();
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase &) = delete;
    PostgresDatabase &operator=(const PostgresDatabase &) = delete;

    // Connects; displayText names the database in messages (without a password).
    void open(const QString &connectionString, const QString &displayText,
              const PasswordProvider &askPassword = {});
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }

    Engine engine() const override { return Engine::PostgreSql; }
    std::unique_ptr<Query> prepare(const QString &sql, QStringList *tablesRead = nullptr) override;
    void exec(const QString &sql) override;
    void beginWrite() override;
    void beginRead() override;
    void commit() override;
    void rollback() override;
    QString returningKey(const QString &keyColumn) const override;
    QHash<QString, QString> columnTypes(const QString &table) override;
    bool mayWrite(const QString &table) const override;
    qint64 dataVersion() override;

    // Called with the table's name for each change another client made, as it is read.
    void setChangeListener(std::function<void(const QString &table)> listener)
    {
        m_listener = std::move(listener);
    }
    // The server's version, as "15.4".
    QString serverVersion() const;

    // Runs one statement with text parameters (nullptr for a null); throws DataError. The result
    // is the caller's to PQclear.
    pg_result *run(const QByteArray &sql, const std::vector<QByteArray> &values,
                   const std::vector<bool> &nulls, bool binaryResult);
    // Starts one statement as run() does, its rows in binary handed over one at a time as they
    // arrive (libpq's single-row mode), so that no result holds them all; returns the stream's
    // number. Until its last row is taken the connection is the stream's: another statement
    // first takes the rest of them and keeps them for the stream, so that streams and other
    // statements may interleave as with results held whole.
    int startRows(const QByteArray &sql, const std::vector<QByteArray> &values,
                  const std::vector<bool> &nulls);
    // The stream's next result: its rows, one result each, then the statement's end (a result
    // without rows), then nullptr. A failure of the statement is thrown as DataError, the rest of
    // its results dropped. Each result is the caller's to PQclear.
    pg_result *nextRows(int stream);
    // Drops what the stream has not handed over yet.
    void dropRows(int stream);

    // How long a statement waits for a row or table another client holds locked: as long as for
    // a busy file (Connection::BusyTimeoutMs).
    static constexpr int LockTimeoutMs = 5000;
    // The channel the schema's triggers notify.
    static constexpr const char *ChangeChannel = "orventa_changes";

private:
    void connectOnce(const QByteArray &password);
    // Connects again when the connection was lost; throws when the server is still away.
    void ensureConnected();
    void prepareSession();
    void watchSocket();
    void readNotifications();
    [[noreturn]] void throwLost(const QString &reason);
    [[noreturn]] void throwResultError(pg_result *result);
    // Before another statement: the live stream's rest taken from the connection and kept.
    void settleRows();
    void endLiveStream();

    pg_conn *m_conn = nullptr;
    QByteArray m_connectionString;
    QString m_displayText;
    bool m_inTransaction = false;
    qint64 m_version = 0;
    QSet<QString> m_writable; // lower-case names of the tables the user may change
    std::function<void(const QString &)> m_listener;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_liveStream = 0; // the stream whose results the connection still has, 0 for none
    int m_lastStream = 0;
    QHash<int, std::deque<pg_result *>> m_keptRows; // of streams that were not live any more
};

// A statement in the program's dialect as the server runs it. Outside quotes and comments, a bare
// declared table or column name is quoted in its declared case (names match whatever their case,
// as in the file), and, when names is given, "?" and ":name" placeholders become "$1", "$2"…, the
// same name the same parameter, names receiving each parameter's name ("" for a "?").
QByteArray toServerDialect(const QString &sql, QStringList *names);
