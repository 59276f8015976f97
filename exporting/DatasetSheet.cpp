/*
 * Turns a dataset into a sheet in two parts: column headings worked out at once from the field
 * declarations, and a row source that fetches values only when the writer calls next(). One source
 * walks a dataset that is already open; the other rewrites a query dataset's SQL to load one
 * window of rows after another, and puts the query back at the end. Both give exactly one value
 * per column, in column order. A separate pass matches the unreadable cells noted by the
 * connection against the rows and columns a sheet shows, and the windowed source repeats it for
 * each window.
 */
#include "exporting/DatasetSheet.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/sql/Database.h"

#include <QHash>
#include <QSet>

using namespace Spreadsheet;

namespace {

// Titles for the fields declared without a display label: in a spreadsheet a column needs words,
// not the column name of the table. The teaching load is titled as the individual plan heads it.
const QHash<QString, QString> &unlabelledTitles()
{
    // Built on first use and shared afterwards. The lookup is case-sensitive, so the keys must be
    // spelled exactly as the fields are declared.
    static const QHash<QString, QString> titles{
            {QStringLiteral("ID_grupi"), QStringLiteral("Код группы")},
            {QStringLiteral("ID_spec"), QStringLiteral("Код специальности")},
            {QStringLiteral("ID_prepoda"), QStringLiteral("Код преподавателя")},
            {QStringLiteral("ID_kafedri"), QStringLiteral("Код кафедры")},
            {QStringLiteral("ID_fakulteta"), QStringLiteral("Код факультета")},
            {QStringLiteral("ID_discip"), QStringLiteral("Код дисциплины")},
            {QStringLiteral("Shifr_spec"), QStringLiteral("Шифр специальности")},
            {QStringLiteral("Kolvo_studs"), QStringLiteral("Кол-во студ.")},
            {QStringLiteral("Konsult"), QStringLiteral("Консультация")},
            {QStringLiteral("Zachet"), QStringLiteral("Зачет")},
            {QStringLiteral("Ekzamen"), QStringLiteral("Экзамен")},
            {QStringLiteral("Kursovaya"), QStringLiteral("Курсовые работы")},
            {QStringLiteral("AuditItogo"), QStringLiteral("Аудиторные")},
            {QStringLiteral("Itogo"), QStringLiteral("ИТОГО")},
            {QStringLiteral("KolvoStavok"), QStringLiteral("Кол-во ставок")},
    };
    return titles;
}

Column columnOf(const Field *field, const DatasetSheet::ColumnChoice &choice,
                const Dataset &dataset)
{
    Column column;
    column.title = choice.title.isEmpty() ? DatasetSheet::fieldTitle(dataset, choice.fieldName)
                                          : choice.title;
    // The column's own width wins, then the field's, then 10 when there is no such field. A choice
    // of 0 for a field 25 wide gives 25.
    column.width = choice.width > 0 ? choice.width : field ? field->displayWidth() : 10;
    if (!field)
        return column;
    // There is no default branch: a field type added without a case here would keep the kind a new
    // Column starts with.
    switch (field->type()) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        column.kind = Kind::Integer;
        break;
    case FieldType::Float:
        column.kind = Kind::Number;
        column.decimals = -1;
        break;
    case FieldType::Date:
        column.kind = Kind::Date;
        break;
    case FieldType::Boolean:
        column.kind = Kind::Boolean;
        column.trueText = field->displayTextOf(true);
        column.falseText = field->displayTextOf(false);
        break;
    case FieldType::Text:
        column.kind = Kind::Text;
        break;
    }
    return column;
}

// Keeps a null entry for a name the dataset lacks, so that position n here stays column n of the
// sheet.
QList<const Field *> fieldsOf(const Dataset &dataset,
                              const QList<DatasetSheet::ColumnChoice> &columns)
{
    QList<const Field *> fields;
    for (const DatasetSheet::ColumnChoice &choice : columns)
        fields.append(dataset.findField(choice.fieldName));
    return fields;
}

