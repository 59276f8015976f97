/*
 * Creates files and folders under an exclusive flock, and sweeps up those whose lock has come
 * free. The lock belongs to the opened entry while a sweep finds entries by name, so both sides
 * lock first and then check that the path still names what they opened. When that check fails,
 * create() starts over and forEachAbandoned() passes the entry by.
 */
#include "files/Temporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor is still the entry at path: no one removed or replaced it meanwhile.
bool isEntryAt(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    // Device and inode together identify an entry. lstat does not follow links, so a symbolic link
    // put at the path never matches.
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void closeKeepingErrno(int fd)
{
    // close() may set errno itself, and the reason flock failed must outlast it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

QString randomLetters(int count)
{
    static constexpr char letters[]
            = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    // sizeof counts the closing zero, 63 in all, so bounded(62) gives 0 to 61 and never picks it.
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

} // namespace

LockedTemporary::~LockedTemporary()
{
    release();
}

void LockedTemporary::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the last descriptor
    // The destructor releases again, so the number must not stay: by then it could belong to
    // another open file.
    m_fd = -1;
}

bool LockedTemporary::create(const QString &path, Kind kind)
{
    // One object holds one entry: the earlier lock is given up even if making the new entry fails.
    release();
    const QByteArray name = QFile::encodeName(path);
    // A remover of abandoned entries may take the new entry's lock before this call does and
    // remove it: the entry is then made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = -1;
        if (kind == Kind::File) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0)
                return false;
        } else {
            if (::mkdir(name.constData(), 0700) != 0)
                return false;
            fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                // The folder just made is already gone, so the next attempt makes it again.
                if (errno == ENOENT)
                    continue;
                const int saved = errno;
                ::rmdir(name.constData());
                errno = saved;
                return false;
            }
        }
        int locked;
        // Waits while a sweep holds the lock; a signal that interrupts the wait is no failure.
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            closeKeepingErrno(fd);
            if (kind == Kind::File)
                ::unlink(name.constData());
            else
                ::rmdir(name.constData());
            return false;
        }
        if (isEntryAt(fd, name)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return false;
}

QString LockedTemporary::createFolderIn(const QString &parent, const QString &prefix,
                                        const QString &suffix)
{
    const QDir dir(parent);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = dir.filePath(prefix + randomLetters(6) + suffix);
        if (create(path, Kind::Folder))
            return path;
        // Only a taken name is worth another draw; a missing parent would fail the same way each
        // time.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void forEachAbandoned(const QString &folder, const QString &prefix, const QString &suffix,
                      const std::function<void(const QString &path)> &abandoned)
{
    const QDir dir(folder);
    const QStringList names
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // The length check keeps prefix and suffix from overlapping: with "ab" and "ba", the name
        // "aba" matches both but has 3 characters, not more than 4.
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix)
            || !name.endsWith(suffix))
            continue;
        const QString path = dir.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        struct stat entry = {};
        if (::lstat(encoded.constData(), &entry) != 0
            || !(S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode)))
            continue;
        // O_NONBLOCK keeps the open from hanging if a FIFO has replaced the file since lstat.
        const int fd = ::open(encoded.constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                      | (S_ISDIR(entry.st_mode) ? O_DIRECTORY : 0));
        if (fd < 0)
            continue;
        // A lock that cannot be had at once means a live owner, so the entry is skipped, not
        // waited for.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isEntryAt(fd, encoded))
            abandoned(path);
        ::close(fd);
    }
}

void removeAbandoned(const QString &folder, const QString &prefix, const QString &suffix)
{
    forEachAbandoned(folder, prefix, suffix, [](const QString &path) {
        const QFileInfo entry(path);
        // isDir() follows links, so the second test keeps the recursive removal out of a link's
        // target.
        if (entry.isDir() && !entry.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    });
}
