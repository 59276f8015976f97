/*
 * Declares the database's tables, columns and references once, and derives from that declaration
 * the SQL that creates, indexes, links, guards and shares them. A base list of tables is widened
 * by one step for each later version and then kept for the whole run, and the statement builders
 * walk that list. Apart from the check of an open database against the declaration, nothing here
 * touches a database: the builders return SQL text for the caller to run. Order carries meaning
 * throughout: a table stands after the tables it refers to, and on the server the tables come
 * first, then the functions, operators and triggers, then the grants to roles.
 */
#include "data/schema/Schema.h"

#include "data/schema/SchemaVersion.h"

#include "data/sql/DataError.h"

#include <QHash>

#include <algorithm>

namespace {

using T = ColumnType;

// The number after a table's columns, or after a column's type, sits in the place that the later
// steps fill with Since. So ID_year of Uch_plan carries 1 while the columns around it carry none.
QList<TableDecl> makeTables()
{
    // The order is that of creation: createStatements emits CREATE TABLE in list order with the
    // references written inline, and PostgreSQL refuses a reference to a table that does not exist
    // yet. Kafedri therefore follows Fakultets, and Uch_plan follows the five tables it points to
    // here.
    return {
            {QStringLiteral("Fakultets"),
             QStringLiteral("Факультеты"),
             {{QStringLiteral("ID_fakulteta"), T::AutoNumber},
              {QStringLiteral("Name_fakulteta"), T::Text}}},
            {QStringLiteral("Kafedri"),
             QStringLiteral("Кафедры"),
             {{QStringLiteral("ID_kafedri"), T::AutoNumber},
              {QStringLiteral("Name_kafedri"), T::Text},
              {QStringLiteral("ID_fakulteta"), T::Integer}}},
            {QStringLiteral("Specials"),
             QStringLiteral("Специальности"),
             {{QStringLiteral("ID_kafedri"), T::Integer},
              {QStringLiteral("ID_spec"), T::AutoNumber},
              {QStringLiteral("Shifr_spec"), T::Text},
              {QStringLiteral("Name_spec"), T::Text}}},
            {QStringLiteral("Grups"),
             QStringLiteral("Группы"),
             {{QStringLiteral("ID_grupi"), T::AutoNumber},
              {QStringLiteral("Name_grupi"), T::Text},
              {QStringLiteral("Kolvo_studs"), T::Integer},
              {QStringLiteral("ID_spec"), T::Integer}}},
            {QStringLiteral("Disciplins"),
             QStringLiteral("Дисциплины"),
             {{QStringLiteral("ID_discip"), T::AutoNumber},
              {QStringLiteral("Name_discip"), T::Text}}},
            {QStringLiteral("Prepods"),
             QStringLiteral("Преподаватели"),
             {{QStringLiteral("ID_prepoda"), T::AutoNumber},
              {QStringLiteral("FIO"), T::Text},
              {QStringLiteral("Date_rojd"), T::Date},
              {QStringLiteral("Uch_stepen"), T::Text},
              {QStringLiteral("Uch_zvanie"), T::Text},
              {QStringLiteral("Doljnost"), T::Text},
              {QStringLiteral("Sex"), T::Text},
              {QStringLiteral("Grajdanstvo"), T::Text},
              {QStringLiteral("Obrazovanie"), T::Text},
              {QStringLiteral("Sem_poloj"), T::Text},
              {QStringLiteral("Dom_adress"), T::Text},
              {QStringLiteral("Telephone"), T::Text},
              // The passport's digits as typed, leading zeros kept ("0512", "012345"); integers
              // before version 2.
              {QStringLiteral("Seriya"), T::Text, 0, 4},
              {QStringLiteral("N_pasporta"), T::Text, 0, 6},
              {QStringLiteral("Vidan"), T::Text},
              {QStringLiteral("Date_vidan"), T::Date},
              {QStringLiteral("GPS"), T::Text},
              {QStringLiteral("INN"), T::Text},
              {QStringLiteral("ID_kafedri"), T::Integer}}},
            // The academic years the curriculum is planned in: "2026/2027", from 1 September.
            {QStringLiteral("AcademicYears"),
             QStringLiteral("Учебные годы"),
             {{QStringLiteral("ID_year"), T::AutoNumber},
              {QStringLiteral("Name_year"), T::Text},
              {QStringLiteral("First_day"), T::Date}},
             1},
            // The constants of the teaching-load calculation of one year, each the decimal text
            // the user typed ("0,05"); an empty one is the default (department/LoadNorms.h).
            {QStringLiteral("LoadNorms"),
             QStringLiteral("Нормы нагрузки"),
             {{QStringLiteral("ID_norms"), T::AutoNumber},
              {QStringLiteral("ID_year"), T::Integer},
              {QStringLiteral("Consult_full_time"), T::Text},
              {QStringLiteral("Consult_other"), T::Text},
              {QStringLiteral("Exam_consult"), T::Text},
              {QStringLiteral("Test_per_student"), T::Text},
              {QStringLiteral("Exam_per_student"), T::Text},
              {QStringLiteral("Coursework_per_student"), T::Text},
              {QStringLiteral("Hours_per_rate"), T::Text}},
             1},
            {QStringLiteral("Uch_plan"),
             QStringLiteral("Учебный план"),
             {{QStringLiteral("ID"), T::AutoNumber},
              {QStringLiteral("Semestr"), T::Integer},
              {QStringLiteral("ID_spec"), T::Integer},
              {QStringLiteral("ID_grupi"), T::Integer},
              {QStringLiteral("ID_discip"), T::Integer},
              {QStringLiteral("ID_prepoda"), T::Integer},
              {QStringLiteral("Lekcii"), T::Integer},
              {QStringLiteral("Praktika"), T::Integer},
              {QStringLiteral("Lab_rab"), T::Integer},
              {QStringLiteral("Samost_rab"), T::Integer},
              {QStringLiteral("Forma_kontr"), T::Text},
              {QStringLiteral("Kurs_rab"), T::Boolean},
              {QStringLiteral("Forma_obuch"), T::Text},
              // The academic year of the row, and its mark for review: set on a row copied
              // into another year while its group or teacher no longer existed.
              {QStringLiteral("ID_year"), T::Integer, 1},
              {QStringLiteral("Needs_review"), T::Boolean, 1}}},
    };
}

// Version 3: streams of groups, subgroups, every kind of load and its norms. Kept apart from
// the declarations above: it adds to them.
void addStreamsAndKinds(QList<TableDecl> &tables)
{
    // Every column and the table added by this step carry this number, including columns appended
    // to tables of an earlier version.
    constexpr int Since = 3;
    // The loop changes the tables in place through references. The new table is appended only
    // after it, since growing the list while walking it would invalidate the iterators.
    for (TableDecl &table : tables) {
        if (table.name == u"LoadNorms") {
            // The names come from an array and not from literals at the point of use, so
            // QString::fromUtf16 copies each at run time; QStringLiteral accepts only a literal.
            for (const char16_t *column :
                 {u"Consult_part_time", u"Graded_test_per_student", u"Course_project_per_student",
                  u"Control_work_per_student", u"Calc_work_per_student", u"Thesis_per_student",
                  u"Exam_board_per_student", u"Per_postgraduate", u"Per_master"})
                table.columns.append({QString::fromUtf16(column), T::Text, Since});
        } else if (table.name == u"Uch_plan") {
            table.columns.append({
                    // Subgroups the row teaches, of those the stream has; lab hours are the
                    // row's in total.
                    {QStringLiteral("Podgrupp"), T::Integer, Since},
                    {QStringLiteral("Podgrupp_vsego"), T::Integer, Since},
                    {QStringLiteral("Kurs_proekt"), T::Boolean, Since},
                    {QStringLiteral("Kontr_rab"), T::Boolean, Since},
                    {QStringLiteral("RGR"), T::Boolean, Since},
                    // Students of a final thesis, of the state exam board, postgraduates and
                    // master's students supervised; practice hours as entered.
                    {QStringLiteral("VKR_studs"), T::Integer, Since},
                    {QStringLiteral("GEK_studs"), T::Integer, Since},
                    {QStringLiteral("Aspiranty"), T::Integer, Since},
                    {QStringLiteral("Magistranty"), T::Integer, Since},
                    {QStringLiteral("Uch_praktika"), T::Integer, Since},
                    {QStringLiteral("Proizv_praktika"), T::Integer, Since},
                    // Hours set by hand in place of the derived ones, as decimal texts ("14,4");
                    // empty: derived.
                    {QStringLiteral("Konsult_hand"), T::Text, Since},
                    {QStringLiteral("Ekzamen_hand"), T::Text, Since},
                    {QStringLiteral("Zachet_hand"), T::Text, Since},
            });
        }
    }
    // The groups of a curriculum row's stream; a row without any here is of its ID_grupi alone.
    tables.append({QStringLiteral("Uch_plan_grups"),
                   QStringLiteral("Группы потока"),
                   {{QStringLiteral("ID_link"), T::AutoNumber},
                    {QStringLiteral("ID_plan"), T::Integer},
                    {QStringLiteral("ID_grupi"), T::Integer}},
                   Since});
}

// Version 4: teachers' employments of each year, the employment of a curriculum row, the hours
// of a rate by position and the allowed margins of a year's load.
void addEmployments(QList<TableDecl> &tables)
{
    // Marks what this step adds. It runs on the list that addStreamsAndKinds has already widened,
    // so these columns stand after those of version 3.
    constexpr int Since = 4;
    for (TableDecl &table : tables) {
        if (table.name == u"LoadNorms") {
            for (const char16_t *column :
                 {u"Hours_per_rate_assistant", u"Hours_per_rate_lecturer",
                  u"Hours_per_rate_senior_lecturer", u"Hours_per_rate_docent",
                  u"Hours_per_rate_professor", u"Overload_percent", u"Underload_percent"})
                table.columns.append({QString::fromUtf16(column), T::Text, Since});
        } else if (table.name == u"Uch_plan") {
            // The teacher's employment the row's hours count to; NULL: the teacher's first
            // employment of the row's year (department/Employments.h).
            table.columns.append({QStringLiteral("ID_stavki"), T::Integer, Since});
        }
    }
    // A teacher's employment in an academic year: its kind ("Штатный", "Внутренний
    // совместитель", "Внешний совместитель", "Почасовик"), its rate as the decimal text typed
    // ("0,5"; empty for a почасовик) and a почасовик's hours. Before Uch_plan, which refers to it.
    const auto plan = std::find_if(tables.begin(), tables.end(),
                                   [](const TableDecl &t) { return t.name == u"Uch_plan"; });
    // The list then runs LoadNorms, Stavki, Uch_plan, Uch_plan_grups, which keeps each table
    // behind the ones it refers to. The insertion invalidates the iterator and any reference into
    // the list, so neither may be used after it.
    tables.insert(plan,
                  {QStringLiteral("Stavki"),
                   QStringLiteral("Ставки преподавателей"),
                   {{QStringLiteral("ID_stavki"), T::AutoNumber},
                    {QStringLiteral("ID_prepoda"), T::Integer},
                    {QStringLiteral("ID_year"), T::Integer},
                    {QStringLiteral("Vid_zanyatosti"), T::Text},
                    {QStringLiteral("Stavka"), T::Text},
                    {QStringLiteral("Chasy"), T::Integer}},
                   Since});
}

// Each entry gives the referring table, its column and the table referred to; the column on the
// far side is not written here but taken from that table's keyColumn. A trailing true turns into
// ON DELETE CASCADE in the statements built from the entry.
QList<ReferenceDecl> makeReferences()
{
    // Cascade and restrict work together. Deleting a teacher would take the teacher's Stavki rows
    // along, but where foreign keys are enforced the deletion is refused while a Uch_plan row
    // still names that teacher or one of those employments.
    return {
            {QStringLiteral("Kafedri"), QStringLiteral("ID_fakulteta"),
             QStringLiteral("Fakultets")},
            {QStringLiteral("Specials"), QStringLiteral("ID_kafedri"), QStringLiteral("Kafedri")},
            {QStringLiteral("Grups"), QStringLiteral("ID_spec"), QStringLiteral("Specials")},
            {QStringLiteral("Prepods"), QStringLiteral("ID_kafedri"), QStringLiteral("Kafedri")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_spec"), QStringLiteral("Specials")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_grupi"), QStringLiteral("Grups")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_discip"), QStringLiteral("Disciplins")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_prepoda"), QStringLiteral("Prepods")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_year"),
             QStringLiteral("AcademicYears")},
            {QStringLiteral("LoadNorms"), QStringLiteral("ID_year"),
             QStringLiteral("AcademicYears")},
            {QStringLiteral("Uch_plan_grups"), QStringLiteral("ID_plan"),
             QStringLiteral("Uch_plan"), true},
            {QStringLiteral("Uch_plan_grups"), QStringLiteral("ID_grupi"), QStringLiteral("Grups")},
            // A teacher's employments go with the teacher; a year with employments is kept.
            {QStringLiteral("Stavki"), QStringLiteral("ID_prepoda"), QStringLiteral("Prepods"),
             true},
            {QStringLiteral("Stavki"), QStringLiteral("ID_year"), QStringLiteral("AcademicYears")},
            {QStringLiteral("Uch_plan"), QStringLiteral("ID_stavki"), QStringLiteral("Stavki")},
    };
}

} // namespace

