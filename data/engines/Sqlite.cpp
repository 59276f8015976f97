/*
 * Runs SQL on a SQLite file through one connection and turns SQLite's result codes into DataError.
 * SqliteDatabase owns the connection handle; each SqliteStatement compiles one statement on it and
 * is then bound, stepped row by row and read, with reset() before it is bound for another run. Row
 * counts and inserted keys belong to the connection, not the statement, so they must be read
 * before another statement writes. TablesRead hooks into compilation to collect the tables a query
 * reads, and likeFunction can replace SQLite's own LIKE once installUnicodeLike() has been called.
 */
#include "data/engines/Sqlite.h"

#include "data/engines/Like.h"
#include "data/sql/DataError.h"

#include <QDate>

#include <sqlite3.h>

#include <cstring>

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::open(const QString &fileName, OpenMode mode)
{
    // The old connection goes first, so when opening fails the object is left closed, not on the
    // previous file.
    close();
    // One thread uses a connection: no mutex around every call.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails. The message must be read from it
    // before it is closed; the handle is null only when there was no memory for it, and closing
    // null does nothing.
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        throw DataError(
                QStringLiteral("Не удалось открыть файл базы данных «%1»: %2").arg(fileName, text),
                rc);
    }
    // throwSqliteError tells foreign key failures from other constraint failures by the extended
    // code, which SQLite returns only after this call.
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
}

void SqliteDatabase::close()
{
    if (m_db) {
        // With statements still alive, sqlite3_close_v2 defers the real closing until the last of
        // them is finalized, where sqlite3_close would refuse with SQLITE_BUSY.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    noteStatement(utf8.constData());
    // Runs each statement of the text in turn and stops at the first that fails; those before it
    // keep their effect unless a transaction is rolled back. The separate error text is freed
    // unread, since throwSqliteError takes the message from the connection.
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

std::unique_ptr<Query> SqliteDatabase::prepare(const QString &sql, QStringList *tablesRead)
{
    if (!tablesRead)
        return std::make_unique<SqliteStatement>(*this, sql);
    // SQLite calls the authorizer while it compiles, so the collector has to exist before the
    // statement is built. If compiling throws, its destructor still removes the hook and
    // tablesRead keeps its old content.
    TablesRead read(*this);
    auto query = std::make_unique<SqliteStatement>(*this, sql);
    *tablesRead = read.tables();
    return query;
}

void SqliteDatabase::beginWrite()
{
    // Takes the write lock at once, so a busy database fails here and not halfway through the
    // changes.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteDatabase::beginRead()
{
    // A plain BEGIN takes no lock yet: the view of the data is fixed by the first read after it.
    exec(QStringLiteral("BEGIN"));
}

void SqliteDatabase::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void SqliteDatabase::rollback()
{
    // Autocommit is on outside a transaction. Some errors, such as a full disk, may make SQLite
    // roll back by itself, and a ROLLBACK after that would fail and hide the first error.
    if (m_db && !sqlite3_get_autocommit(m_db))
        exec(QStringLiteral("ROLLBACK"));
}

QHash<QString, QString> SqliteDatabase::columnTypes(const QString &table)
{
    SqliteStatement info(*this, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    QHash<QString, QString> columns;
    // In table_info, column 1 is the name and column 2 the declared type. Keys are lower-case, so
    // look them up that way; an unknown table gives no rows and so an empty hash.
    while (info.step())
        columns.insert(info.text(1).toLower(), info.text(2));
    return columns;
}

qint64 SqliteDatabase::dataVersion()
{
    SqliteStatement query(*this, QStringLiteral("PRAGMA data_version"));
    // The number changes when another connection commits to the file, not on this connection's own
    // commits, and only comparing two readings from the same connection means anything.
    return query.step() ? query.int64(0) : -1;
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

namespace {

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // As in standard SQL, LIKE with a null on either side is null, neither true nor false.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QChar escape; // null QChar never equals a pattern character
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        const QString e
                = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])),
                                    sqlite3_value_bytes(argv[2]));
        // The size counts UTF-16 units, so an empty escape is refused, and so is a single
        // character outside the basic plane, which takes two units.
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        // The pattern is folded before matching, so an escape letter left unfolded could fail to
        // match itself there.
        escape = e.at(0).toCaseFolded();
    }
    // sqlite calls like(pattern, text[, escape]) for "text LIKE pattern".
    const QString pattern
            = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                sqlite3_value_bytes(argv[0]));
    const QString text
            = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                sqlite3_value_bytes(argv[1]));
    sqlite3_result_int(context,
                       Like::matches(Like::fold(pattern), Like::fold(text), escape) ? 1 : 0);
}

} // namespace

