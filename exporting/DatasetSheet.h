#pragma once

#include "data/schema/UnreadableCells.h"
#include "spreadsheet/Sheet.h"

#include <QList>
#include <QString>

class Dataset;

// A dataset's rows as a spreadsheet table (Spreadsheet::Sheet) in the columns a grid shows: the
// bridge between the data layer and the spreadsheet writers, for the lists of the windows and
// for orventa-cli export.
//
// Each column names a field. Its cells hold the field's values as the grid reads them (lookup
// and calculated fields included), typed: integers and keys as whole numbers, floats as numbers
// shown as the program shows them (up to 15 significant digits), dates as dates, yes/no values
// as the field's texts ("Да", "Нет"), texts as texts; a null is an empty cell. The heading is one
// row of the columns' titles; the rows are the dataset's records in its current order (a row
// being inserted is not one of them), and the cursor does not move.
//
// The rows are not copied: the sheet's row source reads them from the dataset as the writer asks
// for them, so the dataset must stay as it is until the sheet is written.
namespace DatasetSheet {

struct ColumnChoice
{
    QString fieldName;
    QString title; // empty: the field's title (below)
    double width = 0; // in characters; 0: the field's display width
};

// The title of a field: its display label, or for a field the program declares without one (keys,
// the specialty code and student count of a curriculum row, the teaching load) a title in words.
QString fieldTitle(const Dataset &dataset, const QString &fieldName);

// Every visible field of the dataset, in the order the dataset declares them: the columns of a
// grid that lists the dataset's fields.
QList<ColumnChoice> visibleFields(const Dataset &dataset);

// The sheet named `name` with these columns; a column whose field the dataset lacks stays empty.
Spreadsheet::Sheet make(const Dataset &dataset, const QList<ColumnChoice> &columns,
                        const QString &name);

class WindowRows;

// The sheet of every row that an open of a query dataset would read, read a window of rows at a
// time, so that memory holds one window whatever the number of rows (orventa-cli's export of the
// curriculum). The windows follow the dataset's key, the order in which an open of a query
// without ORDER BY gives its rows (Dataset.h): the rows and their order are those of an open.
// The dataset, closed to begin with, is opened on each window as the writer asks for the rows,
// its lookup and calculated values derived as for an open, and is left closed with its query
// text as it was. A query dataset with a key field only. Errors of the database pass through
// the writer (DataError), which then writes nothing.
class WindowedSheet
{
public:
    WindowedSheet(Dataset &dataset, const QList<ColumnChoice> &columns, const QString &name,
                  int windowRows = 10000);
    ~WindowedSheet();

    // Written once.
    const Spreadsheet::Sheet &sheet() const { return m_sheet; }
    // The rows given so far.
    qint64 rowCount() const;
    // The cells of the rows given so far that are empty because they could not be read, as
    // unreadableCells() below tells them for an open dataset.
    QList<UnreadableCell> unreadableCells() const;

private:
    std::shared_ptr<WindowRows> m_rows;
    Spreadsheet::Sheet m_sheet;
};

// The cells of the database that such a sheet holds empty because they could not be read (the
// dataset's connection noted them, Connection::unreadableCells()), in the order noted: a cell of
// the dataset's table in one of the sheet's rows, in one of its columns (in any column when the
// sheet has a calculated one, which the row's cells feed), and a looked-up cell that a lookup
// column of one of the sheet's rows shows.
QList<UnreadableCell> unreadableCells(const Dataset &dataset, const QList<ColumnChoice> &columns);

} // namespace DatasetSheet
