#include "tools/Cli.h"

#include "tools/ExportCommand.h"
#include "tools/ImportAccessCommand.h"
#include "tools/InitCommand.h"
#include "tools/ReportCommand.h"

#include <cstdio>

namespace Cli {

const QList<Command> &commands()
{
    static const QList<Command> all{
            {QStringLiteral("init"), initSynopsis(), &runInit},
            {QStringLiteral("report"), reportSynopsis(), &runReport},
            {QStringLiteral("export"), exportSynopsis(), &runExport},
            {QStringLiteral("import-access"), importAccessSynopsis(), &runImportAccess},
            // Further commands are listed here.
    };
    return all;
}

QString usage()
{
    QString text = QStringLiteral("Использование: orventa-cli КОМАНДА [ПАРАМЕТРЫ]\n\nКоманды:\n");
    for (const Command &command : commands())
        text += command.synopsis;
    text += QStringLiteral("  help\n      показать эту справку\n");
    return text;
}

void printOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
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

int dispatch(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return badArguments(QStringLiteral("не указана команда"));
    const QString &name = arguments.first();
    if (name == u"help" || name == u"--help" || name == u"-h") {
        printOut(usage());
        return Success;
    }
    for (const Command &command : commands())
        if (command.name == name)
            return command.run(arguments.mid(1));
    return badArguments(QStringLiteral("неизвестная команда «%1»").arg(name));
}

} // namespace Cli
