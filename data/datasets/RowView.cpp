/*
 * Turns the rows of a store into an ordered list of row numbers; cells are read from the store as
 * needed, and only folded texts are cached here. setStore() works out the base order and empties
 * the view, while the detail and filter setters merely record restrictions, so a change of theirs
 * shows after the next build(). build() walks the base order, keeps the rows that pass and hands
 * the list to applySort(). That runs one stable pass a key through sortViewBy(), which turns cells
 * into unsigned integers. sortBy() takes the same path over the rows already in the view.
 */
#include "data/datasets/RowView.h"

#include "data/datasets/FieldList.h"
#include "data/datasets/RowStore.h"
#include "data/engines/Like.h"
#include "data/sql/DataError.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

// Only a reference to the field list is kept, so the list must outlive the view.
RowView::RowView(const FieldList &fields, StoredLike storedLike)
    : m_fields(fields), m_storedLike(std::move(storedLike))
{ }

void RowView::setStore(const RowStore *store, const Field *keyField)
{
    // The folded texts are indexed by the store's text ids, which mean nothing in another store,
    // so they go together with the view and the key order.
    m_store = store;
    m_view.clear();
    m_storeOrder.clear();
    m_foldedTexts.clear();
    m_folded.clear();
    if (!store || !keyField)
        return;
    const int column = keyField->slot();
    const int rows = store->rows();
    // A null key counts as the smallest integer, so such rows come first.
    auto keyOf = [store, column](int row) {
        return store->isNull(row, column) ? std::numeric_limits<qint64>::min()
                                          : store->integer(row, column);
    };
    bool sorted = true;
    for (int r = 1; r < rows && sorted; ++r)
        sorted = keyOf(r - 1) <= keyOf(r);
    // An empty m_storeOrder stands for the store's own order, so rows read in key order need no
    // index. Keys 3, 1, 2 in rows 0, 1, 2 do need one: it becomes 1, 2, 0.
    if (sorted)
        return;
    m_storeOrder.resize(size_t(rows));
    std::iota(m_storeOrder.begin(), m_storeOrder.end(), 0);
    std::stable_sort(m_storeOrder.begin(), m_storeOrder.end(),
                     [&keyOf](int a, int b) { return keyOf(a) < keyOf(b); });
}

void RowView::setDetail(const Field *indexField, const QVariant &masterKey)
{
    m_indexField = indexField;
    // An invalid key converts to 0, which could equal a real key; the flag keeps the two apart.
    m_hasMasterKey = masterKey.isValid();
    m_masterKey = masterKey.toLongLong();
}

void RowView::setFilter(const Field *field, const QStringList &likePatterns)
{
    m_filterField = likePatterns.isEmpty() ? nullptr : field;
    // The patterns are kept twice: as given for the database's LIKE and for filterPatterns(), and
    // folded for matching against folded texts.
    m_filterTexts = m_filterField ? likePatterns : QStringList();
    m_filterPatterns.clear();
    for (const QString &pattern : std::as_const(m_filterTexts))
        m_filterPatterns.append(Like::fold(pattern));
}

void RowView::appendRow(int storeRow)
{
    // An empty order must stay empty, as it means the store's own order, in which build() finds
    // the new row by itself. Otherwise build() indexes the order up to the store's row count, so a
    // row added to the store and not passed here would make it read past the end. No restriction
    // is checked here: the next build() may drop the row.
    if (!m_storeOrder.empty())
        m_storeOrder.push_back(storeRow);
    m_view.append(storeRow);
}

void RowView::build()
{
    m_view.clear();
    if (!m_store)
        return;
    m_view.reserve(m_store->rows());
    for (int i = 0; i < m_store->rows(); ++i) {
        const int r = m_storeOrder.empty() ? i : m_storeOrder[size_t(i)];
        if (!passesRestrictions(r))
            continue;
        // The row test comes last, so it is called only for rows that pass the other restrictions.
        if (m_rowTest && !m_rowTest(r))
            continue;
        m_view.append(r);
    }
    if (!m_sortKeys.isEmpty())
        applySort();
}

bool RowView::passesRestrictions(int r) const
{
    if (m_store->isDeleted(r))
        return false;
    if (m_indexField) {
        const int c = m_indexField->slot();
        if (!m_hasMasterKey || m_store->isNull(r, c) || m_store->integer(r, c) != m_masterKey)
            return false;
    }
    return !m_filterField || passesFilter(r);
}

