/*
 * Stands between a chosen file name and the opening of a database: a file that is not Access
 * passes through convert unchanged, while an Access file goes through a question, a save dialog
 * and the import. The reader, the database creation and the save dialog are functions handed to
 * the constructor, so this code holds the order of the steps and the message boxes. The import
 * calls back into a lambda of convert when dangling references need a decision. Failures arrive as
 * DataError, and refusal and failure both give an empty name.
 */
#include "app/AccessConversion.h"

#include "common/Messages.h"
#include "data/sql/DataError.h"
#include "importing/AccessReader.h"
#include "importing/MdbReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// The wait cursor while the data move; taken down while a question is asked.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single override.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// At most this many dangling references are listed in the question; the rest are counted.
constexpr qsizetype ListedReferences = 10;

} // namespace

AccessConversion::AccessConversion(OpenReader openReader,
                                   AccessImport::CreateDatabase createDatabase,
                                   AskNewFile askNewFile)
    : m_openReader(std::move(openReader)), m_createDatabase(std::move(createDatabase)),
      m_askNewFile(std::move(askNewFile))
{ }

bool AccessConversion::isAccessFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened counts as not Access, so convert returns its name without a
    // message.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return MdbReader::formatOf(file.read(32)) != MdbReader::Format::NotAccess;
}

QString AccessConversion::proposedName(const QString &oldFile)
{
    const QFileInfo old(oldFile);
    const QDir folder = old.absoluteDir();
    const QString base = old.completeBaseName();
    QString name = folder.filePath(QStringLiteral("%1 (перенесено).mdb").arg(base));
    // exists() follows links and is false for a broken one, hence the second test. With "Plan
    // (перенесено).mdb" and "Plan (перенесено 2).mdb" taken, the loop stops at n = 3.
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = folder.filePath(QStringLiteral("%1 (перенесено %2).mdb").arg(base).arg(n));
    return name;
}

QString AccessConversion::convert(const QString &fileName)
{
    if (!isAccessFile(fileName))
        return fileName;
    if (!Messages::confirm(nullptr,
                           QStringLiteral("Файл «%1» — база данных Microsoft Access от прежней "
                                          "версии программы. Эта версия работает с базой данных "
                                          "SQLite.\n\nПеренести данные в новый файл рядом с ним? "
                                          "Старый файл не изменится.")
                                   .arg(shown(fileName))))
        return {};
    QString newFile = m_askNewFile(proposedName(fileName));
    if (newFile.isEmpty())
        return {};
    // Completed before checkNewFile, so that the check sees the name that will be written.
    if (QFileInfo(newFile).suffix().isEmpty())
        newFile += QStringLiteral(".mdb");

    // Set by the question below and read in the catch: after the user's own refusal a DataError
    // shows no error box.
    bool declined = false;
    AccessImport::Options options;
    options.keepDanglingWhenAsked = [&declined](
                                            const QList<AccessImport::DanglingReference> &rows) {
        QStringList listed;
        for (qsizetype i = 0; i < rows.size() && i < ListedReferences; ++i)
            listed << QStringLiteral("  ") + AccessImport::describe(rows.at(i));
        // With 13 rows, ten are listed and this line counts the other 3.
        if (rows.size() > ListedReferences)
            listed << QStringLiteral("  … и ещё %1").arg(rows.size() - ListedReferences);
        // The import runs inside the WaitCursor scope, so its override is popped for the question
        // and pushed again afterwards; the destructor then still has exactly one to remove.
        QApplication::restoreOverrideCursor();
        const bool keep = Messages::confirm(
                nullptr,
                QStringLiteral("В старом файле есть ссылки на строки, которых нет (%1):\n%2\n\n"
                               "Перенести такие строки как есть? Программа покажет такие ссылки "
                               "пустыми. «Отмена» — ничего не переносить.")
                        .arg(rows.size())
                        .arg(listed.join(u'\n')));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        declined = !keep;
        return keep;
    };
    try {
        AccessImport::Result result;
        {
            // The scope ends before the summary is shown, and on an exception before the catch
            // runs, so both boxes appear with the normal cursor.
            const WaitCursor wait;
            // The new file first: a move that cannot write its result reads nothing.
            AccessImport::checkNewFile(newFile);
            const std::unique_ptr<AccessReader> reader = m_openReader(fileName);
            result = AccessImport::run(*reader, fileName, newFile, options, m_createDatabase);
        }
        Messages::information(nullptr, AccessImport::summary(result, newFile).trimmed());
    } catch (const DataError &error) {
        if (!declined)
            Messages::platformError(nullptr, error.message());
        return {};
    }
    return newFile;
}
