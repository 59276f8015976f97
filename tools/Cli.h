#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// orventa-cli: one program, several commands ("orventa-cli init ...", "orventa-cli report ...").
// Each command lives in its own unit and is listed once in Cli.cpp.

namespace Cli {

enum ExitStatus {
    Success = 0,
    Failure = 1, // the command ran and failed; the message says why
    BadArguments = 2, // nothing was done; the usage text follows the message
};

struct Command
{
    QString name;
    QString synopsis; // the lines of the usage text, without the program name
    // Runs the command with the arguments after its name and returns the exit status.
    int (*run)(const QStringList &arguments);
};

const QList<Command> &commands();

// Runs "orventa-cli ARGUMENTS..." (without the program's own name). When standard output could
// not be written, says so on standard error and returns Failure instead of Success.
int dispatch(const QStringList &arguments);

QString usage();

// Output in UTF-8, flushed at once.
void printOut(const QString &text);
void printError(const QString &text);
// "orventa-cli: TEXT" and the usage text on standard error; returns BadArguments.
int badArguments(const QString &text);

} // namespace Cli
