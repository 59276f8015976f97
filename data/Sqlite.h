#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A cell exactly as SQLite holds it: its storage class and its content (the bytes of a text as
// they are, valid UTF-8 or not). A dataset keeps one for each cell whose value its field does not
// show exactly, so that a later UPDATE or DELETE can require the row to still hold that very
// value; carried in a QVariant, SqliteStatement::bind binds it as it was stored.
class StoredValue
{
public:
    enum class Kind { Null, Integer, Float, Text, Blob };

    StoredValue() = default;
    static StoredValue integer(qint64 value);
    static StoredValue real(double value);
    static StoredValue text(QByteArray utf8);
    static StoredValue blob(QByteArray bytes);

    Kind kind() const { return m_kind; }
    qint64 integerValue() const { return m_integer; }
    double realValue() const { return m_real; }
    const QByteArray &bytes() const { return m_bytes; } // of a text or a blob

    bool operator==(const StoredValue &other) const;

private:
    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    QByteArray m_bytes;
};
Q_DECLARE_METATYPE(StoredValue)

// A thin owner of one sqlite3 handle and its prepared statements. All members run on the thread
// that opened the database. Errors are thrown as DataError carrying SQLite's extended code.
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    enum class OpenMode { ReadWriteExisting, Create };
    void open(const QString &fileName, OpenMode mode);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    void exec(const QString &sql);
    qint64 lastInsertRowId() const;
    int changes() const;

    // Replaces LIKE (2 and 3 arguments) with one that folds the case of every letter, Cyrillic
    // included, and keeps % and _ as wildcards.
    void installUnicodeLike();

private:
    sqlite3 *m_db = nullptr;
};

// A prepared statement. Parameters are bound by name (":name") or by 1-based position; values are
// never pasted into SQL text.
class SqliteStatement
{
public:
    SqliteStatement(SqliteDatabase &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // A QVariant holding a StoredValue is bound as that value was stored.
    void bind(int index, const QVariant &value);
    void bind(const QString &name, const QVariant &value);
    int parameterCount() const;
    QString parameterName(int index) const; // without the leading ':'

    // Advances to the next row; false when done. Throws on error.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // Raw UTF-8 text of a column; valid until the next step.
    const char *utf8(int column, int *bytes) const;
    QVariant value(int column) const;
    // A column of the current row exactly as SQLite holds it.
    StoredValue stored(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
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
