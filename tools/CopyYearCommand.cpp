/*
 * Copies a study plan from one academic year to another within a single database, driven by
 * command-line arguments. Arguments are parsed and checked against each other before the database
 * is opened, so a malformed call never reaches it. The choices gather in one options object; when
 * groups are to move, a map from group id to next year's name is added from the proposals and the
 * user's corrections. The finished options go to AcademicYears::copy, whose result is printed,
 * while a DataError from the database part becomes a message and a Failure status.
 */
#include "tools/CopyYearCommand.h"

#include "data/datasets/Connection.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"
#include "department/AcademicYears.h"
#include "department/NextYearGroups.h"
#include "tools/Cli.h"

using namespace Qt::Literals::StringLiterals;

QString copyYearSynopsis()
{
    // Adjacent literals join into one, so the u prefix of the first and the _s suffix of the last
    // cover the whole text.
    return u"  copy-year ИЗ В [--add] [--shift-semesters] [--move-groups [--group "
           u"СТАРАЯ=НОВАЯ]...\n"
           "            [--create-groups]] [--database ФАЙЛ|URI]\n"
           "      скопировать учебный план года ИЗ в год В, например 2026/2027 2027/2028;\n"
           "      год В создаётся, если его нет; год, в котором уже есть строки, не\n"
           "      изменяется, если не указан --add (добавить строки к ним); строки, у\n"
           "      которых группы или преподавателя больше нет, копируются с прежними\n"
           "      кодами и отмечаются для проверки;\n"
           "      --shift-semesters: семестры на 2 больше, строки после последнего семестра\n"
           "      специальности (удвоенного старшего курса её групп) не копируются;\n"
           "      --move-groups: каждая группа — в группу следующего курса (первая цифра\n"
           "      после дефиса на 1 больше: ХМ-11 -> ХМ-21; группы последнего курса и\n"
           "      названия не по правилу остаются), --group задаёт группу иначе;\n"
           "      строки, группы которых нет, отмечаются для проверки, а с --create-groups\n"
           "      группа создаётся в той же специальности с тем же числом студентов\n"_s;
}

int runCopyYear(const QStringList &arguments)
{
    QStringList years;
    AcademicYears::CopyOptions options;
    // An alias into options: setting add is what passes --add on to the copy.
    bool &add = options.addToRows;
    bool moveGroups = false;
    // A repeated old name replaces the earlier entry, so the last --group for it wins.
    QHash<QString, QString> corrections; // group name -> its group of next year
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
        } else if (argument == u"--shift-semesters") {
            options.shiftSemesters = true;
        } else if (argument == u"--move-groups") {
            moveGroups = true;
        } else if (argument == u"--create-groups") {
            options.createGroups = true;
        } else if (argument == u"--group" || argument.startsWith(u"--group=")) {
            // Checked before ++i below, which would otherwise read past the end of the list.
            if (argument == u"--group" && i + 1 >= arguments.size())
                return Cli::badArguments(u"copy-year: после --group нужно значение"_s);
            // Both spellings end in the same value: "--group=ХМ-11=ХМ-22" loses its 8-character
            // prefix and leaves "ХМ-11=ХМ-22", which splits at index 5, its first equals sign.
            const QString value = argument == u"--group" ? arguments.at(++i) : argument.mid(8);
            const qsizetype equals = value.indexOf(u'=');
            // Covers a missing equals sign (-1), one in first place (0) and an old name of spaces.
            // An empty new name is accepted and means the group stays as it is.
            if (equals <= 0 || value.left(equals).trimmed().isEmpty())
                return Cli::badArguments(
                        u"copy-year: --group указывается как СТАРАЯ=НОВАЯ, а не «%1»"_s.arg(value));
            corrections.insert(value.left(equals).trimmed(), value.mid(equals + 1).trimmed());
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
            // Tested after the known options, so whatever is left without a leading dash counts as
            // a year.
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
    // Possible only after the loop, since --move-groups may come later than the options that
    // depend on it.
    if (!moveGroups && (options.createGroups || !corrections.isEmpty()))
        return Cli::badArguments(
                u"copy-year: --create-groups и --group действуют только с --move-groups"_s);

    try {
        Connection connection;
        connection.setLocation(DatabaseLocation::parse(database));
        connection.open();
        Database &db = connection.database();
        // Moving groups needs these limits for the proposals even when the semesters are not
        // shifted.
        if (options.shiftSemesters || moveGroups)
            options.lastSemesters = NextYearGroups::lastSemesters(db);
        if (moveGroups) {
            const std::optional<AcademicYear> from = AcademicYears::find(db, years.at(0));
            // A source year that is not found gives no proposals, so any --group is then reported
            // as unknown below.
            const QList<NextYearGroups::Proposal> groups = from
                    ? NextYearGroups::propose(db, from->id, options.lastSemesters)
                    : QList<NextYearGroups::Proposal>();
            QString plan;
            QStringList offRule;
            for (const NextYearGroups::Proposal &group : groups) {
                // A correction takes precedence over the proposed target.
                const QString target = corrections.value(group.name, group.target);
                // Used corrections are taken out, so what remains after the loop names groups
                // absent from the source year's plan.
                corrections.remove(group.name);
                // An empty target or the group's own name means no move, and no entry is made in
                // the map. Such a group is listed as off the rule only if it has no course;
                // otherwise it appears in neither list.
                if (!target.isEmpty() && target != group.name) {
                    options.groupNames.insert(group.groupId, target);
                    plan += u"  %1 -> %2\n"_s.arg(group.name, target);
                } else if (!group.course) {
                    offRule.append(group.name);
                }
            }
            if (!corrections.isEmpty()) {
                QStringList unknown = corrections.keys();
                // Hash keys come in no fixed order; sorting keeps the message the same from run to
                // run.
                unknown.sort();
                Cli::printError(u"orventa-cli copy-year: в учебном плане %1 нет групп: %2\n"_s.arg(
                        years.at(0), unknown.join(u", "_s)));
                // Leaves before the copy is called, so a mistyped group name does not result in a
                // partly corrected plan.
                return Cli::Failure;
            }
            Cli::printOut(u"Группы следующего года:\n"_s + plan);
            if (!offRule.isEmpty())
                Cli::printOut(u"Названия не по правилу остаются как есть: %1\n"_s.arg(
                        offRule.join(u", "_s)));
        }
        // The limits may have been loaded just for the proposals; without --shift-semesters the
        // copy must not receive them.
        if (!options.shiftSemesters)
            options.lastSemesters.clear();
        const AcademicYears::CopyResult result
                = AcademicYears::copy(db, years.at(0), years.at(1), options);
        Cli::printOut(AcademicYears::describe(result));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli copy-year: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
