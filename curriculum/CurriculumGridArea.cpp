/*
 * Keeps the filter, the row count, the sort marks and the hidden columns of one grid in step with
 * its dataset. An edit in the bar, a reopen of the rows, the showing of the window and a change of
 * columns during a text search all lead to applyFilter(), which passes on the bar's filter with
 * the visible fields and rewrites the count. The window must add the columns first, then call
 * columnsAdded(), and only then windowShown(), because the filter depends on which columns are
 * hidden.
 */
#include "curriculum/CurriculumGridArea.h"

#include "common/Settings.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/GridTotalsLine.h"
#include "controls/Guard.h"
#include "curriculum/CurriculumFilterBar.h"
#include "department/CurriculumFilter.h"
#include "department/DataModule.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QHeaderView>
#include <QMenu>

CurriculumGridArea::CurriculumGridArea(DataModule &module, DatasetGrid *grid, QBoxLayout *layout,
                                       QButtonGroup *sortSelector,
                                       const QStringList &selectorColumns, QWidget *window)
    : QObject(window), m_module(module), m_grid(grid), m_sortSelector(sortSelector),
      m_selectorColumns(selectorColumns), m_window(window),
      m_filterBar(new CurriculumFilterBar(window)), m_totalsLine(new GridTotalsLine(grid, window))
{
    // The index is taken before anything is inserted: with the grid at 3, the bar goes in at 3 and
    // pushes the grid to 4, so the totals line belongs at 3 + 2 = 5.
    const int gridAt = layout->indexOf(grid);
    layout->insertWidget(gridAt, m_filterBar);
    layout->insertWidget(gridAt + 2, m_totalsLine);

    QHeaderView *header = grid->horizontalHeader();
    grid->setHeaderSort(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_filterBar, &CurriculumFilterBar::filterEdited, this,
            [this] { runGuarded(m_window, [this] { filterEdited(); }); });
    connect(grid, &DatasetGrid::sortedByHeader, this, &CurriculumGridArea::showSort);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &point) { runGuarded(m_window, [&] { chooseColumns(point); }); });
    // Rows read anew (another year, a reread) come without the filter: it is applied again.
    connect(module.curriculum.dataset, &Dataset::activeChanged, this, [this] {
        // A reopen while the window is hidden leaves the rows unfiltered for other users of the
        // dataset; windowShown() applies the filter later. The second test leaves a closed dataset
        // alone.
        if (m_window->isVisible() && m_module.curriculum.dataset->isActive())
            runGuarded(m_window, [this] { applyFilter(); });
    });
    connect(module.curriculum.dataset, &Dataset::dataSetChanged, this,
            &CurriculumGridArea::showRowCount);
}

void CurriculumGridArea::columnsAdded(const QStringList &summedFields)
{
    m_totalsLine->setSummedFields(summedFields);
    // A larger window widens the columns, when they do not fill the grid already.
    m_grid->setColumnsFillWidth(true);
    const QStringList hidden = Settings().hiddenCurriculumColumns();
    const DatasetTableModel *model = m_grid->tableModel();
    // Set for each column, not just the hidden ones, so that a column missing from the stored list
    // is shown.
    for (int column = 0; column < model->columnCount(); ++column)
        m_grid->setColumnHidden(column, hidden.contains(model->columnFieldName(column)));
    m_grid->fitColumnsToWidth();
}

CurriculumGridArea::ChoicesRead CurriculumGridArea::choicesState() const
{
    Connection *connection = m_module.connection;
    return {connection->changeCount({u"specials"_qs, u"grups"_qs, u"prepods"_qs, u"disciplins"_qs}),
            connection->dataVersion(), connection->lookupEpoch()};
}

void CurriculumGridArea::windowShown()
{
    // Taken before the lists are read: a change that arrives during the reading then still differs
    // from the stored state and causes another reading next time.
    const ChoicesRead state = choicesState();
    // An empty optional equals no state, so the first showing reads the lists.
    if (m_choicesRead != state) {
        m_filterBar->readChoices(m_module.connection->database());
        // Stored only after the reading; if readChoices() throws, the next showing tries again.
        m_choicesRead = state;
    }
    m_filterBar->setFilter(CurriculumFilter::fromMap(Settings().curriculumFilter(databaseName())));
    applyFilter();
}

