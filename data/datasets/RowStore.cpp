#include "data/datasets/RowStore.h"

#include "data/datasets/TextPool.h"

#include <QDate>

#include <algorithm>
#include <cstring>

namespace {

// Rows the first block of a store makes room for: small tables stay small.
constexpr int FirstBlockRows = 16;

} // namespace

RowStore::RowStore(QVector<FieldType> types)
    : m_types(std::move(types)), m_columns(int(m_types.size())), m_stride(m_columns + 1)
{
    Q_ASSERT(m_types.size() <= MaxColumns);
}

RowStore::~RowStore() = default;

quint64 *RowStore::appendRow()
{
    const int inBlock = m_rows & (BlockRows - 1);
    if (inBlock == 0 && (m_rows >> BlockShift) == int(m_blocks.size())) {
        if (!m_spareBlocks.empty()) {
            // Memory the rows read before held: a whole block, already in use by the program.
            m_blocks.push_back(std::move(m_spareBlocks.back()));
            m_spareBlocks.pop_back();
            m_lastBlockRows = BlockRows;
        } else {
            // A block is full (or there is none): the next starts small only as the first.
            m_lastBlockRows = m_blocks.empty() ? FirstBlockRows : BlockRows;
            m_blocks.emplace_back(new quint64[size_t(m_lastBlockRows) * size_t(m_stride)]);
        }
    } else if (inBlock == m_lastBlockRows) {
        // The first block grows until it is a whole block.
        const int grown = std::min(BlockRows, m_lastBlockRows * 2);
        std::unique_ptr<quint64[]> block(new quint64[size_t(grown) * size_t(m_stride)]);
        std::memcpy(block.get(), m_blocks.back().get(),
                    size_t(m_lastBlockRows) * size_t(m_stride) * sizeof(quint64));
        m_blocks.back() = std::move(block);
        m_lastBlockRows = grown;
    }
    const int row = m_rows++;
    quint64 *w = words(row);
    w[0] = ~quint64(0); // the cells of nulls are never read
    m_deleted.push_back(0);
    m_stamps.push_back(0);
    return w;
}

int RowStore::addRow()
{
    appendRow();
    return m_rows - 1;
}

void RowStore::squeeze()
{
    const int inBlock = m_rows & (BlockRows - 1);
    if (!m_blocks.empty() && inBlock != 0 && inBlock < m_lastBlockRows) {
        std::unique_ptr<quint64[]> block(new quint64[size_t(inBlock) * size_t(m_stride)]);
        std::memcpy(block.get(), m_blocks.back().get(),
                    size_t(inBlock) * size_t(m_stride) * sizeof(quint64));
        m_blocks.back() = std::move(block);
        m_lastBlockRows = inBlock;
    }
    m_deleted.shrink_to_fit();
    m_stamps.shrink_to_fit();
    m_spareBlocks.clear();
}

RowBlocks RowStore::releaseBlocks()
{
    RowBlocks spare;
    spare.stride = m_stride;
    // Every block but the last holds a whole block's rows; the last one when it grew to it.
    if (!m_blocks.empty() && m_lastBlockRows < BlockRows)
        m_blocks.pop_back();
    spare.blocks = std::move(m_blocks);
    for (auto &block : m_spareBlocks)
        spare.blocks.push_back(std::move(block));
    m_blocks.clear();
    m_spareBlocks.clear();
    m_rows = 0;
    m_lastBlockRows = 0;
    m_deleted.clear();
    m_stamps.clear();
    return spare;
}

void RowStore::reuse(RowBlocks spare)
{
    Q_ASSERT(m_rows == 0);
    if (spare.stride != m_stride)
        return;
    m_spareBlocks = std::move(spare.blocks);
    // The rows to come are about as many as before: the row lists grow once.
    m_deleted.reserve(m_spareBlocks.size() << BlockShift);
    m_stamps.reserve(m_spareBlocks.size() << BlockShift);
}

QVariant RowStore::value(int row, int column) const
{
    const quint64 *w = words(row);
    if (w[0] & (quint64(1) << column))
        return {};
    const quint64 c = w[1 + column];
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

int RowStore::intern(const QString &text)
{
    const auto it = m_stringIds.constFind(text);
    if (it != m_stringIds.constEnd())
        return it.value();
    const int id = int(m_strings.size());
    // The pool's characters: a text handed out of the store carries no reference count.
    const QString kept = TextPool::keep(text);
    m_strings.append(kept);
    m_stringIds.insert(kept, id);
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
