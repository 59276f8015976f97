#pragma once

#include "data/Field.h"
#include "data/Sqlite.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

// Stored values of every fetched row of a dataset, eight bytes a cell plus a null mask a row.
// Texts are interned: a cell holds the id of its text in the pool, and equal texts share one id
// whether they came as UTF-8 bytes or as a QString. A deleted row keeps its cells, so that row
// numbers stay valid.
//
// Cells by type: AutoNumber and Integer as a signed 64-bit integer, Text as a text id, Date as a
// Julian day, Boolean as 0 or 1, Float as the bits of a double.
//
// A cell that was read from a value its field does not show exactly (a null in its place, or a
// date stored with a time) also keeps that value as it was stored, apart from the cells: rows of
// such cells are rare, and the others cost nothing for it.
class RowStore
{
public:
    // The null mask has one bit a column.
    static constexpr int MaxColumns = 64;

    explicit RowStore(QVector<FieldType> types);

    int columns() const { return int(m_types.size()); }
    int rows() const { return int(m_nulls.size()); }
    void reserve(int rows);

    // A new row with every column null; returns its number.
    int addRow();
    bool isDeleted(int row) const { return m_deleted.at(row); }
    void markDeleted(int row) { m_deleted[row] = true; }

    bool isNull(int row, int column) const { return m_nulls.at(row) & (quint64(1) << column); }
    // The cell of an AutoNumber, Integer or Boolean column; meaningless for a null.
    qint64 integer(int row, int column) const { return qint64(cell(row, column)); }
    // The cell of a Text column; meaningless for a null.
    int textId(int row, int column) const { return int(cell(row, column)); }
    const QString &text(int id) const { return m_strings.at(id); }
    int stringCount() const { return int(m_strings.size()); }

    // A cell as a field of the column's type reads it: qint64, QString, QDate, bool, double;
    // invalid for a null.
    QVariant value(int row, int column) const;

    // setNull and setRaw fill the cells of a row being read; they leave the stored values alone.
    void setNull(int row, int column) { m_nulls[row] |= quint64(1) << column; }
    // Writes a cell as it is stored (see above) and clears its null bit.
    void setRaw(int row, int column, quint64 raw)
    {
        m_cells[qsizetype(row) * m_types.size() + column] = raw;
        m_nulls[row] &= ~(quint64(1) << column);
    }
    void setText(int row, int column, const QString &text);
    // A value of the column's type, or a null for an invalid or null QVariant. The cell no longer
    // keeps a stored value: it holds what was written.
    void set(int row, int column, const QVariant &value);

    // The value a cell was read from, when its field does not show that value exactly.
    void keepStoredValue(int row, int column, StoredValue stored);
    // nullptr for a cell that holds what was stored.
    const StoredValue *storedValue(int row, int column) const;

    // The id of a text, adding it to the pool when it is new.
    int intern(const QString &text);
    // The same through the UTF-8 bytes of a text, converting only a text not seen before; -1
    // when the bytes are not valid UTF-8 (they are then not taken into the pool).
    int internUtf8(const char *data, int bytes);

private:
    quint64 cell(int row, int column) const
    {
        return m_cells.at(qsizetype(row) * m_types.size() + column);
    }

    QVector<FieldType> m_types;
    QVector<quint64> m_cells;
    QVector<quint64> m_nulls;
    QVector<bool> m_deleted;
    QVector<QString> m_strings;
    QHash<QString, int> m_stringIds;
    QHash<QByteArray, int> m_utf8Ids;
    QHash<qint64, StoredValue> m_storedValues; // by row * MaxColumns + column
};
