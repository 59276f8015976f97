#pragma once

#include <QString>
#include <QVariant>

class Dataset;

// The reopens of the teachers dataset that the teachers list asks for. Each closes the dataset,
// replaces its query text by every column of the table Prepods for the rows wanted and opens it;
// values are bound parameters, never part of the query text. The query text stays in force for
// every other user of the dataset (choosers, lookups, reports) until the next reopen. Errors of
// the database pass through (DataError).
namespace TeacherQueries {
// Every teacher.
void openAll(Dataset *teachers);
// The teachers whose name starts with prefix. The prefix's own % and _ keep their LIKE meaning,
// and the connection's LIKE ignores the case of every letter.
void openByName(Dataset *teachers, const QString &prefix);
// The teachers of one department with one academic degree.
void openByDepartmentAndDegree(Dataset *teachers, const QVariant &department,
                               const QString &degree);
} // namespace TeacherQueries
