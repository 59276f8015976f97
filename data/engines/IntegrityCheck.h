#pragma once

#include <QString>
#include <QStringList>

// SQLite's full check of a database file (PRAGMA integrity_check), which finds what the check at
// every open (PRAGMA quick_check) cannot: an index whose entries no longer match its table's rows,
// which makes queries through that index return other rows than they should. It reads every
// index against its table, so it costs several times what quick_check does (the README gives the
// figures); the program runs it beside the windows, orventa-cli before each command.
//
// Damage only in indexes is mended by REINDEX, which builds every index again from the tables'
// rows; a copy of the damaged file is kept first.
namespace IntegrityCheck {

struct Report
{
    QStringList problems; // as SQLite words them, at most 100
    QStringList indexes; // the indexes the problems name, in the order first named

    bool damaged() const { return !problems.isEmpty(); }
    // Every problem lies in an index: REINDEX mends the file.
    bool onlyIndexes() const { return damaged() && problemsOutsideIndexes == 0; }
    int problemsOutsideIndexes = 0;
};

// Runs the check over its own read-only connection to the file (any thread may call it). Throws
// DataError when the file cannot be opened or read.
Report check(const QString &fileName);

// "Файл базы данных «…» повреждён: …": the problems, the indexes, and what to do; for the user.
QString damageMessage(const QString &fileName, const Report &report);

// Mends damage that lies only in indexes: copies the file byte for byte to a new name beside it
// (FILE.bak-damaged, else FILE.bak-damaged.2, ...), then runs REINDEX in one transaction and checks
// the file again. Returns the copy's name. Throws DataError, the file then as it was, when the
// damage is not only in indexes, when the copy or the REINDEX fails, or when the file is still
// damaged after it.
QString repairIndexes(const QString &fileName);

} // namespace IntegrityCheck