void SqliteDatabase::installUnicodeLike()
{
    // SQLite picks a function by its argument count: two for plain LIKE, three for LIKE with
    // ESCAPE. Leaving one out would keep the built-in matching for that form. The replacement
    // holds for this connection only, so each newly opened one needs it again.
    for (int argc : {2, 3}) {
        const int rc
                = sqlite3_create_function_v2(m_db, "like", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                             nullptr, &likeFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwSqliteError(m_db, rc);
    }
}

SqliteStatement::SqliteStatement(SqliteDatabase &db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled; with no tail pointer asked for, whatever
    // follows it is ignored. On failure SQLite leaves m_stmt null, so nothing leaks although the
    // destructor does not run.
    const int rc
            = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db.handle(), rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // A StoredValue carries its own kind, null included, so it is unpacked before the general null
    // test and bound by that kind rather than by its variant type.
    if (value.metaType() == QMetaType::fromType<StoredValue>()) {
        const StoredValue stored = value.value<StoredValue>();
        const QByteArray &bytes = stored.bytes();
        switch (stored.kind()) {
        case StoredValue::Kind::Null:
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        case StoredValue::Kind::Integer:
            rc = sqlite3_bind_int64(m_stmt, index, stored.integerValue());
            break;
        case StoredValue::Kind::Float:
            rc = sqlite3_bind_double(m_stmt, index, stored.realValue());
            break;
        case StoredValue::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; they belong to a local
            // that is gone before the statement is stepped.
            rc = sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        case StoredValue::Kind::Blob:
            // A zero-length blob is still a blob, not a null.
            rc = sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                                   int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    } else if (!value.isValid() || value.isNull()) {
        // In Qt 6 a variant holding a null QString is not itself null: it goes on to the text
        // branch and is bound as empty text, not as NULL.
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDate: {
            // ISO text such as 2024-03-05 sorts and compares in date order as plain text.
            const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwSqliteError(m_db.handle(), rc);
}

void SqliteStatement::bind(const QString &name, const QVariant &value)
{
    // SQLite keeps the prefix as part of a parameter's name, so "id" is looked up as ":id".
    // Parameters count from 1, which leaves 0 to mean not found.
    const QByteArray key = (QLatin1Char(':') + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        throw DataError(QStringLiteral("Параметр «%1» не найден в тексте запроса").arg(name));
    bind(index, value);
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString SqliteStatement::parameterName(int index) const
{
    // A bare "?" has no name and gives an empty string; otherwise the first character is the
    // prefix and is skipped.
    const char *name = sqlite3_bind_parameter_name(m_stmt, index);
    if (!name)
        return {};
    return QString::fromUtf8(name + 1);
}

bool SqliteStatement::step()
{
    // Noted once per run, at the first step and not at each row; reset() clears the flag, so the
    // next run is noted again.
    if (!m_started) {
        m_started = true;
        m_db.noteStatement(sqlite3_sql(m_stmt));
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run so that it holds nothing open; the connection still reports the same
    // error afterwards, and the throw below reads it.
    sqlite3_reset(m_stmt);
    throwSqliteError(m_db.handle(), rc);
}

void SqliteStatement::reset()
{
    m_started = false;
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the bound values. Clearing them makes a parameter not bound again
    // NULL instead of last run's value.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount()
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column)
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

const char *SqliteStatement::utf8(int column, int *bytes) const
{
    // The text is fetched before its length, because fetching may convert the value and the length
    // is that of the converted form. The pointer belongs to the statement and lasts until the next
    // step, reset or finalize; a null cell gives a null pointer and 0.
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    *bytes = sqlite3_column_bytes(m_stmt, column);
    return text;
}

QString SqliteStatement::text(int column) const
{
    int bytes = 0;
    const char *data = utf8(column, &bytes);
    return QString::fromUtf8(data, bytes);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(int64(column)));
    case SQLITE_FLOAT:
        return real(column);
    // Blobs come this way too and are decoded as UTF-8; stored() is the one that keeps their
    // bytes.
    default:
        return text(column);
    }
}

StoredValue SqliteStatement::stored(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return StoredValue::integer(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return StoredValue::real(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        int bytes = 0;
        const char *data = utf8(column, &bytes);
        return StoredValue::text(QByteArray(data, bytes));
    }
    case SQLITE_BLOB: {
        // SQLite gives a null pointer for a zero-length blob; the result is an empty array still
        // marked as a blob, matching bind().
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return StoredValue::blob(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

void SqliteStatement::readCells(const int *columns, int count, QueryCell *cells) const
{
    for (int i = 0; i < count; ++i) {
        QueryCell &cell = cells[i];
        // One call into the statement a cell; the value is read on this thread alone.
        sqlite3_value *value = sqlite3_column_value(m_stmt, columns[i]);
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            cell.kind = QueryCell::Kind::Null;
            break;
        case SQLITE_INTEGER:
            cell.kind = QueryCell::Kind::Integer;
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            cell.kind = QueryCell::Kind::Float;
            cell.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
            cell.kind = QueryCell::Kind::Text;
            // Not copied: the pointer is into the current row and is good only until the statement
            // is stepped or reset. Fields not belonging to the cell's kind keep what they held, so
            // check the kind first.
            cell.text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cell.bytes = sqlite3_value_bytes(value);
            break;
        default:
            // A blob is only marked, without its data.
            cell.kind = QueryCell::Kind::Other;
            break;
        }
    }
}

qint64 SqliteStatement::rowsChanged() const
{
    return sqlite3_changes64(m_db.handle());
}

qint64 SqliteStatement::insertedKey() const
{
    return sqlite3_last_insert_rowid(m_db.handle());
}

void throwSqliteError(sqlite3 *db, int code, const QString &context)
{
    const QString native
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    QString text;
    DataError::Kind kind = DataError::Kind::Other;
    // The low byte is the primary code, so extended codes share a case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("База данных занята другим пользователем или программой. "
                              "Повторите действие позже.");
        kind = DataError::Kind::Busy;
        break;
    case SQLITE_READONLY:
        text = QStringLiteral(
                "Файл базы данных доступен только для чтения: изменения не сохранены.");
        kind = DataError::Kind::ReadOnly;
        break;
    // No text is set here, so the message is SQLite's own, which names the constraint; the full
    // code decides whether it is a Reference error.
    case SQLITE_CONSTRAINT:
        // RESTRICT actions are reported as a trigger constraint.
        if (code == SQLITE_CONSTRAINT_FOREIGNKEY
            || (code == SQLITE_CONSTRAINT_TRIGGER && native.contains(u"FOREIGN KEY")))
            kind = DataError::Kind::Reference;
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("Файл базы данных повреждён. Восстановите его из резервной копии.");
        break;
    case SQLITE_NOTADB:
        text = QStringLiteral("Файл не является базой данных SQLite.");
        break;
    case SQLITE_FULL:
        text = QStringLiteral("На диске нет места: изменения не сохранены.");
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("Ошибка чтения или записи файла базы данных.");
        break;
    case SQLITE_CANTOPEN:
        text = QStringLiteral("Не удалось открыть файл базы данных.");
        break;
    default:
        break;
    }
    // With context A, text B and native message c the result is "A B (c)"; with only the native
    // message it is plain "c".
    QString message = context;
    if (!text.isEmpty())
        message = message.isEmpty() ? text : message + QLatin1Char(' ') + text;
    if (!native.isEmpty())
        message = message.isEmpty() ? native
                                    : message + QStringLiteral(" (") + native + QLatin1Char(')');
    throw DataError(message, code, kind);
}

TablesRead::TablesRead(SqliteDatabase &db) : m_db(db.handle())
{
    // A connection has a single authorizer, so two collectors must not overlap on one connection:
    // the second replaces the first, and its destructor leaves none.
    sqlite3_set_authorizer(m_db, &TablesRead::authorize, this);
}

TablesRead::~TablesRead()
{
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
}

int TablesRead::authorize(void *self, int action, const char *table, const char *, const char *,
                          const char *)
{
    // SQLite asks about each column read, so one table comes up many times; lower-casing the name
    // keeps it in the list once.
    if (action == SQLITE_READ && table) {
        auto *read = static_cast<TablesRead *>(self);
        const QString name = QString::fromUtf8(table).toLower();
        if (!read->m_tables.contains(name))
            read->m_tables.append(name);
    }
    // Always allows the action: the hook only watches, and any other answer would change or refuse
    // the statement.
    return SQLITE_OK;
}
