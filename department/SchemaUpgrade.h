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
//     of the transaction that then upgrades it, so the copy is the file as it was; the copy is
//     written as NAME.part, locked while the upgrade runs, and takes its name only once the
//     upgrade has committed;
//   - every step runs in that one transaction, and the version is stamped in it: a failure
//     anywhere rolls the file back to exactly the bytes it had, and the copy is removed again;
//   - a copy that a killed upgrade left (NAME.part, locked by no one) is settled at the next
//     upgrade of the file: removed when the file kept its version, named when the upgrade
//     committed before the kill;
//   - a file of a newer version, or of no version this program can read, is refused before
//     anything is written, and no copy is made.
// Version 0 -> 1 adds the academic years and the load norms; every curriculum row goes into the
// academic year of the upgrade date, which is created with the default norms. Version 1 -> 2
// turns the passport's series and number into text, an integer padded with zeros to the usual
// width (series 4 digits, number 6: 512 -> "0512"), any other value kept as its text. A file of
// version 0 goes through every step. Every row of every table is kept, keys included.
// Version 2 -> 3 adds the streams of groups (each curriculum row gets its own group into its
// stream), the subgroups, the further kinds of load with their norms and the hand corrections,
// all empty, and widens a server's texts to 255 characters: every row derives every value as
// before. Version 3 -> 4 adds the teachers' employments (none yet), the employment of a
// curriculum row (empty: the teacher's first) and the norms of rates and margins (empty: the
// defaults). An older file takes every step from its version on in the one transaction.
namespace SchemaUpgrade {

struct Result
{
    int fromVersion = 0;
    int toVersion = 0;
    bool onServer = false;
    bool secured = false; // a server's objects were brought to their current form
                          // (Schema::secureServerStatements)
    QString backupFile; // empty when nothing was to be done, and on a server
    QString yearName; // the year the existing curriculum rows went into (from version 0)
    qint64 rowsMoved = 0;
};

// The version a file records, read without changing it (DataError when it is not a database
// file of the program).
int fileVersion(const QString &fileName);

// What an upgrade of a database of this version does, in a sentence for the user: a file's copy
// is kept, a server's is the administrator's to make.
QString describeUpgrade(int fromVersion, const QDate &day, bool onServer = false);

// Upgrades the file; a current file is left alone (fromVersion == toVersion). `day` gives the
// academic year of the existing curriculum rows. `fault`, for tests, runs inside the transaction
// after each statement of the upgrade with that statement's number (from 1) and may throw to
// interrupt it there. Throws DataError with a message for the user.
Result upgradeFile(const QString &fileName, const QDate &day = QDate::currentDate(),
                   const std::function<void(int step)> &fault = {});

// The same for a database of either kind: a file as above; a database on a server in one
// transaction of its own, refused untouched when newer, rolled back whole when a step fails, and
// without a copy (a server's databases are saved with the server's tools, pg_dump). A server
// database of the current version whose objects an earlier program made is brought to their
// current form (Schema::secureServerStatements).
int version(const DatabaseLocation &location);
Result upgrade(const DatabaseLocation &location, const QDate &day = QDate::currentDate(),
               const std::function<void(int step)> &fault = {});

// "Файл обновлён с версии данных 0 до версии 1. Копия прежнего файла: ..." (a server: "База
// данных обновлена …", without a copy) for the user.
QString describe(const Result &result);

} // namespace SchemaUpgrade
