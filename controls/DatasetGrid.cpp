/*
 * Shows a dataset as a table and keeps the view's current row and the dataset's cursor in step. A
 * row picked by mouse or keyboard reaches pickRow, which settles the dataset and moves its cursor;
 * followCursor then sets the view from where the cursor really ended, with m_following stopping
 * the change from coming back as a new pick. m_viewSelects leaves the selection to the view during
 * extended selection. Header clicks sort the dataset, whose own sort text decides the indicator,
 * and column widths can be stretched to the viewport from separately kept own widths.
 */
#include "controls/DatasetGrid.h"

#include "controls/DatasetTableModel.h"
#include "controls/Guard.h"
#include "data/datasets/Dataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>

DatasetGrid::DatasetGrid(QWidget *parent) : QTableView(parent), m_model(new DatasetTableModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(RowHeight);
    rows->setDefaultSectionSize(RowHeight);

    QHeaderView *columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(false);
    columns->setFixedHeight(RowHeight);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(m_model, &DatasetTableModel::cursorMoved, this, &DatasetGrid::followCursor);
    // The selection model is created by setModel, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DatasetGrid::rowPicked);
}

void DatasetGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
    // The titles of fields' labels are known once the fields are.
    widenToTitles();
}

void DatasetGrid::widenToTitles()
{
    QHeaderView *header = horizontalHeader();
    // A section draws its title between margins of this width.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        // Columns are only ever widened here; a width already larger than the title needs is kept.
        const int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

// The section sizes at this moment are taken as the columns' own widths, the proportions from
// which fitColumnsToWidth stretches them.
void DatasetGrid::setColumnsFillWidth(bool fill)
{
    if (fill == m_fillWidth)
        return;
    m_fillWidth = fill;
    QHeaderView *header = horizontalHeader();
    m_ownWidths.clear();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_ownWidths.append(header->sectionSize(column));
    if (fill) {
        connect(header, &QHeaderView::sectionResized, this,
                [this](int column, int oldSize, int newSize) {
                    // A section hidden or shown again keeps its own width.
                    if (oldSize > 0)
                        sectionResizedByUser(column, newSize);
                });
    }
    fitColumnsToWidth();
}

int DatasetGrid::ownColumnWidth(int column) const
{
    return m_fillWidth && column >= 0 && column < m_ownWidths.size() ? m_ownWidths.at(column)
                                                                     : columnWidth(column);
}

void DatasetGrid::sectionResizedByUser(int column, int newSize)
{
    // Resizes made by fitColumnsToWidth are not the user's, and a new size of 0 reports a column
    // being hidden. Recording either would lose the width the column is to come back to.
    if (m_fitting || !m_fillWidth || newSize == 0)
        return;
    // Columns without an entry yet get their present width, so that the index below exists.
    while (m_ownWidths.size() <= column)
        m_ownWidths.append(columnWidth(int(m_ownWidths.size())));
    m_ownWidths[column] = newSize;
}

// Shares the viewport's width among the shown columns in proportion to their own widths. When
// these already need the room or more, they are applied unchanged and the view scrolls sideways.
void DatasetGrid::fitColumnsToWidth()
{
    if (!m_fillWidth)
        return;
    // resizeSection emits sectionResized at once; the flag tells sectionResizedByUser to ignore
    // it, else the stretched widths would become the own ones.
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    QList<int> shown;
    int own = 0;
    for (int column = 0; column < m_model->columnCount() && column < m_ownWidths.size(); ++column) {
        if (isColumnHidden(column))
            continue;
        shown.append(column);
        own += m_ownWidths.at(column);
    }
    const int room = viewport()->width();
    QHeaderView *header = horizontalHeader();
    int left = room;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int column = shown.at(i);
        int width = m_ownWidths.at(column);
        // The last shown column takes what is left, so rounding leaves no gap: own widths of 100,
        // 100 and 100 in a room of 400 become 133, 133 and 134. The product is computed in 64 bits
        // so that it cannot overflow an int.
        if (own > 0 && room > own)
            width = i + 1 == shown.size() ? left : int(qint64(width) * room / own);
        left -= width;
        header->resizeSection(column, width);
    }
}

void DatasetGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumnsToWidth();
}

// The view does not take ownership of the delegate, so it must be kept alive by the caller. Both
// the model's editable state and the triggers are needed, since the constructor turned the
// triggers off.
void DatasetGrid::setCellEditing(QAbstractItemDelegate *delegate)
{
    setItemDelegate(delegate);
    m_model->setEditable(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
}

void DatasetGrid::setHeaderSort(bool on)
{
    if (on == m_headerSort)
        return;
    m_headerSort = on;
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(on);
    header->setSortIndicatorShown(on);
    if (!on) {
        disconnect(header, &QHeaderView::sectionClicked, this, nullptr);
        disconnect(m_model, &QAbstractItemModel::modelReset, this, nullptr);
        return;
    }
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded(this, [&] { sortByColumn(column); }); });
    // A sort reorders the rows, whoever sorted them; a reopen drops the sort.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DatasetGrid::showSortIndicator);
    showSortIndicator();
}

