#pragma once

#include "data/datasets/Field.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// The fields of one dataset, in the order they were declared, by kind, and where their cells lie
// in the dataset's row store: data fields first, then lookup fields, then calculated fields, each
// by slot. The reading of rows, the view and the derived cells take the fields from here.
class FieldList
{
public:
    // owner: the dataset's name, for messages.
    explicit FieldList(QString owner) : m_owner(std::move(owner)) { }

    const QString &owner() const { return m_owner; }

    // A field's index and slot for the next field of a kind (Field's constructor takes them).
    int nextIndex() const { return int(m_all.size()); }
    int nextSlot(FieldKind kind) const;
    // Takes the field made with nextIndex() and nextSlot() and places its cells.
    Field *add(std::unique_ptr<Field> field);

    const std::vector<std::unique_ptr<Field>> &all() const { return m_all; }
    const QVector<Field *> &data() const { return m_data; }
    const QVector<Field *> &lookups() const { return m_lookups; }
    const QVector<Field *> &calculated() const { return m_calculated; }
    // The AutoNumber data field, nullptr when there is none.
    Field *key() const { return m_key; }
    // The field of that name, the case of its letters ignored; nullptr when there is none.
    Field *find(const QString &fieldName) const;
    // Whether the field is one of these (and not another dataset's).
    bool owns(const Field *field) const
    {
        return field->index() < int(m_all.size()) && m_all[size_t(field->index())].get() == field;
    }

    // The column of a field's cells in the row store.
    int storeColumn(const Field *field) const { return m_storeColumns.at(field->index()); }
    int firstLookupColumn() const { return int(m_data.size()); }
    int firstCalculatedColumn() const { return int(m_data.size() + m_lookups.size()); }
    // The type of each column of the row store.
    QVector<FieldType> storeTypes() const;

private:
    QString m_owner;
    std::vector<std::unique_ptr<Field>> m_all;
    QVector<Field *> m_data;
    QVector<Field *> m_lookups;
    QVector<Field *> m_calculated;
    Field *m_key = nullptr;
    QVector<int> m_storeColumns; // by field index
};
