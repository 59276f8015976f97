#pragma once

#include "reports/ReportDataSource.h"

class Dataset;

// The group a semester plan is for, as a one-row report data source with the plan's fields
// "Grupa" (the group's name) and "Spec" (its specialty's name). A row of a stream names the
// stream's first group, also in the plan of another of its groups: the plan's heading takes the
// group of the plan's query (PlanQueries::groupOfSemesterPlan) instead, read from the tables as
// they are. While another query is in force, both are the current plan row's own values. The
// row is there while the plan has rows; reading it moves no cursor.
class PlanGroupSource : public ReportDataSource
{
public:
    PlanGroupSource(QString name, Dataset *plan);

    QString name() const override { return m_name; }
    // The tables are read as they are; nothing to open.
    void openIfClosed() override;
    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    // Its two fields: 0 "Grupa", 1 "Spec".
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;

private:
    QString m_name;
    Dataset *m_plan;
    bool m_past = false;
};
