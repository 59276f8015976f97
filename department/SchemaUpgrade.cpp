#include "department/SchemaUpgrade.h"

#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "files/SaveFile.h"
#include "files/Temporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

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

const QString PartSuffix = QStringLiteral(".part");

// A name beside the file that no file has yet, nor a copy being written under it (NAME.part):
// FILE.bak-0, else FILE.bak-0.2, ...
QString backupNameFor(const QString &fileName, int version)
{
    const QString base
            = QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".bak-%1").arg(version);
    const auto taken = [](const QString &name) {
        return QFileInfo::exists(name) || QFileInfo(name).isSymLink()
                || QFileInfo::exists(name + PartSuffix) || QFileInfo(name + PartSuffix).isSymLink();
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QStringLiteral(".%1").arg(n);
    return name;
}

// Gives the complete copy `from` the name `to`, unless a file of that name appeared meanwhile.
bool moveIntoPlace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    // A file system without renameat2's flags: the name was free a moment ago.
    return (errno == EINVAL || errno == ENOSYS) && !QFileInfo::exists(to)
            && std::rename(source.constData(), target.constData()) == 0;
}

// Copies that upgrades killed before their end left beside the file, FILE.bak-<version>.part
// (see copyFile), each held locked by no one: a copy of a version the file has left behind was
// complete before the upgrade from it began, and that upgrade committed, so it takes its name;
// a copy of the file's own version belongs to an upgrade that never committed, and goes.
void settleAbandonedCopies(const QString &fileName, int fileVersion)
{
    const QFileInfo file(fileName);
    const QString prefix = file.fileName() + QStringLiteral(".bak-");
    forEachAbandoned(file.absolutePath(), prefix, PartSuffix, [&](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        bool isNumber = false;
        const int version = name.mid(prefix.size()).section(u'.', 0, 0).toInt(&isNumber);
        const QString complete = path.chopped(PartSuffix.size());
        if (isNumber && version < fileVersion
            && (moveIntoPlace(path, complete)
                || moveIntoPlace(path, backupNameFor(fileName, version))))
            return;
        QFile::remove(path);
    });
}

