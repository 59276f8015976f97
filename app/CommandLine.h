#pragma once

#include <QString>
#include <QStringList>

// orventa [ПАРАМЕТРЫ] [ФАЙЛ]: the database to open (a file, or a server database as
// DatabaseLocation::parse reads it), --help and --version. The texts are
// Russian, Qt's own words among them through Qt's Russian translation, which must be installed
// before.
struct CommandLine
{
    QString databaseFile; // a file or a server location; empty when none is given

    // Parses the program's arguments (the first is the program). --help and --version print
    // their text and end the process with status 0; a wrong argument prints what is wrong and
    // ends it with status 1.
    static CommandLine parse(const QStringList &arguments);

    // Whether the arguments ask only for a text (help, version): then they are parsed before
    // the window system is reached, so that they work without a display too.
    static bool asksForTextOnly(int argc, char **argv);
};
