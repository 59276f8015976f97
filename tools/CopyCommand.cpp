#include "tools/CopyCommand.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Field.h"
#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/NewDatabase.h"
#include "tools/Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <numeric>
#include <vector>

#include <sqlite3.h>

namespace {

// The form of a location used in messages. A server is named by its display text, not by the
// connection string that openTarget() connects with.
QString shown(const DatabaseLocation &location)
{
    return location.isServer() ? location.displayText()
                               : QDir::toNativeSeparators(location.fileName());
}

// The length of valid UTF-8 text as QString counts it, in UTF-16 code units: a character beyond
// the Basic Multilingual Plane (four bytes) counts twice.
qsizetype utf16Length(const QByteArray &utf8)
{
    qsizetype units = 0;
    for (const char c : utf8)
        units += (quint8(c) & 0xc0) != 0x80 ? (quint8(c) >= 0xf0 ? 2 : 1) : 0;
    return units;
}

// What a server column refuses and the file holds: named with the table, the column and the key,
// as the unreadable cells are. reference: whether the column refers to a key (of any size).
void checkForServer(const TableDecl &table, const ColumnDecl &column, bool reference,
                    const StoredValue &value, const StoredValue &key)
{
    bool ok = true;
    switch (value.kind()) {
    case StoredValue::Kind::Null:
        return;
    case StoredValue::Kind::Integer:
        if (column.type == ColumnType::Integer && !reference)
            ok = value.integerValue() >= std::numeric_limits<qint32>::min()
                    && value.integerValue() <= std::numeric_limits<qint32>::max();
        else if (column.type == ColumnType::Boolean)
            ok = value.integerValue() == 0 || value.integerValue() == 1;
        else
            ok = column.type != ColumnType::Text && column.type != ColumnType::Date;
        break;
    case StoredValue::Kind::Text:
        if (column.type == ColumnType::Text) {
            ok = QByteArrayView(value.bytes()).isValidUtf8() && utf16Length(value.bytes()) <= 50;
        } else if (column.type == ColumnType::Date) {
            qint64 day = 0;
            ok = Field::parseStoredDate(value.bytes().constData(),
                                        qMin(value.bytes().size(), qsizetype(10)), &day)
                    && (value.bytes().size() == 10
                        || value.bytes().mid(10) == QByteArrayLiteral(" 00:00:00")
                        || value.bytes().mid(10) == QByteArrayLiteral("T00:00:00"));
        } else {
            ok = false;
        }
        break;
    case StoredValue::Kind::Float:
    case StoredValue::Kind::Blob:
        ok = false;
        break;
    }
    if (ok)
        return;
    const QString text = value.kind() == StoredValue::Kind::Float
            ? QString::number(value.realValue(), 'g', 17)
            : QString::fromUtf8(value.bytes().isEmpty() ? QByteArray::number(value.integerValue())
                                                        : value.bytes());
    throw DataError(QStringLiteral("В таблице «%1» (%2), поле %3, запись с кодом %4, хранится "
                                   "«%5» — сервер не примет это значение как «%6». Исправьте "
                                   "запись в программе и повторите копирование.")
                            .arg(table.russianName, table.name, column.name,
                                 QString::number(key.integerValue()), text,
                                 Schema::typeName(column.type)));
}

// The target, opened for writing: created when it is a file that does not exist yet.
struct Target
{
    std::unique_ptr<Database> db;
    // Empty when the target existed before, so the cleanup in copyDatabase() cannot delete a file
    // that the copy did not make.
    QString createdFile; // removed again when the copy fails
    bool needsSchema = false; // a server database without the program's tables
};

Target openTarget(const DatabaseLocation &to)
{
    Target target;
    if (to.isServer()) {
        auto db = std::make_unique<PostgresDatabase>();
        db->open(to.connectionString(), to.displayText());
        int present = 0;
        for (const TableDecl &table : Schema::tables())
            present += db->columnTypes(table.name).isEmpty() ? 0 : 1;
        target.needsSchema = present == 0;
        if (!target.needsSchema)
            Schema::verify(*db,
                           QStringLiteral("\nКоманда copy пишет в пустую базу данных или в "
                                          "базу данных программы без записей."));
        target.db = std::move(db);
        return target;
    }
    const QString fileName = to.fileName();
    if (!QFileInfo::exists(fileName)) {
        createDatabaseFile(fileName, nullptr);
        target.createdFile = fileName;
    }
    Connection check; // the same checks as the program makes
    check.setLocation(to);
    check.open();
    check.close();
    auto db = std::make_unique<SqliteDatabase>();
    db->open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    sqlite3_busy_timeout(db->handle(), Connection::BusyTimeoutMs);
    // References are checked once over all the rows (checkReferences), not row by row as they
    // are written: far fewer lookups in the referenced tables at a million rows.
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    target.db = std::move(db);
    return target;
}

// The academic years a new database starts with (and their norms) do not count: the source's
// take their place.
void checkEmpty(Database &db, const DatabaseLocation &to)
{
    for (const TableDecl &table : Schema::tables()) {
        if (table.name == u"AcademicYears" || table.name == u"LoadNorms")
            continue;
        // Stops at the first table that holds rows; the message names that table and its count.
        const auto rows = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name));
        if (rows->step() && rows->int64(0) > 0)
            throw DataError(QStringLiteral("В базе данных «%1» уже есть записи (таблица «%2»: "
                                           "%3). Команда copy пишет только в базу данных без "
                                           "записей, чтобы ничего не смешать и не затереть: "
                                           "укажите новый файл или пустую базу данных.")
                                    .arg(shown(to), table.russianName)
                                    .arg(rows->int64(0)));
    }
}

