// The files of the report engine when writing or reading them goes wrong: a device or a disk that
// refuses a write (the earlier file stays, no temporary file is left, the reason is told), a
// saved report beyond what any report holds (refused at once, with little memory), a file that
// cannot be read (told as such, not as a damaged file).

#include "FakeReportSource.h"
#include "FileFaults.h"
#include "ReportReadBack.h"

#include "common/Fonts.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/RtfExport.h"
#include "reports/RunFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

const QString Damaged = u"Файл отчета поврежден"_s;

// Pages of text objects, enough for PDF and RTF files of several write buffers.
PreparedPages samplePages(int pageCount = 8)
{
    PreparedPages pages;
    for (int p = 0; p < pageCount; ++p) {
        PreparedPage page;
        page.margins = QMarginsF(10, 10, 10, 10);
        page.bands << PreparedBand{u"MasterData1"_s, BandKind::MasterData,
                                   QRectF(38, 38, 700, 1000)};
        for (int i = 0; i < 40; ++i)
            page.objects << PreparedObject{
                    .band = u"MasterData1"_s,
                    .name = u"Memo%1"_s.arg(i),
                    .rect = QRectF(38, 38 + i * 25, 600, 22),
                    .text = u"Преподаватель %1, страница %2"_s.arg(i + 1).arg(p + 1),
                    .font = ReportFont{.family = u"Arial"_s, .pixelHeight = 13},
                    .frame = FrameSide::Bottom};
        pages << page;
    }
    return pages;
}

// Takes writes up to its capacity, as a disk with that much room: the write that would go
// beyond is refused, or with takePart takes what fits (the next one is refused).
class FullDevice : public QIODevice
{
public:
    FullDevice(qint64 capacity, bool takePart) : m_capacity(capacity), m_takePart(takePart)
    {
        open(QIODevice::WriteOnly);
    }
    const QByteArray &data() const { return m_data; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = m_capacity - m_data.size();
        if (size <= room) {
            m_data.append(data, size);
            return size;
        }
        setErrorString(u"на устройстве нет места"_s);
        if (!m_takePart || room == 0)
            return -1;
        m_data.append(data, room);
        return room;
    }

private:
    QByteArray m_data;
    qint64 m_capacity;
    bool m_takePart;
};

// Gives the data up to failAt, then fails as a disk with a bad sector does.
class FailingReader : public QIODevice
{
public:
    FailingReader(QByteArray data, qint64 failAt) : m_data(std::move(data)), m_failAt(failAt)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_position >= m_failAt) {
            setErrorString(u"сбой чтения сектора"_s);
            return -1;
        }
        const qint64 n = std::min(size, std::min<qint64>(m_failAt, m_data.size()) - m_position);
        memcpy(data, m_data.constData() + m_position, size_t(n));
        m_position += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_position = 0;
};

enum class Writer { Pdf, Rtf, SavedReport };

