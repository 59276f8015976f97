#include "reports/ReportFile.h"

#include "files/SaveFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

#include <zlib.h>

namespace ReportFile {

namespace {

const QByteArray Magic("ORVPREP\x1A", 8);
constexpr quint16 Version = 1;

// What a saved report may hold. The largest report the program makes is the individual plans of
// all 5,000 teachers of a department with 100,000 curriculum rows, one after another (a preview
// keeps the pages of its earlier showings, so it can come to hold them all): 7,198 pages with
// 2,020,544 objects and 116,396 bands, a payload of 385,847,116 bytes (19.2 MB compressed). The
// limits allow about twice that; a file beyond them is taken for a damaged one, as reading it
// on would only use up the memory.
constexpr quint32 MaxPages = 15'000;
constexpr quint64 MaxItems = 4'500'000; // objects and bands of all pages together
constexpr quint32 MaxPayload = 800'000'000; // bytes, inflated

QString damaged()
{
    return QStringLiteral("Файл отчета поврежден");
}

void writeObject(QDataStream &out, const PreparedObject &o)
{
    out << quint8(o.kind) << o.band << quint8(o.bandKind) << o.inBand << o.name << o.rect << o.text
        << o.font.family << qint32(o.font.pixelHeight) << o.font.bold << quint8(o.hAlign)
        << quint8(o.vAlign) << quint8(o.frame.toInt()) << o.lineWidth << qint32(o.rotation)
        << o.wordWrap << o.line;
    if (o.kind == PreparedObject::Kind::Picture)
        out << o.picture;
}

bool readObject(QDataStream &in, PreparedObject &o)
{
    quint8 kind = 0, bandKind = 0, hAlign = 0, vAlign = 0, frame = 0;
    qint32 pixelHeight = 0, rotation = 0;
    in >> kind >> o.band >> bandKind >> o.inBand >> o.name >> o.rect >> o.text >> o.font.family
            >> pixelHeight >> o.font.bold >> hAlign >> vAlign >> frame >> o.lineWidth >> rotation
            >> o.wordWrap >> o.line;
    if (kind == quint8(PreparedObject::Kind::Picture))
        in >> o.picture;
    if (in.status() != QDataStream::Ok || kind > quint8(PreparedObject::Kind::Picture)
        || bandKind > quint8(BandKind::PageFooter) || hAlign > quint8(HAlign::Right)
        || vAlign > quint8(VAlign::Bottom) || frame > quint8(FrameSide::AllSides) || pixelHeight < 0
        || pixelHeight > 10000 || rotation % 90 != 0 || rotation < 0 || rotation >= 360)
        return false;
    o.kind = PreparedObject::Kind(kind);
    o.bandKind = BandKind(bandKind);
    o.hAlign = HAlign(hAlign);
    o.vAlign = VAlign(vAlign);
    o.frame = FrameSides::fromInt(frame);
    o.font.pixelHeight = pixelHeight;
    o.rotation = rotation;
    return true;
}

QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Why the source could not be read: the system's reason, or the device's own for a device
// that is not a file.
QString readFailureText(const QIODevice &source, int errorCode)
{
    if (errorCode != 0 || qobject_cast<const QFileDevice *>(&source))
        return systemErrorText(errorCode, QFileDevice::ReadError);
    return source.errorString();
}

// The payload as it is inflated from the file, a piece at a time as it is parsed: reading a file
// costs the memory of the pages it holds and no more, and a payload that is not what its header
// claims is refused as soon as that shows, not after it was inflated whole.
class PayloadReader : public QIODevice
{
public:
    PayloadReader(QIODevice &source, qint64 compressedSize, quint32 payloadSize)
        : m_source(source), m_compressedLeft(compressedSize), m_payloadSize(payloadSize)
    {
        m_input.resize(64 * 1024);
        m_initialised = inflateInit(&m_stream) == Z_OK;
        open(QIODevice::ReadOnly);
    }
    ~PayloadReader() override
    {
        if (m_initialised)
            inflateEnd(&m_stream);
    }

