#pragma once

#include <memory>

class DataModule;
class DatasetReportSource;
class DepartmentLoadReport;
class DistributedLoadReport;
class PlanGroupSource;
class PlanTeacherSource;
class Report;

// The program's reports over one data module: each template with the report data sources its
// expressions name ("frxDBPrepods", "frxDBUch_plan", "frxDBPlanPrepod"; the distributed load's
// own sources, which hold the lines computed for the teacher at hand). The sources walk the
// module's shared datasets, so a report prints whatever rows the dataset holds when it is
// prepared. Each showing (showReport) starts from no pages: a report holds the pages of its
// last request only.
//
// The module must outlive the set.
class ReportSet
{
public:
    explicit ReportSet(DataModule &module);
    ~ReportSet();
    ReportSet(const ReportSet &) = delete;
    ReportSet &operator=(const ReportSet &) = delete;

    Report &teacherCard() const { return *m_teacherCard; }
    Report &teachersList() const { return *m_teachersList; }
    Report &semesterPlan() const { return *m_semesterPlan; }
    Report &individualPlan() const { return *m_individualPlan; }
    // The reports of the distributed load: filled by their own objects before each run.
    DistributedLoadReport &distributedLoad() const { return *m_distributedLoad; }
    DepartmentLoadReport &departmentLoad() const { return *m_departmentLoad; }

    // The sources, for the benchmarks that walk them without a report.
    DatasetReportSource &planSource() const { return *m_planSource; }
    PlanTeacherSource &planTeacherSource() const { return *m_planTeacherSource; }

private:
    std::unique_ptr<DatasetReportSource> m_teachersSource;
    std::unique_ptr<DatasetReportSource> m_planSource;
    std::unique_ptr<PlanTeacherSource> m_planTeacherSource;
    std::unique_ptr<PlanGroupSource> m_planGroupSource;
    std::unique_ptr<Report> m_teacherCard;
    std::unique_ptr<Report> m_teachersList;
    std::unique_ptr<Report> m_semesterPlan;
    std::unique_ptr<Report> m_individualPlan;
    std::unique_ptr<DistributedLoadReport> m_distributedLoad;
    std::unique_ptr<DepartmentLoadReport> m_departmentLoad;
};