// The declared columns of a table, quoted and joined for a statement: "a", "b".
QString quotedColumns(const TableDecl &table)
{
    QStringList quoted;
    for (const ColumnDecl &column : table.columns)
        quoted.append(Database::quotedName(column.name));
    return quoted.join(QStringLiteral(", "));
}

// The rows of a table in key order (by the first column in a table without a key), every
// declared column: a file then receives them at the end of its table, page after page. From a
// server they come through a cursor, a piece at a time, so that a million rows are never held
// at once.
class SourceRows
{
public:
    SourceRows(Database &source, const TableDecl &table) : m_source(source)
    {
        const QString order
                = table.keyColumn().isEmpty() ? table.columns.first().name : table.keyColumn();
        const QString select = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\"")
                                       .arg(quotedColumns(table), table.name, order);
        if (source.engine() == Database::Engine::PostgreSql) {
            source.exec(QStringLiteral("DECLARE copied_rows NO SCROLL CURSOR FOR ") + select);
            m_cursor = true;
        } else {
            m_rows = source.prepare(select);
        }
    }
    SourceRows(const SourceRows &) = delete;
    SourceRows &operator=(const SourceRows &) = delete;
    ~SourceRows()
    {
        // The read transaction ends with the copy; a cursor left open then goes with it.
        try {
            if (m_cursor)
                m_source.exec(QStringLiteral("CLOSE copied_rows"));
        } catch (const DataError &) { }
    }

    bool step()
    {
        if (!m_cursor)
            return m_rows->step();
        if (m_rows) {
            if (m_rows->step()) {
                ++m_inPiece;
                return true;
            }
            if (m_inPiece < RowsPerFetch)
                return false; // the last piece was short: no more rows
        }
        m_rows = m_source.prepare(
                QStringLiteral("FETCH FORWARD %1 FROM copied_rows").arg(RowsPerFetch));
        m_inPiece = 0;
        if (!m_rows->step())
            return false;
        ++m_inPiece;
        return true;
    }
    // The current row.
    Query &row() { return *m_rows; }

private:
    static constexpr int RowsPerFetch = 20000;

    Database &m_source;
    std::unique_ptr<Query> m_rows;
    bool m_cursor = false;
    int m_inPiece = 0;
};

