/*
 * Checks one database file for damage and, on request, rebuilds its indexes. Both commands pass
 * their arguments to one shared parser, which either yields a usable file name or has already
 * printed its text and set the exit status. Both then run the same integrity check inside a try
 * block, so a DataError ends as a message and a failure status. The repair goes further only when
 * that check reports damage.
 */
#include "tools/RepairCommand.h"

#include "data/engines/IntegrityCheck.h"
#include "data/sql/DataError.h"
#include "tools/Cli.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString checkSynopsis()
{
    return u"  check ФАЙЛ\n"
           "      полная проверка целостности файла базы данных (PRAGMA integrity_check);\n"
           "      код 1, если файл повреждён\n"_s;
}

QString repairSynopsis()
{
    return u"  repair ФАЙЛ\n"
           "      построить заново повреждённые индексы файла базы данных (REINDEX);\n"
           "      сначала рядом сохраняется копия ФАЙЛ.bak-damaged; другие повреждения\n"
           "      команда не исправляет\n"_s;
}

namespace {

// The one file the arguments name; empty after telling what is wrong (status in *status).
QString fileOf(const QString &command, const QString &synopsis, const QStringList &arguments,
               int *status)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // After the first bare "--" every argument counts as a file name, so "check -- -old.db"
        // reaches a file whose name begins with a dash.
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            Cli::printOut(u"Использование: orventa-cli\n"_s + synopsis);
            *status = Cli::Success;
            // Help also returns an empty name, but with status Success, so the caller stops and
            // exits with 0. Arguments after it are not looked at.
            return {};
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            *status = Cli::badArguments(u"%1: неизвестный параметр «%2»"_s.arg(command, argument));
            return {};
        } else {
            // A lone "-" lands here as a file name too, and so does an empty argument.
            files.append(argument);
        }
    }
    // An empty name must not get past this point, because the callers read an empty result as
    // "stop".
    if (files.size() != 1 || files.first().isEmpty()) {
        *status = Cli::badArguments(u"%1: укажите один файл базы данных"_s.arg(command));
        return {};
    }
    // isFile() is false for a folder as well, so a folder gets the same message as a missing file.
    if (!QFileInfo(files.first()).isFile()) {
        Cli::printError(u"orventa-cli %1: файла «%2» нет\n"_s.arg(
                command, QDir::toNativeSeparators(files.first())));
        *status = Cli::Failure;
        return {};
    }
    return files.first();
}

} // namespace

int runCheck(const QStringList &arguments)
{
    int status = Cli::Success;
    const QString fileName = fileOf(u"check"_s, checkSynopsis(), arguments, &status);
    if (fileName.isEmpty())
        return status;
    try {
        const IntegrityCheck::Report report = IntegrityCheck::check(fileName);
        if (report.damaged()) {
            Cli::printError(u"orventa-cli check: "_s
                            + IntegrityCheck::damageMessage(fileName, report) + u'\n');
            return Cli::Failure;
        }
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli check: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    Cli::printOut(u"Файл «%1» не повреждён.\n"_s.arg(QDir::toNativeSeparators(fileName)));
    return Cli::Success;
}

int runRepair(const QStringList &arguments)
{
    int status = Cli::Success;
    const QString fileName = fileOf(u"repair"_s, repairSynopsis(), arguments, &status);
    if (fileName.isEmpty())
        return status;
    try {
        const IntegrityCheck::Report report = IntegrityCheck::check(fileName);
        if (!report.damaged()) {
            Cli::printOut(u"Файл «%1» не повреждён: исправлять нечего.\n"_s.arg(
                    QDir::toNativeSeparators(fileName)));
            return Cli::Success;
        }
        // Told before the repair starts, so the damage found is on record even if repairIndexes()
        // throws.
        Cli::printOut(IntegrityCheck::damageMessage(fileName, report) + u'\n');
        // Failure comes as a DataError, so the lines below run only once the call has returned the
        // copy's path. The index names printed there come from the report taken before the repair.
        const QString copy = IntegrityCheck::repairIndexes(fileName);
        Cli::printOut(u"Индексы построены заново (%1), файл не повреждён.\nКопия файла до "
                      "исправления: %2\n"_s.arg(report.indexes.join(u", "_s),
                                                QDir::toNativeSeparators(copy)));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli repair: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
