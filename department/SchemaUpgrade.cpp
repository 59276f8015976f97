#include "department/SchemaUpgrade.h"

#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "files/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sqlite3.h>

namespace SchemaUpgrade {

namespace {

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

void requireDatabaseFile(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo::exists(fileName))
        throw DataError(QStringLiteral("Файл базы данных «%1» не найден.").arg(shown(fileName)));
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Не удалось открыть файл базы данных «%1»: %2.")
                                .arg(shown(fileName),
                                     openForReadingErrorText(fileName, errno, file.error())));
    if (!file.read(16).startsWith(QByteArray("SQLite format 3\0", 16)))
        throw DataError(QStringLiteral("Файл «%1» не является базой данных программы; он не "
                                       "изменён.")
                                .arg(shown(fileName)),
                        SQLITE_NOTADB);
}

// The tables and columns of version 0 must all be there before anything is added to them.
void requireVersionZeroTables(Database &db, const QString &name)
{
    for (const TableDecl &table : Schema::tables()) {
        if (table.since > 0)
            continue;
        const QHash<QString, QString> columns = db.columnTypes(table.name);
        for (const ColumnDecl &column : table.columns) {
            if (column.since == 0 && !columns.contains(column.name.toLower()))
                throw DataError(QStringLiteral("В базе данных «%1» нет %2 «%3»: её нельзя "
                                               "обновить. Она не изменена.")
                                        .arg(shown(name),
                                             columns.isEmpty() ? QStringLiteral("таблицы")
                                                               : QStringLiteral("поля"),
                                             columns.isEmpty() ? table.name
                                                               : table.name + u'.' + column.name));
        }
    }
}

// A name beside the file that no file has yet: FILE.bak-0, else FILE.bak-0.2, ...
QString backupNameFor(const QString &fileName, int version)
{
    const QString base
            = QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".bak-%1").arg(version);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral(".%1").arg(n);
    return name;
}

// The backup is written as every file of the program is: it takes its name only once it is
// complete and on the disk, and each failure is told in the system's words, in Russian.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw DataError(
                QStringLiteral("Не удалось прочитать «%1» для резервной копии: %2. Файл "
                               "не изменён.")
                        .arg(shown(from), openForReadingErrorText(from, errno, source.error())));
    SavingFile target(to);
    QString reason;
    if (!target.open(&reason))
        throw DataError(QStringLiteral("Не удалось создать резервную копию «%1»: %2. Файл не "
                                       "изменён.")
                                .arg(shown(to), reason));
    while (!source.atEnd()) {
        errno = 0;
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw DataError(QStringLiteral("Не удалось прочитать «%1»: %2. Файл не изменён.")
                                    .arg(shown(from), systemErrorText(errno, source.error())));
        target.device().write(chunk);
        if (target.failed())
            throw DataError(QStringLiteral("Не удалось записать резервную копию «%1»: %2. Файл "
                                           "не изменён.")
                                    .arg(shown(to), target.reason()));
    }
    if (!target.commit(&reason))
        throw DataError(QStringLiteral("Не удалось записать резервную копию «%1»: %2. Файл не "
                                       "изменён.")
                                .arg(shown(to), reason));
}

// The errno of the file's last failed system call: the file's own, else the connection's.
int lastSystemError(SqliteDatabase &db)
{
    int fileError = 0;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_LAST_ERRNO, &fileError) == SQLITE_OK
        && fileError != 0)
        return fileError;
    return sqlite3_system_errno(db.handle());
}

// Why writing the file failed: a full disk or a failed write in the system's words, in Russian
// (systemError: the errno of the call that failed), anything else as the database told it.
QString failureText(const DataError &error, int systemError)
{
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_FULL:
        return systemErrorText(systemError != 0 ? systemError : ENOSPC) + u'.';
    case SQLITE_IOERR:
        return systemErrorText(systemError, QFileDevice::WriteError) + u'.';
    default:
        return error.message();
    }
}

