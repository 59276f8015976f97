#include "data/datasets/LookupTable.h"

#include "data/datasets/TextPool.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QDate>

#include <algorithm>
#include <numeric>

namespace {

// Process-wide, so that a table read again never repeats a version a caller has seen.
quint64 nextVersion()
{
    static quint64 version = 0;
    return ++version;
}

} // namespace

LookupTable::LookupTable(Database &database, QString table)
    : m_database(database), m_table(std::move(table))
{ }

void LookupTable::readColumnNames()
{
    // The columns without a row.
    const std::unique_ptr<Query> query
            = m_database.prepare(QStringLiteral("SELECT * FROM ") + Database::quotedName(m_table)
                                 + QStringLiteral(" LIMIT 0"));
    const int count = query->columnCount();
    m_columns.clear();
    m_columnNames.clear();
    for (int c = 0; c < count; ++c) {
        m_columnNames.append(query->columnName(c));
        m_columns.append(m_columnNames.last().toLower());
    }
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
            names.append(Database::quotedName(m_columnNames.at(c)));
            columns.append(c);
        }
    }
    if (!columns.isEmpty()) {
        const std::unique_ptr<Query> query
                = m_database.prepare(QStringLiteral("SELECT ") + names.join(QLatin1String(", "))
                                     + QStringLiteral(" FROM ") + Database::quotedName(m_table));
        std::vector<int> resultColumns(size_t(columns.size()));
        std::iota(resultColumns.begin(), resultColumns.end(), 0);
        std::vector<QueryCell> cells(resultColumns.size());
        while (query->step()) {
            query->readCells(resultColumns.data(), int(resultColumns.size()), cells.data());
            for (int i = 0; i < columns.size(); ++i) {
                // Values as they are stored, integers with all their 64 bits, a date as the text
                // the file holds; bytes that are not valid UTF-8 text are no text a lookup could
                // show. The lookup field then takes only what it reads exactly (Field::coerce).
                const QueryCell &cell = cells[size_t(i)];
                QVariant v;
                switch (cell.kind) {
                case QueryCell::Kind::Integer:
                case QueryCell::Kind::Boolean:
                    v = qint64(cell.integer);
                    break;
                case QueryCell::Kind::Float:
                    v = cell.real;
                    break;
                case QueryCell::Kind::Text:
                    // The pool's characters: the texts a dataset over the same table read
                    // are there already, and a text handed out costs no reference count.
                    if (QByteArrayView(cell.text, cell.bytes).isValidUtf8())
                        v = TextPool::keep(QString::fromUtf8(cell.text, cell.bytes));
                    break;
                case QueryCell::Kind::Date:
                    v = QDate::fromJulianDay(cell.integer).toString(Qt::ISODate);
                    break;
                default: // a null, or a blob
                    break;
                }
                m_values[columns.at(i)].append(std::move(v));
            }
            ++m_rowCount;
        }
        // The room the columns grew by and did not fill.
        for (int column : std::as_const(columns))
            m_values[column].squeeze();
    }
    m_version = nextVersion();
    m_loaded = true;
}

void LookupTable::want(int column)
{
    if (!m_named)
        readColumnNames();
    if (column < 0 || column >= m_columns.size())
        return;
    if (!m_wanted.at(column)) {
        m_wanted[column] = true;
        m_loaded = false;
    }
}

void LookupTable::require(int keyColumn, int resultColumn)
{
    want(keyColumn);
    want(resultColumn);
    if (!m_loaded)
        load();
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

int LookupTable::rowOf(int keyColumn, qint64 key)
{
    return index(keyColumn).row(key);
}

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

QVariant LookupTable::find(int keyIndex, const QVariant &key, int resultIndex)
{
    if (!key.isValid() || keyIndex < 0 || resultIndex < 0)
        return {};
    require(keyIndex, resultIndex);
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return {};
    const int row = index(keyIndex).row(k);
    return row < 0 ? QVariant() : m_values.at(resultIndex).at(row);
}
