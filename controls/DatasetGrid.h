#pragma once

#include <QTableView>

class DataSource;
class DatasetTableModel;

// The read-only data grid: the rows of one dataset in a fixed set of columns named by field.
//
// A click (or a cursor key) selects the whole row and makes it the dataset's current record
// (Dataset::moveTo, which may first post a pending row); when that fails the error is shown and
// the selection goes back to the cursor's row. The selection follows the cursor wherever it is
// moved from. Rows and the header are 20 pixels high and never sized to their contents; columns
// can be resized by the user and keep their widths when the dataset is reopened; there is no
// record-indicator column; both scroll bars appear as needed; cells are never edited.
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
    // A column of fieldName, width pixels wide; an empty title shows the field's display label.
    void addColumn(const QString &fieldName, int width, Qt::Alignment alignment = Qt::AlignLeft,
                   const QString &title = QString());
    DatasetTableModel *tableModel() const { return m_model; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void followCursor(int row);
    void rowPicked(const QModelIndex &current);
    // Makes row the dataset's current record; false (after showing the error) when refused.
    bool pickRow(int row);

    DatasetTableModel *m_model;
    bool m_following = false; // selecting the cursor's row: not a pick
};
