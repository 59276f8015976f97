#include "department/PlanQueries.h"

#include "data/datasets/Dataset.h"
#include "data/sql/Database.h"
#include "text/Plural.h"

namespace PlanQueries {

namespace {

QStringList allRows()
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
            QStringLiteral("WHERE ID_year = :ID_year")};
}

QString yearParameter()
{
    return QString::fromUtf16(YearParameter);
}

// The rows of the year that a more telling condition picks (a group's, a teacher's). Every row
// of the year passes the year's condition, so its index would have the database read the whole
// year for each plan, and a file keeps no statistics that would tell it so: the unary + keeps
// the year's index out of the plan (SQLite and PostgreSQL alike), and the index of the other
// condition's column finds the rows.
QString ofTheYearWhere(const QString &condition)
{
    return QStringLiteral("WHERE +ID_year = :ID_year AND ") + condition;
}

// Closes the plan and gives it a query text with no parameters but its year.
void replaceQuery(Dataset *plan, const QStringList &sql)
{
    const QVariant year = plan->paramValue(yearParameter());
    plan->close();
    plan->setSql(sql);
    plan->clearParams();
    plan->setParamValue(yearParameter(), year);
}

} // namespace

void setAll(Dataset *plan)
{
    replaceQuery(plan, allRows());
}

void openAll(Dataset *plan)
{
    setAll(plan);
    plan->open();
}

void showAll(Dataset *plan)
{
    if (plan->isActive() && !plan->isEditing() && !plan->isFiltered() && plan->sql() == allRows()
        && plan->holdsWhatItWouldRead())
        return;
    openAll(plan);
}

namespace {

QStringList groupSemesterRows()
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
            ofTheYearWhere(QStringLiteral(
                    "Semestr = :Semestr AND (ID_grupi = :ID_grupi OR ID IN (SELECT ID_plan "
                    "FROM Uch_plan_grups WHERE ID_grupi = :Stream_group))"))};
}

} // namespace

void openGroupSemester(Dataset *plan, int semester, const QVariant &group)
{
    replaceQuery(plan, groupSemesterRows());
    plan->setParamValue(QStringLiteral("Semestr"), semester);
    plan->setParamValue(QStringLiteral("ID_grupi"), group);
    plan->setParamValue(QStringLiteral("Stream_group"), group);
    plan->open();
}

QVariant groupOfSemesterPlan(const Dataset *plan)
{
    return plan->sql() == groupSemesterRows() ? plan->paramValue(QStringLiteral("ID_grupi"))
                                              : QVariant();
}

void openTeacher(Dataset *plan, const QVariant &teacher)
{
    replaceQuery(plan,
                 {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
                  ofTheYearWhere(QStringLiteral("ID_prepoda = :ID_prepoda"))});
    plan->setParamValue(QStringLiteral("ID_prepoda"), teacher);
    plan->open();
}

QList<qint64> teachersWithRows(Database &db, const QVariant &year)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT u.ID_prepoda FROM Uch_plan u"
                           " JOIN Prepods p ON p.ID_prepoda = u.ID_prepoda"
                           " WHERE u.ID_year = :year"
                           " GROUP BY u.ID_prepoda, p.FIO ORDER BY p.FIO, u.ID_prepoda"));
    query->bind(QStringLiteral("year"), year);
    QList<qint64> teachers;
    while (query->step())
        teachers << query->int64(0);
    return teachers;
}

QList<std::pair<int, qint64>> unassignedBySemester(Database &db, const QVariant &year)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT COALESCE(Semestr, 0), COUNT(*) FROM Uch_plan"
                           " WHERE ID_year = :year AND ID_prepoda IS NULL"
                           " GROUP BY COALESCE(Semestr, 0) ORDER BY COALESCE(Semestr, 0)"));
    query->bind(QStringLiteral("year"), year);
    QList<std::pair<int, qint64>> counts;
    while (query->step())
        counts.append({int(query->int64(0)), query->int64(1)});
    return counts;
}

QString describeUnassigned(const QList<std::pair<int, qint64>> &counts)
{
    QStringList parts;
    for (const auto &[semester, rows] : counts)
        parts.append((semester > 0 ? QStringLiteral("%1 сем.").arg(semester)
                                   : QStringLiteral("без семестра"))
                     + QStringLiteral(" — ") + countOf(rows, u"строка", u"строки", u"строк"));
    return QStringLiteral("Без преподавателя: ")
            + (parts.isEmpty() ? QStringLiteral("нет строк") : parts.join(QStringLiteral(", ")));
}

namespace {

QList<Named> named(Database &db, const QString &sql)
{
    const std::unique_ptr<Query> query = db.prepare(sql);
    QList<Named> rows;
    while (query->step())
        rows.append({query->int64(0), query->isNull(1) ? QString() : query->text(1)});
    return rows;
}

} // namespace

QList<Named> groupsByName(Database &db)
{
    return named(
            db,
            QStringLiteral("SELECT ID_grupi, Name_grupi FROM Grups ORDER BY Name_grupi, ID_grupi"));
}

QList<Named> teachersByName(Database &db)
{
    return named(db,
                 QStringLiteral("SELECT ID_prepoda, FIO FROM Prepods ORDER BY FIO, ID_prepoda"));
}

bool groupExists(Database &db, int group)
{
    const std::unique_ptr<Query> query
            = db.prepare(QStringLiteral("SELECT 1 FROM Grups WHERE ID_grupi = :ID_grupi"));
    query->bind(QStringLiteral("ID_grupi"), group);
    return query->step();
}

} // namespace PlanQueries
