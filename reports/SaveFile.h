#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes fileName through QSaveFile, so an existing file is replaced only by a complete one.
// writeContents writes to the device; it returns false to abandon the file, with *error set (a
// sentence for the user) or left empty for a cancel. Returns false with *error set also when the
// file cannot be opened or committed.
bool saveFile(const QString &fileName, QString *error,
              const std::function<bool(QIODevice &device, QString *error)> &writeContents);
