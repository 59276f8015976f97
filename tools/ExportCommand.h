#pragma once

#include <QString>
#include <QStringList>

// orventa-cli export TABLE (--xlsx FILE | --csv FILE) [--database FILE]
//
// Writes one of the seven tables, by its table name, as a spreadsheet: every row, in the columns
// of a grid that lists the table's fields (lookup and calculated fields included), titled as the
// program titles them, typed (see exporting/DatasetSheet.h). The groups are all groups, not only
// those of one specialty. The output file is replaced only once it is complete; on any failure
// nothing is written.
int runExport(const QStringList &arguments);
QString exportSynopsis();
