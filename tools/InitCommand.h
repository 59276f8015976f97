#pragma once

#include <QString>
#include <QStringList>

struct DemoSizes;

// Writes a new database file with every declared table, and the demo data set when `demo` is
// given. Refuses a file that exists (of any kind). Everything is written in one transaction; on
// any failure the file is removed again. Throws DataError with a message for the user.
void createDatabaseFile(const QString &fileName, const DemoSizes *demo);

// orventa-cli init [--demo] [FILE]
int runInit(const QStringList &arguments);
QString initSynopsis();
