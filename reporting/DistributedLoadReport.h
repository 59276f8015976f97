#pragma once

#include "reports/ReportEngine.h"

#include <memory>

class DataModule;
class Report;
class TableReportSource;
namespace DistributedLoad {
struct Teacher;
}

// The report "Индивидуальная распределенная нагрузка" over one data module: its template with
// the two in-memory sources it reads, filled with one teacher's lines before each run.
//
// The module must outlive the report.
class DistributedLoadReport
{
public:
    explicit DistributedLoadReport(DataModule &module);
    ~DistributedLoadReport();
    DistributedLoadReport(const DistributedLoadReport &) = delete;
    DistributedLoadReport &operator=(const DistributedLoadReport &) = delete;

    Report &report() const { return *m_report; }
    const TableReportSource &linesSource() const { return *m_lines; }
    const TableReportSource &teacherSource() const { return *m_teacher; }

    // The sources hold this teacher's lines and title (what the next run prints).
    void setTeacher(const DistributedLoad::Teacher &teacher);
    // Reads the teacher of the module's year (DistributedLoad::read) and prepares one run of
    // their load, appended to the report's pages; a teacher without rows gets the year's totals
    // and the difference. DataError passes through.
    bool prepareTeacher(qint64 teacherId, const ReportProgress &progress = {});
    // One run per teacher with curriculum rows or an employment in the year (by name, then by
    // key); false when progress cancels, the pages then as they were.
    bool prepareAll(const ReportProgress &progress = {});

private:
    DataModule &m_module;
    std::unique_ptr<TableReportSource> m_lines;
    std::unique_ptr<TableReportSource> m_teacher;
    std::unique_ptr<Report> m_report;
    QString m_teacherName;
};
