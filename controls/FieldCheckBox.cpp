#include "controls/FieldCheckBox.h"

#include "controls/FieldBinding.h"
#include "controls/Guard.h"
#include "data/datasets/Field.h"

FieldCheckBox::FieldCheckBox(QWidget *parent) : FieldCheckBox(QString(), parent) { }

FieldCheckBox::FieldCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_binding(new FieldBinding(this))
{
    setTristate(true);
    connect(m_binding, &FieldBinding::rowChanged, this, &FieldCheckBox::showField);
    connect(m_binding, &FieldBinding::fieldChanged, this, &FieldCheckBox::showField);
    connect(m_binding, &FieldBinding::stateChanged, this, &FieldCheckBox::showField);
    showField();
}

void FieldCheckBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *FieldCheckBox::dataSource() const
{
    return m_binding->dataSource();
}

void FieldCheckBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString FieldCheckBox::dataField() const
{
    return m_binding->fieldName();
}

Field *FieldCheckBox::field() const
{
    return m_binding->field();
}

void FieldCheckBox::setNullMeansNo(bool nullMeansNo)
{
    m_nullMeansNo = nullMeansNo;
    showField();
}

void FieldCheckBox::showField()
{
    const QVariant value = m_binding->value();
    if (value.isValid())
        setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    else
        setCheckState(m_nullMeansNo && m_binding->hasRecord() ? Qt::Unchecked
                                                              : Qt::PartiallyChecked);
}

void FieldCheckBox::nextCheckState()
{
    // Unchecked and partially checked both give true, checked gives false.
    const bool tick = checkState() != Qt::Checked;
    Field *field = m_binding->field();
    runGuarded(this, [&] {
        if (field && m_binding->startEdit())
            field->setValue(tick);
    });
    // The base class method is not called, so the box changes only through showField(). When the
    // edit is refused or throws, this puts the box back to what the field holds.
    showField();
}
