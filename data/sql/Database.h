#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A cell exactly as the database holds it: its storage class and its content (the bytes of a text
// as they are, valid UTF-8 or not). A dataset keeps one for each cell whose value its field does
// not show exactly, so that a later UPDATE or DELETE can require the row to still hold that very
// value; carried in a QVariant, Query::bind binds it as it was stored.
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

// One cell of the current row of a query as the engine decoded it, without a QVariant: what a
// dataset reads straight into its row store. A date comes as a Julian day from an engine that
// has a date type, as text from one that stores dates as text.
struct QueryCell
{
    enum class Kind : quint8 { Null, Integer, Float, Text, Date, Boolean, Other };
    Kind kind = Kind::Null;
    qint64 integer = 0; // Integer; Date: the Julian day; Boolean: 0 or 1
    double real = 0;
    const char *text = nullptr; // Text: UTF-8 bytes, valid until the next step
    int bytes = 0;
};

// A statement of one database. Parameters are bound by name (":name") or by 1-based position
// ("?"); values are never pasted into SQL text. Throws DataError for every failure.
class Query
{
public:
    virtual ~Query();

    // A QVariant holding a StoredValue is bound as that value was stored.
    virtual void bind(int index, const QVariant &value) = 0;
    void bind(const QString &name, const QVariant &value);
    virtual int parameterCount() const = 0;
    virtual QString parameterName(int index) const = 0; // without the leading ':'

    // Runs the statement at its first call and advances to the next row; false when done.
    virtual bool step() = 0;
    // Told before the statement runs that its rows will be read once, from the first to the
    // last: an engine may then hand them over as they come instead of holding the whole result.
    // Nothing by default.
    virtual void streamRows();
    // Ready to run again, parameters cleared.
    virtual void reset() = 0;

    virtual int columnCount() = 0;
    virtual QString columnName(int column) = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
    // Raw UTF-8 text of a column; valid until the next step.
    virtual const char *utf8(int column, int *bytes) const = 0;
    // qint64, double or QString; invalid for a null.
    virtual QVariant value(int column) const = 0;
    // A column of the current row exactly as the database holds it.
    virtual StoredValue stored(int column) const = 0;
    // The cells of the given columns of the current row.
    virtual void readCells(const int *columns, int count, QueryCell *cells) const = 0;

    // After the statement ran: how many rows its INSERT, UPDATE or DELETE changed.
    virtual qint64 rowsChanged() const = 0;
    // After an INSERT written with Database::returningKey: the key the database gave the row.
    virtual qint64 insertedKey() const = 0;
};

// One open database of either engine: what the connection, the datasets, the SQL writer, the
// named queries and orventa-cli need of it. All members run on the thread that opened it.
class Database
{
public:
    enum class Engine { Sqlite, PostgreSql };

    virtual ~Database();

    // A table or column name as SQL text: "Uch_plan" with its quotes.
    static QString quotedName(const QString &name);

    virtual Engine engine() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // A statement; tablesRead, when given, receives the tables the statement reads (lower case,
    // each once; a table named in the text may be listed although it is not read).
    virtual std::unique_ptr<Query> prepare(const QString &sql, QStringList *tablesRead = nullptr)
            = 0;
    // Runs statements without parameters, separated by semicolons.
    virtual void exec(const QString &sql) = 0;
    // A transaction that writes: the writes between begin and commit are kept all or none.
    virtual void beginWrite() = 0;
    // A transaction that reads the database as of one moment; ended by rollback (or commit).
    virtual void beginRead() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // The text to append to an INSERT so that Query::insertedKey gives the new row's key: empty
    // where the engine tells the key of the last insert without it.
    virtual QString returningKey(const QString &keyColumn) const = 0;

    // The columns of a table (lower-case name -> type as declared); empty when there is none.
    virtual QHash<QString, QString> columnTypes(const QString &table) = 0;
    // Whether the user may add, change and delete rows of a table.
    virtual bool mayWrite(const QString &table) const = 0;
    // Changes whenever another connection committed a change to the database since the last
    // call (a counter, not a time).
    virtual qint64 dataVersion() = 0;

    // Told the text of every statement as it starts to run (tests count what a window reads).
    using StatementObserver = std::function<void(const QString &sql)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

protected:
    void noteStatement(const char *sql) const
    {
        if (m_observer)
            m_observer(QString::fromUtf8(sql));
    }

private:
    StatementObserver m_observer;
};
