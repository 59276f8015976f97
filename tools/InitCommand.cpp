/*
 * Carries out the init command, which creates the program's tables in a new SQLite file or in an
 * empty PostgreSQL database. A file is built under a temporary name, committed, closed and only
 * then moved to its real name; on a server one transaction plays that part, so a failure rolls
 * back the tables and roles together. Both ways run the schema's statements first, then add the
 * current academic year, then the optional demo rows, which need the tables and go into that year.
 * runInit reads the arguments, chooses between the two and reports the result.
 */
#include "tools/InitCommand.h"

#include "data/AcademicYears.h"
#include "data/DataError.h"
#include "data/DatabaseLocation.h"
#include "data/Postgres.h"
#include "data/Schema.h"
#include "data/Sqlite.h"
#include "files/SaveFile.h"
#include "tools/Cli.h"
#include "tools/DemoData.h"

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

const QString DefaultFileName = QStringLiteral("DataBase.mdb");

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
    // The random number is padded to eight hexadecimal digits: 0x1a2b gives
    // "DataBase.mdb.init-00001a2b". Staying in the target's folder matters, because neither a
    // rename nor a hard link can cross file systems.
    return target.absoluteFilePath()
            + QStringLiteral(".init-%1")
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Takes the error code as an argument, so callers pass errno on at once, before another call can
// change it.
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
    // Only a name already taken is worth another try with a new random number. Other errors, such
    // as a folder without write permission, would repeat and are thrown at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryNameFor(target);
        errno = 0;
        // O_EXCL makes the call fail on an existing name instead of opening that file, so the name
        // belongs to this run alone. The mode 0666 is narrowed by the user's umask.
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // The file stays behind empty, which SQLite accepts as a new database when it is
            // opened by name.
            return name;
        }
        if (errno != EEXIST)
            throw DataError(reason(fileName, errno));
    }
    throw DataError(reason(fileName, EEXIST));
}

// Also tries the name SQLite gives a rollback journal on disk. A file that is not there only makes
// remove() return false, so this can be called at any stage of the build.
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
    // RENAME_NOREPLACE joins the check for an existing name and the rename in one step. A separate
    // check would leave a gap in which another process could create the file and lose it to the
    // rename.
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without renameat2's flags: a hard link refuses an existing name too.
        errno = 0;
        rc = ::link(from.constData(), to.constData());
        // Until this call the file has both names; dropping the temporary one completes the move
        // without copying data.
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc != 0) {
        // Both the rename and the link report a taken name as EEXIST, so the user gets the same
        // message as from the early check in createDatabaseFile.
        if (errno == EEXIST)
            throw existsError(fileName);
        throw DataError(reason(fileName, errno));
    }
    // The new name on disk too, not only the file's contents (SQLite synced those at COMMIT).
    const int folder = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no error: the file already has its name, and throwing here
    // would report a failure for a finished database.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

void createDatabaseFile(const QString &fileName, const DemoSizes *demo)
{
    const QFileInfo info(fileName);
    // exists() follows symbolic links and is false for one whose target is missing, so links are
    // tested separately. This check saves building a database in vain; moveIntoPlace makes the
    // final decision.
    if (info.exists() || info.isSymLink())
        throw existsError(fileName);

    const QString temporary = createTemporaryFile(fileName);
    try {
        // Declared inside the try block, so when something throws, the connection is destroyed
        // before the handlers below remove its file.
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
        // Closed before the move, so that no connection is still using the file under its
        // temporary name when that name disappears.
        db.close();
        moveIntoPlace(temporary, fileName);
    } catch (const DataError &error) {
        // The mask below keeps the primary result code, which SQLite holds in the low byte of an
        // extended one: 778 (0x30A, a write error) gives 10, SQLITE_IOERR. Any form of SQLITE_FULL
        // is thus recognised and reworded as a full disk.
        removeTemporary(temporary);
        // SQLite's own text for a full disk speaks of changes not saved.
        if ((error.sqliteCode() & 0xff) == SQLITE_FULL)
            throw DataError(reason(fileName, ENOSPC), error.sqliteCode());
        throw;
    } catch (...) {
        // Exceptions of other types, such as std::bad_alloc, must not leave the temporary file
        // behind either.
        removeTemporary(temporary);
        throw;
    }
}

