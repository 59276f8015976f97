#pragma once

#include "data/sql/DatabaseLocation.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// Upgrading a database file of an older schema version (data/schema/SchemaVersion.h) to the current
// one.
//
// The upgrade is safe for the department's only copy of its data:
//   - the file is first copied byte for byte to "FILE.bak-<old version>" beside it (a name taken
//     already gets ".2", ".3"... appended, so no earlier copy is replaced), under the write lock
//     of the transaction that then upgrades it, so the copy is the file as it was;
//   - every step runs in that one transaction, and the version is stamped in it: a failure
//     anywhere rolls the file back to exactly the bytes it had, and the copy is removed again;
//   - a file of a newer version, or of no version this program can read, is refused before
//     anything is written, and no copy is made.
// Version 0 -> 1 adds the academic years and the load norms; every curriculum row goes into the
// academic year of the upgrade date, which is created with the default norms. Every row of every
// table is kept, keys included.
// Version 1 -> 2 adds the streams of groups (each curriculum row gets its own group into its
// stream), the subgroups, the further kinds of load with their norms and the hand corrections,
// all empty, and widens a server's texts to 255 characters: every row derives every value as
// before. An older file takes every step from its version on in the one transaction.
namespace SchemaUpgrade {

struct Result
{
    int fromVersion = 0;
    int toVersion = 0;
    QString backupFile; // empty when nothing was to be done
    QString yearName; // the year the existing curriculum rows went into
    qint64 rowsMoved = 0;
};

// The version a file records, read without changing it (DataError when it is not a database
// file of the program).
int fileVersion(const QString &fileName);

// What an upgrade of a file of this version does, in a sentence for the user.
QString describeUpgrade(int fromVersion, const QDate &day);

// Upgrades the file; a current file is left alone (fromVersion == toVersion). `day` gives the
// academic year of the existing curriculum rows. `fault`, for tests, runs inside the transaction
// after each statement of the upgrade with that statement's number (from 1) and may throw to
// interrupt it there. Throws DataError with a message for the user.
Result upgradeFile(const QString &fileName, const QDate &day = QDate::currentDate(),
                   const std::function<void(int step)> &fault = {});

// The same for a database of either kind: a file as above; a database on a server in one
// transaction of its own, refused untouched when newer, rolled back whole when a step fails, and
// without a copy (a server's databases are saved with the server's tools, pg_dump).
int version(const DatabaseLocation &location);
Result upgrade(const DatabaseLocation &location, const QDate &day = QDate::currentDate(),
               const std::function<void(int step)> &fault = {});

// "Файл обновлён до версии 1; копия прежнего файла: ..." for the user.
QString describe(const Result &result);

} // namespace SchemaUpgrade
