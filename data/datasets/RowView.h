#pragma once

#include "data/datasets/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

class FieldList;
class RowStore;
class StoredValue;

// Which rows of a dataset's row store are presented, and in what order: the rows not deleted, in
// key order (orderByKey) or as they were read; of a detail only those whose index field holds the
// master row's key (setDetail); under a filter only those whose text in the filter field matches
// its LIKE pattern; then sorted by the sort keys. Positions 0 .. size() - 1 of the view are the
// rows as the dataset presents them; each holds a row of the store.
//
// Contract:
//  - build() makes the view from the store anew with the restrictions in force and sorts it;
//    nothing else changes which rows it holds, but removeAt() and appendRow().
//  - a sort is stable, by each key in turn: rows equal in every key keep the order they had.
//    A null is less than any value; texts compare in the locale's alphabetical order, the case of
//    their letters ignored.
//  - the filter's LIKE is the connection's (data/engines/Like.h): % any run of characters, _ one
//    character, the case of every letter ignored, ё and е one letter; a row passes when its text
//    matches any of the filter's patterns; a cell that holds another value than the one stored
//    there is judged on the stored value by the database's own LIKE (StoredLike).
//  - the row test, when there is one, restricts the rows further: a row is presented only when
//    it passes the detail's restriction, the filter and the test.
class RowView
{
public:
    // Whether a value as the database stores it matches a LIKE pattern, as the database's own
    // LIKE judges it.
    using StoredLike = std::function<bool(const StoredValue &stored, const QString &pattern)>;

    struct SortKey
    {
        int column; // in the row store
        FieldType type;
        bool descending;
        bool derived = false; // a lookup or calculated field's: its cells must hold first
    };

    RowView(const FieldList &fields, StoredLike storedLike);

    // The rows to present, read anew (nullptr: none); the view is empty until build(). keyField,
    // when given, orders them by its values, else they keep the order they were read in.
    void setStore(const RowStore *store, const Field *keyField);

    // A detail's restriction: only rows whose indexField holds masterKey, none while the key is
    // invalid; a null indexField drops it.
    void setDetail(const Field *indexField, const QVariant &masterKey);
    // No pattern drops the filter; the field must be a Text data field.
    void setFilter(const Field *field, const QStringList &likePatterns);
    const Field *filterField() const { return m_filterField; }
    // A further restriction by any of a row's values: the test is given a store row. An empty
    // function drops it.
    using RowTest = std::function<bool(int storeRow)>;
    void setRowTest(RowTest test) { m_rowTest = std::move(test); }
    bool hasRowTest() const { return bool(m_rowTest); }
    // How many rows build() would present without the row test.
    int sizeWithoutRowTest() const;
    QStringList filterPatterns() const { return m_filterField ? m_filterTexts : QStringList(); }

    // The keys of a sort text such as "FIO ASC, Doljnost DESC"; throws DataError when a field is
    // not one of the dataset or the order is neither ASC nor DESC. A lookup or calculated field
    // sorts by its cells in the store: the caller makes them hold before each sort
    // (sortsByDerived).
    QVector<SortKey> parseSort(const QString &sort) const;
    // Sorts the view by these keys (as parsed from text); without any, the view is left as it is
    // until the next build().
    void sortBy(const QString &text, QVector<SortKey> keys);
    // Drops the sort, leaving the view as it is until the next build().
    void clearSort();
    const QString &sortText() const { return m_sortText; }
    bool sortsByDerived() const { return anyDerived(m_sortKeys); }
    // Whether any of these keys is a lookup or calculated field's.
    static bool anyDerived(const QVector<SortKey> &keys);

    void build();

    int size() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    // The store row at a position; -1 outside the view.
    int storeRow(int pos) const { return pos >= 0 && pos < m_view.size() ? m_view.at(pos) : -1; }
    // The position of a store row, -1 when the view does not hold it.
    int indexOf(int storeRow) const { return int(m_view.indexOf(storeRow)); }
    void removeAt(int pos) { m_view.removeAt(pos); }
    // A row added to the store: it goes to the end, in the view and in the key order.
    void appendRow(int storeRow);

private:
    bool passesFilter(int storeRow) const;
    // Whether a store row passes every restriction but the row test.
    bool passesRestrictions(int storeRow) const;
    void applySort();
    // The view sorted by one key, stably: a counting sort for integers of a small range, else a
    // sort of (key, row) pairs.
    void sortViewBy(const SortKey &key, const QVector<int> &textRank);

    const FieldList &m_fields;
    StoredLike m_storedLike;
    const RowStore *m_store = nullptr;
    // The store's rows in key order, when they were read in another; empty when the store's own
    // order is that.
    std::vector<int> m_storeOrder;
    const Field *m_indexField = nullptr;
    // The master key as the index cells hold it, read once rather than at every row.
    bool m_hasMasterKey = false;
    qint64 m_masterKey = 0;
    const Field *m_filterField = nullptr;
    QStringList m_filterTexts; // as given
    QStringList m_filterPatterns; // folded
    RowTest m_rowTest;
    mutable QVector<QString> m_foldedTexts; // by text id, made as the filter needs them
    mutable QVector<bool> m_folded;
    QString m_sortText;
    QVector<SortKey> m_sortKeys;
    QVector<int> m_view; // store rows in presentation order
};
