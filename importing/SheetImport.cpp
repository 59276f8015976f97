/*
 * Turns one spreadsheet sheet into a plan of rows to add or change in a dataset's table, and then
 * writes that plan in one transaction. Importer::prepare() finds the heading row, ties its titles
 * to fields, loads the names and keys of the referenced tables, indexes the stored rows, and only
 * then goes through the sheet row by row. Each wrong cell becomes a line in a shared list of
 * refusals, and a single refusal makes the whole sheet fail with a DataError. apply() works from
 * the dataset's row numbers kept in the plan, so it needs the same dataset, not reloaded or
 * re-sorted since prepare(). describe() puts the plan into words for the user.
 */
#include "importing/SheetImport.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/datasets/SqlWriter.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// More refusals than this are cut: the user mends the first ones and tries again.
constexpr int MostRefusals = 30;

// A title or a name as the user sees it: spaces, case and ё aside.
QString folded(const QVariant &value)
{
    // Case is folded before ё is replaced, so a capital Ё is caught as well: " Отчёт  ГРУППЫ "
    // becomes "отчет группы". An invalid value gives an empty string.
    QString text = value.toString().simplified().toCaseFolded();
    text.replace(u'ё', u'е');
    return text;
}

// The fields a window requires of a row of each table.
QStringList requiredColumns(const QString &table)
{
    // Looked up by the exact spelling of the table's name, which is why the importer first takes
    // the name as the schema declares it. A table not listed here requires nothing.
    static const QHash<QString, QStringList> required{
            {u"Fakultets"_s, {u"Name_fakulteta"_s}},
            {u"Kafedri"_s, {u"Name_kafedri"_s, u"ID_fakulteta"_s}},
            {u"Specials"_s, {u"Shifr_spec"_s, u"Name_spec"_s, u"ID_kafedri"_s}},
            {u"Grups"_s, {u"Name_grupi"_s, u"Kolvo_studs"_s, u"ID_spec"_s}},
            {u"Disciplins"_s, {u"Name_discip"_s}},
            {u"Prepods"_s, {u"FIO"_s}},
            // A row without a teacher is load still to be given out.
            {u"Uch_plan"_s, {u"Semestr"_s, u"ID_spec"_s, u"ID_grupi"_s, u"ID_discip"_s}},
    };
    return required.value(table);
}

// The columns that tell a row of each table without its key.
QStringList identityColumns(const QString &table)
{
    // Used to match rows when the sheet has no key column, and to label rows in messages. For
    // matching, only those columns count which the sheet really gives, so a sheet with fewer of
    // them matches more loosely.
    static const QHash<QString, QStringList> identity{
            {u"Fakultets"_s, {u"Name_fakulteta"_s}},
            {u"Kafedri"_s, {u"Name_kafedri"_s}},
            {u"Specials"_s, {u"Shifr_spec"_s, u"Name_spec"_s}},
            {u"Grups"_s, {u"Name_grupi"_s}},
            {u"Disciplins"_s, {u"Name_discip"_s}},
            {u"Prepods"_s, {u"FIO"_s}},
            {u"Uch_plan"_s,
             {u"ID_year"_s, u"Semestr"_s, u"ID_grupi"_s, u"ID_discip"_s, u"ID_prepoda"_s}},
    };
    return identity.value(table);
}

// The names of a referenced table: its keys by name, as stored and folded.
struct NameColumn
{
    // Counted from 0, as are all column numbers kept by the importer.
    int column = -1; // in the sheet
    const Field *lookup = nullptr;
    // By the trimmed name, case kept. It is tried before the folded map, so two stored names
    // differing only in case are still told apart when typed exactly. The values are lists because
    // several rows may share a name.
    QHash<QString, QList<qint64>> keysByName;
    QHash<QString, QList<qint64>> keysByFolded;
    // The way back from a key to its name, for showing the old and new values of a change.
    QHash<qint64, QString> nameOfKey;
};

// A data field that refers to another table, given by its code, by names or both.
struct Reference
{
    // An index into Importer::m_dataFields, and so also into RowPlan::values.
    int field = -1; // among the data fields
    // Stays -1 when the sheet gives the reference by names only.
    int codeColumn = -1;
    QList<NameColumn> names;
    QString table; // referenced
    // Every key stored in the referenced table, to refuse a typed code that points nowhere.
    QSet<qint64> keys; // of the referenced table
};

// Gathers what is wrong with the sheet instead of stopping at the first error, so that the user
// sees many mistakes in one go. count goes on growing after lines is full; the difference is what
// prepare() reports as further refusals: 34 refusals give 30 lines and "…и еще 4".
struct Refusals
{
    QStringList lines;
    int count = 0;

    // sheetRow counts from 1, as the user sees it, while column counts from 0; cellName takes both
    // from 0, hence the subtraction.
    void add(int sheetRow, int column, const QString &title, const QString &text)
    {
        ++count;
        // The row number is put in first and the three texts together in one arg() call, so a "%3"
        // inside a title or a cell is not taken for a placeholder.
        if (lines.size() < MostRefusals)
            lines.append(u"Строка %1, столбец «%2» (%3): %4"_s.arg(sheetRow).arg(
                    title, SheetReader::cellName(sheetRow - 1, column), text));
    }
    // For a refusal that concerns the row as a whole and has no single cell to point at.
    void addRow(int sheetRow, const QString &text)
    {
        ++count;
        if (lines.size() < MostRefusals)
            lines.append(u"Строка %1: %2"_s.arg(sheetRow).arg(text));
    }
};

// Whether a text fills an edit mask. The mask is unfolded into a pattern and a parallel list
// telling which positions take a digit; the text must then have exactly the pattern's length. With
// the mask "00.00.00", "09.02.07" fits, while "9.2.7" fails on length and "09-02-07" on the third
// character.
bool maskFits(const QString &mask, const QString &text)
{
    QString pattern;
    QList<bool> input;
    // Only the part before the first semicolon describes the characters; the mask's further
    // sections are left out.
    const QString part = mask.section(u';', 0, 0);
    for (qsizetype i = 0; i < part.size(); ++i) {
        // A backslash makes the next character literal, so "\0" demands the character 0 itself and
        // not just some digit. The index moves on past the escaped character; a backslash at the
        // very end stands for itself.
        if (part.at(i) == u'\\' && i + 1 < part.size()) {
            pattern += part.at(++i);
            input.append(false);
        } else {
            pattern += part.at(i);
            input.append(part.at(i) == u'9' || part.at(i) == u'0');
        }
    }
    if (text.size() != pattern.size())
        return false;
    // Safe to index all three together only because the lengths were compared above.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (input.at(i) ? !text.at(i).isDigit() : text.at(i) != pattern.at(i))
            return false;
    }
    return true;
}

