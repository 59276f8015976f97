/*
 * Maps the rows of a drop-down list to the rows of a dataset and reads texts and keys through that
 * mapping. A list row passes through recordOf(), which takes off the leading item and, in a sorted
 * list, looks the record up in m_order. reload() rebuilds the field pointers, the row count and
 * the order inside one model reset. refreshTexts() settles for a repaint when neither count nor
 * order has changed.
 */
#include "controls/DatasetListModel.h"

#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "text/Collation.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    // An invalid key matches nothing, not even another invalid key. Keys that both convert to
    // integers are compared as numbers, so 5 and the text "5" are equal.
    if (!a.isValid() || !b.isValid())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong an = a.toLongLong(&aNumber);
    const qlonglong bn = b.toLongLong(&bNumber);
    if (aNumber && bNumber)
        return an == bn;
    return a == b;
}

} // namespace

DatasetListModel::DatasetListModel(QObject *parent) : QAbstractListModel(parent) { }

void DatasetListModel::setSource(Dataset *dataset, const QString &keyField,
                                 const QString &listField)
{
    m_dataset = dataset;
    m_keyFieldName = keyField;
    m_listFieldName = listField;
    reload();
}

Dataset *DatasetListModel::dataset() const
{
    return m_dataset;
}

int DatasetListModel::countRows() const
{
    // Records only: an inserted row is shown after them and has no key yet.
    return m_dataset && m_keyField && m_listField ? m_dataset->recordCount() : 0;
}

void DatasetListModel::setSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    reload();
}

QVector<int> DatasetListModel::sortedRecords() const
{
    QVector<int> order(m_rows);
    std::iota(order.begin(), order.end(), 0);
    // A key a record: comparing keys is much cheaper than comparing texts.
    const QCollator collator = russianCollator();
    // Indexed by record number, while order is what gets permuted: texts "В", "А", "Б" give {1, 2,
    // 0}, so the first item shows record 1.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows);
    for (int record = 0; record < m_rows; ++record)
        keys.push_back(collator.sortKey(m_dataset->displayTextAt(record, m_listField).trimmed()));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

void DatasetListModel::reload()
{
    beginResetModel();
    m_keyField = m_dataset && !m_keyFieldName.isEmpty() ? m_dataset->findField(m_keyFieldName)
                                                        : nullptr;
    m_listField = m_dataset && !m_listFieldName.isEmpty() ? m_dataset->findField(m_listFieldName)
                                                          : nullptr;
    // The steps depend on each other: countRows() gives 0 until both fields are found, and
    // sortedRecords() takes its size from m_rows.
    m_rows = countRows();
    m_order = m_sorted ? sortedRecords() : QVector<int>();
    endResetModel();
}

void DatasetListModel::refreshTexts(const Field *changed)
{
    // A changed count cannot be told through dataChanged(), which covers existing rows only.
    if (countRows() != m_rows) {
        reload();
        return;
    }
    if (m_sorted && (!changed || changed == m_listField)) {
        // An unchanged order falls through to the repaint below, which spares the views a reset.
        if (const QVector<int> order = sortedRecords(); order != m_order) {
            beginResetModel();
            m_order = order;
            endResetModel();
            return;
        }
    }
    if (m_rows > 0)
        emit dataChanged(index(firstRecordRow()), index(firstRecordRow() + m_rows - 1),
                         {Qt::DisplayRole});
}

void DatasetListModel::setLeadingItem(const QString &text)
{
    // A reset, because setting or clearing the item shifts the records by one row.
    beginResetModel();
    m_leadingItem = text;
    endResetModel();
}

int DatasetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : firstRecordRow() + m_rows;
}

QVariant DatasetListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.isValid() && hasLeadingItem() && index.row() == 0)
        return m_leadingItem;
    const int record = index.isValid() ? recordOf(index.row()) : -1;
    if (record < 0 || !m_dataset || !m_listField)
        return {};
    return m_dataset->displayTextAt(record, m_listField);
}

int DatasetListModel::recordOf(int row) const
{
    // After a leading item, row 0 becomes item -1 and has no record, while row 3 becomes item 2.
    const int item = row - firstRecordRow();
    if (item < 0 || item >= m_rows)
        return -1;
    return m_sorted ? m_order.at(item) : item;
}

QVariant DatasetListModel::keyAt(int row) const
{
    const int record = recordOf(row);
    if (record < 0 || !m_dataset || !m_keyField)
        return {};
    return m_dataset->valueAt(record, m_keyField);
}

int DatasetListModel::rowOfKey(const QVariant &key) const
{
    if (!key.isValid() || !m_dataset || !m_keyField)
        return -1;
    // Searches in list order; the row returned already counts the leading item.
    for (int row = firstRecordRow(); row < firstRecordRow() + m_rows; ++row) {
        if (sameKey(m_dataset->valueAt(recordOf(row), m_keyField), key))
            return row;
    }
    return -1;
}