int keyIndex(const TableDecl &table)
{
    for (qsizetype c = 0; c < table.columns.size(); ++c)
        if (table.columns.at(c).type == ColumnType::AutoNumber)
            return int(c);
    return 0;
}

// Rows written by one INSERT into a file: the cost of running a statement shared by many rows,
// well within SQLite's limit of bound values.
constexpr int RowsPerInsert = 64;

// Into a file: prepared INSERTs of RowsPerInsert rows (the rows after the last whole batch one by
// one), each cell bound as the source holds it.
qint64 copyIntoFile(Database &source, SqliteDatabase &target, const TableDecl &table)
{
    SourceRows read(source, table);
    const int width = int(table.columns.size());
    const QString row = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(u',')
            + QLatin1Char(')');
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES ")
                                   .arg(table.name, quotedColumns(table));
    SqliteStatement many(target, insert + QStringList(RowsPerInsert, row).join(u','));
    SqliteStatement one(target, insert + row);
    std::vector<int> columns(static_cast<size_t>(width));
    std::iota(columns.begin(), columns.end(), 0);
    std::vector<QueryCell> cells(static_cast<size_t>(width));
    qint64 copied = 0;
    int pending = 0; // rows bound to `many`
    // Binds the current row of the source from parameter `first` on.
    const auto bindRow = [&](SqliteStatement &statement, int first) {
        sqlite3_stmt *handle = statement.handle();
        read.row().readCells(columns.data(), width, cells.data());
        for (int c = 0; c < width; ++c) {
            const QueryCell &cell = cells[size_t(c)];
            int rc = SQLITE_OK;
            switch (cell.kind) {
            case QueryCell::Kind::Null:
                rc = sqlite3_bind_null(handle, first + c);
                break;
            case QueryCell::Kind::Integer:
            case QueryCell::Kind::Boolean:
                rc = sqlite3_bind_int64(handle, first + c, cell.integer);
                break;
            case QueryCell::Kind::Float:
                rc = sqlite3_bind_double(handle, first + c, cell.real);
                break;
            case QueryCell::Kind::Text:
                rc = sqlite3_bind_text(handle, first + c, cell.text, cell.bytes, SQLITE_TRANSIENT);
                break;
            case QueryCell::Kind::Date: // a server's date: its text, as a file stores dates
            case QueryCell::Kind::Other:
                statement.bind(first + c, QVariant::fromValue(read.row().stored(c)));
                break;
            }
            if (rc != SQLITE_OK)
                throwSqliteError(target.handle(), rc);
        }
    };
    // Whole batches while they last: the rows are counted first, in the same read transaction.
    const auto count = source.prepare(
            QStringLiteral("SELECT count(*) FROM %1").arg(Database::quotedName(table.name)));
    const qint64 batched = count->step() ? count->int64(0) / RowsPerInsert * RowsPerInsert : 0;
    while (read.step()) {
        if (copied + pending < batched) {
            bindRow(many, pending * width + 1);
            if (++pending == RowsPerInsert) {
                many.step();
                many.reset();
                copied += pending;
                pending = 0;
            }
        } else {
            bindRow(one, 1);
            one.step();
            one.reset();
            ++copied;
        }
    }
    if (pending > 0)
        throw DataError(QStringLiteral("Таблица «%1» (%2) изменилась во время копирования")
                                .arg(table.russianName, table.name));
    return copied;
}

// Into a server: COPY … FROM STDIN, each value checked first against what its column holds.
qint64 copyIntoServer(Database &source, PostgresDatabase &target, const TableDecl &table)
{
    SourceRows read(source, table);
    const int width = int(table.columns.size());
    const int key = keyIndex(table);
    std::vector<char> references;
    for (const ColumnDecl &column : table.columns)
        references.push_back(Schema::isReference(table.name, column.name));
    QStringList names;
    for (const ColumnDecl &column : table.columns)
        names.append(column.name);
    const auto copy = target.copyIn(table.name, names);
    while (read.step()) {
        const StoredValue keyValue = read.row().stored(key);
        for (int c = 0; c < width; ++c) {
            const StoredValue value = read.row().stored(c);
            checkForServer(table, table.columns.at(c), references[size_t(c)], value, keyValue);
            copy->append(value);
        }
        copy->endRow();
    }
    return copy->finish();
}

