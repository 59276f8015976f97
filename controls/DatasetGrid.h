#pragma once

#include <QTableView>

#include <functional>

class DataSource;
class DatasetTableModel;

// The read-only data grid: the rows of one dataset in a fixed set of columns named by field.
//
// A click (or a cursor key) selects the whole row and makes it the dataset's current record
// (Dataset::moveTo, which may first post a pending row); when that fails the error is shown and
// the selection goes back to the cursor's row. The selection follows the cursor wherever it is
// moved from. Rows and the header are 20 pixels high and never sized to their contents; columns
// can be resized by the user and keep their widths when the dataset is reopened; there is no
// record-indicator column; both scroll bars appear as needed; cells are edited only through a
// delegate given to setCellEditing() (F2, a double click or a key typed over a cell).
//
// Settling the pending row can move the rows under the pointer (a dropped new row shortens the
// list and pulls it down): the record picked is the one under the pointer when the button went
// down, found again by its key after the settle, and the view keeps it where it was as far as it
// can. The rest of that press (a move while pressed, the release, the second press of a double
// click) picks nothing else.
//
// Many rows (setExtendedSelection): Ctrl+click adds a row to the selection or takes it out,
// Shift+click and Shift with a cursor key select the rows from the last one picked, a drag selects
// the rows it passes, Ctrl+A all of them. The row clicked or moved to last is still the dataset's
// current record, as the editors show it; a plain click or cursor key selects that row alone.
//
// In a .ui file: promote a QTableView to DatasetGrid, header "controls/DatasetGrid.h"; the window
// calls setDataSource() and addColumn() for each column.
class DatasetGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 20;

    explicit DatasetGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    // A column of fieldName, width pixels wide or as wide as its title needs in the header's
    // font; an empty title shows the field's display label.
    void addColumn(const QString &fieldName, int width, Qt::Alignment alignment = Qt::AlignLeft,
                   const QString &title = QString());
    DatasetTableModel *tableModel() const { return m_model; }
    // See DatasetTableModel::markCells.
    void markCells(const QString &fieldName, std::function<QString(int row)> note);

    void setExtendedSelection(bool extended);
    // The keys of the selected records, in the order the grid shows them; the current record's
    // alone when no row is selected (none on an empty grid). A row being inserted has no key
    // and is left out.
    QList<QVariant> selectedKeys() const;
    // Selects the rows of these records (integer keys) besides the current one, in one pass over
    // the rows; the current record stays as it is.
    void selectRecords(const QList<QVariant> &keys);
    // When the columns shown are narrower together than the grid, they share the room left in
    // proportion to their own widths (those addColumn() gave, or the user dragged them to), so
    // that a larger window widens them; when the grid is narrower again, they are their own
    // widths. Off by default.
    void setColumnsFillWidth(bool fill);
    // A column's own width, before any room was shared out.
    int ownColumnWidth(int column) const;
    // Shares the room out again, after columns were hidden or shown.
    void fitColumnsToWidth();
    // Lets the delegate edit the cells: it decides which cells have an editor.
    void setCellEditing(QAbstractItemDelegate *delegate);

    // Header sort: a click on a column's header sorts the dataset by that column (by what it
    // shows, a lookup or a calculated column too; sortByColumn), a second click on it the other
    // way. The header's indicator shows the column the dataset's sort starts with, however it was
    // sorted ("Nagruzka DESC, FIO ASC" by a menu: Nagruzka, descending), none without a sort or
    // when that column is not in the grid. A refused sort (a pending row that cannot be posted) is
    // shown in a message box and leaves the order as it was. Off by default.
    void setHeaderSort(bool on);
    // Ascending, or descending when the dataset is sorted by that column ascending already.
    void sortByColumn(int column);
    // The sort a click on column gives, as Dataset::setSort takes it.
    QString headerSortOf(int column) const;

signals:
    // A click on a header sorted the rows (not emitted for a refused sort).
    void sortedByHeader(const QString &fieldName, bool descending);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Widens the columns narrower than their titles in the header's font.
    void widenToTitles();
    void followCursor(int row);
    void rowPicked(const QModelIndex &current);
    // Makes the record of row the dataset's current record, settling a pending row first; false
    // (after showing the error) when refused.
    bool pickRow(int row);
    // Scrolls so that the cursor's row is where the picked row was, firstRow rows down.
    void keepPickedRowInPlace(int pickedRow, int firstRow);
    int firstVisibleRow() const;

    void sectionResizedByUser(int column, int newSize);
    void showSortIndicator();

    DatasetTableModel *m_model;
    bool m_fillWidth = false;
    bool m_headerSort = false;
    bool m_fitting = false; // resizing the columns itself: not the user
    QList<int> m_ownWidths; // by column, while filling
    bool m_following = false; // selecting the cursor's row: not a pick
    bool m_pressHandled = false; // the press picked its record itself: the view's handling is off
    // The view is extending or changing the selection itself (Ctrl, Shift, a drag): a cursor
    // moved meanwhile leaves the selection to it.
    bool m_viewSelects = false;
};
