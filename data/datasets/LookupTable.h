#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

class Database;

// Every row of one table, read once and searched by key. Lookup fields of all datasets read
// through it, so a lookup always sees the whole table, whatever query text or detail restriction
// the dataset over that table has at the moment. It never moves any dataset's cursor.
//
// Only the columns that lookups ask for are read: a table of many columns costs what its key and
// its looked-up columns cost.
class LookupTable
{
public:
    // Over the table of that name in database, which must outlive it.
    LookupTable(Database &database, QString table);

    // The value of resultColumn in the first row whose keyColumn equals key; invalid (null) when no
    // row matches or key is null. Values are as stored: qint64, double or QString; a blob, and
    // bytes that are not valid UTF-8 text, read as null (Field::fromLookupTable reads them).
    QVariant find(const QString &keyColumn, const QVariant &key, const QString &resultColumn);
    // The same by column positions (columnIndex), for callers that look up many rows.
    QVariant find(int keyColumn, const QVariant &key, int resultColumn);
    // Position of a column of the table, -1 when it has none. Positions do not change while the
    // program runs.
    int columnIndex(const QString &column);

    // For callers that resolve many keys: the row of the first row whose keyColumn holds key (-1
    // when none does), then its value in a column. Both columns must have been asked for with
    // require(), and the row numbers hold until version() changes.
    void require(int keyColumn, int resultColumn);
    int rowOf(int keyColumn, qint64 key);
    // Whether the keys of a column lie close together: every key a row has is then in
    // [*lowest, *lowest + *count).
    bool keysAreDense(int keyColumn, qint64 *lowest, qsizetype *count);
    const QVariant &valueAt(int column, int row) const { return m_values.at(column).at(row); }
    int rowCount() const { return m_rowCount; }
    // Changes whenever the rows are read again.
    quint64 version() const { return m_version; }

    void invalidate() { m_loaded = false; }

private:
    // Rows by key. Keys the database numbers are small and dense, so a plain array indexed by key
    // usually serves; otherwise a sorted list of (key, row) is searched.
    struct KeyIndex
    {
        bool built = false;
        qint64 base = 0;
        QVector<int> rowByKey; // -1: no row
        QVector<std::pair<qint64, int>> sorted;
        int row(qint64 key) const;
    };
    void readColumnNames();
    // Reads the wanted columns (all rows), after a change of the table or when a column is
    // wanted for the first time.
    void load();
    void want(int column);
    const KeyIndex &index(int keyColumn);

    Database &m_database;
    QString m_table;
    bool m_named = false;
    bool m_loaded = false;
    quint64 m_version = 0;
    int m_rowCount = 0;
    QStringList m_columns; // lower case, for finding them
    QStringList m_columnNames; // as the database names them
    QVector<bool> m_wanted; // by column
    QVector<QVector<QVariant>> m_values; // by column, then row; empty for a column not read
    QVector<KeyIndex> m_indexes; // by key column
};