void createServerDatabase(const QString &connectionString, const DemoSizes *demo)
{
    // The messages below name the database by this text, not by the connection string itself.
    const QString display = DatabaseLocation::server(connectionString).displayText();
    PostgresDatabase db;
    db.open(connectionString, display);
    {
        // The inner block destroys the statement before the work on the tables starts.
        const auto encoding = db.prepare(QStringLiteral("SHOW server_encoding"));
        if (encoding->step() && encoding->text(0) != u"UTF8")
            throw DataError(QStringLiteral("База данных «%1» создана в кодировке %2, а программе "
                                           "нужна UTF8: создайте базу данных командой "
                                           "«createdb -E UTF8 …» и повторите команду.")
                                    .arg(display, encoding->text(0)));
    }
    // A table counts as present when it has columns. The names are all collected before the
    // refusal, so the message lists each table found and not just the first. Nothing has been
    // written by then.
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
        // PostgreSQL can roll back CREATE TABLE and CREATE ROLE like ordinary writes, which is why
        // one transaction is enough here and no temporary database is needed.
        for (const QString &statement : Schema::createStatements(Database::Engine::PostgreSql))
            db.exec(statement);
        for (const QString &statement : Schema::roleStatements())
            db.exec(statement);
        // A new database starts in the current academic year, with the default norms.
        AcademicYears::add(db, AcademicYears::nameOf(QDate::currentDate()));
        if (demo) {
            fillDemoData(db, *demo);
            // Comes after the inserts, because a PostgreSQL identity column does not advance for
            // keys that are inserted explicitly.
            db.exec(Schema::identitySyncStatement());
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

QString initSynopsis()
{
    return QStringLiteral(
            "  init [--demo] [ФАЙЛ]\n"
            "      создать новую базу данных (по умолчанию DataBase.mdb в текущем каталоге);\n"
            "      существующий файл не перезаписывается\n"
            "  init --database ФАЙЛ|URI [--demo]\n"
            "      то же для файла или для пустой базы данных на сервере PostgreSQL\n"
            "      (postgresql://сервер/база или «host=… dbname=…»): таблицы программы\n"
            "      и роли orventa_editor (изменение данных) и orventa_reader (только\n"
            "      чтение); база данных с таблицами программы не изменяется\n"
            "      --demo  заполнить её демонстрационными данными\n");
}

int runInit(const QStringList &arguments)
{
    bool demo = false;
    bool optionsEnded = false;
    QStringList files;
    QString database;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == u"--database") {
            // An empty value is refused here, because further down an empty database text means
            // that the parameter was not given.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return Cli::badArguments(
                        QStringLiteral("init: после --database укажите файл или адрес базы "
                                       "данных на сервере"));
            database = arguments.at(++i);
        } else if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            Cli::printOut(QStringLiteral("Использование: orventa-cli\n") + initSynopsis());
            return Cli::Success;
        } else if (!optionsEnded && argument == u"--demo") {
            demo = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            // A lone "-" counts as a file name, and after "--" so does any text: "init -- -x.mdb"
            // creates "-x.mdb".
            return Cli::badArguments(
                    QStringLiteral("init: неизвестный параметр «%1»").arg(argument));
        } else {
            files.append(argument);
        }
    }
    // The --database value counts as one target beside the plain names: "init a.mdb --database
    // b.mdb" makes 1 + 1 = 2 and is refused. A sum of 0 is allowed and selects the default file.
    if (files.size() + (database.isEmpty() ? 0 : 1) > 1)
        return Cli::badArguments(QStringLiteral("init: укажите не больше одного файла"));
    // Only the --database value is parsed as a possible server address; a plain argument is taken
    // as a file name whatever it looks like.
    const DatabaseLocation location = !database.isEmpty()
            ? DatabaseLocation::parse(database)
            : DatabaseLocation::file(files.isEmpty() ? DefaultFileName : files.first());
    if (location.isEmpty())
        return Cli::badArguments(QStringLiteral("init: пустое имя файла"));

    // The same object sizes the demo data and fills the report below, so the two agree. The create
    // functions get its address only with --demo; null means no demo rows.
    const DemoSizes sizes;
    try {
        if (location.isServer())
            createServerDatabase(location.connectionString(), demo ? &sizes : nullptr);
        else
            createDatabaseFile(location.fileName(), demo ? &sizes : nullptr);
    } catch (const DataError &error) {
        Cli::printError(QStringLiteral("orventa-cli init: ") + error.message() + u'\n');
        return Cli::Failure;
    }

    QString report = location.isServer()
            ? QStringLiteral("Созданы таблицы программы в базе данных %1\n"
                             "Роли: %2 (изменение данных), %3 (только чтение)\n")
                      .arg(location.displayText(), QLatin1String(Schema::EditorRole),
                           QLatin1String(Schema::ReaderRole))
            : QStringLiteral("Создана база данных %1\n")
                      .arg(QDir::toNativeSeparators(
                              QFileInfo(location.fileName()).absoluteFilePath()));
    if (demo)
        report += QStringLiteral("Демонстрационные данные: факультетов %1, кафедр %2, "
                                 "специальностей %3, групп %4, дисциплин %5, преподавателей %6, "
                                 "строк учебного плана %7\n")
                          .arg(sizes.faculties)
                          .arg(sizes.departments)
                          .arg(sizes.specialties)
                          .arg(sizes.groups)
                          .arg(sizes.disciplines)
                          .arg(sizes.teachers)
                          .arg(sizes.curriculumRows);
    Cli::printOut(report);
    return Cli::Success;
}
