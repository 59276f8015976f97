/*
 * Read-only lookups that turn SQL over Kafedri, Prepods, Uch_plan and Stavki into lists of keys or
 * a yes/no, with the two list functions sharing one loop that drains their statement.
 */
#include "department/DepartmentQueries.h"

#include "data/sql/Database.h"

namespace DepartmentQueries {

namespace {

// Needs the key in column 0 and every parameter already bound, since the first step runs the
// query. No rows gives an empty list.
QList<qint64> keys(Query &query)
{
    QList<qint64> found;
    while (query.step())
        found << query.int64(0);
    return found;
}

} // namespace

QList<qint64> departments(Database &db)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT ID_kafedri FROM Kafedri ORDER BY Name_kafedri, ID_kafedri"));
    return keys(*query);
}

QList<qint64> teachersOfYear(Database &db, const QVariant &year, std::optional<qint64> department)
{
    // EXISTS rather than joins, so a teacher with five curriculum rows and two employments still
    // comes out once.
    QString sql = QStringLiteral(
            "SELECT p.ID_prepoda FROM Prepods p WHERE (EXISTS (SELECT 1 FROM Uch_plan u"
            " WHERE u.ID_prepoda = p.ID_prepoda AND u.ID_year = :year)"
            " OR EXISTS (SELECT 1 FROM Stavki s WHERE s.ID_prepoda = p.ID_prepoda"
            " AND s.ID_year = :year))");
    // Added under the same condition as the bind below, so the placeholder and its value appear
    // together.
    if (department)
        sql += QStringLiteral(" AND p.ID_kafedri = :department");
    sql += QStringLiteral(" ORDER BY p.FIO, p.ID_prepoda");
    const std::unique_ptr<Query> query = db.prepare(sql);
    query->bind(QStringLiteral("year"), year);
    if (department)
        query->bind(QStringLiteral("department"), *department);
    return keys(*query);
}

bool departmentExists(Database &db, qint64 department)
{
    const std::unique_ptr<Query> query
            = db.prepare(QStringLiteral("SELECT 1 FROM Kafedri WHERE ID_kafedri = :department"));
    query->bind(QStringLiteral("department"), department);
    return query->step();
}

} // namespace DepartmentQueries
