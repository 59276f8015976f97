#include "data/datasets/RowReader.h"

#include "data/datasets/DerivedCells.h"
#include "data/datasets/FieldList.h"
#include "data/datasets/RowStore.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QHash>

#include <cstring>
#include <string>
#include <vector>

RowReader::RowReader(const FieldList &fields, QString source, QString table, NoteUnreadable note)
    : m_fields(fields), m_source(std::move(source)), m_table(std::move(table)),
      m_note(std::move(note))
{ }

std::unique_ptr<RowStore> RowReader::read(Query &query, DerivedCells &derived,
                                          std::unique_ptr<RowBlocks> spare)
{
    // With every looked-into dataset open, the lookup and calculated cells of a row are made as
    // soon as it is read, while it is at hand; else at the first read of one. What that needs is
    // read before the query runs: its rows come as the query reads them (Query::streamRows), and
    // a statement run in between would have to hold them all.
    derived.rowsReplaced();
    const bool deriveNow = derived.prepareForReading();
    query.streamRows();
    // Column of the result for each data field.
    QVector<int> columnOf(m_fields.data().size(), -1);
    QHash<QString, int> columnByName;
    for (int c = 0; c < query.columnCount(); ++c)
        columnByName.insert(query.columnName(c).toLower(), c);
    for (int f = 0; f < m_fields.data().size(); ++f) {
        const int c = columnByName.value(m_fields.data().at(f)->fieldName().toLower(), -1);
        if (c < 0)
            throw DataError(QStringLiteral("%1: поле «%2» не найдено")
                                    .arg(m_source, m_fields.data().at(f)->fieldName()));
        columnOf[f] = c;
    }

    // The store holds the data fields' cells, then the lookup and the calculated fields'.
    if (m_fields.all().size() > size_t(RowStore::MaxColumns))
        throw DataError(
                QStringLiteral("%1: больше %2 полей").arg(m_source).arg(RowStore::MaxColumns));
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
    for (int f = 0; f < m_fields.data().size(); ++f) {
        const Field *field = m_fields.data().at(f);
        cells.push_back(
                {columnOf.at(f), field->type(), field->minimum(), field->maximum(), {}, -1});
    }
    auto store = std::make_unique<RowStore>(m_fields.storeTypes());
    if (spare)
        store->reuse(std::move(*spare));
    const int fieldCount = int(cells.size());
    const int keyColumn = m_fields.key() ? columnOf.at(m_fields.key()->slot()) : -1;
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
                derived.deriveRead(*store, store->rows() - 1);
            } catch (const DataError &) {
                // Left for the first read of the row, which then fails as the hook does.
            }
        }
    }
    store->squeeze();
    return store;
}

// A cell in another form than the program writes: its value if the field reads it exactly,
// else a null and a note for the user. Either way the row keeps what was stored, for the
// unchanged-row condition of its next update or delete.
void RowReader::readOtherCell(RowStore &store, int row, int column, StoredValue stored,
                              const QVariant &key) const
{
    const Field *field = m_fields.data().at(column);
    bool readable = false;
    store.set(row, column, field->fromStored(stored, &readable));
    if (!readable) {
        UnreadableCell cell;
        cell.table = m_table;
        cell.column = field->fieldName();
        cell.key = key;
        cell.row = row + 1;
        cell.reason = field->unreadableReason(stored);
        m_note(cell);
    }
    store.keepStoredValue(row, column, std::move(stored));
}