void appendValues(const Dataset &dataset, int row, const QList<const Field *> &fields,
                  QVariantList &values)
{
    // A missing field adds an empty value and is not skipped; otherwise the values after it would
    // slide one column to the left.
    for (const Field *field : fields)
        values.append(field ? dataset.valueAt(row, field) : QVariant());
}

// The records of an open dataset, read as the writer asks for them.
class DatasetRows : public RowSource
{
public:
    DatasetRows(const Dataset &dataset, QList<const Field *> fields)
        : m_dataset(dataset), m_fields(std::move(fields))
    { }

    bool next(QVariantList &values) override
    {
        // The count of -1 means "not counted yet". It is taken at the first call and then kept, so
        // the sheet may be made before the dataset is opened, but records added during the writing
        // are not noticed. A closed dataset gives no rows.
        if (m_records < 0)
            m_records = m_dataset.isActive() ? m_dataset.recordCount() : 0;
        if (m_row >= m_records)
            return false;
        appendValues(m_dataset, m_row++, m_fields, values);
        return true;
    }

private:
    const Dataset &m_dataset;
    const QList<const Field *> m_fields;
    int m_records = -1;
    int m_row = 0;
};

Sheet sheetOf(const Dataset &dataset, const QList<DatasetSheet::ColumnChoice> &columns,
              const QString &name)
{
    Sheet sheet;
    sheet.name = name;
    for (const DatasetSheet::ColumnChoice &choice : columns)
        sheet.columns.append(columnOf(dataset.findField(choice.fieldName), choice, dataset));
    return sheet;
}

// The identity of a cell, for telling repeats apart. Names are lowercased, so case does not
// matter. A cell with key 7 in column Name of table T gives "t", "name" and "7" on separate lines;
// without a key, row 7 gives "#7", which the mark keeps distinct from key 7.
QString cellId(const UnreadableCell &cell)
{
    return cell.table.toLower() + u'\n' + cell.column.toLower() + u'\n'
            + (cell.key.isValid() ? cell.key.toString() : u'#' + QString::number(cell.row));
}

} // namespace

namespace DatasetSheet {

// The rows of a query dataset, a window at a time, by key.
class WindowRows : public RowSource
{
public:
    // The query text is copied here, before readWindow() first replaces it, so that finish() can
    // restore it. The field pointers are also taken once and used after every reopening, so the
    // dataset must keep the same Field objects throughout.
    WindowRows(Dataset &dataset, const QList<ColumnChoice> &columns, int windowRows)
        : m_dataset(dataset), m_columns(columns), m_fields(fieldsOf(dataset, columns)),
          m_query(dataset.sql()), m_key(dataset.keyField()), m_windowRows(windowRows)
    {
        Q_ASSERT(dataset.tableName().isEmpty() && m_key);
    }

    bool next(QVariantList &values) override
    {
        // Both counters start at 0, so the first call loads the first window. With windows of
        // 10000, 25000 rows come as 10000, 10000 and 5000, and the short one sets m_last. With
        // exactly 20000 rows a third, empty window is read, sets m_last, and the next pass ends
        // the loop. The window size must be above 0, or no window would ever count as short.
        while (m_row >= m_records) {
            if (m_last)
                return false;
            readWindow();
        }
        appendValues(m_dataset, m_row++, m_fields, values);
        ++m_given;
        return true;
    }

    qint64 given() const { return m_given; }
    const QList<UnreadableCell> &unreadable() const { return m_unreadable; }

