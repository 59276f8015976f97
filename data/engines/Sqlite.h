#pragma once

#include "data/sql/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of one sqlite3 handle and its prepared statements. All members run on the thread
// that opened the database. Errors are thrown as DataError carrying SQLite's extended code.
class SqliteDatabase : public Database
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    enum class OpenMode { ReadWriteExisting, Create };
    void open(const QString &fileName, OpenMode mode);
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    Engine engine() const override { return Engine::Sqlite; }
    std::unique_ptr<Query> prepare(const QString &sql, QStringList *tablesRead = nullptr) override;
    void exec(const QString &sql) override;
    // BEGIN IMMEDIATE: the write lock is taken at once, so a busy file fails here, not midway.
    void beginWrite() override;
    void beginRead() override;
    void commit() override;
    void rollback() override;
    QString returningKey(const QString &) const override { return {}; }
    QHash<QString, QString> columnTypes(const QString &table) override;
    bool mayWrite(const QString &) const override { return true; }
    // PRAGMA data_version: SQLite's count of commits by other connections to the file.
    qint64 dataVersion() override;
    qint64 lastInsertRowId() const;
    int changes() const;

    // Replaces LIKE (2 and 3 arguments) with one that folds the case of every letter, Cyrillic
    // included, and keeps % and _ as wildcards.
    void installUnicodeLike();

private:
    friend class SqliteStatement;
    sqlite3 *m_db = nullptr;
};

// A prepared statement. Parameters are bound by name (":name") or by 1-based position; values are
// never pasted into SQL text.
class SqliteStatement : public Query
{
public:
    SqliteStatement(SqliteDatabase &db, const QString &sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // A QVariant holding a StoredValue is bound as that value was stored.
    void bind(int index, const QVariant &value) override;
    void bind(const QString &name, const QVariant &value);
    int parameterCount() const override;
    QString parameterName(int index) const override; // without the leading ':'

    // Advances to the next row; false when done. Throws on error.
    bool step() override;
    void reset() override;

    int columnCount() override;
    QString columnName(int column) override;
    bool isNull(int column) const override;
    qint64 int64(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    const char *utf8(int column, int *bytes) const override;
    QVariant value(int column) const override;
    StoredValue stored(int column) const override;
    void readCells(const int *columns, int count, QueryCell *cells) const override;
    qint64 rowsChanged() const override;
    qint64 insertedKey() const override;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_started = false;
};

// While it lives, notes the tables that the statements prepared on a database read (through
// SQLite's authorizer, which sees every table a statement reads, views and joins included).
class TablesRead
{
public:
    explicit TablesRead(SqliteDatabase &db);
    ~TablesRead();
    TablesRead(const TablesRead &) = delete;
    TablesRead &operator=(const TablesRead &) = delete;

    // In lower case, each once.
    const QStringList &tables() const { return m_tables; }

private:
    static int authorize(void *self, int action, const char *table, const char *column,
                         const char *database, const char *trigger);

    sqlite3 *m_db;
    QStringList m_tables;
};

// Throws DataError for a failed SQLite call, with a message in Russian for the codes a user can
// meet (locked, read-only, damaged, full, not a database) followed by SQLite's own text.
[[noreturn]] void throwSqliteError(sqlite3 *db, int code, const QString &context = {});
