/*
 * Reads the program's arguments in two independent steps. asksForTextOnly() looks at the raw argv
 * and needs no Qt application; parse() gives the whole list to QCommandLineParser, which ends the
 * process itself for help, version and wrong options. A CommandLine that is returned therefore
 * holds one database name or none.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

bool CommandLine::asksForTextOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // After "--" everything is a file name: in "orventa -- --help" no help is asked for.
        if (argument == "--")
            return false;
        if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all"
            || argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Подсистема \"Орвента\": справочники кафедры, личные карточки преподавателей, "
            "учебный план с расчетом учебной нагрузки и отчеты.\n\n"
            "Без ФАЙЛА программа открывает файл базы данных, с которым работала в прошлый раз, "
            "а если его нет — DataBase.mdb в текущей папке. Когда нет ни того, ни другого, она "
            "предлагает открыть другой файл или создать новый.\n\n"
            "Вместо ФАЙЛА можно указать базу данных на сервере PostgreSQL: "
            "postgresql://сервер/база или \"host=сервер dbname=база\". Пароль программа берёт "
            "из ~/.pgpass или PGPASSWORD, а если его там нет, спрашивает."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"),
                                 QStringLiteral("файл базы данных (или база данных на сервере)"),
                                 QStringLiteral("[ФАЙЛ]"));
    parser.process(arguments); // --help, --version and wrong options end the process here

    const QStringList files = parser.positionalArguments();
    // An unquoted name with a blank, such as my base.mdb, arrives as two arguments and is refused
    // here with the count 2.
    if (files.size() > 1) {
        std::fprintf(stderr, "%s: укажите не больше одного файла базы данных (указано: %d).\n",
                     qPrintable(QCoreApplication::applicationName()), int(files.size()));
        std::exit(EXIT_FAILURE);
    }
    CommandLine result;
    // The name is passed on as typed; whether it exists or names a server is not examined here.
    if (!files.isEmpty())
        result.databaseFile = files.first();
    return result;
}
