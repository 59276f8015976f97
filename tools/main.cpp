// orventa-cli: commands for the database file without the windows (init, report, ...).

#include "tools/Commands.h"

#include "text/Locale.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Reports are painted (fonts, PDF), which needs a GUI application object but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orventa-cli"));
    useRussianLocaleWhenSystemHasNone();
    return Cli::dispatch(QCoreApplication::arguments().mid(1));
}
