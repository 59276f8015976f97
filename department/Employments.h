#pragma once

#include "department/LoadNorms.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Database;

// Teachers' employments and their load against the planned hours, one academic year at a time.
//
// What the reports and windows use:
//   Employments::read(db, year)          every employment of a year (table Stavki)
//   Employments::replace(db, t, y, list) a teacher's employments of a year, in one transaction
//   Employments::copy(db, from, to)      a year's employments into another (copy-year)
//   Workload::hoursPerRate(norms, post)  hours of a whole rate of a position
//   Workload::plannedHours(e, norms, post)
//   Workload::shares(db, year)           each curriculum row's total with its teacher and
//                                        employment, as the curriculum derives it
//   Workload::teacherLoad(...)           one teacher's sums: per employment, per semester, total
//   Workload::teacherLoads(db, year)     every teacher's of the year, by key
//   Workload::balance(total, planned, norms)  the difference and over / under / within
//
// A teacher holds in a year one or more employments, each of a kind: штатный, внутренний
// совместитель (совмещение), внешний совместитель with a rate from 0,25 to 1,5, or почасовик
// with hours instead. Each curriculum row counts to one employment of its teacher in the row's
// year: the one it names (Uch_plan.ID_stavki), else (none named, or one of another teacher or
// year) the teacher's first, the lowest key. A teacher without an employment in the year has no
// planned hours; the rows' hours are then the teacher's all the same.
//
// Planned hours of an employment = rate * hours per rate of the teacher's position in the year
// (LoadNorms: ассистент, преподаватель, ст. преподаватель, доцент, профессор, compared as whole
// texts; any other position the year's "Часов на ставку"); a почасовик's are its hours.
//
// The load is the sum of the rows' totals ("Итого", department/TeachingLoad.h), added in the
// order of the rows' keys: per employment and semester, per employment, per semester, in all.
// The difference is load - planned. The load is within the margins of the year when
//   planned * (100 - underloadPercent) <= load * 100 <= planned * (100 + overloadPercent),
// both bounds included; above is over-load, below under-load. Without planned hours there is no
// balance to tell (LoadStatus::NoPlan).

enum class EmploymentKind { Staff, InternalPartTime, ExternalPartTime, Hourly };

struct Employment
{
    qint64 id = 0; // 0: not stored yet
    qint64 teacherId = 0;
    qint64 yearId = 0;
    EmploymentKind kind = EmploymentKind::Staff;
    QString rate; // as typed, "0,5"; empty for a почасовик
    int hours = 0; // a почасовик's hours; 0 for the others

    bool operator==(const Employment &other) const = default;
};

namespace Employments {

inline constexpr double LowestRate = 0.25;
inline constexpr double HighestRate = 1.5;
inline constexpr int MostHours = 2000; // of a почасовик in a year

// As stored and shown: "Штатный", "Внутренний совместитель", "Внешний совместитель",
// "Почасовик", in the order of EmploymentKind.
QString kindText(EmploymentKind kind);
QStringList kindTexts();
std::optional<EmploymentKind> kindOf(const QString &text);

// The rate of an employment as a number; nothing for a почасовик or a rate that is not a number
// from LowestRate to HighestRate.
std::optional<double> rateOf(const Employment &employment);
// What is wrong with an employment, in Russian; empty when nothing.
QString check(const Employment &employment);

// The employments of a year, by teacher and then key. A stored kind the program does not know is
// read as штатный.
QList<Employment> read(Database &db, qint64 year);
QList<Employment> ofTeacher(Database &db, qint64 teacher, qint64 year);

// Makes the teacher's employments of the year these, in one transaction: those with a key are
// updated, those without are added, the stored ones not listed are deleted, and the curriculum
// rows that named a deleted one count to the teacher's first from then on. Every employment is
// checked first: DataError naming the first refused (its place in the list from 1), and nothing
// is written. Returns the list as stored, keys given.
QList<Employment> replace(Database &db, qint64 teacher, qint64 year,
                          const QList<Employment> &employments);

// Copies the employments of one year into another, each teacher's unless the teacher has one
// there already, in the caller's transaction. Returns the copies' keys by their source's key,
// for the curriculum rows copied with them.
QHash<qint64, qint64> copy(Database &db, qint64 from, qint64 to);

} // namespace Employments

enum class LoadStatus { NoPlan, Under, Within, Over };

struct LoadBalance
{
    double difference = 0; // load - planned
    LoadStatus status = LoadStatus::NoPlan;
};

// One curriculum row's part in its teacher's load.
struct LoadShare
{
    qint64 rowId = 0;
    qint64 teacherId = 0;
    QVariant employmentId; // as stored: null for the teacher's first
    int semester = 0;
    double hours = 0; // the row's "Итого"
};

struct EmploymentLoad
{
    Employment employment;
    double planned = 0;
    QMap<int, double> bySemester;
    double total = 0;
};

struct TeacherLoad
{
    qint64 teacherId = 0;
    QString position;
    QList<EmploymentLoad> employments; // by key
    double withoutEmployment = 0; // hours of rows while the teacher has no employment
    QMap<int, double> bySemester;
    double total = 0;
    double planned = 0;
    LoadBalance balance;
};

namespace Workload {

double hoursPerRate(const LoadNorms &norms, const QString &position);
double plannedHours(const Employment &employment, const LoadNorms &norms, const QString &position);
LoadBalance balance(double total, double planned, const LoadNorms &norms);

// The employment of a row: its own when it is one of these (the teacher's of the year), else
// the first of them; nothing when the list is empty.
const Employment *employmentOf(const QVariant &employmentId, const QList<Employment> &employments);

// The rows of a year with a teacher, by key, each with its "Итого" derived from its stored
// values, its stream and its year's norms exactly as the curriculum dataset derives it.
QList<LoadShare> shares(Database &db, qint64 year);

// A teacher's sums from their employments of a year and the rows' shares of that teacher
// (others are passed over).
TeacherLoad teacherLoad(qint64 teacher, const QString &position,
                        const QList<Employment> &employments, const QList<LoadShare> &shares,
                        const LoadNorms &norms);

// Every teacher with an employment or a row in the year, by key.
QMap<qint64, TeacherLoad> teacherLoads(Database &db, qint64 year);

// Hours as the lists show them: at most two decimals, a comma, no trailing zeros ("547,5").
QString hoursText(double hours);

// "перегрузка 45,5 ч", "недогрузка 120 ч", "в пределах нормы", "ставка не задана": what the
// lists say of a balance in words.
QString describe(const LoadBalance &balance);

} // namespace Workload
