#include "data/LookupTable.h"

#include "data/Connection.h"
#include "data/DataError.h"

#include <algorithm>
#include <limits>

LookupTable::LookupTable(Connection &connection, QString table)
    : m_connection(connection), m_table(std::move(table))
{ }

void LookupTable::load()
{
    m_values.clear();
    m_indexes.clear();
    m_columns.clear();
    SqliteStatement query(m_connection.database(),
                          QStringLiteral("SELECT * FROM \"%1\"").arg(m_table));
    const int count = query.columnCount();
    for (int c = 0; c < count; ++c)
        m_columns.append(query.columnName(c).toLower());
    m_values.resize(count);
    while (query.step()) {
        for (int c = 0; c < count; ++c) {
            // Whole numbers as int, the type of the program's integer fields.
            QVariant v = query.value(c);
            if (v.typeId() == QMetaType::LongLong
                && v.toLongLong() >= std::numeric_limits<int>::min()
                && v.toLongLong() <= std::numeric_limits<int>::max())
                v = int(v.toLongLong());
            m_values[c].append(std::move(v));
        }
    }
    m_indexes.resize(count);
    m_loaded = true;
}

int LookupTable::KeyIndex::row(qint64 key) const
{
    if (!rowByKey.isEmpty() || sorted.isEmpty()) {
        const qint64 slot = key - base;
        return slot >= 0 && slot < rowByKey.size() ? rowByKey.at(slot) : -1;
    }
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<qint64, int>(key, -1));
    return it != sorted.end() && it->first == key ? it->second : -1;
}

const LookupTable::KeyIndex &LookupTable::index(int keyColumn)
{
    KeyIndex &index = m_indexes[keyColumn];
    if (index.built)
        return index;
    const QVector<QVariant> &keys = m_values.at(keyColumn);
    for (int r = 0; r < keys.size(); ++r)
        if (keys.at(r).isValid())
            index.sorted.append({keys.at(r).toLongLong(), r});
    std::stable_sort(index.sorted.begin(), index.sorted.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    if (!index.sorted.isEmpty()) {
        const qint64 low = index.sorted.first().first;
        const qint64 span = index.sorted.last().first - low + 1;
        if (span <= 4 * qint64(index.sorted.size()) + 1024) {
            index.base = low;
            index.rowByKey.fill(-1, span);
            // The first row of each key wins, as the sorted search finds it.
            for (auto it = index.sorted.crbegin(); it != index.sorted.crend(); ++it)
                index.rowByKey[it->first - low] = it->second;
            index.sorted.clear();
        }
    }
    index.built = true;
    return index;
}

int LookupTable::columnIndex(const QString &column)
{
    if (!m_loaded)
        load();
    return int(m_columns.indexOf(column.toLower()));
}

QVariant LookupTable::find(const QString &keyColumn, const QVariant &key,
                           const QString &resultColumn)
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
    if (!key.isValid() || keyIndex < 0 || resultIndex < 0)
        return {};
    if (!m_loaded)
        load();
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return {};
    const int row = index(keyIndex).row(k);
    return row < 0 ? QVariant() : m_values.at(resultIndex).at(row);
}
