/*
 * Registers a dataset's fields by kind and gives each a row-store column, which stays provisional
 * until the last field is added.
 */
#include "data/datasets/FieldList.h"

// The next slot is the kind's current count, so it must be taken before add() appends the field.
int FieldList::nextSlot(FieldKind kind) const
{
    switch (kind) {
    case FieldKind::Data:
        return int(m_data.size());
    case FieldKind::Lookup:
        return int(m_lookups.size());
    case FieldKind::Calculated:
        return int(m_calculated.size());
    }
    return 0;
}

Field *FieldList::add(std::unique_ptr<Field> field)
{
    Field *raw = field.get();
    switch (raw->kind()) {
    case FieldKind::Data:
        m_data.append(raw);
        if (raw->type() == FieldType::AutoNumber)
            m_key = raw;
        break;
    case FieldKind::Lookup:
        m_lookups.append(raw);
        break;
    case FieldKind::Calculated:
        m_calculated.append(raw);
        break;
    }
    m_all.push_back(std::move(field));
    m_storeColumns.resize(qsizetype(m_all.size()));
    // All columns are recomputed because a new data field shifts the later kinds: lookup slot 0
    // after two data fields is column 2, and a third moves it to 3.
    for (const auto &f : m_all) {
        int column = f->slot();
        if (f->kind() == FieldKind::Lookup)
            column += firstLookupColumn();
        else if (f->kind() == FieldKind::Calculated)
            column += firstCalculatedColumn();
        m_storeColumns[f->index()] = column;
    }
    return raw;
}

Field *FieldList::find(const QString &fieldName) const
{
    // In declaration order, so the first of several matching names wins.
    for (const auto &field : m_all)
        if (field->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

QVector<FieldType> FieldList::storeTypes() const
{
    QVector<FieldType> types;
    types.reserve(qsizetype(m_all.size()));
    // Must keep the kind order of add()'s offsets, or types would land on the wrong columns.
    for (const QVector<Field *> *kind : {&m_data, &m_lookups, &m_calculated})
        for (const Field *field : *kind)
            types.append(field->type());
    return types;
}
