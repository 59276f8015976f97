#include "reporting/ReportSet.h"

#include "data/DataModule.h"
#include "reporting/DatasetReportSource.h"
#include "reporting/PlanTeacherSource.h"
#include "reporting/templates/IndividualPlanTemplate.h"
#include "reporting/templates/SemesterPlanTemplate.h"
#include "reporting/templates/TeacherCardTemplate.h"
#include "reporting/templates/TeachersListTemplate.h"
#include "reports/Report.h"

ReportSet::ReportSet(DataModule &module)
    : m_teachersSource(std::make_unique<DatasetReportSource>(QStringLiteral("frxDBPrepods"),
                                                             module.teachers.source)),
      m_planSource(std::make_unique<DatasetReportSource>(QStringLiteral("frxDBUch_plan"),
                                                         module.curriculum.source)),
      m_planTeacherSource(std::make_unique<PlanTeacherSource>(QStringLiteral("frxDBPlanPrepod"),
                                                              module.curriculum.dataset,
                                                              module.teachers.dataset)),
      m_teacherCard(std::make_unique<Report>(teacherCardTemplate())),
      m_teachersList(std::make_unique<Report>(teachersListTemplate())),
      m_semesterPlan(std::make_unique<Report>(semesterPlanTemplate())),
      m_individualPlan(std::make_unique<Report>(individualPlanTemplate()))
{
    m_teacherCard->addDataSource(m_teachersSource.get());
    m_teachersList->addDataSource(m_teachersSource.get());
    m_semesterPlan->addDataSource(m_planSource.get());
    m_individualPlan->addDataSource(m_planTeacherSource.get());
    m_individualPlan->addDataSource(m_planSource.get());
}

ReportSet::~ReportSet() = default;
