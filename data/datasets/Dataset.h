#pragma once

#include "data/datasets/CalculatedFields.h"
#include "data/datasets/DerivedCells.h"
#include "data/datasets/Field.h"
#include "data/datasets/FieldList.h"
#include "data/datasets/RowView.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class DataSource;
class LookupTable;
class RowStore;
struct RowBlocks;
class SqlWriter;

enum class DatasetState { Inactive, Browse, Edit, Insert };
// What a post or a delete writes to the update table.
enum class RowWrite { Insert, Update, Delete };

class Dataset;

// One stored row of a dataset as a row filter reads it: its data, lookup and calculated values,
// the derived ones made as they are read. Valid during the filter's call only.
class RowCells
{
public:
    QVariant value(const Field *field) const;
    // A Text cell's text by its id in the dataset's rows, -1 for a null: equal texts share one
    // id, so a filter can keep what it found out about a text by its id.
    int textId(const Field *field) const;
    const QString &text(int id) const;
    // Ids run from 0 below this.
    int textCount() const;

private:
    friend class Dataset;
    RowCells(const Dataset &dataset, int storeRow) : m_dataset(dataset), m_storeRow(storeRow) { }
    const Dataset &m_dataset;
    int m_storeRow;
};

// A dataset: every row of a table or of a query held in memory, one cursor over them, a state, a
// modified flag and the field objects that the program declares. Only the declared fields exist;
// a query result must have a column for every declared data field.
//
// Contract of the operations (all run on the UI thread; every failure throws DataError and leaves
// the dataset as it was):
//  - open() reads all rows and puts the cursor on the first; close() drops rows and any pending
//  row. Rows come in the order the query gives; a query without ORDER BY gives them by key, as
//  the file returns them, on a server too. A cell whose field cannot show exactly what is stored
//  there (Field::fromStored) reads as null and is noted in the connection's unreadable cells; it
//  does not stop the open.
//  - append() settles a pending row (post if modified, else cancel), then adds an empty row at the
//    end in Insert state; in a detail dataset the new row takes the master row's key.
//  - edit() puts the current row in Edit state; on an empty dataset it appends instead.
//  - post() first runs the row check (setRowCheck): a row it refuses is not written, stays
//    pending and keeps the cursor, and post() throws its message as a DataError of kind
//    Incomplete. Every settle that posts (a cursor move, append, setSort, a master's move) runs
//    it the same way, as it goes through post().
//  - post() writes the pending row at once (INSERT or UPDATE of the changed columns). An UPDATE
//    whose row was changed or deleted by another user fails and keeps the pending row. The row
//    is required to hold what was stored when it was read, in the form it was stored in, so a
//    cell the program could not read, or read from another form, never blocks an update or a
//    delete; an unchanged column keeps its stored value.
//  - cancel() drops the pending row; deleteRecord() deletes the current row at once, cancels in
//    Insert state and fails on an empty dataset.
//  - every cursor move (first, last, next, prior, moveTo, locate) and setSort() first settle a
//    pending row like append().
//  - setSort("FIO ASC, Doljnost DESC") reorders the open rows; the cursor stays on its row; a
//    reopen drops the sort. A lookup or calculated field sorts by its values, derived for every
//    row first; the pending row's are not among them until it is posted.
//  - lookup and calculated values are derived from the row's stored values when they are read,
//    and kept in the row's own cells beside its stored values: a row is derived once, at the
//    first read of any of its lookup or calculated values, and again only after its stored
//    values, a looked-into table or the hook change. The calculated-fields hook is a function of
//    one row, not of the cursor: it reads that row's stored and lookup values from `in` and sets
//    its calculated fields in `out`. A row being edited or inserted is derived from its pending
//    values at each read, its last calculation kept until a value of it changes.
//  - setFilter(field, patterns) presents only the rows whose text in that field matches any of
//    the LIKE patterns (the connection's LIKE: % any run of characters, _ one character, the case
//    of every letter ignored, ё and е one letter), as a query with "field LIKE p1 OR field LIKE
//    p2 ..." would; the sort is dropped and the
//    cursor goes to the first row, as by a reopen, but nothing is read again. A reopen drops the
//    filter.
//  - setRowFilter(filter) presents, beside setFilter's restriction, only the rows the filter
//    accepts, judged on their stored and derived values (RowCells) when it is set and at each
//    later presenting of the rows anew (a master's move, a filter); rows posted or appended
//    meanwhile stay presented until then. The sort in force stays; the cursor stays on its row
//    when that row is still presented, else it goes to the first. A pending row is settled
//    first (post if modified, else cancel). A reopen drops it, as it drops the filter: the next
//    query's rows are all presented.
//
// The rows are read by a RowReader into a RowStore; a RowView says which of them are presented
// and in what order; DerivedCells makes their lookup and calculated cells. The dataset itself
// keeps the query, the cursor, the state and the edit buffer.
class Dataset : public QObject, public FieldRecord, private LookupTables
{
    Q_OBJECT

public:
    Dataset(Connection *connection, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const override { return objectName(); }
    Connection *connection() const { return m_connection; }

    // A table dataset reads a table by name; a query dataset runs its query text.
    void setTableName(const QString &table);
    QString tableName() const { return m_tableName; }
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines) { m_sql = lines; }
    void clearSql() { m_sql.clear(); }
    void addSql(const QString &line) { m_sql.append(line); }
    // Values for the ":name" parameters of the query text.
    void setParamValue(const QString &name, const QVariant &value) { m_params.insert(name, value); }
    QVariant paramValue(const QString &name) const { return m_params.value(name); }
    void clearParams() { m_params.clear(); }
    // The table that posts and deletes write to: the table of a table dataset, else set here.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    QString updateTable() const { return m_updateTable.isEmpty() ? m_tableName : m_updateTable; }

