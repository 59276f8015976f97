#pragma once

#include "reports/ReportEngine.h"

class DataModule;
class Report;

// The individual plans of every teacher at once, as the Reports page and orventa-cli print them.
namespace IndividualPlans {

// Prepares the plan of each teacher with curriculum rows (PlanQueries::teachersWithRows: by
// name, then by key; read from the table, whatever the teachers list shows), one run per
// teacher appended to the report's pages, each with its own title, rows and totals. The
// curriculum dataset is reopened on each teacher's rows in turn and left on the last one's.
// progress counts the teachers. Returns false when progress cancels: the report's pages and
// runs are then as they were. A teacher without rows is no run, so a table without curriculum
// rows prepares nothing and returns true. DataError and ReportError pass through, the pages as
// they were.
bool prepareAll(DataModule &module, Report &plan, const ReportProgress &progress = {});

} // namespace IndividualPlans
