#include "spreadsheet/FileOutput.h"

#include <QDir>
#include <QSaveFile>

namespace Spreadsheet {

bool saveBytes(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось создать файл «%1»: %2").arg(shown, file.errorString());
        return false;
    }
    // QSaveFile buffers: a write that fails on a full disk may show only in flush().
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

} // namespace Spreadsheet
