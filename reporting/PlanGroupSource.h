#pragma once

#include "reporting/OneRowReportSource.h"

class Dataset;

// The group a semester plan is for, as a one-row report data source with the plan's fields
// "Grupa" (the group's name) and "Spec" (its specialty's name). A row of a stream names the
// stream's first group, also in the plan of another of its groups: the plan's heading takes the
// group of the plan's query (PlanQueries::groupOfSemesterPlan) instead, read from the tables as
// they are. While another query is in force, both are the current plan row's own values. The
// row is there while the plan has rows; reading it moves no cursor.
class PlanGroupSource : public OneRowReportSource
{
public:
    PlanGroupSource(QString name, Dataset *plan);

    int recordCount() const override;
    // Its two fields: 0 "Grupa", 1 "Spec".
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;

private:
    Dataset *m_plan;
};
