#include "data/datasets/Dataset.h"

#include "data/datasets/Connection.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/LookupTable.h"
#include "data/datasets/RowStore.h"
#include "data/datasets/SqlWriter.h"
#include "data/engines/Like.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

// The row being edited or inserted: values of the data fields, the values as read (for the
// optimistic check of an update) and which fields were written.
struct Dataset::PendingRow
{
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
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    connect(m_connection, &Connection::tableChanged, this, [this](const QString &table) {
        for (const Field *field : std::as_const(m_lookupFields)) {
            if (field->lookupDataset()
                && field->lookupDataset()->updateTable().compare(table, Qt::CaseInsensitive) == 0) {
                derivedValuesChanged();
                return;
            }
        }
    });
}

void Dataset::invalidateDerived() const
{
    ++m_generation;
    if (++m_derivedStamp == 0) // a new row's stamp: never one that holds
        m_derivedStamp = 1;
}

void Dataset::derivedValuesChanged()
{
    invalidateDerived();
    if (isActive())
        emit lookupsChanged();
}

void Dataset::setOnCalcFields(CalculatedFieldsHook hook)
{
    m_onCalcFields = std::move(hook);
    derivedValuesChanged();
}

void Dataset::setInsertValue(const Field *field, const QVariant &value)
{
    if (field->dataset() != this || field->kind() != FieldKind::Data)
        throw DataError(QStringLiteral("Поле «%1» не является полем данных набора «%2»")
                                .arg(field->name(), name()));
    if (value.isValid())
        m_insertValues.insert(field->slot(), field->coerce(value));
    else
        m_insertValues.remove(field->slot());
}

void Dataset::placeFields()
{
    // The store holds the data fields' cells, then the lookup and the calculated fields'.
    m_storeColumns.resize(qsizetype(m_fields.size()));
    const int lookups = int(m_dataFields.size());
    const int calculated = lookups + int(m_lookupFields.size());
    for (const auto &field : m_fields) {
        int column = field->slot();
        if (field->kind() == FieldKind::Lookup)
            column += lookups;
        else if (field->kind() == FieldKind::Calculated)
            column += calculated;
        m_storeColumns[field->index()] = column;
    }
    m_lookupStepsStamp = 0; // made for other fields
}

Dataset::~Dataset() = default;

void Dataset::setTableName(const QString &table)
{
    m_tableName = table;
}

Field *Dataset::addDataField(const QString &fieldName, FieldType type, int size)
{
    auto field = std::make_unique<Field>(this, int(m_fields.size()), int(m_dataFields.size()),
                                         fieldName, FieldKind::Data, type, size);
    // A reference holds whatever key the referenced table has.
    if (type == FieldType::Integer && Schema::isReference(updateTable(), fieldName))
        field->setRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    Field *raw = field.get();
    m_dataFields.append(raw);
    if (type == FieldType::AutoNumber)
        m_keyField = raw;
    m_fields.push_back(std::move(field));
    placeFields();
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
    m_lookupFields.append(raw);
    m_fields.push_back(std::move(field));
    placeFields();
    connect(lookupDataset, &Dataset::activeChanged, this, &Dataset::derivedValuesChanged);
    return raw;
}

Field *Dataset::addCalculatedField(const QString &fieldName, FieldType type)
{
    auto field = std::make_unique<Field>(this, int(m_fields.size()), int(m_calcFields.size()),
                                         fieldName, FieldKind::Calculated, type);
    Field *raw = field.get();
    m_calcFields.append(raw);
    m_fields.push_back(std::move(field));
    placeFields();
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
    readRows();
    m_sort.clear();
    m_sortKeys.clear();
    m_filterField = nullptr;
    m_filterPattern.clear();
    m_pending.reset();
    m_modified = false;
    m_state = DatasetState::Browse;
    presentFromFirstRow();
    emit stateChanged();
    emit activeChanged();
    emit dataSetChanged();
    emit scrolled();
}

