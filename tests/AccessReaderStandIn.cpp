// orventa-test-access-reader: a stand-in for the helper orventa-access-reader that answers the
// same requests from the tests' old program file (oldProgramFile) and misbehaves as
// ORVENTA_TEST_READER_FAULT asks, the ways libmdb does on a damaged file and worse:
//   crash          dies of SIGSEGV at once        hang       sleeps for ever
//   spin           runs the processor for ever     allocate   takes memory without end
//   garbage        sends bytes that are no frame   silent     exits 0 without an answer
//   crash-in-rows  sends half the rows of Uch_Plan, then dies of SIGSEGV
//   write          appends to the file ORVENTA_TEST_READER_TARGET names, then answers
//   wrong-answer   answers a request for tables with a row

#include "AccessFixture.h"
#include "data/sql/DataError.h"
#include "importing/AccessReaderProtocol.h"

#include <QByteArray>
#include <QVariant>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using AccessReaderProtocol::Frame;

namespace {

void send(const QByteArray &bytes)
{
    if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::_Exit(1);
}

void send(Frame kind, const std::function<void(QDataStream &out)> &write = {})
{
    send(AccessReaderProtocol::frame(kind, write));
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray fault = qgetenv("ORVENTA_TEST_READER_FAULT");
    const QByteArray request = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QString table = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
    if (fault == "crash")
        std::raise(SIGSEGV);
    if (fault == "hang")
        for (;;)
            ::pause();
    if (fault == "spin")
        for (volatile unsigned long i = 0;; i = i + 1) { }
    if (fault == "allocate") {
        std::vector<char *> taken;
        for (;;) {
            char *block = new char[1 << 20];
            std::memset(block, 1, 1 << 20);
            taken.push_back(block);
        }
    }
    if (fault == "garbage") {
        send(QByteArray(64, '\xff'));
        return 0;
    }
    if (fault == "silent")
        return 0;
    if (fault == "write") {
        const int file
                = ::open(qgetenv("ORVENTA_TEST_READER_TARGET").constData(), O_WRONLY | O_APPEND);
        if (file >= 0)
            (void)!::write(file, "written", 7);
    }
    if (fault == "wrong-answer" && request == "tables") {
        send(Frame::Row, [](QDataStream &out) { out << QVariantList{1}; });
        send(Frame::End);
        return 0;
    }

    FakeReader reader = oldProgramFile();
    try {
        if (request == "tables") {
            const QStringList tables = reader.tables();
            send(Frame::Tables, [&](QDataStream &out) { out << tables; });
        } else if (request == "columns") {
            const QList<AccessColumn> columns = reader.columns(table);
            send(Frame::Columns, [&](QDataStream &out) {
                out << qint32(columns.size());
                for (const AccessColumn &column : columns)
                    out << column.name << qint32(column.type);
            });
        } else {
            const QList<QVariantList> rows = reader.find(table).rows;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (fault == "crash-in-rows" && table == u"Uch_Plan" && i == rows.size() / 2)
                    std::raise(SIGSEGV);
                send(Frame::Row, [&](QDataStream &out) { out << rows.at(i); });
            }
        }
    } catch (const DataError &error) {
        send(Frame::Error, [&](QDataStream &out) { out << error.message(); });
        return 1;
    }
    send(Frame::End);
    return 0;
}
