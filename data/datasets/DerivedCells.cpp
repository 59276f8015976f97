/*
 * Fills the lookup and calculated cells of stored rows on demand, and computes the same values for
 * a row still being edited. ensureDerived compares a row's stamp with the current one and, when
 * they differ, has the prepared lookup steps run, then the hook, and then sets the stamp.
 * prepareForReading must have returned true before deriveRead is used, as that path does not check
 * the steps. The pending row has no stamp; its calculation is kept by row and generation.
 */
#include "data/datasets/DerivedCells.h"

#include "data/datasets/FieldList.h"
#include "data/datasets/LookupTable.h"
#include "data/sql/DataError.h"

DerivedCells::DerivedCells(const FieldList &fields, LookupTables &tables)
    : m_fields(fields), m_tables(tables)
{ }

// Touches no row: the new generation outdates the pending row's kept calculation, and the new
// stamp differs from the one in the stored rows, which are derived anew as they are read.
void DerivedCells::invalidate()
{
    ++m_generation;
    if (++m_derivedStamp == 0) // a new row's stamp: never one that holds
        m_derivedStamp = 1;
}

void DerivedCells::fieldsChanged()
{
    m_lookupLinks.resize(size_t(m_fields.lookups().size()));
    m_lookupSteps.clear();
    m_lookupStepsStamp = 0; // made for other fields
}

bool DerivedCells::prepareForReading()
{
    bool deriveNow = !m_fields.lookups().isEmpty() || (m_hook && !m_fields.calculated().isEmpty());
    for (const Field *field : m_fields.lookups())
        deriveNow = deriveNow && m_tables.looksIntoOpenDataset(field);
    if (!deriveNow)
        return false;
    // Brought up to date before the steps are made, since they record m_derivedStamp and a later
    // invalidate() would outdate them at once.
    if (m_derivedEpoch != m_tables.lookupEpoch()) {
        m_derivedEpoch = m_tables.lookupEpoch();
        invalidate();
    }
    try {
        prepareLookupSteps();
    } catch (const DataError &) {
        return false; // the reads that need them say why
    }
    return true;
}

DerivedCells::LookupLink &DerivedCells::lookupLink(const Field *field)
{
    LookupLink &link = m_lookupLinks[size_t(field->slot())];
    if (link.epoch != m_tables.lookupEpoch()) {
        link.table = &m_tables.lookupTableOf(field);
        link.epoch = m_tables.lookupEpoch();
        link.keyColumn = -2;
    }
    LookupTable &table = *link.table;
    if (link.keyColumn == -2) {
        link.keyField = m_fields.find(field->keyFields());
        link.keyColumn = table.columnIndex(field->lookupKeyFields());
        link.resultColumn = table.columnIndex(field->lookupResultField());
        if (!link.keyField || link.keyColumn < 0 || link.resultColumn < 0) {
            // One of the two columns may have been found; without this reset the next call would
            // skip the search and go on with an incomplete link.
            link.keyColumn = -2;
            throw DataError(QStringLiteral("%1: подстановка поля «%2» не найдена")
                                    .arg(m_fields.owner(), field->fieldName()));
        }
    }
    // Can make the table be read again, so prepareLookupSteps takes its version only after this
    // call.
    table.require(link.keyColumn, link.resultColumn);
    return link;
}

QVariant DerivedCells::pendingLookup(const Field *field, const FieldRecord &pending)
{
    if (!m_tables.looksIntoOpenDataset(field))
        return {};
    LookupLink &link = lookupLink(field);
    const QVariant key = pending.activeValue(link.keyField);
    if (!key.isValid())
        return {};
    return field->fromLookupTable(link.table->find(link.keyColumn, key, link.resultColumn));
}

void DerivedCells::ensureDerived(RowStore &store, int storeRow)
{
    if (m_derivedEpoch != m_tables.lookupEpoch()) {
        // The lookup tables were dropped with the connection: whatever was derived from them.
        m_derivedEpoch = m_tables.lookupEpoch();
        invalidate();
    }
    if (store.stamp(storeRow) != m_derivedStamp)
        deriveRow(store, storeRow);
}

void DerivedCells::prepareLookupSteps()
{
    m_lookupSteps.clear();
    for (const Field *field : m_fields.lookups()) {
        LookupStep step{field, nullptr, m_fields.storeColumn(field), -1, 0};
        if (m_tables.looksIntoOpenDataset(field)) {
            // Points into m_lookupLinks, which fieldsChanged() may move by resizing; the steps
            // have to be cleared along with it.
            step.link = &lookupLink(field);
            const Field *key = step.link->keyField;
            if (key->kind() == FieldKind::Data
                && (key->type() == FieldType::Integer || key->type() == FieldType::AutoNumber))
                step.keySlot = key->slot();
            LookupLink &link = *step.link;
            // The cells are raw values made by one row store for one numbering of the table's
            // rows; when either changes, they and their states start empty.
            if (link.tableVersion != link.table->version() || link.storeSerial != m_storeSerial) {
                link.tableVersion = link.table->version();
                link.storeSerial = m_storeSerial;
                qsizetype count = 0;
                // With dense keys a cell belongs to a key's distance from the lowest: for
                // lowestKey 10 and count 5, key 12 has cell 2 and key 15 has none. Otherwise the
                // table's row number is the index.
                link.byKey = link.table->keysAreDense(link.keyColumn, &link.lowestKey, &count);
                if (!link.byKey)
                    count = link.table->rowCount();
                link.cells.assign(size_t(count), 0);
                link.states.assign(size_t(count), 0);
            }
            step.tableVersion = link.tableVersion;
        }
        m_lookupSteps.push_back(step);
    }
    const int firstCalc = m_fields.firstCalculatedColumn();
    m_calcNullMask = 0;
    // One null bit for each calculated column: with firstCalc 5 and two fields, bits 5 and 6, a
    // mask of 96. The shift needs column numbers below 64.
    for (int k = 0; k < m_fields.calculated().size(); ++k)
        m_calcNullMask |= quint64(1) << (firstCalc + k);
    m_lookupStepsStamp = m_derivedStamp;
    m_lookupStepsSerial = m_storeSerial;
}

