/*
 * Runs a preparing callback a given number of times as one unit, undoing the runs added since the
 * start on a cancel or an exception.
 */
#include "reporting/ReportRuns.h"

#include "reports/Report.h"

namespace ReportRuns {

bool prepareEach(Report &report, int count, const std::function<void(int)> &prepareOne,
                 const ReportProgress &progress)
{
    const int before = int(report.runs().size());
    try {
        for (int i = 0; i < count; ++i) {
            if (progress && !progress(i, count)) {
                report.keepRuns(before);
                return false;
            }
            prepareOne(i);
        }
    } catch (...) {
        report.keepRuns(before);
        throw;
    }
    // Only announces the end; its result can no longer cancel.
    if (progress)
        progress(count, count);
    return true;
}

} // namespace ReportRuns
