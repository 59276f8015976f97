/*
 * Writes through QSaveFile, so the new contents take the target name only on commit.
 */
#include "reports/SaveFile.h"

#include <QSaveFile>

bool saveFile(const QString &fileName, QString *error,
              const std::function<bool(QIODevice &device, QString *error)> &writeContents)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!writeContents(file, error)) {
        // The callback has already set *error, or left it empty for a cancel.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
