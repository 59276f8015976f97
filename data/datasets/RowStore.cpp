#include "data/datasets/RowStore.h"

#include "data/datasets/TextPool.h"

#include <QDate>

#include <algorithm>
#include <cstring>

#include <cstdlib>
#include <new>

namespace {

// Units the first block of a store makes room for: small tables stay small.
constexpr size_t FirstBlockUnits = 256;

void reserveUnits(RowBlock &block, size_t units)
{
    if (units <= block.capacity)
        return;
    const size_t capacity = std::max({units, block.capacity * 2, FirstBlockUnits});
    void *grown = std::realloc(block.units, capacity * sizeof(quint32));
    if (!grown)
        throw std::bad_alloc();
    block.units = static_cast<quint32 *>(grown);
    block.capacity = capacity;
}

// Gives back a block's room beyond its rows, when that is more than a little.
void fitUnits(RowBlock &block)
{
    if (block.used == 0 || block.capacity - block.used <= block.capacity / 8)
        return;
    if (void *fitted = std::realloc(block.units, block.used * sizeof(quint32))) {
        block.units = static_cast<quint32 *>(fitted);
        block.capacity = block.used;
    }
}

quint64 hashMasks(quint64 nulls, quint64 stored, quint64 wide)
{
    constexpr quint64 Mix = 0x9E3779B97F4A7C15ull;
    quint64 h = (nulls * Mix) ^ stored;
    h = (h * Mix) ^ wide;
    h *= Mix;
    return h ^ (h >> 31);
}

} // namespace

RowBlock::RowBlock(RowBlock &&other) noexcept
    : units(std::exchange(other.units, nullptr)), used(std::exchange(other.used, 0)),
      capacity(std::exchange(other.capacity, 0)), garbage(std::exchange(other.garbage, 0))
{ }

RowBlock &RowBlock::operator=(RowBlock &&other) noexcept
{
    if (this != &other) {
        std::free(units);
        units = std::exchange(other.units, nullptr);
        used = std::exchange(other.used, 0);
        capacity = std::exchange(other.capacity, 0);
        garbage = std::exchange(other.garbage, 0);
    }
    return *this;
}

RowBlock::~RowBlock()
{
    std::free(units);
}

RowStore::RowStore(QVector<FieldType> types)
    : m_types(std::move(types)), m_columns(int(m_types.size())),
      m_open(new quint64[size_t(m_columns) + 1])
{
    std::fill(std::begin(m_keptIds), std::end(m_keptIds), -1);
    Q_ASSERT(m_types.size() <= MaxColumns);
    // A cell is narrow when (cell + add) & keep is 0: an integer when its upper half only
    // extends the sign of its lower half, a double when its lower half is zero.
    for (int c = 0; c < m_columns; ++c) {
        const bool high = m_types.at(c) == FieldType::Float;
        if (high)
            m_highColumns |= quint64(1) << c;
        m_narrow.push_back(high ? Narrow{0, 0xFFFFFFFFull, 32}
                                : Narrow{quint64(1) << 31, 0xFFFFFFFF00000000ull, 0});
    }
    m_shapes.emplace_back(); // FullShape's place
}

RowStore::~RowStore() = default;

quint64 *RowStore::appendRow()
{
    packOpenRow();
    const int row = m_rows++;
    if ((row & (BlockRows - 1)) == 0) {
        if (!m_blocks.empty())
            fitUnits(m_blocks.back());
        RowBlock block;
        if (!m_spareBlocks.empty()) {
            // Memory the rows read before held, already in use by the program.
            block = std::move(m_spareBlocks.back());
            m_spareBlocks.pop_back();
        } else if (!m_blocks.empty()) {
            // About as much as the block before needed.
            reserveUnits(block, m_blocks.back().used + m_blocks.back().used / 16);
        }
        block.used = 0;
        block.garbage = 0;
        m_blocks.push_back(std::move(block));
    }
    m_offsets.push_back(NotPacked);
    m_deleted.push_back(0);
    m_stamps.push_back(0);
    m_openRow = row;
    quint64 *w = m_open.get();
    w[0] = ~quint64(0); // the cells of nulls are never read
    return w;
}

