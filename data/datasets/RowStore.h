#pragma once

#include "data/datasets/Field.h"
#include "data/engines/Sqlite.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <vector>

// The memory of a block of rows, grown as rows are added to it.
struct RowBlock
{
    RowBlock() = default;
    RowBlock(RowBlock &&other) noexcept;
    RowBlock &operator=(RowBlock &&other) noexcept;
    ~RowBlock();

    quint32 *units = nullptr;
    size_t used = 0; // units holding rows
    size_t capacity = 0;
    size_t garbage = 0; // units of the used ones that no row holds any more
};

// Blocks taken from a store that is let go and filled by the next store a dataset reads: reading
// the rows again then needs no fresh memory pages.
struct RowBlocks
{
    std::vector<RowBlock> blocks;
};

// Stored values of every fetched row of a dataset. Texts are interned: a cell holds the id of its
// text in the store, and equal texts share one id whether they came as UTF-8 bytes or as a
// QString. The characters of every text are the program's text pool's (data/datasets/TextPool.h):
// a text read out of the store costs no reference count and stays valid after the store is gone.
// A deleted row keeps its cells, so that row numbers stay valid.
//
// Cells by type: AutoNumber and Integer as a signed 64-bit integer, Text as a text id, Date as a
// Julian day, Boolean as 0 or 1, Float as the bits of a double.
//
// A row is packed: a null or a zero cell takes no room, a cell that 32 bits hold (an integer, a
// text id or a date in the range of a 32-bit integer; a double whose lower 32 bits are zero, such
// as 0.5 or 36) takes four bytes, any other eight. Which cells a row holds and how wide is its
// shape, kept once for every row of the same shape; a row is its shape's number followed by its
// cells. (A store that meets more shapes than it keeps packs the further rows with a null mask
// and every cell at eight bytes.)
//
// One row at a time is open: its cells unpacked, a null mask followed by one word a column, for
// the reader and the derived cells to write one after another (appendRow, openRow); it is
// packed again when another row is opened or added, or at squeeze(). Every accessor reads the
// open row's cells as they are written.
//
// Rows live in blocks of a fixed number of rows. Each row also has a stamp that the dataset sets
// when it derives the row's lookup and calculated cells (0 for a new row: nothing derived yet).
//
// A cell that was read from a value its field does not show exactly (a null in its place, or a
// date stored with a time) also keeps that value as it was stored, apart from the cells: rows of
// such cells are rare, and the others cost nothing for it.
class RowStore
{
public:
    // The null mask has one bit a column.
    static constexpr int MaxColumns = 64;
    // Shapes a store keeps at most.
    static constexpr int MaxShapes = 4096;

    explicit RowStore(QVector<FieldType> types);
    ~RowStore();

    int columns() const { return m_columns; }
    FieldType type(int column) const { return m_types.at(column); }
    int rows() const { return m_rows; }

    // A new row with every column null; returns its number.
    int addRow();
    // The same for a row being read: it is the open row, its words the null mask first (every bit
    // set) and then one word a column, to be written through setRawIn. Valid until another row
    // is added or opened.
    quint64 *appendRow();
    // A row's words for a caller that reads or writes many of its cells, as appendRow gives
    // them; the row is then the open row.
    quint64 *openRow(int row);
    static void setRawIn(quint64 *rowWords, int column, quint64 raw)
    {
        rowWords[1 + column] = raw;
        rowWords[0] &= ~(quint64(1) << column);
    }
    static bool isNullIn(const quint64 *rowWords, int column)
    {
        return rowWords[0] & (quint64(1) << column);
    }
    // Packs the open row and gives back the room that adding rows left unused, and the blocks
    // given to reuse() that the rows did not need; call after reading.
    void squeeze();

    // Takes the store's blocks away; the store then holds no rows, and only its destructor may
    // follow.
    RowBlocks releaseBlocks();
    // Blocks for the rows to come, before any is added.
    void reuse(RowBlocks spare);
    // The memory of the block that holds a row.
    const void *blockMemory(int row) const { return m_blocks[size_t(row) >> BlockShift].units; }
    // Shapes of the rows packed so far.
    int shapeCount() const { return int(m_shapes.size()) - 1; }

    bool isDeleted(int row) const { return m_deleted[size_t(row)] != 0; }
    void markDeleted(int row) { m_deleted[size_t(row)] = 1; }
    quint32 stamp(int row) const { return m_stamps[size_t(row)]; }
    void setStamp(int row, quint32 stamp) { m_stamps[size_t(row)] = stamp; }

