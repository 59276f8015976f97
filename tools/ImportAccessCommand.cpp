/*
 * Takes the old and the new file name and the two options from the arguments, then carries an
 * Access database over into a new database file. Argument mistakes end through Cli::badArguments
 * before a file is touched, while a DataError from the import itself is printed and gives
 * Cli::Failure. AccessImport::run does the transfer: it gets the reader for the old file and a
 * callback that creates the new one.
 */
#include "tools/ImportAccessCommand.h"

#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/NewDatabase.h"
#include "importing/AccessImport.h"
#include "importing/IsolatedAccessReader.h"
#include "tools/Cli.h"

using namespace Qt::Literals::StringLiterals;

QString importAccessSynopsis()
{
    return u"  import-access СТАРЫЙ.mdb НОВЫЙ.mdb [--keep-dangling] [--year ГОД]\n"
           "      перенести данные из базы Microsoft Access прежней программы в новый файл\n"
           "      базы данных; старый файл не изменяется, новый не должен существовать\n"
           "      --keep-dangling  перенести как есть строки со ссылками на строки, которых нет\n"
           "      --year ГОД  учебный год строк учебного плана, например 2025/2026\n"
           "                  (по умолчанию текущий)\n"_s;
}

int runImportAccess(const QStringList &arguments)
{
    bool keepDangling = false;
    bool optionsEnded = false;
    QString year;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The first "--" ends the options: after it even "--year" or "-h" is a file name, and a
        // second "--" is one too.
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            Cli::printOut(u"Использование: orventa-cli\n"_s + importAccessSynopsis());
            return Cli::Success;
        } else if (!optionsEnded && argument == u"--keep-dangling") {
            keepDangling = true;
        } else if (!optionsEnded && (argument == u"--year" || argument.startsWith(u"--year="))) {
            if (!year.isEmpty())
                return Cli::badArguments(u"import-access: параметр --year указан дважды"_s);
            // Checked before ++i below, which would otherwise step past the end of the list when
            // --year comes last.
            if (argument == u"--year" && i + 1 >= arguments.size())
                return Cli::badArguments(u"import-access: после --year нужно значение"_s);
            // The prefix "--year=" has 7 characters, so "--year=2025/2026" gives "2025/2026". In
            // the other form ++i also keeps the loop from taking the value for a file name.
            year = argument == u"--year" ? arguments.at(++i) : argument.mid(7);
            if (const QString error = AcademicYears::nameError(year); !error.isEmpty())
                return Cli::badArguments(u"import-access: --year: "_s + error);
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            // A lone "-" has size 1 and so passes on as a file name.
            return Cli::badArguments(u"import-access: неизвестный параметр «%1»"_s.arg(argument));
        } else {
            files.append(argument);
        }
    }
    if (files.size() != 2)
        return Cli::badArguments(u"import-access: укажите старый и новый файлы"_s);
    if (files.at(0).isEmpty() || files.at(1).isEmpty())
        return Cli::badArguments(u"import-access: пустое имя файла"_s);
    const QString &oldFile = files.at(0);
    const QString &newFile = files.at(1);

    try {
        // The new file first: a run that cannot write its result reads nothing.
        AccessImport::checkNewFile(newFile);
        IsolatedAccessReader reader(oldFile, IsolatedAccessReader::installedHelper(),
                                    IsolatedAccessReader::Limits::fromEnvironment());
        AccessImport::Options options;
        options.keepDangling = keepDangling;
        options.year = year;
        const AccessImport::Result result
                = AccessImport::run(reader, oldFile, newFile, options, [](const QString &fileName) {
                      // The null second argument asks for no demonstration data; init passes its
                      // sizes there for --demo.
                      createDatabaseFile(fileName, nullptr);
                  });
        Cli::printOut(AccessImport::summary(result, newFile));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli import-access: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
