// orventa-cli: commands for the database file without the windows (init, ...).

#include "tools/Cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orventa-cli"));
    return Cli::dispatch(QCoreApplication::arguments().mid(1));
}
