/*
 * Lets a calculation read the plain fields of one row and write its calculated ones, wherever the
 * row lives. RowValues reads from a row store or from a pending record, and CalculatedValues
 * writes to a row store or to a vector of values. Each access first checks that the field belongs
 * to the list and is of the right kind, and throws DataError otherwise. Fields whose type matches
 * the call mostly go straight to the stored words; the rest go through QVariant.
 */
#include "data/datasets/CalculatedFields.h"

#include "data/datasets/FieldList.h"
#include "data/datasets/RowStore.h"
#include "data/sql/DataError.h"

#include <cstring>

// The row's words are looked up once, here, and reused by each later read. When there are none,
// cellOf asks the store for the cell instead.
RowValues::RowValues(const FieldList &fields, const RowStore &store, int storeRow)
    : m_fields(fields), m_store(&store), m_storeRow(storeRow), m_words(store.openWords(storeRow))
{ }

RowValues::RowValues(const FieldList &fields, const FieldRecord &pending)
    : m_fields(fields), m_pending(&pending)
{ }

void RowValues::refuse(const Field *field) const
{
    throw DataError(
            QStringLiteral("Поле «%1» нельзя прочитать при вычислении полей набора данных «%2»")
                    .arg(field->name(), m_fields.owner()));
}

// Calculated fields are refused as well as foreign ones, so a calculation cannot read another's
// result through this class and does not depend on the order in which they are filled.
inline void RowValues::checkReadable(const Field *field) const
{
    if (!m_fields.owns(field) || field->kind() == FieldKind::Calculated)
        refuse(field);
}

// Gives the store column, or -1 for a pending record, which sends the caller down its QVariant
// path. The check runs in both cases, so callers need none of their own.
inline int RowValues::cellColumn(const Field *field) const
{
    checkReadable(field);
    return m_storeRow >= 0 ? m_fields.storeColumn(field) : -1;
}

inline bool RowValues::cellOf(int column, quint64 *raw) const
{
    // The first word is not a cell: column 0 is at index 1, column 3 at index 4. Callers use raw
    // only when the result is true, for a null cell has no meaningful content.
    if (m_words) {
        *raw = m_words[1 + column];
        return !RowStore::isNullIn(m_words, column);
    }
    return m_store->cell(m_storeRow, column, raw);
}

QVariant RowValues::value(const Field *field) const
{
    const int c = cellColumn(field);
    return c >= 0 ? m_store->value(m_storeRow, c) : m_pending->activeValue(field);
}

bool RowValues::isNull(const Field *field) const
{
    const int c = cellColumn(field);
    return c >= 0 ? m_store->isNull(m_storeRow, c) : !value(field).isValid();
}

QString RowValues::asString(const Field *field) const
{
    // A text or a Boolean is read from the row store without a QVariant.
    const int c = cellColumn(field);
    if (c >= 0 && field->type() == FieldType::Text)
        return m_store->isNull(m_storeRow, c) ? QString()
                                              : m_store->text(m_store->textId(m_storeRow, c));
    if (c >= 0 && field->type() == FieldType::Boolean)
        return m_store->isNull(m_storeRow, c)
                ? QString()
                : field->booleanText(m_store->raw(m_storeRow, c) != 0);
    return field->asStringOf(value(field));
}

// Returns a reference, so the string must outlive the call: a text or Boolean cell refers to a
// string that already exists elsewhere, anything else is made and kept in m_texts. Each such call
// adds an entry, even for the same field.
const QString &RowValues::text(const Field *field) const
{
    const int c = cellColumn(field);
    quint64 raw;
    if (c >= 0 && (field->type() == FieldType::Text || field->type() == FieldType::Boolean)) {
        // A null's text is empty, as asString gives it: nothing to keep.
        static const QString null;
        if (!cellOf(c, &raw))
            return null;
        return field->type() == FieldType::Text ? m_store->text(int(raw))
                                                : field->booleanText(raw != 0);
    }
    m_texts.push_front(asString(field));
    return m_texts.front();
}

