#pragma once

#include <QString>
#include <QStringList>

// orventa-cli import-access OLD.mdb NEW.mdb [--keep-dangling]
//
// Moves the seven tables of an Access database of the older program (Jet 3, Jet 4 or ACE, read
// through mdbtools in the helper process of IsolatedAccessReader) into a new database file of ours,
// made as `init` makes one: see importing/AccessImport.h for the checks and conversions. OLD is
// only read; NEW must not exist. Prints the rows each table received; on any refusal prints what is
// wrong, writes nothing and exits with status 1.
int runImportAccess(const QStringList &arguments);
QString importAccessSynopsis();