// What the copy into a file needs of the page cache: the source's size, so that the rows and
// then their indexes are built in memory and each page is written once, at the commit.
qint64 sourceBytes(Database &source)
{
    if (source.engine() == Database::Engine::PostgreSql) {
        const auto size
                = source.prepare(QStringLiteral("SELECT pg_database_size(current_database())"));
        return size->step() ? size->int64(0) : 0;
    }
    const auto pages = source.prepare(QStringLiteral("PRAGMA page_count"));
    const auto pageSize = source.prepare(QStringLiteral("PRAGMA page_size"));
    return pages->step() && pageSize->step() ? pages->int64(0) * pageSize->int64(0) : 0;
}

// What the file's foreign keys would have refused row by row: a reference to a row that is not
// there, named with its table, column and key. Each referencing column's distinct values, read
// in order from its index, are looked up once each.
void checkReferences(Database &target)
{
    for (const ReferenceDecl &reference : Schema::references()) {
        const TableDecl *table = Schema::table(reference.table);
        const TableDecl *referenced = Schema::table(reference.referencedTable);
        const auto missing = target.prepare(
                QStringLiteral("SELECT v FROM (SELECT DISTINCT \"%1\" AS v FROM \"%2\" WHERE "
                               "\"%1\" IS NOT NULL) WHERE NOT EXISTS (SELECT 1 FROM \"%3\" WHERE "
                               "\"%4\" = v) LIMIT 1")
                        .arg(reference.column, table->name, referenced->name,
                             referenced->keyColumn()));
        if (!missing->step())
            continue;
        const StoredValue value = missing->stored(0);
        const auto row = target.prepare(
                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ? ORDER BY 1 LIMIT 1")
                        .arg(table->keyColumn(), table->name, reference.column));
        row->bind(1, QVariant::fromValue(value));
        const qint64 key = row->step() ? row->int64(0) : 0;
        throw DataError(QStringLiteral("В таблице «%1» (%2), поле %3, запись с кодом %4 "
                                       "ссылается на запись с кодом %5 таблицы «%6» (%7), "
                                       "которой нет. Исправьте запись в программе и повторите "
                                       "копирование.")
                                .arg(table->russianName, table->name, reference.column)
                                .arg(key)
                                .arg(missing->text(0), referenced->russianName, referenced->name),
                        DataError::Kind::Reference);
    }
}

} // namespace

CopiedRows copyDatabase(const DatabaseLocation &from, const DatabaseLocation &to)
{
    if (from == to
        || (!from.isServer() && !to.isServer()
            && QFileInfo(from.fileName()) == QFileInfo(to.fileName())))
        throw DataError(QStringLiteral("Источник и приёмник копирования — одна и та же база "
                                       "данных «%1».")
                                .arg(shown(from)));
    Connection source;
    source.setLocation(from);
    source.open();
    Database &in = source.database();

    Target target = openTarget(to);
    Database &out = *target.db;
    CopiedRows counts;
    try {
        // The source as of one moment, the target written all or nothing.
        in.beginRead();
        out.beginWrite();
        if (target.needsSchema) {
            for (const QString &statement : Schema::createStatements(out.engine()))
                out.exec(statement);
            for (const QString &statement : Schema::roleStatements())
                out.exec(statement);
        } else {
            checkEmpty(out, to);
            out.exec(QStringLiteral("DELETE FROM LoadNorms"));
            out.exec(QStringLiteral("DELETE FROM AcademicYears"));
        }
        const bool toServer = out.engine() == Database::Engine::PostgreSql;
        if (!toServer) {
            // In KiB; a cache larger than what is written costs nothing, its pages are taken
            // as they are filled.
            const qint64 kib = sourceBytes(in) / 1024 * 5 / 4 + 8192;
            out.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
        }
        // Each index is made once over all the rows, not entry by entry as they arrive; so are
        // the checks of references (on a server its constraints, made again after the rows).
        for (const TableDecl &table : Schema::tables()) {
            for (const QString &statement : Schema::dropIndexStatements(table))
                out.exec(statement);
            if (toServer)
                for (const QString &statement : Schema::dropReferenceStatements(table))
                    out.exec(statement);
        }
        for (const TableDecl &table : Schema::tables()) {
            counts.append(toServer ? copyIntoServer(in, static_cast<PostgresDatabase &>(out), table)
                                   : copyIntoFile(in, static_cast<SqliteDatabase &>(out), table));
            for (const QString &statement : Schema::indexStatements(table))
                out.exec(statement);
        }
        if (toServer) {
            for (const TableDecl &table : Schema::tables())
                for (const QString &statement : Schema::referenceStatements(table))
                    out.exec(statement);
            out.exec(Schema::identitySyncStatement());
        } else {
            checkReferences(out);
        }
        out.commit();
        in.rollback();
    } catch (...) {
        out.rollback();
        in.rollback();
        target.db.reset();
        if (!target.createdFile.isEmpty())
            QFile::remove(target.createdFile);
        throw;
    }
    return counts;
}