    // The dataset closed, its query as it was.
    void finish()
    {
        // Makes a second call harmless: the dataset may be in other use by then, and must not be
        // closed again.
        if (m_finished)
            return;
        m_finished = true;
        m_dataset.close();
        m_dataset.setSql(m_query);
    }

private:
    void readWindow()
    {
        // The original query becomes a subquery, so the condition, order and limit apply to its
        // result whatever clauses it has. Each window continues after the last key read: if the
        // first ends at key 40, the next asks for keys above 40. Keys must therefore be unique,
        // since a second row with key 40 beyond the limit would be passed over.
        const QString key = Database::quotedName(m_key->fieldName());
        QStringList sql{QStringLiteral("SELECT * FROM (")};
        sql += m_query;
        sql += QStringLiteral(") AS window_rows");
        if (m_after.isValid()) {
            sql += QStringLiteral("WHERE %1 > :window_after").arg(key);
            m_dataset.setParamValue(QStringLiteral("window_after"), m_after);
        }
        sql += QStringLiteral("ORDER BY %1 LIMIT %2").arg(key).arg(m_windowRows);
        m_dataset.close();
        m_dataset.setSql(sql);
        m_dataset.open();
        m_records = m_dataset.recordCount();
        m_row = 0;
        m_last = m_records < m_windowRows;
        // Taken while the window is open, because the next reopening discards its rows. An empty
        // window leaves the earlier key in place.
        if (m_records > 0)
            m_after = m_dataset.valueAt(m_records - 1, m_key);
        // Has to run before the next window replaces the rows, as cells are matched against the
        // rows now in the dataset.
        noteUnreadable();
    }

    // The cells of the window that could not be read, each once.
    void noteUnreadable()
    {
        // The same cell can turn up again in a later window, for example a looked-up name that
        // rows of both windows show. The set of identities keeps it to one entry, in the order
        // first met.
        for (const UnreadableCell &cell : unreadableCells(m_dataset, m_columns)) {
            const QString id = cellId(cell);
            if (m_seen.contains(id))
                continue;
            m_seen.insert(id);
            m_unreadable.append(cell);
        }
    }

    Dataset &m_dataset;
    const QList<ColumnChoice> m_columns;
    const QList<const Field *> m_fields;
    const QStringList m_query;
    const Field *m_key;
    const int m_windowRows;
    QVariant m_after; // the key of the last row read
    int m_records = 0; // of the window
    int m_row = 0; // in the window
    bool m_last = false;
    bool m_finished = false;
    qint64 m_given = 0;
    QSet<QString> m_seen;
    QList<UnreadableCell> m_unreadable;
};

QString fieldTitle(const Dataset &dataset, const QString &fieldName)
{
    const Field *field = dataset.findField(fieldName);
    if (!field)
        return fieldName;
    // A label equal to the field's name counts as no label. So "Itogo" without a label becomes
    // "ИТОГО" from the table, and a name that the table lacks stands as its own title.
    if (field->displayLabel() != field->fieldName())
        return field->displayLabel();
    return unlabelledTitles().value(field->fieldName(), field->fieldName());
}

QList<ColumnChoice> visibleFields(const Dataset &dataset)
{
    QList<ColumnChoice> columns;
    for (const std::unique_ptr<Field> &field : dataset.fields())
        if (field->isVisible())
            columns.append({field->fieldName(), {}, 0});
    return columns;
}

Sheet make(const Dataset &dataset, const QList<ColumnChoice> &columns, const QString &name)
{
    Sheet sheet = sheetOf(dataset, columns, name);
    sheet.rowSource = std::make_shared<DatasetRows>(dataset, fieldsOf(dataset, columns));
    return sheet;
}

// Needs only the field declarations: no query runs until the writer asks for the first row.
WindowedSheet::WindowedSheet(Dataset &dataset, const QList<ColumnChoice> &columns,
                             const QString &name, int windowRows)
    : m_rows(std::make_shared<WindowRows>(dataset, columns, windowRows)),
      m_sheet(sheetOf(dataset, columns, name))
{
    m_sheet.rowSource = m_rows;
}

WindowedSheet::~WindowedSheet()
{
    // Called outright and not left to the row source's own end, since a copy of the sheet shares
    // that source and may live longer. It also restores the query when a database error cut the
    // writing short.
    m_rows->finish();
}

qint64 WindowedSheet::rowCount() const
{
    return m_rows->given();
}

QList<UnreadableCell> WindowedSheet::unreadableCells() const
{
    return m_rows->unreadable();
}

// Works in three steps: collects the columns that show the dataset's own cells, collects the
// lookups with the keys their rows use, then tests each noted cell against both. Names are
// compared without regard to case, and keys by their text, so an integer 5 matches a key held as
// "5".
QList<UnreadableCell> unreadableCells(const Dataset &dataset, const QList<ColumnChoice> &columns)
{
    const QList<UnreadableCell> &noted = dataset.connection()->unreadableCells();
    if (noted.isEmpty())
        return {};
    const int records = dataset.isActive() ? dataset.recordCount() : 0;
    // The values a field takes in the sheet's rows, as a cell's key names them.
    const auto valuesOf = [&](const Field *field) {
        QSet<QString> values;
        for (int row = 0; row < records; ++row)
            if (const QVariant value = dataset.valueAt(row, field); value.isValid())
                values.insert(value.toString());
        return values;
    };
    const auto sameName = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };

