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

class PostgresCopyIn;
class QSocketNotifier;
struct pg_conn;
struct pg_result;

// A database on a PostgreSQL server through libpq. Statements are written as for the file
// (toServerDialect below turns them into the server's); LIKE is the schema's, folding case as the
// file's LIKE does. The session's search path is pg_catalog, public, pg_temp. Values travel as text
// and results come back in binary, decoded straight into cells.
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

    // Starts writing rows into the given columns of a table by COPY … FROM STDIN (below).
    std::unique_ptr<PostgresCopyIn> copyIn(const QString &table, const QStringList &columns);

    // How long a statement waits for a row or table another client holds locked: as long as for
    // a busy file (Connection::BusyTimeoutMs).
    static constexpr int LockTimeoutMs = 5000;
    // The channel the schema's triggers notify.
    static constexpr const char *ChangeChannel = "orventa_changes";

    // What the message of a lost connection says became of the action that met it: in the
    // program's windows, where unsaved changes stay typed in; orventa-cli, which has no window,
    // tells it of its command instead (Cli::printError).
    static const QString LostInWindow;
    static const QString LostInCommand;

private:
    friend class PostgresCopyIn;
    void connectOnce(const QByteArray &password);
    // Connects again when the connection was lost; throws when the server is still away.
    void ensureConnected();
    // Before a statement: outside a transaction a lost connection is made again; inside one
    // the loss is thrown, as the transaction went with it.
    void ensureUsable();
    void prepareSession();
    void watchSocket();
    void readNotifications();
    [[noreturn]] void throwLost(const QString &reason);
    [[noreturn]] void throwResultError(pg_result *result);
    // A login that may read none of the program's tables: no role of the program was given it.
    QString noRightsText() const;
    // Before another statement: the live stream's rest taken from the connection and kept.
    void settleRows();
    void endLiveStream();

    pg_conn *m_conn = nullptr;
    QByteArray m_connectionString;
    QString m_displayText;
    bool m_inTransaction = false;
    qint64 m_version = 0;
    QSet<QString> m_writable; // lower-case names of the tables the user may change
    QSet<QString> m_readable; // the program's tables the user may read
    bool m_programTables = false; // whether the database holds any of them
    std::function<void(const QString &)> m_listener;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_liveStream = 0; // the stream whose results the connection still has, 0 for none
    int m_lastStream = 0;
    QHash<int, std::deque<pg_result *>> m_keptRows; // of streams that were not live any more
};

// A statement in the program's dialect as the server runs it. Outside quotes and comments, a bare
// declared table or column name is quoted in its declared case (names match whatever their case,
// as in the file), LIKE and NOT LIKE become the program's operators (OPERATOR(orventa.~~) and
// OPERATOR(orventa.!~~), data/schema/Schema.h), and, when names is given, "?" and ":name"
// placeholders become "$1", "$2"…, the same name the same parameter, names receiving each
// parameter's name ("" for a "?"). As an operator, the program's LIKE binds as tightly as ||: its
// pattern is one operand (a parameter, a literal, a name, or in parentheses), and it takes no
// ESCAPE.
QByteArray toServerDialect(const QString &sql, QStringList *names);

// Rows written by COPY … FROM STDIN in the server's text format: many rows at a fraction of the
// cost of INSERTs. Each cell of a row is appended in the order of the columns, then the row is
// ended; finish() sends what is left and ends the copy. The server reads each cell as it reads
// a statement's text parameter (dates, booleans as 0 and 1, numbers); a blob goes to a bytea
// column. A cell the server refuses fails append, endRow or finish with the DataError a
// statement would have thrown, at the latest finish(); so does a lost connection. Dropped before
// finish(), the copy is abandoned and the transaction around it fails.
class PostgresCopyIn
{
public:
    PostgresCopyIn(PostgresDatabase &db, const QString &table, const QStringList &columns);
    ~PostgresCopyIn();
    PostgresCopyIn(const PostgresCopyIn &) = delete;
    PostgresCopyIn &operator=(const PostgresCopyIn &) = delete;

    void append(const StoredValue &value);
    void appendNull();
    void appendInteger(qint64 value);
    // UTF-8 text, sent as it is (tabs, line breaks and backslashes escaped).
    void appendText(const char *utf8, qsizetype bytes);
    void endRow();
    // The rows the server wrote.
    qint64 finish();

private:
    void separate();
    void send();

    PostgresDatabase &m_db;
    QByteArray m_buffer;
    bool m_rowStarted = false;
    bool m_open = false;
};
