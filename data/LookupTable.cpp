/*
 * Reads the wanted columns of one table into memory and answers key lookups from them. A lookup
 * turns names into column positions, marks both columns as wanted, loads if anything is missing or
 * stale, builds the key column's index on first use and takes the value at the row found. Values
 * and indexes are replaced together by a load, since an index holds row numbers into those values.
 */
#include "data/LookupTable.h"

#include "data/Connection.h"
#include "data/DataError.h"
#include "data/SqlWriter.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Process-wide, so that a table read again never repeats a version a caller has seen.
quint64 nextVersion()
{
    static quint64 version = 0;
    return ++version;
}

} // namespace

LookupTable::LookupTable(Connection &connection, QString table)
    : m_connection(connection), m_table(std::move(table))
{ }

void LookupTable::readColumnNames()
{
    // A prepared statement names its columns without reading a row.
    SqliteStatement query(m_connection.database(),
                          QStringLiteral("SELECT * FROM ") + SqlWriter::quotedName(m_table));
    const int count = query.columnCount();
    m_columns.clear();
    for (int c = 0; c < count; ++c)
        m_columns.append(query.columnName(c).toLower());
    // Resized with the names, so that want() can test any position that passes its range check.
    m_wanted.fill(false, count);
    m_named = true;
}

void LookupTable::load()
{
    m_values.clear();
    m_indexes.clear();
    m_values.resize(m_columns.size());
    m_indexes.resize(m_columns.size());
    m_rowCount = 0;
    QStringList names;
    QVector<int> columns;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_wanted.at(c)) {
            names.append(SqlWriter::quotedName(m_columns.at(c)));
            // Maps result positions back to table positions: with columns 0 and 3 wanted, result
            // column 1 is stored in m_values[3]. Unwanted columns keep an empty vector.
            columns.append(c);
        }
    }
    if (!columns.isEmpty()) {
        SqliteStatement query(m_connection.database(),
                              QStringLiteral("SELECT ") + names.join(QLatin1String(", "))
                                      + QStringLiteral(" FROM ") + SqlWriter::quotedName(m_table));
        sqlite3_stmt *stmt = query.handle();
        while (query.step()) {
            for (int i = 0; i < columns.size(); ++i) {
                // Values as they are stored, integers with all their 64 bits; bytes that are not
                // valid UTF-8 text are no text a lookup could show. The lookup field then takes
                // only what it reads exactly (Field::coerce).
                QVariant v;
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    v = qint64(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    v = sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_TEXT: {
                    int bytes = 0;
                    const char *data = query.utf8(i, &bytes);
                    if (QByteArrayView(data, bytes).isValidUtf8())
                        v = QString::fromUtf8(data, bytes);
                    break;
                }
                default: // a null, or a blob
                    break;
                }
                // Nulls are appended too, so that one row number fits all loaded columns.
                m_values[columns.at(i)].append(std::move(v));
            }
            ++m_rowCount;
        }
    }
    m_version = nextVersion();
    // Set last: a load left early by an exception is run again by the next require().
    m_loaded = true;
}

void LookupTable::want(int column)
{
    if (!m_named)
        readColumnNames();
    if (column < 0 || column >= m_columns.size())
        return;
    // A newly wanted column makes the next load read all wanted columns again, so their row
    // numbers come from the same read.
    if (!m_wanted.at(column)) {
        m_wanted[column] = true;
        m_loaded = false;
    }
}

void LookupTable::require(int keyColumn, int resultColumn)
{
    // Both columns are marked before the check, so one load serves both.
    want(keyColumn);
    want(resultColumn);
    if (!m_loaded)
        load();
}

int LookupTable::KeyIndex::row(qint64 key) const
{
    if (!rowByKey.isEmpty() || sorted.isEmpty()) {
        // The unsigned difference wraps for keys below base, so one comparison rejects both ends.
        // With base 10 and 5 slots, key 12 gives slot 2, while key 9 gives a huge slot and -1.
        const quint64 slot = quint64(key) - quint64(base);
        return slot < quint64(rowByKey.size()) ? rowByKey.at(qsizetype(slot)) : -1;
    }
    // Rows start at 0, so (key, -1) sorts before every entry of that key and the search lands on
    // its first row.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<qint64, int>(key, -1));
    return it != sorted.end() && it->first == key ? it->second : -1;
}

// Needs keyColumn to be loaded already. The reference holds only until the next load, which clears
// m_indexes.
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
        // Keys 5, 7 and 900 lie 895 apart, below 4 * 3 + 1024 = 1036, and get an array of 896
        // slots. Keys 1 and 5000 lie 4999 apart, above 1032, and stay in the sorted list.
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

// Does not load by itself: require() must have run for keyColumn.
int LookupTable::rowOf(int keyColumn, qint64 key)
{
    return index(keyColumn).row(key);
}

// The count is of slots from the lowest key to the highest, gaps included. On false the outputs
// are left untouched.
bool LookupTable::keysAreDense(int keyColumn, qint64 *lowest, qsizetype *count)
{
    const KeyIndex &keys = index(keyColumn);
    if (keys.rowByKey.isEmpty())
        return false;
    *lowest = keys.base;
    *count = keys.rowByKey.size();
    return true;
}

int LookupTable::columnIndex(const QString &column)
{
    if (!m_named)
        readColumnNames();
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

// Positions must come from columnIndex(): a negative one gives null, but one past the end is not
// caught here.
QVariant LookupTable::find(int keyIndex, const QVariant &key, int resultIndex)
{
    if (!key.isValid() || keyIndex < 0 || resultIndex < 0)
        return {};
    require(keyIndex, resultIndex);
    bool ok = false;
    // The key is converted, so text "42" finds the stored integer 42, while text that is no number
    // gives null.
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return {};
    const int row = index(keyIndex).row(k);
    return row < 0 ? QVariant() : m_values.at(resultIndex).at(row);
}
