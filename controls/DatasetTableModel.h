#pragma once

#include "controls/DataSourceSubscription.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class DataSource;
class Dataset;
class Field;

// The rows of a dataset as a table (read-only unless setEditable()) with a fixed set of columns,
// each naming a field. Cells are read from the dataset only when a view asks for them
// (Dataset::displayTextAt), so a view over 100,000 rows reads what it paints and scrolling never
// reaches the database. A row being inserted is the last row.
//
// It follows the data source: rows replaced, reordered, added or removed, and opening or closing,
// reset the model; a change of the current record repaints that row; a change of looked-into
// tables repaints every row. cursorMoved() tells a view where the dataset's cursor now stands.
// Columns whose field the dataset lacks stay empty; reopening the dataset never changes the
// column set.
class DatasetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetTableModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    Dataset *dataset() const;

    // Adds a column; an empty title shows the field's display label.
    void addColumn(const QString &fieldName, Qt::Alignment alignment = Qt::AlignLeft,
                   const QString &title = QString());
    // Further roles of a cell (colours, tool tip, accessible text) from the window: given the
    // row and the column's field, an invalid value where it has none. Display and alignment stay
    // the model's.
    using CellRoles = std::function<QVariant(int row, const Field *field, int role)>;
    void setCellRoles(CellRoles roles) { m_cellRoles = std::move(roles); }
    QString columnFieldName(int column) const;
    // Marks the cells of a column's rows for which `note` gives a text: shown in the marked
    // colour, the note as their tool tip and after their value in the text read to screen
    // readers ("2,5, задано вручную"). The note is asked for a row as it is painted.
    using CellNote = std::function<QString(int row)>;
    void markCells(const QString &fieldName, CellNote note);
    static QColor markedColor();
    // Whether the cells say they may be edited (a delegate then decides which have an editor).
    void setEditable(bool editable) { m_editable = editable; }
    Field *fieldAt(int column) const;
    // The cursor's row, -1 when the dataset is closed or empty.
    int cursorRow() const;
    // What names the record of a row whatever happens to the rows around it: its key value; an
    // invalid value for the row being inserted, a row out of range or a dataset without a key.
    QVariant recordKey(int row) const;
    // The row that now holds the record with this key, tried at hint first; -1 when none does.
    int rowOfRecord(const QVariant &key, int hint) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void cursorMoved(int row);

private:
    struct Column
    {
        QString fieldName;
        Qt::Alignment alignment;
        QString title;
        Field *field = nullptr;
        CellNote note;
    };

    void resetRows();
    void currentRecordChanged();
    void repaintAll();
    void checkRowCount();
    void resolveFields();

    DataSourceSubscription m_subscription;
    QList<Column> m_columns;
    CellRoles m_cellRoles;
    int m_rows = 0;
    bool m_editable = false;
};