int RowStore::addRow()
{
    appendRow();
    return m_rows - 1;
}

quint64 *RowStore::openRow(int row)
{
    quint64 *w = m_open.get();
    if (row == m_openRow)
        return w;
    packOpenRow();
    const quint32 *p = packedRow(row);
    if (p[0] == FullShape) {
        w[0] = quint64(p[1]) | quint64(p[2]) << 32;
        std::memcpy(w + 1, p + 3, size_t(m_columns) * sizeof(quint64));
    } else {
        const Shape &shape = m_shapes[p[0]];
        w[0] = shape.nulls | ~((m_columns == 64 ? 0 : quint64(1) << m_columns) - 1);
        for (int c = 0; c < m_columns; ++c)
            w[1 + c] = raw(row, c);
    }
    m_openRow = row;
    return w;
}

quint32 RowStore::shapeOf(quint64 nulls, quint64 stored, quint64 wide)
{
    if (m_lastShape != NotPacked) {
        const Shape &last = m_shapes[m_lastShape];
        if (last.nulls == nulls && last.stored == stored && last.wide == wide)
            return m_lastShape;
    }
    if (m_shapeSlots.empty())
        m_shapeSlots.assign(64, 0);
    size_t mask = m_shapeSlots.size() - 1;
    size_t i = hashMasks(nulls, stored, wide) & mask;
    for (; m_shapeSlots[i] != 0; i = (i + 1) & mask) {
        const Shape &shape = m_shapes[m_shapeSlots[i]];
        if (shape.nulls == nulls && shape.stored == stored && shape.wide == wide)
            return m_lastShape = m_shapeSlots[i];
    }
    if (int(m_shapes.size()) > MaxShapes)
        return FullShape;
    Shape shape;
    shape.nulls = nulls;
    shape.stored = stored;
    shape.wide = wide;
    quint32 units = 1;
    for (int c = 0; c < m_columns; ++c) {
        const quint64 bit = quint64(1) << c;
        if (stored & bit) {
            const Kind kind = (wide & bit) ? Wide : (m_highColumns & bit) ? High : Low;
            shape.cells[c] = quint16(units << 3 | kind);
            units += (wide & bit) ? 2 : 1;
        } else {
            shape.cells[c] = (nulls & bit) ? Null : Zero;
        }
    }
    shape.units = units;
    const quint32 id = quint32(m_shapes.size());
    m_shapes.push_back(shape);
    m_shapeSlots[i] = id;
    // At most half full, so that a search ends soon.
    if (m_shapes.size() * 2 > m_shapeSlots.size()) {
        std::vector<quint32> table(m_shapeSlots.size() * 2, 0);
        mask = table.size() - 1;
        for (quint32 s = 1; s < m_shapes.size(); ++s) {
            const Shape &kept = m_shapes[s];
            size_t j = hashMasks(kept.nulls, kept.stored, kept.wide) & mask;
            while (table[j] != 0)
                j = (j + 1) & mask;
            table[j] = s;
        }
        m_shapeSlots = std::move(table);
    }
    return m_lastShape = id;
}

