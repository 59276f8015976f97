#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <forward_list>
#include <functional>

class Field;
class FieldList;
class FieldRecord;
class RowStore;

// What the calculated-fields hook reads: the stored and lookup values of the one row being
// calculated, which need not be the current row. Each accessor gives what the Field accessor of
// the same name gives while that row is the active record (a pending row's values while it is
// edited or inserted). Reading a calculated field or a field of another dataset throws DataError.
class RowValues
{
public:
    // Made over the fields of a dataset for one of its rows: a stored row of the row store,
    // whose values, its lookups included, are read from its cells...
    RowValues(const FieldList &fields, const RowStore &store, int storeRow);
    // ... or the pending row, whose values the dataset holds apart, read as its active record.
    RowValues(const FieldList &fields, const FieldRecord &pending);

    QVariant value(const Field *field) const;
    bool isNull(const Field *field) const;
    QString asString(const Field *field) const;
    // The same text without a copy, valid while this RowValues lives.
    const QString &text(const Field *field) const;
    double asFloat(const Field *field) const;
    qint64 asInteger(const Field *field) const;
    bool asBoolean(const Field *field) const;
    QDate asDate(const Field *field) const;

private:
    [[noreturn]] void refuse(const Field *field) const;
    void checkReadable(const Field *field) const;
    // The field's column in the store when the row's cells hold its value, else -1.
    int cellColumn(const Field *field) const;
    // A stored row's cell (RowStore::cell).
    bool cellOf(int column, quint64 *raw) const;

    const FieldList &m_fields;
    const FieldRecord *m_pending = nullptr;
    const RowStore *m_store = nullptr;
    int m_storeRow = -1;
    const quint64 *m_words = nullptr; // of the stored row when it is open in the store
    mutable std::forward_list<QString> m_texts; // made for text(): each stays where it is
};

// What the calculated-fields hook writes: the values of that row's calculated fields, each null
// until the hook sets it.
class CalculatedValues
{
public:
    // Made over the fields of a dataset and the row's values, one for each calculated field by
    // slot (a pending row's)...
    CalculatedValues(const FieldList &fields, QVector<QVariant> &values);
    // ... or over a stored row's cells, the calculated fields' from firstColumn on.
    CalculatedValues(const FieldList &fields, RowStore &store, int storeRow, int firstColumn);

    // Convert the value to the field's type as Field's setters of the same names do. Throw
    // DataError when the value does not convert or the field is not a calculated field of this
    // dataset.
    void setValue(const Field *field, const QVariant &value);
    void setAsFloat(const Field *field, double value);
    void setAsInteger(const Field *field, qint64 value);

private:
    [[noreturn]] void refuse(const Field *field) const;
    int slotOf(const Field *field) const;

    const FieldList &m_fields;
    QVector<QVariant> *m_values = nullptr;
    RowStore *m_store = nullptr;
    int m_storeRow = -1;
    quint64 *m_words = nullptr; // of the stored row, open in the store
    int m_firstColumn = 0;
};

// Fills a row's calculated fields from its other values. It runs whenever a calculated value is
// read and the row's calculation no longer holds, so it must be a function of `in` alone.
using CalculatedFieldsHook = std::function<void(const RowValues &in, CalculatedValues &out)>;