// A value as text for messages, and also for looking names up: a group called 101 that the
// spreadsheet keeps as a number comes out as "101" and is found by name. Fifteen significant
// digits hide the binary tail of a double, and the decimal point becomes a comma: 2.5 gives "2,5".
QString shown(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    return value.toString();
}

// A cell as the value of a data field, or *error set. digits: of a text column of digits kept
// as typed (ColumnDecl::digits), whose number a spreadsheet may have made of it ("0512" -> 512).
QVariant parsed(const Field &field, const QVariant &cell, QString *error, int digits = 0)
{
    // An empty cell is a null value and no error. Whether the field may be null is settled later,
    // in planRow, once the stored values and defaults are known.
    if (!cell.isValid())
        return QVariant();
    const bool isText = cell.typeId() == QMetaType::QString;
    const QString text = isText ? cell.toString().trimmed() : QString();
    // A cell of spaces counts as empty for numbers, dates and flags. Text fields go on to their
    // own branch, where the value is taken untrimmed.
    if (isText && text.isEmpty() && field.type() != FieldType::Text)
        return QVariant();
    switch (field.type()) {
    // An autonumber is read as an integer too, since a sheet's key column comes through here from
    // matchedRow.
    case FieldType::AutoNumber:
    case FieldType::Integer: {
        qint64 number = 0;
        bool ok = false;
        if (cell.typeId() == QMetaType::Int || cell.typeId() == QMetaType::LongLong) {
            number = cell.toLongLong();
            ok = true;
        } else if (cell.typeId() == QMetaType::Double) {
            // Spreadsheets often hold whole numbers as doubles: 12.0 is taken as 12, while 12.5 is
            // refused. The bound lies just under the largest qint64, about 9.22e18, so a larger
            // double is refused as well.
            const double value = cell.toDouble();
            ok = value == std::floor(value) && std::abs(value) < 9.2e18;
            number = qint64(value);
        } else if (isText) {
            // Ordinary and no-break spaces between digit groups are dropped, so "1 200" reads as
            // 1200.
            number = QString(text).remove(u' ').remove(QChar(0xA0)).toLongLong(&ok);
        }
        if (!ok) {
            *error = u"«%1» — не целое число"_s.arg(shown(cell));
            return QVariant();
        }
        // The field's own limits are checked here, so that a number out of range is reported with
        // its cell and not when the row is written.
        if (number < field.minimum() || number > field.maximum()) {
            *error = u"%1 — вне допустимых значений (от %2 до %3)"_s.arg(number)
                             .arg(field.minimum())
                             .arg(field.maximum());
            return QVariant();
        }
        return number;
    }
    case FieldType::Float: {
        bool ok = cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Int
                || cell.typeId() == QMetaType::LongLong;
        double number = cell.toDouble();
        // Either decimal sign is accepted: "1,5" and "1.5" both give 1.5.
        if (isText)
            number = QString(text).remove(u' ').replace(u',', u'.').toDouble(&ok);
        if (!ok) {
            *error = u"«%1» — не число"_s.arg(shown(cell));
            return QVariant();
        }
        return number;
    }
    case FieldType::Date: {
        QDate date = cell.typeId() == QMetaType::QDate ? cell.toDate() : QDate();
        if (isText) {
            // The Russian form is tried first and ISO second: "05.09.2024" and "2024-09-05" give
            // the same day.
            date = QDate::fromString(text, u"dd.MM.yyyy"_s);
            if (!date.isValid())
                date = QDate::fromString(text, Qt::ISODate);
        }
        if (!date.isValid()) {
            *error = u"«%1» — не дата (ДД.ММ.ГГГГ)"_s.arg(shown(cell));
            return QVariant();
        }
        return date;
    }
    case FieldType::Boolean: {
        if (cell.typeId() == QMetaType::Bool)
            return cell.toBool();
        // Besides a real flag, the field's own display texts, да/нет, 1/0 and true/false are
        // understood, case aside. A numeric cell holding 1 passes as well, because its text is
        // "1".
        const QString key = folded(cell);
        if (key == folded(field.displayTextOf(true)) || key == u"да" || key == u"1"
            || key == u"true")
            return true;
        if (key == folded(field.displayTextOf(false)) || key == u"нет" || key == u"0"
            || key == u"false")
            return false;
        *error = u"«%1» — ни «%2», ни «%3»"_s.arg(shown(cell), field.displayTextOf(true),
                                                  field.displayTextOf(false));
        return QVariant();
    }
    case FieldType::Text: {
        // A number in a text column is written with shown(), so it gets the decimal comma.
        QString value = cell.typeId() == QMetaType::Double ? shown(cell) : cell.toString();
        // Restores leading zeros lost to the spreadsheet: in a column of 4 digits, 512 is handed
        // to paddedDigits with a width of 4. A number with a fraction is left as shown() wrote it.
        if (digits > 0 && cell.typeId() == QMetaType::Double
            && cell.toDouble() == std::floor(cell.toDouble()))
            value = Schema::paddedDigits(qint64(cell.toDouble()), digits);
        if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::Bool)
            value = shown(cell);
        // An empty text becomes null, so empty and missing texts compare as equal later on.
        if (value.isEmpty())
            return QVariant();
        // Length and mask are checked last, on the text as it would be stored, after any padding.
        if (field.size() > 0 && value.size() > field.size()) {
            *error = u"текст длиннее %1 символов"_s.arg(field.size());
            return QVariant();
        }
        if (!field.editMask().isEmpty() && !maskFits(field.editMask(), value)) {
            *error = u"«%1» не заполняет маску «%2»"_s.arg(value, field.editMask());
            return QVariant();
        }
        return value;
    }
    }
    return QVariant();
}

// Equality across the types that a sheet and the dataset may use for one value: 3 and 3.0 are
// equal. Both the plan and apply() decide by it what has changed, so the two must go on sharing
// it.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null equals only null: a null and a stored 0 are different values, and so is a null and a
    // stored empty text.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    // Texts are compared exactly, unlike in identityText. A row found by "иванов" while "Иванов"
    // is stored is therefore matched and then planned as a change of spelling.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a.toLongLong() == b.toLongLong();
}

// One part of the key by which rows are matched without their code. Texts are folded, numbers and
// dates go through shown(), and null gives an empty part, so a row without a teacher matches
// another without one.
QString identityText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return folded(value);
    return shown(value);
}