void RowStore::packOpenRow()
{
    const int row = m_openRow;
    if (row < 0)
        return;
    m_openRow = -1;
    const size_t b = size_t(row) >> BlockShift;
    RowBlock &block = m_blocks[b];
    quint32 &offset = m_offsets[size_t(row)];
    const quint32 fullUnits = quint32(3 + 2 * m_columns);
    // A new row is packed where it is to stay, at the block's end, when the block has room for
    // the widest row and a word written past the last cell; else beside, and copied.
    const bool inBlock = offset == NotPacked && block.used + fullUnits + 2 <= block.capacity;
    if (!inBlock && !m_packed)
        m_packed.reset(new quint32[fullUnits + 2]);
    quint32 *out = inBlock ? block.units + block.used : m_packed.get();

    // The cells in column order, each written whole and followed by the next where it takes
    // room: no branch a cell.
    const quint64 *w = m_open.get();
    const int columns = m_columns; // in a local: the cells written might alias the members
    const Narrow *narrow = m_narrow.data();
    const quint64 columnMask = columns == 64 ? ~quint64(0) : (quint64(1) << columns) - 1;
    const quint64 nulls = w[0] & columnMask;
    quint64 stored = 0, wide = 0;
    quint32 units = 1;
    quint64 present = ~nulls;
    for (int c = 0; c < columns; ++c, present >>= 1) {
        const quint64 v = w[1 + c];
        const quint64 held = quint64(v != 0) & present & 1;
        const quint64 isWide = held & quint64(((v + narrow[c].add) & narrow[c].keep) != 0);
        // A narrow cell in the lower half of the word written: an integer's own, a double's
        // upper half.
        const quint64 cell = isWide ? v : v >> narrow[c].shift;
        std::memcpy(out + units, &cell, sizeof cell);
        units += quint32(held + isWide);
        stored |= held << c;
        wide |= isWide << c;
    }
    const quint32 shape = shapeOf(nulls, stored, wide);
    out[0] = shape;
    if (shape == FullShape) {
        units = fullUnits;
        out[1] = quint32(w[0]);
        out[2] = quint32(w[0] >> 32);
        std::memcpy(out + 3, w + 1, size_t(m_columns) * sizeof(quint64));
    }

    if (inBlock) {
        offset = quint32(block.used);
        block.used += units;
        return;
    }
    const quint32 held = offset == NotPacked ? 0 : rowUnits(block.units + offset);
    if (offset != NotPacked && units <= held) {
        block.garbage += held - units; // written in place
    } else {
        block.garbage += held;
        reserveUnits(block, block.used + units);
        offset = quint32(block.used);
        block.used += units;
    }
    std::memcpy(block.units + offset, out, units * sizeof(quint32));
    // Rows that grew moved to the block's end: once half of it is left behind, it is packed
    // anew.
    if (block.garbage > 256 && block.garbage * 2 > block.used)
        compact(b);
}

void RowStore::compact(size_t b)
{
    RowBlock &block = m_blocks[b];
    RowBlock packed;
    reserveUnits(packed, block.used - block.garbage);
    const int first = int(b << BlockShift);
    const int end = std::min(m_rows, first + BlockRows);
    for (int row = first; row < end; ++row) {
        quint32 &offset = m_offsets[size_t(row)];
        if (offset == NotPacked)
            continue;
        const quint32 *p = block.units + offset;
        const quint32 units = rowUnits(p);
        std::memcpy(packed.units + packed.used, p, units * sizeof(quint32));
        offset = quint32(packed.used);
        packed.used += units;
    }
    block = std::move(packed);
}

void RowStore::squeeze()
{
    packOpenRow();
    if (!m_blocks.empty())
        fitUnits(m_blocks.back());
    m_offsets.shrink_to_fit();
    m_deleted.shrink_to_fit();
    m_stamps.shrink_to_fit();
    m_spareBlocks.clear();
}

RowBlocks RowStore::releaseBlocks()
{
    RowBlocks spare;
    m_openRow = -1;
    spare.blocks = std::move(m_blocks);
    for (auto &block : m_spareBlocks)
        spare.blocks.push_back(std::move(block));
    // Filled from the back: the first block first.
    std::reverse(spare.blocks.begin(), spare.blocks.end());
    m_blocks.clear();
    m_spareBlocks.clear();
    m_rows = 0;
    m_offsets.clear();
    m_deleted.clear();
    m_stamps.clear();
    return spare;
}

void RowStore::reuse(RowBlocks spare)
{
    Q_ASSERT(m_rows == 0);
    m_spareBlocks = std::move(spare.blocks);
    // The rows to come are about as many as before: the row lists grow once.
    m_offsets.reserve(m_spareBlocks.size() << BlockShift);
    m_deleted.reserve(m_spareBlocks.size() << BlockShift);
    m_stamps.reserve(m_spareBlocks.size() << BlockShift);
}

QVariant RowStore::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const quint64 c = raw(row, column);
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

bool RowStore::toRaw(int column, const QVariant &v, quint64 *raw)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (m_types.at(column)) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        *raw = quint64(v.toLongLong());
        return true;
    case FieldType::Text:
        *raw = quint64(intern(v.toString()));
        return true;
    case FieldType::Date:
        *raw = quint64(v.toDate().toJulianDay());
        return true;
    case FieldType::Boolean:
        *raw = v.toBool() ? 1 : 0;
        return true;
    case FieldType::Float: {
        const double d = v.toDouble();
        std::memcpy(raw, &d, sizeof d);
        return true;
    }
    }
    return false;
}