// The pointer leads into this declaration's own list, so it holds only while the declaration lives
// and its columns stay unchanged. The result is null for an unknown name, which indexes uses to
// skip references that a table does not have yet.
const ColumnDecl *TableDecl::column(const QString &name) const
{
    for (const ColumnDecl &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The key is found by its type, not its position: in Specials it is ID_spec, the second column,
// behind the reference ID_kafedri. The result is empty for a table without an AutoNumber column.
QString TableDecl::keyColumn() const
{
    for (const ColumnDecl &c : columns)
        if (c.type == ColumnType::AutoNumber)
            return c.name;
    return {};
}

namespace Schema {

// The list is built on the first call and never changed afterwards, so references and pointers
// into it stay valid for the rest of the run. C++ guarantees that concurrent first calls build it
// once.
const QList<TableDecl> &tables()
{
    static const QList<TableDecl> all = [] {
        QList<TableDecl> tables = makeTables();
        // The steps run in version order, because each appends at the end of a table's columns.
        // Swapped, ID_stavki would stand before the version 3 columns of Uch_plan in a newly
        // created table.
        addStreamsAndKinds(tables);
        addEmployments(tables);
        return tables;
    }();
    return all;
}

// Finds a declared table whatever the case of the name. The pointer leads into the static list and
// may be kept; it is null for a name that is not declared.
const TableDecl *table(const QString &name)
{
    for (const TableDecl &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const QList<ReferenceDecl> &references()
{
    static const QList<ReferenceDecl> all = makeReferences();
    return all;
}

// Tells whether a column holds another table's key. sqlType needs the answer to give such a column
// the same width as the key.
bool isReference(const QString &table, const QString &column)
{
    for (const ReferenceDecl &r : references())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0
            && r.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the type as it stands in CREATE TABLE, the key clause included. The reference flag matters
// only for an Integer column on PostgreSQL.
QString sqlType(ColumnType type, Database::Engine engine, bool reference)
{
    if (engine == Database::Engine::PostgreSql) {
        switch (type) {
        case ColumnType::AutoNumber:
            // BY DEFAULT lets an INSERT supply its own key, as when rows are copied in with their
            // old ones. Such an INSERT does not advance the sequence, which is why
            // identitySyncStatement exists.
            return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case ColumnType::Integer:
            // A reference is as wide as the bigint key it points to, while plain numbers such as
            // Kolvo_studs take the 32-bit type.
            return reference ? QStringLiteral("bigint") : QStringLiteral("integer");
        case ColumnType::Text:
            // The "C" collation compares by code and not by language rules, so comparison and
            // sorting of these columns do not depend on the server's locale.
            return QStringLiteral("varchar(%1) COLLATE \"C\"").arg(TextSize);
        case ColumnType::Date:
            return QStringLiteral("date");
        case ColumnType::Boolean:
            return QStringLiteral("boolean");
        }
        // Reached only by a value outside the enumeration, since the switch handles its cases by
        // returning.
        return {};
    }
    switch (type) {
    case ColumnType::AutoNumber:
        // AUTOINCREMENT keeps SQLite from giving the key of a deleted row to a new one. The type
        // must be spelled INTEGER for the column to become the table's rowid.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Text:
        // SQLite takes only a text affinity from this type and does not enforce the length,
        // whereas PostgreSQL rejects a longer value.
        return QStringLiteral("VARCHAR(%1)").arg(TextSize);
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Boolean:
        return QStringLiteral("BOOLEAN");
    }
    return {};
}

// Compares loosely, by family of types and not by exact spelling, so that databases declared with
// other names for the same type still pass verify.
bool typeMatches(ColumnType type, const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    // Cuts off the length and any spaces around the name: " varchar(50) " becomes "VARCHAR". A
    // type without a bracket is kept whole, so "character varying" still matches below.
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    switch (type) {
    case ColumnType::AutoNumber:
    // A key passes as any whole number column. That it really is a primary key, or numbers itself,
    // is not checked here.
    case ColumnType::Integer:
        return base == u"INTEGER" || base == u"INT" || base == u"BIGINT";
    case ColumnType::Text:
        return base == u"VARCHAR" || base == u"TEXT" || base == u"CHAR" || base == u"NVARCHAR"
                || base == u"CHARACTER VARYING";
    case ColumnType::Date:
        return base == u"DATE" || base == u"DATETIME";
    case ColumnType::Boolean:
        return base == u"BOOLEAN" || base == u"BOOL" || base == u"BIT";
    }
    return false;
}

// Names the type in Russian for the message that verify shows when a column has another type than
// expected.
QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::AutoNumber:
        return QStringLiteral("счётчик");
    case ColumnType::Integer:
        return QStringLiteral("целое число");
    case ColumnType::Text:
        return QStringLiteral("текст");
    case ColumnType::Date:
        return QStringLiteral("дата");
    case ColumnType::Boolean:
        return QStringLiteral("логическое (да/нет)");
    }
    return {};
}

// Restores the leading zeros that a number cannot hold: 512 with 4 digits gives "0512", and 12345
// with 6 gives "012345".
QString paddedDigits(qint64 value, int digits)
{
    const QString text = QString::number(value);
    // A negative number is left as it is, since zeros would land before its minus sign. A number
    // that already has enough digits is never cut: 12345 with 4 digits stays "12345".
    return value >= 0 && text.size() < digits ? text.rightJustified(digits, u'0') : text;
}

// Stops at the first difference and throws it as a DataError, with the caller's hint added to the
// end of the message. Tables and columns that the database has beyond the declaration are not
// looked at, nor are indexes and references.
void verify(Database &db, const QString &hint)
{
    for (const TableDecl &table : tables()) {
        // An empty answer is taken to mean that the table does not exist.
        const QHash<QString, QString> columns = db.columnTypes(table.name);
        if (columns.isEmpty())
            throw DataError(QStringLiteral("В базе данных нет таблицы «%1».").arg(table.name)
                            + hint);
        for (const ColumnDecl &column : table.columns) {
            // The lookup is by lower-case name, so columnTypes has to return its keys in lower
            // case for every engine.
            const auto it = columns.constFind(column.name.toLower());
            if (it == columns.constEnd()) {
                throw DataError(QStringLiteral("В таблице «%1» базы данных нет поля «%2».")
                                        .arg(table.name, column.name)
                                + hint);
            }
            // The message shows the type as the database reports it, not the trimmed form that was
            // compared.
            if (!typeMatches(column.type, it.value())) {
                throw DataError(
                        QStringLiteral("Поле «%1» таблицы «%2» имеет тип «%3», "
                                       "а программа ожидает «%4».")
                                .arg(column.name, table.name, it.value(), typeName(column.type))
                        + hint);
            }
        }
    }
}

// Writes one column with its reference inline. For ID_fakulteta of Kafedri on PostgreSQL this
// gives "ID_fakulteta" bigint REFERENCES "Fakultets"("ID_fakulteta") ON DELETE RESTRICT.
QString columnDefinition(const TableDecl &t, const ColumnDecl &c, Database::Engine engine)
{
    QString def = QLatin1Char('"') + c.name + QStringLiteral("\" ")
            + sqlType(c.type, engine, isReference(t.name, c.name));
    for (const ReferenceDecl &r : references()) {
        if (r.table == t.name && r.column == c.name) {
            // The result is used without a null test, so every table named in makeReferences must
            // be declared and must have an AutoNumber key.
            const TableDecl *target = table(r.referencedTable);
            def += QStringLiteral(" REFERENCES \"") + r.referencedTable + QStringLiteral("\"(\"")
                    + target->keyColumn()
                    + (r.cascade ? QStringLiteral("\") ON DELETE CASCADE")
                                 : QStringLiteral("\") ON DELETE RESTRICT"));
        }
    }
    return def;
}

// The names are quoted because PostgreSQL folds unquoted ones to lower case; statements that use
// these tables on the server must quote them in the same way.
QString createTableStatement(const TableDecl &t, Database::Engine engine)
{
    QStringList defs;
    for (const ColumnDecl &c : t.columns)
        defs.append(columnDefinition(t, c, engine));
    return QStringLiteral("CREATE TABLE \"") + t.name + QStringLiteral("\" (")
            + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {

// The name is kept apart from the definition because dropping an index needs the name alone.
struct IndexDecl
{
    QString name;
    QString definition; // what follows CREATE: "INDEX IF NOT EXISTS "name" ON …"
};

// The single source for both creating and dropping indexes, so the two cannot drift apart. It
// works from the columns that the given table has, not from the current declaration.
QList<IndexDecl> indexes(const TableDecl &t)
{
    QList<IndexDecl> list;
    // A table as an older version had it (an upgrade's step) lacks later reference columns.
    for (const ReferenceDecl &r : references())
        if (r.table == t.name && t.column(r.column)) {
            // For example idx_Kafedri_ID_fakulteta. Neither engine indexes a referring column by
            // itself, and without an index each deletion of a referenced row would scan the
            // referring table.
            const QString name = QStringLiteral("idx_") + r.table + QLatin1Char('_') + r.column;
            list.append({name,
                         QStringLiteral("INDEX IF NOT EXISTS \"") + name
                                 + QStringLiteral("\" ON \"") + r.table + QStringLiteral("\"(\"")
                                 + r.column + QStringLiteral("\")")});
        }
    // A year's name names one year; a year has one set of norms.
    if (t.name == u"AcademicYears")
        list.append({QStringLiteral("uq_AcademicYears_Name_year"),
                     QStringLiteral("UNIQUE INDEX IF NOT EXISTS \"uq_AcademicYears_Name_year\" "
                                    "ON \"AcademicYears\"(\"Name_year\")")});
    // Both engines treat NULLs as distinct in a unique index, so this holds only for rows that
    // have a year.
    if (t.name == u"LoadNorms")
        list.append({QStringLiteral("uq_LoadNorms_ID_year"),
                     QStringLiteral("UNIQUE INDEX IF NOT EXISTS \"uq_LoadNorms_ID_year\" "
                                    "ON \"LoadNorms\"(\"ID_year\")")});
    // A group is once in a stream.
    if (t.name == u"Uch_plan_grups")
        list.append({QStringLiteral("uq_Uch_plan_grups_ID_plan_ID_grupi"),
                     QStringLiteral("UNIQUE INDEX IF NOT EXISTS "
                                    "\"uq_Uch_plan_grups_ID_plan_ID_grupi\" "
                                    "ON \"Uch_plan_grups\"(\"ID_plan\", \"ID_grupi\")")});
    return list;
}

} // namespace

// IF NOT EXISTS in the definitions allows these statements to run on a table that already has some
// of its indexes.
QStringList indexStatements(const TableDecl &t)
{
    QStringList statements;
    for (const IndexDecl &index : indexes(t))
        statements.append(QStringLiteral("CREATE ") + index.definition);
    return statements;
}

QStringList dropIndexStatements(const TableDecl &t)
{
    QStringList statements;
    for (const IndexDecl &index : indexes(t))
        statements.append(QStringLiteral("DROP INDEX IF EXISTS \"") + index.name + u'"');
    return statements;
}

// The name, such as Kafedri_ID_fakulteta_fkey, is the one PostgreSQL itself gives to a reference
// written inline in a column. That is how constraints made by createTableStatement are found here.
QStringList dropReferenceStatements(const TableDecl &t)
{
    QStringList statements;
    for (const ReferenceDecl &r : references())
        if (r.table == t.name)
            statements.append(QStringLiteral("ALTER TABLE \"%1\" DROP CONSTRAINT IF EXISTS "
                                             "\"%1_%2_fkey\"")
                                      .arg(r.table, r.column));
    return statements;
}

// Puts back what dropReferenceStatements removes, under the same names. PostgreSQL checks the
// existing rows when a constraint is added, so the data must already be consistent. Unlike
// indexes, it does not ask whether the table has the column, so the table must have all the
// referring columns of the current declaration.
QStringList referenceStatements(const TableDecl &t)
{
    QStringList statements;
    for (const ReferenceDecl &r : references())
        if (r.table == t.name)
            statements.append(QStringLiteral("ALTER TABLE \"%1\" ADD CONSTRAINT \"%1_%2_fkey\" "
                                             "FOREIGN KEY (\"%2\") REFERENCES \"%3\"(\"%4\") ON "
                                             "DELETE %5")
                                      .arg(r.table, r.column, r.referencedTable,
                                           table(r.referencedTable)->keyColumn(),
                                           r.cascade ? QStringLiteral("CASCADE")
                                                     : QStringLiteral("RESTRICT")));
    return statements;
}

// Fires once for each statement however many rows it changes; TRUNCATE allows no row-level trigger
// anyway. CREATE TRIGGER fails if the trigger exists, so an older one must be dropped first.
QString changeTriggerStatement(const TableDecl &t)
{
    return QStringLiteral("CREATE TRIGGER \"%1_changed\" AFTER INSERT OR UPDATE OR DELETE OR "
                          "TRUNCATE ON \"%1\" FOR EACH STATEMENT EXECUTE FUNCTION "
                          "orventa.notify_change()")
            .arg(t.name);
}

// PostgreSQL only. The tables must exist before these statements run, as the triggers are attached
// to them. In the search, a value "Ёлка" and a pattern "%ЕЛКА%" fold to "елка" and "%елка%" and so
// match.
QStringList serverObjectStatements()
{
    QStringList statements;
    // The program's functions live in a schema of their own that only its owner may write, each
    // with its search path fixed and every call in it qualified: nothing another user creates
    // (in public, say) runs in their place, whoever calls them.
    statements.append(QStringLiteral("CREATE SCHEMA orventa"));
    // This shuts out every role that has no grant of its own; roleStatements then opens the schema
    // to the program's two roles.
    statements.append(QStringLiteral("REVOKE ALL ON SCHEMA orventa FROM PUBLIC"));
    // The name search folds case as the file's LIKE does: every letter through Unicode
    // (ICU), ё and е one letter, % and _ as wildcards and no escape character.
    statements.append(QStringLiteral(
            "CREATE FUNCTION orventa.folded_like(value text, pattern text) RETURNS boolean"
            " LANGUAGE sql IMMUTABLE PARALLEL SAFE SET search_path = pg_catalog, pg_temp"
            " RETURN pg_catalog.translate(pg_catalog.lower(pg_catalog.upper("
            "value COLLATE pg_catalog.\"und-x-icu\")), 'ё', 'е')"
            " OPERATOR(pg_catalog.~~) pg_catalog.like_escape(pg_catalog.translate("
            "pg_catalog.lower(pg_catalog.upper(pattern COLLATE pg_catalog.\"und-x-icu\")), 'ё', "
            "'е'), '')"));
    // LIKE and NOT LIKE of the program's statements (toServerDialect, data/engines/Postgres.h).
    statements.append(
            QStringLiteral("CREATE FUNCTION orventa.folded_not_like(value text, pattern text) "
                           "RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                           "SET search_path = pg_catalog, pg_temp RETURN NOT "
                           "orventa.folded_like(value, pattern)"));
    // The negator named here does not exist yet. PostgreSQL records a placeholder for it, which
    // the next statement fills in.
    statements.append(
            QStringLiteral("CREATE OPERATOR orventa.~~ (LEFTARG = text, RIGHTARG = text, "
                           "FUNCTION = orventa.folded_like, NEGATOR = OPERATOR(orventa.!~~))"));
    statements.append(
            QStringLiteral("CREATE OPERATOR orventa.!~~ (LEFTARG = text, RIGHTARG = text, "
                           "FUNCTION = orventa.folded_not_like, NEGATOR = OPERATOR(orventa.~~))"));
    // The message carries the table's name. PostgreSQL delivers it at commit, and equal messages
    // of one transaction arrive once. The result of an AFTER trigger is ignored, hence RETURN
    // NULL.
    statements.append(QStringLiteral(
            "CREATE FUNCTION orventa.notify_change() RETURNS trigger LANGUAGE plpgsql"
            " SET search_path = pg_catalog, pg_temp AS $$"
            " BEGIN PERFORM pg_catalog.pg_notify('orventa_changes', TG_TABLE_NAME); RETURN NULL;"
            " END $$"));
    // The triggers come last because CREATE TRIGGER requires its function to exist.
    for (const TableDecl &t : tables())
        statements.append(changeTriggerStatement(t));
    return statements;
}

QStringList secureServerStatements()
{
    // The objects of earlier programs: in public, their calls found through the caller's search
    // path.
    QStringList statements;
    // The triggers go first: without CASCADE, PostgreSQL refuses to drop a function that a trigger
    // still uses.
    for (const TableDecl &t : tables())
        statements.append(
                QStringLiteral("DROP TRIGGER IF EXISTS \"%1_changed\" ON \"%1\"").arg(t.name));
    statements.append(QStringLiteral("DROP FUNCTION IF EXISTS public.orventa_notify_change()"));
    // The operators go before the functions they are built on, for the same reason. The schema is
    // written out so that the built-in operators of the same name are not meant.
    statements.append(QStringLiteral("DROP OPERATOR IF EXISTS public.~~ (text, text)"));
    statements.append(QStringLiteral("DROP OPERATOR IF EXISTS public.!~~ (text, text)"));
    statements.append(QStringLiteral("DROP FUNCTION IF EXISTS public.folded_not_like(text, text)"));
    statements.append(QStringLiteral("DROP FUNCTION IF EXISTS public.folded_like(text, text)"));
    // Clears the program's own schema with all that depends on it, so the whole list can be run
    // again on a database that already has it.
    statements.append(QStringLiteral("DROP SCHEMA IF EXISTS orventa CASCADE"));
    statements.append(serverObjectStatements());
    // The grants on the schema were dropped along with it, so they are given anew once it has been
    // rebuilt.
    statements.append(roleStatements());
    return statements;
}

// Returns a query that gives one boolean. The to_reg functions yield NULL for a missing object
// where a cast would raise an error. A function without settings has a NULL proconfig, tested
// separately because a comparison with NULL would not count it. The search path text must match
// the SET clause in serverObjectStatements, or the check fails for every database.
QString serverObjectsCheck()
{
    // Every function of the schema orventa with its search path fixed, and each one the
    // program calls there.
    return QStringLiteral(
            "SELECT pg_catalog.to_regprocedure('orventa.folded_like(text, text)') IS NOT NULL"
            " AND pg_catalog.to_regprocedure('orventa.notify_change()') IS NOT NULL"
            " AND pg_catalog.to_regoperator('orventa.~~(text, text)') IS NOT NULL"
            " AND NOT EXISTS (SELECT FROM pg_catalog.pg_proc p"
            " WHERE p.pronamespace = pg_catalog.to_regnamespace('orventa')"
            " AND (p.proconfig IS NULL"
            " OR NOT 'search_path=pg_catalog, pg_temp' = ANY (p.proconfig)))");
}

// Builds a whole new database at the current version. Roles and their grants are not among these
// statements; they come from roleStatements.
QStringList createStatements(Database::Engine engine)
{
    QStringList statements;
    for (const TableDecl &t : tables())
        statements.append(createTableStatement(t, engine));
    // A second pass, so that no index statement runs before all the tables are there.
    for (const TableDecl &t : tables())
        statements.append(indexStatements(t));
    if (engine == Database::Engine::PostgreSql)
        statements.append(serverObjectStatements());
    // The version is stamped last, after everything it vouches for.
    statements.append(SchemaVersion::stampStatements(engine, SchemaVersion::Current));
    return statements;
}

// Moves the identity sequences past the keys already present, in one SELECT with a setval for each
// table. Without it, the next INSERT after rows were added with their own keys could be given a
// key that is taken.
QString identitySyncStatement()
{
    QStringList parts;
    for (const TableDecl &t : tables()) {
        if (t.keyColumn().isEmpty())
            continue; // a table without an identity
        // pg_get_serial_sequence reads its first argument as an identifier, which needs the inner
        // quotes to keep its case, but takes the second literally, without quotes.
        const QString sequence = QStringLiteral("pg_get_serial_sequence('\"%1\"', '%2')")
                                         .arg(t.name, t.keyColumn());
        // GREATEST skips NULLs, so an empty table with an unused sequence gives 0. Taking in the
        // sequence's last value keeps it from moving back: with a highest key of 7 and a last
        // value of 12, the result is 12.
        const QString highest = QStringLiteral("GREATEST((SELECT max(\"%1\") FROM \"%2\"), "
                                               "pg_sequence_last_value(%3), 0)")
                                        .arg(t.keyColumn(), t.name, sequence);
        // The third argument tells whether the value counts as used. With 41 the next key is 42;
        // with 0 the call becomes setval(…, 1, false), since a sequence cannot be set below 1, and
        // the next key is 1.
        parts.append(QStringLiteral("setval(%1, GREATEST(%2, 1), %2 > 0)").arg(sequence, highest));
    }
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
}

// Creates the two roles if needed and grants them their rights. The schema orventa, the tables and
// the version table must exist by then, or the grants fail. CREATE ROLE has no IF NOT EXISTS,
// hence the DO blocks.
QStringList roleStatements()
{
    QStringList statements;
    // Roles belong to the whole server: a second database of the program shares them.
    for (const char *role : {EditorRole, ReaderRole})
        statements.append(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE "
                                         "rolname = '%1') THEN CREATE ROLE %1 NOLOGIN; END IF; "
                                         "END $$")
                                  .arg(QLatin1String(role)));
    QStringList names;
    for (const TableDecl &t : tables())
        names.append(QLatin1Char('"') + t.name + QLatin1Char('"'));
    const QString all = names.join(QStringLiteral(", "));
    // No one but the owner creates objects where the program's statements find them.
    statements.append(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    // Without USAGE on orventa neither role could reach the search operators there, not even for
    // reading.
    statements.append(QStringLiteral("GRANT USAGE ON SCHEMA public, orventa TO %1, %2")
                              .arg(QLatin1String(EditorRole), QLatin1String(ReaderRole)));
    statements.append(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
                              .arg(all, QLatin1String(EditorRole)));
    // This covers the sequences that exist when it runs, and the table grants likewise name only
    // the declared tables. After an upgrade adds a table, these statements have to be run again.
    statements.append(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1")
                              .arg(QLatin1String(EditorRole)));
    statements.append(
            QStringLiteral("GRANT SELECT ON %1 TO %2").arg(all, QLatin1String(ReaderRole)));
    // Both read the schema version; only an upgrade, by the owner, writes it.
    statements.append(QStringLiteral("GRANT SELECT ON \"%1\" TO %2, %3")
                              .arg(QLatin1String(SchemaVersion::ServerTable),
                                   QLatin1String(EditorRole), QLatin1String(ReaderRole)));
    return statements;
}

} // namespace Schema
