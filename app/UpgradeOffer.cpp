/*
 * Reads the schema version of a database and, when it is older than the program's, asks before
 * upgrading it. A plain return lets the caller go on to open the database; a DataError stops it,
 * which Workspace::build() relies on by calling this before it creates the window and the data
 * module.
 */
#include "app/UpgradeOffer.h"

#include "common/Messages.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/SchemaUpgrade.h"

#include <QDate>
#include <QDir>

namespace UpgradeOffer {

void upgradeIfAgreed(const QString &fileName, QWidget *owner)
{
    const DatabaseLocation location = DatabaseLocation::parse(fileName);
    int version = SchemaVersion::Current;
    try {
        version = SchemaUpgrade::version(location);
    } catch (const DataError &) {
        return; // opening it says what is wrong with it
    }
    // A version above Current passes as well, without a question.
    if (version >= SchemaVersion::Current)
        return;
    // For a server, the text without the password goes into the messages.
    const QString shown
            = location.isServer() ? location.displayText() : QDir::toNativeSeparators(fileName);
    if (!Messages::confirm(
                owner,
                QStringLiteral("Файл базы данных «%1» записан прежней версией "
                               "программы.\n\n%2\n\nОбновить файл сейчас?")
                        .arg(shown,
                             SchemaUpgrade::describeUpgrade(version, QDate::currentDate(),
                                                            location.isServer()))))
        throw DataError(QStringLiteral("Файл «%1» не открыт: он записан прежней версией "
                                       "программы и не обновлён. Его можно обновить позже, "
                                       "открыв снова, или командой «orventa-cli upgrade %1».")
                                .arg(shown));
    // A DataError from here passes to the caller, so the closing message appears only after an
    // upgrade that returned.
    const SchemaUpgrade::Result result = SchemaUpgrade::upgrade(location);
    Messages::information(owner, SchemaUpgrade::describe(result).trimmed());
}

} // namespace UpgradeOffer
