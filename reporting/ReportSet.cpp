/*
 * Builds a set of reports over one data module and connects each to its data sources, titles and
 * spreadsheet writer. All the wiring is done in the constructor, while most titles and all field
 * types are worked out by lambdas when they are asked for, so they follow the datasets' state at
 * that time. The lambdas refer to the module's tables and to sources owned by the set, so the
 * module must outlive the set and the reports must not be used after it is gone.
 */
#include "reporting/ReportSet.h"

#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "reporting/DatasetReportSource.h"
#include "reporting/DepartmentLoadReport.h"
#include "reporting/DistributedLoadReport.h"
#include "reporting/PlanGroupSource.h"
#include "reporting/PlanTeacherSource.h"
#include "reporting/ReportSheets.h"
#include "reporting/ReportTitles.h"
#include "reporting/TableReportSource.h"
#include "reporting/templates/IndividualPlanTemplate.h"
#include "reporting/templates/SemesterPlanTemplate.h"
#include "reporting/templates/TeacherCardTemplate.h"
#include "reporting/templates/TeachersListTemplate.h"
#include "reports/Report.h"

#include <QHash>

// The source names are also keys: the field types for the spreadsheets are found by them at the
// end of this constructor.
ReportSet::ReportSet(DataModule &module)
    : m_teachersSource(std::make_unique<DatasetReportSource>(QStringLiteral("frxDBPrepods"),
                                                             module.teachers.source)),
      m_planSource(std::make_unique<DatasetReportSource>(QStringLiteral("frxDBUch_plan"),
                                                         module.curriculum.source)),
      m_planTeacherSource(std::make_unique<PlanTeacherSource>(QStringLiteral("frxDBPlanPrepod"),
                                                              module.curriculum.dataset,
                                                              module.teachers.dataset)),
      m_planGroupSource(std::make_unique<PlanGroupSource>(QStringLiteral("frxDBPlanGroup"),
                                                          module.curriculum.dataset)),
      m_teacherCard(std::make_unique<Report>(teacherCardTemplate())),
      m_teachersList(std::make_unique<Report>(teachersListTemplate())),
      m_semesterPlan(std::make_unique<Report>(semesterPlanTemplate())),
      m_individualPlan(std::make_unique<Report>(individualPlanTemplate())),
      m_distributedLoad(std::make_unique<DistributedLoadReport>(module)),
      m_departmentLoad(std::make_unique<DepartmentLoadReport>(module))
{
    // The card and the list share one source over the teachers dataset, as the two plans below
    // share the one over the curriculum.
    m_teacherCard->addDataSource(m_teachersSource.get());
    m_teachersList->addDataSource(m_teachersSource.get());
    m_semesterPlan->addDataSource(m_planSource.get());
    m_semesterPlan->addDataSource(m_planGroupSource.get());
    // The teacher comes from the plan row's key and not from m_teachersSource, so the heading does
    // not depend on which teacher the teachers dataset stands on.
    m_individualPlan->addDataSource(m_planTeacherSource.get());
    m_individualPlan->addDataSource(m_planSource.get());

    // Each title names what the report's dataset stands on: the teacher of the card, the group
    // and semester of the plan (its rows are of one semester), the plan's teacher.
    // A title never stops a save: a value that cannot be read leaves the subject out.
    const auto text = [](const Field *field) {
        const Dataset *dataset = field->dataset();
        try {
            // A closed dataset, an empty one and a failed read all end in the same empty text,
            // which the title functions take as no subject.
            return dataset->isActive() && !dataset->isEmpty() ? field->asString() : QString();
        } catch (const DataError &) {
            return QString();
        }
    };
    // The lambdas below capture these references by reference, which binds them to the module's
    // own tables, so they stay valid after the constructor returns.
    const TeachersTable &teachers = module.teachers;
    const CurriculumTable &plan = module.curriculum;
    m_teacherCard->setTitleSource(
            [&teachers, text] { return ReportTitles::teacherCard(text(teachers.fullName)); });
    m_teachersList->setTitleSource([] { return ReportTitles::teachersList(); });
    // The group is captured as a plain pointer; m_planGroupSource keeps ownership.
    m_semesterPlan->setTitleSource([&plan, text, group = m_planGroupSource.get()] {
        QString groupName;
        try {
            // Taken from the group source and not from the plan row, since a row of a stream can
            // name another group. This read goes past the text helper, so it needs its own catch.
            groupName = group->displayText(group->fieldIndex(QStringLiteral("Grupa")));
        } catch (const DataError &) { }
        // Without a readable semester the empty text converts to 0.
        return ReportTitles::semesterPlan(groupName, text(plan.semester).toInt(),
                                          text(plan.yearName));
    });
    m_individualPlan->setTitleSource([&plan, text] {
        return ReportTitles::individualPlan(text(plan.teacherName), text(plan.yearName));
    });

    // Pages of several runs: the reports of several teachers or groups.
    m_teacherCard->setCollectionTitle(QStringLiteral("Карточки преподавателей"));
    m_teachersList->setCollectionTitle(ReportTitles::teachersList());
    m_semesterPlan->setCollectionTitle(QStringLiteral("Семестровые планы"));
    // A function and not a fixed text like the three above, because the year can change after the
    // set is built.
    m_individualPlan->setCollectionTitle(
            [&module] { return ReportTitles::individualPlans(module.yearName()); });

    // The spreadsheets type each value by the field it comes from.
    const QHash<QString, const Dataset *> datasets{{m_teachersSource->name(), teachers.dataset},
                                                   {m_planSource->name(), plan.dataset},
                                                   {m_planTeacherSource->name(), teachers.dataset}};
    // Pointers to sources owned by the two load reports, which the set keeps as members.
    const QList<const TableReportSource *> tables{
            &m_distributedLoad->linesSource(), &m_distributedLoad->teacherSource(),
            &m_departmentLoad->linesSource(), &m_departmentLoad->departmentSource()};
    // Captures both lists by value, as the locals end with the constructor. The in-memory tables
    // are searched first by source name, then the datasets.
    const ReportSheets::FieldTypes types
            = [datasets, tables](const QString &source,
                                 const QString &name) -> std::optional<FieldType> {
        for (const TableReportSource *table : tables)
            if (table->name() == source)
                return table->fieldType(name);
        const Dataset *dataset = datasets.value(source);
        const Field *field = dataset ? dataset->findField(name) : nullptr;
        // A source in neither list, such as frxDBPlanGroup, gives no type.
        return field ? std::optional<FieldType>(field->type()) : std::nullopt;
    };
    // Every report of the set gets the same writer, including the two held inside the load report
    // objects.
    for (Report *report :
         {m_teacherCard.get(), m_teachersList.get(), m_semesterPlan.get(), m_individualPlan.get(),
          &m_distributedLoad->report(), &m_departmentLoad->report()})
        report->setSpreadsheetWriter(
                [types](const Report &report, const QString &fileName, QString *error) {
                    // The report to write is the one passed in, so the lambda holds nothing but
                    // its own copy of the type lookup.
                    return ReportSheets::writeXlsx(report, types, fileName, error);
                });
}

// Defined here, where the types held by the unique_ptr members are complete and can be deleted.
ReportSet::~ReportSet() = default;
