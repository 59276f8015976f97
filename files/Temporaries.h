#pragma once

#include <QString>

#include <functional>

// Temporary files and folders that a later run can tell from a live run's. The process that makes
// one holds its lock (flock, LOCK_EX) for as long as it may use it, and the lock goes with the
// process however it ends: an entry whose lock can be taken was left by a run that died (a kill,
// a power cut) and may go.

class LockedTemporary
{
public:
    enum class Kind { File, Folder };

    LockedTemporary() = default;
    // Releases the lock; the entry stays.
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary &) = delete;
    LockedTemporary &operator=(const LockedTemporary &) = delete;

    // Makes the entry at path, which must not be there yet (a file of mode 0666, a folder of mode
    // 0700, both less the umask), and takes its lock. Returns false with errno set (EEXIST when
    // the name is taken).
    bool create(const QString &path, Kind kind);
    // A new folder in `parent` named PREFIX + six random letters + SUFFIX, made and locked as
    // create() does. Returns its path, or an empty text with errno set.
    QString createFolderIn(const QString &parent, const QString &prefix, const QString &suffix);

    bool isHeld() const { return m_fd >= 0; }
    // The entry's descriptor while the lock is held: a file's is open for reading and writing.
    int handle() const { return m_fd; }
    void release();

private:
    int m_fd = -1;
};

// The entries of folder named PREFIX...SUFFIX that no live process holds locked, each given to
// `abandoned` (its full path) while this call holds its lock, so that no run can take it up
// meanwhile. Symbolic links and entries that are neither files nor folders are never given.
void forEachAbandoned(const QString &folder, const QString &prefix, const QString &suffix,
                      const std::function<void(const QString &path)> &abandoned);

// Removes those entries: files, and folders with everything in them. What cannot be removed
// stays, without a word: it is hidden, and the next run tries again.
void removeAbandoned(const QString &folder, const QString &prefix, const QString &suffix);
