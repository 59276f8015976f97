/*
 * Reads teachers with their employments and curriculum rows, and lays one teacher out as a printed
 * table. Both read() overloads describe the teachers first, then open the curriculum dataset, then
 * let distribute() share its rows out. That order matters: distribute() needs the dataset open and
 * the employments listed, since a row keeps its employment as a place in that list. lines() works
 * on the finished Teacher alone, without the database. Hours are arrays indexed by the order of
 * kinds(), which ties the reading, the sums and the department's summary together.
 */
#include "reporting/DistributedLoad.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/LookupTable.h"
#include "department/DataModule.h"
#include "department/Employments.h"
#include "department/PlanQueries.h"
#include "department/TeachingLoad.h"
#include "reports/ValueFormat.h"

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace DistributedLoad {

const std::array<Kind, KindCount> &kinds()
{
    // The place in this list is the index into Hours; the department's summary takes place 0 for
    // lectures and builds its columns in this order. The number of entries must match KindCount:
    // with too few, the remaining ones would hold null pointers and still compile.
    static const std::array<Kind, KindCount> list{{
            {u"лек", u"Lekcii"},
            {u"прак", u"Praktika"},
            {u"лаб", u"Lab_rab"},
            {u"конс", u"Konsult"},
            {u"экз", u"Ekzamen"},
            {u"зач", u"Zachet"},
            {u"курсР", u"Kursovaya"},
            {u"курсП", u"KursProekt"},
            {u"ВКР", u"VKR"},
            {u"учПр", u"Uch_praktika"},
            {u"прПр", u"Proizv_praktika"},
            {u"ГЭК", u"GEK"},
            {u"РГР", u"Raschet"},
            {u"зачОц", u"ZachetOc"},
            {u"контр", u"KontrRabota"},
            {u"аспир", u"Aspirantura"},
            {u"маг", u"Magistratura"},
            {u"СРС", u"Samost_rab"},
    }};
    return list;
}

double total(const Hours &hours)
{
    // The 0.0 makes the sum run in double; an integer 0 would cut the fraction off at each step.
    return std::accumulate(hours.begin(), hours.end(), 0.0);
}

namespace {

void add(Hours &into, const Hours &hours)
{
    for (int k = 0; k < KindCount; ++k)
        into[size_t(k)] += hours[size_t(k)];
}

// The sums of some rows, as one line of a type.
struct Sum
{
    Hours hours{};
    double fullTime = 0;
    double extramural = 0;
    double partTime = 0;

    void add(const Row &row)
    {
        // Qualified because the members named add hide the namespace's function.
        DistributedLoad::add(hours, row.hours);
        const double rowTotal = total(row.hours);
        // The row's whole total goes into exactly one form, so the three forms together give the
        // total of the hours.
        if (row.studyForm == QStringView(StudyForms::FullTime))
            fullTime += rowTotal;
        else if (row.studyForm == QStringView(StudyForms::PartTime))
            partTime += rowTotal;
        else
            extramural += rowTotal;
    }
    void add(const Sum &other)
    {
        DistributedLoad::add(hours, other.hours);
        fullTime += other.fullTime;
        extramural += other.extramural;
        partTime += other.partTime;
    }
    // Groups, students and faculty stay empty, as a total has none; lines() fills them in for a
    // single row.
    Line line(Line::Type type, const QString &label) const
    {
        return Line{.type = type,
                    .label = label,
                    .hours = hours,
                    .total = total(hours),
                    .fullTime = fullTime,
                    .extramural = extramural,
                    .partTime = partTime};
    }
};

QString number(double value)
{
    return Reports::plainText(value);
}

QString semesterName(int semester)
{
    return semester == 1 ? u"1 семестр (осенний)"_s : u"2 семестр (весенний)"_s;
}

} // namespace

QString employmentTitle(const Employment &employment)
{
    // Without a rate the planned hours take its place in the brackets: 120 of them print as "(120
    // ч)".
    if (!employment.rate)
        return employment.kind + u" ("_s + number(employment.plannedHours) + u" ч)"_s;
    return employment.kind + u" ("_s + number(*employment.rate) + u" ст.)"_s;
}

QList<Line> lines(const Teacher &teacher)
{
    const QList<Employment> &employments = teacher.employments;
    // Rows without an employment take the last place, after the employments'.
    const int employmentCount = int(employments.size()) + 1;
    // With two employments, places 0 and 1 are theirs, and both -1 and 2 give place 2, so no index
    // runs past the lists below.
    const auto placeOf = [&](const Row &row) {
        return row.employment < 0 || row.employment >= employments.size() ? employmentCount - 1
                                                                          : row.employment;
    };
    QList<Line> out;
    QList<Sum> yearByEmployment(employmentCount);
    for (int semester = 1; semester <= 2; ++semester) {
        QList<Sum> byEmployment(employmentCount);
        QList<bool> hasRows(employmentCount, false);
        bool any = false;
        for (const Row &row : teacher.rows)
            any = any || row.semester == semester;
        if (!any)
            continue;
        out << Line{.type = Line::Type::Semester, .label = semesterName(semester)};
        for (int e = 0; e < employmentCount; ++e) {
            // Going through the rows once per employment groups them without sorting and keeps the
            // order they have in the teacher.
            for (const Row &row : teacher.rows) {
                if (row.semester != semester || placeOf(row) != e)
                    continue;
                Sum one;
                one.add(row);
                Line line = one.line(Line::Type::Row, row.discipline);
                line.groups = row.groups;
                line.students = row.students;
                line.faculty = row.faculty;
                out << line;
                byEmployment[e].add(row);
                hasRows[e] = true;
            }
            // Decided by rows, not hours, so an employment whose rows are all zero still gets its
            // subtotal.
            if (hasRows.at(e))
                out << byEmployment.at(e).line(Line::Type::EmploymentTotal,
                                               e < employments.size() ? u"Итого по ставке "_s
                                                               + employmentTitle(employments.at(e))
                                                                      : u"Итого без ставки"_s);
        }
        // The semester and the year are summed from the employments' sums, so a row is counted
        // once at each level.
        Sum semesterSum;
        for (int e = 0; e < employmentCount; ++e) {
            semesterSum.add(byEmployment.at(e));
            yearByEmployment[e].add(byEmployment.at(e));
        }
        out << semesterSum.line(Line::Type::SemesterTotal, u"Итого за "_s + semesterName(semester));
    }

    Sum year;
    for (int e = 0; e < employmentCount; ++e) {
        year.add(yearByEmployment.at(e));
        // A single employment needs no line of its own beside the year's total. The place for rows
        // without an employment gets no line here either, but it does count in the year.
        if (employments.size() > 1 && e < employments.size())
            out << yearByEmployment.at(e).line(Line::Type::YearEmploymentTotal,
                                               u"Итого за год по ставке "_s
                                                       + employmentTitle(employments.at(e)));
    }
    out << year.line(Line::Type::YearTotal, u"Итого за год"_s);

    const auto plain = [](Line::Type type, const QString &label, double value) {
        return Line{.type = type, .label = label, .total = value};
    };
    // Two employments planning 900 and 300 hours, with 950 and 280 done, give the differences 50
    // and -20, then 1200 planned in all and a last difference of 1230 - 1200 = 30.
    double planned = 0;
    for (int e = 0; e < employments.size(); ++e) {
        const Employment &employment = employments.at(e);
        planned += employment.plannedHours;
        const QString title = employmentTitle(employment);
        out << plain(Line::Type::Planned, u"Плановая нагрузка по ставке "_s + title,
                     employment.plannedHours);
        if (employments.size() > 1)
            out << plain(Line::Type::Difference, u"Разница по ставке "_s + title,
                         total(yearByEmployment.at(e).hours) - employment.plannedHours);
    }
    // Returns before the differences, as there is no plan to compare with.
    if (employments.isEmpty()) {
        out << plain(Line::Type::Planned, u"Плановая нагрузка: ставка не задана"_s, 0);
        return out;
    }
    if (employments.size() > 1)
        out << plain(Line::Type::Planned, u"Плановая нагрузка всего"_s, planned);
    out << plain(Line::Type::Difference, u"Разница с плановой нагрузкой"_s,
                 total(year.hours) - planned);
    return out;
}

namespace {

QVariant lookUp(Connection *connection, const QString &table, const QString &keyColumn,
                const QVariant &key, const QString &result)
{
    // A missing key ends the chain here, which lets callers pass the result of one lookup straight
    // on to the next.
    if (!key.isValid() || key.isNull())
        return {};
    return connection->lookupTable(table).find(keyColumn, key, result);
}

} // namespace

QString facultyOfDepartment(Connection *connection, const QVariant &department)
{
    const QVariant faculty
            = lookUp(connection, u"Kafedri"_s, u"ID_kafedri"_s, department, u"ID_fakulteta"_s);
    return lookUp(connection, u"Fakultets"_s, u"ID_fakulteta"_s, faculty, u"Name_fakulteta"_s)
            .toString();
}

namespace {

// Who the teacher is and what they hold, without their rows.
Teacher describe(DataModule &module, qint64 teacherId)
{
    Connection *connection = module.connection;
    Teacher teacher;
    teacher.id = teacherId;
    teacher.yearName = module.yearName();
    const auto ofTeacher = [&](const QString &column) {
        return lookUp(connection, u"Prepods"_s, u"ID_prepoda"_s, teacherId, column);
    };
    teacher.name = ofTeacher(u"FIO"_s).toString();
    teacher.position = ofTeacher(u"Doljnost"_s).toString();
    teacher.degree = ofTeacher(u"Uch_stepen"_s).toString();
    const QVariant department = ofTeacher(u"ID_kafedri"_s);
    teacher.department
            = lookUp(connection, u"Kafedri"_s, u"ID_kafedri"_s, department, u"Name_kafedri"_s)
                      .toString();
    teacher.faculty = facultyOfDepartment(connection, department);
    const LoadNorms norms = module.normsOf(module.year());
    // The leading colons pick the stored employment over this namespace's struct of the same name.
    // The position has to be read before this loop, since plannedHours() takes it.
    for (const ::Employment &employment :
         Employments::ofTeacher(connection->database(), teacherId, module.year().toLongLong())) {
        teacher.employments << Employment{
                .id = employment.id,
                .kind = Employments::kindText(employment.kind),
                .rate = Employments::rateOf(employment),
                .plannedHours = Workload::plannedHours(employment, norms, teacher.position)};
    }
    return teacher;
}

// The rows the curriculum dataset holds, each to its teacher among these (by key); rows of other
// teachers are left out. The forms list them by discipline.
void distribute(DataModule &module, QList<Teacher> &teachers)
{
    // The pointers go into the list itself, so it must not grow or shrink until the rows are
    // shared out. A key listed twice keeps only its last pointer, and the rows go there.
    QHash<qint64, Teacher *> byKey;
    for (Teacher &teacher : teachers)
        byKey.insert(teacher.id, &teacher);
    // The employment each row names, as stored.
    QHash<qint64, QVariant> employmentOfRow;
    for (const LoadShare &share :
         Workload::shares(module.connection->database(), module.year().toLongLong()))
        employmentOfRow.insert(share.rowId, share.employmentId);
    Connection *connection = module.connection;
    const CurriculumTable &plan = module.curriculum;
    const Dataset *rows = plan.dataset;
    QList<const Field *> fields;
    // Looked up once, in the order of kinds(), so that place k here is also place k in Hours.
    for (const Kind &kind : kinds())
        fields << rows->fieldByName(QString::fromUtf16(kind.field));
    for (int r = 0; r < rows->rowCount(); ++r) {
        Teacher *teacher = byKey.value(rows->valueAt(r, plan.teacherId).toLongLong());
        if (!teacher)
            continue;
        Row row;
        // The employment the row names, else the teacher's first.
        row.employment = teacher->employments.isEmpty() ? -1 : 0;
        // With employments 7 and 9, a row naming 9 gets place 1; one that names nothing, or a key
        // not in the list, stays at 0.
        const QVariant named = employmentOfRow.value(rows->valueAt(r, plan.id).toLongLong());
        for (qsizetype e = 0; e < teacher->employments.size(); ++e)
            if (!named.isNull() && teacher->employments.at(e).id == named.toLongLong())
                row.employment = int(e);
        // Semester 5 of study falls in the autumn and 6 in the spring; an empty value reads as 0
        // and so goes to the spring.
        row.semester = rows->valueAt(r, plan.semester).toInt() % 2 == 0 ? 2 : 1;
        row.discipline = rows->valueAt(r, plan.disciplineName).toString();
        // The stream's groups come first; the row's own group is used only when they are empty.
        QString groups = rows->valueAt(r, plan.streamGroups).toString();
        if (groups.isEmpty())
            groups = rows->valueAt(r, plan.groupName).toString();
        if (const int subgroups = rows->valueAt(r, plan.subgroups).toInt(); subgroups > 0)
            groups += u" ("_s + QString::number(subgroups) + u" подгр.)"_s;
        row.groups = groups;
        row.students = rows->valueAt(r, plan.streamStudents).toInt();
        // Found through the department of the row's specialty, so this is the faculty being taught
        // and may differ from the teacher's own.
        const QVariant departmentOfRow
                = lookUp(connection, u"Specials"_s, u"ID_spec"_s,
                         rows->valueAt(r, plan.specialtyId), u"ID_kafedri"_s);
        row.faculty = facultyOfDepartment(connection, departmentOfRow);
        row.studyForm = rows->valueAt(r, plan.studyForm).toString();
        for (int k = 0; k < KindCount; ++k)
            row.hours[size_t(k)] = rows->valueAt(r, fields.at(k)).toDouble();
        teacher->rows << row;
    }
    // One order for the whole year is enough, as lines() picks out the semesters itself. Rows
    // equal in discipline and groups keep the dataset's order.
    for (Teacher &teacher : teachers) {
        std::stable_sort(teacher.rows.begin(), teacher.rows.end(), [](const Row &a, const Row &b) {
            const int byName = QString::localeAwareCompare(a.discipline, b.discipline);
            return byName != 0 ? byName < 0 : a.groups < b.groups;
        });
    }
}

} // namespace

Teacher read(DataModule &module, qint64 teacherId)
{
    // A list of one, so that a single teacher goes through the same distribution as several.
    QList<Teacher> teachers{describe(module, teacherId)};
    PlanQueries::openTeacher(module.curriculum.dataset, teacherId);
    distribute(module, teachers);
    return teachers.first();
}

QList<Teacher> read(DataModule &module, const QList<qint64> &teacherIds)
{
    QList<Teacher> teachers;
    for (const qint64 id : teacherIds)
        teachers << describe(module, id);
    // Opened once after the loop rather than once per teacher; distribute() then skips the rows of
    // teachers not asked for.
    PlanQueries::openAll(module.curriculum.dataset);
    distribute(module, teachers);
    return teachers;
}

} // namespace DistributedLoad
