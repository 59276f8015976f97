#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, keeping the median CPU time per iteration of every benchmark (or the one
// time of a single repetition) for the summary that follows it.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that a saved log stays plain text.
    RecordingReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    // Seconds, -1 for a benchmark that did not run or failed.
    double time(const char *name) const;

private:
    std::map<std::string, double> m_seconds;
};