void DerivedCells::deriveRow(RowStore &store, int storeRow)
{
    if (m_lookupStepsStamp != m_derivedStamp || m_lookupStepsSerial != m_storeSerial)
        prepareLookupSteps();
    for (const LookupStep &step : m_lookupSteps) {
        // A table read again since (another dataset asked it for more columns): its rows are
        // numbered anew.
        if (step.link && step.tableVersion != step.link->table->version()) {
            prepareLookupSteps();
            // The steps were just rebuilt, all of them, and the loop's iterators no longer hold.
            break;
        }
    }
    deriveCells(store, storeRow);
}

void DerivedCells::deriveCells(RowStore &store, int storeRow)
{
    quint64 *words = store.openRow(storeRow);
    for (const LookupStep &step : m_lookupSteps) {
        // What most rows meet: an integer key of a table whose keys lie close together, whose
        // cell was made for an earlier row.
        if (step.keySlot >= 0 && step.link->byKey && !RowStore::isNullIn(words, step.keySlot)) {
            // Word 0 holds the null bits, so the cells start at word 1. The subtraction is
            // unsigned: for lowestKey 100, key 103 gives 3, while key 99 wraps to a huge number
            // and fails the size test.
            const size_t slot = size_t(words[1 + step.keySlot] - quint64(step.link->lowestKey));
            if (slot < step.link->states.size() && step.link->states[slot] == 2) {
                RowStore::setRawIn(words, step.column, step.link->cells[slot]);
                continue;
            }
        }
        resolveLookup(store, step, storeRow);
    }
    // Set to null before the hook runs, so a field it leaves alone does not keep the value of an
    // earlier derivation.
    words[0] |= m_calcNullMask;
    if (m_hook && !m_fields.calculated().isEmpty()) {
        const RowValues in(m_fields, store, storeRow);
        CalculatedValues out(m_fields, store, storeRow, m_fields.firstCalculatedColumn());
        m_hook(in, out);
    }
    // Only once the hook returned: a hook that failed runs again at the next read.
    store.setStamp(storeRow, m_derivedStamp);
}

void DerivedCells::resolveLookup(RowStore &store, const LookupStep &step, int storeRow)
{
    // Null first: each early return below then leaves the lookup null.
    store.setNull(storeRow, step.column);
    if (!step.link)
        return;
    LookupLink &link = *step.link;
    LookupTable &table = *link.table;
    if (step.keySlot < 0) {
        if (link.keyField->kind() != FieldKind::Data)
            return; // a derived value is no key
        // A key of another type: compared as a lookup of a pending row compares it.
        const QVariant key = store.value(storeRow, link.keyField->slot());
        quint64 raw = 0;
        if (store.toRaw(
                    step.column,
                    step.field->fromLookupTable(table.find(link.keyColumn, key, link.resultColumn)),
                    &raw))
            store.setRaw(storeRow, step.column, raw);
        return;
    }
    if (store.isNull(storeRow, step.keySlot))
        return;
    const qint64 key = store.integer(storeRow, step.keySlot);
    size_t slot = 0;
    if (link.byKey) {
        slot = size_t(quint64(key) - quint64(link.lowestKey));
        if (slot >= link.states.size())
            return; // no row has that key
    } else {
        const int tableRow = table.rowOf(link.keyColumn, key);
        if (tableRow < 0)
            return;
        slot = size_t(tableRow);
    }
    quint8 &state = link.states[slot];
    if (state == 0) {
        // Each key of the table is converted to this field's cell once.
        const int tableRow = link.byKey ? table.rowOf(link.keyColumn, key) : int(slot);
        quint64 raw = 0;
        // False also for a key in a gap of the dense range: with keys 10, 11 and 13, key 12 has a
        // slot but no row. State 1 remembers that, and the search is not repeated.
        const bool value = tableRow >= 0
                && store.toRaw(
                        step.column,
                        step.field->fromLookupTable(table.valueAt(link.resultColumn, tableRow)),
                        &raw);
        link.cells[slot] = raw;
        state = value ? 2 : 1;
    }
    if (state == 2)
        store.setRaw(storeRow, step.column, link.cells[slot]);
}

const QVector<QVariant> &DerivedCells::pendingCalculated(int row, const FieldRecord &pending)
{
    if (m_calcCacheRow == row && m_calcCacheGeneration == m_generation)
        return m_calcCache;
    // The previous calculation's vector is reused: a calculation must not cost an allocation.
    QVector<QVariant> values = std::move(m_calcCache);
    values.fill(QVariant(), m_fields.calculated().size());
    // The vector has been moved out, so the cache is marked empty until the hook returns; if it
    // throws, the next call calculates again.
    m_calcCacheRow = -2;
    if (m_hook) {
        const RowValues in(m_fields, pending);
        CalculatedValues out(m_fields, values);
        m_hook(in, out);
    }
    m_calcCache = std::move(values);
    m_calcCacheRow = row;
    m_calcCacheGeneration = m_generation;
    return m_calcCache;
}
