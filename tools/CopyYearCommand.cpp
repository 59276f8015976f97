#include "tools/CopyYearCommand.h"

#include "data/datasets/Connection.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "tools/Cli.h"

using namespace Qt::Literals::StringLiterals;

QString copyYearSynopsis()
{
    return u"  copy-year ИЗ В [--add] [--database ФАЙЛ|URI]\n"
           "      скопировать учебный план года ИЗ в год В, например 2026/2027 2027/2028;\n"
           "      год В создаётся, если его нет; год, в котором уже есть строки, не\n"
           "      изменяется, если не указан --add (добавить строки к ним); строки, у\n"
           "      которых группы или преподавателя больше нет, копируются с прежними\n"
           "      кодами и отмечаются для проверки\n"_s;
}

int runCopyYear(const QStringList &arguments)
{
    QStringList years;
    bool add = false;
    QString database = u"DataBase.mdb"_s;
    bool databaseGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            Cli::printOut(u"Использование: orventa-cli\n"_s + copyYearSynopsis());
            return Cli::Success;
        }
        if (argument == u"--add") {
            add = true;
        } else if (argument == u"--database" || argument.startsWith(u"--database=")) {
            if (databaseGiven)
                return Cli::badArguments(u"copy-year: параметр --database указан дважды"_s);
            if (argument == u"--database" && i + 1 >= arguments.size())
                return Cli::badArguments(u"copy-year: после --database нужно значение"_s);
            database = argument == u"--database" ? arguments.at(++i) : argument.mid(11);
            databaseGiven = true;
            if (database.isEmpty())
                return Cli::badArguments(u"copy-year: пустое значение --database"_s);
        } else if (argument.startsWith(u'-')) {
            return Cli::badArguments(u"copy-year: неизвестный параметр «%1»"_s.arg(argument));
        } else {
            years.append(argument);
        }
    }
    if (years.size() != 2)
        return Cli::badArguments(u"copy-year: укажите два учебных года: из какого и в какой"_s);
    for (const QString &year : std::as_const(years))
        if (const QString error = AcademicYears::nameError(year); !error.isEmpty())
            return Cli::badArguments(u"copy-year: "_s + error);
    if (years.at(0) == years.at(1))
        return Cli::badArguments(u"copy-year: годы совпадают"_s);

    try {
        Connection connection;
        connection.setLocation(DatabaseLocation::parse(database));
        connection.open();
        const AcademicYears::CopyResult result
                = AcademicYears::copy(connection.database(), years.at(0), years.at(1), add);
        Cli::printOut(AcademicYears::describe(result));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli copy-year: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
