#pragma once

#include <QString>
#include <QStringList>

// orventa-cli check FILE: SQLite's full integrity check of a database file (IntegrityCheck);
// prints what is damaged and exits with status 1 when anything is, 0 when the file is sound.
//
// orventa-cli repair FILE: the same check; damage only in indexes is mended by REINDEX after a
// copy FILE.bak-damaged is kept beside the file (status 0); other damage is told and the file
// left as it is (status 1).
int runCheck(const QStringList &arguments);
int runRepair(const QStringList &arguments);
QString checkSynopsis();
QString repairSynopsis();
