#pragma once

#include <QString>

struct DemoSizes;

// Writes a new database file with every declared table, and the demo data set when `demo` is
// given. Refuses a file that exists (of any kind). The file is built under a temporary name in
// the same folder ("FILE.init-XXXXXXXX") and renamed to fileName once complete, without
// replacing a file that appeared there meanwhile; on any failure the temporary file is removed
// again, and a killed init leaves at most that file. Throws DataError with a message for the
// user.
void createDatabaseFile(const QString &fileName, const DemoSizes *demo);

// Creates the declared tables in an empty server database (a postgresql:// URI or a libpq keyword
// string), with the editor and reader roles (data/schema/Schema.h) and their grants, and the demo
// data set when `demo` is given; all in one transaction, so a failure leaves the database as it
// was. Refuses a database that holds any of the program's tables, or whose encoding is not UTF-8.
// Throws DataError with a message for the user.
void createServerDatabase(const QString &connectionString, const DemoSizes *demo);
