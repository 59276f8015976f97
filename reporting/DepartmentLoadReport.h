#pragma once

#include "reports/ReportEngine.h"

#include <QList>
#include <QVariant>

#include <memory>

class DataModule;
struct LoadNorms;
class Report;
class TableReportSource;
namespace DistributedLoad {
struct Teacher;
}
namespace LoadChart {
struct Chart;
}

// The report "Распределение учебной нагрузки кафедры" over one data module: its template with
// the two in-memory sources it reads, filled with one department's lines before each run.
//
// The module must outlive the report.
class DepartmentLoadReport
{
public:
    explicit DepartmentLoadReport(DataModule &module);
    ~DepartmentLoadReport();
    DepartmentLoadReport(const DepartmentLoadReport &) = delete;
    DepartmentLoadReport &operator=(const DepartmentLoadReport &) = delete;

    Report &report() const { return *m_report; }
    const TableReportSource &linesSource() const { return *m_lines; }
    const TableReportSource &departmentSource() const { return *m_department; }

    // Reads every teacher of the department (by name) in the module's year and puts the
    // department's lines in the sources, for the next run. DataError passes through.
    void setDepartment(qint64 department);
    // One run of the department's summary appended to the report's pages.
    bool prepareDepartment(qint64 department, const ReportProgress &progress = {});
    // One run per department, by name.
    bool prepareAll(const ReportProgress &progress = {});

    // Each teacher's year total against the hours of all their employments, the band from the
    // year's allowed under- to over-load.
    static LoadChart::Chart chartOf(const QList<DistributedLoad::Teacher> &teachers,
                                    const LoadNorms &norms);

private:
    DataModule &m_module;
    std::unique_ptr<TableReportSource> m_lines;
    std::unique_ptr<TableReportSource> m_department;
    std::unique_ptr<Report> m_report;
    QString m_departmentName;
};
