#pragma once

#include "controls/DataSourceSubscription.h"

#include <QObject>
#include <QString>
#include <QVariant>

class DataSource;
class Dataset;
class Field;

// The link between one data-aware control and one field of a data source's current record. It
// follows the data source's signals (also while the control's window is hidden) and tells the
// control when to show the field again and when to write its pending text.
//
// Contract:
//  - rowChanged: the current record is another one, or its values were replaced (open, close,
//    scroll, rows replaced, cancel of an edit);
//  - fieldChanged: the bound field of the current record was written (for a lookup or
//    calculated field: any field of the record, or a looked-into table);
//  - stateChanged: the dataset changed state (read-only-ness may differ);
//  - writeRequested: the dataset is about to post or settle: write pending text now.
// field() is null until both a data source and a field name are set and the dataset declares the
// field; controls then show nothing and refuse input.
class FieldBinding : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinding(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setFieldName(const QString &fieldName);
    QString fieldName() const { return m_fieldName; }

    Dataset *dataset() const;
    Field *field() const { return m_field; }

    // Whether the dataset is open and stands on a record (an inserted row counts).
    bool hasRecord() const;
    // Whether a change typed into the control may be written: a writable data field of an open
    // dataset (an empty dataset counts: its first edit appends a row).
    bool canModify() const;
    // The field's value in the current record; null without a record.
    QVariant value() const;

    // Auto-edit before the first change: puts a browsing dataset into Edit state. Returns whether
    // the dataset now accepts changes. Throws DataError when the dataset refuses.
    bool startEdit();

signals:
    void rowChanged();
    void fieldChanged();
    void stateChanged();
    void writeRequested();

private:
    void resolveField();
    void onRecordChanged(Field *field);
    void onLookupsChanged();

    DataSourceSubscription m_subscription;
    QString m_fieldName;
    Field *m_field = nullptr;
};