QString Dataset::queryText() const
{
    return m_tableName.isEmpty()
            ? m_sql.join(QLatin1Char('\n'))
            : QStringLiteral("SELECT * FROM ") + SqlWriter::quotedName(m_tableName);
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
    for (int i = 1; i <= query.parameterCount(); ++i) {
        const QString parameter = query.parameterName(i);
        query.bind(i, m_params.value(parameter));
    }

    // Column of the result for each data field.
    QVector<int> columnOf(m_dataFields.size(), -1);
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

    // The store holds the data fields' cells, then the lookup and the calculated fields'.
    if (m_fields.size() > size_t(RowStore::MaxColumns))
        throw DataError(
                QStringLiteral("%1: больше %2 полей").arg(name()).arg(RowStore::MaxColumns));
    QVector<FieldType> types;
    struct Cell
    {
        int column; // of the result
        FieldType type;
        qint64 minimum, maximum; // of an integer field
        // A text column's text of the previous row and its id: most columns repeat a few texts.
        std::string lastText;
        int lastId = -1;
    };
    std::vector<Cell> cells;
    for (int f = 0; f < m_dataFields.size(); ++f) {
        const Field *field = m_dataFields.at(f);
        types.append(field->type());
        cells.push_back(
                {columnOf.at(f), field->type(), field->minimum(), field->maximum(), {}, -1});
    }
    for (const Field *field : std::as_const(m_lookupFields))
        types.append(field->type());
    for (const Field *field : std::as_const(m_calcFields))
        types.append(field->type());
    auto store = std::make_unique<RowStore>(types);
    if (m_spareBlocks)
        store->reuse(std::move(*std::exchange(m_spareBlocks, nullptr)));
    ++m_storeSerial;
    // With every looked-into dataset open, the lookup and calculated cells of a row are made as
    // soon as it is read, while it is at hand; else at the first read of one (ensureDerived).
    bool deriveNow = !m_lookupFields.isEmpty() || (m_onCalcFields && !m_calcFields.isEmpty());
    for (const Field *field : std::as_const(m_lookupFields))
        deriveNow = deriveNow && field->lookupDataset() && field->lookupDataset()->isActive();
    if (deriveNow) {
        if (m_derivedEpoch != m_connection->lookupEpoch()) {
            m_derivedEpoch = m_connection->lookupEpoch();
            invalidateDerived();
        }
        try {
            prepareLookupSteps();
        } catch (const DataError &) {
            deriveNow = false; // the reads that need them say why
        }
    }
    const int fieldCount = int(cells.size());
    const int keyColumn = m_keyField ? columnOf.at(m_keyField->slot()) : -1;
    std::vector<int> resultColumns;
    for (const Cell &cell : cells)
        resultColumns.push_back(cell.column);
    std::vector<QueryCell> values(cells.size());
    // Each cell in the form the program writes it is taken as it is; any other goes through
    // readOtherCell.
    while (query.step()) {
        quint64 *row = store->appendRow();
        query.readCells(resultColumns.data(), fieldCount, values.data());
        for (int f = 0; f < fieldCount; ++f) {
            Cell &cell = cells[size_t(f)];
            const QueryCell &value = values[size_t(f)];
            if (value.kind == QueryCell::Kind::Null)
                continue;
            switch (cell.type) {
            case FieldType::AutoNumber:
            case FieldType::Integer:
                if (value.kind == QueryCell::Kind::Integer) {
                    const qint64 n = value.integer;
                    if (n >= cell.minimum && n <= cell.maximum) {
                        RowStore::setRawIn(row, f, quint64(n));
                        continue;
                    }
                }
                break;
            case FieldType::Boolean:
                if (value.kind == QueryCell::Kind::Boolean
                    || (value.kind == QueryCell::Kind::Integer
                        && (value.integer == 0 || value.integer == 1))) {
                    RowStore::setRawIn(row, f, quint64(value.integer));
                    continue;
                }
                break;
            case FieldType::Text:
                if (value.kind == QueryCell::Kind::Text) {
                    const char *data = value.text;
                    const int bytes = value.bytes;
                    if (cell.lastId >= 0 && size_t(bytes) == cell.lastText.size()
                        && std::memcmp(data, cell.lastText.data(), size_t(bytes)) == 0) {
                        RowStore::setRawIn(row, f, quint64(cell.lastId));
                        continue;
                    }
                    const int id = store->internUtf8(data, bytes);
                    if (id >= 0) {
                        cell.lastText.assign(data, size_t(bytes));
                        cell.lastId = id;
                        RowStore::setRawIn(row, f, quint64(id));
                        continue;
                    }
                }
                break;
            case FieldType::Date:
                if (value.kind == QueryCell::Kind::Date) {
                    RowStore::setRawIn(row, f, quint64(value.integer));
                    continue;
                }
                if (value.kind == QueryCell::Kind::Text) {
                    qint64 julianDay = 0;
                    if (Field::parseStoredDate(value.text, value.bytes, &julianDay)) {
                        RowStore::setRawIn(row, f, quint64(julianDay));
                        continue;
                    }
                }
                break;
            case FieldType::Float:
                if (value.kind == QueryCell::Kind::Float) {
                    quint64 raw;
                    std::memcpy(&raw, &value.real, sizeof raw);
                    RowStore::setRawIn(row, f, raw);
                    continue;
                }
                break;
            }
            const QVariant key = keyColumn >= 0 && !query.isNull(keyColumn)
                    ? QVariant(qint64(query.int64(keyColumn)))
                    : QVariant();
            readOtherCell(*store, store->rows() - 1, f, query.stored(cell.column), key);
        }
        if (deriveNow) {
            try {
                // The steps were made for these rows above, and nothing looked into changes
                // while they are read.
                deriveCells(*store, store->rows() - 1);
            } catch (const DataError &) {
                // Left for the first read of the row, which then fails as the hook does.
            }
        }
    }
    store->squeeze();
    m_store = std::move(store);
    orderByKey(text);
    m_foldedTexts.clear();
    m_folded.clear();
    m_readText = text;
    m_readParams = m_params;
    m_readTables = tables;
    m_readChanges = m_connection->changeCount(tables);
    m_readDataVersion = dataVersion;
    m_readEpoch = m_connection->lookupEpoch();
}

