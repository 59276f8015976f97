#pragma once

#include "data/datasets/Field.h"
#include "spreadsheet/Sheet.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Report;

// A prepared report as spreadsheet tables: one sheet per run of the report (each teacher of the
// individual plans gets a sheet of their own), made from the prepared pages, so that the sheet
// holds what the preview shows, the pages of earlier runs and of an opened saved report
// included. The template tells the table's structure:
//  - its report title band gives the title lines;
//  - the cells of its master band give the columns, in the order of their left edges; each row
//    of the sheet is one printed instance of the band;
//  - the page header gives the heading: each of its cells covers the columns under it, one
//    heading row per storey of the cells' edges, merged where a cell spans several, turned where
//    the cell's text is turned;
//  - the master band's footer gives the totals line, the page footer the sheet's printed footer
//    (the signature lines at the bottom of every printed page);
//  - the cells are framed when the master band's cells are;
//  - the pictures of the pages follow the table, at their printed size.
// A template without bands (the teacher card) gives a form: a row per label and value.
//
// Values are typed by what the cell prints: a field (by its type), a row number or a sum of a
// field; the printed text is read back into that type (numbers with the decimals of the cell's
// format, dates as dates), so the sheet holds the values the report computed and prints them the
// same way; nothing is a formula. A text the type cannot read stays a text; an empty cell stays
// empty. Texts lose the blanks the template puts around a value.
namespace ReportSheets {

// The type of a field of a report data source; nullopt for a field it does not know.
using FieldTypes
        = std::function<std::optional<FieldType>(const QString &dataSource, const QString &field)>;

// The sheets of the report's runs, in order, each named by the subject of its run's title
// (ReportTitles::subject: the teacher, the group); a run without a title (read from a saved
// report) by the report's name and the run's number.
QList<Spreadsheet::Sheet> make(const Report &report, const FieldTypes &types);

// The sheets written as an Excel workbook (XlsxWriter::write()).
bool writeXlsx(const Report &report, const FieldTypes &types, const QString &fileName,
               QString *error);

} // namespace ReportSheets