// The statements of version 0 -> 1 before the year's own rows, which need its key.
QStringList tablesOfVersionOne(Database::Engine engine)
{
    QStringList statements;
    const TableDecl *plan = Schema::table(QStringLiteral("Uch_plan"));
    for (const TableDecl &table : Schema::tables())
        if (table.since == 1)
            statements.append(Schema::createTableStatement(table, engine));
    for (const ColumnDecl &column : plan->columns)
        if (column.since == 1)
            statements.append(QStringLiteral("ALTER TABLE \"Uch_plan\" ADD COLUMN ")
                              + Schema::columnDefinition(*plan, column, engine));
    for (const TableDecl &table : Schema::tables())
        if (table.since == 1 || table.name == plan->name)
            statements.append(Schema::indexStatements(table));
    // A server's change triggers come with its other objects (secureServerStatements).
    return statements;
}

// Runs the steps of version 0 -> 1 in the write transaction the caller opened.
void runVersionOneSteps(Database &db, const QDate &day, const std::function<void(int step)> &fault,
                        Result &result)
{
    int step = 0;
    const auto run = [&](const QString &sql) {
        db.exec(sql);
        if (fault)
            fault(++step);
    };
    for (const QString &statement : tablesOfVersionOne(db.engine()))
        run(statement);

    result.yearName = AcademicYears::nameOf(day);
    const qint64 year = AcademicYears::add(db, result.yearName);
    if (fault)
        fault(++step);
    const std::unique_ptr<Query> move
            = db.prepare(QStringLiteral("UPDATE Uch_plan SET ID_year = :year, Needs_review = :no"));
    move->bind(QStringLiteral("year"), year);
    move->bind(QStringLiteral("no"), 0);
    move->step();
    result.rowsMoved = move->rowsChanged();
    if (fault)
        fault(++step);
    for (const QString &statement :
         SchemaVersion::stampStatements(db.engine(), SchemaVersion::Current))
        run(statement);
    // The roles read and write the new tables as they do the others; the server's objects are
    // made in their current form, the new tables' triggers with them.
    if (db.engine() == Database::Engine::PostgreSql)
        for (const QString &statement : Schema::secureServerStatements())
            run(statement);
}

} // namespace

int fileVersion(const QString &fileName)
{
    requireDatabaseFile(fileName);
    SqliteDatabase db;
    db.open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    return SchemaVersion::read(db);
}

QString describeUpgrade(int fromVersion, const QDate &day, bool onServer)
{
    if (fromVersion >= SchemaVersion::Current)
        return {};
    return QStringLiteral("Данные будут обновлены до версии %1: появятся учебные годы и нормы "
                          "нагрузки каждого года, а все строки учебного плана войдут в учебный "
                          "год %2. %3")
            .arg(SchemaVersion::Current)
            .arg(AcademicYears::nameOf(day),
                 onServer ? QStringLiteral("Копия базы данных на сервере не делается: сохраните "
                                           "её заранее средствами сервера (pg_dump).")
                          : QStringLiteral("Перед обновлением файла сохраняется его копия."));
}

