/*
 * Fills two in-memory sources with one department's figures and runs the report template over
 * them. setDepartment() reads the teachers, has DepartmentLoad turn them into lines and LoadChart
 * into an image, and hands the results to the sources. The sources and the department's name are
 * shared by all runs, so they must be filled before each prepare; prepareDepartment() keeps that
 * order, and prepareAll() goes through it for the list of departments.
 */
#include "reporting/DepartmentLoadReport.h"

#include "data/datasets/Connection.h"
#include "data/datasets/LookupTable.h"
#include "department/DataModule.h"
#include "department/DepartmentQueries.h"
#include "reporting/DepartmentLoad.h"
#include "reporting/LoadChart.h"
#include "reporting/ReportRuns.h"
#include "reporting/ReportTitles.h"
#include "reporting/TableReportSource.h"
#include "reporting/templates/DepartmentLoadTemplate.h"
#include "reports/Report.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The order is a contract with lineValues(), which fills the cells by place: six columns for the
// teacher and the employment, one for each of the 18 kinds, then the total and the difference, 26
// in all.
QList<TableReportSource::Column> lineColumns()
{
    using enum FieldType;
    QList<TableReportSource::Column> columns{{u"Label"_s, Text},  {u"Position"_s, Text},
                                             {u"Degree"_s, Text}, {u"Kind"_s, Text},
                                             {u"Rate"_s, Float},  {u"Planned"_s, Float}};
    for (const DistributedLoad::Kind &kind : DistributedLoad::kinds())
        columns << TableReportSource::Column{QString::fromUtf16(kind.field), Float};
    columns << TableReportSource::Column{u"Total"_s, Float}
            << TableReportSource::Column{u"Difference"_s, Float};
    return columns;
}

// An unset value becomes an invalid QVariant, so that having no rate or no plan stays distinct
// from a zero.
QVariant optional(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantList lineValues(const DepartmentLoad::Line &line)
{
    QVariantList values{line.label, line.position,       line.degree,
                        line.kind,  optional(line.rate), optional(line.plannedHours)};
    // A kind without hours becomes an empty value, while the total below is passed on even when it
    // is zero.
    for (const double h : line.hours)
        values << (h == 0 ? QVariant() : QVariant(h));
    values << line.total << optional(line.difference);
    return values;
}

} // namespace

LoadChart::Chart DepartmentLoadReport::chartOf(const QList<DistributedLoad::Teacher> &teachers,
                                               const LoadNorms &norms)
{
    LoadChart::Chart chart;
    chart.title = u"Нагрузка преподавателей и плановая нагрузка, часов"_s;
    chart.over = norms.overloadPercent / 100;
    chart.under = norms.underloadPercent / 100;
    for (const DistributedLoad::Teacher &teacher : teachers) {
        double planned = 0;
        for (const DistributedLoad::Employment &employment : teacher.employments)
            planned += employment.plannedHours;
        // Sums the rows whatever employment they are under, so a teacher without an employment is
        // still charted, with a plan of 0.
        double load = 0;
        for (const DistributedLoad::Row &row : teacher.rows)
            load += DistributedLoad::total(row.hours);
        chart.entries << LoadChart::Entry{teacher.name, load, planned};
    }
    return chart;
}

DepartmentLoadReport::DepartmentLoadReport(DataModule &module)
    : m_module(module),
      m_lines(std::make_unique<TableReportSource>(
              QString::fromUtf16(DepartmentLoadSources::LinesSource), lineColumns())),
      m_department(std::make_unique<TableReportSource>(
              QString::fromUtf16(DepartmentLoadSources::DepartmentSource),
              QList<TableReportSource::Column>{{u"Year"_s},
                                               {u"Faculty"_s},
                                               {u"Department"_s},
                                               {u"LectureShares"_s},
                                               {u"Chart"_s}})),
      m_report(std::make_unique<Report>(departmentLoadTemplate()))
{
    // The report is given plain pointers, so the sources must live as long as it does; being
    // declared before it in the class, they are destroyed after it.
    m_report->addDataSource(m_lines.get());
    m_report->addDataSource(m_department.get());
    // The titles are worked out when the report asks for them, so they follow the current
    // department and year. The collection's title takes an empty department name, as it covers
    // several.
    m_report->setTitleSource(
            [this] { return ReportTitles::departmentLoad(m_departmentName, m_module.yearName()); });
    m_report->setCollectionTitle(
            [this] { return ReportTitles::departmentLoad(QString(), m_module.yearName()); });
}

// Defined here because unique_ptr needs the complete types, which the header only declares.
DepartmentLoadReport::~DepartmentLoadReport() = default;

void DepartmentLoadReport::setDepartment(qint64 department)
{
    Connection *connection = m_module.connection;
    LookupTable &departments = connection->lookupTable(u"Kafedri"_s);
    m_departmentName = departments.find(u"ID_kafedri"_s, department, u"Name_kafedri"_s).toString();
    const QString facultyName = DistributedLoad::facultyOfDepartment(connection, department);
    const QList<DistributedLoad::Teacher> teachers = DistributedLoad::read(
            m_module,
            DepartmentQueries::teachersOfYear(connection->database(), m_module.year(), department));
    // A single row, its cells in the order of the columns given in the constructor. Without
    // teachers the chart cell stays empty and no image is drawn.
    m_department->setRows(
            {{m_module.yearName(), facultyName, ReportTitles::ofDepartment(m_departmentName),
              DepartmentLoad::lectureSharesText(DepartmentLoad::lectureShares(teachers)),
              teachers.isEmpty() ? QVariant()
                                 : QVariant(LoadChart::image(
                                         chartOf(teachers, m_module.normsOf(m_module.year()))))}});
    QList<QVariantList> rows;
    for (const DepartmentLoad::Line &line : DepartmentLoad::lines(teachers))
        rows << lineValues(line);
    m_lines->setRows(rows);
}

bool DepartmentLoadReport::prepareDepartment(qint64 department, const ReportProgress &progress)
{
    setDepartment(department);
    return m_report->prepare(progress);
}

bool DepartmentLoadReport::prepareAll(const ReportProgress &progress)
{
    const QList<qint64> departments
            = DepartmentQueries::departments(m_module.connection->database());
    // The sources hold one department at a time, so each is loaded just before its own run. The
    // progress goes to prepareEach() and not to the single runs.
    return ReportRuns::prepareEach(
            *m_report, int(departments.size()),
            [&](int i) { prepareDepartment(departments.at(i)); }, progress);
}
