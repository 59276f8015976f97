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

// One argument of a command: "--name=value", or "--name" whose value (if it takes one) is the next
// argument, or a plain word (name only).
struct Argument
{
    QString name;
    QString value;
    bool hasValue = false; // given after "="
};
Argument splitArgument(const QString &argument);

// Gives the option its value: the one after "=", else the next argument (moving `at` past it).
// Returns an empty text, or what is wrong: no value follows, or the value is empty.
QString takeValue(const QStringList &arguments, qsizetype &at, Argument &argument);

} // namespace Cli