int RowView::sizeWithoutRowTest() const
{
    if (!m_store)
        return 0;
    // Without a test the view itself gives the count, as of the last build() and the rows removed
    // or appended since. With one, the store is counted again; the order does not matter, so
    // m_storeOrder is not used.
    if (!m_rowTest)
        return size();
    int rows = 0;
    for (int r = 0; r < m_store->rows(); ++r)
        rows += passesRestrictions(r) ? 1 : 0;
    return rows;
}

bool RowView::passesFilter(int storeRow) const
{
    const int c = m_filterField->slot();
    // This must precede the null check: a cell may show null in place of the value stored there,
    // and that value can still match.
    if (const StoredValue *stored = m_store->storedValue(storeRow, c)) {
        // What the database holds there is not the text the cell shows: the database's own LIKE
        // judges it, as it would in a query.
        return std::any_of(m_filterTexts.cbegin(), m_filterTexts.cend(),
                           [&](const QString &pattern) { return m_storedLike(*stored, pattern); });
    }
    if (m_store->isNull(storeRow, c))
        return false;
    const int id = m_store->textId(storeRow, c);
    // Texts interned since the last call have ids beyond the cache. Growing it to the current text
    // count leaves the new entries unfolded, and each text is folded once, however many rows share
    // it.
    if (id >= m_folded.size()) {
        m_folded.resize(m_store->stringCount());
        m_foldedTexts.resize(m_store->stringCount());
    }
    if (!m_folded.at(id)) {
        m_foldedTexts[id] = Like::fold(m_store->text(id));
        m_folded[id] = true;
    }
    const QString &text = m_foldedTexts.at(id);
    return std::any_of(m_filterPatterns.cbegin(), m_filterPatterns.cend(),
                       [&text](const QString &pattern) { return Like::matches(pattern, text); });
}

QVector<RowView::SortKey> RowView::parseSort(const QString &sort) const
{
    QVector<SortKey> keys;
    for (const QString &part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const Field *field = m_fields.find(words.value(0));
        if (!field)
            throw DataError(QStringLiteral("%1: поле «%2» не найдено")
                                    .arg(m_fields.owner(), words.value(0)));
        // A field without a direction sorts ascending; case and extra spaces do not matter, so "
        // FIO  desc" gives FIO, descending.
        const bool descending
                = words.size() == 2 && words.at(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
        if (words.size() > 2
            || (words.size() == 2 && !descending
                && words.at(1).compare(u"ASC", Qt::CaseInsensitive) != 0))
            throw DataError(QStringLiteral("%1: неверный порядок сортировки «%2»")
                                    .arg(m_fields.owner(), sort));
        keys.append({m_fields.storeColumn(field), field->type(), descending,
                     field->kind() != FieldKind::Data});
    }
    return keys;
}

void RowView::sortBy(const QString &text, QVector<SortKey> keys)
{
    m_sortText = text;
    m_sortKeys = std::move(keys);
    // The current view is the starting order, so rows equal in the new keys keep the places an
    // earlier sort gave them.
    if (!m_sortKeys.isEmpty())
        applySort();
}

bool RowView::anyDerived(const QVector<SortKey> &keys)
{
    return std::any_of(keys.cbegin(), keys.cend(), [](const SortKey &key) { return key.derived; });
}

void RowView::clearSort()
{
    m_sortText.clear();
    m_sortKeys.clear();
}

void RowView::applySort()
{
    // One stable pass a key, from the last key to the first: rows equal in the earlier keys keep
    // the order of the later ones, and rows equal in all keys the order they had.
    for (qsizetype k = m_sortKeys.size() - 1; k >= 0; --k) {
        const SortKey &key = m_sortKeys.at(k);
        QVector<int> textRank;
        if (key.type == FieldType::Text) {
            // Texts compare in the locale's alphabetical order, through one sort key per
            // distinct text of the column.
            const RowStore &store = *m_store;
            // Only texts the view holds get a collator key, each once; the ranks of other ids stay
            // 0 and are not read.
            QVector<bool> present(store.stringCount(), false);
            QVector<int> ids;
            for (const int r : std::as_const(m_view)) {
                if (store.isNull(r, key.column))
                    continue;
                const int id = store.textId(r, key.column);
                if (!present.at(id)) {
                    present[id] = true;
                    ids.append(id);
                }
            }
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey> sortKeys;
            sortKeys.reserve(size_t(ids.size()));
            for (const int id : std::as_const(ids))
                sortKeys.push_back(collator.sortKey(store.text(id)));
            QVector<int> order(ids.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
            });
            // Equal sort keys share a rank, as the comparison finds them equal.
            textRank.fill(0, store.stringCount());
            // Ranks have no gaps: sorted texts "анна", "Анна", "Борис" get 0, 0, 1. Their range is
            // thus below the number of rows with a value, and sortViewBy() takes its counting sort
            // for text.
            int rank = 0;
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (i > 0
                    && sortKeys[size_t(order.at(i - 1))].compare(sortKeys[size_t(order.at(i))])
                            != 0)
                    ++rank;
                textRank[ids.at(order.at(i))] = rank;
            }
        }
        sortViewBy(key, textRank);
    }
}

