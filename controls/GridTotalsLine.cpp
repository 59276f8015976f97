/*
 * Paints a line of column sums that stays aligned with the grid, with a free text to the left of
 * them. Changes in the model mark the sums stale and request a repaint, while changes in the
 * header or the scroll bar request the repaint alone, since they move sums without altering them.
 * Painting and sumText() both go through makeSums(), which recalculates if the sums are stale. The
 * sums are cached by logical column, so moving columns does not disturb them.
 */
#include "controls/GridTotalsLine.h"

#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/sql/DataError.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

GridTotalsLine::GridTotalsLine(DatasetGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(u"totalsLine"_qs);
    setFixedHeight(DatasetGrid::RowHeight + 2);
    // The signals are taken from the model the grid has now, so the grid needs its model before
    // this line is made. The grid must also outlive the line, which keeps a plain pointer to it.
    QAbstractItemModel *model = grid->model();
    connect(model, &QAbstractItemModel::modelReset, this, &GridTotalsLine::invalidate);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridTotalsLine::invalidate);
    connect(model, &QAbstractItemModel::columnsInserted, this, &GridTotalsLine::invalidate);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridTotalsLine::invalidate);
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void GridTotalsLine::setSummedFields(const QStringList &fieldNames)
{
    m_summed = fieldNames;
    invalidate();
}

void GridTotalsLine::setText(const QString &text)
{
    m_text = text;
    update();
}

void GridTotalsLine::invalidate()
{
    // Several changes before the next paint cost one summing, as update() merges its requests.
    m_dirty = true;
    update();
}

void GridTotalsLine::makeSums() const
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const DatasetTableModel *model = m_grid->tableModel();
    const Dataset *dataset = model->dataset();
    // A fresh list as long as the column count clears sums of columns that are gone or no longer
    // summed. Without a dataset all of them stay empty.
    m_sums = QList<QString>(model->columnCount());
    if (!dataset)
        return;
    QList<int> columns;
    QList<const Field *> fields;
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        if (field && m_summed.contains(model->columnFieldName(column))) {
            columns.append(column);
            fields.append(field);
        }
    }
    // Painting must not throw: a row whose derived values fail ends the derived sums there.
    const QVector<double> sums = dataset->sumsOf(fields, model->rowCount());
    // The three lists run in step: with columns 2 and 5 summed, sums 0 and 1 go to m_sums[2] and
    // m_sums[5], and the other entries stay empty.
    for (qsizetype i = 0; i < columns.size(); ++i)
        m_sums[columns.at(i)] = fields.at(i)->displayTextOf(sums.at(i));
}

QString GridTotalsLine::sumText(const QString &fieldName) const
{
    // Needed here as well, since the text may be asked for before the line has been painted.
    makeSums();
    const DatasetTableModel *model = m_grid->tableModel();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->columnFieldName(column) == fieldName)
            return m_sums.value(column);
    return {};
}

QSize GridTotalsLine::sizeHint() const
{
    return {m_grid->sizeHint().width(), DatasetGrid::RowHeight + 2};
}

void GridTotalsLine::paintEvent(QPaintEvent *)
{
    makeSums();
    QPainter painter(this);
    const QHeaderView *header = m_grid->horizontalHeader();
    // Columns are placed as in the grid's viewport, whose left edge is the grid's frame.
    const int left = m_grid->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const int margin = 4;
    // Starts at the full width, so that with no sums the text gets the whole line less the margin.
    int firstSum = width();
    for (int column = 0; column < m_sums.size(); ++column) {
        if (m_sums.at(column).isEmpty() || m_grid->isColumnHidden(column))
            continue;
        // The position already includes the horizontal scroll and is negative for a column
        // scrolled off to the left.
        const int start = left + header->sectionViewportPosition(column);
        const QRect cell(start, 0, header->sectionSize(column), height());
        firstSum = std::min(firstSum, start);
        if (cell.right() < left || cell.left() > width())
            continue;
        // The clip and the bold font are undone after each cell; otherwise the text drawn last
        // would be bold and clipped away.
        painter.save();
        // Within the viewport's width, as the grid's cells.
        painter.setClipRect(
                cell.intersected(QRect(left, 0, m_grid->viewport()->width(), height())));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(cell.adjusted(margin, 0, -margin, 0), Qt::AlignRight | Qt::AlignVCenter,
                         m_sums.at(column));
        painter.restore();
    }
    // With the first sum starting at 120 the text gets 116 pixels and is elided to fit. The lower
    // bound keeps the width from going negative when that column is scrolled off to the left.
    const QRect textRect(0, 0, std::max(0, firstSum - margin), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width()));
}