// The backup is written as `part` (NAME.part: the name says it is not a finished copy), locked
// while this upgrade lives, and takes its name only once the upgrade has committed; each failure
// is told in the system's words, in Russian, naming the copy by the name it was to have. It is
// readable by no one who may not read the file.
void copyFile(const QString &from, const QString &to, const QString &part, LockedTemporary &lock)
{
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw DataError(
                QStringLiteral("Не удалось прочитать «%1» для резервной копии: %2. Файл "
                               "не изменён.")
                        .arg(shown(from), openForReadingErrorText(from, errno, source.error())));
    const auto failed = [&](const QString &reason) {
        return DataError(QStringLiteral("Не удалось записать резервную копию «%1»: %2. Файл "
                                        "не изменён.")
                                 .arg(shown(to), reason));
    };
    if (!lock.create(part, LockedTemporary::Kind::File))
        throw DataError(QStringLiteral("Не удалось создать резервную копию «%1»: %2. Файл не "
                                       "изменён.")
                                .arg(shown(to), openForWritingErrorText(to, errno)));
    struct stat original = {};
    struct stat copy = {};
    if (::fstat(source.handle(), &original) == 0 && ::fstat(lock.handle(), &copy) == 0
        && (copy.st_mode & ~original.st_mode & 0777) != 0)
        ::fchmod(lock.handle(), copy.st_mode & original.st_mode & 0777);
    QFile target;
    if (!target.open(lock.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw failed(systemErrorText(0, target.error()));
    CheckedDevice checked(target);
    while (!source.atEnd()) {
        errno = 0;
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw DataError(QStringLiteral("Не удалось прочитать «%1»: %2. Файл не изменён.")
                                    .arg(shown(from), systemErrorText(errno, source.error())));
        checked.write(chunk);
        if (checked.failed())
            throw failed(checked.reason());
    }
    errno = 0;
    if (!target.flush())
        throw failed(systemErrorText(errno, QFileDevice::WriteError));
    // On the disk before the upgrade changes a byte of the file.
    errno = 0;
    if (::fsync(lock.handle()) != 0 && errno != EINVAL)
        throw failed(systemErrorText(errno, QFileDevice::WriteError));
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

// A table as a version had it: its columns of that version or before.
TableDecl asOfVersion(const TableDecl &table, int version)
{
    TableDecl old = table;
    old.columns.removeIf([version](const ColumnDecl &c) { return c.since > version; });
    return old;
}

// The statements of version 0 -> 1 before the year's own rows, which need its key.
QStringList tablesOfVersionOne(Database::Engine engine)
{
    QStringList statements;
    const TableDecl *plan = Schema::table(QStringLiteral("Uch_plan"));
    for (const TableDecl &table : Schema::tables())
        if (table.since == 1)
            statements.append(Schema::createTableStatement(asOfVersion(table, 1), engine));
    for (const ColumnDecl &column : plan->columns)
        if (column.since == 1)
            statements.append(QStringLiteral("ALTER TABLE \"Uch_plan\" ADD COLUMN ")
                              + Schema::columnDefinition(*plan, column, engine));
    for (const TableDecl &table : Schema::tables())
        if (table.since == 1 || table.name == plan->name)
            statements.append(Schema::indexStatements(asOfVersion(table, 1)));
    // A server's change triggers come with its other objects (secureServerStatements).
    return statements;
}

// The statements of version 1 -> 2: the columns of digits (the passport's series and number,
// ColumnDecl::digits) become text. An integer from 0 with fewer digits than the column's width
// is padded with zeros ("512" -> "0512"); any other value is kept as its text (a longer or
// negative number), and a value that is no number stays as it is. SQLite cannot change a
// column's type: the values go into a new text column of that name, at the end of the table.
QStringList digitsAsText(Database::Engine engine)
{
    QStringList statements;
    for (const TableDecl &table : Schema::tables()) {
        for (const ColumnDecl &column : table.columns) {
            if (column.digits == 0)
                continue;
            const QString t = table.name, c = column.name;
            if (engine == Database::Engine::PostgreSql) {
                statements.append(QStringLiteral("ALTER TABLE \"%1\" ALTER COLUMN \"%2\" TYPE %3 "
                                                 "USING CASE WHEN \"%2\"::text ~ '^[0-9]{1,%4}$' "
                                                 "THEN lpad(\"%2\"::text, %5, '0') ELSE "
                                                 "\"%2\"::text END")
                                          .arg(t, c, Schema::sqlType(column.type, engine, false))
                                          .arg(column.digits - 1)
                                          .arg(column.digits));
                continue;
            }
            const QString old = c + QStringLiteral("_integer");
            statements.append(QStringLiteral("ALTER TABLE \"%1\" RENAME COLUMN \"%2\" TO \"%3\"")
                                      .arg(t, c, old));
            statements.append(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(t)
                              + Schema::columnDefinition(table, column, engine));
            statements.append(
                    QStringLiteral("UPDATE \"%1\" SET \"%2\" = CASE WHEN typeof(\"%3\") = "
                                   "'integer' AND \"%3\" >= 0 AND length(\"%3\") < %4 "
                                   "THEN substr('%5' || \"%3\", -%4) ELSE \"%3\" END")
                            .arg(t, c, old)
                            .arg(column.digits)
                            .arg(QString(column.digits, u'0')));
            statements.append(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(t, old));
        }
    }
    return statements;
}

// The statements of version 2 -> 3: streams of groups, subgroups, the further kinds of load with
// their norms, and texts of Schema::TextSize characters. Every curriculum row gets its group into
// its stream, so it derives every value as before. A server's triggers for the new table come
// with its other objects (secureServerStatements).
QStringList streamsAndKinds(Database::Engine engine)
{
    constexpr int Version = 3;
    QStringList statements;
    for (const TableDecl &table : Schema::tables()) {
        if (table.since > Version)
            continue; // made by a later step
        if (table.since == Version) {
            statements.append(Schema::createTableStatement(table, engine));
            statements.append(Schema::indexStatements(table));
            continue;
        }
        for (const ColumnDecl &column : table.columns) {
            if (column.since > Version)
                continue;
            if (column.since == Version)
                statements.append(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table.name)
                                  + Schema::columnDefinition(table, column, engine));
            // A file's texts take any length already; a server's columns are widened.
            else if (column.type == ColumnType::Text && engine == Database::Engine::PostgreSql)
                statements.append(QStringLiteral("ALTER TABLE \"%1\" ALTER COLUMN \"%2\" TYPE %3")
                                          .arg(table.name, column.name,
                                               Schema::sqlType(column.type, engine)));
        }
    }
    // Rows whose group is gone keep it alone, as before, without a link.
    statements.append(QStringLiteral(
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT ID, ID_grupi FROM Uch_plan "
            "WHERE ID_grupi IN (SELECT ID_grupi FROM Grups) ORDER BY ID"));
    return statements;
}

// The statements of version 3 -> 4: the teachers' employments, the employment of a curriculum
// row, the hours of a rate by position and the margins of the load, all empty: no teacher has an
// employment yet, every row belongs to its teacher's first, and every norm is its default. A
// server's triggers for the new table come with its other objects (secureServerStatements).
QStringList employments(Database::Engine engine)
{
    constexpr int Version = 4;
    QStringList statements;
    for (const TableDecl &table : Schema::tables()) {
        if (table.since == Version) {
            statements.append(Schema::createTableStatement(table, engine));
            statements.append(Schema::indexStatements(table));
            continue;
        }
        bool added = false;
        for (const ColumnDecl &column : table.columns)
            if (column.since == Version) {
                statements.append(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table.name)
                                  + Schema::columnDefinition(table, column, engine));
                added = true;
            }
        if (added)
            statements.append(Schema::indexStatements(table)); // each only when missing
    }
    return statements;
}

// Runs the steps from the database's version to the current one in the write transaction the
// caller opened, and stamps the current version.
void runSteps(Database &db, const QDate &day, const std::function<void(int step)> &fault,
              Result &result)
{
    int step = 0;
    const auto run = [&](const QString &sql) {
        db.exec(sql);
        if (fault)
            fault(++step);
    };
    if (result.fromVersion < 1) {
        for (const QString &statement : tablesOfVersionOne(db.engine()))
            run(statement);

        result.yearName = AcademicYears::nameOf(day);
        const qint64 year = AcademicYears::add(db, result.yearName);
        if (fault)
            fault(++step);
        const std::unique_ptr<Query> move = db.prepare(
                QStringLiteral("UPDATE Uch_plan SET ID_year = :year, Needs_review = :no"));
        move->bind(QStringLiteral("year"), year);
        move->bind(QStringLiteral("no"), 0);
        move->step();
        result.rowsMoved = move->rowsChanged();
        if (fault)
            fault(++step);
    }
    if (result.fromVersion < 2)
        for (const QString &statement : digitsAsText(db.engine()))
            run(statement);
    if (result.fromVersion < 3)
        for (const QString &statement : streamsAndKinds(db.engine()))
            run(statement);
    if (result.fromVersion < 4)
        for (const QString &statement : employments(db.engine()))
            run(statement);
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
    QStringList changes;
    if (fromVersion < 1)
        changes.append(QStringLiteral("появятся учебные годы и нормы нагрузки каждого года, а все "
                                      "строки учебного плана войдут в учебный год %1")
                               .arg(AcademicYears::nameOf(day)));
    if (fromVersion < 2)
        changes.append(QStringLiteral("серии и номера паспортов будут храниться так, как их "
                                      "вводят, с ведущими нулями"));
    if (fromVersion < 3)
        changes.append(QStringLiteral("строка учебного плана сможет охватывать поток из "
                                      "нескольких групп, появятся подгруппы, остальные виды "
                                      "нагрузки с их нормами и форма контроля «—»; расчёт "
                                      "нагрузки каждой прежней строки не изменится"));
    if (fromVersion < 4)
        changes.append(QStringLiteral("у преподавателей появятся ставки каждого учебного года "
                                      "(вид занятости и размер ставки), а в нормах — часы на "
                                      "ставку по должностям и допустимые отклонения нагрузки"));
    return QStringLiteral("Данные будут обновлены до версии %1: %2. %3")
            .arg(SchemaVersion::Current)
            .arg(changes.join(QStringLiteral("; ")),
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
    settleAbandonedCopies(fileName, result.fromVersion);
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
    QString part;
    LockedTemporary partLock;
    try {
        // No one else writes the file from here on until the commit.
        backup = backupNameFor(fileName, result.fromVersion);
        part = backup + PartSuffix;
        copyFile(fileName, backup, part, partLock);

        runSteps(db, day, fault, result);
        db.exec(QStringLiteral("COMMIT"));
    } catch (const DataError &error) {
        const int systemError = lastSystemError(db);
        if (sqlite3_get_autocommit(db.handle()) == 0)
            db.exec(QStringLiteral("ROLLBACK"));
        if (partLock.isHeld())
            QFile::remove(part);
        if (error.message().contains(QStringLiteral("Файл не изменён")))
            throw;
        throw DataError(QStringLiteral("Не удалось обновить файл «%1»: %2\nФайл не изменён.")
                                .arg(shown(fileName), failureText(error, systemError)),
                        error.sqliteCode());
    } catch (...) {
        if (sqlite3_get_autocommit(db.handle()) == 0)
            db.exec(QStringLiteral("ROLLBACK"));
        if (partLock.isHeld())
            QFile::remove(part);
        throw;
    }
    result.toVersion = SchemaVersion::Current;
    // The upgrade is in the file: the copy of the file as it was takes its name. Should that
    // fail, it is kept complete under the name it was written as.
    result.backupFile = moveIntoPlace(part, backup) ? backup : part;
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
            runSteps(*db, day, fault, result);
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
            + (result.fromVersion < 1
                       ? QStringLiteral("Строки учебного плана (%1) отнесены к учебному году %2.\n")
                                 .arg(result.rowsMoved)
                                 .arg(result.yearName)
                       : QString())
            + (result.fromVersion < 2
                       ? QStringLiteral("Серии и номера паспортов хранятся с ведущими нулями.\n")
                       : QString())
            + secured;
}

} // namespace SchemaUpgrade
