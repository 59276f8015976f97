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
            statements.append(Schema::indexStatements(table));
    if (engine == Database::Engine::PostgreSql)
        for (const TableDecl &table : Schema::tables())
            if (table.since == 1)
                statements.append(Schema::changeTriggerStatement(table));
    return statements;
}

// Each step runs a statement in the upgrade's transaction and gives the fault hook its number.
class UpgradeSteps
{
public:
    UpgradeSteps(Database &db, const std::function<void(int step)> &fault)
        : m_db(db), m_fault(fault)
    { }
    void run(const QString &sql)
    {
        m_db.exec(sql);
        done();
    }
    void done()
    {
        if (m_fault)
            m_fault(++m_step);
    }
    Database &db() { return m_db; }

private:
    Database &m_db;
    const std::function<void(int step)> &m_fault;
    int m_step = 0;
};

// Version 0 -> 1: the academic years and the norms; every curriculum row into the year of `day`.
void runVersionOneSteps(UpgradeSteps &steps, const QDate &day, Result &result)
{
    Database &db = steps.db();
    for (const QString &statement : tablesOfVersionOne(db.engine()))
        steps.run(statement);

    result.yearName = AcademicYears::nameOf(day);
    const qint64 year = AcademicYears::add(db, result.yearName);
    steps.done();
    const std::unique_ptr<Query> move
            = db.prepare(QStringLiteral("UPDATE Uch_plan SET ID_year = :year, Needs_review = :no"));
    move->bind(QStringLiteral("year"), year);
    move->bind(QStringLiteral("no"), 0);
    move->step();
    result.rowsMoved = move->rowsChanged();
    steps.done();
}

// Version 1 -> 2: streams of groups, subgroups, the further kinds of load with their norms, and
// texts of Schema::TextSize characters. Every curriculum row gets its group into its stream, so
// it derives every value as before.
void runVersionTwoSteps(UpgradeSteps &steps)
{
    constexpr int Version = 2;
    Database &db = steps.db();
    const Database::Engine engine = db.engine();
    for (const TableDecl &table : Schema::tables()) {
        if (table.since == Version) {
            steps.run(Schema::createTableStatement(table, engine));
            for (const QString &statement : Schema::indexStatements(table))
                steps.run(statement);
            if (engine == Database::Engine::PostgreSql)
                steps.run(Schema::changeTriggerStatement(table));
            continue;
        }
        for (const ColumnDecl &column : table.columns) {
            if (column.since == Version)
                steps.run(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table.name)
                          + Schema::columnDefinition(table, column, engine));
            // A file's texts take any length already; a server's columns are widened.
            else if (column.type == ColumnType::Text && engine == Database::Engine::PostgreSql)
                steps.run(QStringLiteral("ALTER TABLE \"%1\" ALTER COLUMN \"%2\" TYPE %3")
                                  .arg(table.name, column.name,
                                       Schema::sqlType(column.type, engine)));
        }
    }
    // Rows whose group is gone keep it alone, as before, without a link.
    steps.run(QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT ID, ID_grupi "
                             "FROM Uch_plan WHERE ID_grupi IN (SELECT ID_grupi FROM Grups) "
                             "ORDER BY ID"));
}

// Runs every step from `fromVersion` to the current one in the write transaction the caller
// opened, and stamps the version.
void runSteps(Database &db, int fromVersion, const QDate &day,
              const std::function<void(int step)> &fault, Result &result)
{
    UpgradeSteps steps(db, fault);
    if (fromVersion < 1)
        runVersionOneSteps(steps, day, result);
    if (fromVersion < 2)
        runVersionTwoSteps(steps);
    for (const QString &statement :
         SchemaVersion::stampStatements(db.engine(), SchemaVersion::Current))
        steps.run(statement);
    // The roles read and write the new tables as they do the others.
    if (db.engine() == Database::Engine::PostgreSql)
        for (const QString &statement : Schema::roleStatements())
            steps.run(statement);
}

} // namespace

int fileVersion(const QString &fileName)
{
    requireDatabaseFile(fileName);
    SqliteDatabase db;
    db.open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    return SchemaVersion::read(db);
}

QString describeUpgrade(int fromVersion, const QDate &day)
{
    if (fromVersion >= SchemaVersion::Current)
        return {};
    QStringList changes;
    if (fromVersion < 1)
        changes.append(QStringLiteral("появятся учебные годы и нормы нагрузки каждого года, а "
                                      "все строки учебного плана войдут в учебный год %1")
                               .arg(AcademicYears::nameOf(day)));
    if (fromVersion < 2)
        changes.append(QStringLiteral("строка учебного плана сможет охватывать поток из "
                                      "нескольких групп, появятся подгруппы, остальные виды "
                                      "нагрузки с их нормами и форма контроля «—»; расчёт "
                                      "нагрузки каждой прежней строки не изменится"));
    return QStringLiteral("Данные будут обновлены до версии %1: %2. Перед обновлением файла "
                          "сохраняется его копия.")
            .arg(SchemaVersion::Current)
            .arg(changes.join(QStringLiteral("; ")));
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

        runSteps(db, result.fromVersion, day, fault, result);
        db.exec(QStringLiteral("COMMIT"));
    } catch (const DataError &error) {
        if (sqlite3_get_autocommit(db.handle()) == 0)
            db.exec(QStringLiteral("ROLLBACK"));
        if (!backup.isEmpty())
            QFile::remove(backup);
        if (error.message().contains(QStringLiteral("Файл не изменён")))
            throw;
        throw DataError(QStringLiteral("Не удалось обновить файл «%1»: %2\nФайл не изменён.")
                                .arg(shown(fileName), error.message()),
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
    result.fromVersion = SchemaVersion::read(*db);
    result.toVersion = result.fromVersion;
    if (result.fromVersion > SchemaVersion::Current)
        throw DataError(SchemaVersion::newerMessage(name, result.fromVersion));
    if (result.fromVersion == SchemaVersion::Current)
        return result;
    requireVersionZeroTables(*db, name);
    db->beginWrite();
    try {
        runSteps(*db, result.fromVersion, day, fault, result);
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
    return result;
}

QString describe(const Result &result)
{
    if (result.fromVersion == result.toVersion)
        return QStringLiteral("Файл уже имеет версию данных %1: обновлять нечего.\n")
                .arg(result.toVersion);
    const QString copy = result.backupFile.isEmpty()
            ? QStringLiteral("Копия базы данных на сервере не делалась.\n")
            : QStringLiteral("Копия прежнего файла: %1\n").arg(shown(result.backupFile));
    return QStringLiteral("%1 обновлён%2 с версии данных %3 до версии %4.\n")
                   .arg(result.backupFile.isEmpty() ? QStringLiteral("База данных")
                                                    : QStringLiteral("Файл"),
                        result.backupFile.isEmpty() ? QStringLiteral("а") : QString())
                   .arg(result.fromVersion)
                   .arg(result.toVersion)
            + copy
            + (result.yearName.isEmpty()
                       ? QString()
                       : QStringLiteral("Строки учебного плана (%1) отнесены к учебному году "
                                        "%2.\n")
                                 .arg(result.rowsMoved)
                                 .arg(result.yearName));
}

} // namespace SchemaUpgrade
