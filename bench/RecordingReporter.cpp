/*
 * Stores each successful benchmark's CPU seconds per iteration under its function name while
 * passing all runs on to the console output, for time() to look up afterwards.
 */
#include "RecordingReporter.h"

#include <unistd.h>

#include <cstdio>

RecordingReporter::RecordingReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{ }

void RecordingReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Skipping also avoids dividing by zero below.
        if (run.error_occurred || run.iterations <= 0)
            continue;
        // A single repetition (--benchmark_repetitions=1) reports no aggregates.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Assignment overwrites: the library reports aggregates after the repetitions, so the
        // median replaces their single times. 0.5 s over 20 iterations is kept as 0.025.
        if (median || run.run_type == Run::RT_Iteration)
            m_seconds[run.run_name.function_name]
                    = run.cpu_accumulated_time / double(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
}

double RecordingReporter::time(const char *name) const
{
    const auto it = m_seconds.find(name);
    return it == m_seconds.end() ? -1 : it->second;
}
