#pragma once

#include "data/datasets/CalculatedFields.h"
#include "data/datasets/RowStore.h"

#include <QVariant>
#include <QVector>

#include <vector>

class Field;
class FieldList;
class FieldRecord;
class LookupTable;

// Where the lookup fields of a dataset find the tables they look into (Dataset implements it).
class LookupTables
{
public:
    // Whether the dataset a lookup field looks into is open: while it is closed, the lookup is
    // null.
    virtual bool looksIntoOpenDataset(const Field *lookup) const = 0;
    // The table of that dataset; throws DataError when there is none. A table given holds until
    // lookupEpoch() changes.
    virtual LookupTable &lookupTableOf(const Field *lookup) = 0;
    virtual quint64 lookupEpoch() const = 0;

protected:
    ~LookupTables() = default;
};

// The derived cells of a dataset's rows: the lookup and calculated values, made from a row's
// stored values and kept in the row's own cells of the row store beside them.
//
// Contract:
//  - a stored row is derived once, at the first read of any of its derived values (or as it is
//    read, when every looked-into dataset is open then), and again only after its stored values
//    (its stamp set to 0), a looked-into table (invalidate(), or a new lookupEpoch()) or the hook
//    change. Its stamp in the store says for which derivation its cells hold.
//  - a lookup takes the looked-into table's resultField of the first row whose key equals the
//    row's key field; null when no row has it, when the key is null, when the looked-into dataset
//    is closed or when the field cannot read the value exactly (Field::fromLookupTable). A lookup
//    whose key field or columns are not found throws DataError at its read.
//  - the calculated fields are null until the hook sets them; a hook that throws runs again at
//    the next read of the row.
//  - the pending row (being edited or inserted) is derived from its pending values at each read;
//    its last calculation is kept until pendingChanged() or invalidate().
class DerivedCells
{
public:
    DerivedCells(const FieldList &fields, LookupTables &tables);

    // The hook that fills the calculated fields of a row; the caller derives every row anew.
    void setHook(CalculatedFieldsHook hook) { m_hook = std::move(hook); }
    // Derived cells of every row must be made again: a looked-into table or the hook changed.
    void invalidate();
    // A field was declared: what was prepared for the fields before holds no more.
    void fieldsChanged();
    // The rows of the row store were read anew.
    void rowsReplaced() { ++m_storeSerial; }
    // A value of the pending row changed, or another row is pending.
    void pendingChanged() { ++m_generation; }

    // Before rows are read into a new store: whether each row can be derived as soon as it is
    // read (deriveRead), every looked-into dataset being open.
    bool prepareForReading();
    // Derives a row just read, after prepareForReading() said so.
    void deriveRead(RowStore &store, int storeRow) { deriveCells(store, storeRow); }

    // Whether a stored row's derived cells hold, in that lookup epoch.
    bool holds(const RowStore &store, int storeRow, quint64 epoch) const
    {
        return store.stamp(storeRow) == m_derivedStamp && m_derivedEpoch == epoch;
    }
    // Derives a stored row's lookup and calculated cells unless they hold already.
    void ensureDerived(RowStore &store, int storeRow);

    // The pending row's lookup value, from its pending key...
    QVariant pendingLookup(const Field *field, const FieldRecord &pending);
    // ... and its calculated values, by slot; row is its place among the rows (the cache's key).
    const QVector<QVariant> &pendingCalculated(int row, const FieldRecord &pending);

private:
    // What a lookup field resolved at its first read: the dataset's key field and the columns of
    // the looked-into table (the table itself asked for again in a new lookup epoch).
    struct LookupLink
    {
        const Field *keyField = nullptr;
        LookupTable *table = nullptr;
        quint64 epoch = 0;
        int keyColumn = -2; // -2: not resolved yet
        int resultColumn = -2;
        // The lookup field's cell for each key of the looked-into table (when its keys are
        // dense; else for each of its rows), made at the first use of that key, while the table
        // and the dataset's rows are those they were made from.
        quint64 tableVersion = 0;
        quint64 storeSerial = 0;
        bool byKey = false;
        qint64 lowestKey = 0;
        std::vector<quint64> cells;
        std::vector<quint8> states; // 0: not made yet, 1: null, 2: cells holds it
    };
    // What deriving a stored row needs of each lookup field, made once while the looked-into
    // tables, the rows and the stamp stay as they were.
    struct LookupStep
    {
        const Field *field;
        LookupLink *link; // nullptr: the looked-into dataset is closed, the lookup is null
        int column; // of the lookup field's cells
        int keySlot; // of the key's cells; -1 for a key that is not an integer data field
        quint64 tableVersion;
    };

    // The link of a lookup field with its table and columns resolved (DataError when they are
    // not found).
    LookupLink &lookupLink(const Field *field);
    void prepareLookupSteps();
    void deriveRow(RowStore &store, int storeRow);
    // The same with the lookup steps known to hold for the row's store.
    void deriveCells(RowStore &store, int storeRow);
    void resolveLookup(RowStore &store, const LookupStep &step, int storeRow);

    const FieldList &m_fields;
    LookupTables &m_tables;
    CalculatedFieldsHook m_hook;
    std::vector<LookupLink> m_lookupLinks; // by the lookup fields' slots
    std::vector<LookupStep> m_lookupSteps;
    quint32 m_lookupStepsStamp = 0; // the derived stamp they were made for
    quint64 m_lookupStepsSerial = 0;
    quint64 m_calcNullMask = 0; // the calculated fields' null bits, made with the steps
    quint64 m_storeSerial = 0; // of the rows read last
    // Stamp of the rows whose derived cells hold (never 0: a new row's stamp).
    quint32 m_derivedStamp = 1;
    quint64 m_derivedEpoch = 0; // the lookup epoch they were made in

    // The calculated values of the pending row, while its values and the lookups stay as they
    // were then: a grid reads every calculated field of a row in turn.
    int m_calcCacheRow = -2;
    quint64 m_calcCacheGeneration = 0;
    QVector<QVariant> m_calcCache;
    quint64 m_generation = 1;
};
