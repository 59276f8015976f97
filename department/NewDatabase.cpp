#include "department/NewDatabase.h"

#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/AcademicYears.h"
#include "department/DemoData.h"
#include "files/SaveFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

DataError existsError(const QString &fileName)
{
    return DataError(QStringLiteral("Файл «%1» уже существует. Команда init не перезаписывает "
                                    "файлы: укажите другое имя или удалите этот файл.")
                             .arg(QDir::toNativeSeparators(fileName)));
}

// The new database is built under a name of its own in the target's folder and takes the
// target's name only once it is complete, so an interrupted init (a kill, a power cut) leaves at
// most that temporary file, never a half-written file under the name the program opens.
QString temporaryNameFor(const QFileInfo &target)
{
    return target.absoluteFilePath()
            + QStringLiteral(".init-%1")
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString reason(const QString &fileName, int errorCode)
{
    return QStringLiteral("Не удалось создать файл «%1»: %2")
            .arg(QDir::toNativeSeparators(fileName),
                 openForWritingErrorText(fileName, errorCode, QFileDevice::OpenError));
}

// Creates the temporary file exclusively and returns its name.
QString createTemporaryFile(const QString &fileName)
{
    const QFileInfo target(fileName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryNameFor(target);
        errno = 0;
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw DataError(reason(fileName, errno));
    }
    throw DataError(reason(fileName, EEXIST));
}

void removeTemporary(const QString &temporary)
{
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
}

// Gives the finished file its name, unless a file of that name appeared meanwhile: that one is
// kept and the call throws.
void moveIntoPlace(const QString &temporary, const QString &fileName)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    errno = 0;
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without renameat2's flags: a hard link refuses an existing name too.
        errno = 0;
        rc = ::link(from.constData(), to.constData());
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc != 0) {
        if (errno == EEXIST)
            throw existsError(fileName);
        throw DataError(reason(fileName, errno));
    }
    // The new name on disk too, not only the file's contents (SQLite synced those at COMMIT).
    const int folder = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

void createDatabaseFile(const QString &fileName, const DemoSizes *demo)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throw existsError(fileName);

    const QString temporary = createTemporaryFile(fileName);
    try {
        SqliteDatabase db;
        db.open(temporary, SqliteDatabase::OpenMode::Create);
        // The file is thrown away if anything fails, so its rollback journal can stay in memory:
        // a killed init then leaves no journal beside it.
        db.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString &statement : Schema::createStatements())
            db.exec(statement);
        // A new file starts in the current academic year, with the default norms.
        AcademicYears::add(db, AcademicYears::nameOf(QDate::currentDate()));
        if (demo)
            fillDemoData(db, *demo);
        db.exec(QStringLiteral("COMMIT"));
        db.close();
        moveIntoPlace(temporary, fileName);
    } catch (const DataError &error) {
        removeTemporary(temporary);
        // SQLite's own text for a full disk speaks of changes not saved.
        if ((error.sqliteCode() & 0xff) == SQLITE_FULL)
            throw DataError(reason(fileName, ENOSPC), error.sqliteCode());
        throw;
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
}

void createServerDatabase(const QString &connectionString, const DemoSizes *demo)
{
    const QString display = DatabaseLocation::server(connectionString).displayText();
    PostgresDatabase db;
    db.open(connectionString, display);
    {
        const auto encoding = db.prepare(QStringLiteral("SHOW server_encoding"));
        if (encoding->step() && encoding->text(0) != u"UTF8")
            throw DataError(QStringLiteral("База данных «%1» создана в кодировке %2, а программе "
                                           "нужна UTF8: создайте базу данных командой "
                                           "«createdb -E UTF8 …» и повторите команду.")
                                    .arg(display, encoding->text(0)));
    }
    QStringList present;
    for (const TableDecl &table : Schema::tables())
        if (!db.columnTypes(table.name).isEmpty())
            present.append(table.name);
    if (!present.isEmpty())
        throw DataError(QStringLiteral("В базе данных «%1» уже есть таблицы программы (%2). "
                                       "Команда init создаёт таблицы только в пустой базе "
                                       "данных: укажите другую базу данных.")
                                .arg(display, present.join(QStringLiteral(", "))));
    try {
        db.beginWrite();
        for (const QString &statement : Schema::createStatements(Database::Engine::PostgreSql))
            db.exec(statement);
        for (const QString &statement : Schema::roleStatements())
            db.exec(statement);
        // A new database starts in the current academic year, with the default norms.
        AcademicYears::add(db, AcademicYears::nameOf(QDate::currentDate()));
        if (demo) {
            fillDemoData(db, *demo);
            db.exec(Schema::identitySyncStatement());
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}
