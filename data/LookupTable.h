#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

// Every row of one table, read once and searched by key. Lookup fields of all datasets read
// through it, so a lookup always sees the whole table, whatever query text or detail restriction
// the dataset over that table has at the moment. It never moves any dataset's cursor.
class LookupTable
{
public:
    LookupTable(Connection &connection, QString table);

    // The value of resultColumn in the first row whose keyColumn equals key; invalid (null) when no
    // row matches or key is null. Values are as stored: qint64, double or QString; a blob, and
    // bytes that are not valid UTF-8 text, read as null (Field::fromLookupTable reads them).
    QVariant find(const QString &keyColumn, const QVariant &key, const QString &resultColumn);
    // The same by column positions (columnIndex), for callers that look up many rows.
    QVariant find(int keyColumn, const QVariant &key, int resultColumn);
    // Position of a column of the table, -1 when it has none. Positions do not change while the
    // program runs.
    int columnIndex(const QString &column);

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
    void load();
    const KeyIndex &index(int keyColumn);

    Connection &m_connection;
    QString m_table;
    bool m_loaded = false;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_values; // by column, then row
    QVector<KeyIndex> m_indexes; // by key column
};
