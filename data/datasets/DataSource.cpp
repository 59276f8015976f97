/*
 * Passes one dataset's signals on to its controls, starts an edit when a control is about to
 * change a field, and has detail datasets present their rows anew when this one moves or changes.
 */
#include "data/datasets/DataSource.h"

#include "data/datasets/Dataset.h"

DataSource::DataSource(Dataset *dataset, const QString &name, QObject *parent)
    : QObject(parent), m_dataset(dataset)
{
    setObjectName(name);
    connect(dataset, &Dataset::activeChanged, this, &DataSource::activeChanged);
    connect(dataset, &Dataset::dataSetChanged, this, &DataSource::dataSetChanged);
    connect(dataset, &Dataset::scrolled, this, &DataSource::scrolled);
    connect(dataset, &Dataset::recordChanged, this, &DataSource::recordChanged);
    connect(dataset, &Dataset::stateChanged, this, &DataSource::stateChanged);
    connect(dataset, &Dataset::updateRecordRequested, this, &DataSource::updateRecordRequested);
    connect(dataset, &Dataset::lookupsChanged, this, &DataSource::lookupsChanged);
}

bool DataSource::edit()
{
    // The pointer is a QPointer and becomes null when the dataset is deleted before its source.
    if (!m_dataset || !m_dataset->isActive())
        return false;
    if (m_autoEdit && m_dataset->state() == DatasetState::Browse)
        m_dataset->edit();
    return m_dataset->isEditing();
}

void DataSource::linkDetail(Dataset *detail)
{
    // A second link would connect the signals twice and present the detail's rows twice for each
    // move.
    if (detail->masterSource() == this)
        return;
    detail->setMaster(this, m_dataset);
    // The source passes itself along, so a detail that has since moved to another master can
    // ignore this one.
    auto refresh = [this, detail] { detail->masterRowChanged(this, nullptr); };
    connect(this, &DataSource::scrolled, detail, refresh);
    connect(this, &DataSource::dataSetChanged, detail, refresh);
    connect(this, &DataSource::activeChanged, detail, refresh);
    connect(this, &DataSource::recordChanged, detail,
            [this, detail](Field *field) { detail->masterRowChanged(this, field); });
}
