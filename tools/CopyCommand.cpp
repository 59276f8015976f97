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

#include <sqlite3.h>

namespace {

// Rows written by one INSERT: few statements for a server, well within either engine's limit of
// bound values.
constexpr int RowsPerStatement = 200;

QString shown(const DatabaseLocation &location)
{
    return location.isServer() ? location.displayText()
                               : QDir::toNativeSeparators(location.fileName());
}

// What a server column refuses and the file holds: named with the table, the column and the key,
// as the unreadable cells are.
void checkForServer(const TableDecl &table, const ColumnDecl &column, const StoredValue &value,
                    const StoredValue &key)
{
    bool ok = true;
    switch (value.kind()) {
    case StoredValue::Kind::Null:
        return;
    case StoredValue::Kind::Integer:
        if (column.type == ColumnType::Integer && !Schema::isReference(table.name, column.name))
            ok = value.integerValue() >= std::numeric_limits<qint32>::min()
                    && value.integerValue() <= std::numeric_limits<qint32>::max();
        else if (column.type == ColumnType::Boolean)
            ok = value.integerValue() == 0 || value.integerValue() == 1;
        else
            ok = column.type != ColumnType::Text && column.type != ColumnType::Date;
        break;
    case StoredValue::Kind::Text:
        if (column.type == ColumnType::Text) {
            ok = QByteArrayView(value.bytes()).isValidUtf8()
                    && QString::fromUtf8(value.bytes()).size() <= 50;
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
    db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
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

qint64 copyTable(Database &source, Database &target, const TableDecl &table, bool toServer)
{
    QStringList names;
    for (const ColumnDecl &column : table.columns)
        names.append(QLatin1Char('"') + column.name + QLatin1Char('"'));
    const QString columns = names.join(QStringLiteral(", "));
    // By key, or by the first column of a table without one.
    const QString order
            = table.keyColumn().isEmpty() ? table.columns.first().name : table.keyColumn();
    const auto read = source.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\"")
                                             .arg(columns, table.name, order));
    const int width = int(table.columns.size());
    int keyIndex = 0;
    for (int c = 0; c < width; ++c)
        if (table.columns.at(c).type == ColumnType::AutoNumber)
            keyIndex = c;
    QList<QVariant> pending;
    qint64 copied = 0;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        const int rows = int(pending.size()) / width;
        QString marks = QStringLiteral("(") + QStringList(width, QStringLiteral("?")).join(u',')
                + QLatin1Char(')');
        QStringList tuples(rows, marks);
        const auto insert = target.prepare(
                QStringLiteral("INSERT INTO \"%1\" (%2) VALUES %3")
                        .arg(table.name, columns, tuples.join(QStringLiteral(", "))));
        for (int i = 0; i < pending.size(); ++i)
            insert->bind(i + 1, pending.at(i));
        insert->step();
        copied += rows;
        pending.clear();
    };
    while (read->step()) {
        const StoredValue key = read->stored(keyIndex);
        for (int c = 0; c < width; ++c) {
            const StoredValue value = read->stored(c);
            if (toServer)
                checkForServer(table, table.columns.at(c), value, key);
            pending.append(QVariant::fromValue(value));
        }
        if (pending.size() >= RowsPerStatement * width)
            flush();
    }
    flush();
    return copied;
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
        for (const TableDecl &table : Schema::tables())
            counts.append(copyTable(in, out, table, toServer));
        if (toServer)
            out.exec(Schema::identitySyncStatement());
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
                                 "строк учебного плана %9, учебных годов %10\n")
                          .arg(shown(source), shown(target))
                          .arg(count(u"Fakultets"))
                          .arg(count(u"Kafedri"))
                          .arg(count(u"Specials"))
                          .arg(count(u"Grups"))
                          .arg(count(u"Disciplins"))
                          .arg(count(u"Prepods"))
                          .arg(count(u"Uch_plan"))
                          .arg(count(u"AcademicYears")));
    return Cli::Success;
}