bool writeFile(Writer writer, const PreparedPages &pages, const QString &file, QString *error)
{
    switch (writer) {
    case Writer::Pdf:
        return PdfExport::write(pages, file, u"Список"_s, error);
    case Writer::Rtf:
        return RtfExport::write(pages, file, u"Список"_s, error);
    case Writer::SavedReport:
        return ReportFile::save(pages, file, error);
    }
    return false;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The runs of a list, each naming its teacher in its title and its one row.
struct RunsReport
{
    FakeReportSource source{u"frxDBList"_s, {u"Name"_s}};
    Report report;
    QString subject;

    explicit RunsReport(const QStringList &subjects)
    {
        ReportTemplate t;
        t.name = u"frxList"_s;
        t.page.margins = QMarginsF(10, 10, 10, 10);
        t.bands << ReportBand{.name = u"ReportTitle1"_s,
                              .kind = BandKind::ReportTitle,
                              .height = Reports::mm(10),
                              .texts = {ReportText{.name = u"Memo1"_s,
                                                   .rect = Reports::mmRect(0, 0, 100, 8),
                                                   .text = u"План"_s}}};
        t.bands << ReportBand{.name = u"MasterData1"_s,
                              .kind = BandKind::MasterData,
                              .height = Reports::mm(10),
                              .dataSource = u"frxDBList"_s,
                              .texts = {ReportText{.name = u"Name"_s,
                                                   .rect = Reports::mmRect(0, 0, 100, 8),
                                                   .text = u"[frxDBList.\"Name\"]"_s}}};
        report.setReportTemplate(t);
        report.addDataSource(&source);
        report.setTitleSource([this]() -> QString { return u"План — "_s + subject; });
        for (qsizetype i = 0; i < subjects.size(); ++i) {
            subject = subjects.at(i);
            source.setRows({QVariantMap{{u"Name"_s, u"Строка %1"_s.arg(i + 1)}}});
            report.prepare();
        }
    }
};

// A writer that writes part of a file and fails on one run (counted from 0), as a full disk
// does; the others go to the PDF writer.
int failingRun = -1;
int writtenRuns = 0;
bool writeFailingOnce(const PreparedPages &pages, const QString &fileName, const QString &title,
                      QString *error, const ReportProgress &progress)
{
    if (writtenRuns++ == failingRun) {
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4 half");
        *error = u"на диске недостаточно места"_s;
        return false;
    }
    return PdfExport::write(pages, fileName, title, error, progress);
}

// A saved-report file whose payload is `head` and then `unit` `times` over, made without
// building the payload: the unit is compressed once, flushed whole so that it stands alone, and
// repeated; the checksum is combined. `claimedSize` is the payload size the file states.
QByteArray repeatedPayloadFile(const QByteArray &head, const QByteArray &unit, int times,
                               quint32 claimedSize)
{
    z_stream z{};
    deflateInit(&z, 9);
    const auto compress = [&z](const QByteArray &in, int flush) {
        QByteArray out;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[65536];
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        return out;
    };
    QByteArray stream = compress(head, Z_FULL_FLUSH);
    const QByteArray compressedUnit = compress(unit, Z_FULL_FLUSH);
    for (int i = 0; i < times; ++i)
        stream += compressedUnit;
    stream += compress(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    uLong checksum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(head.data()),
                             uInt(head.size()));
    const uLong unitChecksum
            = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(unit.data()),
                      uInt(unit.size()));
    for (int i = 0; i < times; ++i)
        checksum = adler32_combine(checksum, unitChecksum, z_off_t(unit.size()));
    qToBigEndian(quint32(checksum), stream.data() + stream.size() - 4);

    QByteArray file("ORVPREP\x1A", 8);
    QDataStream out(&file, QIODevice::WriteOnly | QIODevice::Append);
    out << quint16(1) << quint32(stream.size() + 4) << claimedSize;
    file += stream;
    return file;
}

// One page (A4 portrait, no margins) with no bands and `objects` objects, as the payload starts.
QByteArray pageHead(quint32 objects)
{
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(1) << qint32(QPageSize::A4) << qint32(QPageLayout::Portrait) << 0.0 << 0.0 << 0.0
        << 0.0 << quint32(0) << objects;
    return head;
}

