/*
 * Writes files through a temporary one that takes the earlier file's place only when complete, and
 * turns errno values and QFileDevice errors into Russian reasons. saveFile() opens a SavingFile,
 * hands its CheckedDevice to the caller's function and then commits or cancels, so the bytes pass
 * through CheckedDevice::writeData() into a QSaveFile. open() has to succeed before device() or
 * commit() is called. errno is cleared before the calls whose failure is reported, so that a value
 * left by an earlier call is not taken for the cause.
 */
#include "files/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

bool isPermissionError(int errorCode)
{
    return errorCode == EACCES || errorCode == EPERM;
}

// False for any failure of access(), a missing path included, so a caller that means "exists but
// refuses" has to test for existence as well.
bool mayAccess(const QString &path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// QFileDevice keeps only an English text of what went wrong (and, for a write cut short, not
// even that), and QPdfWriter does not look at what its device's write() returns at all: the
// first refused write is remembered with the errno it left.
CheckedDevice::CheckedDevice(QIODevice &target) : m_target(target)
{
    // QIODevice refuses write() on a device that is not open, so this one opens itself. The target
    // is held by reference and has to outlive it.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CheckedDevice::~CheckedDevice() = default;

// The system's text wins when an errno or a file error was recorded. The target's own text is used
// only when both are absent, as for a target that is not a QFileDevice and left errno at 0. Before
// any failure this gives the "unknown reason" text, so ask failed() first.
QString CheckedDevice::reason() const
{
    if (m_errorCode != 0 || m_targetFileError != QFileDevice::NoError || m_targetError.isEmpty())
        return systemErrorText(m_errorCode, m_targetFileError);
    return m_targetError;
}

qint64 CheckedDevice::writeData(const char *data, qint64 size)
{
    // The failure is permanent: were a later write let through, the target would hold data with a
    // gap in it.
    if (m_failed)
        return -1;
    qint64 done = 0;
    // A target may take less than it is offered: of 100 bytes it takes 60, and the next round
    // offers the remaining 40.
    while (done < size) {
        errno = 0;
        const qint64 written = m_target.write(data + done, size - done);
        // Zero counts as a refusal too; otherwise a target that takes nothing would keep this loop
        // running forever.
        if (written <= 0) {
            m_errorCode = errno;
            m_failed = true;
            m_targetError = m_target.errorString();
            // The file may report NoError although it refused the write. WriteError then stands
            // in, so that reason() answers in Russian and not with the file's English text.
            if (const auto *file = qobject_cast<QFileDevice *>(&m_target))
                m_targetFileError = file->error() != QFileDevice::NoError ? file->error()
                                                                          : QFileDevice::WriteError;
            // reason() reads the fields set above, so this comes after them.
            setErrorString(reason());
            return -1;
        }
        done += written;
    }
    return size;
}

bool writeChecked(QIODevice &device, QString *error, const WriteContents &writeContents)
{
    CheckedDevice checked(device);
    const bool written = writeContents(checked, error);
    // Asked before the result of writeContents is used, since a writer that ignores write() can
    // return true after a refused write. The device's reason replaces whatever the writer put in
    // *error.
    if (checked.failed()) {
        *error = checked.reason();
        return false;
    }
    return written;
}

struct SavingFile::State
{
    explicit State(const QString &name) : fileName(name), file(name) { }

    QString fileName;
    QSaveFile file;
    // Made by a successful open(), and null until then. It refers to file, so it is declared after
    // it and destroyed before it.
    std::unique_ptr<CheckedDevice> checked;
    bool finished = false; // committed or cancelled
};

SavingFile::SavingFile(const QString &fileName) : d(std::make_unique<State>(fileName)) { }

SavingFile::~SavingFile()
{
    cancel();
}

bool SavingFile::open(QString *error)
{
    errno = 0;
    if (!d->file.open(QIODevice::WriteOnly)) {
        *error = openForWritingErrorText(d->fileName, errno, d->file.error());
        // Nothing was started, so there is nothing to cancel; checked stays null and isOpen()
        // answers false.
        d->finished = true;
        return false;
    }
    d->checked = std::make_unique<CheckedDevice>(d->file);
    return true;
}

// Tells that open() succeeded. It stays true after commit() or cancel(), which do not reset the
// device.
bool SavingFile::isOpen() const
{
    return d->checked != nullptr;
}

QIODevice &SavingFile::device()
{
    Q_ASSERT(d->checked);
    return *d->checked;
}

bool SavingFile::failed() const
{
    return d->checked && d->checked->failed();
}

QString SavingFile::reason() const
{
    return d->checked ? d->checked->reason() : QString();
}

// Does nothing before a successful open() or once the file is finished, so saveFile(), commit()
// and the destructor can call it without tracking which came first.
void SavingFile::cancel()
{
    if (d->finished || !d->checked)
        return;
    d->finished = true;
    d->file.cancelWriting();
    d->file.commit(); // removes the temporary file, the earlier one untouched
}

// The steps go from refused writes to flush, sync and replacing, and the first failure ends them.
// Up to the sync a failure cancels the new file.
bool SavingFile::commit(QString *error)
{
    Q_ASSERT(d->checked && !d->finished);
    if (d->checked->failed()) {
        *error = d->checked->reason();
        cancel();
        return false;
    }
    QSaveFile &file = d->file;
    // QSaveFile::commit() flushes too, but does not count a failure of that last write: the
    // file would take the old one's place without its end.
    errno = 0;
    if (!file.flush()) {
        *error = systemErrorText(errno, QFileDevice::WriteError);
        // The text is built before this call, because cancel() makes system calls that may change
        // errno.
        cancel();
        return false;
    }
    // Nor does it count a failure to put the data on the disk, which some file systems (network
    // shares, disks with quotas) report only here.
    errno = 0;
    // EINVAL means that this kind of file cannot be synced at all, not that data was lost, so it
    // does not stop the commit.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        *error = systemErrorText(errno, QFileDevice::WriteError);
        cancel();
        return false;
    }
    // Set before the outcome is known: QSaveFile::commit() ends the writing even when it fails,
    // and the destructor must not call it a second time.
    d->finished = true;
    errno = 0;
    if (!file.commit()) {
        *error = systemErrorText(errno, file.error());
        return false;
    }
    return true;
}

bool saveFile(const QString &fileName, QString *error, const WriteContents &writeContents)
{
    SavingFile file(fileName);
    if (!file.open(error))
        return false;
    const bool written = writeContents(file.device(), error);
    if (file.failed()) {
        *error = file.reason();
        file.cancel();
        return false;
    }
    // The device took everything, so *error is left as writeContents set it, empty for a cancel.
    if (!written) {
        file.cancel();
        return false;
    }
    return file.commit(error);
}

// Only an errorCode of 0 leaves the first switch; every other code returns from it. So ENOSPC with
// WriteError gives the disk space text, while 0 with WriteError gives "ошибка записи".
QString systemErrorText(int errorCode, QFileDevice::FileError fallback)
{
    switch (errorCode) {
    case 0:
        break;
    case ENOSPC:
        return QStringLiteral("на диске недостаточно места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case EFBIG:
        return QStringLiteral("файл больше допустимого размера");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода: диск неисправен или отключён");
    case ENOENT:
        return QStringLiteral("файл или папка не найдены");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EINVAL:
        return QStringLiteral("недопустимое имя файла");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок в пути");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят другой программой");
    case EXDEV:
        return QStringLiteral("файлы находятся на разных дисках");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("устройство не найдено");
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
        return QStringLiteral("сетевой диск недоступен");
    // Codes without a wording of their own show the number and the system's text, which strerror()
    // gives in the local 8-bit encoding.
    default:
        return QStringLiteral("системная ошибка %1 (%2)")
                .arg(errorCode)
                .arg(QString::fromLocal8Bit(std::strerror(errorCode)));
    }
    switch (fallback) {
    case QFileDevice::ReadError:
        return QStringLiteral("ошибка чтения");
    case QFileDevice::WriteError:
        return QStringLiteral("ошибка записи");
    case QFileDevice::ResourceError:
        return QStringLiteral("недостаточно места на диске или памяти");
    case QFileDevice::PermissionsError:
        return QStringLiteral("нет прав доступа");
    case QFileDevice::RenameError:
        return QStringLiteral("не удалось заменить прежний файл новым");
    case QFileDevice::RemoveError:
        return QStringLiteral("не удалось удалить файл");
    case QFileDevice::OpenError:
        return QStringLiteral("файл не удалось открыть");
    default:
        return QStringLiteral("причина неизвестна");
    }
}

// Looks at the path after the failure to name the obstacle, going from the particular to the
// general. With EACCES for /a/b.txt, an unwritable /a is named first, then the file, and only then
// comes the general text.
QString openForWritingErrorText(const QString &fileName, int errorCode,
                                QFileDevice::FileError fallback)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    if (info.isDir())
        return QStringLiteral("%1 — это папка, а не файл").arg(quoted(info.absoluteFilePath()));
    // A new file is made in the folder (QSaveFile writes a temporary file beside the old one):
    // say which of the two refuses. An existing file that may not be written fails without an
    // errno of its own.
    if (isPermissionError(errorCode) || errorCode == 0) {
        // Making a file in a folder takes both the right to write to it and the right to enter it.
        if (!mayAccess(folder, W_OK | X_OK))
            return QStringLiteral("нет прав на запись в папку %1").arg(quoted(folder));
        if (info.exists() && !mayAccess(fileName, W_OK))
            return QStringLiteral("нет прав на запись в файл %1").arg(quoted(fileName));
    }
    // With the folder present, ENOENT has some other cause and gets the general text.
    if (errorCode == ENOENT && !QFileInfo::exists(folder))
        return QStringLiteral("папка %1 не существует").arg(quoted(folder));
    if (errorCode == EROFS)
        return QStringLiteral("папка %1 на диске, доступном только для чтения").arg(quoted(folder));
    return systemErrorText(errorCode, fallback);
}

// errno decides when there is one; when it is 0, the present state of the path tells a missing
// file from a folder.
QString openForReadingErrorText(const QString &fileName, int errorCode,
                                QFileDevice::FileError fallback)
{
    const QFileInfo info(fileName);
    if (errorCode == ENOENT || (errorCode == 0 && !info.exists()))
        return QStringLiteral("файл %1 не найден").arg(quoted(fileName));
    if (isPermissionError(errorCode))
        return QStringLiteral("нет прав на чтение файла %1").arg(quoted(fileName));
    if (errorCode == EISDIR || (errorCode == 0 && info.isDir()))
        return QStringLiteral("%1 — это папка, а не файл").arg(quoted(fileName));
    return systemErrorText(errorCode, fallback);
}
