#pragma once

#include "reporting/OneRowReportSource.h"

class Dataset;
class Field;

// The teacher of the current plan row as a one-row report data source: the fields of the
// teachers dataset (data and lookup fields) for the row of its table whose ID_prepoda is the
// current plan row's ID_prepoda. The row is read from the whole table, so it does not depend on
// the teachers dataset's query text or cursor, and reading it moves no cursor. A plan row without
// a teacher, or with a key that matches none, gives null values. Besides the teachers' fields it
// has "Kafedra_of": the teacher's department as a heading names it (ReportTitles::ofDepartment),
// empty without a teacher.
class PlanTeacherSource : public OneRowReportSource
{
public:
    PlanTeacherSource(QString name, Dataset *plan, Dataset *teachers);

    // One row, the current teacher.
    int recordCount() const override;
    // The teachers' fields by their places among the teachers dataset's fields, "Kafedra_of"
    // after them.
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;

private:
    QVariant teacherKey() const;
    QVariant valueOf(const Field &field, const QVariant &key) const;
    int departmentOfIndex() const;

    Dataset *m_plan;
    Dataset *m_teachers;
};
