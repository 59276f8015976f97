/*
 * Holds the rows of one table or query in memory and offers a cursor, editing, sorting,
 * master-detail filtering, lookups and calculated values over them. open() reads the result into
 * m_store; m_view then lists the store rows presented, in order, and m_pos is an index into
 * m_view. A record being edited lives in m_pending until post() has written it to the database,
 * and then goes into the store. The navigation calls first settle a pending edit through
 * checkBrowseMode(). Changes raise m_generation, which outdates the cached calculated values.
 */
#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataError.h"
#include "data/DataSource.h"
#include "data/LookupTable.h"
#include "data/RowStore.h"
#include "data/Schema.h"
#include "data/SqlWriter.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>

// The row being edited or inserted: values of the data fields, the values as read (for the
// optimistic check of an update) and which fields were written.
struct Dataset::PendingRow
{
    int storeRow = -1; // -1: a new row
    QVector<QVariant> values;
    // A cell that was stored in an unusual form has its StoredValue here, so the check compares
    // with what the database contains and not with the value shown.
    QVector<QVariant> original;
    QVector<bool> changed;
};

namespace {

const QString NotEditing = QStringLiteral("Набор данных «%1» не находится в режиме редактирования");
const QString EmptyDataset = QStringLiteral("Cannot perform this operation on an empty dataset");
} // namespace

Dataset::Dataset(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    // A calculation may read lookup fields, so a change in a table looked into must outdate the
    // cached results as well. One matching field is enough, and the signal goes out once however
    // many fields look into that table.
    connect(m_connection, &Connection::tableChanged, this, [this](const QString &table) {
        for (const auto &field : m_fields) {
            if (field->kind() == FieldKind::Lookup && field->lookupDataset()
                && field->lookupDataset()->updateTable().compare(table, Qt::CaseInsensitive) == 0) {
                ++m_generation;
                if (isActive())
                    emit lookupsChanged();
                return;
            }
        }
    });
}

// Defined here because PendingRow is complete only in this file, and the owning pointer needs the
// complete type to delete it.
Dataset::~Dataset() = default;

void Dataset::setTableName(const QString &table)
{
    m_tableName = table;
}

// A field gets two numbers: its place among all fields and its slot among those of its kind. The
// slot of a data field is also its column in the row store and in the vectors of PendingRow, so
// the order of declaration fixes the layout. The table must be named before this call, since the
// reference check below asks for it.
Field *Dataset::addDataField(const QString &fieldName, FieldType type, int size)
{
    auto field = std::make_unique<Field>(this, int(m_fields.size()), int(m_dataFields.size()),
                                         fieldName, FieldKind::Data, type, size);
    Q_ASSERT(m_dataFields.size() < RowStore::MaxColumns);
    // A reference holds whatever key the referenced table has.
    if (type == FieldType::Integer && Schema::isReference(updateTable(), fieldName))
        field->setRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    Field *raw = field.get();
    m_dataFields.append(raw);
    if (type == FieldType::AutoNumber)
        m_keyField = raw;
    m_fields.push_back(std::move(field));
    return raw;
}

Field *Dataset::addLookupField(const QString &fieldName, FieldType type, int size,
                               Dataset *lookupDataset, const QString &keyFields,
                               const QString &lookupKeyFields, const QString &lookupResultField)
{
    auto field = std::make_unique<Field>(this, int(m_fields.size()), int(m_lookupLinks.size()),
                                         fieldName, FieldKind::Lookup, type, size);
    m_lookupLinks.emplace_back();
    field->setLookup(lookupDataset, keyFields, lookupKeyFields, lookupResultField);
    Field *raw = field.get();
    m_fields.push_back(std::move(field));
    // A lookup yields null while its target is closed, so opening or closing the target changes
    // the values shown here.
    connect(lookupDataset, &Dataset::activeChanged, this, [this] {
        ++m_generation;
        if (isActive())
            emit lookupsChanged();
    });
    return raw;
}

