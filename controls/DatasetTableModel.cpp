/*
 * Serves a dataset's rows to table views and turns the data source's notifications into model
 * signals. m_rows is the count last announced to the views; the bounds checks for painting and for
 * the cursor use it, so the handlers bring it up to date before they report anything else. A
 * changed count leads to resetRows(), which also looks the columns' fields up again and reports
 * the cursor. Smaller changes end in dataChanged(). data() answers display and alignment itself,
 * then tries a column's note, then the window's m_cellRoles.
 */
#include "controls/DatasetTableModel.h"

#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/sql/DataError.h"

DatasetTableModel::DatasetTableModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_subscription(this,
                     {.activeChanged = [this] { resetRows(); },
                      .dataSetChanged = [this] { resetRows(); },
                      .scrolled =
                              [this] {
                                  // The count comes first because cursorRow() gives -1 for a row
                                  // at or past m_rows: with a stale count, a cursor on a newly
                                  // added last row would be reported as no row.
                                  checkRowCount();
                                  emit cursorMoved(cursorRow());
                              },
                      .recordChanged = [this](Field *) { currentRecordChanged(); },
                      .stateChanged = [this] { checkRowCount(); },
                      .lookupsChanged = [this] { repaintAll(); }})
{ }

void DatasetTableModel::setDataSource(DataSource *source)
{
    if (m_subscription.setSource(source))
        resetRows();
}

DataSource *DatasetTableModel::dataSource() const
{
    return m_subscription.source();
}

Dataset *DatasetTableModel::dataset() const
{
    return m_subscription.dataset();
}

void DatasetTableModel::resolveFields()
{
    const Dataset *set = dataset();
    for (Column &column : m_columns)
        column.field = set ? set->findField(column.fieldName) : nullptr;
}

void DatasetTableModel::addColumn(const QString &fieldName, Qt::Alignment alignment,
                                  const QString &title)
{
    const int column = int(m_columns.size());
    beginInsertColumns(QModelIndex(), column, column);
    // The field starts as null and is looked up before endInsertColumns(), so a view that asks for
    // the new column at once finds it resolved.
    m_columns.append({fieldName, alignment, title, nullptr, {}});
    resolveFields();
    endInsertColumns();
}

void DatasetTableModel::markCells(const QString &fieldName, CellNote note)
{
    // The loop runs on after a match, since the same field may stand in several columns. The
    // signal names no roles because a note affects colour, tool tip and accessible text.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fieldName == fieldName) {
            m_columns[i].note = note;
            if (m_rows > 0)
                emit dataChanged(index(0, int(i)), index(m_rows - 1, int(i)));
        }
    }
}

QColor DatasetTableModel::markedColor()
{
    return QColor(0xB0, 0x3A, 0x00);
}

QString DatasetTableModel::columnFieldName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).fieldName : QString();
}

Field *DatasetTableModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : nullptr;
}

int DatasetTableModel::cursorRow() const
{
    const Dataset *set = dataset();
    if (!set || !set->isActive())
        return -1;
    // On an open dataset without rows m_rows is 0, so a recNo() of 0 also gives -1.
    const int row = set->recNo();
    return row < m_rows ? row : -1;
}

QVariant DatasetTableModel::recordKey(int row) const
{
    const Dataset *set = dataset();
    // Bounded by recordCount(), not m_rows, which leaves out a row being inserted after the
    // records.
    if (!set || !set->keyField() || row < 0 || row >= set->recordCount())
        return {};
    const QVariant key = set->valueAt(row, set->keyField());
    // A null key is turned into an invalid value so that the isValid() test in rowOfRecord()
    // rejects it.
    return key.isNull() ? QVariant() : key;
}

int DatasetTableModel::rowOfRecord(const QVariant &key, int hint) const
{
    if (!key.isValid())
        return -1;
    // A hint out of range is harmless: its key is invalid, differs from the valid key sought, and
    // the scan of the records follows.
    if (recordKey(hint) == key)
        return hint;
    const Dataset *set = dataset();
    const int records = set ? set->recordCount() : 0;
    for (int row = 0; row < records; ++row) {
        if (recordKey(row) == key)
            return row;
    }
    return -1;
}

void DatasetTableModel::resetRows()
{
    // Fields and count change together inside the reset, so no view reads new rows through old
    // field pointers. The cursor is reported after endResetModel(), because a reset makes views
    // drop their current index and selection, and they need the row to restore it.
    beginResetModel();
    resolveFields();
    const Dataset *set = dataset();
    m_rows = set && set->isActive() ? set->rowCount() : 0;
    endResetModel();
    emit cursorMoved(cursorRow());
}

void DatasetTableModel::checkRowCount()
{
    const Dataset *set = dataset();
    const int rows = set && set->isActive() ? set->rowCount() : 0;
    // An equal count causes no reset, so views keep their selection and scroll position through
    // plain cursor moves and state changes.
    if (rows != m_rows)
        resetRows();
}

void DatasetTableModel::currentRecordChanged()
{
    // Inserting or dropping a row can arrive as a record change, so the count is settled before
    // index() is asked for the cursor's row.
    checkRowCount();
    const int row = cursorRow();
    if (row >= 0 && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole});
}

void DatasetTableModel::repaintAll()
{
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1),
                         {Qt::DisplayRole});
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const Dataset *set = dataset();
        if (!column.field || !set)
            return QString();
        // Painting must not throw: a row whose derived values fail shows an empty cell.
        try {
            return set->displayTextAt(index.row(), column.field);
        } catch (const DataError &) {
            return QString();
        }
    }
    case Qt::TextAlignmentRole:
        return int(column.alignment | Qt::AlignVCenter);
    default:
        break;
    }
    // A marked cell's note first (its colour, tool tip and words for screen readers); any other
    // cell's further roles come from the window.
    if (role == Qt::ForegroundRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
        QString note;
        if (column.note) {
            try {
                note = column.note(index.row());
            } catch (const DataError &) {
                return {};
            }
        }
        if (!note.isEmpty()) {
            if (role == Qt::ForegroundRole)
                return markedColor();
            if (role == Qt::ToolTipRole)
                return note;
            // The inner call returns from the DisplayRole case, so it cannot come back here, and a
            // value that fails to compute leaves just the comma and the note.
            return QString(data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") + note);
        }
    }
    // Roles such as the background reach the window here, but not for a column whose field the
    // dataset lacks.
    if (!m_cellRoles || !column.field)
        return {};
    try {
        return m_cellRoles(index.row(), column.field, role);
    } catch (const DataError &) {
        return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers go to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        if (!column.title.isEmpty())
            return column.title;
        // Without a resolved field, as before a dataset is attached, the field name stands in for
        // the label.
        return column.field ? column.field->displayLabel() : column.fieldName;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable
            | (m_editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}