    bool isSequential() const override { return true; }
    // The source could not be read (readFailure() tells why), as against a damaged payload.
    bool sourceFailed() const { return m_sourceFailed; }
    const QString &readFailure() const { return m_readFailure; }
    // Once the payload was parsed: it ended there, at the size its header gave, with the right
    // checksum, and nothing follows it in the source.
    bool endsCleanly()
    {
        char extra = 0;
        if (read(&extra, 1) != 0 || m_damaged || m_sourceFailed || !m_ended
            || m_produced != m_payloadSize || m_stream.avail_in != 0 || m_compressedLeft != 0)
            return false;
        errno = 0;
        const qint64 trailing = m_source.read(&extra, 1);
        if (trailing < 0) {
            m_sourceFailed = true;
            m_readFailure = readFailureText(m_source, errno);
        }
        return trailing == 0;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_initialised || m_damaged || m_sourceFailed || maxSize <= 0)
            return -1;
        if (m_ended)
            return 0;
        // One byte more than the header gives may come out: that one shows a payload too long.
        const qint64 room = std::min<qint64>(maxSize, qint64(m_payloadSize) - m_produced + 1);
        m_stream.next_out = reinterpret_cast<Bytef *>(data);
        m_stream.avail_out = uInt(std::min<qint64>(room, 1 << 30));
        const uInt offered = m_stream.avail_out;
        // A sequential device that gives less than asked for is taken to be at its end: fill
        // the whole request, unless the stream ends first.
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0) {
                if (m_compressedLeft == 0) {
                    m_damaged = true; // the stream stops short of its end
                    return -1;
                }
                errno = 0;
                const qint64 got = m_source.read(
                        m_input.data(), std::min<qint64>(m_input.size(), m_compressedLeft));
                if (got < 0) {
                    m_sourceFailed = true;
                    m_readFailure = readFailureText(m_source, errno);
                    return -1;
                }
                if (got == 0) {
                    m_damaged = true; // the file is cut short
                    return -1;
                }
                m_compressedLeft -= got;
                m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_stream.avail_in = uInt(got);
            }
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_ended = true;
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                m_damaged = true;
                return -1;
            }
        }
        const qint64 produced = offered - m_stream.avail_out;
        m_produced += produced;
        if (m_produced > m_payloadSize) {
            m_damaged = true;
            return -1;
        }
        return produced;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    qint64 m_compressedLeft;
    quint32 m_payloadSize;
    qint64 m_produced = 0;
    z_stream m_stream{};
    QByteArray m_input;
    bool m_initialised = false;
    bool m_ended = false;
    bool m_damaged = false;
    bool m_sourceFailed = false;
    QString m_readFailure;
};

enum class ReadResult { Ok, NotReport, Newer, Damaged, ReadFailed };

// Reads `size` bytes from the source; false with *result set when it cannot.
bool readExactly(QIODevice &source, char *data, qint64 size, ReadResult *result,
                 QString *readFailure)
{
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 got = source.read(data + done, size - done);
        if (got < 0) {
            *readFailure = readFailureText(source, errno);
            *result = ReadResult::ReadFailed;
            return false;
        }
        if (got == 0) {
            *result = ReadResult::Damaged;
            return false;
        }
        done += got;
    }
    return true;
}

// Parses pages from the payload. False when the payload is not a valid one or goes beyond the
// limits; the limits are checked before anything is made for what a count claims.
bool readPages(QDataStream &in, PreparedPages &result)
{
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > MaxPages)
        return false;
    quint64 items = 0;
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        qint32 paper = 0, orientation = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        quint32 bandCount = 0;
        in >> paper >> orientation >> left >> top >> right >> bottom >> bandCount;
        if (in.status() != QDataStream::Ok || paper < 0 || paper > QPageSize::LastPageSize
            || (orientation != QPageLayout::Portrait && orientation != QPageLayout::Landscape)
            || bandCount > MaxItems - items)
            return false;
        items += bandCount;
        page.paper = QPageSize::PageSizeId(paper);
        page.orientation = QPageLayout::Orientation(orientation);
        page.margins = QMarginsF(left, top, right, bottom);
        for (quint32 b = 0; b < bandCount; ++b) {
            PreparedBand band;
            quint8 kind = 0;
            in >> band.name >> kind >> band.rect;
            if (in.status() != QDataStream::Ok || kind > quint8(BandKind::PageFooter))
                return false;
            band.kind = BandKind(kind);
            page.bands << band;
        }
        quint32 objectCount = 0;
        in >> objectCount;
        if (in.status() != QDataStream::Ok || objectCount > MaxItems - items)
            return false;
        items += objectCount;
        for (quint32 i = 0; i < objectCount; ++i) {
            PreparedObject object;
            if (!readObject(in, object))
                return false;
            page.objects << object;
        }
        result << page;
    }
    return true;
}