// `count` empty text objects, as the payload holds them.
QByteArray emptyObjects(int count)
{
    QByteArray one;
    QDataStream out(&one, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint8(0) << QString() << quint8(0) << true << QString() << QRectF() << QString()
        << QString() << qint32(0) << false << quint8(0) << quint8(0) << quint8(0) << 1.0
        << qint32(0) << true << QLineF();
    return one.repeated(count);
}

// The start of a payload of `pages` pages, A4 portrait with no margins: all but the last with
// `bands` empty bands and `objects` empty objects each, then the head of the last page, which
// has no bands and states `lastObjects` objects.
QByteArray manyPagesHead(quint32 pages, quint32 bands, quint32 objects, quint32 lastObjects)
{
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << pages;
    const auto pageStart = [&out](quint32 bandCount) {
        out << qint32(QPageSize::A4) << qint32(QPageLayout::Portrait) << 0.0 << 0.0 << 0.0 << 0.0
            << bandCount;
        for (quint32 b = 0; b < bandCount; ++b)
            out << QString() << quint8(0) << QRectF();
    };
    for (quint32 p = 0; p + 1 < pages; ++p) {
        pageStart(bands);
        out << objects;
        const QByteArray objectBytes = emptyObjects(int(objects));
        out.writeRawData(objectBytes.constData(), int(objectBytes.size()));
    }
    pageStart(0);
    out << lastObjects;
    return head;
}

// The peak of this process's resident memory, in kB.
qint64 peakMemoryKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct OpenedInChild
{
    bool finished = false;
    bool opened = false;
    qint64 memoryGrowthKb = 0;
    QString error;
};

// Opens the file in a child process of this one and tells how far the child's peak memory rose
// meanwhile: the test process keeps its own peak whatever the file costs.
OpenedInChild openInChild(const QString &file)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const qint64 before = peakMemoryKb();
        PreparedPages pages;
        QString error;
        const bool opened = ReportFile::open(file, &pages, &error);
        const QByteArray report = QByteArray::number(int(opened)) + ' '
                + QByteArray::number(peakMemoryKb() - before) + ' ' + error.toUtf8();
        const ssize_t written = ::write(pipeEnds[1], report.constData(), size_t(report.size()));
        _exit(written == report.size() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    OpenedInChild result;
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const QList<QByteArray> parts = report.split(' ');
    result.opened = parts.value(0) == "1";
    result.memoryGrowthKb = parts.value(1).toLongLong();
    result.error = QString::fromUtf8(report.mid(parts.value(0).size() + parts.value(1).size() + 2));
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refusedWriteFails_data();
    void refusedWriteFails();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void longTextsRoundTrip();
    void hostileFilesAreRefusedAtOnce_data();
    void hostileFilesAreRefusedAtOnce();
    void readErrors_data();
    void readErrors();
    void readFailureMidway();
    void fileNamesOfTitles_data();
    void fileNamesOfTitles();
    void eachRunInItsFile_data();
    void eachRunInItsFile();

private:
    QTemporaryDir m_dir;
};

void TestReportFiles::initTestCase()
{
    installFontSubstitutions();
    QVERIFY(m_dir.isValid());
}

void TestReportFiles::refusedWriteFails_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<int>("shortBy"); // how many bytes of the document find no room
    QTest::addColumn<bool>("takePart");

    QTest::newRow("pdf, last write refused") << true << 1 << false;
    QTest::newRow("pdf, last write cut short") << true << 1 << true;
    QTest::newRow("pdf, no room at all") << true << -1 << false;
    QTest::newRow("pdf, room for all") << true << 0 << false;
    QTest::newRow("rtf, last write refused") << false << 1 << false;
    QTest::newRow("rtf, last write cut short") << false << 1 << true;
    QTest::newRow("rtf, no room at all") << false << -1 << false;
    QTest::newRow("rtf, room for all") << false << 0 << false;
}

// The writers to a device: a refused write fails the whole document.
void TestReportFiles::refusedWriteFails()
{
    QFETCH(bool, pdf);
    QFETCH(int, shortBy);
    QFETCH(bool, takePart);
    // Over 16 KB either way (a PDF's pages compress well).
    const PreparedPages pages = samplePages(pdf ? 40 : 8);
    const auto write = [&](QIODevice &device, QString *error) {
        if (pdf)
            return PdfExport::write(device, pages, u"Список"_s, error);
        return RtfExport::write(device, pages, u"Список"_s);
    };
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(write(whole, &error), qPrintable(error));
    const qint64 size = whole.data().size();
    QVERIFY(size > 16 * 1024);

    FullDevice device(shortBy < 0 ? 0 : size - shortBy, takePart);
    const bool written = write(device, &error);
    QCOMPARE(written, shortBy == 0);
    if (written) {
        QCOMPARE(device.data().size(), size);
    } else if (pdf) {
        QCOMPARE(error, u"на устройстве нет места"_s);
    }
}

void TestReportFiles::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("room"); // what the disk takes: -1 all but the last byte
    QTest::addColumn<bool>("earlier");

    QTest::newRow("pdf, last byte") << Writer::Pdf << -1 << true;
    QTest::newRow("pdf, nothing") << Writer::Pdf << 0 << true;
    QTest::newRow("pdf, one buffer") << Writer::Pdf << 16384 << true;
    QTest::newRow("pdf, last byte, no earlier file") << Writer::Pdf << -1 << false;
    QTest::newRow("rtf, last byte") << Writer::Rtf << -1 << true;
    QTest::newRow("rtf, nothing") << Writer::Rtf << 0 << true;
    QTest::newRow("saved report, last byte") << Writer::SavedReport << -1 << true;
    QTest::newRow("saved report, nothing") << Writer::SavedReport << 0 << true;
    QTest::newRow("saved report, last byte, no earlier file") << Writer::SavedReport << -1 << false;
}

