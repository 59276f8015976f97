// The files of the report engine when writing them goes wrong: a device or a disk that refuses a
// write (the earlier file stays, no temporary file is left, the reason is told).

#include "FileFaults.h"

#include "common/Fonts.h"
#include "reports/PdfExport.h"
#include "reports/ReportFile.h"
#include "reports/RtfExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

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
    const PreparedPages pages = samplePages();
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
    // Large enough for the saved report's one write to pass the 16 KB write buffer.
    const PreparedPages pages = samplePages(writer == Writer::SavedReport ? 200 : 8);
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

QTEST_MAIN(TestReportFiles)
#include "tst_report_files.moc"
