/*
 * Turns one teacher's load into the rows of two in-memory tables and runs a report template over
 * them. setTeacher replaces the contents of both tables and the name the title uses;
 * prepareTeacher reads a teacher, fills the tables that way and appends a run. prepareAll repeats
 * this for the year's teachers through ReportRuns::prepareEach, so the tables and the name are
 * left on the last teacher read. Rows carry no column names, which ties lineColumns and lineValues
 * to one common order.
 */
#include "reporting/DistributedLoadReport.h"

#include "department/DataModule.h"
#include "department/DepartmentQueries.h"
#include "reporting/DistributedLoad.h"
#include "reporting/ReportRuns.h"
#include "reporting/ReportTitles.h"
#include "reporting/TableReportSource.h"
#include "reporting/templates/DistributedLoadTemplate.h"
#include "reports/Report.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The order must stay that of lineValues: four leading columns, one per kind of hours, then the
// four totals.
QList<TableReportSource::Column> lineColumns()
{
    using enum FieldType;
    QList<TableReportSource::Column> columns{{u"Label"_s, Text},
                                             {u"Groups"_s, Text},
                                             {u"Students"_s, Integer},
                                             {u"Faculty"_s, Text}};
    // A line's hours must hold one value per kind, in this order; one more or less would shift the
    // totals after them into the wrong columns.
    for (const DistributedLoad::Kind &kind : DistributedLoad::kinds())
        columns << TableReportSource::Column{QString::fromUtf16(kind.field), Float};
    columns << TableReportSource::Column{u"Total"_s, Float}
            << TableReportSource::Column{u"FullTime"_s, Float}
            << TableReportSource::Column{u"Extramural"_s, Float}
            << TableReportSource::Column{u"PartTime"_s, Float};
    return columns;
}

// Hours print where there are some: a zero cell stays empty, but a total of the year, the
// planned hours and the difference print even when they are zero.
QVariant hours(double value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

QVariantList lineValues(const DistributedLoad::Line &line)
{
    using Type = DistributedLoad::Line::Type;
    QVariantList values{line.label, line.groups, line.students, line.faculty};
    for (const double h : line.hours)
        values << hours(h);
    const bool alwaysTotal = line.type == Type::YearTotal || line.type == Type::Planned
            || line.type == Type::Difference;
    // A semester line leaves Total empty whatever its value. With a total of 0, a Planned line
    // still gives 0 and a line of a type not named here gives an empty cell.
    values << (line.type == Type::Semester ? QVariant()
                       : alwaysTotal       ? QVariant(line.total)
                                           : hours(line.total))
           << hours(line.fullTime) << hours(line.extramural) << hours(line.partTime);
    return values;
}

} // namespace

DistributedLoadReport::DistributedLoadReport(DataModule &module)
    : m_module(module),
      m_lines(std::make_unique<TableReportSource>(
              QString::fromUtf16(DistributedLoadSources::LinesSource), lineColumns())),
      m_teacher(std::make_unique<TableReportSource>(
              QString::fromUtf16(DistributedLoadSources::TeacherSource),
              QList<TableReportSource::Column>{{u"Year"_s},
                                               {u"Faculty"_s},
                                               {u"Department"_s},
                                               {u"Teacher"_s},
                                               {u"Position"_s},
                                               {u"Degree"_s}})),
      m_report(std::make_unique<Report>(distributedLoadTemplate()))
{
    // The report gets raw pointers to the two sources. They are declared before m_report in the
    // class, so they are destroyed after it.
    m_report->addDataSource(m_lines.get());
    m_report->addDataSource(m_teacher.get());
    // The title is built when it is asked for, so it follows m_teacherName as setTeacher changes
    // it.
    m_report->setTitleSource(
            [this] { return ReportTitles::distributedLoad(m_teacherName, m_module.yearName()); });
    m_report->setCollectionTitle(
            [this] { return ReportTitles::distributedLoads(m_module.yearName()); });
}

DistributedLoadReport::~DistributedLoadReport() = default;

void DistributedLoadReport::setTeacher(const DistributedLoad::Teacher &teacher)
{
    m_teacherName = teacher.name;
    // One row, its values in the order of the columns given in the constructor.
    m_teacher->setRows({{teacher.yearName, teacher.faculty, teacher.department, teacher.name,
                         teacher.position, teacher.degree}});
    QList<QVariantList> rows;
    for (const DistributedLoad::Line &line : DistributedLoad::lines(teacher))
        rows << lineValues(line);
    m_lines->setRows(rows);
}

bool DistributedLoadReport::prepareTeacher(qint64 teacherId, const ReportProgress &progress)
{
    // When the read throws, setTeacher has not begun and the sources still hold the previous
    // teacher.
    setTeacher(DistributedLoad::read(m_module, teacherId));
    return m_report->prepare(progress);
}

bool DistributedLoadReport::prepareAll(const ReportProgress &progress)
{
    const QList<qint64> teachers
            = DepartmentQueries::teachersOfYear(m_module.connection->database(), m_module.year());
    // Each teacher is prepared without a progress callback, so a cancel takes effect between two
    // teachers and not within one.
    return ReportRuns::prepareEach(
            *m_report, int(teachers.size()), [&](int i) { prepareTeacher(teachers.at(i)); },
            progress);
}
