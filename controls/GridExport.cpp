/*
 * Turns what a grid shows into a sheet, a file or clipboard text. The paths start from the same
 * list of visible columns in their visual order, so hidden columns are left out and moved ones
 * keep their place. For files, columnChoices() adds title and width, and the dataset's rows are
 * handed to the CSV or XLSX writer. For the clipboard, rowsText() reads the values itself and
 * formats them by field type.
 */
#include "controls/GridExport.h"

#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "exporting/DatasetSheet.h"
#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/XlsxWriter.h"

#include <QDate>
#include <QHeaderView>

using namespace Spreadsheet;

namespace {

// The spreadsheet's unit of width is a digit of its default font, 7 pixels, and each cell adds
// 5 pixels of padding.
constexpr double DigitPixels = 7;
// Together with the digit width this turns pixels into characters: a column of 75 pixels is (75 -
// 5) / 7 = 10 characters wide.
constexpr double CellPadding = 5;

// The logical columns shown, in the order shown.
QList<int> shownColumns(const DatasetGrid &grid)
{
    // With columns 0, 1, 2 dragged into the order 2, 0, 1 and column 0 hidden, the result is 2, 1.
    QList<int> columns;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.append(logical);
    }
    return columns;
}

// A value as a spreadsheet in a Russian locale reads it from pasted text.
QString pastedText(const Field &field, const QVariant &value)
{
    // Tested first, as the conversions below would turn a null number into 0 instead of an empty
    // cell.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (field.type()) {
    case FieldType::Float:
        return numberText(value.toDouble(), -1);
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Boolean:
        // QVariant's own text would be "true" or "false", not the words the grid shows.
        return field.displayTextOf(value);
    default:
        return value.toString();
    }
}

QString withoutBreaks(QString text)
{
    // Each character is replaced singly, so a "\r\n" becomes two blanks and the length stays the
    // same.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// The grid's shown columns as the sheet's: titled and as wide as shown.
QList<DatasetSheet::ColumnChoice> columnChoices(const DatasetGrid &grid)
{
    const DatasetTableModel *model = grid.tableModel();
    QList<DatasetSheet::ColumnChoice> columns;
    for (int column : shownColumns(grid)) {
        const double pixels = grid.ownColumnWidth(column);
        // The floor of 1 holds for columns of 12 pixels or less, where the formula gives 1, a
        // fraction or even a negative width.
        columns.append({model->columnFieldName(column),
                        model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                        qMax(1.0, (pixels - CellPadding) / DigitPixels)});
    }
    return columns;
}

} // namespace

namespace GridExport {

Sheet sheet(const DatasetGrid &grid, const QString &name)
{
    const DatasetTableModel *model = grid.tableModel();
    const QList<DatasetSheet::ColumnChoice> columns = columnChoices(grid);
    const Dataset *dataset = model->dataset();
    // Without a dataset the sheet still has its name and headings, but no rows.
    if (!dataset) {
        Sheet empty;
        empty.name = name;
        for (const DatasetSheet::ColumnChoice &choice : std::as_const(columns))
            empty.columns.append({choice.title, choice.width});
        return empty;
    }
    // The rows are read from the dataset during writing, so the dataset must outlive the returned
    // sheet and keep its rows until then.
    Sheet result = DatasetSheet::make(*dataset, columns, name);
    result.freezeHeading = true;
    result.page.landscape = true;
    result.page.fitToWidth = true;
    result.page.repeatHeading = true;
    return result;
}

QList<UnreadableCell> unreadableCells(const DatasetGrid &grid)
{
    const Dataset *dataset = grid.tableModel()->dataset();
    // Uses the same columns as sheet(), so a cell in a hidden column is not reported.
    return dataset ? DatasetSheet::unreadableCells(*dataset, columnChoices(grid))
                   : QList<UnreadableCell>();
}

bool write(const DatasetGrid &grid, const QString &name, const QString &fileName, Format format,
           QString *error)
{
    const Sheet table = sheet(grid, name);
    return format == Format::Csv ? CsvWriter::write(table, fileName, error)
                                 : XlsxWriter::write({table}, fileName, error);
}

QString rowsText(const DatasetGrid &grid, const QList<int> &rows)
{
    const DatasetTableModel *model = grid.tableModel();
    const Dataset *dataset = model->dataset();
    const QList<int> columns = shownColumns(grid);
    // Rows from this number on have no record to read. With 5 records and a sixth row being
    // inserted, row 5 takes the model's display text below; so does every row while the dataset is
    // closed.
    const int records = dataset && dataset->isActive() ? dataset->recordCount() : 0;

    QString text;
    for (int row : rows) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const Field *field = model->fieldAt(columns.at(i));
            if (row < records && field)
                cells.append(pastedText(*field, dataset->valueAt(row, field)));
            else
                cells.append(model->index(row, columns.at(i)).data().toString());
        }
        // Done for both kinds of cell, so that every line has exactly one tab fewer than there are
        // columns and pasted cells cannot shift.
        for (QString &cell : cells)
            cell = withoutBreaks(cell);
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QString fileNameOf(const QString &name)
{
    QString fileName = name;
    for (QChar &c : fileName) {
        // "a/b: c" becomes "a_b_ c". Control characters are replaced before the trimming, so a
        // line break at the end stays as "_". A name of blanks alone gives an empty result, which
        // the caller has to expect.
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return fileName.trimmed();
}

} // namespace GridExport
