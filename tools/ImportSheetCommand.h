#pragma once

#include <QString>
#include <QStringList>

// orventa-cli import TABLE (--xlsx FILE | --csv FILE) [--year Y] [--dry-run] [--database FILE|URI]
//
// Reads a spreadsheet of one of the seven tables (what export writes, or a list in the same
// columns) back into it (importing/SheetImport.h): prints what would be added, changed and left
// alone, then writes it in one transaction; --dry-run writes nothing. A file that cannot be read
// or a sheet with a refused row writes nothing and ends with status 1.
int runImportSheet(const QStringList &arguments);
QString importSheetSynopsis();
