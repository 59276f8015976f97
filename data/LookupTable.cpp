#include "data/LookupTable.h"

#include "data/Connection.h"
#include "data/DataError.h"

#include <algorithm>

LookupTable::LookupTable(Connection &connection, QString table)
    : m_connection(connection), m_table(std::move(table))
{
}

void LookupTable::load()
{
    m_rows.clear();
    m_indexes.clear();
    m_columns.clear();
    SqliteStatement query(m_connection.database(),
                          QStringLiteral("SELECT * FROM \"%1\"").arg(m_table));
    const int count = query.columnCount();
    for (int c = 0; c < count; ++c)
        m_columns.append(query.columnName(c).toLower());
    while (query.step()) {
        QVector<QVariant> row(count);
        for (int c = 0; c < count; ++c)
            row[c] = query.value(c);
        m_rows.append(std::move(row));
    }
    m_loaded = true;
}

const LookupTable::KeyIndex &LookupTable::index(int keyColumn)
{
    auto it = m_indexes.find(keyColumn);
    if (it != m_indexes.end())
        return it.value();
    KeyIndex index;
    index.entries.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant &v = m_rows.at(r).at(keyColumn);
        if (v.isValid())
            index.entries.append({v.toLongLong(), r});
    }
    std::sort(index.entries.begin(), index.entries.end());
    return m_indexes.insert(keyColumn, std::move(index)).value();
}

int LookupTable::columnIndex(const QString &column)
{
    if (!m_loaded)
        load();
    return int(m_columns.indexOf(column.toLower()));
}

QVariant LookupTable::find(const QString &keyColumn, const QVariant &key, const QString &resultColumn)
{
    const int keyIndex = columnIndex(keyColumn);
    const int resultIndex = columnIndex(resultColumn);
    if (keyIndex < 0 || resultIndex < 0)
        throw DataError(QStringLiteral("Поле подстановки «%1» или «%2» не найдено в таблице «%3»")
                            .arg(keyColumn, resultColumn, m_table));
    return find(keyIndex, key, resultIndex);
}

QVariant LookupTable::find(int keyIndex, const QVariant &key, int resultIndex)
{
    if (!key.isValid() || key.isNull() || keyIndex < 0 || resultIndex < 0)
        return {};
    if (!m_loaded)
        load();
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return {};
    const KeyIndex &idx = index(keyIndex);
    const auto it = std::lower_bound(idx.entries.begin(), idx.entries.end(), std::pair<qint64, int>(k, -1));
    if (it == idx.entries.end() || it->first != k)
        return {};
    return m_rows.at(it->second).at(resultIndex);
}
