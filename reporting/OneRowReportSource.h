#pragma once

#include "reports/ReportDataSource.h"

// A report data source with at most one row, read from the tables as they are: the cursor is
// only "on the row" or "past it", so reading moves no dataset's cursor and there is nothing to
// open. A subclass says whether the row is there (recordCount() 0 or 1) and gives its values.
class OneRowReportSource : public ReportDataSource
{
public:
    explicit OneRowReportSource(QString name) : m_name(std::move(name)) { }

    QString name() const override { return m_name; }
    void openIfClosed() override { }
    // first() moves onto the row, next() past it.
    void first() override { m_past = false; }
    void next() override { m_past = true; }
    bool eof() const override { return m_past || recordCount() == 0; }

private:
    QString m_name;
    bool m_past = false;
};