// A file returns a table's rows by key; a server in the order it keeps them, which an update
// changes. Without an order asked for, the rows are presented by key on both.
void Dataset::orderByKey(const QString &text)
{
    m_storeOrder.clear();
    if (!m_keyField || m_connection->database().engine() == Database::Engine::Sqlite)
        return;
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (orderBy.match(text).hasMatch())
        return;
    const int column = m_keyField->slot();
    const int rows = m_store->rows();
    auto keyOf = [this, column](int row) {
        return m_store->isNull(row, column) ? std::numeric_limits<qint64>::min()
                                            : m_store->integer(row, column);
    };
    bool sorted = true;
    for (int r = 1; r < rows && sorted; ++r)
        sorted = keyOf(r - 1) <= keyOf(r);
    if (sorted)
        return;
    m_storeOrder.resize(size_t(rows));
    std::iota(m_storeOrder.begin(), m_storeOrder.end(), 0);
    std::stable_sort(m_storeOrder.begin(), m_storeOrder.end(),
                     [&keyOf](int a, int b) { return keyOf(a) < keyOf(b); });
}

bool Dataset::holdsWhatItWouldRead() const
{
    if (!isActive() || m_readEpoch != m_connection->lookupEpoch() || queryText() != m_readText
        || m_params != m_readParams || m_connection->changeCount(m_readTables) != m_readChanges)
        return false;
    return m_connection->dataVersion() == m_readDataVersion;
}

// Announces a write of this dataset. Its rows already hold what it wrote: when they held what a
// read would give before, they still do.
void Dataset::announceWrite()
{
    const bool held = m_connection->changeCount(m_readTables) == m_readChanges;
    m_connection->notifyTableChanged(updateTable());
    if (held)
        m_readChanges = m_connection->changeCount(m_readTables);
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
        cell.row = row + 1;
        cell.reason = field->unreadableReason(stored);
        m_connection->noteUnreadableCell(cell);
    }
    store.keepStoredValue(row, column, std::move(stored));
}

void Dataset::close()
{
    if (!isActive())
        return;
    m_pending.reset();
    m_modified = false;
    if (m_store)
        m_spareBlocks = std::make_unique<RowBlocks>(m_store->releaseBlocks());
    m_store.reset();
    m_storeOrder.clear();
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
    const Field *indexField = m_masterSource ? findField(m_indexFieldNames) : nullptr;
    if (m_masterSource) {
        Dataset *master = m_masterSource->dataset();
        Field *masterField = master ? master->findField(m_masterFields) : nullptr;
        m_masterKey
                = (master && master->isActive() && masterField) ? masterField->value() : QVariant();
    }
    m_view.reserve(m_store->rows());
    for (int i = 0; i < m_store->rows(); ++i) {
        const int r = m_storeOrder.empty() ? i : m_storeOrder[size_t(i)];
        if (m_store->isDeleted(r))
            continue;
        if (indexField) {
            const int c = indexField->slot();
            if (!m_masterKey.isValid() || m_store->isNull(r, c)
                || m_store->integer(r, c) != m_masterKey.toLongLong())
                continue;
        }
        if (m_filterField && !passesFilter(r))
            continue;
        m_view.append(r);
    }
    if (!m_sortKeys.isEmpty())
        applySort();
}

