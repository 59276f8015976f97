#include "department/DepartmentQueries.h"

#include "data/sql/Database.h"

namespace DepartmentQueries {

namespace {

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

QList<qint64> teachersOf(Database &db, qint64 department)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT ID_prepoda FROM Prepods WHERE ID_kafedri = :department"
                           " ORDER BY FIO, ID_prepoda"));
    query->bind(QStringLiteral("department"), department);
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
