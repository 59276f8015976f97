#pragma once

#include <QVariant>

class Dataset;

// The reopens of the curriculum dataset that the two plan reports ask for, shared by the main
// window's report requests and orventa-cli. Each closes the dataset, replaces its query text by
// every column of the table Uch_plan for the rows wanted (no order: as the database returns them)
// and opens it; the values are bound parameters. The query text stays in force for every other
// user of the dataset until someone replaces it. Errors of the database pass through (DataError).
namespace PlanQueries {

// The rows of one semester of one group.
void openGroupSemester(Dataset *plan, int semester, const QVariant &group);
// The rows of one teacher.
void openTeacher(Dataset *plan, const QVariant &teacher);

} // namespace PlanQueries
