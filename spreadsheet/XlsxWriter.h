#pragma once

#include "spreadsheet/Sheet.h"

#include <QList>
#include <QString>

// Sheets as an Excel workbook (XLSX, through libxlsxwriter), one tab per sheet named by
// Spreadsheet::sheetNames(). Numbers are numbers with the column's number format ("0", "0.00",
// or General for as many decimals as needed), dates are date cells shown as dd.mm.yyyy (a date
// before 1900, which Excel cannot hold, is written as its text), yes/no values and texts are
// texts. Title lines and closing lines are merged across the table; the heading's cells are
// merged as they span, wrapped, centred and turned where asked. Page set-up: A4, the sheet's
// orientation, margins, fit to the page's width, heading rows repeated on every page, the footer
// texts; the heading is frozen. Nothing is a formula: every cell holds the value given (a number
// with 16 significant digits, as libxlsxwriter writes it; Excel computes with 15).
namespace XlsxWriter {

// Writes the file, replaced only by a complete one: the rows go to the library as they come (a
// sheet without merged cells in the library's constant-memory mode, one row in memory at a
// time), which makes the workbook in a locked temporary folder beside the file; the workbook is
// then handed to the checked save (files/SaveFile.h) a piece at a time. Cells that look alike
// share one format. Returns false with *error set; then nothing is written.
bool write(const QList<Spreadsheet::Sheet> &sheets, const QString &fileName, QString *error);

} // namespace XlsxWriter