void Dataset::presentFromFirstRow()
{
    ++m_generation;
    buildView();
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void Dataset::setFilter(const Field *field, const QString &likePattern)
{
    checkActive();
    if (field
        && (field->dataset() != this || field->kind() != FieldKind::Data
            || field->type() != FieldType::Text))
        throw DataError(QStringLiteral("%1: по полю «%2» нельзя отобрать записи")
                                .arg(name(), field->fieldName()));
    // As a reopen: a pending row is dropped, the sort too.
    cancel();
    m_filterField = likePattern.isNull() ? nullptr : field;
    m_filterPattern = m_filterField ? Like::fold(likePattern) : QString();
    m_filterText = m_filterField ? likePattern : QString();
    m_sort.clear();
    m_sortKeys.clear();
    presentFromFirstRow();
    emit dataSetChanged();
    emit scrolled();
}

bool Dataset::passesFilter(int storeRow) const
{
    const int c = m_filterField->slot();
    if (const StoredValue *stored = m_store->storedValue(storeRow, c)) {
        // What the database holds there is not the text the cell shows: the connection's own
        // LIKE judges it, as it would in a query.
        const std::unique_ptr<Query> query
                = m_connection->database().prepare(QStringLiteral("SELECT :text LIKE :pattern"));
        query->bind(1, QVariant::fromValue(*stored));
        query->bind(2, m_filterText);
        return query->step() && !query->isNull(0) && query->int64(0) != 0;
    }
    if (m_store->isNull(storeRow, c))
        return false;
    const int id = m_store->textId(storeRow, c);
    if (id >= m_folded.size()) {
        m_folded.resize(m_store->stringCount());
        m_foldedTexts.resize(m_store->stringCount());
    }
    if (!m_folded.at(id)) {
        m_foldedTexts[id] = Like::fold(m_store->text(id));
        m_folded[id] = true;
    }
    return Like::matches(m_filterPattern, m_foldedTexts.at(id));
}

void Dataset::masterChanged()
{
    checkBrowseMode();
    presentFromFirstRow();
    emit dataSetChanged();
    emit scrolled();
}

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
    const int current = currentStoreRow();
    m_sort = sort.trimmed();
    m_sortKeys = std::move(keys);
    ++m_generation;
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
    // One stable pass a key, from the last key to the first: rows equal in the earlier keys keep
    // the order of the later ones, and rows equal in all keys the order they had.
    for (qsizetype k = m_sortKeys.size() - 1; k >= 0; --k) {
        const SortKey &key = m_sortKeys.at(k);
        QVector<int> textRank;
        if (key.type == FieldType::Text) {
            // Texts compare in the locale's alphabetical order, through one sort key per
            // distinct text of the column.
            const RowStore &store = *m_store;
            QVector<bool> present(store.stringCount(), false);
            QVector<int> ids;
            for (const int r : std::as_const(m_view)) {
                if (store.isNull(r, key.column))
                    continue;
                const int id = store.textId(r, key.column);
                if (!present.at(id)) {
                    present[id] = true;
                    ids.append(id);
                }
            }
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey> sortKeys;
            sortKeys.reserve(size_t(ids.size()));
            for (const int id : std::as_const(ids))
                sortKeys.push_back(collator.sortKey(store.text(id)));
            QVector<int> order(ids.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
            });
            // Equal sort keys share a rank, as the comparison finds them equal.
            textRank.fill(0, store.stringCount());
            int rank = 0;
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (i > 0
                    && sortKeys[size_t(order.at(i - 1))].compare(sortKeys[size_t(order.at(i))])
                            != 0)
                    ++rank;
                textRank[ids.at(order.at(i))] = rank;
            }
        }
        sortViewBy(key, textRank);
    }
}

