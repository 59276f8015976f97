/*
 * A check box that shows and edits one field through its FieldBinding. The binding's row, field
 * and state signals all lead to showField(), which sets the mark from the field's value. A click
 * goes the other way: nextCheckState() writes to the field and then draws the box from it again.
 */
#include "controls/DBCheckBox.h"

#include "common/Guard.h"
#include "controls/FieldBinding.h"
#include "data/Field.h"

DBCheckBox::DBCheckBox(QWidget *parent) : DBCheckBox(QString(), parent) { }

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_binding(new FieldBinding(this))
{
    setTristate(true);
    connect(m_binding, &FieldBinding::rowChanged, this, &DBCheckBox::showField);
    connect(m_binding, &FieldBinding::fieldChanged, this, &DBCheckBox::showField);
    connect(m_binding, &FieldBinding::stateChanged, this, &DBCheckBox::showField);
    showField();
}

void DBCheckBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *DBCheckBox::dataSource() const
{
    return m_binding->dataSource();
}

void DBCheckBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString DBCheckBox::dataField() const
{
    return m_binding->fieldName();
}

Field *DBCheckBox::field() const
{
    return m_binding->field();
}

void DBCheckBox::showField()
{
    const QVariant value = m_binding->value();
    setCheckState(!value.isValid() ? Qt::PartiallyChecked
                                   : (value.toBool() ? Qt::Checked : Qt::Unchecked));
}

// Replaces Qt's own cycle of three states: an unchecked or partial box writes true and a checked
// one false, so a click never writes null. The new value is worked out before startEdit(), whose
// signals may redraw the box.
void DBCheckBox::nextCheckState()
{
    const bool tick = checkState() != Qt::Checked;
    Field *field = m_binding->field();
    runGuarded(this, [&] {
        if (field && m_binding->startEdit())
            field->setValue(tick);
    });
    // Runs whether or not the write went through, so a refused edit brings back the field's own
    // mark.
    showField();
}