    // Field declaration, in the order grids list them. An Integer data field of a column that
    // refers to a key (data/schema/Schema.h) takes the range of keys: set the table first.
    Field *addDataField(const QString &fieldName, FieldType type, int size = 0);
    Field *addLookupField(const QString &fieldName, FieldType type, int size,
                          Dataset *lookupDataset, const QString &keyFields,
                          const QString &lookupKeyFields, const QString &lookupResultField);
    Field *addCalculatedField(const QString &fieldName, FieldType type);
    const std::vector<std::unique_ptr<Field>> &fields() const { return m_fields.all(); }
    Field *findField(const QString &fieldName) const { return m_fields.find(fieldName); }
    Field *fieldByName(const QString &fieldName) const; // throws DataError when missing
    Field *keyField() const { return m_fields.key(); }

    // The hook that fills the calculated fields of a row from its stored and lookup values.
    // Setting it again (the same hook over other constants) derives every row anew.
    void setOnCalcFields(CalculatedFieldsHook hook);
    // The value a data field of a new row starts with (as a detail row takes its master's key);
    // an invalid value drops it.
    void setInsertValue(const Field *field, const QVariant &value);
    // The value a data field of a row appended now starts with: its insert value, or in a detail
    // dataset the master row's key; invalid for none.
    QVariant newRowValue(const Field *field) const;

    // Detail link: the dataset holds only the rows whose indexFieldNames equal masterFields of the
    // current row of master, the dataset of the master source. The source makes the link
    // (DataSource::linkDetail) and tells of each change of that row through masterRowChanged();
    // nullptr for both drops it.
    void setMaster(DataSource *source, Dataset *master);
    DataSource *masterSource() const { return m_masterSource; }
    void setMasterFields(const QString &fields) { m_masterFields = fields; }
    void setIndexFieldNames(const QString &fields) { m_indexFieldNames = fields; }
    // The master source's current row may be another, or a field of it changed (nullptr: the
    // whole row): the rows are presented anew. Nothing from another source, or while closed.
    void masterRowChanged(const DataSource *source, const Field *field);

