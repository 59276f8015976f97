/*
 * Answers questions about an Access file by starting a helper process and decoding the frames it
 * prints. All requests go through run(), which starts the helper under resource limits, collects
 * its output until an answer, a refusal, bad data, its exit or the deadline, and turns the outcome
 * into a return or a DataError. The constructor asks for the table list at once and keeps it, so
 * tables() starts no process, while columns() and readRows() start one per call. The callbacks
 * given to run() decode one payload each and throw when it does not fit.
 */
#include "importing/IsolatedAccessReader.h"

#include "data/sql/DataError.h"
#include "importing/AccessReaderProtocol.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QVariant>

#include <cmath>
#include <stdexcept>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using AccessReaderProtocol::Frame;

namespace {

const QString HelperName = QStringLiteral("orventa-access-reader");

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Three significant digits and a decimal comma: 1500 ms comes in as 1.5 and reads "1,5".
QString seconds(double value)
{
    return QString::number(value, 'g', 3).replace(u'.', u',');
}

// A frame whose payload is not what its kind holds.
struct BadFrame : std::runtime_error
{
    BadFrame() : std::runtime_error("bad frame payload") { }
};

// QDataStream does not throw on short data but sets its status, so this has to be called before a
// value just read is relied on.
void requireWhole(const QDataStream &in)
{
    if (in.status() != QDataStream::Ok)
        throw BadFrame();
}

// Lowers a limit of this process (the child, before it runs the helper); never raises the
// hard limit it has.
void lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit current{};
    if (::getrlimit(resource, &current) != 0)
        return;
    // A soft limit above the hard one would make setrlimit fail, so both are cut: asked for 60 and
    // 61 under an inherited hard limit of 10, the child gets 10 and 10.
    if (current.rlim_max != RLIM_INFINITY) {
        hard = std::min(hard, current.rlim_max);
        soft = std::min(soft, hard);
    }
    const rlimit lowered{soft, hard};
    ::setrlimit(resource, &lowered);
}

} // namespace

IsolatedAccessReader::Limits IsolatedAccessReader::Limits::fromEnvironment()
{
    Limits limits;
    bool ok = false;
    const double timeout = qEnvironmentVariable("ORVENTA_ACCESS_READ_TIMEOUT").toDouble(&ok);
    // An unset or unreadable variable leaves the defaults, and so does a value of 86400 or more.
    // Both limits are rounded up: 0.5 gives 500 ms of wall-clock time and one whole processor
    // second.
    if (ok && std::isfinite(timeout) && timeout > 0 && timeout < 86400) {
        limits.wallTime = std::chrono::milliseconds(qint64(std::ceil(timeout * 1000)));
        limits.processorSeconds = int(std::ceil(timeout));
    }
    return limits;
}

QString IsolatedAccessReader::installedHelper()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + u'/' + HelperName;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(folder + QStringLiteral("/" ORVENTA_LIBEXEC_FROM_BINDIR "/")
                           + HelperName);
}

IsolatedAccessReader::IsolatedAccessReader(const QString &fileName, const QString &helper,
                                           const Limits &limits)
    : m_fileName(fileName), m_helper(helper), m_limits(limits),
      m_fileSize(std::max<qint64>(QFileInfo(fileName).size(), 1))
{
    // A failed run throws out of the constructor, so no object is left for a file whose table list
    // could not be read.
    run({QStringLiteral("tables")}, Frame::Tables, [this](QDataStream &in) {
        in >> m_tables;
        requireWhole(in);
    });
}

QStringList IsolatedAccessReader::tables()
{
    return m_tables;
}

QList<AccessColumn> IsolatedAccessReader::columns(const QString &table)
{
    QList<AccessColumn> columns;
    run({QStringLiteral("columns"), table}, Frame::Columns, [&columns](QDataStream &in) {
        qint32 count = 0;
        in >> count;
        requireWhole(in);
        // Bounds the loop before a count taken from the pipe can drive it.
        if (count < 0 || count > 4096)
            throw BadFrame();
        for (qint32 i = 0; i < count; ++i) {
            AccessColumn column;
            qint32 type = 0;
            in >> column.name >> type;
            requireWhole(in);
            // Checked before the cast. A type numbered above Other would be refused here as
            // garbage.
            if (type < 0 || type > qint32(AccessType::Other))
                throw BadFrame();
            column.type = AccessType(type);
            columns.append(column);
        }
    });
    return columns;
}

void IsolatedAccessReader::readRows(const QString &table,
                                    const std::function<void(const QVariantList &values)> &row)
{
    // Every row takes at least a byte of the file: more rows than bytes is a loop of the reader.
    qint64 count = 0;
    run({QStringLiteral("rows"), table}, Frame::Row, [&](QDataStream &in) {
        if (++count > m_fileSize)
            throw DataError(damaged(QStringLiteral("в таблице «%1» больше строк, чем может "
                                                   "вместить файл")
                                            .arg(table)));
        QVariantList values;
        in >> values;
        requireWhole(in);
        // Rows are handed over as they arrive, before End is seen, so a run that fails later has
        // already delivered some of them.
        row(values);
    });
}

QString IsolatedAccessReader::damaged(const QString &why) const
{
    return QStringLiteral("Файл «%1» поврежден или не является базой данных Access: %2.")
            .arg(shown(m_fileName), why);
}

