#pragma once

#include "data/schema/UnreadableCells.h"
#include "spreadsheet/Sheet.h"

#include <QList>
#include <QString>

class DatasetGrid;

// The rows of a grid taken out of the program as the grid shows them: a spreadsheet file (XLSX
// or CSV) of every row, and text for the clipboard of some rows.
//
// The columns are the grid's, in the order shown, titled as its header titles them and as wide
// as the user left them (in characters of the spreadsheet's default font, 7 pixels each at the
// program's 96 dpi, plus the cell's 5 pixels of padding). The values are typed as DatasetSheet
// types them: lookup and calculated columns hold what the grid shows, numbers are numbers with
// the decimals the program shows, dates are dates, yes/no values their texts. The rows are the
// dataset's records in the grid's order; a row being inserted is not yet one of them.
namespace GridExport {

enum class Format { Xlsx, Csv };

// The sheet of the grid, its tab named `name`: one frozen heading row of the column titles, A4
// landscape fitted to the page's width with the heading repeated on every page. Its rows are read
// from the grid's dataset as the sheet is written (DatasetSheet::make), not copied.
Spreadsheet::Sheet sheet(const DatasetGrid &grid, const QString &name);

// The cells of the database that the grid's sheet holds empty because they could not be read
// (DatasetSheet::unreadableCells()): what is to be said once the file is written.
QList<UnreadableCell> unreadableCells(const DatasetGrid &grid);

// Writes the sheet of the grid to fileName (replaced only by a complete file). False with *error
// set to a sentence for the user; nothing is then written.
bool write(const DatasetGrid &grid, const QString &name, const QString &fileName, Format format,
           QString *error);

// The grid's rows (their numbers in the grid, in the order given) as text to paste into a
// spreadsheet: one line per row ending in '\n', the cells separated by tabs, no heading line.
// Numbers have the decimal comma and no digit grouping, dates are "dd.MM.yyyy" (both as a
// spreadsheet in a Russian locale reads them back), yes/no values and texts as shown; a tab or a
// line break inside a text becomes a blank. A row being inserted gives the texts it shows.
QString rowsText(const DatasetGrid &grid, const QList<int> &rows);

// A list's name as a file name: the characters file systems refuse become "_".
QString fileNameOf(const QString &name);

} // namespace GridExport
