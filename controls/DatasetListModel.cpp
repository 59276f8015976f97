#include "controls/DatasetListModel.h"

#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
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

void DatasetListModel::reload()
{
    beginResetModel();
    m_keyField = m_dataset && !m_keyFieldName.isEmpty() ? m_dataset->findField(m_keyFieldName)
                                                        : nullptr;
    m_listField = m_dataset && !m_listFieldName.isEmpty() ? m_dataset->findField(m_listFieldName)
                                                          : nullptr;
    m_rows = countRows();
    endResetModel();
}

void DatasetListModel::refreshTexts()
{
    if (countRows() != m_rows) {
        reload();
        return;
    }
    if (m_rows > 0)
        emit dataChanged(index(firstRecordRow()), index(firstRecordRow() + m_rows - 1),
                         {Qt::DisplayRole});
}

void DatasetListModel::setLeadingItem(const QString &text)
{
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
    const int record = index.row() - firstRecordRow();
    if (!index.isValid() || record >= m_rows || !m_dataset || !m_listField)
        return {};
    return m_dataset->displayTextAt(record, m_listField);
}

QVariant DatasetListModel::keyAt(int row) const
{
    const int record = row - firstRecordRow();
    if (record < 0 || record >= m_rows || !m_dataset || !m_keyField)
        return {};
    return m_dataset->valueAt(record, m_keyField);
}

int DatasetListModel::rowOfKey(const QVariant &key) const
{
    if (!key.isValid() || !m_dataset || !m_keyField)
        return -1;
    for (int record = 0; record < m_rows; ++record) {
        if (sameKey(m_dataset->valueAt(record, m_keyField), key))
            return firstRecordRow() + record;
    }
    return -1;
}