// The checks after the loop are ordered: a complete answer wins over everything else, then the
// child's own refusal, and only then are the causes of a missing answer looked for.
void IsolatedAccessReader::run(const QStringList &request, Frame answer,
                               const std::function<void(QDataStream &in)> &payload)
{
    if (!QFileInfo(m_helper).isExecutable())
        throw DataError(QStringLiteral("Нет программы чтения файлов Access «%1»: установите "
                                       "программу заново.")
                                .arg(shown(m_helper)));
    QProcess process;
    process.setProgram(m_helper);
    // The file name goes second, where the helper expects it: {"rows", T} becomes rows FILE T.
    process.setArguments(QStringList{request.first(), m_fileName} + request.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Limits limits = m_limits;
    // In the child between fork and exec: nothing but system calls.
    process.setChildProcessModifier([limits] {
        ::setpgid(0, 0);
        const auto memory = rlim_t(limits.memoryBytes);
        lowerLimit(RLIMIT_AS, memory, memory);
        // The kernel sends SIGXCPU at the soft limit and SIGKILL at the hard one, a second later:
        // with 60, at 60 and 61 seconds. The check of the signals below counts both as this limit.
        const auto processor = rlim_t(std::max(limits.processorSeconds, 1));
        lowerLimit(RLIMIT_CPU, processor, processor + 1);
        lowerLimit(RLIMIT_FSIZE, 0, 0);
        lowerLimit(RLIMIT_CORE, 0, 0);
    });
    const QDeadlineTimer deadline(limits.wallTime);
    process.start(QIODevice::ReadOnly);
    // The deadline already runs during the start, but the start gets at least a second: with a
    // limit of 200 ms it still waits up to 1000.
    if (!process.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1000))))
        throw DataError(QStringLiteral("Не удалось запустить программу чтения файлов Access "
                                       "«%1»: %2")
                                .arg(shown(m_helper), process.errorString()));
    // The child made itself the leader of its group, so its process id is the group's id too, and
    // the negated number reaches the whole group.
    const qint64 group = process.processId();
    // However this run ends, the child's group ends with it.
    const auto end = qScopeGuard([&] {
        // Once the child has been reaped its id may pass to another process, so the signal goes
        // out only while it counts as running. The guard is declared after `process` and therefore
        // runs before its destructor.
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(-group), SIGKILL);
            process.waitForFinished(5000);
        }
    });

    QByteArray buffer;
    bool ended = false;
    QString refusal;
    bool garbage = false;
    const auto takeFrames = [&] {
        buffer += process.readAllStandardOutput();
        qsizetype offset = 0;
        Frame kind{};
        QByteArray bytes;
        try {
            // Nothing behind an End or Error frame is decoded.
            while (!ended && refusal.isNull()
                   && AccessReaderProtocol::takeFrame(buffer, offset, kind, bytes)) {
                QDataStream in(bytes);
                in.setVersion(AccessReaderProtocol::StreamVersion);
                if (kind == Frame::End) {
                    ended = true;
                } else if (kind == Frame::Error) {
                    in >> refusal;
                    requireWhole(in);
                    // A null `refusal` means that none has come, so a null message would be lost
                    // if it were let through.
                    if (refusal.isNull())
                        throw BadFrame();
                } else if (kind == answer) {
                    payload(in);
                } else {
                    throw BadFrame();
                }
            }
        } catch (const std::runtime_error &) {
            garbage = true;
        }
        // Drops the frames already taken and keeps the start of an incomplete one for the next
        // read.
        buffer.remove(0, offset);
    };
    bool timedOut = false;
    for (;;) {
        takeFrames();
        if (ended || !refusal.isNull() || garbage)
            break;
        if (process.state() == QProcess::NotRunning) {
            takeFrames();
            break;
        }
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        // Waits a second at most, so that the child's state and the deadline are looked at again,
        // and at least 1 ms.
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
    if (ended)
        return;
    if (!refusal.isNull())
        throw DataError(refusal);
    if (garbage)
        throw DataError(damaged(QStringLiteral("программа чтения передала неверные данные")));
    if (timedOut)
        throw DataError(damaged(QStringLiteral("его чтение не закончилось за %1 с")
                                        .arg(seconds(double(limits.wallTime.count()) / 1000))));
    process.waitForFinished(1000);
    if (process.exitStatus() == QProcess::CrashExit) {
        // After a crash the exit code is read as the number of the signal that ended the child.
        const int signal = process.exitCode();
        if (signal == SIGXCPU || signal == SIGKILL)
            throw DataError(damaged(QStringLiteral("его чтение заняло больше %1 с времени "
                                                   "процессора")
                                            .arg(limits.processorSeconds)));
        // What glib and the C++ runtime do when an allocation fails.
        if (signal == SIGABRT || signal == SIGTRAP)
            throw DataError(damaged(QStringLiteral("программа чтения прервала себя (сигнал %1): "
                                                   "ей не хватило %2 МиБ памяти или она встретила "
                                                   "в файле невозможное")
                                            .arg(signal)
                                            .arg(limits.memoryBytes / (1024 * 1024))));
        throw DataError(damaged(
                QStringLiteral("программа чтения завершилась аварийно (сигнал %1)").arg(signal)));
    }
    if (process.exitCode() == AccessReaderProtocol::OutOfMemoryStatus)
        throw DataError(damaged(QStringLiteral("его чтению не хватило %1 МиБ памяти")
                                        .arg(limits.memoryBytes / (1024 * 1024))));
    // Reached by any other exit without an answer, such as status 2 for wrong arguments.
    throw DataError(damaged(QStringLiteral("программа чтения завершилась, не передав ответа "
                                           "(код %1)")
                                    .arg(process.exitCode())));
}
