/*
 * Turns rows of values into parameterised INSERT, UPDATE and DELETE statements for one table and
 * runs them. The statement builders work from the column list alone and touch no database; insert,
 * update and remove hand their result to execute, which prepares, binds and steps it. A DataError
 * caught there goes to throwWriteError, which for a refused reference queries the related tables
 * to name them in the message. Row vectors are indexed by position in m_columns, so callers must
 * keep that order.
 */
#include "data/datasets/SqlWriter.h"

#include "data/datasets/Connection.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"

#include <QStringList>

namespace {

const QString ChangedByOther = QStringLiteral(
        "Запись была изменена или удалена другим пользователем. Изменения не сохранены: закройте "
        "окно и откройте его снова, чтобы увидеть текущие данные.");

// Falls back to the name it was given when the schema declares no such table, so the message still
// names something.
QString russianTableName(const QString &table)
{
    const TableDecl *decl = Schema::table(table);
    return decl ? decl->russianName : table;
}

} // namespace

SqlWriter::SqlWriter(Connection *connection, QString table, QVector<Column> columns, int keyColumn)
    : m_connection(connection), m_table(std::move(table)), m_columns(std::move(columns)),
      m_keyColumn(keyColumn)
{ }

// ---------------------------------------------------------------------------------------------
// The statements

// The row must still hold what was read: otherwise another user changed or deleted it, and the
// statement changes nothing.
QString SqlWriter::unchangedRowCondition(const QVector<QVariant> &read,
                                         QVector<QVariant> *values) const
{
    // For columns Id (the key) and Name, read as 7 and null, this gives, before quoting, Id = ?
    // AND Name IS NOT DISTINCT FROM ?, and appends 7 and null to values. With a plain "=" the null
    // would never compare as true, and an untouched row would look changed.
    QStringList conditions;
    for (int c = 0; c < m_columns.size(); ++c) {
        // The key by equality, so that the row is found through its index; a key is never null.
        const bool byKey = c == m_keyColumn && read.at(c).isValid() && !read.at(c).isNull();
        conditions.append(
                Database::quotedName(m_columns.at(c).name)
                + (byKey ? QStringLiteral(" = ?") : QStringLiteral(" IS NOT DISTINCT FROM ?")));
        // One value for each mark, in the order of the marks, added after whatever the caller has
        // already put in the list.
        values->append(read.at(c));
    }
    return conditions.join(QStringLiteral(" AND "));
}

SqlWriter::Statement SqlWriter::insertStatement(const QVector<QVariant> &row) const
{
    QStringList columns;
    QStringList marks;
    Statement statement;
    for (int c = 0; c < m_columns.size(); ++c) {
        // The skipped column gets neither a name nor a mark nor a value, so the three lists stay
        // in step.
        if (m_columns.at(c).autoNumber)
            continue;
        columns.append(Database::quotedName(m_columns.at(c).name));
        marks.append(QStringLiteral("?"));
        statement.values.append(row.at(c));
    }
    statement.text = QStringLiteral("INSERT INTO ") + Database::quotedName(m_table);
    // When the table has only auto-numbered columns, or none, there is no list to write, so the
    // row is made of defaults.
    if (columns.isEmpty())
        statement.text += QStringLiteral(" DEFAULT VALUES");
    else
        statement.text += QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                + QLatin1Char(')');
    return statement;
}

SqlWriter::Statement SqlWriter::updateStatement(const QVector<QVariant> &row,
                                                const QVector<bool> &changed,
                                                const QVector<QVariant> &read) const
{
    QStringList assignments;
    Statement statement;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!changed.at(c))
            continue;
        assignments.append(Database::quotedName(m_columns.at(c).name) + QStringLiteral(" = ?"));
        statement.values.append(row.at(c));
    }
    // With nothing changed the returned Statement has an empty text, which update() takes as the
    // sign not to go to the database at all; the row is then not compared with what was read
    // either.
    if (assignments.isEmpty())
        return {};
    // Has to follow the loop above: marks are bound by position and SET comes before WHERE. With 2
    // of 5 columns changed there are 7 values, the first 2 new and the other 5 as read.
    const QString condition = unchangedRowCondition(read, &statement.values);
    statement.text = QStringLiteral("UPDATE ") + Database::quotedName(m_table)
            + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + condition;
    return statement;
}

SqlWriter::Statement SqlWriter::deleteStatement(const QVector<QVariant> &read) const
{
    Statement statement;
    const QString condition = unchangedRowCondition(read, &statement.values);
    statement.text = QStringLiteral("DELETE FROM ") + Database::quotedName(m_table)
            + QStringLiteral(" WHERE ") + condition;
    return statement;
}

// ---------------------------------------------------------------------------------------------
// Running them

qint64 SqlWriter::insert(const QVector<QVariant> &row)
{
    Statement statement = insertStatement(row);
    // The clause is added here rather than in insertStatement because its wording comes from the
    // connection's database.
    if (m_keyColumn >= 0)
        statement.text += m_connection->database().returningKey(m_columns.at(m_keyColumn).name);
    return execute(statement, row, false).insertedKey;
}