    void open();
    // Lets the rows go. The memory of their blocks stays with the dataset until the next open,
    // which reads into it (a read again needs no fresh memory pages), or until the dataset goes.
    void close();
    bool isActive() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    }
    bool isModified() const { return m_modified; }

    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Why the current row cannot be deleted: the refusal a delete would meet because rows of
    // other tables refer to it, in the words of that refusal; empty when nothing refers to it,
    // and for a row being inserted or an empty dataset.
    QString deleteRefusal() const;
    // Deletes the presented records with these keys (integer keys; the others are ignored) in one
    // transaction: all of them or, when the database refuses one, none (the DataError of the
    // first refusal; the rows stay as they were). A pending row is settled first, as moving to
    // another row settles it. The cursor stays on its row when that is not deleted, else it goes
    // to the row after the first deleted (the last row when none follows). Returns how many were
    // deleted.
    int deleteRecords(const QList<QVariant> &keys);
    // The tables whose rows refer to the record with this key («Учебный план»), none when no
    // row does.
    QStringList referringTables(const QVariant &key) const;

    // What post() checks before it writes: the message saying what the pending row lacks, empty
    // when it may be written. Replaces the check set before; an empty function drops it.
    using RowCheck = std::function<QString()>;
    void setRowCheck(RowCheck check) { m_rowCheck = std::move(check); }
    const RowCheck &rowCheck() const { return m_rowCheck; }
    // The check's message about the pending row now; empty without a check or a pending row.
    QString rowCheckRefusal() const;
    // Post if modified, else cancel; nothing in Browse state. Editors are asked to write their
    // text into the fields first.
    void checkBrowseMode();
    // For editors answering updateRecordRequested: the text they hold cannot be written. The post
    // or settle that asked then fails with this message and the row stays as it is.
    void refuseUpdate(const QString &message);

    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool locate(const QString &fieldName, const QVariant &value);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    // Rows of the open result, without a row being inserted.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0 && m_state != DatasetState::Insert; }
    // Rows a grid shows: the records, plus the new row while one is being inserted (at the end).
    int rowCount() const;
    // Position of the cursor among rowCount() rows; -1 when there is none.
    int recNo() const;

    void setSort(const QString &sort);
    QString sort() const { return m_view.sortText(); }

    // See the contract above. No pattern drops the filter; the field must be a Text data field of
    // this dataset (DataError otherwise).
    void setFilter(const Field *field, const QStringList &likePatterns);
    bool isFiltered() const { return m_view.filterField() != nullptr; }
    // The filter in force, as given to setFilter(); nullptr and no pattern when there is none.
    const Field *filterField() const { return m_view.filterField(); }
    QStringList filterPatterns() const { return m_view.filterPatterns(); }
    // See the contract above. An empty function drops the row filter.
    using RowFilter = std::function<bool(const RowCells &row)>;
    void setRowFilter(RowFilter filter);
    bool hasRowFilter() const { return m_view.hasRowTest(); }
    // The records that would be presented without the row filter (recordCount() without it).
    int recordCountWithoutRowFilter() const;
    // Whether the rows held are those a reopen would read: the query text and its parameters are
    // those the rows were read with, no change of a table the query reads was announced through
    // the connection since then (but this dataset's own writes, which its rows hold already), and
    // no other connection or process committed a change to the file. Holding them, the dataset
    // may still present fewer (a filter) or in another order (a sort).
    bool holdsWhatItWouldRead() const;

    // Values of any row without moving the cursor (rows as rowCount() counts them).
    QVariant valueAt(int row, const Field *field) const;
    QString displayTextAt(int row, const Field *field) const
    {
        return field->displayTextOf(valueAt(row, field));
    }

    // For each field, the sum over the rows 0 .. rows - 1 (as rowCount() counts them) of
    // valueAt(row, field).toDouble(), added in row order: what adding those values up gives, in
    // one pass over the rows. A row whose lookup and calculated values cannot be made (DataError)
    // ends the sums of the lookup and calculated fields there; the stored fields' go on.
    QVector<double> sumsOf(const QList<const Field *> &fields, int rows) const;

    // The column of a field's cells in the row store: data fields first, then lookup fields,
    // then calculated fields, each by slot.
    int storeColumn(const Field *field) const { return m_fields.storeColumn(field); }

    // The active record, as its fields read and write it (FieldRecord).
    QVariant activeValue(const Field *field) const override;
    bool activeStoredInteger(const Field *field, qint64 *value) const override;
    bool activeStoredText(const Field *field, const QString **text) const override;
    void setActiveValue(Field *field, const QVariant &value) override;