// Gives the sort a click on the column would ask for. Only a sort that is exactly "Name ASC" turns
// into "Name DESC"; a descending sort, another field or a sort by several fields gives "Name ASC".
// Empty when the column has no field or there is no dataset.
QString DatasetGrid::headerSortOf(int column) const
{
    const QString fieldName = m_model->columnFieldName(column);
    const Dataset *dataset = m_model->dataset();
    if (fieldName.isEmpty() || !dataset)
        return {};
    const bool descending = dataset->sort() == fieldName + QStringLiteral(" ASC");
    return fieldName + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

void DatasetGrid::sortByColumn(int column)
{
    Dataset *dataset = m_model->dataset();
    const QString sort = headerSortOf(column);
    // The header moved its indicator with the click already: it is to show the sort in force,
    // also when the sort is refused.
    const auto showSort = qScopeGuard([this] { showSortIndicator(); });
    // An empty sort also covers a missing dataset, so it must be tested before the pointer is
    // followed.
    if (sort.isEmpty() || !dataset->isActive())
        return;
    dataset->setSort(sort);
    // Not reached if setSort throws, while the scope guard above still puts the indicator right.
    emit sortedByHeader(m_model->columnFieldName(column), sort.endsWith(QStringLiteral(" DESC")));
}

// Only the first field of the sort is shown: "Name DESC, Id ASC" marks the Name column as
// descending. Field names are compared without regard to case, and a sort by a field that has no
// column leaves -1, which shows no indicator.
void DatasetGrid::showSortIndicator()
{
    if (!m_headerSort)
        return;
    const Dataset *dataset = m_model->dataset();
    const QString first = dataset ? dataset->sort().section(u',', 0, 0).trimmed() : QString();
    const QString fieldName = first.section(u' ', 0, 0);
    const bool descending
            = first.section(u' ', 1, 1).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    int shown = -1;
    for (int column = 0; column < m_model->columnCount() && !fieldName.isEmpty(); ++column) {
        if (m_model->columnFieldName(column).compare(fieldName, Qt::CaseInsensitive) == 0) {
            shown = column;
            break;
        }
    }
    horizontalHeader()->setSortIndicator(shown,
                                         descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

DataSource *DatasetGrid::dataSource() const
{
    return m_model->dataSource();
}

void DatasetGrid::addColumn(const QString &fieldName, int width, Qt::Alignment alignment,
                            const QString &title)
{
    m_model->addColumn(fieldName, alignment, title);
    horizontalHeader()->resizeSection(m_model->columnCount() - 1, width);
    widenToTitles();
    if (m_fillWidth) {
        m_ownWidths.append(columnWidth(m_model->columnCount() - 1));
        fitColumnsToWidth();
    }
    // Without columns followCursor can only clear the selection, so the cursor's row is marked
    // again once a column exists.
    followCursor(m_model->cursorRow());
}

void DatasetGrid::markCells(const QString &fieldName, std::function<QString(int row)> note)
{
    m_model->markCells(fieldName, std::move(note));
}

// Makes the dataset's cursor row the current one and keeps the current column. A negative row,
// meaning no record, clears the selection and the current index.
void DatasetGrid::followCursor(int row)
{
    const QScopedValueRollback<bool> following(m_following, true);
    if (row < 0 || m_model->columnCount() == 0) {
        selectionModel()->clear();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(row, column);
    // While the view handles a Shift or Ctrl selection itself, only the current index is moved;
    // ClearAndSelect would reduce the user's range to this one row.
    selectionModel()->setCurrentIndex(target,
                                      m_viewSelects ? QItemSelectionModel::NoUpdate
                                                    : QItemSelectionModel::ClearAndSelect
                                                      | QItemSelectionModel::Rows);
    scrollTo(target);
}

// Returns false only when settling or moving failed. Without a dataset, or on the cursor's own
// row, there is nothing to do and the dataset is not settled.
bool DatasetGrid::pickRow(int row)
{
    Dataset *dataset = m_model->dataset();
    if (!dataset || row == m_model->cursorRow())
        return true;
    // Taken before the settle, which may drop, add or move rows.
    const QVariant key = m_model->recordKey(row);
    const bool moved = runGuarded(this, [&] {
        dataset->checkBrowseMode();
        // If the settle removes row 2, the record picked in row 5 is now in row 4, and the cursor
        // must go there. A row without a valid key can only be found by its number.
        const int target = key.isValid() ? m_model->rowOfRecord(key, row) : row;
        if (target >= 0) // else the record is gone: the cursor stays where the settle left it
            dataset->moveTo(target);
    });
    // Also after a refused move: the selection shows where the cursor really is.
    followCursor(m_model->cursorRow());
    return moved;
}

int DatasetGrid::firstVisibleRow() const
{
    return rowAt(0);
}

// Scrolls so that the picked record stays under the pointer although the settle moved rows or
// followCursor scrolled the view.
void DatasetGrid::keepPickedRowInPlace(int pickedRow, int firstRow)
{
    const int row = m_model->cursorRow();
    if (row < 0 || (row == pickedRow && firstVisibleRow() == firstRow))
        return;
    // Rows are all RowHeight high, so a row's place is its distance from the first row shown.
    QScrollBar *bar = verticalScrollBar();
    // The bar counts rows in per-item mode and pixels otherwise.
    const int step = verticalScrollMode() == ScrollPerItem ? 1 : RowHeight;
    // The record keeps its distance from the first row. Picked in row 12 with row 10 on top and
    // now in row 11, it needs a step of -1: row 9 comes on top and the distance is 2 again. The
    // bar stops at its ends, so scrollTo makes sure that the row is visible.
    bar->setValue(bar->value() + (row - pickedRow - (firstVisibleRow() - firstRow)) * step);
    scrollTo(m_model->index(row, 0));
}

void DatasetGrid::rowPicked(const QModelIndex &current)
{
    // Changes made by followCursor come from the dataset and must not move its cursor again.
    if (!m_following && current.isValid())
        pickRow(current.row());
}

void DatasetGrid::setExtendedSelection(bool extended)
{
    setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

// Returns the keys in the order of the rows on the screen, not in the order of selecting. With
// nothing selected the cursor's record stands in; rows without a key are left out, so the list can
// still be empty.
QList<QVariant> DatasetGrid::selectedKeys() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && m_model->cursorRow() >= 0)
        rows.append(m_model->cursorRow());
    QList<QVariant> keys;
    for (int row : std::as_const(rows)) {
        const QVariant key = m_model->recordKey(row);
        if (key.isValid() && !key.isNull())
            keys.append(key);
    }
    return keys;
}

// Adds the records to the present selection without moving the cursor. Keys are compared as 64-bit
// integers, and keys that no row has are ignored.
void DatasetGrid::selectRecords(const QList<QVariant> &keys)
{
    QSet<qint64> wanted;
    for (const QVariant &key : keys)
        wanted.insert(key.toLongLong());
    QItemSelection selection;
    const int columns = m_model->columnCount();
    int first = -1;
    // Runs of neighbouring rows make one range each.
    const auto close = [&](int end) {
        // The end is exclusive: with rows 2, 3 and 5 wanted, close(4) selects rows 2 to 3 and
        // close(6) row 5.
        if (first >= 0)
            selection.select(m_model->index(first, 0), m_model->index(end - 1, columns - 1));
        first = -1;
    };
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QVariant key = m_model->recordKey(row);
        const bool selected = key.isValid() && !key.isNull() && wanted.contains(key.toLongLong());
        if (selected && first < 0)
            first = row;
        else if (!selected)
            close(row);
    }
    // Ends a run that reaches the last row, which no unselected row has closed.
    close(m_model->rowCount());
    if (columns > 0 && !selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

void DatasetGrid::keyPressEvent(QKeyEvent *event)
{
    // The base class changes the current row during this call, which leads through rowPicked to
    // followCursor; the flag must be set until it returns, or Shift with an arrow key would select
    // a single row.
    const QScopedValueRollback<bool> selecting(
            m_viewSelects,
            selectionMode() == ExtendedSelection
                    && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
    QTableView::keyPressEvent(event);
}

void DatasetGrid::mousePressEvent(QMouseEvent *event)
{
    const QScopedValueRollback<bool> selecting(
            m_viewSelects,
            selectionMode() == ExtendedSelection
                    && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
    m_pressHandled = false;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // A press beside the rows or on the current record moves no cursor, so the view handles it
    // alone.
    if (!index.isValid() || index.row() == m_model->cursorRow()) {
        QTableView::mousePressEvent(event);
        return;
    }
    // The view selects whatever row is under the pointer once the press is over: after a refused
    // move, or when the settle moved another row there, the press must stop before that.
    const int firstRow = firstVisibleRow();
    // The cursor is moved before the view sees the press, so that a refusal can still stop the
    // selection.
    const bool moved = pickRow(index.row());
    if (moved)
        keepPickedRowInPlace(index.row(), firstRow);
    // The point is looked up again because rows may have moved or scrolled since the first lookup.
    if (!moved || indexAt(point).row() != m_model->cursorRow()) {
        m_pressHandled = true;
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DatasetGrid::mouseMoveEvent(QMouseEvent *event)
{
    // The view never saw this press, so the drag that follows it is kept from it as well.
    if (m_pressHandled && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    // A drag selects the rows it passes over, the last of them the current record.
    const QScopedValueRollback<bool> selecting(m_viewSelects,
                                               selectionMode() == ExtendedSelection
                                                       && (event->buttons() & Qt::LeftButton));
    QTableView::mouseMoveEvent(event);
}

void DatasetGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag stays set after the release: a double click arrives as press, release, double
    // click, release, and only the next mousePressEvent clears it.
    if (m_pressHandled) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

// Passing on a double click whose first press was stopped could open an editor on a row that is
// not the cursor's.
void DatasetGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click belongs to the first one.
    if (m_pressHandled) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
