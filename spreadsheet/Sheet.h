#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A table as a spreadsheet shows it, apart from any file format: the writers (XlsxWriter,
// CsvWriter) turn it into a file. Lists and reports both describe themselves this way.
//
// A sheet is laid out from the top: the title lines (each merged across the table's width), the
// heading (one row of the column titles, or a multi-storey heading of merged cells), the rows,
// the totals line and the closing lines. Values are typed:
//   int, qint64 -> a number;  double -> a number;  QDate -> a date;  bool -> the column's text
//   for true or false;  QString -> a text;  an invalid QVariant -> an empty cell.
// A column's kind gives the number format of its cells; a value of another type is written as
// what it is (a text in a number column, such as the label of the totals line, stays a text).
namespace Spreadsheet {

enum class Kind {
    Text,
    Integer, // whole numbers, no digit grouping
    Number, // see Column::decimals
    Date, // day, month and year
    Boolean, // shown as Column::trueText / falseText
};

enum class Alignment { Automatic, Left, Center, Right }; // automatic: numbers right, texts left

struct Column
{
    QString title;
    double width = 10; // in characters of the sheet's default font
    Kind kind = Kind::Text;
    // A Number column: this many decimals; -1 shows a number as the program does, with as many
    // decimals as it needs up to 15 significant digits (the value is then rounded to those
    // digits, so the cell holds what the program shows).
    int decimals = -1;
    QString trueText = QStringLiteral("Да");
    QString falseText = QStringLiteral("Нет");
    bool bold = false; // its cells in the rows and the totals line
    Alignment alignment = Alignment::Automatic;
};

// One cell of a multi-storey heading, in rows and columns of the heading (0-based).
struct HeadingCell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text; // lines separated by '\n'
    bool turned = false; // turned by 90°, reading upwards
    bool bold = false;
};

struct PageSetup
{
    bool landscape = true;
    double marginMm = 10; // on every side
    bool fitToWidth = true; // all columns on the width of one page
    bool repeatHeading = true; // the heading rows at the top of every printed page
    // Printed at the bottom of every page: the left, centre and right parts.
    QString footerLeft;
    QString footerCenter;
    QString footerRight;
};

// The rows of a sheet given one at a time, in order, as a writer asks for them: a sheet of many
// rows is written without all of them held at once. A source gives its rows once.
class RowSource
{
public:
    virtual ~RowSource();
    // Puts the next row's values into `values`, which comes empty (at most one per column;
    // missing values are empty), and returns true, or returns false after the last row.
    virtual bool next(QVariantList &values) = 0;
    // Asked once, after the last row: the totals line (as Sheet::totals), made as the rows went
    // by. Empty: the sheet's own totals.
    virtual QVariantList totals();
};

// A PNG image on a sheet, drawn at `scale` times its pixels (a pixel of the sheet is 1/96 inch).
struct Picture
{
    QByteArray png;
    double scale = 1.0;
};

// The paper is A4.
struct Sheet
{
    QString name; // the tab's name as wished; sheetNames() makes it valid
    QStringList titleLines;
    QList<Column> columns;
    // Empty: one heading row of the columns' titles. Otherwise every cell of the heading's
    // rectangle (headingRows() rows by the columns) is covered by at most one of these cells;
    // what none covers is left empty.
    QList<HeadingCell> heading;
    QList<double> headingRowHeights; // in points, by heading row; missing or 0: the default
    QList<QVariantList> rows; // at most one value per column; missing values are empty
    std::shared_ptr<RowSource> rowSource; // when set, the rows come from it, not from `rows`
    QVariantList totals; // empty: no totals line
    QStringList closingLines;
    // Below the table and the closing lines, one under another, each from the first column.
    QList<Picture> pictures;
    bool freezeHeading = true; // the title lines and the heading stay in view while scrolling
    bool framed = true; // thin lines around the cells of the heading, rows and totals
    PageSetup page;

    int headingRows() const;
    // The heading as rows of texts: a cell's text in its top left corner, the rest empty.
    QList<QStringList> headingTexts() const;
    // Empty when the description is consistent, else what is wrong with it. The rows of a source
    // are checked as they come (SheetRows).
    QString check() const;
};

// A sheet's rows as a writer walks them, from its source or its list, each checked against the
// columns.
class SheetRows
{
public:
    explicit SheetRows(const Sheet &sheet);

    // The next row, or nullptr after the last one or at a row with more values than columns
    // (problem() then says so).
    const QVariantList *next();
    // After the last row: the totals line (empty: none), or nullptr when it has more values than
    // columns (problem() then says so).
    const QVariantList *totals();
    QString problem() const { return m_problem; }

private:
    const Sheet &m_sheet;
    QVariantList m_values;
    QVariantList m_totals;
    qsizetype m_given = 0;
    QString m_problem;
};

// Valid, distinct tab names for the wished ones, in order: at most 31 UTF-16 units, cut between
// whole characters as a reader sees them (grapheme clusters), none of []:*?/\, control
// characters or halves of surrogate pairs (each becomes '_'), no apostrophe at either end, not
// empty ("Лист N") nor the reserved "History", and distinct ignoring case (a repeated name gets
// " (2)", " (3)"... within the 31 units).
QStringList sheetNames(const QStringList &wished);

// A number as the program shows it: up to 15 significant digits, no trailing zeros, or exactly
// `decimals` decimals; with a decimal comma.
QString numberText(double value, int decimals);
// The same appended to `text`, formatted once.
void appendNumberText(QString &text, double value, int decimals);
// A number rounded to the 15 significant digits the program shows.
double shownNumber(double value);

} // namespace Spreadsheet
