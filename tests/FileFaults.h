#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Ways to make writing a file fail for real, for the tests of what the program does then.

// While it lives, no file this process writes can grow beyond `bytes`: the write that would
// pass the limit fails with EFBIG, as a write to a full disk fails (RLIMIT_FSIZE, with SIGXFSZ
// ignored meanwhile so that the write returns instead of killing the process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_softLimit = 0;
    void (*m_handler)(int) = nullptr;
};

// What a child process started with a QProcess child modifier can be made to be, between fork
// and exec (only async-signal-safe calls).
namespace ChildSetup {
// The child's files cannot grow beyond `bytes` (see FileSizeLimit).
void limitFileSize(qint64 bytes);
// A child of root runs as nobody (uid and gid 65534), so that file permissions apply to it.
void dropRoot();
} // namespace ChildSetup

// How a process run by a helper below ended: status -1 when it did not end normally.
struct ProcessResult
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the shell script (sh -c script sh arguments...) in a mount namespace of its own, as root
// of it (`unshare -m`, or `unshare -rm` for a user other than root): the script may mount, say,
// a small tmpfs over a folder, and every mount goes away with the process, whatever becomes of
// the test. A namespace that cannot be made fails the run with unshare's message on stderr.
ProcessResult runWithPrivateMounts(const QString &script, const QStringList &arguments,
                                   const QString &workingDirectory,
                                   const QProcessEnvironment &environment
                                   = QProcessEnvironment::systemEnvironment());
