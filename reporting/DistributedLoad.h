#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

class Connection;
class DataModule;

// A teacher's distributed load in an academic year, as the department hands it in: every
// curriculum row of the teacher in the seventeen kinds of hours, each row in the employment it is
// done under, and the totals of the rows against the hours the employments plan.
//
// The year has two semesters: the autumn one holds the rows of odd semesters of study, the
// spring one those of even semesters. Beside the seventeen kinds a row has the students'
// independent work, which the curriculum's row total ("Итого", department/TeachingLoad.h)
// counts: the row's total is the sum of the eighteen, so that it is the total the teachers list
// and the curriculum window show. It counts in the column of its form of study, and a form the
// calculation does not know as extramural, as the consultations norm takes it.
//
// A row is done under the employment department/Employments.h gives it (the one it names, else
// the teacher's first); a teacher without an employment in the year has no planned hours.
namespace DistributedLoad {

// The seventeen kinds and the independent work, last.
inline constexpr int KindCount = 18;

// One kind of hours: its short title on the forms and the curriculum field that holds it.
struct Kind
{
    const char16_t *title; // "лек"
    const char16_t *field; // "Lekcii"
};
const std::array<Kind, KindCount> &kinds();

using Hours = std::array<double, KindCount>;

// One employment of the teacher in the year (department/Employments.h): its kind as the forms
// name it ("Штатный"), the rate (none for a почасовик) and the hours it plans.
struct Employment
{
    qint64 id = 0;
    QString kind{};
    std::optional<double> rate{};
    double plannedHours = 0;
};

struct Row
{
    int semester = 1; // of the year: 1 autumn, 2 spring
    QString discipline{};
    QString groups{}; // "ИС-21, ИС-22 (2 подгр.)"
    int students = 0;
    QString faculty{};
    QString studyForm{};
    int employment = 0; // its place among the teacher's employments; -1 without one
    Hours hours{};
};

struct Teacher
{
    qint64 id = 0;
    QString name{};
    QString position{};
    QString degree{};
    QString department{};
    QString faculty{};
    QString yearName{};
    // None when the teacher holds no employment in the year.
    QList<Employment> employments{};
    QList<Row> rows{};
};

double total(const Hours &hours);

// A printed line of the teacher's table.
struct Line
{
    enum class Type : quint8 {
        Semester, // the semester's heading
        Row,
        EmploymentTotal, // "Итого по ставке Штатный"
        SemesterTotal,
        YearEmploymentTotal,
        YearTotal,
        Planned, // the hours an employment plans, or all of them
        Difference // the year's hours less the planned ones
    };
    Type type = Type::Row;
    QString label{};
    QString groups{};
    QVariant students{};
    QString faculty{};
    Hours hours{};
    double total = 0;
    double fullTime = 0;
    double extramural = 0;
    double partTime = 0;
};

// The table: per semester with rows, its heading, its rows employment by employment (in the
// order of the employments), each employment's subtotal and the semester's total; then each
// employment's total of the year, the year's total, each employment's planned hours with the
// difference, and with several employments their sums. A semester without rows is left out; a
// teacher without rows gets the year's lines with zero hours. Without an employment the rows
// have the subtotal "Итого без ставки" and the planned hours say "ставка не задана", with no
// difference.
QList<Line> lines(const Teacher &teacher);

// The kind's text for the subtotal's label: "Итого по ставке Штатный (1 ст.)".
QString employmentTitle(const Employment &employment);

// The name of the department's faculty; empty for a null key or one that matches none.
QString facultyOfDepartment(Connection *connection, const QVariant &department);

// The teacher of the year the module works on, their rows read through the curriculum dataset
// (reopened on the teacher's rows and left so). DataError passes through.
Teacher read(DataModule &module, qint64 teacherId);
// The same for several teachers at once, in the order given, through one read of the year's
// rows (the curriculum dataset is reopened on all of them and left so).
QList<Teacher> read(DataModule &module, const QList<qint64> &teacherIds);

} // namespace DistributedLoad