// Writing a real file that the system stops short of its end (its size limit here; a full disk
// fails the same write with ENOSPC): the call fails with the reason, the earlier file is as it
// was, and no temporary file is left beside it.
void TestReportFiles::failedWriteKeepsEarlierFile()
{
    QFETCH(Writer, writer);
    QFETCH(int, room);
    QFETCH(bool, earlier);
    // Large enough for the saved report's one write, and the PDF's last, to pass the 16 KB write
    // buffer.
    const PreparedPages pages = samplePages(writer == Writer::Rtf           ? 8
                                                    : writer == Writer::Pdf ? 40
                                                                            : 200);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"report"_s);
    QString error;
    QVERIFY2(writeFile(writer, pages, file, &error), qPrintable(error));
    const qint64 size = QFileInfo(file).size();
    QVERIFY(size > 16384);
    QVERIFY(QFile::remove(file));
    const QByteArray earlierContent = "the earlier report";
    if (earlier) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlierContent);
    }

    bool written = true;
    {
        const FileSizeLimit limit(room < 0 ? size - 1 : room);
        written = writeFile(writer, pages, file, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error, u"файл больше допустимого размера"_s);
    if (earlier) {
        QCOMPARE(fileBytes(file), earlierContent);
        QCOMPARE(entries(dir.path()), QStringList{u"report"_s});
    } else {
        QCOMPARE(entries(dir.path()), QStringList());
    }
    // With room again, the same call writes the file.
    QVERIFY2(writeFile(writer, pages, file, &error), qPrintable(error));
    QCOMPARE(QFileInfo(file).size(), size);
}

// Texts longer than any piece of the file the reader takes at a time.
void TestReportFiles::longTextsRoundTrip()
{
    PreparedPages pages = samplePages(2);
    QRandomGenerator generator(11);
    for (const int length : {70'000, 1'500'000}) {
        QString text(length, Qt::Uninitialized);
        for (QChar &c : text)
            c = QChar(char16_t(u'а' + generator.bounded(32)));
        pages[1].objects[3].text += text;
    }
    const QString file = m_dir.filePath(u"long.orp"_s);
    QString error;
    QVERIFY2(ReportFile::save(pages, file, &error), qPrintable(error));
    QVERIFY(QFileInfo(file).size() > 1'000'000); // hardly compressed: many pieces
    PreparedPages opened;
    QVERIFY2(ReportFile::open(file, &opened, &error), qPrintable(error));
    QCOMPARE(opened, pages);
}

void TestReportFiles::hostileFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("opens");

    // 6,000,000 empty objects on one page: a 2 MB file of 624 MB.
    const QByteArray tenThousand = emptyObjects(10'000);
    const QByteArray head = pageHead(6'000'000);
    QTest::newRow("six million empty objects") << repeatedPayloadFile(
            head, tenThousand, 600, quint32(head.size() + 600 * tenThousand.size()))
                                               << false;
    // The same kind of file within what a report holds: it opens.
    const QByteArray smallHead = pageHead(20'000);
    QTest::newRow("twenty thousand empty objects") << repeatedPayloadFile(
            smallHead, tenThousand, 2, quint32(smallHead.size() + 2 * tenThousand.size()))
                                                   << true;
    // Many pages, each within the limit, that pass it together: 100 pages of 100 objects (or
    // 100 bands) and a last one of 4,500,000 objects, which alone the limit would allow. The
    // last page is refused at its head, before its objects are read.
    const QByteArray manyObjects = manyPagesHead(101, 0, 100, 4'500'000);
    QTest::newRow("objects of many pages together") << repeatedPayloadFile(
            manyObjects, tenThousand, 450, quint32(manyObjects.size() + 450 * tenThousand.size()))
                                                    << false;
    const QByteArray manyBands = manyPagesHead(101, 100, 0, 4'500'000);
    QTest::newRow("bands and objects of many pages together") << repeatedPayloadFile(
            manyBands, tenThousand, 450, quint32(manyBands.size() + 450 * tenThousand.size()))
                                                              << false;
    // The same kind of file within what a report holds: it opens.
    const QByteArray fewer = manyPagesHead(101, 100, 100, 20'000);
    QTest::newRow("many pages within the limit") << repeatedPayloadFile(
            fewer, tenThousand, 2, quint32(fewer.size() + 2 * tenThousand.size()))
                                                 << true;
    // 1.9 MB of compressed zeros, 1.96 GB inflated; also claiming a small size.
    const QByteArray zeros(1 << 20, '\0');
    const quint32 zerosSize = 1870u * quint32(zeros.size()) + 4;
    QTest::newRow("compressed zeros")
            << repeatedPayloadFile(QByteArray(4, '\0'), zeros, 1870, zerosSize) << false;
    QTest::newRow("compressed zeros claiming a small size")
            << repeatedPayloadFile(QByteArray(4, '\0'), zeros, 1870, 1000) << false;
}

// A file that would take gigabytes: refused as damaged, before its memory is taken.
void TestReportFiles::hostileFilesAreRefusedAtOnce()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, opens);
    QVERIFY(data.size() < 3'000'000);
    const QString file = m_dir.filePath(u"hostile.orp"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(data), data.size());
    }
    const OpenedInChild result = openInChild(file);
    QVERIFY(result.finished);
    QCOMPARE(result.opened, opens);
    if (!opens)
        QCOMPARE(result.error, Damaged);
    QVERIFY2(result.memoryGrowthKb < 64 * 1024,
             qPrintable(u"memory grew by %1 kB"_s.arg(result.memoryGrowthKb)));
}

