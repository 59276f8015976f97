/*
 * Lets a report walk the rows of a dataset by passing its calls to the one the data source gives
 * at that moment, so the report moves that dataset's own cursor.
 */
#include "reporting/DatasetReportSource.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"

DatasetReportSource::DatasetReportSource(QString name, DataSource *source)
    : m_name(std::move(name)), m_source(source)
{ }

Dataset *DatasetReportSource::dataset() const
{
    return m_source->dataset();
}

void DatasetReportSource::openIfClosed()
{
    if (!dataset()->isActive())
        dataset()->open();
}

void DatasetReportSource::first()
{
    dataset()->first();
}

void DatasetReportSource::next()
{
    dataset()->next();
}

bool DatasetReportSource::eof() const
{
    // A closed dataset counts as ended, so a loop testing this first reads no row.
    return !dataset()->isActive() || dataset()->eof();
}

int DatasetReportSource::recordCount() const
{
    return dataset()->recordCount();
}

int DatasetReportSource::fieldIndex(const QString &field) const
{
    const Field *f = dataset()->findField(field);
    // Test for -1, an unknown name, before calling value() or displayText(), which use the index
    // unchecked.
    return f ? f->index() : -1;
}

QVariant DatasetReportSource::value(int field) const
{
    return dataset()->fields().at(size_t(field))->value();
}

QString DatasetReportSource::displayText(int field) const
{
    return dataset()->fields().at(size_t(field))->displayText();
}