QString copySynopsis()
{
    return QStringLiteral(
            "  copy --from ФАЙЛ|URI --to ФАЙЛ|URI\n"
            "      скопировать все записи из одной базы данных в другую с их кодами:\n"
            "      из файла на сервер PostgreSQL (postgresql://сервер/база или\n"
            "      «host=… dbname=…»), с сервера в файл, из файла в файл; новый файл\n"
            "      создаётся, пустая база данных на сервере получает таблицы и роли\n"
            "      программы; база данных, в которой уже есть записи, не изменяется\n");
}

int runCopy(const QStringList &arguments)
{
    QString from;
    QString to;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            Cli::printOut(QStringLiteral("Использование: orventa-cli\n") + copySynopsis());
            return Cli::Success;
        }
        if (argument != u"--from" && argument != u"--to")
            return Cli::badArguments(
                    QStringLiteral("copy: неизвестный параметр «%1»").arg(argument));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return Cli::badArguments(
                    QStringLiteral("copy: после %1 укажите файл или адрес базы данных на "
                                   "сервере")
                            .arg(argument));
        (argument == u"--from" ? from : to) = arguments.at(++i);
    }
    if (from.isEmpty() || to.isEmpty())
        return Cli::badArguments(QStringLiteral("copy: укажите и --from, и --to"));
    const DatabaseLocation source = DatabaseLocation::parse(from);
    const DatabaseLocation target = DatabaseLocation::parse(to);
    CopiedRows counts;
    try {
        counts = copyDatabase(source, target);
    } catch (const DataError &error) {
        Cli::printError(QStringLiteral("orventa-cli copy: ") + error.message() + u'\n');
        return Cli::Failure;
    }
    const auto count = [&counts](const char16_t *table) {
        const QList<TableDecl> &tables = Schema::tables();
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (tables.at(i).name == table)
                return counts.value(i);
        return qint64(0);
    };
    Cli::printOut(QStringLiteral("Скопировано из %1 в %2: факультетов %3, кафедр %4, "
                                 "специальностей %5, групп %6, дисциплин %7, преподавателей %8, "
                                 "строк учебного плана %9, учебных годов %10, ставок "
                                 "преподавателей %11\n")
                          .arg(shown(source), shown(target))
                          .arg(count(u"Fakultets"))
                          .arg(count(u"Kafedri"))
                          .arg(count(u"Specials"))
                          .arg(count(u"Grups"))
                          .arg(count(u"Disciplins"))
                          .arg(count(u"Prepods"))
                          .arg(count(u"Uch_plan"))
                          .arg(count(u"AcademicYears"))
                          .arg(count(u"Stavki")));
    return Cli::Success;
}
