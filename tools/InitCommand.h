#pragma once

#include <QString>
#include <QStringList>

struct DemoSizes;

// Writes a new database file with every declared table, and the demo data set when `demo` is
// given. Refuses a file that exists (of any kind). The file is built under a temporary name in
// the same folder ("FILE.init-XXXXXXXX") and renamed to fileName once complete, without
// replacing a file that appeared there meanwhile; on any failure the temporary file is removed
// again, and a killed init leaves at most that file. Throws DataError with a message for the
// user.
void createDatabaseFile(const QString &fileName, const DemoSizes *demo);

// orventa-cli init [--demo] [FILE]
int runInit(const QStringList &arguments);
QString initSynopsis();
