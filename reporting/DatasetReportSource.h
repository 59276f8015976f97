#pragma once

#include "reports/ReportDataSource.h"

class DataSource;
class Dataset;

// A report data source over a dataset ("frxDBUch_plan" over curriculum.source): the engine walks
// the dataset's own cursor, so a report leaves it on its last row. It opens a closed dataset and
// never closes it.
class DatasetReportSource : public ReportDataSource
{
public:
    DatasetReportSource(QString name, DataSource *source);

    QString name() const override { return m_name; }
    void openIfClosed() override;
    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    // A field's place is its place among the dataset's fields (Field::index()).
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;

    Dataset *dataset() const;

private:
    QString m_name;
    DataSource *m_source;
};
