#pragma once

#include "data/datasets/Field.h"
#include "data/engines/Sqlite.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

// Whole blocks of rows, taken from a store that is let go and filled by the next store a dataset
// reads: reading the rows again then needs no fresh memory pages.
struct RowBlocks
{
    int stride = 0; // words a row
    std::vector<std::unique_ptr<quint64[]>> blocks;
};

// Stored values of every fetched row of a dataset, eight bytes a cell plus a null mask a row.
// Texts are interned: a cell holds the id of its text in the store, and equal texts share one id
// whether they came as UTF-8 bytes or as a QString. The characters of every text are the
// program's text pool's (data/datasets/TextPool.h): a text read out of the store costs no reference
// count and stays valid after the store is gone. A deleted row keeps its cells, so that row numbers
// stay valid.
//
// Cells by type: AutoNumber and Integer as a signed 64-bit integer, Text as a text id, Date as a
// Julian day, Boolean as 0 or 1, Float as the bits of a double.
//
// Rows live in blocks of a fixed number of rows, each row its null mask followed by its cells:
// adding a row never moves the others, and a large result holds no more than one block it does
// not use. Each row also has a stamp that the dataset sets when it derives the row's lookup and
// calculated cells (0 for a new row: nothing derived yet).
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
    ~RowStore();

    int columns() const { return m_columns; }
    FieldType type(int column) const { return m_types.at(column); }
    int rows() const { return m_rows; }

    // A new row with every column null; returns its number.
    int addRow();
    // The same for a row being read: its words, the null mask first (every bit set) and then one
    // word a column, to be written through setRawIn. Valid until the next row is added.
    quint64 *appendRow();
    static void setRawIn(quint64 *rowWords, int column, quint64 raw)
    {
        rowWords[1 + column] = raw;
        rowWords[0] &= ~(quint64(1) << column);
    }
    // Gives back the room that adding rows one at a time left unused, and the blocks given to
    // reuse() that the rows did not need; call after reading.
    void squeeze();

    // Takes the store's whole blocks away; the store then holds no rows, and only its destructor
    // may follow.
    RowBlocks releaseBlocks();
    // Blocks for the rows to come, before any is added; blocks of another row width are let go.
    void reuse(RowBlocks spare);

    bool isDeleted(int row) const { return m_deleted[size_t(row)] != 0; }
    void markDeleted(int row) { m_deleted[size_t(row)] = 1; }
    quint32 stamp(int row) const { return m_stamps[size_t(row)]; }
    void setStamp(int row, quint32 stamp) { m_stamps[size_t(row)] = stamp; }

    bool isNull(int row, int column) const { return words(row)[0] & (quint64(1) << column); }
    // The cell of an AutoNumber, Integer or Boolean column; meaningless for a null.
    qint64 integer(int row, int column) const { return qint64(words(row)[1 + column]); }
    // The cell of a Text column; meaningless for a null.
    int textId(int row, int column) const { return int(words(row)[1 + column]); }
    // The cell as it is held, whatever the column's type; meaningless for a null.
    quint64 raw(int row, int column) const { return words(row)[1 + column]; }
    // A row's words, as appendRow gives them, for callers that read or write many of its cells:
    // valid until the next row is added.
    const quint64 *rowWords(int row) const { return words(row); }
    quint64 *rowWords(int row) { return words(row); }
    static bool isNullIn(const quint64 *rowWords, int column)
    {
        return rowWords[0] & (quint64(1) << column);
    }
    const QString &text(int id) const { return m_strings.at(id); }
    int stringCount() const { return int(m_strings.size()); }

    // A cell as a field of the column's type reads it: qint64, QString, QDate, bool, double;
    // invalid for a null.
    QVariant value(int row, int column) const;

    // setNull and setRaw fill the cells of a row being read; they leave the stored values alone.
    void setNull(int row, int column) { words(row)[0] |= quint64(1) << column; }
    // Writes a cell as it is stored (see above) and clears its null bit.
    void setRaw(int row, int column, quint64 raw) { setRawIn(words(row), column, raw); }
    void setText(int row, int column, const QString &text);
    // A value of the column's type, or a null for an invalid or null QVariant. The cell no longer
    // keeps a stored value: it holds what was written.
    void set(int row, int column, const QVariant &value);
    // The cell a value of the column's type is held as (a text taken into the pool); false for
    // an invalid or null QVariant.
    bool toRaw(int column, const QVariant &value, quint64 *raw);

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
    static constexpr int BlockShift = 10;
    static constexpr int BlockRows = 1 << BlockShift;

    quint64 *words(int row) const
    {
        return m_blocks[size_t(row) >> BlockShift].get()
                + size_t(row & (BlockRows - 1)) * size_t(m_stride);
    }

    QVector<FieldType> m_types;
    int m_columns;
    int m_stride; // words a row: the null mask and the cells
    int m_rows = 0;
    std::vector<std::unique_ptr<quint64[]>> m_blocks;
    int m_lastBlockRows = 0; // rows the last block has room for
    std::vector<std::unique_ptr<quint64[]>> m_spareBlocks; // whole blocks, filled first
    std::vector<quint8> m_deleted;
    std::vector<quint32> m_stamps;
    // The ids of texts by their UTF-8 bytes: an open-addressing table of (hash, id) over copies
    // of the bytes, which a query's every text is looked up in.
    struct Utf8Slot
    {
        quint32 hash = 0;
        qint32 entry = -1; // into m_utf8Entries; -1: empty
    };
    struct Utf8Entry
    {
        qsizetype offset; // of the bytes in m_utf8Bytes
        int bytes;
        int id;
    };
    void growUtf8Slots();

    QVector<QString> m_strings;
    QHash<QString, int> m_stringIds;
    std::vector<Utf8Slot> m_utf8Slots;
    std::vector<Utf8Entry> m_utf8Entries;
    QByteArray m_utf8Bytes;
    QHash<qint64, StoredValue> m_storedValues; // by row * MaxColumns + column
};
