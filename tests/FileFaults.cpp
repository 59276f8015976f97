/*
 * Makes writes fail by lowering the kernel's file size limit, either in this process for a while
 * or in a child for good, and runs scripts in a mount namespace of their own.
 */
#include "FileFaults.h"

#include <QProcess>

#include <csignal>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed; the hard one stays, so the destructor may raise it again
    // without privileges.
    m_softLimit = qint64(limit.rlim_cur);
    // Ignored before the limit drops, so that no write in between can kill the process. The
    // destructor undoes both in reverse order.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_softLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

namespace ChildSetup {

// Nothing is restored: the limit and the ignored signal both survive exec.
void limitFileSize(qint64 bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

void dropRoot()
{
    if (geteuid() != 0)
        return;
    const gid_t nobody = 65534;
    // The user goes last, because changing groups needs root. A failure exits with 125 rather than
    // run the program as root.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
        _exit(125);
}

} // namespace ChildSetup

ProcessResult runWithPrivateMounts(const QString &script, const QStringList &arguments,
                                   const QString &workingDirectory,
                                   const QProcessEnvironment &environment)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    const QString namespaces = geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm");
    // The "sh" after the script becomes $0, so arguments start at $1.
    process.start(QStringLiteral("unshare"),
                  QStringList{namespaces, QStringLiteral("sh"), QStringLiteral("-c"), script,
                              QStringLiteral("sh")}
                          + arguments);
    ProcessResult r;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    r.status = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}
