/*
 * Turns a working plan file and a list of group names into curriculum rows of one academic year.
 * parseOptions fills Options; runImportPlan then reads the plan, opens the database, resolves the
 * group names to keys, settles the year and packs it all into a PlanImport::Request. The same
 * request goes first to preview, whose description is printed, and then, unless --dry-run was
 * given, to run, which does the writing. A DataError from any of these steps is printed and ends
 * the command with Cli::Failure.
 */
#include "tools/ImportPlanCommand.h"

#include "data/datasets/Connection.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "importing/PlanFile.h"
#include "importing/PlanImport.h"
#include "tools/Cli.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// What parseOptions has understood from the command line. Empty semesters or disciplines mean that
// the option was not given, since parseOptions refuses a value that leaves the list empty; file
// and groups are non-empty once it has succeeded.
struct Options
{
    QString file;
    QStringList groups;
    QString year; // empty: the current one
    QList<int> semesters;
    QStringList disciplines;
    bool dryRun = false;
    QString database = u"DataBase.mdb"_s;
};

int bad(const QString &text)
{
    return Cli::badArguments(u"import-plan: "_s + text);
}

// Splits at commas, trims each item and drops the blank ones: "ОГСЭ.01, ,ЕН.02," gives two codes.
// A value of commas alone gives an empty list, which the callers have to check for.
QStringList listOf(const QString &value)
{
    QStringList items;
    for (const QString &item : value.split(u','))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

// Returns an empty text or what is wrong with the arguments.
QString parseOptions(const QStringList &arguments, Options &options)
{
    // Holds the options with a value met so far, so that a second one is refused instead of
    // replacing the first. --dry-run is not recorded and may be repeated.
    QStringList seen;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        Cli::Argument argument = Cli::splitArgument(arguments.at(i));
        const QString &name = argument.name;
        if (!optionsEnded && name == u"--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a file name, and so does everything after "--". Only one file is
        // accepted.
        if (optionsEnded || !name.startsWith(u'-') || name.size() == 1) {
            if (!options.file.isEmpty())
                return u"лишний аргумент «%1»: укажите один файл плана"_s.arg(name);
            if (name.isEmpty())
                return u"пустое имя файла"_s;
            options.file = name;
            continue;
        }
        // "--dry-run=1" does not match here and is refused below as an unknown option.
        if (name == u"--dry-run" && !argument.hasValue) {
            options.dryRun = true;
            continue;
        }
        static const QStringList valued{u"--groups"_s, u"--year"_s, u"--semesters"_s,
                                        u"--disciplines"_s, u"--database"_s};
        if (!valued.contains(name))
            return u"неизвестный параметр «%1»"_s.arg(name);
        if (seen.contains(name))
            return u"параметр %1 указан дважды"_s.arg(name);
        seen << name;
        if (const QString error = Cli::takeValue(arguments, i, argument); !error.isEmpty())
            return error;
        const QString &value = argument.value;
        if (name == u"--groups") {
            options.groups = listOf(value);
        } else if (name == u"--year") {
            if (const QString error = AcademicYears::nameError(value); !error.isEmpty())
                return u"--year: "_s + error;
            options.year = value;
        } else if (name == u"--semesters") {
            // Semesters are whole numbers from 1 up, and repeats are dropped: "1,2,2" gives 1 and
            // 2, while "0" or "1-2" is refused.
            for (const QString &item : listOf(value)) {
                bool ok = false;
                const int semester = item.toInt(&ok);
                if (!ok || semester < 1)
                    return u"--semesters: «%1» — не номер семестра"_s.arg(item);
                if (!options.semesters.contains(semester))
                    options.semesters.append(semester);
            }
            // A value such as "," must not get through: an empty list stands for all semesters, so
            // the import would be wider than the user asked for.
            if (options.semesters.isEmpty())
                return u"--semesters: не указано ни одного семестра"_s;
        } else if (name == u"--disciplines") {
            options.disciplines = listOf(value);
            if (options.disciplines.isEmpty())
                return u"--disciplines: не указано ни одного кода"_s;
        } else {
            options.database = value;
        }
    }
    if (options.file.isEmpty())
        return u"укажите файл плана (.plx)"_s;
    // Covers both a missing --groups and one that holds only commas, because listOf gives an empty
    // list for the latter.
    if (options.groups.isEmpty())
        return u"укажите группы: --groups ГРУППА[,ГРУППА…]"_s;
    return {};
}

// The keys of the named groups; DataError naming a group that is not there or not one.
QList<qint64> groupKeys(Database &db, const QStringList &names)
{
    // Prepared once and run again for each name with a new binding.
    const std::unique_ptr<Query> query
            = db.prepare(u"SELECT ID_grupi FROM Grups WHERE Name_grupi = :name"_s);
    QList<qint64> keys;
    for (const QString &name : names) {
        query->bind(u"name"_s, name);
        QList<qint64> found;
        // Reads all the matching rows, not just the first, since the number found decides between
        // the two errors below and a usable key.
        while (query->step())
            found.append(query->int64(0));
        // Ends this run of the query before the next name is bound.
        query->reset();
        if (found.isEmpty())
            throw DataError(u"Группы «%1» нет в базе."_s.arg(name));
        if (found.size() > 1)
            throw DataError(u"Групп с названием «%1» в базе несколько (%2): переименуйте их, "
                            u"чтобы названия не совпадали."_s.arg(name)
                                    .arg(found.size()));
        // Keys come out in the order of the names. No matching row or two of them throws, so that
        // rows are not made for a group picked by chance.
        keys.append(found.first());
    }
    return keys;
}

} // namespace

