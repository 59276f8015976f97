/*
 * Chooses the database to try first and then loops until one opens or the answer is empty. The
 * opening, the start dialog and the conversion come in as functions, so the code here decides only
 * the order of attempts and how a DataError is reported.
 */
#include "app/Startup.h"

#include "common/Messages.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"

#include <QFileInfo>

namespace Startup {

QString firstDatabase(const QString &argument, const QString &remembered)
{
    // Returned unchecked: a wrong name fails in openDatabase() with its message instead of another
    // database opening silently.
    if (!argument.isEmpty())
        return argument;
    // A server cannot be looked at before connecting: it is tried.
    if (!remembered.isEmpty()
        && (DatabaseLocation::parse(remembered).isServer() || QFileInfo::exists(remembered)))
        return remembered;
    const QString inCurrentFolder = QString::fromUtf16(DefaultDatabase);
    if (QFileInfo::exists(inCurrentFolder))
        return inCurrentFolder;
    return {};
}

QString openDatabase(const QString &first, bool interactive, const OpenAttempt &open,
                     const AskForFile &ask, const ConvertFile &convert)
{
    QString file = first;
    if (file.isEmpty()) {
        if (!interactive)
            file = QString::fromUtf16(DefaultDatabase); // fails with the message of today
        else
            file = ask();
    }
    while (!file.isEmpty()) {
        if (interactive && convert) {
            // May name another file, which is then the one opened and returned. Empty goes back to
            // the dialog, whose own empty answer ends the loop.
            const QString converted = convert(file);
            if (converted.isEmpty()) {
                file = ask();
                continue;
            }
            file = converted;
        }
        try {
            open(file);
            return file;
        } catch (const DataError &error) {
            if (!interactive) {
                Messages::fatalError(error.message());
                return {};
            }
            Messages::platformError(nullptr, error.message());
        }
        file = ask();
    }
    return {};
}

} // namespace Startup
