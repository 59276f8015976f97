/*
 * Connects a control's handlers to one data source at a time. Each change of source drops the old
 * connections before making new ones, and the destructor uses the same path to disconnect.
 */
#include "controls/DataSourceSubscription.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

DataSourceSubscription::DataSourceSubscription(QObject *receiver, Handlers handlers)
    : m_receiver(receiver), m_handlers(std::move(handlers))
{ }

DataSourceSubscription::~DataSourceSubscription()
{
    setSource(nullptr);
}

bool DataSourceSubscription::setSource(DataSource *source)
{
    if (m_source == source)
        return false;
    // The stored connections are cut one by one, so other connections between the same source and
    // receiver are untouched.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (!source)
        return true;
    // An empty std::function tests false and gets no connection. The receiver is the connection's
    // context object, which ends the connection with its own life.
    const auto follow = [&](auto signal, const auto &handler) {
        if (handler)
            m_connections.append(QObject::connect(source, signal, m_receiver, handler));
    };
    follow(&DataSource::activeChanged, m_handlers.activeChanged);
    follow(&DataSource::dataSetChanged, m_handlers.dataSetChanged);
    follow(&DataSource::scrolled, m_handlers.scrolled);
    follow(&DataSource::recordChanged, m_handlers.recordChanged);
    follow(&DataSource::stateChanged, m_handlers.stateChanged);
    follow(&DataSource::updateRecordRequested, m_handlers.updateRecordRequested);
    follow(&DataSource::lookupsChanged, m_handlers.lookupsChanged);
    return true;
}

DataSource *DataSourceSubscription::source() const
{
    return m_source;
}

Dataset *DataSourceSubscription::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}