// A null reads as 0.0, just as it reads as 0 in asInteger and false in asBoolean; only isNull
// tells it from a real zero.
double RowValues::asFloat(const Field *field) const
{
    const int c = cellColumn(field);
    if (c >= 0 && field->type() == FieldType::Float) {
        if (m_store->isNull(m_storeRow, c))
            return 0.0;
        const quint64 raw = m_store->raw(m_storeRow, c);
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    const QVariant v = value(field);
    return v.isValid() ? v.toDouble() : 0.0;
}

qint64 RowValues::asInteger(const Field *field) const
{
    const int c = cellColumn(field);
    if (c >= 0 && (field->type() == FieldType::Integer || field->type() == FieldType::AutoNumber)) {
        quint64 raw;
        return cellOf(c, &raw) ? qint64(raw) : 0;
    }
    const QVariant v = value(field);
    return v.isValid() ? v.toLongLong() : 0;
}

bool RowValues::asBoolean(const Field *field) const
{
    const int c = cellColumn(field);
    if (c >= 0 && field->type() == FieldType::Boolean) {
        quint64 raw;
        return cellOf(c, &raw) && raw != 0;
    }
    const QVariant v = value(field);
    return v.isValid() && v.toBool();
}

QDate RowValues::asDate(const Field *field) const
{
    return value(field).toDate();
}

CalculatedValues::CalculatedValues(const FieldList &fields, QVector<QVariant> &values)
    : m_fields(fields), m_values(&values)
{ }

CalculatedValues::CalculatedValues(const FieldList &fields, RowStore &store, int storeRow,
                                   int firstColumn)
    : m_fields(fields), m_store(&store), m_storeRow(storeRow), m_words(store.openRow(storeRow)),
      m_firstColumn(firstColumn)
{ }

void CalculatedValues::refuse(const Field *field) const
{
    throw DataError(QStringLiteral("Поле «%1» не вычисляется в наборе данных «%2»")
                            .arg(field->name(), m_fields.owner()));
}

// Slots number the calculated fields by themselves. The vector is indexed by the slot alone, the
// store by m_firstColumn + slot: with a first column of 10, slot 2 is store column 12.
inline int CalculatedValues::slotOf(const Field *field) const
{
    if (!m_fields.owns(field) || field->kind() != FieldKind::Calculated)
        refuse(field);
    return field->slot();
}

void CalculatedValues::setValue(const Field *field, const QVariant &value)
{
    const int slot = slotOf(field);
    // Coerced before either target is touched, so both receive a value in the form the field gives
    // it.
    const QVariant v = field->coerce(value);
    if (m_values)
        (*m_values)[slot] = v;
    else
        m_store->set(m_storeRow, m_firstColumn + slot, v);
}

void CalculatedValues::setAsFloat(const Field *field, double value)
{
    const int slot = slotOf(field);
    // Already of a float field's type: nothing to convert.
    if (m_words && field->type() == FieldType::Float) {
        quint64 raw;
        std::memcpy(&raw, &value, sizeof raw);
        RowStore::setRawIn(m_words, m_firstColumn + slot, raw);
        return;
    }
    // A field of another type needs the conversion whichever target is in use. Past this block the
    // field is a float one and the target is the vector, which takes the double as it is.
    if (field->type() != FieldType::Float) {
        const QVariant v = field->coerce(value);
        if (m_values)
            (*m_values)[slot] = v;
        else
            m_store->set(m_storeRow, m_firstColumn + slot, v);
        return;
    }
    (*m_values)[slot] = value;
}

// The direct write needs both a store and a value within the field's limits: with limits 0 and 10,
// 7 is written at once, while 11 goes to setValue, where coerce deals with it.
void CalculatedValues::setAsInteger(const Field *field, qint64 value)
{
    const int slot = slotOf(field);
    // An integer of an integer field's range: nothing to convert.
    if (m_store && (field->type() == FieldType::Integer || field->type() == FieldType::AutoNumber)
        && value >= field->minimum() && value <= field->maximum()) {
        // The cast keeps the bits of a negative number: -1 becomes a word of all ones, and the
        // cast back in asInteger gives -1 again.
        RowStore::setRawIn(m_words, m_firstColumn + slot, quint64(value));
        return;
    }
    setValue(field, value);
}
