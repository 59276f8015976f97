#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// How a run of orventa-cli ended: status -1 when it did not finish normally within a minute.
struct CliResult
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the orventa-cli that this test was built with (ORVENTA_CLI) in workingDirectory, with the
// given environment, and waits for it. childSetup, if given, runs in the child before the
// program starts (see FileFaults.h).
CliResult runCliProgram(const QStringList &arguments, const QString &workingDirectory,
                        const QProcessEnvironment &environment
                        = QProcessEnvironment::systemEnvironment(),
                        const std::function<void()> &childSetup = {});

// The path of that orventa-cli.
QString cliProgram();
