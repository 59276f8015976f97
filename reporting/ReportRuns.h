#pragma once

#include "reports/ReportEngine.h"

#include <functional>

class Report;

namespace ReportRuns {

// Calls prepareOne(i) for each i below count, each appending its runs to report; progress counts
// the calls. Returns false when progress cancels: the report's pages and runs are then as they
// were, and so when prepareOne throws (the exception passes through).
bool prepareEach(Report &report, int count, const std::function<void(int)> &prepareOne,
                 const ReportProgress &progress);

} // namespace ReportRuns
