/*
 * Turns a list of arguments into the run of one command and an exit status. dispatch() passes the
 * list to runCommand(), which answers help and version itself or finds the first word in the
 * commands() table and calls that entry's function. The usage text is built from the same table,
 * so a new entry appears in both. printOut() leaves the first write failure in outputErrorCode,
 * and dispatch() looks at it once the command has returned. For options, splitArgument() comes
 * first and takeValue() then completes its result.
 */
#include "tools/Cli.h"

#include "files/SaveFile.h"
#include "tools/CopyCommand.h"
#include "tools/CopyYearCommand.h"
#include "tools/ExportCommand.h"
#include "tools/ImportAccessCommand.h"
#include "tools/InitCommand.h"
#include "tools/ReportCommand.h"
#include "tools/UpgradeCommand.h"

#include <cerrno>
#include <cstdio>

namespace Cli {

namespace {

// The errno of the first write to standard output that failed (a full disk, a closed pipe), or
// 0: a command whose report was lost must not end as if it had been read.
int outputErrorCode = 0;

} // namespace

const QList<Command> &commands()
{
    static const QList<Command> all{
            {QStringLiteral("init"), initSynopsis(), &runInit},
            {QStringLiteral("report"), reportSynopsis(), &runReport},
            {QStringLiteral("export"), exportSynopsis(), &runExport},
            {QStringLiteral("import-access"), importAccessSynopsis(), &runImportAccess},
            {QStringLiteral("copy"), copySynopsis(), &runCopy},
            {QStringLiteral("upgrade"), upgradeSynopsis(), &runUpgrade},
            {QStringLiteral("copy-year"), copyYearSynopsis(), &runCopyYear},
            // Further commands are listed here.
    };
    return all;
}

QString usage()
{
    QString text = QStringLiteral("Использование: orventa-cli КОМАНДА [ПАРАМЕТРЫ]\n\nКоманды:\n");
    for (const Command &command : commands())
        text += command.synopsis;
    text += QStringLiteral("  help\n      показать эту справку\n"
                           "  --version\n      показать версию программы\n");
    return text;
}

void printOut(const QString &text)
{
    // Cleared so that a code left by an earlier call is not taken for the cause. A failure that
    // sets no errno is kept as EIO, because 0 means that nothing failed.
    errno = 0;
    if ((std::fputs(text.toUtf8().constData(), stdout) < 0 || std::fflush(stdout) != 0)
        && outputErrorCode == 0)
        outputErrorCode = errno != 0 ? errno : EIO;
}

void printError(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

int badArguments(const QString &text)
{
    printError(QStringLiteral("orventa-cli: ") + text + QStringLiteral("\n\n") + usage());
    return BadArguments;
}

namespace {

int runCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return badArguments(QStringLiteral("не указана команда"));
    const QString &name = arguments.first();
    if (name == u"help" || name == u"--help" || name == u"-h") {
        printOut(usage());
        return Success;
    }
    if (name == u"--version" || name == u"-v") {
        printOut(QStringLiteral("orventa-cli " ORVENTA_VERSION "\n"));
        return Success;
    }
    // The command does not see its own name: "copy --from a" calls runCopy() with "--from" and
    // "a".
    for (const Command &command : commands())
        if (command.name == name)
            return command.run(arguments.mid(1));
    return badArguments(QStringLiteral("неизвестная команда «%1»").arg(name));
}

} // namespace

int dispatch(const QStringList &arguments)
{
    const int status = runCommand(arguments);
    if (outputErrorCode != 0) {
        printError(QStringLiteral("orventa-cli: не удалось вывести результат: %1\n")
                           .arg(systemErrorText(outputErrorCode, QFileDevice::WriteError)));
        // Only Success is replaced: BadArguments stays 2 even when the output was lost.
        return status == Success ? Failure : status;
    }
    return status;
}

Argument splitArgument(const QString &argument)
{
    Argument split{argument, {}, false};
    // Splits at the first "=": "--from=a=b" gives the name "--from" and the value "a=b". "--from="
    // gives an empty value with hasValue set, which takeValue() rejects; "a=b" stays a plain word.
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
        // Leaves `at` on the value itself, so the caller's loop step goes on to the next option.
        argument.value = arguments.at(++at);
    }
    if (argument.value.isEmpty())
        return QStringLiteral("пустое значение %1").arg(argument.name);
    return {};
}

} // namespace Cli
