/*
 * Turns the user's choice in a file dialog into a database path, with an empty string when there
 * is none. Both dialogs begin in the folder that startFolder derives from the settings, which are
 * only read here. Creating runs as a chain of name, extension, existence check and creator, and
 * whichever step fails ends it.
 */
#include "app/DatabaseFiles.h"

#include "common/Messages.h"
#include "common/Settings.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString OpenFilter = QStringLiteral("Базы данных (*.mdb *.db *.sqlite);;Все файлы (*)");
const QString NewFilter = QStringLiteral("Базы данных (*.mdb)");

} // namespace

DatabaseFiles::DatabaseFiles(Settings &settings, Creator creator)
    : m_settings(settings), m_creator(std::move(creator))
{ }

QString DatabaseFiles::startFolder() const
{
    const QString database = m_settings.lastDatabase();
    // A server database has no folder: the current one then.
    const QFileInfo last(DatabaseLocation::parse(database).isServer() ? QString() : database);
    // Only the folder has to exist, so a deleted database still leads the dialogs to where it was.
    // An empty path, from a server location or an empty setting, falls through to the current
    // folder.
    if (!last.filePath().isEmpty() && last.dir().exists())
        return last.absolutePath();
    return QDir::currentPath();
}

QString DatabaseFiles::askToOpen(QWidget *owner)
{
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Открыть базу данных"), startFolder(),
                                        OpenFilter);
}

QString DatabaseFiles::askToCreate(QWidget *owner, bool withDemoData)
{
    const QString title = withDemoData ? QStringLiteral("Новая база с демонстрационными данными")
                                       : QStringLiteral("Новая пустая база данных");
    // DontConfirmOverwrite: the dialog would offer to replace a file that is then refused.
    QString fileName = QFileDialog::getSaveFileName(
            owner, title, QDir(startFolder()).filePath(QStringLiteral("DataBase.mdb")), NewFilter,
            nullptr, QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty())
        return {};
    // Done before the existence check: "Plan" typed beside an existing Plan.mdb is refused.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".mdb");
    const QFileInfo info(fileName);
    // A broken link does not count as existing, yet its name is taken, so it is refused too.
    if (info.exists() || info.isSymLink()) {
        Messages::warning(owner,
                          QStringLiteral("Файл «%1» уже существует. Программа не перезаписывает "
                                         "файлы: выберите другое имя или другую папку.")
                                  .arg(QDir::toNativeSeparators(fileName)));
        return {};
    }
    try {
        m_creator(fileName, withDemoData);
    } catch (const DataError &error) {
        Messages::warning(owner, error.message());
        return {};
    }
    return fileName;
}