void SqlWriter::update(const QVector<QVariant> &row, const QVector<bool> &changed,
                       const QVector<QVariant> &read)
{
    const Statement statement = updateStatement(row, changed, read);
    if (statement.text.isEmpty())
        return;
    // A WHERE that finds no row is no error to the database, so the count is the only sign that
    // the row was changed or deleted meanwhile.
    if (execute(statement, row, false).rowsChanged == 0)
        throw DataError(ChangedByOther);
}

void SqlWriter::remove(const QVector<QVariant> &read)
{
    // A deletion has no new values, so the row as read is passed on; throwWriteError takes the key
    // from it if the database refuses.
    if (execute(deleteStatement(read), read, true).rowsChanged == 0)
        throw DataError(ChangedByOther);
}

SqlWriter::Outcome SqlWriter::execute(const Statement &statement, const QVector<QVariant> &row,
                                      bool deleting)
{
    try {
        const std::unique_ptr<Query> query = m_connection->database().prepare(statement.text);
        // Marks are numbered from 1, the values from 0.
        for (int i = 0; i < statement.values.size(); ++i)
            query->bind(i + 1, statement.values.at(i));
        query->step();
        return {query->rowsChanged(), query->insertedKey()};
    } catch (const DataError &error) {
        // Does not return, so no path leaves the function without a value. The failed query
        // belongs to the try block and is already destroyed here, before the handler runs its own
        // SELECTs on the same connection.
        throwWriteError(error, row, deleting);
    }
}

int SqlWriter::columnIndex(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QStringList SqlWriter::referringTables(const QVariant &key) const
{
    QStringList tables;
    if (!key.isValid() || key.isNull())
        return tables;
    Database &db = m_connection->database();
    // Probes each declared reference to this table for a single row, which is enough to know that
    // the table refers to the key.
    for (const ReferenceDecl &ref : Schema::references()) {
        if (ref.referencedTable.compare(m_table, Qt::CaseInsensitive) != 0)
            continue;
        const std::unique_ptr<Query> q
                = db.prepare(QStringLiteral("SELECT 1 FROM ") + Database::quotedName(ref.table)
                             + QStringLiteral(" WHERE ") + Database::quotedName(ref.column)
                             + QStringLiteral(" = ? LIMIT 1"));
        q->bind(1, key);
        if (q->step())
            tables.append(QStringLiteral("«") + russianTableName(ref.table) + QStringLiteral("»"));
    }
    // A table with two columns that both refer to this key has been added twice.
    tables.removeDuplicates();
    return tables;
}

QString SqlWriter::deleteRefusalText(const QStringList &tables)
{
    return QStringLiteral("Запись нельзя удалить: она используется в таблице %1. "
                          "Сначала удалите или измените записи, которые на неё ссылаются.")
            .arg(tables.isEmpty() ? QStringLiteral("другой таблице")
                                  : tables.join(QStringLiteral(", ")));
}

QString SqlWriter::deleteRefusal(const QVariant &key) const
{
    const QStringList tables = referringTables(key);
    return tables.isEmpty() ? QString() : deleteRefusalText(tables);
}

// A refused reference is told in the user's words with the tables concerned; any other error
// goes on as it is.
void SqlWriter::throwWriteError(const DataError &error, const QVector<QVariant> &row,
                                bool deleting) const
{
    if (error.kind() != DataError::Kind::Reference)
        throw error;
    if (deleting) {
        // Without a key column the invalid QVariant makes referringTables return an empty list
        // without running a query.
        const QVariant key = m_keyColumn >= 0 ? row.at(m_keyColumn) : QVariant();
        throw DataError(deleteRefusalText(referringTables(key)), error.sqliteCode(),
                        DataError::Kind::Reference);
    }
    // Which referenced rows the row being saved names but the database does not hold.
    Database &db = m_connection->database();
    QStringList tables;
    // The opposite direction to referringTables: these are the references going out of this table,
    // each looked up in the table it points to.
    for (const ReferenceDecl &ref : Schema::references()) {
        if (ref.table.compare(m_table, Qt::CaseInsensitive) != 0)
            continue;
        // A referring column that is not among m_columns has no value in the row, so it cannot be
        // checked here.
        const int column = columnIndex(ref.column);
        if (column < 0)
            continue;
        const QVariant key = row.at(column);
        if (!key.isValid())
            continue;
        const TableDecl *parent = Schema::table(ref.referencedTable);
        const std::unique_ptr<Query> q = db.prepare(
                QStringLiteral("SELECT 1 FROM ") + Database::quotedName(ref.referencedTable)
                + QStringLiteral(" WHERE ") + Database::quotedName(parent->keyColumn())
                + QStringLiteral(" = ? LIMIT 1"));
        q->bind(1, key);
        if (!q->step())
            tables.append(QStringLiteral("«") + russianTableName(ref.referencedTable)
                          + QStringLiteral("»"));
    }
    // Only the wording is replaced: the SQLite code and the Reference kind are kept, so callers
    // can still tell this error from others.
    throw DataError(
            QStringLiteral("Запись нельзя сохранить: она ссылается на запись, которой нет в "
                           "таблице %1.")
                    .arg(tables.isEmpty() ? QStringLiteral("другой таблице")
                                          : tables.join(QStringLiteral(", "))),
            error.sqliteCode(), DataError::Kind::Reference);
}
