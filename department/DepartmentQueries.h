#pragma once

#include <QList>
#include <QVariant>

#include <optional>

class Database;

// The named queries of the department summaries. Errors of the database pass through
// (DataError).
namespace DepartmentQueries {
// The keys of the departments, by name, then by key.
QList<qint64> departments(Database &db);
// The keys of the teachers with curriculum rows or an employment in the year, by name, then by
// key; of one department (Prepods.ID_kafedri) when given.
QList<qint64> teachersOfYear(Database &db, const QVariant &year,
                             std::optional<qint64> department = std::nullopt);
// Whether a department with this key exists.
bool departmentExists(Database &db, qint64 department);
} // namespace DepartmentQueries
