/*
 * Holds the rows of a query in a row store and presents them through a view with one cursor and at
 * most one pending row. open() fills m_store, and m_view maps positions to its rows under filter,
 * master key and sort. valueAt() reads from the pending row or from the store, where lookup and
 * calculated cells are derived again once they no longer hold. edit() and append() make m_pending;
 * post() writes it to the database first, then to the store, then announces it. Cursor moves and
 * sorting settle a pending row through checkBrowseMode() beforehand.
 */
#include "data/datasets/Dataset.h"

#include "data/datasets/Connection.h"
#include "data/datasets/LookupTable.h"
#include "data/datasets/RowReader.h"
#include "data/datasets/RowStore.h"
#include "data/datasets/SqlWriter.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <limits>

// The row being edited or inserted: values of the data fields, the values as read (for the
// optimistic check of an update) and which fields were written.
struct Dataset::PendingRow
{
    // The three vectors run by the slot of the data fields. `changed` decides which columns an
    // update writes and which are copied back to the store; `original` stays unset for a new row.
    int storeRow = -1; // -1: a new row
    QVector<QVariant> values;
    QVector<QVariant> original;
    QVector<bool> changed;
};

namespace {

const QString NotEditing = QStringLiteral("Набор данных «%1» не находится в режиме редактирования");
const QString EmptyDataset = QStringLiteral("Cannot perform this operation on an empty dataset");
} // namespace

Dataset::Dataset(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent), m_connection(connection), m_fields(name), m_derived(m_fields, *this),
      m_view(m_fields, [this](const StoredValue &stored, const QString &pattern) {
          // The database itself judges the pattern, so the rows picked here are those its own LIKE
          // would pick. A null result, as for a null text, counts as no match.
          const std::unique_ptr<Query> query
                  = m_connection->database().prepare(QStringLiteral("SELECT :text LIKE :pattern"));
          query->bind(1, QVariant::fromValue(stored));
          query->bind(2, pattern);
          return query->step() && !query->isNull(0) && query->int64(0) != 0;
      })
{
    setObjectName(name);
    connect(m_connection, &Connection::tableChanged, this, [this](const QString &table) {
        // One match is enough, because derivedValuesChanged() is not told which field is
        // concerned.
        for (const Field *field : m_fields.lookups()) {
            if (field->lookupDataset()
                && field->lookupDataset()->updateTable().compare(table, Qt::CaseInsensitive) == 0) {
                derivedValuesChanged();
                return;
            }
        }
    });
}

void Dataset::derivedValuesChanged()
{
    // Nothing is calculated here: a row is derived again when one of its lookup or calculated
    // values is next read.
    m_derived.invalidate();
    if (isActive())
        emit lookupsChanged();
}

void Dataset::setOnCalcFields(CalculatedFieldsHook hook)
{
    m_derived.setHook(std::move(hook));
    derivedValuesChanged();
}

void Dataset::setInsertValue(const Field *field, const QVariant &value)
{
    if (field->dataset() != this || field->kind() != FieldKind::Data)
        throw DataError(QStringLiteral("Поле «%1» не является полем данных набора «%2»")
                                .arg(field->name(), name()));
    // Converted once here, so append() can copy the value as it is. An invalid value withdraws the
    // preset.
    if (value.isValid())
        m_insertValues.insert(field->slot(), field->coerce(value));
    else
        m_insertValues.remove(field->slot());
}

Dataset::~Dataset() = default;

void Dataset::setTableName(const QString &table)
{
    m_tableName = table;
}

bool Dataset::looksIntoOpenDataset(const Field *lookup) const
{
    return lookup->lookupDataset() && lookup->lookupDataset()->isActive();
}

LookupTable &Dataset::lookupTableOf(const Field *lookup)
{
    return m_connection->lookupTable(lookup->lookupDataset()->updateTable());
}

quint64 Dataset::lookupEpoch() const
{
    return m_connection->lookupEpoch();
}

Field *Dataset::addField(FieldKind kind, const QString &fieldName, FieldType type, int size)
{
    // The index counts all fields, the slot only those of the same kind. For a data field the slot
    // is also its column in the row store and its place in the pending row.
    Field *field = m_fields.add(std::make_unique<Field>(this, *this, m_fields.nextIndex(),
                                                        m_fields.nextSlot(kind), fieldName, kind,
                                                        type, size));
    m_derived.fieldsChanged();
    return field;
}

Field *Dataset::addDataField(const QString &fieldName, FieldType type, int size)
{
    Field *field = addField(FieldKind::Data, fieldName, type, size);
    // A reference holds whatever key the referenced table has.
    if (type == FieldType::Integer && Schema::isReference(updateTable(), fieldName))
        field->setRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return field;
}

