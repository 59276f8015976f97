/*
 * Finds the command named by the first argument, runs it and settles the exit status. One table
 * feeds both the lookup and the usage text, so an entry added there appears in both. The inner
 * function yields a status; the outer one then adds the usage text for bad arguments and checks
 * whether standard output took everything printed.
 */
#include "tools/Commands.h"

#include "files/SaveFile.h"
#include "tools/Cli.h"
#include "tools/CopyCommand.h"
#include "tools/CopyYearCommand.h"
#include "tools/ExportCommand.h"
#include "tools/ImportAccessCommand.h"
#include "tools/ImportPlanCommand.h"
#include "tools/ImportSheetCommand.h"
#include "tools/InitCommand.h"
#include "tools/RepairCommand.h"
#include "tools/ReportCommand.h"
#include "tools/UpgradeCommand.h"

namespace Cli {

const QList<Command> &commands()
{
    static const QList<Command> all{
            {QStringLiteral("init"), initSynopsis(), &runInit},
            {QStringLiteral("report"), reportSynopsis(), &runReport},
            {QStringLiteral("export"), exportSynopsis(), &runExport},
            {QStringLiteral("import"), importSheetSynopsis(), &runImportSheet},
            {QStringLiteral("import-access"), importAccessSynopsis(), &runImportAccess},
            {QStringLiteral("copy"), copySynopsis(), &runCopy},
            {QStringLiteral("upgrade"), upgradeSynopsis(), &runUpgrade},
            {QStringLiteral("copy-year"), copyYearSynopsis(), &runCopyYear},
            {QStringLiteral("check"), checkSynopsis(), &runCheck},
            {QStringLiteral("repair"), repairSynopsis(), &runRepair},
            {QStringLiteral("import-plan"), importPlanSynopsis(), &runImportPlan},
            // Further commands are listed here.
    };
    return all;
}

QString usage()
{
    QString text = QStringLiteral("Использование: orventa-cli КОМАНДА [ПАРАМЕТРЫ]\n\nКоманды:\n");
    // Synopses are joined with nothing between them, so each has to bring its own indent and
    // closing line break.
    for (const Command &command : commands())
        text += command.synopsis;
    text += QStringLiteral("  help\n      показать эту справку\n"
                           "  --version\n      показать версию программы\n");
    return text;
}

namespace {

int runCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return badArguments(QStringLiteral("не указана команда"));
    const QString &name = arguments.first();
    // Tested before the table, so an entry with one of these names would never run.
    if (name == u"help" || name == u"--help" || name == u"-h") {
        printOut(usage());
        return Success;
    }
    if (name == u"--version" || name == u"-v") {
        printOut(QStringLiteral("orventa-cli " ORVENTA_VERSION "\n"));
        return Success;
    }
    // The command gets the list without its own name: "copy a b" passes on "a" and "b".
    for (const Command &command : commands())
        if (command.name == name)
            return command.run(arguments.mid(1));
    return badArguments(QStringLiteral("неизвестная команда «%1»").arg(name));
}

} // namespace

int dispatch(const QStringList &arguments)
{
    const int status = runCommand(arguments);
    if (status == BadArguments)
        printError(usage());
    // Asked only after the command has run, since any printOut() on the way may have failed. A
    // status that already tells of an error is kept: 2 stays 2, while 0 becomes 1.
    if (outputErrorCode() != 0) {
        printError(QStringLiteral("orventa-cli: не удалось вывести результат: %1\n")
                           .arg(systemErrorText(outputErrorCode(), QFileDevice::WriteError)));
        return status == Success ? Failure : status;
    }
    return status;
}

} // namespace Cli