namespace {

// A double as an unsigned integer of the same order; -0 and 0 are equal, as they compare.
quint64 orderedBits(double d)
{
    if (d == 0)
        d = 0;
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

} // namespace

void Dataset::sortViewBy(const SortKey &key, const QVector<int> &textRank)
{
    const RowStore &store = *m_store;
    const qsizetype n = m_view.size();
    // The keys in the view's order, each as an unsigned integer of the same order; nulls apart.
    std::vector<quint64> keys(static_cast<size_t>(n));
    std::vector<quint8> nulls(static_cast<size_t>(n));
    qsizetype nullCount = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int r = m_view.at(i);
        if (store.isNull(r, key.column)) {
            nulls[size_t(i)] = 1;
            ++nullCount;
            continue;
        }
        const quint64 raw = store.raw(r, key.column);
        quint64 k = 0;
        switch (key.type) {
        case FieldType::Text:
            k = quint64(textRank.at(int(raw)));
            break;
        case FieldType::Float: {
            double d;
            std::memcpy(&d, &raw, sizeof d);
            k = orderedBits(d);
            break;
        }
        default: // integers, dates and booleans
            k = raw ^ (quint64(1) << 63);
            break;
        }
        keys[size_t(i)] = key.descending ? ~k : k;
    }

    // A null is less than any value: first in ascending order, last in descending.
    QVector<int> sorted(n);
    qsizetype next = key.descending ? n - nullCount : 0;
    const qsizetype firstValue = key.descending ? 0 : nullCount;
    for (qsizetype i = 0; i < n; ++i)
        if (nulls[size_t(i)])
            sorted[next++] = m_view.at(i);

    const qsizetype values = n - nullCount;
    quint64 low = ~quint64(0), high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!nulls[size_t(i)]) {
            low = std::min(low, keys[size_t(i)]);
            high = std::max(high, keys[size_t(i)]);
        }
    }
    if (values > 0 && high - low < quint64(values) + 4096) {
        // Keys of a small range (the sort selector's semesters and keys, ranks of texts): a
        // stable counting sort.
        std::vector<qsizetype> start(size_t(high - low) + 2, 0);
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                ++start[size_t(keys[size_t(i)] - low) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                sorted[firstValue + start[size_t(keys[size_t(i)] - low)]++] = m_view.at(i);
    } else if (values > 0) {
        // Any other keys: a stable sort of contiguous (key, row) pairs.
        std::vector<std::pair<quint64, int>> pairs;
        pairs.reserve(size_t(values));
        for (qsizetype i = 0; i < n; ++i)
            if (!nulls[size_t(i)])
                pairs.emplace_back(keys[size_t(i)], m_view.at(i));
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < values; ++i)
            sorted[firstValue + i] = pairs[size_t(i)].second;
    }
    m_view = std::move(sorted);
}

// ---------------------------------------------------------------------------------------------
// Cursor

int Dataset::recordCount() const
{
    return isActive() ? int(m_view.size()) : 0;
}

int Dataset::rowCount() const
{
    return isActive() ? int(m_view.size()) + (m_state == DatasetState::Insert ? 1 : 0) : 0;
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
    moveCursor(int(m_view.size()) - 1, m_view.isEmpty(), true);
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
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
    if (!m_view.isEmpty())
        moveCursor(std::clamp(row, 0, int(m_view.size()) - 1), false, false);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    checkActive();
    Field *field = fieldByName(fieldName);
    checkBrowseMode();
    if (!value.isValid() || value.isNull())
        return false;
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
    if (const StoredValue *stored = m_store->storedValue(storeRow, column))
        return QVariant::fromValue(*stored);
    return m_store->value(storeRow, column);
}

