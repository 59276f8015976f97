/*
 * Prepares the plan report once per teacher by reopening the module's curriculum dataset on that
 * teacher's rows before each run. The number of runs noted at the start is the point to which a
 * cancel or an exception takes the report back.
 */
#include "reporting/IndividualPlans.h"

#include "data/datasets/Dataset.h"
#include "department/DataModule.h"
#include "department/PlanQueries.h"
#include "reports/Report.h"

namespace IndividualPlans {

bool prepareAll(DataModule &module, Report &plan, const ReportProgress &progress)
{
    const QList<qint64> teachers
            = PlanQueries::teachersWithRows(module.connection->database(), module.year());
    const int before = int(plan.runs().size());
    const int count = int(teachers.size());
    // Each teacher's share of the progress is split by the rows of the plan prepared.
    constexpr int Steps = 100;
    try {
        for (int i = 0; i < count; ++i) {
            if (progress && !progress(i * Steps, count * Steps)) {
                plan.keepRuns(before);
                return false;
            }
            PlanQueries::openTeacher(module.curriculum.dataset, teachers.at(i));
            // A teacher whose rows open empty adds no run, but their share of the progress still
            // counts.
            if (module.curriculum.dataset->isEmpty())
                continue;
            const ReportProgress rows = [&](int done, int total) {
                // With 4 teachers, the second one (i = 1) at row 5 of 10 reports 100 + 50 of 400.
                // A total of 0 stays at the start of the share instead of dividing by zero.
                return !progress
                        || progress(i * Steps + (total > 0 ? done * Steps / total : 0),
                                    count * Steps);
            };
            if (!plan.prepare(rows)) {
                plan.keepRuns(before);
                return false;
            }
        }
    } catch (...) {
        plan.keepRuns(before);
        throw;
    }
    // The result is ignored here: all runs are prepared, so there is nothing left to cancel.
    if (progress)
        progress(count * Steps, count * Steps);
    return true;
}

} // namespace IndividualPlans
