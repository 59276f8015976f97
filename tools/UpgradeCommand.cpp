/*
 * Brings one database, a file or one on a server, to the current schema version. The arguments are
 * reduced to a single location, its version is read, and an older one has its upgrade described
 * before the work begins. The upgrade itself and the wording of its outcome belong to
 * SchemaUpgrade; a DataError from any of these steps becomes a message and a failure status.
 */
#include "tools/UpgradeCommand.h"

#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/SchemaUpgrade.h"
#include "tools/Cli.h"

#include <QDate>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

QString upgradeSynopsis()
{
    return u"  upgrade ФАЙЛ|URI\n"
           "      обновить базу данных прежней версии программы до текущей версии\n"
           "      данных; прежний файл сохраняется рядом как ФАЙЛ.bak-ВЕРСИЯ (базу\n"
           "      данных на сервере сохраните заранее средствами сервера, pg_dump); при\n"
           "      любой ошибке база данных остаётся прежней; базу данных более новой\n"
           "      версии команда не изменяет\n"_s;
}

int runUpgrade(const QStringList &arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Only the first "--" ends the options; a second one is taken as a file name.
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            Cli::printOut(u"Использование: orventa-cli\n"_s + upgradeSynopsis());
            return Cli::Success;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            return Cli::badArguments(u"upgrade: неизвестный параметр «%1»"_s.arg(argument));
        } else {
            files.append(argument);
        }
    }
    if (files.size() != 1)
        return Cli::badArguments(u"upgrade: укажите один файл базы данных"_s);
    // Told apart from a wrong count: an argument of "" gives a list of one and passes the test
    // above.
    if (files.first().isEmpty())
        return Cli::badArguments(u"upgrade: пустое имя файла"_s);
    const QString &fileName = files.first();

    try {
        // Whether a file exists is not tested here, since the argument may equally be a server's
        // URI.
        const DatabaseLocation location = DatabaseLocation::parse(fileName);
        const int version = SchemaUpgrade::version(location);
        // The plan is printed only for an older version, and before anything is changed. With a
        // current or newer version nothing is printed here, yet upgrade() is still called and its
        // result or error gives the answer.
        if (version < SchemaVersion::Current)
            Cli::printOut(
                    u"%1\n%2\n"_s.arg(location.isServer() ? location.displayText()
                                                          : QDir::toNativeSeparators(fileName),
                                      SchemaUpgrade::describeUpgrade(version, QDate::currentDate(),
                                                                     location.isServer())));
        const SchemaUpgrade::Result result = SchemaUpgrade::upgrade(location);
        Cli::printOut(SchemaUpgrade::describe(result));
    } catch (const DataError &error) {
        Cli::printError(u"orventa-cli upgrade: "_s + error.message() + u'\n');
        return Cli::Failure;
    }
    return Cli::Success;
}
