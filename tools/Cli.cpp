/*
 * Prints a command's text and turns its argument list into named values. The parsing loop splits
 * an argument, offers options to the command's callback and fetches a value for the rest. The
 * parsers return an error text, empty on success; on an error the fields read so far stay filled.
 * A failed write to standard output isn't returned by the printing call but kept in a file-wide
 * variable until asked for.
 */
#include "tools/Cli.h"

#include "data/engines/Postgres.h"

#include <cerrno>
#include <cstdio>

namespace Cli {

namespace {

int firstOutputError = 0;

} // namespace

void printOut(const QString &text)
{
    // Cleared so that an errno left by earlier code is not taken for this write's; a failure that
    // sets none is recorded as EIO.
    errno = 0;
    // fputs() may only fill the buffer, so a full disk can show first at fflush(). Later failures
    // don't replace the first code.
    if ((std::fputs(text.toUtf8().constData(), stdout) < 0 || std::fflush(stdout) != 0)
        && firstOutputError == 0)
        firstOutputError = errno != 0 ? errno : EIO;
}

void printError(const QString &text)
{
    // A lost server connection is told by the data layer as the windows need it; here there is
    // no window, only the command.
    const QString shown = QString(text).replace(PostgresDatabase::LostInWindow,
                                                PostgresDatabase::LostInCommand);
    std::fputs(shown.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void warnAboutUnreadableCells(const QString &command, const QList<UnreadableCell> &cells)
{
    if (const QString notice = unreadableCellsNotice(cells); !notice.isEmpty())
        printError(QStringLiteral("orventa-cli ") + command + QStringLiteral(": ") + notice
                   + u'\n');
}

int outputErrorCode()
{
    return firstOutputError;
}

int badArguments(const QString &text)
{
    printError(QStringLiteral("orventa-cli: ") + text + QStringLiteral("\n\n"));
    return BadArguments;
}

Argument splitArgument(const QString &argument)
{
    Argument split{argument, {}, false};
    // Cuts at the first "=": "--csv=a=b.csv" gives "--csv" and "a=b.csv". A plain word such as
    // "a=b" stays whole.
    if (const qsizetype equals = argument.indexOf(u'='); argument.startsWith(u"--") && equals > 0) {
        split.value = argument.mid(equals + 1);
        split.name = argument.left(equals);
        split.hasValue = true;
    }
    return split;
}

QString takeValue(const QStringList &arguments, qsizetype &at, Argument &argument)
{
    if (!argument.hasValue) {
        if (at + 1 >= arguments.size())
            return QStringLiteral("после %1 нужно значение").arg(argument.name);
        // Moves the caller's index too, so its loop doesn't read the value again as an argument.
        argument.value = arguments.at(++at);
    }
    if (argument.value.isEmpty())
        return QStringLiteral("пустое значение %1").arg(argument.name);
    return {};
}

QString parseTableFileArguments(const QStringList &arguments, TableFileArguments &parsed,
                                const std::function<bool(const Argument &)> &flag)
{
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        Argument argument = splitArgument(arguments.at(i));
        const QString &name = argument.name;
        if (!name.startsWith(u'-')) {
            if (!parsed.table.isEmpty())
                return QStringLiteral("лишний аргумент «%1»").arg(name);
            parsed.table = name;
            continue;
        }
        // What the callback takes never reaches `seen`, so the repeat check below doesn't cover
        // it.
        if (flag && flag(argument))
            continue;
        const bool file = name == u"--xlsx" || name == u"--csv";
        if (!file && name != u"--database" && name != u"--year")
            return QStringLiteral("неизвестный параметр «%1»").arg(name);
        // The two file options exclude each other as well as themselves: --csv after --xlsx stops
        // here, before its value is read.
        if (seen.contains(name)
            || (file
                && (seen.contains(QStringLiteral("--xlsx"))
                    || seen.contains(QStringLiteral("--csv")))))
            return file ? QStringLiteral("укажите один файл: --xlsx или --csv")
                        : QStringLiteral("параметр %1 указан дважды").arg(name);
        seen << name;
        if (const QString error = takeValue(arguments, i, argument); !error.isEmpty())
            return error;
        if (name == u"--xlsx")
            parsed.xlsx = argument.value;
        else if (name == u"--csv")
            parsed.csv = argument.value;
        else if (name == u"--year")
            parsed.year = argument.value;
        else
            parsed.database = argument.value;
    }
    return {};
}

} // namespace Cli
