#pragma once

// orventa-cli run as a child process by the benchmarks, with what the system counts for it.

#include <QByteArray>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

// A child process that ended: whether it exited with status 0, its wall time from its start and
// its resource usage (peak memory, processor time).
struct ChildExit
{
    bool succeeded = false;
    double seconds = 0;
    rusage usage{};
};

// Waits for the child pid started at start; nothing when it cannot be waited for.
inline std::optional<ChildExit> waitForChild(pid_t pid, std::chrono::steady_clock::time_point start)
{
    ChildExit exit;
    int status = 0;
    if (wait4(pid, &status, 0, &exit.usage) != pid)
        return std::nullopt;
    exit.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    exit.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return exit;
}

// The orventa-cli measured: ours (ORVENTA_CLI, set by the build), or the one ORVENTA_BENCH_CLI
// names (an earlier build, say).
inline std::string cliProgram()
{
    const QByteArray other = qgetenv("ORVENTA_BENCH_CLI");
    return other.isEmpty() ? std::string(ORVENTA_CLI) : other.toStdString();
}

// Runs orventa-cli with arguments, what it prints and its errors written to the file log, and
// waits for it; nothing when it cannot be started or waited for.
inline std::optional<ChildExit> runCliProcess(const std::vector<std::string> &arguments,
                                              const std::string &log)
{
    std::vector<std::string> words{cliProgram()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned
            = posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    return waitForChild(pid, start);
}
