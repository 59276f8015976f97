#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QVector>

class Dataset;
class Field;

// The records of a dataset as the items of a drop-down list: the display text of the list field,
// keyed by the key field, in the dataset's order or, once setSorted(true), in the order of those
// texts (text/Collation.h; records of the same text in the dataset's order). Values are read from
// the dataset when asked for, so the model holds nothing but the row count it last announced and,
// sorted, the records' order; the owner calls reload() whenever the dataset's rows change and
// refreshTexts() when only their texts may differ.
// A row being inserted is not listed: it has no key yet.
//
// A leading item, when set, comes before the records: a text of its own with a null key (such
// as "Все преподаватели"); the records' rows then start at 1.
class DatasetListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DatasetListModel(QObject *parent = nullptr);

    void setSource(Dataset *dataset, const QString &keyField, const QString &listField);
    Dataset *dataset() const;
    Field *keyField() const { return m_keyField; }
    Field *listField() const { return m_listField; }

    void setSorted(bool sorted);

    void reload();
    // changed: the field whose values changed (nullptr: any); a sorted list sorts again only when
    // its texts may have changed.
    void refreshTexts(const Field *changed = nullptr);

    // Empty: no leading item.
    void setLeadingItem(const QString &text);
    bool hasLeadingItem() const { return !m_leadingItem.isEmpty(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QVariant keyAt(int row) const;
    // The first row whose key equals key; -1 when none (or key is null).
    int rowOfKey(const QVariant &key) const;

private:
    int countRows() const;
    // The dataset's row of an item's record; -1 when there is none.
    int recordOf(int row) const;
    // The records by their texts.
    QVector<int> sortedRecords() const;
    // The row of the first record: 1 after a leading item.
    int firstRecordRow() const { return hasLeadingItem() ? 1 : 0; }

    QPointer<Dataset> m_dataset;
    QString m_keyFieldName;
    QString m_listFieldName;
    Field *m_keyField = nullptr;
    Field *m_listField = nullptr;
    int m_rows = 0; // records announced
    bool m_sorted = false;
    QVector<int> m_order; // sorted: the dataset's row of each record item
    QString m_leadingItem;
};
