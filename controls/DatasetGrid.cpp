#include "controls/DatasetGrid.h"

#include "common/Guard.h"
#include "controls/DatasetTableModel.h"
#include "data/Dataset.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>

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
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DatasetGrid::rowPicked);
}

void DatasetGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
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
    followCursor(m_model->cursorRow());
}

void DatasetGrid::followCursor(int row)
{
    const QScopedValueRollback<bool> following(m_following, true);
    if (row < 0 || m_model->columnCount() == 0) {
        selectionModel()->clear();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(row, column);
    selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

bool DatasetGrid::pickRow(int row)
{
    Dataset *dataset = m_model->dataset();
    if (!dataset || row == m_model->cursorRow())
        return true;
    const bool moved = runGuarded(this, [&] { dataset->moveTo(row); });
    // Also after a refused move: the selection shows where the cursor really is.
    followCursor(m_model->cursorRow());
    return moved;
}

void DatasetGrid::rowPicked(const QModelIndex &current)
{
    if (!m_following && current.isValid())
        pickRow(current.row());
}

void DatasetGrid::mousePressEvent(QMouseEvent *event)
{
    // The view selects the clicked row after making it current: a refused move must stop the
    // click before that.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !pickRow(index.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}
