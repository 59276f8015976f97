/*
 * Runs the command-line program as a child process and turns its end into a CliResult.
 */
#include "CliRun.h"

#include <QProcess>

CliResult runCliProgram(const QStringList &arguments, const QString &workingDirectory,
                        const QProcessEnvironment &environment,
                        const std::function<void()> &childSetup)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(cliProgram(), arguments);
    CliResult r;
    // A run that cannot start, crashes or exceeds 60000 ms returns the untouched result: status -1
    // and empty texts, without the output so far.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

QString cliProgram()
{
    return QStringLiteral(ORVENTA_CLI);
}