void RowStore::set(int row, int column, const QVariant &v)
{
    if (!m_storedValues.isEmpty())
        m_storedValues.remove(qint64(row) * MaxColumns + column);
    quint64 raw = 0;
    if (toRaw(column, v, &raw))
        setRaw(row, column, raw);
    else
        setNull(row, column);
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

namespace {

size_t keptSlot(const QChar *characters, int slotCount)
{
    return (quintptr(characters) >> 4) & quintptr(slotCount - 1);
}

} // namespace

int RowStore::intern(const QString &text)
{
    int &kept = m_keptIds[keptSlot(text.constData(), KeptSlots)];
    if (kept >= 0) {
        const QString &own = m_strings.at(kept);
        if (own.constData() == text.constData() && own.size() == text.size())
            return kept;
    }
    const auto it = m_stringIds.constFind(text);
    int id;
    if (it != m_stringIds.constEnd()) {
        id = it.value();
    } else {
        id = int(m_strings.size());
        // The pool's characters: a text handed out of the store carries no reference count.
        const QString pooled = TextPool::keep(text);
        m_strings.append(pooled);
        m_stringIds.insert(pooled, id);
    }
    // The store's own text, under where its characters are.
    m_keptIds[keptSlot(m_strings.at(id).constData(), KeptSlots)] = id;
    return id;
}

namespace {

// A hash of a few bytes, eight at a time: the texts of a column are short and many.
quint32 hashBytes(const char *data, int bytes)
{
    constexpr quint64 Mix = 0x9E3779B97F4A7C15ull;
    quint64 h = quint64(bytes) * Mix;
    int i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 chunk;
        std::memcpy(&chunk, data + i, 8);
        h = (h ^ chunk) * Mix;
        h ^= h >> 29;
    }
    if (i < bytes) {
        quint64 chunk = 0;
        std::memcpy(&chunk, data + i, size_t(bytes - i));
        h = (h ^ chunk) * Mix;
        h ^= h >> 29;
    }
    h *= Mix;
    return quint32(h >> 32);
}

} // namespace

void RowStore::growUtf8Slots()
{
    const size_t size = m_utf8Slots.empty() ? 64 : m_utf8Slots.size() * 2;
    std::vector<Utf8Slot> table(size);
    for (const Utf8Slot &slot : m_utf8Slots) {
        if (slot.entry < 0)
            continue;
        size_t i = slot.hash & (size - 1);
        while (table[i].entry >= 0)
            i = (i + 1) & (size - 1);
        table[i] = slot;
    }
    m_utf8Slots = std::move(table);
}

int RowStore::internUtf8(const char *data, int bytes)
{
    if (m_utf8Slots.empty())
        growUtf8Slots();
    const quint32 hash = hashBytes(data, bytes);
    const size_t mask = m_utf8Slots.size() - 1;
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const Utf8Slot &slot = m_utf8Slots[i];
        if (slot.entry < 0)
            break;
        if (slot.hash != hash)
            continue;
        const Utf8Entry &entry = m_utf8Entries[size_t(slot.entry)];
        if (entry.bytes == bytes
            && std::memcmp(m_utf8Bytes.constData() + entry.offset, data, size_t(bytes)) == 0)
            return entry.id;
    }
    // QString::fromUtf8 would put a replacement character for each bad byte: a text that is
    // not what was stored.
    if (!QByteArrayView(data, bytes).isValidUtf8())
        return -1;
    const int id = intern(QString::fromUtf8(data, bytes));
    m_utf8Slots[i] = {hash, qint32(m_utf8Entries.size())};
    m_utf8Entries.push_back({m_utf8Bytes.size(), bytes, id});
    m_utf8Bytes.append(data, bytes);
    // At most half full, so that a search ends soon.
    if (m_utf8Entries.size() * 2 > m_utf8Slots.size())
        growUtf8Slots();
    return id;
}
