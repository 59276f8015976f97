/*
 * Sums the rows of teachers already read into the department's table and into one sentence on who
 * reads the lectures. Both results take the same teacher list and rely on the order of the kinds
 * of hours in DistributedLoad. The table is built in one pass: a row is added to its employment,
 * its semester and the year, the employment lines are written teacher by teacher, and the totals
 * follow once the pass is over.
 */
#include "reporting/DepartmentLoad.h"

#include "reports/ValueFormat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace DepartmentLoad {

namespace {

void add(DistributedLoad::Hours &into, const DistributedLoad::Hours &hours)
{
    for (size_t k = 0; k < into.size(); ++k)
        into[k] += hours[k];
}

// The place in Hours that the shares read. It has to follow the order of DistributedLoad::kinds():
// another kind put first there would be counted as lectures without any error.
int lecturesKind()
{
    return 0; // "лек" leads the kinds
}

// Scaling by 1000 before rounding and by 10 after it keeps one decimal: 50 of 160 gives 312.5,
// rounded to 313, so 31.3. The caller must rule out a zero whole.
QString percent(double part, double whole)
{
    return Reports::plainText(std::round(part * 1000.0 / whole) / 10.0) + u" %"_s;
}

} // namespace

LectureShares lectureShares(const QList<DistributedLoad::Teacher> &teachers)
{
    LectureShares shares;
    for (const DistributedLoad::Teacher &teacher : teachers) {
        double lectures = 0;
        for (const DistributedLoad::Row &row : teacher.rows)
            lectures += row.hours[size_t(lecturesKind())];
        // Counted whatever the degree, so the two shares may add up to less than the whole.
        shares.lectures += lectures;
        const QString degree = teacher.degree.trimmed();
        if (degree.startsWith(u"доктор", Qt::CaseInsensitive))
            shares.byDoctors += lectures;
        else if (degree.startsWith(u"кандидат", Qt::CaseInsensitive))
            shares.byCandidates += lectures;
    }
    return shares;
}

QString lectureSharesText(const LectureShares &shares)
{
    // Keeps percent() from dividing by zero.
    if (shares.lectures <= 0)
        return {};
    const auto share = [&](double hours) -> QString {
        return Reports::plainText(hours) + u" ч из "_s + Reports::plainText(shares.lectures)
                + u" ("_s + percent(hours, shares.lectures) + u')';
    };
    return u"Лекции, прочитанные докторами наук: "_s + share(shares.byDoctors)
            + u"; кандидатами наук: "_s + share(shares.byCandidates);
}

QList<Line> lines(const QList<DistributedLoad::Teacher> &teachers)
{
    QList<Line> out;
    std::array<DistributedLoad::Hours, 2> semesters{};
    std::array<bool, 2> semesterHasRows{false, false};
    DistributedLoad::Hours year{};
    double planned = 0;
    for (const DistributedLoad::Teacher &teacher : teachers) {
        // Rows without an employment in the last place.
        const int count = int(teacher.employments.size()) + 1;
        // With two employments there are three places: rows with employment 0 or 1 go to their
        // own, while -1, or 2 and above, goes to place 2.
        QList<DistributedLoad::Hours> byEmployment(count);
        for (const DistributedLoad::Row &row : teacher.rows) {
            const bool held = row.employment >= 0 && row.employment < count - 1;
            add(byEmployment[held ? row.employment : count - 1], row.hours);
            const size_t semester = row.semester == 2 ? 1 : 0;
            add(semesters[semester], row.hours);
            semesterHasRows[semester] = true;
            add(year, row.hours);
        }
        for (int e = 0; e < teacher.employments.size(); ++e) {
            const DistributedLoad::Employment &employment = teacher.employments.at(e);
            const double total = DistributedLoad::total(byEmployment.at(e));
            planned += employment.plannedHours;
            out << Line{.type = Line::Type::Employment,
                        .label = teacher.name,
                        .position = teacher.position,
                        .degree = teacher.degree,
                        .kind = employment.kind,
                        .rate = employment.rate,
                        .plannedHours = employment.plannedHours,
                        .hours = byEmployment.at(e),
                        .total = total,
                        .difference = total - employment.plannedHours};
        }
        // Planned hours and difference stay unset here, yet the hours are already in the
        // department's totals, so the year's difference counts them against no plan.
        if (teacher.employments.isEmpty())
            out << Line{.type = Line::Type::Employment,
                        .label = teacher.name,
                        .position = teacher.position,
                        .degree = teacher.degree,
                        .kind = u"ставка не задана"_s,
                        .hours = byEmployment.last(),
                        .total = DistributedLoad::total(byEmployment.last())};
    }
    for (size_t s = 0; s < semesters.size(); ++s) {
        // Decided by rows, not hours: a semester whose rows are all zero still gets its line.
        if (!semesterHasRows[s])
            continue;
        out << Line{.type = Line::Type::SemesterTotal,
                    .label = s == 0 ? u"Итого по кафедре, 1 семестр (осенний)"_s
                                    : u"Итого по кафедре, 2 семестр (весенний)"_s,
                    .hours = semesters[s],
                    .total = DistributedLoad::total(semesters[s])};
    }
    // Written even for an empty teacher list, then with zeros throughout.
    const double yearTotal = DistributedLoad::total(year);
    out << Line{.type = Line::Type::YearTotal,
                .label = u"Итого по кафедре за год"_s,
                .plannedHours = planned,
                .hours = year,
                .total = yearTotal,
                .difference = yearTotal - planned};
    return out;
}

} // namespace DepartmentLoad
