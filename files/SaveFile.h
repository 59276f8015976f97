#pragma once

#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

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

// A device that passes every write on to `target` and checks it: once the target refuses a write
// or takes only part of it, the writes that follow are refused too, failed() is set and reason()
// tells why (the system's, in Russian, or the target's own errorString()).
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QIODevice &target);
    ~CheckedDevice() override;

    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    QString reason() const;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &m_target;
    bool m_failed = false;
    int m_errorCode = 0;
    QString m_targetError;
    QFileDevice::FileError m_targetFileError = QFileDevice::NoError;
};

// A file written in steps, as its contents are made, that takes fileName's place only when it is
// complete: written through QSaveFile and a CheckedDevice, then flushed and put on the disk
// (fsync), each checked, before commit() replaces the earlier file. Until then, and whenever
// something fails, the earlier file stays as it was; a file not committed is removed when the
// object goes.
class SavingFile
{
public:
    explicit SavingFile(const QString &fileName);
    ~SavingFile();
    SavingFile(const SavingFile &) = delete;
    SavingFile &operator=(const SavingFile &) = delete;

    // Starts the new file. Returns false with *error set to why it cannot be written.
    bool open(QString *error);
    bool isOpen() const;
    // Where the contents go, after open().
    QIODevice &device();
    // A write was refused; reason() tells why.
    bool failed() const;
    QString reason() const;
    // Puts the complete file in the earlier one's place. Returns false with *error set when a
    // write, the flush, the sync or the replacing failed: the earlier file is then as it was.
    bool commit(QString *error);
    // Abandons the new file.
    void cancel();

private:
    struct State;
    std::unique_ptr<State> d;
};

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
