/*
 * Keeps rows in flat arrays: the cells of all rows end to end, plus one null mask and one deleted
 * flag a row. A row is appended as all null, then filled cell by cell, and value turns a cell's
 * word back into a QVariant by its column's type. Texts pass through a pool with two indexes, by
 * QString and by UTF-8 bytes, that lead to the same ids.
 */
#include "data/RowStore.h"

#include <QDate>

#include <cstring>

RowStore::RowStore(QVector<FieldType> types) : m_types(std::move(types))
{
    // Each column needs its own bit of the 64-bit mask, and the key row * MaxColumns + column is
    // unique only while column stays below 64.
    Q_ASSERT(m_types.size() <= MaxColumns);
}

void RowStore::reserve(int rows)
{
    m_cells.reserve(qsizetype(rows) * m_types.size());
    m_nulls.reserve(rows);
    m_deleted.reserve(rows);
}

int RowStore::addRow()
{
    m_cells.resize(m_cells.size() + m_types.size());
    // All bits set: the new cells count as null until setRaw clears their bits.
    m_nulls.append(~quint64(0));
    m_deleted.append(false);
    return rows() - 1;
}

QVariant RowStore::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const quint64 c = cell(row, column);
    switch (m_types.at(column)) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        return qint64(c);
    case FieldType::Text:
        return m_strings.at(int(c));
    case FieldType::Date:
        return QDate::fromJulianDay(qint64(c));
    case FieldType::Boolean:
        return c != 0;
    case FieldType::Float: {
        double d;
        std::memcpy(&d, &c, sizeof d);
        return d;
    }
    }
    return {};
}

void RowStore::setText(int row, int column, const QString &text)
{
    setRaw(row, column, quint64(intern(text)));
}

void RowStore::set(int row, int column, const QVariant &v)
{
    // Done before the null check, so that writing a null drops the stored value too. Row 2, column
    // 3 has the key 2 * 64 + 3 = 131.
    if (!m_storedValues.isEmpty())
        m_storedValues.remove(qint64(row) * MaxColumns + column);
    if (!v.isValid() || v.isNull()) {
        setNull(row, column);
        return;
    }
    switch (m_types.at(column)) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        setRaw(row, column, quint64(v.toLongLong()));
        break;
    case FieldType::Text:
        setText(row, column, v.toString());
        break;
    case FieldType::Date:
        setRaw(row, column, quint64(v.toDate().toJulianDay()));
        break;
    case FieldType::Boolean:
        setRaw(row, column, v.toBool() ? 1 : 0);
        break;
    case FieldType::Float: {
        const double d = v.toDouble();
        quint64 raw;
        std::memcpy(&raw, &d, sizeof raw);
        setRaw(row, column, raw);
        break;
    }
    }
}

void RowStore::keepStoredValue(int row, int column, StoredValue stored)
{
    m_storedValues.insert(qint64(row) * MaxColumns + column, std::move(stored));
}

const StoredValue *RowStore::storedValue(int row, int column) const
{
    if (m_storedValues.isEmpty())
        return nullptr;
    const auto it = m_storedValues.constFind(qint64(row) * MaxColumns + column);
    return it == m_storedValues.constEnd() ? nullptr : &it.value();
}

int RowStore::intern(const QString &text)
{
    const auto it = m_stringIds.constFind(text);
    if (it != m_stringIds.constEnd())
        return it.value();
    // The id is the index the text is about to take, so it is read before the append.
    const int id = int(m_strings.size());
    m_strings.append(text);
    m_stringIds.insert(text, id);
    return id;
}

int RowStore::internUtf8(const char *data, int bytes)
{
    // fromRawData wraps the caller's bytes without copying them, which is enough for a lookup. The
    // key inserted below is a real copy, since it must outlive the caller's buffer.
    const auto it = m_utf8Ids.constFind(QByteArray::fromRawData(data, bytes));
    if (it != m_utf8Ids.constEnd())
        return it.value();
    // QString::fromUtf8 would put a replacement character for each bad byte: a text that is
    // not what was stored.
    if (!QByteArrayView(data, bytes).isValidUtf8())
        return -1;
    const int id = intern(QString::fromUtf8(data, bytes));
    m_utf8Ids.insert(QByteArray(data, bytes), id);
    return id;
}