// The curriculum's calculated field of its stream's group names, and the groups of a stored
// curriculum row's stream beside its own.
constexpr char16_t StreamField[] = u"Potok";

// The importer over one dataset and one sheet.
class Importer
{
public:
    Importer(Dataset &dataset, const SheetReader::Table &sheet,
             const QList<DatasetSheet::ColumnChoice> &extraTitles, const QVariant &yearKey)
        : m_dataset(dataset), m_sheet(sheet), m_yearKey(yearKey)
    {
        // The declared spelling replaces the dataset's, because requiredColumns, identityColumns
        // and the tests for "Uch_plan" compare names with case.
        m_table = dataset.updateTable();
        if (const TableDecl *declared = Schema::table(m_table))
            m_table = declared->name;
        // The order of this list is the order of RowPlan::values. apply() builds its columns by
        // the same walk over the fields with the same filter; if one of them changes, the other
        // has to follow, or values land in the wrong columns.
        for (const std::unique_ptr<Field> &field : dataset.fields()) {
            if (field->kind() == FieldKind::Data)
                m_dataFields.append(field.get());
        }
        addTitles(extraTitles);
    }

    // Plans the whole sheet using nothing but reads. It either returns a complete plan or throws;
    // a plan lacking the refused rows is not handed out.
    SheetImport::Plan prepare()
    {
        SheetImport::Plan plan;
        plan.table = m_table;
        plan.russianName = Schema::table(m_table) ? Schema::table(m_table)->russianName : m_table;
        plan.sheetName = m_sheet.name;
        // The order of the next calls matters: references are sought among the columns found, and
        // the index of stored rows needs both, to know which identity columns the sheet gives and
        // whether it has a key column.
        findColumns(plan);
        findReferences();
        indexStoredRows();
        // Everything above the heading is skipped, and so are rows without a single valid cell,
        // which would otherwise be refused for their missing required fields.
        for (int r = m_headingRow + 1; r < m_sheet.rows.size(); ++r) {
            const QVariantList &cells = m_sheet.rows.at(r);
            bool empty = true;
            for (const QVariant &cell : cells)
                empty = empty && !cell.isValid();
            if (!empty)
                planRow(r, plan);
        }
        // Thrown only after the last row, so the message covers the whole sheet.
        if (m_refusals.count > 0) {
            QString text = u"Лист «%1» не загружен в таблицу «%2»:\n"_s.arg(m_sheet.name,
                                                                            plan.russianName)
                    + m_refusals.lines.join(u'\n');
            if (m_refusals.count > m_refusals.lines.size())
                text += u"\n…и еще %1"_s.arg(m_refusals.count - m_refusals.lines.size());
            throw DataError(text, DataError::Kind::Incomplete);
        }
        return plan;
    }

private:
    // Fills the map from folded title to field, from the strongest kind of title to the weakest:
    // the export's title, the caller's extra titles, the display label, the column name.
    void addTitles(const QList<DatasetSheet::ColumnChoice> &extraTitles)
    {
        const auto add = [this](const QString &title, const Field *field) {
            const QString key = folded(title);
            // The first field to claim a title keeps it. An empty title is left out, since
            // findColumns looks up blank cells too and would take a blank row for the heading.
            if (!key.isEmpty() && !m_fieldOfTitle.contains(key))
                m_fieldOfTitle.insert(key, field);
        };
        // The export's titles first: a label another field uses as its column name loses.
        for (const std::unique_ptr<Field> &field : m_dataset.fields())
            add(DatasetSheet::fieldTitle(m_dataset, field->fieldName()), field.get());
        for (const DatasetSheet::ColumnChoice &choice : extraTitles) {
            if (const Field *field = m_dataset.findField(choice.fieldName))
                add(choice.title, field);
        }
        for (const std::unique_ptr<Field> &field : m_dataset.fields())
            add(field->displayLabel(), field.get());
        for (const std::unique_ptr<Field> &field : m_dataset.fields())
            add(field->fieldName(), field.get());
    }

    // Finds the heading row and sorts its titles into found, unknown and derived ones. Unknown and
    // derived titles are no error; they are listed for the user by describe().
    void findColumns(SheetImport::Plan &plan)
    {
        m_headingRow = -1;
        for (int r = 0; r < m_sheet.rows.size() && m_headingRow < 0; ++r) {
            for (const QVariant &cell : m_sheet.rows.at(r)) {
                // One known title is enough to make a row the heading, so free text may stand
                // above the table as long as none of its cells equals a field's title.
                if (m_fieldOfTitle.contains(folded(cell))) {
                    m_headingRow = r;
                    break;
                }
            }
        }
        if (m_headingRow < 0)
            throw DataError(u"На листе «%1» нет ни одного столбца таблицы «%2»: первой строкой "
                            "должны идти названия столбцов, как их пишет выгрузка"_s.arg(
                                    m_sheet.name, plan.russianName),
                            DataError::Kind::Incomplete);
        const QVariantList &heading = m_sheet.rows.at(m_headingRow);
        // Duplicates are judged by field and not by title: a column under the export's title and
        // another under the field's name are the same field twice, and it would be unclear which
        // one to read.
        QSet<const Field *> seen;
        for (int c = 0; c < heading.size(); ++c) {
            const QString title = heading.at(c).toString().simplified();
            if (title.isEmpty())
                continue;
            const Field *field = m_fieldOfTitle.value(folded(title));
            if (!field) {
                plan.unknownTitles.append(title);
                continue;
            }
            if (seen.contains(field))
                throw DataError(u"На листе «%1» два столбца поля «%2»: %3 и %4"_s.arg(
                                        m_sheet.name, title,
                                        SheetReader::cellName(m_headingRow, m_columnOf[field]),
                                        SheetReader::cellName(m_headingRow, c)),
                                DataError::Kind::Incomplete);
            seen.insert(field);
            plan.foundTitles.append(title);
            m_columnOf.insert(field, c);
            m_titleOf.insert(field, title);
            // The stream is a calculated field, yet its column is read by planStream, so it must
            // leave the loop before it can be listed as derived.
            if (m_table == u"Uch_plan" && field->fieldName() == StreamField) {
                m_streamColumn = c;
                continue;
            }
            // A lookup can be turned back into a key only when it is a text and its key field is a
            // reference of this table. Other lookups and calculated fields have no value of their
            // own to store.
            if (field->kind() == FieldKind::Calculated
                || (field->kind() == FieldKind::Lookup && field->type() != FieldType::Text)
                || (field->kind() == FieldKind::Lookup && !referenceField(field)))
                plan.derivedTitles.append(title);
        }
        // Without a key column in the sheet, m_keyColumn is -1 and rows are matched by their
        // identity columns instead.
        m_key = m_dataset.keyField();
        m_keyColumn = m_key ? m_columnOf.value(m_key, -1) : -1;
    }

