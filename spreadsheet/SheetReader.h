#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// A spreadsheet file read back: the cells of one sheet, for an import to make rows of.
//
// XLSX: the first sheet of the workbook (the tab that comes first in xl/workbook.xml). A cell is
// typed as the file types it: a shared or inline string or a formula's text -> QString; a number
// -> double, or QDate when its number format shows a date (a built-in date format or a custom
// one with day, month or year in it); a boolean -> bool; an empty or missing cell -> an invalid
// QVariant. The zip is read over its central directory, each part inflated with zlib and its
// CRC checked.
//
// CSV: the dialect CsvWriter writes, and what a spreadsheet saves in a Russian locale: UTF-8
// with or without a BOM, fields separated by ';', a field in double quotes may hold ';', line
// breaks and doubled quotes, records end in CRLF or LF. Every non-empty field is a QString (a
// CSV has no types); an empty one an invalid QVariant.
//
// Rows are those of the sheet from its first, trailing empty cells dropped; an empty row in the
// middle stays (an empty list). A file that cannot be read, is not of its format or holds no
// sheet is refused with a sentence for the user.
namespace SheetReader {

struct Table
{
    QString name; // the sheet's tab name (XLSX), else the file's base name
    QList<QVariantList> rows;
};

// False with *error set when the file is refused; *table is then empty.
bool readXlsx(const QString &fileName, Table *table, QString *error);
bool readCsv(const QString &fileName, Table *table, QString *error);
// The CSV text itself, as readCsv reads a file's bytes.
Table csvTable(const QByteArray &bytes);

// A column's letters and a row's number as a spreadsheet names a cell: (0, 0) -> "A1".
QString cellName(int row, int column);

} // namespace SheetReader
