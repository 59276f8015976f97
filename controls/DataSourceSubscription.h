#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>

class DataSource;
class Dataset;
class Field;

// A control's subscription to the signals of one data source at a time (DataSource.h says when
// each is sent). The handlers are given once; setSource moves them from the source followed to
// another one. They run in the context of the receiver, so none runs after it is destroyed.
class DataSourceSubscription
{
public:
    // What the control does on each signal; a signal without a handler is not followed.
    struct Handlers
    {
        std::function<void()> activeChanged = {};
        std::function<void()> dataSetChanged = {};
        std::function<void()> scrolled = {};
        std::function<void(Field *)> recordChanged = {};
        std::function<void()> stateChanged = {};
        std::function<void()> updateRecordRequested = {};
        std::function<void()> lookupsChanged = {};
    };

    DataSourceSubscription(QObject *receiver, Handlers handlers);
    ~DataSourceSubscription();
    DataSourceSubscription(const DataSourceSubscription &) = delete;
    DataSourceSubscription &operator=(const DataSourceSubscription &) = delete;

    // Follows another data source, or none; false (and nothing done) when it is the one followed.
    bool setSource(DataSource *source);
    DataSource *source() const;
    Dataset *dataset() const; // null without a source

private:
    QObject *m_receiver;
    Handlers m_handlers;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
};