signals:
    void activeChanged(); // opened or closed
    void dataSetChanged(); // rows replaced, reordered, added or removed
    void scrolled(); // the cursor moved to another row
    void recordChanged(Field *field); // a field of the current row changed (nullptr: the whole row)
    void stateChanged();
    void updateRecordRequested(); // editors: write your pending text into the fields now
    void lookupsChanged(); // a looked-into table changed: derived values may differ
    // A post or a delete that passed its checks is about to write the current row (key: null for
    // a new row); rowWritten follows once the database took the write (key: a new row's too).
    // A refused write is followed by nothing.
    void aboutToWriteRow(RowWrite kind, const QVariant &key);
    void rowWritten(RowWrite kind, const QVariant &key);

private:
    struct PendingRow;
    friend class RowCells;

    // LookupTables, for the derived cells.
    bool looksIntoOpenDataset(const Field *lookup) const override;
    LookupTable &lookupTableOf(const Field *lookup) override;
    quint64 lookupEpoch() const override;

    Field *addField(FieldKind kind, const QString &fieldName, FieldType type, int size);
    void checkActive() const;
    QString queryText() const;
    void readRows();
    void announceWrite();
    // The rows presented anew with the master's key of the moment, the sort in force.
    void buildView();
    // Makes the derived cells of every stored row hold, for a sort by a derived field.
    void deriveEveryRow();
    // The rows presented anew (buildView), the cursor on the first of them; the caller emits.
    void presentFromFirstRow();
    // Puts the cursor on a row (announcing the move when it is another row) and sets bof/eof.
    void moveCursor(int pos, bool bof, bool eof);
    void masterChanged();
    int storeRowAt(int row) const { return m_view.storeRow(row); }
    int currentStoreRow() const;
    int activeStoreRow() const;
    QVariant storedValue(int storeRow, const Field *field) const;
    // Any value of a stored row, its derived cells made first when they do not hold.
    QVariant valueOfStoreRow(int storeRow, const Field *field) const;
    // The cell of a stored row in the row store, its derived cells made first for a derived one.
    int derivedColumn(int storeRow, const Field *field) const;
    // A cell as the unchanged-row condition must find it: what was stored when the field does
    // not show that exactly (a StoredValue), else its value.
    QVariant asRead(int storeRow, int column) const;
    // Derived cells of every row must be made again: a looked-into table or the hook changed.
    void derivedValuesChanged();
    void setStateTo(DatasetState state);
    void updateRecord();
    // Writes to the update table, for the declared data fields.
    SqlWriter writer() const;

    Connection *m_connection;
    QString m_tableName;
    QString m_updateTable;
    QStringList m_sql;
    QHash<QString, QVariant> m_params;
    FieldList m_fields;
    QHash<int, QVariant> m_insertValues; // by data field slot

    DataSource *m_masterSource = nullptr;
    QPointer<Dataset> m_master;
    QString m_masterFields;
    QString m_indexFieldNames;
    QVariant m_masterKey;

    DatasetState m_state = DatasetState::Inactive;
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    std::unique_ptr<RowStore> m_store;
    std::unique_ptr<RowBlocks> m_spareBlocks; // of the rows held before a close, for the next read
    mutable DerivedCells m_derived; // made as the rows are read
    RowView m_view;
    // What the open result was read from, for holdsWhatItWouldRead.
    QString m_readText;
    QHash<QString, QVariant> m_readParams;
    QStringList m_readTables;
    quint64 m_readChanges = 0;
    qint64 m_readDataVersion = -1;
    quint64 m_readEpoch = 0;
    int m_pos = -1; // cursor among m_view (m_view.size() while inserting)
    int m_posBeforeInsert = -1;
    std::unique_ptr<PendingRow> m_pending;
    QString m_updateRefusal;
    RowCheck m_rowCheck;
};