Field *Dataset::addLookupField(const QString &fieldName, FieldType type, int size,
                               Dataset *lookupDataset, const QString &keyFields,
                               const QString &lookupKeyFields, const QString &lookupResultField)
{
    Field *field = addField(FieldKind::Lookup, fieldName, type, size);
    field->setLookup(lookupDataset, keyFields, lookupKeyFields, lookupResultField);
    // looksIntoOpenDataset() depends on whether that dataset is active, so its opening or closing
    // can change what the lookup gives.
    connect(lookupDataset, &Dataset::activeChanged, this, &Dataset::derivedValuesChanged);
    return field;
}

Field *Dataset::addCalculatedField(const QString &fieldName, FieldType type)
{
    return addField(FieldKind::Calculated, fieldName, type, 0);
}

Field *Dataset::fieldByName(const QString &fieldName) const
{
    Field *field = findField(fieldName);
    if (!field)
        throw DataError(QStringLiteral("%1: поле «%2» не найдено").arg(name(), fieldName));
    return field;
}

void Dataset::setMaster(DataSource *source, Dataset *master)
{
    m_masterSource = source;
    m_master = source ? master : nullptr;
}

void Dataset::masterRowChanged(const DataSource *source, const Field *field)
{
    if (!source || source != m_masterSource || !isActive())
        return;
    // A null field means that the whole master row may be another. A change of a field other than
    // the master field leaves the same detail rows, and presenting them again would only send the
    // cursor back to the first.
    if (!field || field->fieldName().compare(m_masterFields, Qt::CaseInsensitive) == 0)
        masterChanged();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void Dataset::checkActive() const
{
    if (!isActive())
        throw DataError(QStringLiteral("Набор данных «%1» закрыт").arg(name()));
}

void Dataset::open()
{
    if (isActive())
        return;
    if (!m_connection->isOpen())
        throw DataError(QStringLiteral("Нет соединения с базой данных"));
    // Comes first because it can throw: m_state has not changed by then and no signal has gone
    // out.
    readRows();
    m_view.clearSort();
    m_view.setFilter(nullptr, QStringList());
    m_view.setRowTest({});
    m_pending.reset();
    m_modified = false;
    m_state = DatasetState::Browse;
    presentFromFirstRow();
    // The signals go out after rows, cursor and state are all set, since their receivers read the
    // dataset at once.
    emit stateChanged();
    emit activeChanged();
    emit dataSetChanged();
    emit scrolled();
}

QString Dataset::queryText() const
{
    return m_tableName.isEmpty()
            ? m_sql.join(QLatin1Char('\n'))
            : QStringLiteral("SELECT * FROM ") + Database::quotedName(m_tableName);
}

void Dataset::readRows()
{
    const QString text = queryText();
    // Read before the rows: a commit of another process between the two then costs no more than
    // a needless reopen later.
    const qint64 dataVersion = m_connection->dataVersion();
    QStringList tables;
    const std::unique_ptr<Query> statement = m_connection->database().prepare(text, &tables);
    Query &query = *statement;
    // Parameters are numbered from 1 and get their values by name; a name that m_params lacks is
    // bound to an invalid QVariant.
    for (int i = 1; i <= query.parameterCount(); ++i) {
        const QString parameter = query.parameterName(i);
        query.bind(i, m_params.value(parameter));
    }

    RowReader reader(
            m_fields, name(), updateTable().isEmpty() ? name() : updateTable(),
            [this](const UnreadableCell &cell) { m_connection->noteUnreadableCell(cell); });
    // Hands the reader the blocks that close() kept from the previous store and leaves
    // m_spareBlocks null.
    m_store = reader.read(query, m_derived, std::exchange(m_spareBlocks, nullptr));
    // A file returns a table's rows by key; a server in the order it keeps them, which an update
    // changes. Without an order asked for, the rows are presented by key on both.
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool byKey = keyField() && m_connection->database().engine() != Database::Engine::Sqlite
            && !orderBy.match(text).hasMatch();
    m_view.setStore(m_store.get(), byKey ? keyField() : nullptr);
    // From here on, all that the rows depended on is noted, for holdsWhatItWouldRead() to compare.
    m_readText = text;
    m_readParams = m_params;
    m_readTables = tables;
    m_readChanges = m_connection->changeCount(tables);
    m_readDataVersion = dataVersion;
    m_readEpoch = m_connection->lookupEpoch();
}

bool Dataset::holdsWhatItWouldRead() const
{
    if (!isActive() || m_readEpoch != m_connection->lookupEpoch() || queryText() != m_readText
        || m_params != m_readParams || m_connection->changeCount(m_readTables) != m_readChanges)
        return false;
    // Comes last because the database is asked for it, while the tests above compare values kept
    // in memory.
    return m_connection->dataVersion() == m_readDataVersion;
}

// Announces a write of this dataset. Its rows already hold what it wrote: when they held what a
// read would give before, they still do.
void Dataset::announceWrite()
{
    // Taken before the notification, which raises the count. If 4 was noted and 4 still stands,
    // the write makes it 5 and 5 is noted. If another dataset had already made it 5, the 4 stays
    // and the rows still count as out of date.
    const bool held = m_connection->changeCount(m_readTables) == m_readChanges;
    m_connection->notifyTableChanged(updateTable());
    if (held)
        m_readChanges = m_connection->changeCount(m_readTables);
}

void Dataset::close()
{
    if (!isActive())
        return;
    // The pending row is dropped without being posted, and updateRecordRequested() is not sent.
    m_pending.reset();
    m_modified = false;
    if (m_store)
        m_spareBlocks = std::make_unique<RowBlocks>(m_store->releaseBlocks());
    // The view holds a plain pointer to the store, so it lets go before the store is destroyed.
    m_view.setStore(nullptr, nullptr);
    m_store.reset();
    m_pos = -1;
    m_bof = m_eof = true;
    m_view.clearSort();
    m_state = DatasetState::Inactive;
    m_derived.pendingChanged();
    emit stateChanged();
    emit activeChanged();
    emit dataSetChanged();
}

// ---------------------------------------------------------------------------------------------
// The rows presented: all rows, or a detail's rows of the current master row; then the sort.

void Dataset::buildView()
{
    if (m_store && m_masterSource) {
        // The key is kept in m_masterKey, so a row appended later gets the key that the rows shown
        // were picked by, even if the master has moved on. A closed master or an unknown field
        // gives an invalid key.
        Field *masterField = m_master ? m_master->findField(m_masterFields) : nullptr;
        m_masterKey = (m_master && m_master->isActive() && masterField) ? masterField->value()
                                                                        : QVariant();
    }
    m_view.setDetail(m_masterSource ? findField(m_indexFieldNames) : nullptr, m_masterKey);
    // The sort needs the derived cells of all rows, so they are filled before the view is built.
    if (m_view.sortsByDerived())
        deriveEveryRow();
    m_view.build();
}

void Dataset::deriveEveryRow()
{
    if (!m_store)
        return;
    // Asked once for the whole loop. Rows whose derived cells still hold are skipped, so a
    // repeated sort derives only what has changed.
    const quint64 epoch = m_connection->lookupEpoch();
    for (int row = 0; row < m_store->rows(); ++row)
        if (!m_store->isDeleted(row) && !m_derived.holds(*m_store, row, epoch))
            m_derived.ensureDerived(*m_store, row);
}

void Dataset::presentFromFirstRow()
{
    m_derived.pendingChanged();
    buildView();
    // Position -1 stands for no row. An empty view is at its beginning and its end at once.
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void Dataset::setFilter(const Field *field, const QStringList &likePatterns)
{
    checkActive();
    // Checked before cancel(), so a refused field leaves the pending row and the present filter
    // alone. A null field passes, as open() clears the filter with one.
    if (field
        && (field->dataset() != this || field->kind() != FieldKind::Data
            || field->type() != FieldType::Text))
        throw DataError(QStringLiteral("%1: по полю «%2» нельзя отобрать записи")
                                .arg(name(), field->fieldName()));
    // As a reopen: a pending row is dropped, the sort too.
    cancel();
    m_view.setFilter(field, likePatterns);
    m_view.clearSort();
    presentFromFirstRow();
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::setRowFilter(RowFilter filter)
{
    checkActive();
    checkBrowseMode();
    // A store row keeps its number when the view is rebuilt, a position does not. It is taken
    // after checkBrowseMode(), which may have posted a new row and put the cursor on it.
    const int current = currentStoreRow();
    if (filter)
        m_view.setRowTest([this, filter = std::move(filter)](int storeRow) {
            return filter(RowCells(*this, storeRow));
        });
    else
        m_view.setRowTest({});
    m_derived.pendingChanged();
    buildView();
    // The cursor stays on its row when the filter lets it through, else it goes to the first row.
    const int pos = current >= 0 ? m_view.indexOf(current) : -1;
    m_pos = pos >= 0 ? pos : (m_view.isEmpty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_view.isEmpty();
    emit dataSetChanged();
    emit scrolled();
}

int Dataset::recordCountWithoutRowFilter() const
{
    return m_view.hasRowTest() ? m_view.sizeWithoutRowTest() : recordCount();
}

QVariant RowCells::value(const Field *field) const
{
    return m_dataset.valueOfStoreRow(m_storeRow, field);
}

int RowCells::textId(const Field *field) const
{
    // Called before the cell is read, because it may have to fill the row's derived cells first.
    const int column = m_dataset.derivedColumn(m_storeRow, field);
    return m_dataset.m_store->isNull(m_storeRow, column)
            ? -1
            : m_dataset.m_store->textId(m_storeRow, column);
}

const QString &RowCells::text(int id) const
{
    return m_dataset.m_store->text(id);
}

int RowCells::textCount() const
{
    return m_dataset.m_store->stringCount();
}

void Dataset::masterChanged()
{
    // A pending detail row is settled while m_masterKey still holds the key it was made under;
    // presentFromFirstRow() then takes the new one.
    checkBrowseMode();
    presentFromFirstRow();
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::setSort(const QString &sort)
{
    checkActive();
    QVector<RowView::SortKey> keys = m_view.parseSort(sort); // before anything changes
    checkBrowseMode();
    const int current = currentStoreRow();
    m_derived.pendingChanged();
    if (RowView::anyDerived(keys))
        deriveEveryRow();
    // Asked before the keys are moved away. Without keys the view is built anew, which brings back
    // the order it has without a sort.
    const bool unsorted = keys.isEmpty();
    m_view.sortBy(sort.trimmed(), std::move(keys));
    if (unsorted)
        buildView();
    const int pos = current >= 0 ? m_view.indexOf(current) : -1;
    m_pos = pos >= 0 ? pos : (m_view.isEmpty() ? -1 : 0);
    m_bof = m_eof = false;
    emit dataSetChanged();
    emit scrolled();
}

// ---------------------------------------------------------------------------------------------
// Cursor

int Dataset::recordCount() const
{
    return isActive() ? int(m_view.size()) : 0;
}

int Dataset::rowCount() const
{
    // The row being inserted counts here but not in recordCount(): with 5 stored rows this gives
    // 6, and the new row is at position 5.
    return isActive() ? int(m_view.size()) + (m_state == DatasetState::Insert ? 1 : 0) : 0;
}

int Dataset::recNo() const
{
    return isActive() ? m_pos : -1;
}

int Dataset::currentStoreRow() const
{
    // While inserting, m_pos is one past the view's last row and has no store row behind it.
    if (m_state == DatasetState::Insert)
        return -1;
    return storeRowAt(m_pos);
}

void Dataset::moveCursor(int pos, bool bof, bool eof)
{
    m_bof = bof;
    m_eof = eof;
    // The flags are set even when the cursor stays, but scrolled() goes out only for a real move.
    if (pos != m_pos) {
        m_pos = pos;
        emit scrolled();
    }
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    moveCursor(m_view.isEmpty() ? -1 : 0, true, m_view.isEmpty());
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    moveCursor(int(m_view.size()) - 1, m_view.isEmpty(), true);
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // The end is flagged by the call that finds no further row, not by reaching the last one. With
    // 3 rows, next() from position 1 goes to 2 with m_eof false, and the call after it stays at 2
    // and sets m_eof. A loop that runs until the end thus sees the last row.
    if (m_pos + 1 < m_view.size()) {
        moveCursor(m_pos + 1, false, false);
    } else {
        m_bof = false;
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_pos > 0) {
        moveCursor(m_pos - 1, false, false);
    } else {
        m_bof = true;
        m_eof = false;
    }
}

void Dataset::moveTo(int row)
{
    checkActive();
    checkBrowseMode();
    // An index out of range goes to the nearest end: with 5 rows, 9 becomes 4 and -2 becomes 0.
    if (!m_view.isEmpty())
        moveCursor(std::clamp(row, 0, int(m_view.size()) - 1), false, false);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    checkActive();
    // An unknown name throws here, before a pending row is posted.
    Field *field = fieldByName(fieldName);
    checkBrowseMode();
    if (!value.isValid() || value.isNull())
        return false;
    // Brought to the field's type so that like is compared with like. The first match in the order
    // presented wins; without one the cursor stays where it is.
    const QVariant wanted = field->coerce(value);
    for (int row = 0; row < m_view.size(); ++row) {
        if (valueAt(row, field) == wanted) {
            moveCursor(row, false, false);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant Dataset::storedValue(int storeRow, const Field *field) const
{
    if (storeRow < 0 || !m_store)
        return {};
    return m_store->value(storeRow, field->slot());
}

QVariant Dataset::asRead(int storeRow, int column) const
{
    // Where the store keeps the value as the database gave it, that one is returned, so the check
    // made by an update or delete compares what was really read and not its converted form.
    if (const StoredValue *stored = m_store->storedValue(storeRow, column))
        return QVariant::fromValue(*stored);
    return m_store->value(storeRow, column);
}

QVariant Dataset::valueAt(int row, const Field *field) const
{
    // rowCount(): the view is empty while the dataset is closed.
    if (row < 0 || row >= m_view.size() + (m_state == DatasetState::Insert ? 1 : 0))
        return {};
    // While editing, m_pos is the edited row; while inserting, it is the place after the last. One
    // comparison therefore covers both.
    const bool pending = m_pending && row == m_pos;
    switch (field->kind()) {
    case FieldKind::Data:
        if (pending)
            return m_pending->values.at(field->slot());
        return storedValue(storeRowAt(row), field);
    case FieldKind::Lookup:
        if (pending)
            return m_derived.pendingLookup(field, *this);
        break;
    case FieldKind::Calculated:
        if (pending)
            return m_derived.pendingCalculated(row, *this).at(field->slot());
        break;
    }
    // Only stored rows come this far, as the switch has answered every kind of field for the
    // pending row.
    return valueOfStoreRow(m_view.storeRow(row), field);
}

QVector<double> Dataset::sumsOf(const QList<const Field *> &fields, int rows) const
{
    QVector<double> sums(fields.size(), 0.0);
    rows = std::min(rows, rowCount());
    // Each field's cells are read as they are held, but a text's or a date's, which go through
    // QVariant::toDouble as the pending row's values do.
    struct Summed
    {
        const Field *field;
        int column;
        bool derived;
        bool direct;
        bool failed = false;
    };
    std::vector<Summed> summed;
    bool anyDerived = false;
    for (const Field *field : fields) {
        const FieldType type = field->type();
        const bool derived = field->kind() != FieldKind::Data;
        anyDerived = anyDerived || derived;
        summed.push_back({field, storeColumn(field), derived,
                          type != FieldType::Text && type != FieldType::Date});
    }
    const quint64 epoch = m_connection->lookupEpoch();
    bool derivedFailed = false;
    for (int row = 0; row < rows; ++row) {
        // The pending row is left to valueAt(), since its values are not in the store yet.
        const bool stored = !(m_pending && row == m_pos) && row < m_view.size();
        const int storeRow = stored ? storeRowAt(row) : -1;
        // The row is derived once for all the fields. After a failure the derived sums stay at
        // what they had reached, while those of data fields go on.
        if (stored && anyDerived && !derivedFailed && !m_derived.holds(*m_store, storeRow, epoch)) {
            try {
                m_derived.ensureDerived(*m_store, storeRow);
            } catch (const DataError &) {
                derivedFailed = true; // as it fails for every derived field of the row
            }
        }
        for (qsizetype i = 0; i < sums.size(); ++i) {
            Summed &s = summed[size_t(i)];
            if (s.failed || (s.derived && derivedFailed))
                continue;
            if (!stored || !s.direct) {
                try {
                    sums[i] += valueAt(row, s.field).toDouble();
                } catch (const DataError &) {
                    s.failed = true;
                }
                continue;
            }
            quint64 raw;
            if (!m_store->cell(storeRow, s.column, &raw))
                continue; // a null reads as 0
            switch (s.field->type()) {
            case FieldType::AutoNumber:
            case FieldType::Integer:
                // The cell is unsigned, so the sign has to be restored first: -3 is held as 2^64 -
                // 3 and would otherwise add about 1.8e19.
                sums[i] += double(qint64(raw));
                break;
            case FieldType::Boolean:
                sums[i] += raw != 0 ? 1.0 : 0.0;
                break;
            case FieldType::Float: {
                double d;
                // The cell holds the bits of a double, not a number to convert; memcpy takes them
                // over without breaking C++'s aliasing rules.
                std::memcpy(&d, &raw, sizeof d);
                sums[i] += d;
                break;
            }
            case FieldType::Text:
            case FieldType::Date:
                break;
            }
        }
    }
    return sums;
}

int Dataset::derivedColumn(int storeRow, const Field *field) const
{
    // The lookup epoch is part of the test, so values derived before the connection was reopened
    // do not pass as current.
    if (field->kind() != FieldKind::Data
        && !m_derived.holds(*m_store, storeRow, m_connection->lookupEpoch()))
        m_derived.ensureDerived(*m_store, storeRow);
    return storeColumn(field);
}

QVariant Dataset::valueOfStoreRow(int storeRow, const Field *field) const
{
    if (field->kind() == FieldKind::Data)
        return storedValue(storeRow, field);
    // As RowStore::value gives it, read here: a grid reads a dozen cells of a row in turn.
    const int column = derivedColumn(storeRow, field);
    quint64 raw;
    if (!m_store->cell(storeRow, column, &raw))
        return {};
    // The same 64 bits are read by the field's type: a signed integer, the number of a text in the
    // store, the bits of a double or a truth value. A date is left to RowStore::value below.
    switch (field->type()) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        return qint64(raw);
    case FieldType::Text:
        return m_store->text(int(raw));
    case FieldType::Float: {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    case FieldType::Boolean:
        return raw != 0;
    case FieldType::Date:
        break;
    }
    return m_store->value(storeRow, column);
}

QVariant Dataset::activeValue(const Field *field) const
{
    return valueAt(m_pos, field);
}

// The stored row of the active record; -1 when it is a pending row (or there is none).
int Dataset::activeStoreRow() const
{
    if (!isActive() || m_pending)
        return -1;
    return storeRowAt(m_pos);
}

bool Dataset::activeStoredInteger(const Field *field, qint64 *value) const
{
    const int storeRow = activeStoreRow();
    if (storeRow < 0)
        return false;
    // The slot is used as the store column, so the field must be a data field. A null reads as 0;
    // false means there is no stored active row to read from.
    const int c = field->slot();
    *value = m_store->isNull(storeRow, c) ? 0 : m_store->integer(storeRow, c);
    return true;
}

bool Dataset::activeStoredText(const Field *field, const QString **text) const
{
    const int storeRow = activeStoreRow();
    if (storeRow < 0)
        return false;
    // The pointer leads into the store's own text, so it must not be kept beyond the store's life,
    // which ends at close(). A null cell gives a null pointer and still returns true.
    const int c = field->slot();
    *text = m_store->isNull(storeRow, c) ? nullptr : &m_store->text(m_store->textId(storeRow, c));
    return true;
}

void Dataset::setActiveValue(Field *field, const QVariant &value)
{
    if (field->kind() == FieldKind::Calculated)
        throw DataError(QStringLiteral("Поле «%1» вычисляется и не может быть изменено")
                                .arg(field->name()));
    if (field->kind() == FieldKind::Lookup || field->isReadOnly())
        throw DataError(QStringLiteral("Поле «%1» нельзя изменить").arg(field->fieldName()));
    checkActive();
    if (!isEditing())
        throw DataError(NotEditing.arg(name()));
    // Kept as given: converting it to the field's type is up to the caller. The field counts as
    // changed even if the value equals the old one.
    m_pending->values[field->slot()] = value;
    m_pending->changed[field->slot()] = true;
    m_modified = true;
    // Comes before the signal, so that a receiver reading a lookup or calculated field gets it
    // from the new value.
    m_derived.pendingChanged();
    emit recordChanged(field);
}

// ---------------------------------------------------------------------------------------------
// Editing

void Dataset::setStateTo(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::refuseUpdate(const QString &message)
{
    // The first refusal is kept when several receivers object to the same request.
    if (m_updateRefusal.isEmpty())
        m_updateRefusal = message;
}

void Dataset::updateRecord()
{
    m_updateRefusal.clear();
    emit updateRecordRequested();
    if (!m_updateRefusal.isEmpty()) {
        // Emptied before the throw, so the message is not reported a second time.
        const QString message = std::exchange(m_updateRefusal, QString());
        throw DataError(message);
    }
}

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    // Asked again because a receiver of the request may itself have posted or cancelled the row.
    if (!isEditing())
        return;
    // A row in which no field was set is dropped, even a new one that holds preset values. When
    // post() throws, the caller's move or sort does not take place.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::append()
{
    checkActive();
    // Asked before a row in progress is settled, so a refused append leaves that row pending.
    m_connection->checkMayWrite(updateTable());
    checkBrowseMode();
    auto pending = std::make_unique<PendingRow>();
    const QVector<Field *> &dataFields = m_fields.data();
    pending->values.resize(dataFields.size());
    pending->original.resize(dataFields.size());
    pending->changed.fill(false, dataFields.size());
    for (auto it = m_insertValues.cbegin(); it != m_insertValues.cend(); ++it)
        pending->values[it.key()] = it.value();
    // Comes after the presets, so the master key wins when both are given for the same field.
    // Neither sets m_modified, so an untouched new row is cancelled and not written.
    if (m_masterSource) {
        const Field *indexField = findField(m_indexFieldNames);
        if (indexField && m_masterKey.isValid())
            pending->values[indexField->slot()] = indexField->coerce(m_masterKey);
    }
    m_pending = std::move(pending);
    // Kept for cancel(), which brings the cursor back here; the new row itself is placed after the
    // last one.
    m_posBeforeInsert = m_pos;
    m_pos = int(m_view.size());
    m_modified = false;
    m_bof = m_eof = false;
    m_derived.pendingChanged();
    setStateTo(DatasetState::Insert);
    emit dataSetChanged();
    emit scrolled();
}

QVariant Dataset::newRowValue(const Field *field) const
{
    if (!field || field->kind() != FieldKind::Data || field->dataset() != this)
        return {};
    // Keeps the order of append(): the master key first, then the preset.
    if (m_masterSource && m_masterKey.isValid() && field == findField(m_indexFieldNames))
        return field->coerce(m_masterKey);
    return m_insertValues.value(field->slot());
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    m_connection->checkMayWrite(updateTable());
    // There is no row to edit, so a new one is begun.
    if (m_view.isEmpty()) {
        append();
        return;
    }
    auto pending = std::make_unique<PendingRow>();
    pending->storeRow = currentStoreRow();
    const QVector<Field *> &dataFields = m_fields.data();
    for (const Field *field : dataFields) {
        // Two copies are made: the value to work on, and the value as read, which the update is
        // checked against.
        pending->values.append(storedValue(pending->storeRow, field));
        pending->original.append(asRead(pending->storeRow, field->slot()));
    }
    pending->changed.fill(false, dataFields.size());
    m_pending = std::move(pending);
    m_modified = false;
    setStateTo(DatasetState::Edit);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DatasetState::Insert;
    m_pending.reset();
    m_modified = false;
    m_derived.pendingChanged();
    if (inserting) {
        // An insert gives the cursor back its old place. In an empty view there is none, hence -1.
        m_pos = m_view.isEmpty() ? -1 : std::clamp(m_posBeforeInsert, 0, int(m_view.size()) - 1);
        setStateTo(DatasetState::Browse);
        emit dataSetChanged();
        emit scrolled();
    } else {
        setStateTo(DatasetState::Browse);
        emit recordChanged(nullptr);
    }
}

void Dataset::post()
{
    checkActive();
    if (isEditing())
        updateRecord();
    // The request above may have ended the editing, and m_pending would then be gone.
    if (!isEditing())
        throw DataError(NotEditing.arg(name()));
    // Comes before anything is announced or written, and the row stays pending so that it can be
    // completed and posted again.
    if (const QString refusal = rowCheckRefusal(); !refusal.isEmpty())
        throw DataError(refusal, DataError::Kind::Incomplete);
    const RowWrite kind = m_state == DatasetState::Insert ? RowWrite::Insert : RowWrite::Update;
    // Sent before the database is touched. A new row has no key to give yet; rowWritten() brings
    // it after the write.
    emit aboutToWriteRow(kind,
                         kind == RowWrite::Insert || !keyField()
                                 ? QVariant()
                                 : m_pending->values.at(keyField()->slot()));
    if (m_state == DatasetState::Insert) {
        // The database comes first: when it throws, the store, the view and the pending row are
        // unchanged. The key it returns goes into the pending row before the values are copied to
        // the store.
        const qint64 key = writer().insert(m_pending->values);
        if (keyField())
            m_pending->values[keyField()->slot()] = key;
        const int row = m_store->addRow();
        for (int c = 0; c < m_fields.data().size(); ++c)
            m_store->set(row, c, m_pending->values.at(c));
        m_view.appendRow(row);
        m_pos = m_view.size() - 1;
    } else {
        // Only changed columns are copied afterwards, as the others already stand in the store.
        writer().update(m_pending->values, m_pending->changed, m_pending->original);
        for (int c = 0; c < m_fields.data().size(); ++c)
            if (m_pending->changed.at(c))
                m_store->set(m_pending->storeRow, c, m_pending->values.at(c));
        m_store->setStamp(m_pending->storeRow, 0); // derived from other values until now
    }
    // Taken before m_pending is dropped, as rowWritten() needs it below.
    const QVariant writtenKey = keyField() ? m_pending->values.at(keyField()->slot()) : QVariant();
    m_pending.reset();
    m_modified = false;
    m_derived.pendingChanged();
    setStateTo(DatasetState::Browse);
    announceWrite();
    emit rowWritten(kind, writtenKey);
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::deleteRecord()
{
    checkActive();
    // A new row is not in the database yet, so deleting it means giving it up.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DataError(EmptyDataset);
    m_connection->checkMayWrite(updateTable());
    const int storeRow = storeRowAt(m_pos);
    QVector<QVariant> read;
    // Every data column is read, in slot order, as the writer gets the whole row as it was read.
    for (int c = 0; c < m_fields.data().size(); ++c)
        read.append(asRead(storeRow, c));
    const QVariant key = keyField() ? storedValue(storeRow, keyField()) : QVariant();
    emit aboutToWriteRow(RowWrite::Delete, key);
    writer().remove(read);
    // An edit in progress on this row is dropped without posting, but not before the database has
    // accepted the delete.
    m_pending.reset();
    m_modified = false;
    m_store->markDeleted(storeRow);
    m_view.removeAt(m_pos);
    // The cursor keeps its position, where the following row now stands. After the last row is
    // deleted it steps back: of 3 rows, deleting position 2 leaves it at 1, and deleting a single
    // row leaves -1.
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    m_derived.pendingChanged();
    setStateTo(DatasetState::Browse);
    announceWrite();
    emit rowWritten(RowWrite::Delete, key);
    emit dataSetChanged();
    emit scrolled();
}

QString Dataset::deleteRefusal() const
{
    // An empty answer means nothing to object. Without a stored row or a key field there is
    // nothing to ask the database about.
    if (!isActive() || m_state == DatasetState::Insert || m_view.isEmpty() || !keyField())
        return {};
    return writer().deleteRefusal(storedValue(storeRowAt(m_pos), keyField()));
}

int Dataset::deleteRecords(const QList<QVariant> &keys)
{
    checkActive();
    checkBrowseMode();
    if (!keyField() || keys.isEmpty())
        return 0;
    m_connection->checkMayWrite(updateTable());
    // Keys are compared as integers. A key that is not among the rows presented is passed over and
    // does not count in the result.
    QSet<qint64> wanted;
    for (const QVariant &key : keys)
        wanted.insert(key.toLongLong());
    QList<int> positions; // ascending
    for (int pos = 0; pos < int(m_view.size()); ++pos) {
        if (wanted.contains(storedValue(storeRowAt(pos), keyField()).toLongLong()))
            positions.append(pos);
    }
    if (positions.isEmpty())
        return 0;
    const int current = m_pos;
    Database &db = m_connection->database();
    SqlWriter rows = writer();
    // One transaction for all rows. The store and the view are changed only after the commit, so a
    // failure leaves rows and cursor as they were.
    db.beginWrite();
    try {
        for (int pos : std::as_const(positions)) {
            const int storeRow = storeRowAt(pos);
            QVector<QVariant> read;
            for (int c = 0; c < m_fields.data().size(); ++c)
                read.append(asRead(storeRow, c));
            // Goes out inside the transaction, so a rollback may still follow it; rowWritten() is
            // sent only once all the rows are gone.
            emit aboutToWriteRow(RowWrite::Delete, storedValue(storeRow, keyField()));
            rows.remove(read);
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    QList<QVariant> deleted;
    // Runs from the last position back, because a removal shifts only the rows after it and the
    // positions still to come stay right. Prepending puts the keys in ascending order of position
    // again.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        const int storeRow = storeRowAt(*it);
        deleted.prepend(storedValue(storeRow, keyField()));
        m_store->markDeleted(storeRow);
        m_view.removeAt(*it);
    }
    // With 10 rows and positions 2, 5 and 7 deleted, a cursor on 5 goes to 2, where the first row
    // after the gap now stands. A cursor on 6 has two deleted rows before it and becomes 4, still
    // on its own row.
    if (positions.contains(current)) {
        m_pos = positions.first();
    } else {
        m_pos = current
                - int(std::count_if(positions.cbegin(), positions.cend(),
                                    [current](int pos) { return pos < current; }));
    }
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    m_derived.pendingChanged();
    // Announced once for all the rows, so lookups and other datasets react a single time.
    announceWrite();
    for (const QVariant &key : std::as_const(deleted))
        emit rowWritten(RowWrite::Delete, key);
    emit dataSetChanged();
    emit scrolled();
    return int(deleted.size());
}

QStringList Dataset::referringTables(const QVariant &key) const
{
    return isActive() ? writer().referringTables(key) : QStringList();
}

QString Dataset::rowCheckRefusal() const
{
    return m_rowCheck && isEditing() ? m_rowCheck() : QString();
}

// ---------------------------------------------------------------------------------------------
// Writing to the database

SqlWriter Dataset::writer() const
{
    // The columns are listed in slot order, so each value vector handed to the writer matches them
    // index by index. A key column of -1 means that the dataset has no key field.
    QVector<SqlWriter::Column> columns;
    columns.reserve(m_fields.data().size());
    for (const Field *field : m_fields.data())
        columns.append({field->fieldName(), field->type() == FieldType::AutoNumber});
    return SqlWriter(m_connection, updateTable(), std::move(columns),
                     keyField() ? keyField()->slot() : -1);
}