void TestReportFiles::readErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    const QString missing = m_dir.filePath(u"missing.orp"_s);
    QTest::newRow("missing") << missing << u"Файл «%1» не найден"_s.arg(missing);
    QTest::newRow("a folder") << m_dir.path() << u"«%1» — это папка, а не файл"_s.arg(m_dir.path());
    // A real read error of the system: reading /proc/self/mem at 0 fails with EIO.
    QTest::newRow("read error")
            << u"/proc/self/mem"_s
            << u"Ошибка чтения файла «/proc/self/mem»: ошибка ввода-вывода: диск неисправен или "
               "отключён"_s;
}

// A file that cannot be opened or read says why, and is not taken for a damaged report.
void TestReportFiles::readErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    PreparedPages pages{PreparedPage{}};
    QString error;
    QVERIFY(!ReportFile::open(file, &pages, &error));
    QCOMPARE(error, message);
    QCOMPARE(pages.size(), 1); // untouched
}

// A device failing inside the compressed payload, or in its header.
void TestReportFiles::readFailureMidway()
{
    const QByteArray data = ReportFile::serialize(samplePages(20));
    QVERIFY(data.size() > 3000);
    for (const qint64 failAt : {qint64(4), qint64(12), data.size() / 2, data.size() - 1}) {
        FailingReader device(data, failAt);
        PreparedPages pages;
        QString error;
        QVERIFY(!ReportFile::read(device, &pages, &error));
        QCOMPARE(error, u"Ошибка чтения: сбой чтения сектора"_s);
        QVERIFY(pages.isEmpty());
    }
    FailingReader whole(data, data.size() + 1);
    PreparedPages pages;
    QString error;
    QVERIFY2(ReportFile::read(whole, &pages, &error), qPrintable(error));
    QCOMPARE(pages, samplePages(20));
}

void TestReportFiles::fileNamesOfTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    // The dots a title ends in are left out: the suffix's dot follows.
    QTest::newRow("kept") << u"План — Иванов И. И."_s << u"План — Иванов И. И"_s;
    QTest::newRow("a year's slash") << u"План, 2026/2027"_s << u"План, 2026-2027"_s;
    QTest::newRow("refused characters")
            << u"a/b\\c:d*e?f\"g<h>i|j\tk"_s << u"a-b_c_d_e_f_g_h_i_j_k"_s;
    QTest::newRow("an emoji kept") << u"План — Смайлов 😀. П."_s << u"План — Смайлов 😀. П"_s;
    QTest::newRow("half of a surrogate pair")
            << QString(u"План — Смайлов "_s + QChar(0xd83d) + u". П."_s + QChar(0xde00))
            << u"План — Смайлов _. П._"_s;
}

