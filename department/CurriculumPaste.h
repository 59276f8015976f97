#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// Rows copied from a spreadsheet (tab-separated lines, as a spreadsheet puts them on the
// clipboard) read as new curriculum rows, each checked as the editors check a row.
//
// The sheet's columns are the grid's, in the order the grid shows them; a column that no editor
// fills (the derived load, the stream, the year) is passed over. A first line that repeats the
// grid's titles is a heading and is passed over too. Names are resolved as the choosers show
// them: a specialty by its name or its code, a group by its name (within the row's specialty when
// the sheet gives one, else the group's own specialty is the row's), a discipline by its name, a
// teacher by the full name; letters in any case, blanks around ignored. A semester, a form of
// assessment and a form of study must be one of those the editors offer; hours whole numbers
// from 0 to 10 000; the coursework "Да", "Нет" or empty (no). Every field the editors require
// must be there.
//
// A sheet row with any cell refused is refused as a whole, and every refused cell is listed: its
// sheet row and column (from 1) and why. Nothing is written here.
namespace CurriculumPaste {

struct Column
{
    QString field; // the grid's field name: "Semestr", "Grupa", "Prepod"
    QString title; // its heading
};

// What the editors' drop-down lists offer.
struct Choices
{
    QStringList semesters;
    QStringList assessmentForms;
    QStringList studyForms;
};

struct Row
{
    int sheetRow = 0;
    QHash<QString, QVariant> values; // by Uch_plan column name
    QStringList texts; // as the grid's columns would show it, one text a column
};

struct Refusal
{
    int sheetRow = 0;
    int sheetColumn = 0;
    QString column; // the column's heading
    QString reason;
};

struct Result
{
    QList<Row> rows;
    QList<Refusal> refused;
    int refusedRows = 0;
};

Result read(Database &db, const QString &text, const QList<Column> &columns,
            const Choices &choices);

} // namespace CurriculumPaste
