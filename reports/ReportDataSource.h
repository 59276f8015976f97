#pragma once

#include <QString>
#include <QVariant>

// What the report engine needs of a report data source ("frxDBUch_plan"): a cursor to walk from
// the first row to the last, and the values of the current row. The engine never closes it.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual QString name() const = 0;
    // Opens the underlying dataset if it is closed.
    virtual void openIfClosed() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;
    // A field by name, as the place that value() and displayText() read it by; -1 when the
    // source has no such field. The engine looks each field up once a run and reads it by its
    // place for every row: a place stays valid as long as the source has the same fields.
    virtual int fieldIndex(const QString &field) const = 0;
    // The raw value of a field in the current row (int, double, QString, QDate, bool; invalid for
    // null), for expressions.
    virtual QVariant value(int field) const = 0;
    // The field's display text in the current row, for cells bound to the field.
    virtual QString displayText(int field) const = 0;
};
