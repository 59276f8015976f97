#pragma once

#include <QFileDevice>
#include <QString>

#include <functional>

class QIODevice;

// The files the program writes, and the words for what went wrong with a file.

// Writes the contents to the device it is given; returns false to abandon the file, with *error
// set (a sentence for the user) or left empty for a cancel.
using WriteContents = std::function<bool(QIODevice &device, QString *error)>;

// Runs writeContents on a device that passes every write on to `device` and checks it: once the
// device refuses a write or takes only part of it, the writes that follow are refused too and
// the call returns false with *error set to the reason (the system's, in Russian, or the
// device's own errorString()). Otherwise it returns what writeContents returned.
bool writeChecked(QIODevice &device, QString *error, const WriteContents &writeContents);

// Writes fileName through QSaveFile, so an existing file is replaced only by a complete one:
// every write goes through writeChecked(), and what the file still buffers is flushed and put
// on the disk (fsync), each checked, before the new file takes the old one's place. On any failure
// the earlier file stays as it was, the temporary file is removed, and false is returned with
// *error set to the reason in Russian ("на диске недостаточно места", "нет прав на запись в папку
// «…»"), or to writeContents' own error (empty for a cancel).
bool saveFile(const QString &fileName, QString *error, const WriteContents &writeContents);

// The system's reason for a failed file operation, in Russian, to end a sentence after a colon
// ("на диске недостаточно места"). errorCode is the errno of the failed call; when it is 0 (the
// call failed without one), the reason is told from the device's error kind.
QString systemErrorText(int errorCode,
                        QFileDevice::FileError fallback = QFileDevice::UnspecifiedError);

// Why fileName could not be opened to be written (errorCode: errno of the failed open): as
// systemErrorText(), but a refused permission names the folder or the file that refuses it.
QString openForWritingErrorText(const QString &fileName, int errorCode,
                                QFileDevice::FileError fallback = QFileDevice::OpenError);

// Why fileName could not be opened to be read: "файл «…» не найден", "нет прав на чтение
// файла «…»", or systemErrorText().
QString openForReadingErrorText(const QString &fileName, int errorCode,
                                QFileDevice::FileError fallback = QFileDevice::OpenError);