// Reads a saved report from the source, from where it stands to its end; *readFailure tells why
// for ReadFailed.
ReadResult readReport(QIODevice &source, PreparedPages *pages, QString *readFailure)
{
    // The magic, the version, the length of the compressed block and, at the start of that
    // block (qCompress), the payload's size, big-endian.
    char header[18];
    ReadResult result = ReadResult::Ok;
    qint64 got = 0;
    while (got < qint64(Magic.size())) {
        errno = 0;
        const qint64 n = source.read(header + got, Magic.size() - got);
        if (n < 0) {
            *readFailure = readFailureText(source, errno);
            return ReadResult::ReadFailed;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (QByteArray(header, got) != Magic)
        return ReadResult::NotReport;
    if (!readExactly(source, header + 8, 2, &result, readFailure))
        return result;
    const quint16 version = qFromBigEndian<quint16>(header + 8);
    if (version > Version || version == 0)
        return ReadResult::Newer;
    if (!readExactly(source, header + 10, 8, &result, readFailure))
        return result;
    const quint32 blockSize = qFromBigEndian<quint32>(header + 10);
    const quint32 payloadSize = qFromBigEndian<quint32>(header + 14);
    if (blockSize == 0xffffffff || blockSize < 4 || payloadSize == 0 || payloadSize > MaxPayload)
        return ReadResult::Damaged;

    PayloadReader payload(source, qint64(blockSize) - 4, payloadSize);
    QDataStream in(&payload);
    in.setVersion(QDataStream::Qt_6_4);
    PreparedPages read;
    const bool valid = readPages(in, read) && payload.endsCleanly();
    if (payload.sourceFailed()) {
        *readFailure = payload.readFailure();
        return ReadResult::ReadFailed;
    }
    if (!valid)
        return ReadResult::Damaged;
    *pages = std::move(read);
    return ReadResult::Ok;
}

// The message for a file that was read but is not a saved report we can show.
QString refusal(ReadResult result)
{
    switch (result) {
    case ReadResult::NotReport:
        return QStringLiteral("Файл не является сохраненным отчетом");
    case ReadResult::Newer:
        return QStringLiteral("Отчет сохранен более новой версией программы");
    default:
        return damaged();
    }
}

} // namespace

QString fileFilter()
{
    return QStringLiteral("Подготовленный отчет (*.orp)");
}

QByteArray serialize(const PreparedPages &pages)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(pages.size());
        for (const PreparedPage &page : pages) {
            out << qint32(page.paper) << qint32(page.orientation) << page.margins.left()
                << page.margins.top() << page.margins.right() << page.margins.bottom();
            out << quint32(page.bands.size());
            for (const PreparedBand &band : page.bands)
                out << band.name << quint8(band.kind) << band.rect;
            out << quint32(page.objects.size());
            for (const PreparedObject &object : page.objects)
                writeObject(out, object);
        }
    }
    QByteArray data = Magic;
    QDataStream out(&data, QIODevice::WriteOnly | QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_4);
    out << Version << qCompress(payload);
    return data;
}

bool read(QIODevice &device, PreparedPages *pages, QString *error)
{
    QString readFailure;
    const ReadResult result = readReport(device, pages, &readFailure);
    if (result == ReadResult::Ok)
        return true;
    *error = result == ReadResult::ReadFailed ? QStringLiteral("Ошибка чтения: ") + readFailure
                                              : refusal(result);
    return false;
}

bool deserialize(const QByteArray &data, PreparedPages *pages, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, pages, error);
}

bool save(const PreparedPages &pages, const QString &fileName, QString *error)
{
    return saveFile(fileName, error, [&](QIODevice &device, QString *) {
        const QByteArray data = serialize(pages);
        return device.write(data) == data.size();
    });
}

bool open(const QString &fileName, PreparedPages *pages, QString *error)
{
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = sentence(openForReadingErrorText(fileName, errno, file.error()));
        return false;
    }
    QString readFailure;
    const ReadResult result = readReport(file, pages, &readFailure);
    if (result == ReadResult::Ok)
        return true;
    if (result == ReadResult::ReadFailed)
        *error = QStringLiteral("Ошибка чтения файла «%1»: %2")
                         .arg(QDir::toNativeSeparators(fileName), readFailure);
    else
        *error = refusal(result);
    return false;
}

} // namespace ReportFile
