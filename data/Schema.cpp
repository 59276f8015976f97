/*
 * Declares the database as constant lists of tables and references, and derives from them the SQL
 * that creates it. The lists are built on first use; the lookups walk them ignoring case, and
 * those for a table or a column hand out pointers into them. createStatements joins the two lists,
 * turning a reference column into a foreign key on the target's AutoNumber column and into an
 * index. typeMatches works the other way, judging a type text read from an existing file.
 */
#include "data/Schema.h"

namespace {

using T = ColumnType;

// Order matters: a table stands after every table it refers to, and createStatements emits them in
// this order. Each table has exactly one AutoNumber column, which keyColumn finds and which
// becomes the primary key; SQLite refuses a second PRIMARY KEY in a table.
QList<TableDecl> makeTables()
{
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
              {QStringLiteral("Seriya"), T::Integer},
              {QStringLiteral("N_pasporta"), T::Integer},
              {QStringLiteral("Vidan"), T::Text},
              {QStringLiteral("Date_vidan"), T::Date},
              {QStringLiteral("GPS"), T::Text},
              {QStringLiteral("INN"), T::Text},
              {QStringLiteral("ID_kafedri"), T::Integer}}},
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
              {QStringLiteral("Forma_obuch"), T::Text}}},
    };
}

// Table and column must be spelled exactly as in makeTables: createStatements compares them with
// case, so a name that differs only in case would satisfy isReference yet get no REFERENCES
// clause. The referenced table must exist there and have an AutoNumber column, because
// createStatements uses the looked-up declaration directly.
QList<ReferenceDecl> makeReferences()
{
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
    };
}

} // namespace

// Ignores case, as SQLite does for column names. The pointer leads into this declaration's own
// list, so it must not outlive the declaration; nullptr means there is no such column.
const ColumnDecl *TableDecl::column(const QString &name) const
{
    for (const ColumnDecl &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Found by type, not by position: for Specials the result is ID_spec although ID_kafedri stands
// first. Empty when no column is an AutoNumber.
QString TableDecl::keyColumn() const
{
    for (const ColumnDecl &c : columns)
        if (c.type == ColumnType::AutoNumber)
            return c.name;
    return {};
}

namespace Schema {

const QList<TableDecl> &tables()
{
    // Built once, on the first call, and const from then on. Pointers that table() returns
    // therefore stay valid while the program runs.
    static const QList<TableDecl> all = makeTables();
    return all;
}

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

// True only on the referring side: Uch_plan with ID_grupi is a reference, while Grups with
// ID_grupi is not, since there the column is the key itself.
bool isReference(const QString &table, const QString &column)
{
    for (const ReferenceDecl &r : references())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0
            && r.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::AutoNumber:
        // SQLite makes a column its row id only when the type is spelled INTEGER in full; INT
        // PRIMARY KEY would be an ordinary column and AUTOINCREMENT would be refused.
        // AUTOINCREMENT also keeps the ids of deleted rows from being given out again.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Text:
        // SQLite does not enforce the 50: a longer text is stored whole, so the limit has to be
        // kept outside the database.
        return QStringLiteral("VARCHAR(50)");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Boolean:
        return QStringLiteral("BOOLEAN");
    }
    return {};
}

bool typeMatches(ColumnType type, const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    // Cuts off a length, so any length matches: " varchar (50)" becomes "VARCHAR (50)", then
    // "VARCHAR " and, by the second trim, "VARCHAR".
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    switch (type) {
    // Both accept the same names, because table_info reports the bare type INTEGER for a key
    // column and tells of the key separately. A match here does not prove that the column is a
    // primary key.
    case ColumnType::AutoNumber:
    case ColumnType::Integer:
        return base == u"INTEGER" || base == u"INT";
    case ColumnType::Text:
        return base == u"VARCHAR" || base == u"TEXT" || base == u"CHAR" || base == u"NVARCHAR";
    case ColumnType::Date:
        return base == u"DATE" || base == u"DATETIME";
    case ColumnType::Boolean:
        return base == u"BOOLEAN" || base == u"BOOL" || base == u"BIT";
    }
    return false;
}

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

// Returns the seven CREATE TABLE statements first and the eight CREATE INDEX statements after
// them, since an index needs its table to exist. They are meant to run in list order.
QStringList createStatements()
{
    QStringList statements;
    for (const TableDecl &t : tables()) {
        QStringList defs;
        for (const ColumnDecl &c : t.columns) {
            QString def = QLatin1Char('"') + c.name + QStringLiteral("\" ") + sqlType(c.type);
            for (const ReferenceDecl &r : references()) {
                if (r.table == t.name && r.column == c.name) {
                    // For Kafedri.ID_fakulteta the definition becomes "ID_fakulteta" INTEGER
                    // REFERENCES "Fakultets"("ID_fakulteta") ON DELETE RESTRICT. SQLite acts on
                    // such clauses only on a connection where foreign keys are switched on.
                    const TableDecl *target = table(r.referencedTable);
                    def += QStringLiteral(" REFERENCES \"") + r.referencedTable
                            + QStringLiteral("\"(\"") + target->keyColumn()
                            + QStringLiteral("\") ON DELETE RESTRICT");
                }
            }
            defs.append(def);
        }
        statements.append(QStringLiteral("CREATE TABLE \"") + t.name + QStringLiteral("\" (")
                          + defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // SQLite does not index referring columns by itself, and without an index each delete of a
    // referenced row would scan the referring table. Index names are shared by the whole database,
    // so the table is part of the name: ID_kafedri refers from both Specials and Prepods.
    for (const ReferenceDecl &r : references())
        statements.append(QStringLiteral("CREATE INDEX \"idx_") + r.table + QLatin1Char('_')
                          + r.column + QStringLiteral("\" ON \"") + r.table
                          + QStringLiteral("\"(\"") + r.column + QStringLiteral("\")"));
    return statements;
}

} // namespace Schema
