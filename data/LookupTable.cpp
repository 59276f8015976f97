#include "data/LookupTable.h"

#include "data/Connection.h"
#include "data/DataError.h"

#include <sqlite3.h>

#include <algorithm>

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
    sqlite3_stmt *stmt = query.handle();
    while (query.step()) {
        for (int c = 0; c < count; ++c) {
            // Values as they are stored, integers with all their 64 bits; bytes that are not
            // valid UTF-8 text are no text a lookup could show. The lookup field then takes
            // only what it reads exactly (Field::coerce).
            QVariant v;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                v = qint64(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT: {
                int bytes = 0;
                const char *data = query.utf8(c, &bytes);
                if (QByteArrayView(data, bytes).isValidUtf8())
                    v = QString::fromUtf8(data, bytes);
                break;
            }
            default: // a null, or a blob
                break;
            }
            m_values[c].append(std::move(v));
        }
    }
    m_indexes.resize(count);
    m_loaded = true;
}

int LookupTable::KeyIndex::row(qint64 key) const
{
    if (!rowByKey.isEmpty() || sorted.isEmpty()) {
        const quint64 slot = quint64(key) - quint64(base);
        return slot < quint64(rowByKey.size()) ? rowByKey.at(qsizetype(slot)) : -1;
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
    // Only integers are keys: a text or a float there matches no key.
    for (int r = 0; r < keys.size(); ++r)
        if (keys.at(r).typeId() == QMetaType::LongLong)
            index.sorted.append({keys.at(r).toLongLong(), r});
    std::stable_sort(index.sorted.begin(), index.sorted.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    if (!index.sorted.isEmpty()) {
        const qint64 low = index.sorted.first().first;
        // Keys may lie anywhere in 64 bits: their distance is taken without overflow.
        const quint64 distance = quint64(index.sorted.last().first) - quint64(low);
        if (distance < 4 * quint64(index.sorted.size()) + 1024) {
            index.base = low;
            index.rowByKey.fill(-1, qsizetype(distance) + 1);
            // The first row of each key wins, as the sorted search finds it.
            for (auto it = index.sorted.crbegin(); it != index.sorted.crend(); ++it)
                index.rowByKey[qsizetype(quint64(it->first) - quint64(low))] = it->second;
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
