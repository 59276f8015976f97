// orventa-access-reader: reads an Access file through mdbtools (MdbReader) for the program and
// orventa-cli, which run it as a child process (IsolatedAccessReader) so that a damaged file that
// makes libmdb crash or loop takes only this process down. It answers one request and sends
// the answer to its standard output in the frames of AccessReaderProtocol; it writes nothing
// else anywhere.

#include "data/sql/DataError.h"
#include "importing/AccessReaderProtocol.h"
#include "importing/MdbReader.h"

#include <QFile>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <new>

#include <sys/prctl.h>
#include <unistd.h>

using AccessReaderProtocol::Frame;

namespace {

// The frames go out in pieces of about this size.
constexpr qsizetype FlushBytes = 64 * 1024;

class Output
{
public:
    ~Output() { flush(); }
    Output() = default;
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void send(Frame kind, const std::function<void(QDataStream &out)> &write = {})
    {
        m_pending += AccessReaderProtocol::frame(kind, write);
        if (m_pending.size() >= FlushBytes)
            flush();
    }

    void flush()
    {
        const char *data = m_pending.constData();
        qsizetype left = m_pending.size();
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                std::_Exit(1); // the parent has gone
            data += written;
            left -= written;
        }
        m_pending.clear();
    }

private:
    QByteArray m_pending;
};

// Nothing this process inherited but its standard streams stays open, and it leaves no core
// file.
void closeInheritedFiles()
{
    ::close_range(3, ~0U, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
}

int answer(const QString &request, const QString &fileName, const QString &table, Output &output)
{
    MdbReader reader(fileName);
    if (request == u"tables") {
        const QStringList tables = reader.tables();
        output.send(Frame::Tables, [&](QDataStream &out) { out << tables; });
    } else if (request == u"columns") {
        const QList<AccessColumn> columns = reader.columns(table);
        output.send(Frame::Columns, [&](QDataStream &out) {
            out << qint32(columns.size());
            for (const AccessColumn &column : columns)
                out << column.name << qint32(column.type);
        });
    } else {
        reader.readRows(table, [&](const QVariantList &values) {
            output.send(Frame::Row, [&](QDataStream &out) { out << values; });
        });
    }
    output.send(Frame::End);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    closeInheritedFiles();
    const QString request = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool withTable = request == u"columns" || request == u"rows";
    if ((request != u"tables" && !withTable) || argc != (withTable ? 4 : 3)) {
        static const char usage[] = "usage: orventa-access-reader tables FILE\n"
                                    "       orventa-access-reader columns|rows FILE TABLE\n";
        (void)!::write(STDERR_FILENO, usage, sizeof usage - 1);
        return 2;
    }
    const QString fileName = QFile::decodeName(argv[2]);
    const QString table = withTable ? QString::fromUtf8(argv[3]) : QString();
    Output output;
    try {
        return answer(request, fileName, table, output);
    } catch (const DataError &error) {
        output.send(Frame::Error, [&](QDataStream &out) { out << error.message(); });
        return 1;
    } catch (const std::bad_alloc &) {
        std::_Exit(AccessReaderProtocol::OutOfMemoryStatus);
    }
}