void CurriculumGridArea::windowClosing()
{
    // Nothing else is to meet the window's filter.
    Dataset *plan = m_module.curriculum.dataset;
    if (plan->isActive() && plan->hasRowFilter())
        plan->setRowFilter({});
}

// The key of the remembered filter. windowShown() reads and filterEdited() writes under it, so
// both must take it from here.
QString CurriculumGridArea::databaseName() const
{
    const DatabaseLocation &location = m_module.connection->location();
    return location.isServer() ? location.displayText() : location.fileName();
}

QList<const Field *> CurriculumGridArea::shownFields() const
{
    const DatasetTableModel *model = m_grid->tableModel();
    QList<const Field *> fields;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!m_grid->isColumnHidden(column) && model->fieldAt(column))
            fields.append(model->fieldAt(column));
    return fields;
}

void CurriculumGridArea::applyFilter()
{
    if (!m_module.curriculum.dataset->isActive())
        return;
    applyCurriculumFilter(m_module, m_filterBar->filter(), shownFields());
    showRowCount();
}

void CurriculumGridArea::filterEdited()
{
    // Remembered before it is applied, so an error while filtering does not lose the edit.
    Settings().rememberCurriculumFilter(databaseName(), m_filterBar->filter().toMap());
    applyFilter();
}

void CurriculumGridArea::showRowCount()
{
    const Dataset *plan = m_module.curriculum.dataset;
    const int shown = plan->isActive() ? plan->recordCount() : 0;
    const int all = plan->isActive() ? plan->recordCountWithoutRowFilter() : 0;
    m_totalsLine->setText(u"Показано %1 из %2"_qs.arg(shown).arg(all));
}

void CurriculumGridArea::showSort(const QString &fieldName, bool descending)
{
    const DatasetTableModel *model = m_grid->tableModel();
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->columnFieldName(column) == fieldName)
            header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The position in the list doubles as the button's id: with Semestr, Spec, Grupa, Discip, the
    // field Grupa gives 2 and checks button 2, while Lekcii gives -1 and leads to the other
    // branch. Checking from code emits no click, so no second sort starts.
    const int item = int(m_selectorColumns.indexOf(fieldName));
    if (item >= 0) {
        m_sortSelector->button(item)->setChecked(true);
    } else if (QAbstractButton *checked = m_sortSelector->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the exclusivity is
        // lifted for that one call.
        m_sortSelector->setExclusive(false);
        checked->setChecked(false);
        m_sortSelector->setExclusive(true);
    }
}

void CurriculumGridArea::chooseColumns(const QPoint &position)
{
    DatasetGrid *grid = m_grid;
    const DatasetTableModel *model = grid->tableModel();
    QMenu menu(m_window);
    menu.setObjectName(u"columnsMenu"_qs);
    for (int column = 0; column < model->columnCount(); ++column) {
        QAction *action = menu.addAction(model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!grid->isColumnHidden(column));
        action->setData(column);
    }
    // The point comes in the header's own coordinates. exec() returns null when the menu is
    // dismissed.
    QAction *chosen = menu.exec(grid->horizontalHeader()->mapToGlobal(position));
    if (!chosen)
        return;
    const int column = chosen->data().toInt();
    // Triggering has already toggled the checkable action, so its state is the one wanted now, not
    // the one before.
    setColumnShown(column, chosen->isChecked());
}

void CurriculumGridArea::setColumnShown(int column, bool shown)
{
    DatasetGrid *grid = m_grid;
    const DatasetTableModel *model = grid->tableModel();
    // With two columns shown one may go; with one left the request is ignored.
    if (!shown && shownFields().size() <= 1)
        return;
    grid->setColumnHidden(column, !shown);
    grid->fitColumnsToWidth();
    QStringList hidden;
    for (int c = 0; c < model->columnCount(); ++c)
        if (grid->isColumnHidden(c))
            hidden.append(model->columnFieldName(c));
    Settings().rememberHiddenCurriculumColumns(hidden);
    // The search box looks into the columns shown.
    if (!m_filterBar->filter().text.isEmpty())
        applyFilter();
    m_totalsLine->update();
}