    QSet<QString> ownColumns;
    bool anyOwnColumn = false;
    struct LookedUp
    {
        QString table;
        QString column;
        QSet<QString> keys; // of the looked-up rows; none: every row's cell counts
        // Separates two meanings of an empty key set: when false, keys are not compared at all;
        // when true, no row looks anything up, and only a cell noted without a key can match.
        bool byKey = false;
    };
    QList<LookedUp> lookedUp;
    for (const ColumnChoice &choice : columns) {
        const Field *field = dataset.findField(choice.fieldName);
        if (!field)
            continue;
        if (field->kind() == FieldKind::Calculated)
            anyOwnColumn = true;
        else if (field->kind() == FieldKind::Data)
            ownColumns.insert(field->fieldName().toLower());
        else if (const Dataset *source = field->lookupDataset()) {
            LookedUp lookup{source->updateTable(), field->lookupResultField(), {}, false};
            const Field *key = dataset.findField(field->keyFields());
            // Rows can be told apart only if the lookup goes through the source's own key field,
            // which is what a noted cell is identified by. Rows holding 3 and 5 then show a cell
            // with key 5 but not one with key 8.
            if (key && source->keyField()
                && sameName(source->keyField()->fieldName(), field->lookupKeyFields())) {
                lookup.keys = valuesOf(key);
                lookup.byKey = true;
            }
            lookedUp.append(lookup);
        }
    }
    const Field *ownKey = dataset.keyField();
    // Without a key field the set stays empty and is not consulted below: every noted cell in a
    // shown column then counts.
    const QSet<QString> ownKeys = ownKey ? valuesOf(ownKey) : QSet<QString>();

    QList<UnreadableCell> cells;
    for (const UnreadableCell &cell : noted) {
        bool shown = false;
        if (sameName(cell.table, dataset.updateTable())) {
            // A cell noted without a key cannot be tied to a row, so it is reported when its
            // column fits, even if its row may not be in the sheet.
            shown = (anyOwnColumn || ownColumns.contains(cell.column.toLower()))
                    && (!ownKey || !cell.key.isValid() || ownKeys.contains(cell.key.toString()));
        }
        for (const LookedUp &lookup : std::as_const(lookedUp)) {
            // Testing !shown first keeps an earlier match from being overwritten by a later lookup
            // on the same column whose keys do not include the cell.
            if (!shown && sameName(cell.table, lookup.table)
                && sameName(cell.column, lookup.column))
                shown = !lookup.byKey || !cell.key.isValid()
                        || lookup.keys.contains(cell.key.toString());
        }
        if (shown)
            cells.append(cell);
    }
    return cells;
}

} // namespace DatasetSheet