QVariant Dataset::valueAt(int row, const Field *field) const
{
    // rowCount(): the view is empty while the dataset is closed.
    if (row < 0 || row >= m_view.size() + (m_state == DatasetState::Insert ? 1 : 0))
        return {};
    const bool pending = m_pending && row == m_pos;
    switch (field->kind()) {
    case FieldKind::Data:
        if (pending)
            return m_pending->values.at(field->slot());
        return storedValue(storeRowAt(row), field);
    case FieldKind::Lookup:
        if (pending)
            return lookupValue(row, field);
        break;
    case FieldKind::Calculated:
        if (pending)
            return calculatedValues(row).at(field->slot());
        break;
    }
    const int storeRow = m_view.at(row);
    if (m_store->stamp(storeRow) != m_derivedStamp || m_derivedEpoch != m_connection->lookupEpoch())
        ensureDerived(storeRow);
    // As RowStore::value gives it, read here: a grid reads a dozen cells of a row in turn.
    const int column = storeColumn(field);
    const quint64 *words = m_store->rowWords(storeRow);
    if (RowStore::isNullIn(words, column))
        return {};
    const quint64 raw = words[1 + column];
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

Dataset::LookupLink &Dataset::lookupLink(const Field *field) const
{
    LookupLink &link = m_lookupLinks[size_t(field->slot())];
    if (link.epoch != m_connection->lookupEpoch()) {
        link.table = &m_connection->lookupTable(field->lookupDataset()->updateTable());
        link.epoch = m_connection->lookupEpoch();
        link.keyColumn = -2;
    }
    LookupTable &table = *link.table;
    if (link.keyColumn == -2) {
        link.keyField = findField(field->keyFields());
        link.keyColumn = table.columnIndex(field->lookupKeyFields());
        link.resultColumn = table.columnIndex(field->lookupResultField());
        if (!link.keyField || link.keyColumn < 0 || link.resultColumn < 0) {
            link.keyColumn = -2;
            throw DataError(QStringLiteral("%1: подстановка поля «%2» не найдена")
                                    .arg(name(), field->fieldName()));
        }
    }
    table.require(link.keyColumn, link.resultColumn);
    return link;
}

// A pending row's lookup, from its pending key.
QVariant Dataset::lookupValue(int row, const Field *field) const
{
    Dataset *target = field->lookupDataset();
    if (!target || !target->isActive())
        return {};
    LookupLink &link = lookupLink(field);
    const QVariant key = valueAt(row, link.keyField);
    if (!key.isValid())
        return {};
    return field->fromLookupTable(link.table->find(link.keyColumn, key, link.resultColumn));
}

void Dataset::ensureDerived(int storeRow) const
{
    if (m_derivedEpoch != m_connection->lookupEpoch()) {
        // The lookup tables were dropped with the connection: whatever was derived from them.
        m_derivedEpoch = m_connection->lookupEpoch();
        invalidateDerived();
    }
    if (m_store->stamp(storeRow) != m_derivedStamp)
        deriveRow(*m_store, storeRow);
}

void Dataset::prepareLookupSteps() const
{
    m_lookupSteps.clear();
    for (const Field *field : std::as_const(m_lookupFields)) {
        LookupStep step{field, nullptr, storeColumn(field), -1, 0};
        Dataset *target = field->lookupDataset();
        if (target && target->isActive()) {
            step.link = &lookupLink(field);
            const Field *key = step.link->keyField;
            if (key->kind() == FieldKind::Data
                && (key->type() == FieldType::Integer || key->type() == FieldType::AutoNumber))
                step.keySlot = key->slot();
            LookupLink &link = *step.link;
            if (link.tableVersion != link.table->version() || link.storeSerial != m_storeSerial) {
                link.tableVersion = link.table->version();
                link.storeSerial = m_storeSerial;
                qsizetype count = 0;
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
    const int firstCalc = int(m_dataFields.size() + m_lookupFields.size());
    m_calcNullMask = 0;
    for (int k = 0; k < m_calcFields.size(); ++k)
        m_calcNullMask |= quint64(1) << (firstCalc + k);
    m_lookupStepsStamp = m_derivedStamp;
    m_lookupStepsSerial = m_storeSerial;
}

void Dataset::deriveRow(RowStore &store, int storeRow) const
{
    if (m_lookupStepsStamp != m_derivedStamp || m_lookupStepsSerial != m_storeSerial)
        prepareLookupSteps();
    for (const LookupStep &step : m_lookupSteps) {
        // A table read again since (another dataset asked it for more columns): its rows are
        // numbered anew.
        if (step.link && step.tableVersion != step.link->table->version()) {
            prepareLookupSteps();
            break;
        }
    }
    deriveCells(store, storeRow);
}

void Dataset::deriveCells(RowStore &store, int storeRow) const
{
    quint64 *words = store.rowWords(storeRow);
    for (const LookupStep &step : m_lookupSteps) {
        // What most rows meet: an integer key of a table whose keys lie close together, whose
        // cell was made for an earlier row.
        if (step.keySlot >= 0 && step.link->byKey && !RowStore::isNullIn(words, step.keySlot)) {
            const size_t slot = size_t(words[1 + step.keySlot] - quint64(step.link->lowestKey));
            if (slot < step.link->states.size() && step.link->states[slot] == 2) {
                RowStore::setRawIn(words, step.column, step.link->cells[slot]);
                continue;
            }
        }
        resolveLookup(store, step, storeRow);
    }
    words[0] |= m_calcNullMask;
    if (m_onCalcFields && !m_calcFields.isEmpty()) {
        const RowValues in(*this, -1, &store, storeRow);
        CalculatedValues out(*this, store, storeRow,
                             int(m_dataFields.size() + m_lookupFields.size()));
        m_onCalcFields(in, out);
    }
    // Only once the hook returned: a hook that failed runs again at the next read.
    store.setStamp(storeRow, m_derivedStamp);
}

void Dataset::resolveLookup(RowStore &store, const LookupStep &step, int storeRow) const
{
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

// A pending row's calculated values.
const QVector<QVariant> &Dataset::calculatedValues(int row) const
{
    if (m_calcCacheRow == row && m_calcCacheGeneration == m_generation)
        return m_calcCache;
    // The previous calculation's vector is reused: a calculation must not cost an allocation.
    QVector<QVariant> values = std::move(m_calcCache);
    values.fill(QVariant(), m_calcFields.size());
    m_calcCacheRow = -2;
    if (m_onCalcFields) {
        const RowValues in(*this, row, m_store.get(), -1);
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

bool Dataset::activeStoredInteger(const Field *field, qint64 *value) const
{
    const int storeRow = activeStoreRow();
    if (storeRow < 0)
        return false;
    const int c = field->slot();
    *value = m_store->isNull(storeRow, c) ? 0 : m_store->integer(storeRow, c);
    return true;
}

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
    if (m_updateRefusal.isEmpty())
        m_updateRefusal = message;
}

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
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::append()
{
    checkActive();
    m_connection->checkMayWrite(updateTable());
    checkBrowseMode();
    auto pending = std::make_unique<PendingRow>();
    pending->values.resize(m_dataFields.size());
    pending->original.resize(m_dataFields.size());
    pending->changed.fill(false, m_dataFields.size());
    for (auto it = m_insertValues.cbegin(); it != m_insertValues.cend(); ++it)
        pending->values[it.key()] = it.value();
    if (m_masterSource) {
        const Field *indexField = findField(m_indexFieldNames);
        if (indexField && m_masterKey.isValid())
            pending->values[indexField->slot()] = indexField->coerce(m_masterKey);
    }
    m_pending = std::move(pending);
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
    m_connection->checkMayWrite(updateTable());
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
    if (!isEditing())
        throw DataError(NotEditing.arg(name()));
    if (m_state == DatasetState::Insert) {
        const qint64 key = writer().insert(m_pending->values);
        if (m_keyField)
            m_pending->values[m_keyField->slot()] = key;
        const int row = m_store->addRow();
        if (!m_storeOrder.empty())
            m_storeOrder.push_back(row);
        for (int c = 0; c < m_dataFields.size(); ++c)
            m_store->set(row, c, m_pending->values.at(c));
        m_view.append(row);
        m_pos = int(m_view.size()) - 1;
    } else {
        writer().update(m_pending->values, m_pending->changed, m_pending->original);
        for (int c = 0; c < m_dataFields.size(); ++c)
            if (m_pending->changed.at(c))
                m_store->set(m_pending->storeRow, c, m_pending->values.at(c));
        m_store->setStamp(m_pending->storeRow, 0); // derived from other values until now
    }
    m_pending.reset();
    m_modified = false;
    ++m_generation;
    setStateTo(DatasetState::Browse);
    announceWrite();
    emit dataSetChanged();
    emit scrolled();
}

void Dataset::deleteRecord()
{
    checkActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DataError(EmptyDataset);
    m_connection->checkMayWrite(updateTable());
    const int storeRow = storeRowAt(m_pos);
    QVector<QVariant> read;
    for (int c = 0; c < m_dataFields.size(); ++c)
        read.append(asRead(storeRow, c));
    writer().remove(read);
    m_pending.reset();
    m_modified = false;
    m_store->markDeleted(storeRow);
    m_view.removeAt(m_pos);
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    ++m_generation;
    setStateTo(DatasetState::Browse);
    announceWrite();
    emit dataSetChanged();
    emit scrolled();
}

// ---------------------------------------------------------------------------------------------
// Writing to the database

SqlWriter Dataset::writer() const
{
    QVector<SqlWriter::Column> columns;
    columns.reserve(m_dataFields.size());
    for (const Field *field : std::as_const(m_dataFields))
        columns.append({field->fieldName(), field->type() == FieldType::AutoNumber});
    return SqlWriter(m_connection, updateTable(), std::move(columns),
                     m_keyField ? m_keyField->slot() : -1);
}
