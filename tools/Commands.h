#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// orventa-cli: one program, several commands ("orventa-cli init ...", "orventa-cli report ...").
// Each command lives in its own unit and is listed once in Commands.cpp.

namespace Cli {

struct Command
{
    QString name;
    QString synopsis; // the lines of the usage text, without the program name
    // Runs the command with the arguments after its name and returns the exit status.
    int (*run)(const QStringList &arguments);
};

const QList<Command> &commands();

// Runs "orventa-cli ARGUMENTS..." (without the program's own name). Arguments it or the command
// refuses (BadArguments) are followed by the usage text on standard error. When standard output
// could not be written, says so on standard error and returns Failure instead of Success.
int dispatch(const QStringList &arguments);

QString usage();

} // namespace Cli