    bool isNull(int row, int column) const
    {
        if (row == m_openRow)
            return isNullIn(m_open.get(), column);
        const quint32 *p = packedRow(row);
        if (p[0] == FullShape)
            return (quint64(p[1]) | quint64(p[2]) << 32) & (quint64(1) << column);
        return (m_shapes[p[0]].cells[column] & KindBits) == Null;
    }
    // The cell as it is held, whatever the column's type; meaningless for a null.
    quint64 raw(int row, int column) const
    {
        if (row == m_openRow)
            return m_open[size_t(1 + column)];
        const quint32 *p = packedRow(row);
        if (p[0] == FullShape)
            return load(p + 3 + 2 * column);
        const Shape &shape = m_shapes[p[0]];
        const quint16 info = shape.cells[column];
        const quint32 *cell = p + (info >> 3);
        switch (info & KindBits) {
        case Low:
            return quint64(qint64(qint32(*cell)));
        case High:
            return quint64(*cell) << 32;
        case Wide:
            return load(cell);
        default:
            return 0;
        }
    }
    // isNull and raw at once: false for a null, else true with the cell in *raw.
    bool cell(int row, int column, quint64 *raw) const
    {
        if (row == m_openRow) {
            *raw = m_open[size_t(1 + column)];
            return !isNullIn(m_open.get(), column);
        }
        const quint32 *p = packedRow(row);
        if (p[0] == FullShape) {
            *raw = load(p + 3 + 2 * column);
            return !((quint64(p[1]) | quint64(p[2]) << 32) & (quint64(1) << column));
        }
        const Shape &shape = m_shapes[p[0]];
        const quint16 info = shape.cells[column];
        const quint32 *cell = p + (info >> 3);
        switch (info & KindBits) {
        case Zero:
            *raw = 0;
            return true;
        case Low:
            *raw = quint64(qint64(qint32(*cell)));
            return true;
        case High:
            *raw = quint64(*cell) << 32;
            return true;
        case Wide:
            *raw = load(cell);
            return true;
        default:
            return false;
        }
    }
    // The open row's words (see openRow), nullptr for a row that is not open.
    const quint64 *openWords(int row) const { return row == m_openRow ? m_open.get() : nullptr; }
    // The cell of an AutoNumber, Integer or Boolean column; meaningless for a null.
    qint64 integer(int row, int column) const { return qint64(raw(row, column)); }
    // The cell of a Text column; meaningless for a null.
    int textId(int row, int column) const { return int(raw(row, column)); }
    const QString &text(int id) const { return m_strings.at(id); }
    int stringCount() const { return int(m_strings.size()); }

    // A cell as a field of the column's type reads it: qint64, QString, QDate, bool, double;
    // invalid for a null.
    QVariant value(int row, int column) const;

    // setNull and setRaw fill the cells of a row being read; they leave the stored values alone.
    void setNull(int row, int column) { openRow(row)[0] |= quint64(1) << column; }
    // Writes a cell as it is stored (see above) and clears its null bit.
    void setRaw(int row, int column, quint64 raw) { setRawIn(openRow(row), column, raw); }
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
    // The shape number of a row packed with its null mask and every cell wide.
    static constexpr quint32 FullShape = 0;
    static constexpr quint32 NotPacked = ~quint32(0); // the offset of a row never packed

    enum Kind : quint8 { Zero, Null, Low, High, Wide };
    static constexpr quint16 KindBits = 7;
    struct Shape
    {
        // Each cell's kind, and above it its place in units from the row's start.
        quint16 cells[MaxColumns] = {};
        quint64 nulls = 0, stored = 0, wide = 0;
        quint32 units = 0; // of a row, its number included
    };

    static quint64 load(const quint32 *cell)
    {
        quint64 v;
        std::memcpy(&v, cell, sizeof v);
        return v;
    }
    const quint32 *packedRow(int row) const
    {
        return m_blocks[size_t(row) >> BlockShift].units + m_offsets[size_t(row)];
    }
    quint32 rowUnits(const quint32 *packed) const
    {
        return packed[0] == FullShape ? quint32(3 + 2 * m_columns) : m_shapes[packed[0]].units;
    }
    // Packs the open row into its block, when it was opened for writing.
    void packOpenRow();
    quint32 shapeOf(quint64 nulls, quint64 stored, quint64 wide);
    void compact(size_t block);

    QVector<FieldType> m_types;
    int m_columns;
    quint64 m_highColumns = 0; // Float columns: their narrow cells are the upper halves
    struct Narrow // a column's cell is narrow when (cell + add) & keep is 0
    {
        quint64 add, keep;
        int shift; // of the narrow cell's bits to the lower half
    };
    std::vector<Narrow> m_narrow; // by column
    int m_rows = 0;
    std::vector<RowBlock> m_blocks;
    std::vector<RowBlock> m_spareBlocks; // filled first
    std::vector<quint32> m_offsets; // of each row in its block, in units
    std::vector<quint8> m_deleted;
    std::vector<quint32> m_stamps;
    std::vector<Shape> m_shapes; // the first stands for FullShape
    std::vector<quint32> m_shapeSlots; // open addressing over the shapes' masks; 0: empty
    quint32 m_lastShape = NotPacked;
    std::unique_ptr<quint64[]> m_open; // the open row's words
    std::unique_ptr<quint32[]> m_packed; // a row packed again, before it is copied in place
    int m_openRow = -1;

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
    // The ids of texts of the store by where their characters are, for a text of the store given
    // back to it (a calculated cell set to a lookup's text): no hash of its characters. A text
    // found here is the store's own, whose characters stay where they are while it lives.
    static constexpr int KeptSlots = 256;
    int m_keptIds[KeptSlots];
    std::vector<Utf8Slot> m_utf8Slots;
    std::vector<Utf8Entry> m_utf8Entries;
    QByteArray m_utf8Bytes;
    QHash<qint64, StoredValue> m_storedValues; // by row * MaxColumns + column
};