    // The data field whose reference a text lookup shows, else nullptr.
    const Field *referenceField(const Field *lookup) const
    {
        // The way from a lookup to the data field it depends on. Its result also decides whether a
        // name column is used or listed as derived.
        const Field *data = m_dataset.findField(lookup->keyFields());
        if (!data || data->kind() != FieldKind::Data || lookup->type() != FieldType::Text)
            return nullptr;
        return Schema::isReference(m_table, data->fieldName()) ? data : nullptr;
    }

    // The table a column of this table points to, by the schema's declarations, case aside; empty
    // when there is none.
    QString referencedTable(const QString &column) const
    {
        for (const ReferenceDecl &reference : Schema::references()) {
            if (reference.table.compare(m_table, Qt::CaseInsensitive) == 0
                && reference.column.compare(column, Qt::CaseInsensitive) == 0)
                return reference.referencedTable;
        }
        return {};
    }

    // Collects, for each reference the sheet gives in some form, its code column, its name columns
    // with their maps, and the set of keys that exist. Everything is loaded at once, so resolving
    // a row needs no further queries.
    void findReferences()
    {
        Database &db = m_dataset.connection()->database();
        for (int f = 0; f < m_dataFields.size(); ++f) {
            const Field *data = m_dataFields.at(f);
            if (!Schema::isReference(m_table, data->fieldName()))
                continue;
            Reference reference;
            reference.field = f;
            reference.codeColumn = m_columnOf.value(data, -1);
            reference.table = referencedTable(data->fieldName());
            // One reference may have several name columns, such as the cipher and the name of a
            // specialty; each gets its own maps, and resolve() combines them.
            for (const std::unique_ptr<Field> &field : m_dataset.fields()) {
                if (field->kind() != FieldKind::Lookup || referenceField(field.get()) != data
                    || !m_columnOf.contains(field.get()))
                    continue;
                NameColumn names;
                names.column = m_columnOf.value(field.get());
                names.lookup = field.get();
                const std::unique_ptr<Query> query = db.prepare(u"SELECT %1, %2 FROM %3"_s.arg(
                        Database::quotedName(field->lookupKeyFields()),
                        Database::quotedName(field->lookupResultField()),
                        Database::quotedName(reference.table)));
                while (query->step()) {
                    if (query->isNull(0))
                        continue;
                    const qint64 key = query->int64(0);
                    const QString name = query->text(1);
                    // Both maps are filled in step from the same row, one with the name as stored
                    // and one with it folded.
                    names.keysByName[name.trimmed()].append(key);
                    names.keysByFolded[folded(name)].append(key);
                    names.nameOfKey.insert(key, name);
                }
                reference.names.append(names);
            }
            // A reference the sheet shows neither by code nor by name is dropped. Its field then
            // keeps the stored value, or the default in a new row.
            if (reference.codeColumn < 0 && reference.names.isEmpty())
                continue;
            // The referenced table has to be declared in the schema, as the name of its key column
            // is taken from there.
            const TableDecl *referenced = Schema::table(reference.table);
            const std::unique_ptr<Query> keys = db.prepare(
                    u"SELECT %1 FROM %2"_s.arg(Database::quotedName(referenced->keyColumn()),
                                               Database::quotedName(reference.table)));
            while (keys->step())
                reference.keys.insert(keys->int64(0));
            m_references.append(reference);
        }
        // The stream is not a reference of a data field: it lies in a link table, so it is loaded
        // apart and only when the sheet has its column.
        if (m_streamColumn >= 0)
            readStreams(db);
    }

    // Loads the groups by name and the links of all curriculum rows. m_groups serves only for its
    // maps here; its column and lookup stay unset.
    void readStreams(Database &db)
    {
        const std::unique_ptr<Query> groups
                = db.prepare(u"SELECT ID_grupi, Name_grupi FROM Grups"_s);
        while (groups->step()) {
            const qint64 key = groups->int64(0);
            const QString name = groups->text(1);
            m_groups.keysByName[name.trimmed()].append(key);
            m_groups.keysByFolded[folded(name)].append(key);
            m_groups.nameOfKey.insert(key, name);
        }
        const std::unique_ptr<Query> links
                = db.prepare(u"SELECT ID_plan, ID_grupi FROM Uch_plan_grups ORDER BY ID_link"_s);
        while (links->step())
            m_storedStreams[links->int64(0)].insert(links->int64(1));
    }

    // The stream's groups beside the row's own, by name, as its column gives them.
    QString streamText(const QSet<qint64> &others) const
    {
        // Sorted because a set has no order of its own: without it, the same stream could be
        // written differently from one message to the next.
        QStringList names;
        for (qint64 key : others)
            names.append(m_groups.nameOfKey.value(key));
        names.sort(Qt::CaseInsensitive);
        return names.join(u", "_s);
    }