Field *Dataset::addCalculatedField(const QString &fieldName, FieldType type)
{
    auto field = std::make_unique<Field>(this, int(m_fields.size()), int(m_calcFields.size()),
                                         fieldName, FieldKind::Calculated, type);
    Field *raw = field.get();
    m_calcFields.append(raw);
    m_fields.push_back(std::move(field));
    return raw;
}

Field *Dataset::findField(const QString &fieldName) const
{
    for (const auto &field : m_fields)
        if (field->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

Field *Dataset::fieldByName(const QString &fieldName) const
{
    Field *field = findField(fieldName);
    if (!field)
        throw DataError(QStringLiteral("%1: поле «%2» не найдено").arg(name(), fieldName));
    return field;
}

void Dataset::setMasterSource(DataSource *master)
{
    // Without this the former master would go on refiltering the rows.
    if (m_masterSource)
        disconnect(m_masterSource, nullptr, this, nullptr);
    m_masterSource = master;
    if (!master)
        return;
    auto refresh = [this] {
        if (isActive())
            masterChanged();
    };
    connect(master, &DataSource::scrolled, this, refresh);
    connect(master, &DataSource::dataSetChanged, this, refresh);
    connect(master, &DataSource::activeChanged, this, refresh);
    connect(master, &DataSource::recordChanged, this, [this](Field *field) {
        if (!isActive())
            return;
        // A null field means that the whole record may have changed, as after cancel(). Otherwise
        // the master's key field alone matters, so typing into its other fields does not rebuild
        // the detail.
        if (!field || field->fieldName().compare(m_masterFields, Qt::CaseInsensitive) == 0)
            masterChanged();
    });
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
    // Reading comes before any change of state: if it throws, the dataset stays closed.
    readRows();
    m_sort.clear();
    m_sortKeys.clear();
    m_pending.reset();
    m_modified = false;
    m_state = DatasetState::Browse;
    ++m_generation;
    buildView();
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    // Signals go out after all members are set, since handlers may read the dataset at once.
    emit stateChanged();
    emit activeChanged();
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::readRows()
{
    const QString text = m_tableName.isEmpty()
            ? m_sql.join(QLatin1Char('\n'))
            : QStringLiteral("SELECT * FROM ") + SqlWriter::quotedName(m_tableName);
    SqliteStatement query(m_connection->database(), text);
    // SQLite numbers parameters from 1. A parameter without an entry in m_params is bound with an
    // invalid QVariant.
    for (int i = 1; i <= query.parameterCount(); ++i) {
        const QString parameter = query.parameterName(i);
        query.bind(i, m_params.value(parameter));
    }

    // Column of the result for each data field.
    QVector<int> columnOf(m_dataFields.size(), -1);
    // Fields are matched to result columns by name, without regard to case, so the column order of
    // the query does not matter and extra columns are ignored. Of two columns with the same name
    // the later one wins.
    QHash<QString, int> columnByName;
    for (int c = 0; c < query.columnCount(); ++c)
        columnByName.insert(query.columnName(c).toLower(), c);
    for (int f = 0; f < m_dataFields.size(); ++f) {
        const int c = columnByName.value(m_dataFields.at(f)->fieldName().toLower(), -1);
        if (c < 0)
            throw DataError(QStringLiteral("%1: поле «%2» не найдено")
                                    .arg(name(), m_dataFields.at(f)->fieldName()));
        columnOf[f] = c;
    }

    QVector<FieldType> types;
    QVector<qint64> minimum, maximum; // of the integer fields
    for (const Field *f : std::as_const(m_dataFields)) {
        types.append(f->type());
        minimum.append(f->minimum());
        maximum.append(f->maximum());
    }
    // Rows are collected in a local store that replaces m_store at the very end, so an error
    // halfway leaves no half-filled store behind.
    auto store = std::make_unique<RowStore>(types);
    sqlite3_stmt *stmt = query.handle();
    const int fieldCount = int(m_dataFields.size());
    const int keyColumn = m_keyField ? columnOf.at(m_keyField->slot()) : -1;
    // Each cell in the form the program writes it is taken as it is; any other goes through
    // readOtherCell.
    while (query.step()) {
        const int row = store->addRow();
        for (int f = 0; f < fieldCount; ++f) {
            const int c = columnOf.at(f);
            const int sqlType = sqlite3_column_type(stmt, c);
            // Nothing is written for a null: this relies on addRow() starting its cells as null.
            if (sqlType == SQLITE_NULL)
                continue;
            // In these cases continue means that the cell is done, while break leaves the switch
            // and hands the cell to readOtherCell() below.
            switch (types.at(f)) {
            case FieldType::AutoNumber:
            case FieldType::Integer:
                if (sqlType == SQLITE_INTEGER) {
                    const qint64 n = sqlite3_column_int64(stmt, c);
                    if (n >= minimum.at(f) && n <= maximum.at(f)) {
                        store->setRaw(row, f, quint64(n));
                        continue;
                    }
                }
                break;
            case FieldType::Boolean:
                if (sqlType == SQLITE_INTEGER) {
                    const qint64 n = sqlite3_column_int64(stmt, c);
                    // Other numbers, such as -1 or 5, are not the program's own form of a boolean
                    // and take the slower path.
                    if (n == 0 || n == 1) {
                        store->setRaw(row, f, quint64(n));
                        continue;
                    }
                }
                break;
            case FieldType::Text:
                if (sqlType == SQLITE_TEXT) {
                    int bytes = 0;
                    const char *data = query.utf8(c, &bytes);
                    const int id = store->internUtf8(data, bytes);
                    if (id >= 0) {
                        store->setRaw(row, f, quint64(id));
                        continue;
                    }
                }
                break;
            case FieldType::Date:
                if (sqlType == SQLITE_TEXT) {
                    int bytes = 0;
                    const char *data = query.utf8(c, &bytes);
                    qint64 julianDay = 0;
                    // A date is held as its Julian day, so 1 January 2000 becomes 2451545. That
                    // lets applySort() compare dates as plain integers.
                    if (Field::parseStoredDate(data, bytes, &julianDay)) {
                        store->setRaw(row, f, quint64(julianDay));
                        continue;
                    }
                }
                break;
            case FieldType::Float:
                if (sqlType == SQLITE_FLOAT) {
                    const double d = sqlite3_column_double(stmt, c);
                    quint64 raw;
                    // The bits are copied as they are; a cast to quint64 would turn 1.5 into 1.
                    std::memcpy(&raw, &d, sizeof raw);
                    store->setRaw(row, f, raw);
                    continue;
                }
                break;
            }
            // The key serves to name the row in a note about an unreadable cell. It stays invalid
            // when the dataset has no key field or the row's key is null.
            const QVariant key
                    = keyColumn >= 0 && sqlite3_column_type(stmt, keyColumn) != SQLITE_NULL
                    ? QVariant(qint64(sqlite3_column_int64(stmt, keyColumn)))
                    : QVariant();
            readOtherCell(*store, row, f, query.stored(c), key);
        }
    }
    m_store = std::move(store);
}

// A cell in another form than the program writes: its value if the field reads it exactly,
// else a null and a note for the user. Either way the row keeps what was stored, for the
// unchanged-row condition of its next update or delete.
void Dataset::readOtherCell(RowStore &store, int row, int column, StoredValue stored,
                            const QVariant &key)
{
    const Field *field = m_dataFields.at(column);
    bool readable = false;
    store.set(row, column, field->fromStored(stored, &readable));
    if (!readable) {
        UnreadableCell cell;
        cell.table = updateTable().isEmpty() ? name() : updateTable();
        cell.column = field->fieldName();
        cell.key = key;
        // Store rows count from 0, the note counts from 1.
        cell.row = row + 1;
        cell.reason = field->unreadableReason(stored);
        m_connection->noteUnreadableCell(cell);
    }
    // The stored value is moved away last, after fromStored() and unreadableReason() have used it.
    // It is kept for readable cells too, because the value shown may differ in form from what the
    // database holds.
    store.keepStoredValue(row, column, std::move(stored));
}

// A pending edit is dropped here without being posted, unlike in the navigation calls; a caller
// that wants it saved posts first.
void Dataset::close()
{
    if (!isActive())
        return;
    m_pending.reset();
    m_modified = false;
    m_store.reset();
    m_view.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_sort.clear();
    m_sortKeys.clear();
    m_state = DatasetState::Inactive;
    ++m_generation;
    emit stateChanged();
    emit activeChanged();
    emit dataSetChanged();
}

// ---------------------------------------------------------------------------------------------
// The rows presented: all rows, or a detail's rows of the current master row; then the sort.

void Dataset::buildView()
{
    m_view.clear();
    if (!m_store)
        return;
    // Without a master source, or when no field has the index name, this is null and the rows are
    // not filtered.
    const Field *indexField = m_masterSource ? findField(m_indexFieldNames) : nullptr;
    if (m_masterSource) {
        Dataset *master = m_masterSource->dataset();
        Field *masterField = master ? master->findField(m_masterFields) : nullptr;
        // The key is remembered because append() puts it into a new detail row.
        m_masterKey
                = (master && master->isActive() && masterField) ? masterField->value() : QVariant();
    }
    m_view.reserve(m_store->rows());
    for (int r = 0; r < m_store->rows(); ++r) {
        // A deleted row keeps its place in the store, so the row numbers of the others stay valid.
        if (m_store->isDeleted(r))
            continue;
        if (indexField) {
            const int c = indexField->slot();
            // A master that is closed, has no current row or has a null key gives an empty detail.
            // A detail row with a null key belongs to no master and is left out as well.
            if (!m_masterKey.isValid() || m_store->isNull(r, c)
                || m_store->integer(r, c) != m_masterKey.toLongLong())
                continue;
        }
        m_view.append(r);
    }
    if (!m_sortKeys.isEmpty())
        applySort();
}

void Dataset::masterChanged()
{
    // The pending record is settled while m_pos and m_masterKey still belong to the old master
    // row; buildView() replaces both the key and the list of rows.
    checkBrowseMode();
    ++m_generation;
    buildView();
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    emit dataSetChanged();
    emit scrolled();
}

// Turns a text such as "ID_spec DESC, Name_grupi" into sort keys, here ID_spec descending and then
// Name_grupi ascending. Lookup and calculated fields are refused, because applySort() compares
// values in the row store and they have none there. An empty text gives no keys, which means the
// order of the store.
QVector<Dataset::SortKey> Dataset::parseSort(const QString &sort) const
{
    QVector<SortKey> keys;
    for (const QString &part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const Field *field = findField(words.value(0));
        if (!field || field->kind() != FieldKind::Data)
            throw DataError(QStringLiteral("%1: поле «%2» не найдено").arg(name(), words.value(0)));
        const bool descending
                = words.size() == 2 && words.at(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
        if (words.size() > 2
            || (words.size() == 2 && !descending
                && words.at(1).compare(u"ASC", Qt::CaseInsensitive) != 0))
            throw DataError(
                    QStringLiteral("%1: неверный порядок сортировки «%2»").arg(name(), sort));
        keys.append({field->slot(), field->type(), descending});
    }
    return keys;
}

void Dataset::setSort(const QString &sort)
{
    checkActive();
    QVector<SortKey> keys = parseSort(sort); // before anything changes
    checkBrowseMode();
    // Taken after checkBrowseMode(), since posting a new record moves the cursor to it. The store
    // row identifies the record across the reordering, where its position would not.
    const int current = currentStoreRow();
    m_sort = sort.trimmed();
    m_sortKeys = std::move(keys);
    ++m_generation;
    // With keys the present view is reordered in place, so rows that tie keep their earlier order.
    // Without keys it is built anew to return to the order of the store.
    if (m_sortKeys.isEmpty())
        buildView();
    else
        applySort();
    const int pos = current >= 0 ? int(m_view.indexOf(current)) : -1;
    m_pos = pos >= 0 ? pos : (m_view.isEmpty() ? -1 : 0);
    m_bof = m_eof = false;
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::applySort()
{
    const QVector<SortKey> &keys = m_sortKeys;

    // Texts compare in the locale's alphabetical order, through one sort key per distinct text.
    QVector<int> textRank;
    bool anyText = false;
    for (const SortKey &k : std::as_const(keys))
        anyText = anyText || k.type == FieldType::Text;
    // Collating all distinct texts of the store is costly, so it is done just when a key needs it.
    // Afterwards the many row comparisons deal with integers.
    if (anyText) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QVector<int> ids(m_store->stringCount());
        std::iota(ids.begin(), ids.end(), 0);
        QVector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(ids.size());
        for (int id : std::as_const(ids))
            sortKeys.append(collator.sortKey(m_store->text(id)));
        std::stable_sort(ids.begin(), ids.end(),
                         [&](int a, int b) { return sortKeys.at(a).compare(sortKeys.at(b)) < 0; });
        textRank.resize(ids.size());
        // Inverts the sorted list. If texts 0, 1 and 2 are Физика, Алгебра and История, the sorted
        // ids are 1, 2, 0 and textRank becomes 2, 0, 1, so the row with Алгебра gets rank 0 and
        // comes first.
        for (int rank = 0; rank < ids.size(); ++rank)
            textRank[ids.at(rank)] = rank;
    }

    const RowStore &store = *m_store;
    auto less = [&](int a, int b) {
        for (const SortKey &k : std::as_const(keys)) {
            const bool nullA = store.isNull(a, k.column);
            const bool nullB = store.isNull(b, k.column);
            int cmp = 0;
            // A null sorts before any value, and so comes last in a descending order; two nulls
            // tie.
            if (nullA || nullB) {
                cmp = nullA == nullB ? 0 : (nullA ? -1 : 1);
            } else if (k.type == FieldType::Text) {
                const int ra = textRank.at(store.textId(a, k.column));
                const int rb = textRank.at(store.textId(b, k.column));
                cmp = ra < rb ? -1 : (ra > rb ? 1 : 0);
            } else if (k.type == FieldType::Float) {
                const double da = store.value(a, k.column).toDouble();
                const double db = store.value(b, k.column).toDouble();
                cmp = da < db ? -1 : (da > db ? 1 : 0);
            } else {
                // Integers, keys, booleans and dates all lie in the store as whole numbers.
                const qint64 ia = store.integer(a, k.column);
                const qint64 ib = store.integer(b, k.column);
                cmp = ia < ib ? -1 : (ia > ib ? 1 : 0);
            }
            // The first key that differs decides. Rows equal in all keys return false both ways,
            // which is what std::stable_sort requires to leave them in their order.
            if (cmp != 0)
                return k.descending ? cmp > 0 : cmp < 0;
        }
        return false;
    };
    std::stable_sort(m_view.begin(), m_view.end(), less);
}

// ---------------------------------------------------------------------------------------------
// Cursor

int Dataset::recordCount() const
{
    return isActive() ? int(m_view.size()) : 0;
}

int Dataset::rowCount() const
{
    // A new record counts as a row but not yet as a record: after append() on 3 records,
    // recordCount() is 3, rowCount() is 4 and m_pos is 3. storeRowAt(3) then gives -1, as nothing
    // is stored for it.
    return recordCount() + (m_state == DatasetState::Insert ? 1 : 0);
}

int Dataset::recNo() const
{
    return isActive() ? m_pos : -1;
}

int Dataset::storeRowAt(int row) const
{
    return row >= 0 && row < m_view.size() ? m_view.at(row) : -1;
}

int Dataset::currentStoreRow() const
{
    if (m_state == DatasetState::Insert)
        return -1;
    return storeRowAt(m_pos);
}

void Dataset::moveCursor(int pos, bool bof, bool eof)
{
    // The flags are set before the signal so that handlers see them. No signal goes out when the
    // position stays the same, for example for first() on the first row.
    m_bof = bof;
    m_eof = eof;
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
    // For an empty view the size less one is -1, the position that stands for no row.
    moveCursor(int(m_view.size()) - 1, m_view.isEmpty(), true);
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    if (m_pos + 1 < m_view.size()) {
        moveCursor(m_pos + 1, false, false);
    } else {
        // On the last record the cursor stays and only the flag changes. With 2 rows the first
        // next() moves to row 1 and the second sets the end flag, so a loop that runs until the
        // end visits both rows once.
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
    // std::clamp needs a lower bound not above the upper one, which an empty view would break with
    // 0 and -1.
    if (!m_view.isEmpty())
        moveCursor(std::clamp(row, 0, int(m_view.size()) - 1), false, false);
}

// Searches the rows presented, in their present order, and moves to the first match; without one
// the cursor stays. An unknown field name throws before a pending edit is settled.
bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    checkActive();
    Field *field = fieldByName(fieldName);
    checkBrowseMode();
    if (!value.isValid() || value.isNull())
        return false;
    // valueAt() yields values of the field's own type, so the wanted value is converted to it
    // before they are compared.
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
    // An unreadable cell shows as null. Were that null used to check that the row is unchanged, it
    // would not agree with what is still in the database.
    if (const StoredValue *stored = m_store->storedValue(storeRow, column))
        return QVariant::fromValue(*stored);
    return m_store->value(storeRow, column);
}

QVariant Dataset::valueAt(int row, const Field *field) const
{
    if (!isActive() || row < 0 || row >= rowCount())
        return {};
    switch (field->kind()) {
    case FieldKind::Data:
        // While a record is pending, m_pos points at it both in Edit and in Insert, so this one
        // test covers the two states.
        if (m_pending && row == m_pos)
            return m_pending->values.at(field->slot());
        return storedValue(storeRowAt(row), field);
    case FieldKind::Lookup:
        return lookupValue(row, field);
    case FieldKind::Calculated:
        return calculatedValues(row).at(field->slot());
    }
    return {};
}

QVariant Dataset::lookupValue(int row, const Field *field) const
{
    Dataset *target = field->lookupDataset();
    if (!target || !target->isActive())
        return {};
    LookupLink &link = m_lookupLinks[field->slot()];
    // Reopening the connection drops its lookup tables, and the pointer kept in the link must be
    // fetched again. The changed epoch tells so.
    if (link.epoch != m_connection->lookupEpoch()) {
        link.table = &m_connection->lookupTable(target->updateTable());
        link.epoch = m_connection->lookupEpoch();
    }
    LookupTable &table = *link.table;
    // -2 marks a link whose columns have not been looked up by name yet; this is done once and not
    // for each cell.
    if (link.keyColumn == -2) {
        link.keyField = findField(field->keyFields());
        link.keyColumn = table.columnIndex(field->lookupKeyFields());
        link.resultColumn = table.columnIndex(field->lookupResultField());
        if (!link.keyField || link.keyColumn < 0 || link.resultColumn < 0)
            throw DataError(QStringLiteral("%1: подстановка поля «%2» не найдена")
                                    .arg(name(), field->fieldName()));
    }
    // The key comes through valueAt(), so a key that was changed but not posted already shows its
    // new text.
    const QVariant key = valueAt(row, link.keyField);
    if (!key.isValid())
        return {};
    return field->fromLookupTable(table.find(link.keyColumn, key, link.resultColumn));
}

// Keeps the results of one row, so reading all calculated fields of a row runs the handler once.
// Another row or a raised m_generation causes a new run. The reference returned points to this
// cache and holds until the next calculation.
const QVector<QVariant> &Dataset::calculatedValues(int row) const
{
    if (m_calcCacheRow == row && m_calcCacheGeneration == m_generation)
        return m_calcCache;
    // The previous row's vector is reused: a calculation a row must not cost an allocation.
    QVector<QVariant> values = std::move(m_calcCache);
    values.fill(QVariant(), m_calcFields.size());
    // The cache has been emptied by the move above. Marking it as belonging to no row means that
    // if the handler throws, the next read calculates again.
    m_calcCacheRow = -2;
    if (m_onCalcFields) {
        // For the pending row -1 is passed instead of a store row, which makes RowValues read the
        // edited values and not the stored ones.
        const RowValues in(*this, row, m_store.get(),
                           m_pending && row == m_pos ? -1 : storeRowAt(row));
        CalculatedValues out(*this, values);
        m_onCalcFields(in, out);
    }
    m_calcCache = std::move(values);
    m_calcCacheRow = row;
    m_calcCacheGeneration = m_generation;
    return m_calcCache;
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

// A short way for reading the active record without a QVariant. False means that there is no
// stored row to read, as while a record is pending, and that value was not touched; a null is
// reported as 0 with true.
bool Dataset::activeStoredInteger(const Field *field, qint64 *value) const
{
    const int storeRow = activeStoreRow();
    if (storeRow < 0)
        return false;
    const int c = field->slot();
    *value = m_store->isNull(storeRow, c) ? 0 : m_store->integer(storeRow, c);
    return true;
}

// Works like activeStoredInteger(), but a null cell gives a null pointer with true. The pointer
// leads into the row store and must not be kept beyond a close().
bool Dataset::activeStoredText(const Field *field, const QString **text) const
{
    const int storeRow = activeStoreRow();
    if (storeRow < 0)
        return false;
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
    m_pending->values[field->slot()] = value;
    // Marks the column for the UPDATE and for the copy into the store; columns not marked are left
    // as they are. m_modified makes checkBrowseMode() post the record instead of cancelling it.
    m_pending->changed[field->slot()] = true;
    m_modified = true;
    ++m_generation;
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
    // The first refusal is kept, later ones in the same round are dropped.
    if (m_updateRefusal.isEmpty())
        m_updateRefusal = message;
}

// Asks the controls to hand over what is still being typed. A handler that cannot accept its text
// calls refuseUpdate(), and the error is thrown here after the signal has returned, because Qt
// does not support exceptions that pass out of a slot.
void Dataset::updateRecord()
{
    m_updateRefusal.clear();
    emit updateRecordRequested();
    if (!m_updateRefusal.isEmpty()) {
        const QString message = std::exchange(m_updateRefusal, QString());
        throw DataError(message);
    }
}

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    // A handler of the signal may itself have posted or cancelled the record.
    if (!isEditing())
        return;
    // A record that was opened for editing but not written to is cancelled, so an untouched append
    // leaves no empty row. If post() throws, the caller stops before it moves the cursor.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::append()
{
    checkActive();
    checkBrowseMode();
    auto pending = std::make_unique<PendingRow>();
    pending->values.resize(m_dataFields.size());
    pending->original.resize(m_dataFields.size());
    pending->changed.fill(false, m_dataFields.size());
    if (m_masterSource) {
        const Field *indexField = findField(m_indexFieldNames);
        // The master key is filled in without setting m_modified, so a detail row in which the
        // user entered nothing still counts as untouched.
        if (indexField && m_masterKey.isValid())
            pending->values[indexField->slot()] = indexField->coerce(m_masterKey);
    }
    m_pending = std::move(pending);
    // cancel() returns to this position.
    m_posBeforeInsert = m_pos;
    m_pos = int(m_view.size());
    m_modified = false;
    m_bof = m_eof = false;
    ++m_generation;
    setStateTo(DatasetState::Insert);
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    // With no record to edit, editing starts a new one.
    if (m_view.isEmpty()) {
        append();
        return;
    }
    auto pending = std::make_unique<PendingRow>();
    pending->storeRow = currentStoreRow();
    for (const Field *field : std::as_const(m_dataFields)) {
        pending->values.append(storedValue(pending->storeRow, field));
        pending->original.append(asRead(pending->storeRow, field->slot()));
    }
    pending->changed.fill(false, m_dataFields.size());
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
    ++m_generation;
    if (inserting) {
        // The earlier position is clamped to the view, and -1 is kept for an empty one.
        m_pos = m_view.isEmpty() ? -1 : std::clamp(m_posBeforeInsert, 0, int(m_view.size()) - 1);
        setStateTo(DatasetState::Browse);
        emit dataSetChanged();
        emit scrolled();
    } else {
        setStateTo(DatasetState::Browse);
        // The cursor has not moved, but any field may have gone back to its old value; the null
        // field says so.
        emit recordChanged(nullptr);
    }
}

void Dataset::post()
{
    checkActive();
    if (isEditing())
        updateRecord();
    if (!isEditing())
        throw DataError(NotEditing.arg(name()));
    if (m_state == DatasetState::Insert) {
        // The database is written before anything in memory changes. If this throws, the pending
        // record and the state remain, and the user can correct the values and post again.
        const qint64 key = writer().insert(m_pending->values);
        if (m_keyField)
            m_pending->values[m_keyField->slot()] = key;
        const int row = m_store->addRow();
        for (int c = 0; c < m_dataFields.size(); ++c)
            m_store->set(row, c, m_pending->values.at(c));
        // The new row goes to the end of the view, even under a sort; it takes its sorted place
        // when the view is next sorted.
        m_view.append(row);
        m_pos = int(m_view.size()) - 1;
    } else {
        writer().update(m_pending->values, m_pending->changed, m_pending->original);
        for (int c = 0; c < m_dataFields.size(); ++c)
            if (m_pending->changed.at(c))
                m_store->set(m_pending->storeRow, c, m_pending->values.at(c));
    }
    m_pending.reset();
    m_modified = false;
    ++m_generation;
    // The pending record is gone and the state is Browse before the write is announced, so a
    // handler that comes back into this dataset finds nothing left to settle.
    setStateTo(DatasetState::Browse);
    m_connection->notifyTableChanged(updateTable());
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::deleteRecord()
{
    checkActive();
    // A new record is not in the database yet, so dropping it is enough.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DataError(EmptyDataset);
    const int storeRow = storeRowAt(m_pos);
    // The row is checked against the values as read, taken from the store, so changes typed but
    // not posted play no part.
    QVector<QVariant> read;
    for (int c = 0; c < m_dataFields.size(); ++c)
        read.append(asRead(storeRow, c));
    writer().remove(read);
    m_pending.reset();
    m_modified = false;
    m_store->markDeleted(storeRow);
    m_view.removeAt(m_pos);
    // The following row moves up into m_pos. After the last of 3 rows is deleted, m_pos goes from
    // 2 to 1; after the sole row it becomes -1.
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    ++m_generation;
    setStateTo(DatasetState::Browse);
    m_connection->notifyTableChanged(updateTable());
    emit dataSetChanged();
    emit scrolled();
}

// ---------------------------------------------------------------------------------------------
// Writing to the database

SqlWriter Dataset::writer() const
{
    // Columns are listed in slot order, so the vectors of values, changed flags and original
    // values passed to the writer match them by index. A key slot of -1 says that the dataset has
    // no key field.
    QVector<SqlWriter::Column> columns;
    columns.reserve(m_dataFields.size());
    for (const Field *field : std::as_const(m_dataFields))
        columns.append({field->fieldName(), field->type() == FieldType::AutoNumber});
    return SqlWriter(m_connection, updateTable(), std::move(columns),
                     m_keyField ? m_keyField->slot() : -1);
}
