#pragma once

#include "spreadsheet/Sheet.h"

#include <QByteArray>
#include <QString>

// A sheet as CSV the way a spreadsheet in a Russian locale opens it by a double click: UTF-8 with
// a byte order mark, ";" between fields, CRLF after each record, fields quoted as RFC 4180 says
// (in double quotes when they hold ";", a quote, a line break or blanks at either end, quotes
// doubled). The heading rows come first (a merged cell's text in its first field), then the
// rows and the totals line; title and closing lines are not written. Numbers have a decimal
// comma and no digit grouping, with the column's decimals; dates are "dd.MM.yyyy"; yes/no values
// are the column's texts.
namespace CsvWriter {

// The whole file in memory: for small sheets (the tests).
QByteArray bytes(const Spreadsheet::Sheet &sheet);

// Writes the file as the rows come, each piece handed to the checked save (files/SaveFile.h),
// which replaces an earlier file only with a complete one. Returns false with *error set.
bool write(const Spreadsheet::Sheet &sheet, const QString &fileName, QString *error);

} // namespace CsvWriter
