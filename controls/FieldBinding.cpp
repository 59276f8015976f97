#include "controls/FieldBinding.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

FieldBinding::FieldBinding(QObject *parent) : QObject(parent) { }

void FieldBinding::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::activeChanged, this, &FieldBinding::rowChanged);
        connect(source, &DataSource::dataSetChanged, this, &FieldBinding::rowChanged);
        connect(source, &DataSource::scrolled, this, &FieldBinding::rowChanged);
        connect(source, &DataSource::recordChanged, this, &FieldBinding::onRecordChanged);
        connect(source, &DataSource::stateChanged, this, &FieldBinding::stateChanged);
        connect(source, &DataSource::updateRecordRequested, this, &FieldBinding::writeRequested);
        connect(source, &DataSource::lookupsChanged, this, &FieldBinding::onLookupsChanged);
    }
    resolveField();
    emit rowChanged();
}

void FieldBinding::setFieldName(const QString &fieldName)
{
    if (m_fieldName == fieldName)
        return;
    m_fieldName = fieldName;
    resolveField();
    emit rowChanged();
}

DataSource *FieldBinding::dataSource() const
{
    return m_source;
}

Dataset *FieldBinding::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void FieldBinding::resolveField()
{
    Dataset *set = dataset();
    m_field = set && !m_fieldName.isEmpty() ? set->findField(m_fieldName) : nullptr;
}

bool FieldBinding::hasRecord() const
{
    const Dataset *set = dataset();
    return m_field && set && set->isActive() && set->recNo() >= 0;
}

bool FieldBinding::canModify() const
{
    const Dataset *set = dataset();
    return m_field && set && set->isActive() && !m_field->isReadOnly();
}

QVariant FieldBinding::value() const
{
    return hasRecord() ? m_field->value() : QVariant();
}

bool FieldBinding::startEdit()
{
    if (!canModify())
        return false;
    return m_source->edit();
}

void FieldBinding::onRecordChanged(Field *field)
{
    if (!field)
        emit rowChanged();
    else if (m_field && (field == m_field || m_field->kind() != FieldKind::Data))
        emit fieldChanged();
}

void FieldBinding::onLookupsChanged()
{
    if (m_field && m_field->kind() != FieldKind::Data)
        emit fieldChanged();
}
