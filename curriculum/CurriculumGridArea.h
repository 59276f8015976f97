#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class CurriculumFilterBar;
class DataModule;
class DatasetGrid;
class Field;
class GridTotalsLine;
class QButtonGroup;
class QBoxLayout;
class QPoint;
class QWidget;

// The curriculum window's grid as a workplace, around the grid of the window's layout: the
// filter bar above it and the totals line under it, the header's sort and its menu of columns.
//
// The filter bar (CurriculumFilterBar) shows only the rows that pass its filter
// (CurriculumFilter, remembered in the settings for each database) while the window is open: it
// is applied when the window is shown (windowShown) and after each reopen of the rows, and
// dropped when the window closes (windowClosing), so that nothing else meets a filtered
// curriculum. The totals line says how many rows are shown of how many and sums the hours and
// rates of the rows shown.
//
// A click on a column's header sorts by that column (DatasetGrid::setHeaderSort: by what it shows,
// also for a lookup or a derived column), a second click on it the other way; the sort selector
// shows the item of the column when it has one (selectorColumns: the column of each item, by the
// item's id), and showSort() puts the header's indicator where the selector sorted. The header's
// context menu hides and shows the columns (remembered in the settings; the last one shown stays).
//
// The filter's lists are read when the window is shown, unless none of their tables changed
// since they were last read.
//
// The handlers run guarded by the window (errors shown in its box).
class CurriculumGridArea : public QObject
{
    Q_OBJECT

public:
    CurriculumGridArea(DataModule &module, DatasetGrid *grid, QBoxLayout *layout,
                       QButtonGroup *sortSelector, const QStringList &selectorColumns,
                       QWidget *window);

    CurriculumFilterBar *filterBar() const { return m_filterBar; }
    GridTotalsLine *totalsLine() const { return m_totalsLine; }

    // Once the grid's columns are added: hides those hidden before and sums the given fields.
    void columnsAdded(const QStringList &summedFields);
    void windowShown();
    void windowClosing();

    // Handlers.
    void filterEdited();
    void chooseColumns(const QPoint &position);
    void setColumnShown(int column, bool shown);
    // The header's indicator on the column of a field, the selector on its item (none checked
    // for a column without one).
    void showSort(const QString &fieldName, bool descending);

private:
    void applyFilter();
    void showRowCount();
    QList<const Field *> shownFields() const;
    QString databaseName() const;

    // What the filter's lists were read after: read again only when one of these moved on.
    struct ChoicesRead
    {
        quint64 changes = 0;
        qint64 version = -1;
        quint64 epoch = 0;
        bool operator==(const ChoicesRead &) const = default;
    };
    ChoicesRead choicesState() const;

    DataModule &m_module;
    std::optional<ChoicesRead> m_choicesRead;
    DatasetGrid *m_grid;
    QButtonGroup *m_sortSelector;
    QStringList m_selectorColumns;
    QWidget *m_window;
    CurriculumFilterBar *m_filterBar;
    GridTotalsLine *m_totalsLine;
};
