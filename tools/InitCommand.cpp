/*
 * Creates a new database, either a file or the program's tables in a server database, optionally
 * filled with demonstration data. The arguments are reduced to one DatabaseLocation, whose kind
 * decides which creation function is called and how the result is reported. The report is put
 * together only after creation has succeeded; a DataError is printed instead and gives
 * Cli::Failure.
 */
#include "tools/InitCommand.h"

#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "tools/Cli.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Used when neither a file nor --database is given; a relative name, so the file lands in the
// current directory.
const QString DefaultFileName = QStringLiteral("DataBase.mdb");

} // namespace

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
            // The value must be the next argument and not empty; an empty one would look below as
            // if --database had not been given. The form "--database=FILE" is not known here and
            // is refused as an unknown option.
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
            return Cli::badArguments(
                    QStringLiteral("init: неизвестный параметр «%1»").arg(argument));
        } else {
            // Takes plain names, a lone "-" and everything after "--".
            files.append(argument);
        }
    }
    // The file and --database name the same thing, so they are counted together: one file plus
    // --database makes 2 and is refused, as are two files. A count of 0 is fine and leads to the
    // default name.
    if (files.size() + (database.isEmpty() ? 0 : 1) > 1)
        return Cli::badArguments(QStringLiteral("init: укажите не больше одного файла"));
    // Only the --database value is parsed as a possible server address; a plain argument is taken
    // as a file name whatever it looks like.
    const DatabaseLocation location = !database.isEmpty()
            ? DatabaseLocation::parse(database)
            : DatabaseLocation::file(files.isEmpty() ? DefaultFileName : files.first());
    // Catches "init ''", where one file is counted but its name is empty.
    if (location.isEmpty())
        return Cli::badArguments(QStringLiteral("init: пустое имя файла"));

    // The default sizes serve twice: their address is passed on only with --demo, a null pointer
    // meaning no demonstration data, and the report prints the same numbers.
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

    // The three texts go into one arg call, which replaces the markers in a single pass, so a "%2"
    // inside the location's text is left alone. For a file the absolute path is shown, which tells
    // the user where a relative name ended up.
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
