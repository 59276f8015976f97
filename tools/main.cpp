// orventa-cli: commands for the database file without the windows (init, report, ...).

#include "tools/Commands.h"

#include "text/Locale.h"

#include <QGuiApplication>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt notes on standard error that XDG_RUNTIME_DIR is unset (as root, from cron, in CI) and goes on
// with a private folder of its own making, which it checks as it would the variable's: nothing is
// wrong, and a command's standard error carries only its own messages. Every other message of
// Qt's, including those about a runtime folder with a fault, passes.
void dropRuntimeDirNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg
        && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtHandler(type, context, text);
}

} // namespace

int main(int argc, char *argv[])
{
    qtHandler = qInstallMessageHandler(dropRuntimeDirNotice);
    // Reports are painted (fonts, PDF), which needs a GUI application object but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orventa-cli"));
    useRussianLocaleWhenSystemHasNone();
    return Cli::dispatch(QCoreApplication::arguments().mid(1));
}
