#pragma once

#include "data/schema/UnreadableCells.h"

#include <QString>
#include <QStringList>

#include <functional>

// What every command of orventa-cli shares: its exit statuses, its output, the reading of its
// arguments. The commands themselves are listed in Commands.cpp, which runs them.

namespace Cli {

enum ExitStatus {
    Success = 0,
    Failure = 1, // the command ran and failed; the message says why
    BadArguments = 2, // nothing was done; the usage text follows the message
};

// Output in UTF-8, flushed at once. An error's text that tells of a window (a lost server
// connection) tells of the command instead.
void printOut(const QString &text);
void printError(const QString &text);
// The errno of the first write to standard output that failed (a full disk, a closed pipe), or
// 0: a command whose report was lost must not end as if it had been read.
int outputErrorCode();
// Cells of the database that could not be read and are written empty (unreadableCellsNotice()),
// told on standard error as "orventa-cli COMMAND: ..."; nothing for no cells. A report or an
// export tells them and goes on: the status stays that of the output.
void warnAboutUnreadableCells(const QString &command, const QList<UnreadableCell> &cells);
// "orventa-cli: TEXT" on standard error; returns BadArguments, on which the program's usage text
// follows (Cli::dispatch).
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

// The arguments of a command over one table and one spreadsheet: TABLE (--xlsx FILE | --csv FILE)
// [--year Y] [--database FILE], in any order. `flag` takes the command's own options without a
// value (it returns whether it took the argument). Returns an empty text, or what is wrong: an
// extra word, an unknown option, an option given twice, both files, a missing value. Whether the
// table and a file were given is the command's to check.
struct TableFileArguments
{
    QString table;
    QString xlsx;
    QString csv;
    QString year; // of the curriculum; empty: the current one
    QString database = QStringLiteral("DataBase.mdb");
};
QString parseTableFileArguments(const QStringList &arguments, TableFileArguments &parsed,
                                const std::function<bool(const Argument &)> &flag = {});

} // namespace Cli
