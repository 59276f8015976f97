/*
 * Gives a calculation handler typed access to one row: RowValues reads its data and lookup fields,
 * and CalculatedValues writes its calculated ones. Dataset::calculatedValues() builds the pair for
 * a row and passes both to the handler, so the cursor need not move. An access first checks that
 * the field belongs to the dataset and is of the right kind, and a wrong field is refused with a
 * DataError.
 */
#include "data/CalculatedFields.h"

#include "data/DataError.h"
#include "data/Dataset.h"
#include "data/RowStore.h"

RowValues::RowValues(const Dataset &dataset, int row, const RowStore *store, int storeRow)
    : m_dataset(dataset), m_row(row), m_store(store), m_storeRow(storeRow)
{ }

void RowValues::checkReadable(const Field *field) const
{
    // Reading a calculated field here would lead through Dataset::valueAt() back into the
    // calculation that is still running.
    if (field->dataset() != &m_dataset || field->kind() == FieldKind::Calculated)
        throw DataError(
                QStringLiteral("Поле «%1» нельзя прочитать при вычислении полей набора данных «%2»")
                        .arg(field->name(), m_dataset.name()));
}

QVariant RowValues::value(const Field *field) const
{
    checkReadable(field);
    return m_dataset.valueAt(m_row, field);
}

bool RowValues::isNull(const Field *field) const
{
    return !value(field).isValid();
}

QString RowValues::asString(const Field *field) const
{
    // m_storeRow is -1 for a row being edited or inserted: its values are not in the store yet, so
    // it takes the valueAt() path below.
    checkReadable(field);
    // A stored text is read from the row store without a QVariant, as Field::asString does.
    if (field->kind() == FieldKind::Data && field->type() == FieldType::Text && m_storeRow >= 0) {
        const int c = field->slot();
        return m_store->isNull(m_storeRow, c) ? QString()
                                              : m_store->text(m_store->textId(m_storeRow, c));
    }
    return field->asStringOf(m_dataset.valueAt(m_row, field));
}

double RowValues::asFloat(const Field *field) const
{
    // A null counts as 0.0; a handler that must tell it from a real zero asks isNull().
    const QVariant v = value(field);
    return v.isValid() ? v.toDouble() : 0.0;
}

qint64 RowValues::asInteger(const Field *field) const
{
    checkReadable(field);
    if (field->kind() == FieldKind::Data
        && (field->type() == FieldType::Integer || field->type() == FieldType::AutoNumber)
        && m_storeRow >= 0) {
        const int c = field->slot();
        return m_store->isNull(m_storeRow, c) ? 0 : m_store->integer(m_storeRow, c);
    }
    const QVariant v = m_dataset.valueAt(m_row, field);
    return v.isValid() ? v.toLongLong() : 0;
}

bool RowValues::asBoolean(const Field *field) const
{
    const QVariant v = value(field);
    return v.isValid() && v.toBool();
}

QDate RowValues::asDate(const Field *field) const
{
    return value(field).toDate();
}

CalculatedValues::CalculatedValues(const Dataset &dataset, QVector<QVariant> &values)
    : m_dataset(dataset), m_values(values)
{ }

int CalculatedValues::slotOf(const Field *field) const
{
    if (field->dataset() != &m_dataset || field->kind() != FieldKind::Calculated)
        throw DataError(QStringLiteral("Поле «%1» не вычисляется в наборе данных «%2»")
                                .arg(field->name(), m_dataset.name()));
    // The slot counts calculated fields alone and is the index into m_values, which the dataset
    // sizes to their number.
    return field->slot();
}

void CalculatedValues::setValue(const Field *field, const QVariant &value)
{
    const int slot = slotOf(field);
    m_values[slot] = field->coerce(value);
}

void CalculatedValues::setAsFloat(const Field *field, double value)
{
    const int slot = slotOf(field);
    // Already of a float field's type: nothing to convert.
    m_values[slot] = field->type() == FieldType::Float ? QVariant(value) : field->coerce(value);
}