namespace {

// A double as an unsigned integer of the same order; -0 and 0 are equal, as they compare.
quint64 orderedBits(double d)
{
    // -0 compares equal to 0 but has its sign bit set; the assignment gives both the same bits.
    if (d == 0)
        d = 0;
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Negative doubles have larger bits the further they are from zero, so all their bits are
    // inverted; the others only get the top bit set, which puts them above. So -2, -1 and 1 become
    // 0x3FFF…, 0x400F… and 0xBFF0….
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

} // namespace

void RowView::sortViewBy(const SortKey &key, const QVector<int> &textRank)
{
    const RowStore &store = *m_store;
    const qsizetype n = m_view.size();
    // The keys in the view's order, each as an unsigned integer of the same order; nulls apart.
    std::vector<quint64> keys(static_cast<size_t>(n));
    std::vector<quint8> nulls(static_cast<size_t>(n));
    qsizetype nullCount = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int r = m_view.at(i);
        if (store.isNull(r, key.column)) {
            nulls[size_t(i)] = 1;
            ++nullCount;
            continue;
        }
        const quint64 raw = store.raw(r, key.column);
        quint64 k = 0;
        switch (key.type) {
        case FieldType::Text:
            k = quint64(textRank.at(int(raw)));
            break;
        case FieldType::Float: {
            double d;
            std::memcpy(&d, &raw, sizeof d);
            k = orderedBits(d);
            break;
        }
        default: // integers, dates and booleans
            // Flipping the sign bit puts negative integers below the others in unsigned order: -1
            // becomes 0x7FFF…FFFF and 0 becomes 0x8000…0000.
            k = raw ^ (quint64(1) << 63);
            break;
        }
        // The complement reverses the order of the keys while ties still keep their places;
        // reversing the sorted rows instead would turn the ties round too.
        keys[size_t(i)] = key.descending ? ~k : k;
    }

    // A null is less than any value: first in ascending order, last in descending.
    QVector<int> sorted(n);
    // With 5 rows, 2 of them null, ascending order puts nulls at 0 and 1 and values from 2;
    // descending puts values at 0 to 2 and nulls from 3.
    qsizetype next = key.descending ? n - nullCount : 0;
    const qsizetype firstValue = key.descending ? 0 : nullCount;
    for (qsizetype i = 0; i < n; ++i)
        if (nulls[size_t(i)])
            sorted[next++] = m_view.at(i);

    const qsizetype values = n - nullCount;
    quint64 low = ~quint64(0), high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!nulls[size_t(i)]) {
            low = std::min(low, keys[size_t(i)]);
            high = std::max(high, keys[size_t(i)]);
        }
    }
    // The bound keeps the counter table in proportion to the rows: 10 values allow a range of up
    // to 4105. Without values, low and high still hold their starting extremes, hence the first
    // check.
    if (values > 0 && high - low < quint64(values) + 4096) {
        // Keys of a small range (the sort selector's semesters and keys, ranks of texts): a
        // stable counting sort.
        std::vector<qsizetype> start(size_t(high - low) + 2, 0);
        // Counts go one slot up, so that the running sums give the first place of each key. Keys
        // 5, 7, 5 count as 0, 2, 0, 1 and sum to 0, 2, 2, 3: key 5 starts at place 0 and key 7 at
        // 2.
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                ++start[size_t(keys[size_t(i)] - low) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        // Going forward and advancing the key's place after each row keeps equal keys in the
        // view's order.
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                sorted[firstValue + start[size_t(keys[size_t(i)] - low)]++] = m_view.at(i);
    } else if (values > 0) {
        // Any other keys: a stable sort of contiguous (key, row) pairs.
        std::vector<std::pair<quint64, int>> pairs;
        pairs.reserve(size_t(values));
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                pairs.emplace_back(keys[size_t(i)], m_view.at(i));
        // Only the keys are compared: comparing whole pairs would order ties by store row and undo
        // the passes of the later sort keys.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < values; ++i)
            sorted[firstValue + i] = pairs[size_t(i)].second;
    }
    m_view = std::move(sorted);
}
