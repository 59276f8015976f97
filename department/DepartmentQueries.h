#pragma once

#include <QList>
#include <QVariant>

class Database;

// The named queries of the department summaries. Errors of the database pass through
// (DataError).
namespace DepartmentQueries {
// The keys of the departments, by name, then by key.
QList<qint64> departments(Database &db);
// The keys of the teachers of a department (Prepods.ID_kafedri), by name, then by key.
QList<qint64> teachersOf(Database &db, qint64 department);
// Whether a department with this key exists.
bool departmentExists(Database &db, qint64 department);
} // namespace DepartmentQueries
