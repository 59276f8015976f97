#include "exporting/DatasetSheet.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

#include <QHash>
#include <QSet>

using namespace Spreadsheet;

namespace {

// Titles for the fields declared without a display label: in a spreadsheet a column needs words,
// not the column name of the table. The teaching load is titled as the individual plan heads it.
const QHash<QString, QString> &unlabelledTitles()
{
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
    column.width = choice.width > 0 ? choice.width : field ? field->displayWidth() : 10;
    if (!field)
        return column;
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

} // namespace

namespace DatasetSheet {

QString fieldTitle(const Dataset &dataset, const QString &fieldName)
{
    const Field *field = dataset.findField(fieldName);
    if (!field)
        return fieldName;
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
    Sheet sheet;
    sheet.name = name;
    QList<const Field *> fields;
    for (const ColumnChoice &choice : columns) {
        const Field *field = dataset.findField(choice.fieldName);
        fields.append(field);
        sheet.columns.append(columnOf(field, choice, dataset));
    }
    const int records = dataset.isActive() ? dataset.recordCount() : 0;
    sheet.rows.reserve(records);
    for (int row = 0; row < records; ++row) {
        QVariantList values;
        values.reserve(fields.size());
        for (const Field *field : std::as_const(fields))
            values.append(field ? dataset.valueAt(row, field) : QVariant());
        sheet.rows.append(values);
    }
    return sheet;
}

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
            if (key && source->keyField()
                && sameName(source->keyField()->fieldName(), field->lookupKeyFields())) {
                lookup.keys = valuesOf(key);
                lookup.byKey = true;
            }
            lookedUp.append(lookup);
        }
    }
    const Field *ownKey = dataset.keyField();
    const QSet<QString> ownKeys = ownKey ? valuesOf(ownKey) : QSet<QString>();

    QList<UnreadableCell> cells;
    for (const UnreadableCell &cell : noted) {
        bool shown = false;
        if (sameName(cell.table, dataset.updateTable())) {
            shown = (anyOwnColumn || ownColumns.contains(cell.column.toLower()))
                    && (!ownKey || !cell.key.isValid() || ownKeys.contains(cell.key.toString()));
        }
        for (const LookedUp &lookup : std::as_const(lookedUp)) {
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