// A title as a file name: a year's slash becomes "-", what file systems refuse becomes "_", and so
// does half of a surrogate pair, which would reach the file system as U+FFFD.
void TestReportFiles::fileNamesOfTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QCOMPARE(RunFiles::fileNameOf(title), fileName);
}

void TestReportFiles::eachRunInItsFile_data()
{
    QTest::addColumn<int>("failAt"); // the run whose file fails, -1 for none
    QTest::addColumn<int>("cancelAt"); // the run at which progress cancels, -1 for none
    QTest::addColumn<bool>("diskFull"); // the real PDF writer with no room for a file

    QTest::newRow("all written") << -1 << -1 << false;
    QTest::newRow("first fails") << 0 << -1 << false;
    QTest::newRow("last fails") << 2 << -1 << false;
    QTest::newRow("cancelled at the second") << -1 << 1 << false;
    QTest::newRow("disk full") << -1 << -1 << true;
}

// One file per run, named by its title; a failure or a cancel leaves the folder as it was.
void TestReportFiles::eachRunInItsFile()
{
    QFETCH(int, failAt);
    QFETCH(int, cancelAt);
    QFETCH(bool, diskFull);
    RunsReport runs({u"Иванов И. И."_s, u"иванов и. и."_s, u"Петров/Сидоров"_s});
    // No ".." after initials; a slash is a hyphen, as in a year's name.
    const QStringList names{u"План — Иванов И. И.pdf"_s, u"План — иванов и. и (2).pdf"_s,
                            u"План — Петров-Сидоров.pdf"_s};
    QCOMPARE(RunFiles::fileNames(runs.report, u"pdf"_s), names);

    QTemporaryDir dir;
    // A file of the first name from before, and one of nobody's.
    const QByteArray earlier = "the earlier plan";
    for (const QString &name : {names.first(), u"other.txt"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QStringList before = entries(dir.path());

    failingRun = failAt;
    writtenRuns = 0;
    const ReportProgress progress = [cancelAt](int done, int) { return done != cancelAt; };
    QStringList written;
    QString error;
    bool done = false;
    if (diskFull) {
        const FileSizeLimit limit(64);
        done = RunFiles::writeEach(runs.report, dir.path(), u"pdf"_s, &PdfExport::write, &written,
                                   &error, progress);
    } else {
        done = RunFiles::writeEach(runs.report, dir.path(), u"pdf"_s, &writeFailingOnce, &written,
                                   &error, progress);
    }

    if (failAt < 0 && cancelAt < 0 && !diskFull) {
        QVERIFY2(done, qPrintable(error));
        QStringList all = names;
        all << u"other.txt"_s;
        all.sort();
        QCOMPARE(entries(dir.path()), all);
        QCOMPARE(written.size(), 3);
        // Each file holds its own run only.
        for (int i = 0; i < 3; ++i) {
            const PdfText pdf = readPdf(dir.filePath(names.at(i)));
            QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
            QCOMPARE(pdf.pages.size(), 1);
            for (int k = 0; k < 3; ++k)
                QCOMPARE(pdf.pages.first().contains(u"Строка %1"_s.arg(k + 1)), k == i);
        }
        QCOMPARE(fileBytes(dir.filePath(u"other.txt"_s)), earlier);
        return;
    }
    QVERIFY(!done);
    QVERIFY(written.isEmpty());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(fileBytes(dir.filePath(names.first())), earlier);
    if (cancelAt >= 0) {
        QVERIFY(error.isEmpty());
        return;
    }
    // The message names the file that failed and why.
    const QString failed = names.at(diskFull ? 0 : failAt);
    QVERIFY2(error.contains(u"«"_s + dir.filePath(failed) + u"»"_s), qPrintable(error));
    QVERIFY2(error.contains(diskFull ? u"файл больше допустимого размера"_s
                                     : u"на диске недостаточно места"_s),
             qPrintable(error));
}

QTEST_MAIN(TestReportFiles)
#include "tst_report_files.moc"