QString importPlanSynopsis()
{
    return u"  import-plan ФАЙЛ.plx --groups ГРУППЫ [--year ГОД] [--semesters 1,2]\n"
           "              [--disciplines КОДЫ] [--dry-run] [--database ФАЙЛ|URI]\n"
           "      сделать строки учебного плана по рабочему учебному плану (.plx): для\n"
           "      каждой дисциплины и каждого семестра с часами — строку без преподавателя\n"
           "      для групп (через запятую, по названиям; несколько — поток); сначала\n"
           "      печатает, что будет сделано, затем делает всё в одной транзакции\n"
           "      --year ГОД  учебный год строк (по умолчанию текущий; создаётся, если его нет)\n"
           "      --semesters  только эти семестры (по умолчанию все)\n"
           "      --disciplines  только дисциплины с этими кодами, например ОГСЭ.01,ЕН.02\n"
           "                     (по умолчанию все, или дисциплины кафедры базы, если план\n"
           "                     закрепляет дисциплины за кафедрами)\n"
           "      --dry-run  только напечатать, ничего не записывать\n"_s;
}

int runImportPlan(const QStringList &arguments)
{
    // Help is recognised only as the sole argument; next to others, "--help" is refused by
    // parseOptions as an unknown option.
    if (arguments.size() == 1 && (arguments.first() == u"--help" || arguments.first() == u"-h")) {
        Cli::printOut(u"Использование: orventa-cli\n"_s + importPlanSynopsis());
        return Cli::Success;
    }
    Options options;
    if (const QString error = parseOptions(arguments, options); !error.isEmpty())
        return bad(error);

    try {
        // The file first: a plan that cannot be read opens no database.
        const PlanFile::Plan plan = PlanFile::read(options.file);
        Connection connection;
        connection.setLocation(DatabaseLocation::parse(options.database));
        connection.open();
        Database &db = connection.database();
        PlanImport::Request request;
        request.groups = groupKeys(db, options.groups);
        request.year = options.year;
        // Without --year the request takes the year that AcademicYears::current finds in the
        // database's list for today. If it finds none, the name is worked out from today's date,
        // so the request has a year in either case.
        if (request.year.isEmpty()) {
            const std::optional<AcademicYear> current
                    = AcademicYears::current(AcademicYears::list(db), QDate::currentDate());
            request.year = current ? current->name : AcademicYears::nameOf(QDate::currentDate());
        }
        request.semesters = options.semesters;
        request.disciplineCodes = options.disciplines;
        // Preview comes before the write, and its text is printed at once, so the user sees what
        // is intended even if the run then fails.
        const PlanImport::Preview preview = PlanImport::preview(db, plan, request);
        Cli::printOut(PlanImport::describe(preview));
        // Has to stay ahead of PlanImport::run: this return is what keeps a dry run from writing.
        if (options.dryRun) {
            Cli::printOut(u"Ничего не записано (--dry-run).\n"_s);
            return Cli::Success;
        }
        // The run is given the plan and the request, not the preview, and returns its own account
        // of what was made; that one is reported below.
        const PlanImport::Preview made = PlanImport::run(db, plan, request);
        Cli::printOut(PlanImport::describeMade(made));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli import-plan: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
