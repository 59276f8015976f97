#include "controls/FieldBinding.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

FieldBinding::FieldBinding(QObject *parent)
    : QObject(parent),
      m_subscription(this,
                     {.activeChanged = [this] { emit rowChanged(); },
                      .dataSetChanged = [this] { emit rowChanged(); },
                      .scrolled = [this] { emit rowChanged(); },
                      .recordChanged = [this](Field *field) { onRecordChanged(field); },
                      .stateChanged = [this] { emit stateChanged(); },
                      .updateRecordRequested = [this] { emit writeRequested(); },
                      .lookupsChanged = [this] { onLookupsChanged(); }})
{ }

void FieldBinding::setDataSource(DataSource *source)
{
    if (!m_subscription.setSource(source))
        return;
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
    return m_subscription.source();
}

Dataset *FieldBinding::dataset() const
{
    return m_subscription.dataset();
}

void FieldBinding::resolveField()
{
    Dataset *set = dataset();
    m_field = set && !m_fieldName.isEmpty() ? set->findField(m_fieldName) : nullptr;
}

bool FieldBinding::hasRecord() const
{
    const Dataset *set = dataset();
    // An open dataset with a negative recNo() counts as having no record, so value() returns an
    // invalid QVariant.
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
    return m_subscription.source()->edit();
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
