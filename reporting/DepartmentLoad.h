#pragma once

#include "reporting/DistributedLoad.h"

#include <QList>
#include <QString>

// The department's summary of the distributed load in a year: a line per teacher and
// employment with the year's hours of the rows done under it, the department's totals per
// semester and for the year, and the share of the lectures read by doctors and by candidates of
// science (a teacher's degree as the card holds it, "Доктор …" or "Кандидат …", in any case).
namespace DepartmentLoad {

struct Line
{
    enum class Type : quint8 { Employment, SemesterTotal, YearTotal };
    Type type = Type::Employment;
    QString label{}; // the teacher, or what the total is
    QString position{};
    QString degree{};
    QString kind{};
    std::optional<double> rate{};
    std::optional<double> plannedHours{};
    DistributedLoad::Hours hours{};
    double total = 0;
    std::optional<double> difference{};
};

// The teachers in the order given, each employment in its order (a teacher without one: a line
// "ставка не задана" with no plan and no difference); then the totals of the two semesters (those
// with rows) and of the year.
QList<Line> lines(const QList<DistributedLoad::Teacher> &teachers);

// The lectures read by doctors and candidates of science, of all the lectures.
struct LectureShares
{
    double lectures = 0;
    double byDoctors = 0;
    double byCandidates = 0;
};
LectureShares lectureShares(const QList<DistributedLoad::Teacher> &teachers);
// "Доля лекций докторов наук: 138 ч из 508 (27,2 %); кандидатов наук: …"; empty without lectures.
QString lectureSharesText(const LectureShares &shares);

} // namespace DepartmentLoad