    // The stream of a row whose values are planned: false after a refusal.
    bool planStream(int row, SheetImport::RowPlan &rowPlan)
    {
        // Expects rowPlan.values to be merged already, since the row's own group may come from the
        // sheet, the stored row or a default. planRow calls it after checking the required fields
        // for that reason.
        const int f = m_dataFields.indexOf(m_dataset.findField(u"ID_grupi"_s));
        const QVariant own = f >= 0 ? rowPlan.values.at(f) : QVariant();
        const QString title = m_titleOf.value(m_dataset.findField(QString::fromUtf16(StreamField)));
        QSet<qint64> others;
        const QString text = shown(cellAt(row, m_streamColumn));
        // Names are separated by commas; empty parts and stray commas are passed over. An empty
        // cell thus means no further groups, and for a stored row with a stream it plans the
        // removal of that stream.
        for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            QList<qint64> keys = m_groups.keysByName.value(name);
            if (keys.isEmpty())
                keys = m_groups.keysByFolded.value(folded(name));
            // A name must lead to exactly one group. Several of the same name are refused too, as
            // this column has no code to decide between them.
            if (keys.size() != 1) {
                m_refusals.add(
                        row + 1, m_streamColumn, title,
                        keys.isEmpty()
                                ? u"в таблице «Группы» нет «%1»"_s.arg(name)
                                : u"«%1» — таких в таблице «Группы» несколько (%2)"_s.arg(name).arg(
                                        keys.size()));
                return false;
            }
            // The row's own group may be named in the column or left out: for own group А, both
            // "А, Б" and "Б" give the others as Б alone.
            if (!own.isValid() || keys.first() != own.toLongLong())
                others.insert(keys.first());
        }
        // The stored stream is reduced to the groups beside the stored own one, to be comparable
        // with others. For a new row it stays empty, so any further group counts as a change.
        QSet<qint64> stored;
        qint64 storedOwn = 0;
        if (rowPlan.datasetRow >= 0) {
            stored = m_storedStreams.value(rowPlan.key.toLongLong());
            storedOwn = m_dataset.valueAt(rowPlan.datasetRow, m_dataFields.at(f)).toLongLong();
            stored.remove(storedOwn);
        }
        // The links also hold the own group. When that changes from А to В while Б stays beside
        // it, the others are equal, yet the links must be rewritten; with no others there is
        // nothing to rewrite.
        const bool ownChanged = rowPlan.datasetRow >= 0 && own.toLongLong() != storedOwn;
        rowPlan.streamChanged = others != stored || (ownChanged && !others.isEmpty());
        // Only a difference in the other groups is listed here; a change of the own group is
        // already among the changes of the data fields.
        if (others != stored && rowPlan.datasetRow >= 0)
            rowPlan.changes.append(
                    u"%1: «%2» → «%3»"_s.arg(title, streamText(stored), streamText(others)));
        // The own group goes first and the others follow by key, so that the order does not depend
        // on the set.
        rowPlan.stream = {own.toLongLong()};
        QList<qint64> sorted(others.cbegin(), others.cend());
        std::sort(sorted.begin(), sorted.end());
        rowPlan.stream += sorted;
        return true;
    }

    // Prepares both ways of finding a stored row: by key, and by identity when the sheet has no
    // key column. A dataset that is not open counts as having no rows.
    void indexStoredRows()
    {
        const int records = m_dataset.isActive() ? m_dataset.recordCount() : 0;
        for (const QString &column : identityColumns(m_table)) {
            // An identity column missing from the sheet is left out of both sides of the
            // comparison; otherwise an always empty part would keep stored rows from being found.
            const Field *field = m_dataset.findField(column);
            if (field && givenByTheSheet(field))
                m_identity.append(field);
        }
        for (int row = 0; row < records; ++row) {
            if (m_key)
                m_rowOfKey.insert(m_dataset.valueAt(row, m_key).toLongLong(), row);
            if (m_keyColumn < 0 && !m_identity.isEmpty()) {
                QStringList parts;
                for (const Field *field : std::as_const(m_identity))
                    parts.append(identityText(m_dataset.valueAt(row, field)));
                // The separator is a control character not expected in names, so that the parts
                // "аб" and "в" do not join into the same key as "а" and "бв". Rows with equal
                // identity queue up in dataset order.
                m_rowsOfIdentity[parts.join(u'\x1f')].append(row);
            }
        }
    }

    // Whether the sheet gives the data field: its own column or a name column of its reference.
    bool givenByTheSheet(const Field *field) const
    {
        if (m_columnOf.contains(field))
            return true;
        for (const Reference &reference : m_references) {
            if (m_dataFields.at(reference.field) == field && !reference.names.isEmpty())
                return true;
        }
        return false;
    }

    QVariant cellAt(int row, int column) const
    {
        // Rows of a sheet may be shorter than the heading, and a column of -1 means the sheet
        // lacks it; both read as an empty cell.
        const QVariantList &cells = m_sheet.rows.at(row);
        return column >= 0 && column < cells.size() ? cells.at(column) : QVariant();
    }

    // The key a reference's cells name; invalid for none. False after a refusal.
    bool resolve(const Reference &reference, int row, QVariant *key)
    {
        const int sheetRow = row + 1;
        const Field *data = m_dataFields.at(reference.field);
        QVariant code;
        // The code is checked first, both as a number and for being stored, before names are
        // weighed against it.
        if (reference.codeColumn >= 0) {
            QString error;
            code = parsed(*data, cellAt(row, reference.codeColumn), &error);
            if (!error.isEmpty()) {
                m_refusals.add(sheetRow, reference.codeColumn, m_titleOf.value(data), error);
                return false;
            }
            if (code.isValid() && !reference.keys.contains(code.toLongLong())) {
                m_refusals.add(sheetRow, reference.codeColumn, m_titleOf.value(data),
                               u"в таблице «%1» нет строки с кодом %2"_s
                                       .arg(Schema::table(reference.table)->russianName)
                                       .arg(code.toLongLong()));
                return false;
            }
        }
        // No value means that no name had a say, which is different from an empty set, where the
        // names contradict each other.
        std::optional<QSet<qint64>> candidates;
        const NameColumn *first = nullptr;
        for (const NameColumn &names : reference.names) {
            const QVariant cell = cellAt(row, names.column);
            // A blank name column says nothing. If the code is blank too, the result is a null
            // key, which clears the reference in a stored row.
            if (!cell.isValid())
                continue;
            const QString name = shown(cell).trimmed();
            QList<qint64> keys = names.keysByName.value(name);
            if (keys.isEmpty())
                keys = names.keysByFolded.value(folded(name));
            const QString title = m_titleOf.value(names.lookup);
            if (keys.isEmpty()) {
                m_refusals.add(sheetRow, names.column, title,
                               u"в таблице «%1» нет «%2»"_s.arg(
                                       Schema::table(reference.table)->russianName, name));
                return false;
            }
            const QSet<qint64> set(keys.cbegin(), keys.cend());
            // A name that fits the code adds nothing, so only names that differ from it remain as
            // candidates, and these win over the code. With code 5 for "Физика" and "Химия" (key
            // 8) typed beside it, the candidates are {8} and the key becomes 8.
            if (code.isValid() && set.contains(code.toLongLong()))
                continue; // agrees with the code
            // Several name columns narrow each other down. If a cipher fits keys {3, 4} and a name
            // fits {4, 9}, only 4 is left, though neither column would have been enough alone.
            candidates = candidates ? candidates->intersect(set) : set;
            // The message about contradicting or ambiguous names needs one cell to point at; the
            // first name that took part is used.
            if (!first)
                first = &names;
        }
        if (!candidates) {
            *key = code;
            return true;
        }
        if (candidates->size() == 1) {
            *key = *candidates->cbegin();
            return true;
        }
        const QString title = m_titleOf.value(first->lookup);
        const QString name = shown(cellAt(row, first->column)).trimmed();
        // None left means that the columns name different rows; more than one means that the names
        // do not suffice, and the user is asked for the code.
        if (candidates->isEmpty())
            m_refusals.add(sheetRow, first->column, title,
                           u"«%1» и соседние столбцы указывают на разные строки таблицы «%2»"_s.arg(
                                   name, Schema::table(reference.table)->russianName));
        else
            m_refusals.add(sheetRow, first->column, title,
                           u"«%1» — таких в таблице «%2» несколько (%3); укажите код"_s
                                   .arg(name, Schema::table(reference.table)->russianName)
                                   .arg(candidates->size()));
        return false;
    }

    // Takes a row through its steps: read the cells, find the stored row, merge, check the
    // required fields, compare the stream, settle the outcome. A refusal at any step leaves the
    // row out of the plan.
    void planRow(int row, SheetImport::Plan &plan)
    {
        const int sheetRow = row + 1;
        // Compared with the count after reading, so that all the bad cells of a row are reported
        // and not just the first.
        const int refusalsBefore = m_refusals.count;
        // The values the sheet gives, by data field.
        QHash<int, QVariant> given;
        QSet<int> references;
        for (const Reference &reference : std::as_const(m_references)) {
            references.insert(reference.field);
            QVariant key;
            if (resolve(reference, row, &key))
                given.insert(reference.field, key);
        }
        for (int f = 0; f < m_dataFields.size(); ++f) {
            const Field *field = m_dataFields.at(f);
            // References were resolved above, and the key serves only to find the row, so its cell
            // is not among the values. A column absent from the sheet leaves its field out of
            // given.
            if (references.contains(f) || field == m_key || !m_columnOf.contains(field))
                continue;
            QString error;
            const int column = m_columnOf.value(field);
            const ColumnDecl *declared = Schema::table(m_table)
                    ? Schema::table(m_table)->column(field->fieldName())
                    : nullptr;
            const QVariant value
                    = parsed(*field, cellAt(row, column), &error, declared ? declared->digits : 0);
            if (!error.isEmpty())
                m_refusals.add(sheetRow, column, m_titleOf.value(field), error);
            else
                given.insert(f, value);
        }
        // Matching waits for a clean set of values: it takes stored rows out of the index, and a
        // missing part could take the wrong one.
        if (m_refusals.count > refusalsBefore)
            return;

        SheetImport::RowPlan rowPlan;
        rowPlan.sheetRow = sheetRow;
        rowPlan.datasetRow = matchedRow(row, given);
        // matchedRow has already noted the reason for this refusal.
        if (rowPlan.datasetRow == -2)
            return;
        rowPlan.values.resize(m_dataFields.size());
        // A stored row starts from all its present values, so the fields the sheet does not give
        // stay as they are.
        if (rowPlan.datasetRow >= 0) {
            for (int f = 0; f < m_dataFields.size(); ++f)
                rowPlan.values[f] = m_dataset.valueAt(rowPlan.datasetRow, m_dataFields.at(f));
            rowPlan.key = m_key ? m_dataset.valueAt(rowPlan.datasetRow, m_key) : QVariant();
        } else {
            addDefaults(rowPlan.values);
        }
        // A blank cell under a given title is a value as well: it clears the field in a stored row
        // and overrides the default in a new one.
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            const QVariant old = rowPlan.values.at(it.key());
            const QVariant value = it.value();
            if (rowPlan.datasetRow >= 0 && !sameValue(old, value))
                rowPlan.changes.append(u"%1: «%2» → «%3»"_s.arg(changeTitle(it.key()),
                                                                changeText(it.key(), old),
                                                                changeText(it.key(), value)));
            // An equal value keeps the stored variant with its own type, so a 3.0 from the sheet
            // does not replace a stored 3.
            if (rowPlan.datasetRow < 0 || !sameValue(old, value))
                rowPlan.values[it.key()] = value;
        }
        QStringList empty;
        // Checked on the merged values, so a field missing from the sheet is satisfied by the
        // stored row or a default. In a changed row, it also stops a blank cell from emptying a
        // required field.
        for (const QString &column : requiredColumns(m_table)) {
            const Field *field = m_dataset.findField(column);
            const int f = m_dataFields.indexOf(field);
            if (f < 0)
                continue;
            const QVariant value = rowPlan.values.at(f);
            if (!value.isValid()
                || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                empty.append(changeTitle(f));
        }
        if (!empty.isEmpty()) {
            m_refusals.addRow(sheetRow, u"не заполнены поля: "_s + empty.join(u", "_s));
            return;
        }
        if (m_streamColumn >= 0 && !planStream(row, rowPlan))
            return;
        // Decided after planStream, which may add to the changes: a row that differs only in its
        // stream is a changed row too.
        rowPlan.outcome = rowPlan.datasetRow < 0 ? SheetImport::Outcome::Added
                : rowPlan.changes.isEmpty()      ? SheetImport::Outcome::Unchanged
                                                 : SheetImport::Outcome::Changed;
        rowPlan.label = label(row);
        plan.rows.append(rowPlan);
    }

    // A changed field as the sheet names it: a reference by its name column when it has one.
    const NameColumn *nameColumnOf(int field) const
    {
        // The pointer leads into m_references, which is not altered after findReferences; it would
        // not survive a change of that list.
        for (const Reference &reference : m_references) {
            if (reference.field == field && !reference.names.isEmpty())
                return &reference.names.first();
        }
        return nullptr;
    }

    QString changeTitle(int field) const
    {
        // Prefers the title the user sees in the sheet, the field's own column before its name
        // column.
        const Field *data = m_dataFields.at(field);
        if (m_columnOf.contains(data))
            return m_titleOf.value(data);
        if (const NameColumn *names = nameColumnOf(field))
            return m_titleOf.value(names->lookup);
        // A reference the sheet lacks is named as its name column would be.
        return DatasetSheet::fieldTitle(m_dataset, fieldsShowing(data).first()->fieldName());
    }

    QString changeText(int field, const QVariant &value) const
    {
        // A reference given only by name shows names, as a bare key would mean nothing to the
        // user; with a code column in the sheet, the field's own display text is used.
        const Field *data = m_dataFields.at(field);
        if (!m_columnOf.contains(data) && value.isValid()) {
            if (const NameColumn *names = nameColumnOf(field))
                return names->nameOfKey.value(value.toLongLong());
        }
        return data->displayTextOf(value);
    }

    // The dataset row the sheet row changes: -1 for a row to be added, -2 after a refusal.
    int matchedRow(int row, const QHash<int, QVariant> &given)
    {
        const int sheetRow = row + 1;
        // A key column rules alone: identity columns are then not consulted, even for a row whose
        // key is blank.
        if (m_keyColumn >= 0) {
            QString error;
            const QVariant key = parsed(*m_key, cellAt(row, m_keyColumn), &error);
            const QString title = m_titleOf.value(m_key);
            if (!error.isEmpty()) {
                m_refusals.add(sheetRow, m_keyColumn, title, error);
                return -2;
            }
            // A blank key is how the sheet asks for a new row.
            if (!key.isValid())
                return -1;
            const qint64 number = key.toLongLong();
            // Only rows present in the dataset can be changed, and an unknown key is not taken as
            // a wish to add a row under that number.
            if (!m_rowOfKey.contains(number)) {
                m_refusals.add(sheetRow, m_keyColumn, title,
                               u"нет строки с кодом %1, которую можно изменить; для новой строки "
                               "оставьте код пустым"_s.arg(number));
                return -2;
            }
            // The same key twice would plan two changes of one row. A lookup without a hit gives
            // 0, which cannot be a sheet row, as these count from 1.
            if (const int earlier = m_sheetRowOfKey.value(number); earlier > 0) {
                m_refusals.add(
                        sheetRow, m_keyColumn, title,
                        u"строка с кодом %1 уже есть в строке %2 листа"_s.arg(number).arg(earlier));
                return -2;
            }
            m_sheetRowOfKey.insert(number, sheetRow);
            return m_rowOfKey.value(number);
        }
        if (m_identity.isEmpty()) {
            // The lack of identity columns concerns the whole sheet, so it is said at the first
            // row only; that one refusal is enough for prepare() to fail.
            if (!m_saidNoIdentity) {
                m_saidNoIdentity = true;
                QStringList titles;
                if (m_key)
                    titles.append(DatasetSheet::fieldTitle(m_dataset, m_key->fieldName()));
                for (const QString &column : identityColumns(m_table))
                    titles.append(DatasetSheet::fieldTitle(m_dataset, column));
                m_refusals.addRow(sheetRow,
                                  u"строки не узнать: на листе нет столбцов «%1»"_s.arg(
                                          titles.join(u"», «"_s)));
            }
            return -2;
        }
        // Has to build the key just as indexStoredRows does: the same fields in the same order,
        // the same folding and the same separator.
        QStringList parts;
        for (const Field *field : std::as_const(m_identity)) {
            QVariant value = given.value(m_dataFields.indexOf(field));
            parts.append(identityText(value));
        }
        QList<int> &rows = m_rowsOfIdentity[parts.join(u'\x1f')];
        // A matched row is taken off its queue, so that each stored row is claimed once. With two
        // stored rows of equal identity and three such rows in the sheet, the first two are paired
        // in order and the third is added.
        return rows.isEmpty() ? -1 : rows.takeFirst();
    }

    // A new row starts as one appended in the list would (a group takes the specialty it is
    // listed under, a curriculum row the year), a curriculum row unmarked for review.
    void addDefaults(QVector<QVariant> &values) const
    {
        // What the dataset would give a new row comes first; planRow then lays the sheet's values
        // over it.
        for (int f = 0; f < m_dataFields.size(); ++f)
            values[f] = m_dataset.newRowValue(m_dataFields.at(f));
        if (m_table != u"Uch_plan")
            return;
        // Fills only what is still null, so a value coming from the dataset is kept.
        const auto set = [&](const QString &column, const QVariant &value) {
            const int f = m_dataFields.indexOf(m_dataset.findField(column));
            if (f >= 0 && !values.at(f).isValid())
                values[f] = value;
        };
        set(u"ID_year"_s, m_yearKey);
        set(u"Kurs_rab"_s, false);
        set(u"Needs_review"_s, false);
    }

    // A short name for the row in describe(), made of the sheet's own cells for the identity
    // columns.
    QString label(int row) const
    {
        const QVariantList &cells = m_sheet.rows.at(row);
        QStringList parts;
        for (const QString &column : identityColumns(m_table)) {
            const Field *field = m_dataset.findField(column);
            for (const Field *shownField : fieldsShowing(field)) {
                // The first filled cell wins, so a name is preferred to a code. A field without a
                // column asks for column -1 and gets an empty cell.
                const QVariant cell = cellAt(row, m_columnOf.value(shownField, -1));
                if (cell.isValid()) {
                    // A semester is a bare number and would be unreadable among the other parts
                    // without its word.
                    parts.append(column == u"Semestr" ? u"семестр "_s + shown(cell) : shown(cell));
                    break;
                }
            }
        }
        // With no identity cell filled, for instance when the sheet goes by code, the first filled
        // cell of the row stands in.
        if (parts.isEmpty()) {
            for (const QVariant &cell : cells) {
                if (cell.isValid()) {
                    parts.append(shown(cell));
                    break;
                }
            }
        }
        return parts.join(u", "_s);
    }

    // A data field's name columns first, then its own.
    QList<const Field *> fieldsShowing(const Field *data) const
    {
        // Accepts a null field and then returns an empty list. For a real one the list has at
        // least the field itself, on which changeTitle relies when it takes the first.
        QList<const Field *> fields;
        for (const std::unique_ptr<Field> &field : m_dataset.fields()) {
            if (field->kind() == FieldKind::Lookup && data
                && field->keyFields() == data->fieldName() && field->type() == FieldType::Text)
                fields.append(field.get());
        }
        if (data)
            fields.append(data);
        return fields;
    }

    Dataset &m_dataset;
    // Held by reference, like the dataset, so the sheet must outlive the importer.
    const SheetReader::Table &m_sheet;
    // Goes into ID_year of new curriculum rows when neither the dataset's new-row value nor the
    // sheet gives a year.
    QVariant m_yearKey;
    QString m_table;
    // The common index space of Reference::field, the values given by a sheet row and
    // RowPlan::values.
    QList<const Field *> m_dataFields;
    QHash<QString, const Field *> m_fieldOfTitle;
    QHash<const Field *, int> m_columnOf;
    // The heading as it stands in the sheet, so that messages use the user's own wording.
    QHash<const Field *, QString> m_titleOf;
    // Counted from 0; the sheet row shown to the user is one more.
    int m_headingRow = -1;
    int m_streamColumn = -1;
    NameColumn m_groups;
    QHash<qint64, QSet<qint64>> m_storedStreams; // by curriculum row key, with its own group
    const Field *m_key = nullptr;
    int m_keyColumn = -1;
    QList<Reference> m_references;
    QList<const Field *> m_identity;
    // From a stored key to its row number in the dataset.
    QHash<qint64, int> m_rowOfKey;
    // From a key already used to the sheet row that used it, counted from 1.
    QHash<qint64, int> m_sheetRowOfKey;
    // The stored rows not yet claimed by a sheet row, by joined identity; matchedRow uses it up as
    // it goes.
    QHash<QString, QList<int>> m_rowsOfIdentity;
    bool m_saidNoIdentity = false;
    Refusals m_refusals;
};

} // namespace

