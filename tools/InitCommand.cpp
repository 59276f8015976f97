#include "tools/InitCommand.h"

#include "data/DataError.h"
#include "data/Schema.h"
#include "data/Sqlite.h"
#include "tools/Cli.h"
#include "tools/DemoData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString DefaultFileName = QStringLiteral("DataBase.mdb");

DataError existsError(const QString &fileName)
{
    return DataError(QStringLiteral("Файл «%1» уже существует. Команда init не перезаписывает "
                                    "файлы: укажите другое имя или удалите этот файл.")
                             .arg(QDir::toNativeSeparators(fileName)));
}

void removeHalfWritten(const QString &fileName)
{
    QFile::remove(fileName);
    QFile::remove(fileName + QStringLiteral("-journal"));
    QFile::remove(fileName + QStringLiteral("-wal"));
    QFile::remove(fileName + QStringLiteral("-shm"));
}

} // namespace

void createDatabaseFile(const QString &fileName, const DemoSizes *demo)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throw existsError(fileName);

    // Creating the file ourselves, exclusively, settles the race with another process that
    // creates it at the same moment: only one of them gets to write it.
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(fileName))
                throw existsError(fileName);
            throw DataError(QStringLiteral("Не удалось создать файл «%1»: %2")
                                    .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        }
    }

    try {
        SqliteDatabase db;
        db.open(fileName, SqliteDatabase::OpenMode::Create);
        db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString &statement : Schema::createStatements())
            db.exec(statement);
        if (demo)
            fillDemoData(db, *demo);
        db.exec(QStringLiteral("COMMIT"));
        db.close();
    } catch (...) {
        removeHalfWritten(fileName);
        throw;
    }
}

QString initSynopsis()
{
    return QStringLiteral(
            "  init [--demo] [ФАЙЛ]\n"
            "      создать новую базу данных (по умолчанию DataBase.mdb в текущем каталоге);\n"
            "      существующий файл не перезаписывается\n"
            "      --demo  заполнить её демонстрационными данными\n");
}

int runInit(const QStringList &arguments)
{
    bool demo = false;
    bool optionsEnded = false;
    QStringList files;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            Cli::printOut(QStringLiteral("Использование: orventa-cli\n") + initSynopsis());
            return Cli::Success;
        } else if (!optionsEnded && argument == u"--demo") {
            demo = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            return Cli::badArguments(
                    QStringLiteral("init: неизвестный параметр «%1»").arg(argument));
        } else {
            files.append(argument);
        }
    }
    if (files.size() > 1)
        return Cli::badArguments(QStringLiteral("init: укажите не больше одного файла"));
    const QString fileName = files.isEmpty() ? DefaultFileName : files.first();
    if (fileName.isEmpty())
        return Cli::badArguments(QStringLiteral("init: пустое имя файла"));

    const DemoSizes sizes;
    try {
        createDatabaseFile(fileName, demo ? &sizes : nullptr);
    } catch (const DataError &error) {
        Cli::printError(QStringLiteral("orventa-cli init: ") + error.message() + u'\n');
        return Cli::Failure;
    }

    QString report = QStringLiteral("Создана база данных %1\n")
                             .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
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
