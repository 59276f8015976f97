#pragma once

#include "importing/AccessReader.h"
#include "importing/AccessReaderProtocol.h"

#include <QString>

#include <chrono>

// The AccessReader of the program and orventa-cli: it reads an Access file in a child process,
// the helper orventa-access-reader (MdbReader behind AccessReaderProtocol), one run of it per
// call. libmdb crashes on some damaged files and loops on others, eating memory: in the child
// that ends the child only. The child runs in a process group of its own, its standard input
// and error on /dev/null, with limits on its memory (address space), its processor time and
// the size of any file it writes (none: its only output is the pipe to us); a run that takes
// longer than its wall-clock time is killed.
//
// A refusal of the child (not an Access file, an SQLite file, a missing table...) is thrown as
// the child's DataError, word for word. A crash, a limit met, a timeout or garbage on the pipe
// is thrown as DataError "Файл «…» поврежден или не является базой данных Access: <why>.".
class IsolatedAccessReader : public AccessReader
{
public:
    struct Limits
    {
        std::chrono::milliseconds wallTime{60000}; // each run of the helper
        int processorSeconds = 60;
        qint64 memoryBytes = qint64(1) << 30;

        // The defaults, with ORVENTA_ACCESS_READ_TIMEOUT=SECONDS (a positive number, a fraction
        // allowed) for the wall-clock and the processor time when it is set.
        static Limits fromEnvironment();
    };

    // The helper beside the running program (a build tree) or in the installed libexec folder
    // of its prefix.
    static QString installedHelper();

    // Reads the file's list of tables at once: throws DataError as described above when the
    // file cannot be read, or when the helper is not there.
    IsolatedAccessReader(const QString &fileName, const QString &helper, const Limits &limits);

    QStringList tables() override;
    QList<AccessColumn> columns(const QString &table) override;
    void readRows(const QString &table,
                  const std::function<void(const QVariantList &values)> &row) override;

private:
    // Runs the helper with the request and calls `payload` for each frame of the kind `answer`.
    // Throws DataError.
    void run(const QStringList &request, AccessReaderProtocol::Frame answer,
             const std::function<void(QDataStream &in)> &payload);
    QString damaged(const QString &why) const;

    QString m_fileName;
    QString m_helper;
    Limits m_limits;
    qint64 m_fileSize = 0;
    QStringList m_tables;
};
