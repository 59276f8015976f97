#pragma once

#include "exporting/DatasetSheet.h"
#include "spreadsheet/SheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;

// A spreadsheet read back into the table of a dataset: what our export (DatasetSheet, a list
// window's export) writes comes back, and a list kept by hand in the same columns comes in.
//
// Columns are found by their titles in the first row that has a known one (any order; case,
// spaces and ё aside): a field's title in the export (DatasetSheet::fieldTitle), its display
// label, its column name ("FIO"), or a title the caller adds (a grid's header). A title that
// names no field is listed and ignored; so are calculated and other derived columns (the load,
// a group's student count in the curriculum), which the program works out. The curriculum's
// "Группы потока" (group names, ", " between) gives a row's stream: the row's own group is
// always in it, and a stream of that group alone keeps no link rows.
//
// Rows: with the key column ("Код группы") a row with a key changes that row of the dataset (a
// key it does not hold is refused) and a row without one is added. Without the key column, rows
// are recognised by the table's own columns (a faculty, department or discipline by its name, a
// specialty by its code and name, a curriculum row by year, semester, group, discipline and
// teacher; the n-th sheet row with the same values takes the n-th such row), and the others are
// added. A row that equals what is stored is left alone; an empty cell empties its field.
//
// References by name (a department's faculty, a row's group, discipline, teacher, specialty,
// year) are found in their tables, case and spaces aside; the code column beside a name
// ("Код кафедры") decides while the name agrees with it. A name that matches no row or several,
// or a code that names no row, is refused. Values are checked as the editors check them: the
// fields a window requires, numbers within their ranges, dates, yes/no texts, masked texts
// (passport, ГПС, ИНН) filled to their masks, texts within their sizes.
namespace SheetImport {

enum class Outcome { Added, Changed, Unchanged };

struct RowPlan
{
    int sheetRow = 0; // as the spreadsheet numbers it, from 1
    Outcome outcome = Outcome::Unchanged;
    int datasetRow = -1; // the row changed or left alone
    QVariant key; // its key
    QVector<QVariant> values; // the row to be written, by data field of the dataset
    QStringList changes; // "Название: «А» → «Б»"
    // A curriculum row's stream as the sheet gives it: its own group first, then the others
    // (Uch_plan_grups); written when streamChanged.
    QList<qint64> stream;
    bool streamChanged = false;
    QString label; // the row in words: its first column's text
};

struct Plan
{
    QString table; // Schema name
    QString russianName;
    QString sheetName;
    QStringList foundTitles; // of the columns read
    QStringList unknownTitles; // ignored: no field
    QStringList derivedTitles; // ignored: worked out by the program
    QList<RowPlan> rows;

    int count(Outcome outcome) const;
};

// What importing the sheet into the dataset would do; reads only. The dataset is open and holds
// the rows a key may name (a list window's, or every row of its table). yearKey: the curriculum
// year a new curriculum row takes when the sheet names none. Throws DataError of kind
// Incomplete with every refusal of the sheet, one a line, each naming its sheet row and column.
Plan prepare(Dataset &dataset, const SheetReader::Table &sheet,
             const QList<DatasetSheet::ColumnChoice> &extraTitles = {},
             const QVariant &yearKey = QVariant());

// Writes the plan's added and changed rows in one transaction (all or none), announces the
// change of the table and reads the dataset again. A row changed by another user since it was
// read is refused (DataError) and nothing is written.
void apply(Dataset &dataset, const Plan &plan);

// The plan for the user: what is ignored, then the rows to be added and changed with their
// changes, and how many are left alone.
QString describe(const Plan &plan);

} // namespace SheetImport
