/*
 * Passes the bytes to saveFile() in a callback that counts a short write as a failure, and wraps
 * the reported reason in a message naming the file.
 */
#include "spreadsheet/FileOutput.h"

#include "files/SaveFile.h"

#include <QDir>
#include <QIODevice>

namespace Spreadsheet {

bool saveBytes(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QString reason;
    const bool saved = saveFile(fileName, &reason, [&bytes](QIODevice &device, QString *) {
        return device.write(bytes) == bytes.size();
    });
    if (!saved)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(fileName), reason);
    return saved;
}

} // namespace Spreadsheet