Result upgradeFile(const QString &fileName, const QDate &day,
                   const std::function<void(int step)> &fault)
{
    requireDatabaseFile(fileName);
    SqliteDatabase db;
    db.open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    sqlite3_busy_timeout(db.handle(), 5000);

    Result result;
    result.fromVersion = SchemaVersion::read(db);
    result.toVersion = result.fromVersion;
    if (result.fromVersion > SchemaVersion::Current)
        throw DataError(SchemaVersion::newerMessage(fileName, result.fromVersion));
    if (result.fromVersion == SchemaVersion::Current)
        return result;
    requireVersionZeroTables(db, fileName);

    // The copy must hold every committed change: a write-ahead log is folded into the file first.
    {
        SqliteStatement mode(db, QStringLiteral("PRAGMA journal_mode"));
        if (mode.step() && mode.text(0).compare(u"wal", Qt::CaseInsensitive) == 0)
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Rows of the file may refer to rows that are gone (older files had no reference rules
    // enforced): the upgrade keeps them as they are.
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QString backup;
    try {
        // No one else writes the file from here on until the commit.
        backup = backupNameFor(fileName, result.fromVersion);
        copyFile(fileName, backup);

        runVersionOneSteps(db, day, fault, result);
        db.exec(QStringLiteral("COMMIT"));
    } catch (const DataError &error) {
        const int systemError = lastSystemError(db);
        if (sqlite3_get_autocommit(db.handle()) == 0)
            db.exec(QStringLiteral("ROLLBACK"));
        if (!backup.isEmpty())
            QFile::remove(backup);
        if (error.message().contains(QStringLiteral("Файл не изменён")))
            throw;
        throw DataError(QStringLiteral("Не удалось обновить файл «%1»: %2\nФайл не изменён.")
                                .arg(shown(fileName), failureText(error, systemError)),
                        error.sqliteCode());
    } catch (...) {
        if (sqlite3_get_autocommit(db.handle()) == 0)
            db.exec(QStringLiteral("ROLLBACK"));
        if (!backup.isEmpty())
            QFile::remove(backup);
        throw;
    }
    result.toVersion = SchemaVersion::Current;
    result.backupFile = backup;
    return result;
}

namespace {

std::unique_ptr<PostgresDatabase> openServer(const DatabaseLocation &location)
{
    auto db = std::make_unique<PostgresDatabase>();
    db->open(location.connectionString(), location.displayText());
    return db;
}

} // namespace

int version(const DatabaseLocation &location)
{
    if (!location.isServer())
        return fileVersion(location.fileName());
    return SchemaVersion::read(*openServer(location));
}

Result upgrade(const DatabaseLocation &location, const QDate &day,
               const std::function<void(int step)> &fault)
{
    if (!location.isServer())
        return upgradeFile(location.fileName(), day, fault);
    const QString name = location.displayText();
    const std::unique_ptr<PostgresDatabase> db = openServer(location);
    Result result;
    result.onServer = true;
    result.fromVersion = SchemaVersion::read(*db);
    result.toVersion = result.fromVersion;
    if (result.fromVersion > SchemaVersion::Current)
        throw DataError(SchemaVersion::newerMessage(name, result.fromVersion));
    const std::unique_ptr<Query> check = db->prepare(Schema::serverObjectsCheck());
    const bool secured = check->step() && check->int64(0);
    if (result.fromVersion == SchemaVersion::Current && secured)
        return result;
    if (result.fromVersion < SchemaVersion::Current)
        requireVersionZeroTables(*db, name);
    db->beginWrite();
    try {
        if (result.fromVersion < SchemaVersion::Current) {
            runVersionOneSteps(*db, day, fault, result);
        } else {
            for (const QString &statement : Schema::secureServerStatements())
                db->exec(statement);
        }
        db->commit();
    } catch (const DataError &error) {
        db->rollback();
        throw DataError(QStringLiteral("Не удалось обновить базу данных «%1»: %2\nОна не "
                                       "изменена.")
                                .arg(name, error.message()),
                        error.sqliteCode());
    } catch (...) {
        db->rollback();
        throw;
    }
    result.toVersion = SchemaVersion::Current;
    result.secured = !secured;
    return result;
}

QString describe(const Result &result)
{
    const QString what = result.onServer ? QStringLiteral("База данных") : QStringLiteral("Файл");
    const QString secured = result.secured
            ? QStringLiteral("Функции программы на сервере перенесены в схему orventa и защищены "
                             "от подмены другими пользователями.\n")
            : QString();
    if (result.fromVersion == result.toVersion && !secured.isEmpty())
        return secured;
    if (result.fromVersion == result.toVersion)
        return QStringLiteral("%1 уже имеет версию данных %2: обновлять нечего.\n")
                .arg(what)
                .arg(result.toVersion);
    const QString copy = result.onServer
            ? QStringLiteral("Копия базы данных на сервере не делалась.\n")
            : QStringLiteral("Копия прежнего файла: %1\n").arg(shown(result.backupFile));
    return QStringLiteral("%1 %2 с версии данных %3 до версии %4.\n")
                   .arg(what,
                        result.onServer ? QStringLiteral("обновлена") : QStringLiteral("обновлён"))
                   .arg(result.fromVersion)
                   .arg(result.toVersion)
            + copy
            + QStringLiteral("Строки учебного плана (%1) отнесены к учебному году %2.\n")
                      .arg(result.rowsMoved)
                      .arg(result.yearName)
            + secured;
}

} // namespace SchemaUpgrade