namespace SheetImport {

int Plan::count(Outcome outcome) const
{
    int n = 0;
    for (const RowPlan &row : rows)
        n += row.outcome == outcome ? 1 : 0;
    return n;
}

// The importer lives only for this call, so the plan keeps no pointers into the sheet, just
// values, texts and row numbers.
Plan prepare(Dataset &dataset, const SheetReader::Table &sheet,
             const QList<DatasetSheet::ColumnChoice> &extraTitles, const QVariant &yearKey)
{
    return Importer(dataset, sheet, extraTitles, yearKey).prepare();
}

namespace {

// As DataModule::setStreamGroups stores a stream, inside the caller's transaction.
void writeStream(Database &db, qint64 planKey, const QList<qint64> &stream)
{
    // The old links go first, so the rest is the same for a new, a changed and a dissolved stream.
    const std::unique_ptr<Query> clear
            = db.prepare(u"DELETE FROM Uch_plan_grups WHERE ID_plan = :plan"_s);
    clear->bind(u"plan"_s, planKey);
    clear->step();
    // A row for a single group has no links at all: its own group in Uch_plan says enough.
    if (stream.size() < 2)
        return;
    const std::unique_ptr<Query> insert
            = db.prepare(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (:plan, :grp)"_s);
    for (qint64 group : stream) {
        // One prepared statement serves all the groups, so it has to be reset before each new pair
        // of values.
        insert->reset();
        insert->bind(u"plan"_s, planKey);
        insert->bind(u"grp"_s, group);
        insert->step();
    }
}

} // namespace

// Writes the added and changed rows, all or none, and reloads the dataset. The row numbers in the
// plan count for the state before that, so a plan is good for one call.
void apply(Dataset &dataset, const Plan &plan)
{
    if (plan.count(Outcome::Added) == 0 && plan.count(Outcome::Changed) == 0)
        return;
    // Stands before the transaction begins, so that a throw from here leaves nothing to roll back.
    dataset.checkBrowseMode();
    QVector<SqlWriter::Column> columns;
    QList<const Field *> fields;
    int keyColumn = -1;
    // Must yield the same fields in the same order as Importer's constructor, because row.values
    // is handed to the writer by position.
    for (const std::unique_ptr<Field> &field : dataset.fields()) {
        if (field->kind() != FieldKind::Data)
            continue;
        // The key's position among the columns just being built; it stays -1 when the key is not a
        // data field.
        if (field.get() == dataset.keyField())
            keyColumn = columns.size();
        columns.append({field->fieldName(), field->type() == FieldType::AutoNumber});
        fields.append(field.get());
    }
    Connection *connection = dataset.connection();
    SqlWriter writer(connection, plan.table, columns, keyColumn);
    Database &db = connection->database();
    db.beginWrite();
    try {
        bool streams = false;
        for (const RowPlan &row : plan.rows) {
            // For a new row this is only a placeholder, replaced by the key the insert returns,
            // which the stream's links need.
            qint64 key = row.key.toLongLong();
            if (row.outcome == Outcome::Added) {
                key = writer.insert(row.values);
            } else if (row.outcome == Outcome::Changed) {
                // The writer gets the new values, a flag for each column that differs, and the
                // values as the dataset holds them. A row whose only change is its stream arrives
                // here with no flag set.
                QVector<QVariant> read(fields.size());
                QVector<bool> changed(fields.size());
                for (int f = 0; f < fields.size(); ++f) {
                    read[f] = dataset.valueAt(row.datasetRow, fields.at(f));
                    changed[f] = !sameValue(read.at(f), row.values.at(f));
                }
                writer.update(row.values, changed, read);
            }
            // Comes after the row itself is written, since the links of a new row need its key.
            if (row.streamChanged && row.outcome != Outcome::Unchanged) {
                writeStream(db, key, row.stream);
                streams = true;
            }
        }
        db.commit();
        if (streams)
            connection->notifyTableChanged(u"Uch_plan_grups"_s);
    } catch (...) {
        // An error at any row undoes the rows before it as well, and the caller receives the
        // original exception.
        db.rollback();
        throw;
    }
    connection->notifyTableChanged(plan.table);
    // Reopened so that the dataset shows what was written, including new keys.
    dataset.close();
    dataset.open();
}

QString describe(const Plan &plan)
{
    QString text = u"Лист «%1» → таблица %2 («%3»): добавить строк %4, изменить %5, оставить без "
                   "изменений %6.\n"_s.arg(plan.sheetName, plan.table, plan.russianName)
                           .arg(plan.count(Outcome::Added))
                           .arg(plan.count(Outcome::Changed))
                           .arg(plan.count(Outcome::Unchanged));
    if (!plan.unknownTitles.isEmpty())
        text += u"Столбцы не из этой таблицы, пропущены: «%1».\n"_s.arg(
                plan.unknownTitles.join(u"», «"_s));
    if (!plan.derivedTitles.isEmpty())
        text += u"Столбцы, которые программа вычисляет сама, пропущены: «%1».\n"_s.arg(
                plan.derivedTitles.join(u"», «"_s));
    // Lists the rows of one outcome under a heading, or nothing when there are none. It is called
    // for added and changed rows; unchanged ones appear only in the count of the first line.
    const auto list = [&](Outcome outcome, const QString &heading) {
        if (plan.count(outcome) == 0)
            return;
        text += heading + u'\n';
        for (const RowPlan &row : plan.rows) {
            if (row.outcome != outcome)
                continue;
            text += u"  строка %1: %2"_s.arg(row.sheetRow).arg(row.label);
            // Filled for changed rows only: a new row has no old values to set against the new
            // ones, so it is listed by its label alone.
            if (!row.changes.isEmpty())
                text += u" — "_s + row.changes.join(u"; "_s);
            text += u'\n';
        }
    };
    list(Outcome::Added, u"Будут добавлены:"_s);
    list(Outcome::Changed, u"Будут изменены:"_s);
    return text;
}

} // namespace SheetImport
