#include "reports/ReportFile.h"

#include "reports/SaveFile.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

namespace ReportFile {

namespace {

const QByteArray Magic("ORVPREP\x1A", 8);
constexpr quint16 Version = 1;
// Far more than any report has; a count past it means a damaged file.
constexpr quint32 MaxCount = 10'000'000;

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
}

bool readObject(QDataStream &in, PreparedObject &o)
{
    quint8 kind = 0, bandKind = 0, hAlign = 0, vAlign = 0, frame = 0;
    qint32 pixelHeight = 0, rotation = 0;
    in >> kind >> o.band >> bandKind >> o.inBand >> o.name >> o.rect >> o.text >> o.font.family
            >> pixelHeight >> o.font.bold >> hAlign >> vAlign >> frame >> o.lineWidth >> rotation
            >> o.wordWrap >> o.line;
    if (in.status() != QDataStream::Ok || kind > quint8(PreparedObject::Kind::Line)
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

bool deserialize(const QByteArray &data, PreparedPages *pages, QString *error)
{
    if (!data.startsWith(Magic)) {
        *error = QStringLiteral("Файл не является сохраненным отчетом");
        return false;
    }
    QDataStream header(data.sliced(Magic.size()));
    header.setVersion(QDataStream::Qt_6_4);
    quint16 version = 0;
    QByteArray compressed;
    header >> version;
    if (header.status() != QDataStream::Ok) {
        *error = damaged();
        return false;
    }
    if (version > Version || version == 0) {
        *error = QStringLiteral("Отчет сохранен более новой версией программы");
        return false;
    }
    header >> compressed;
    const QByteArray payload = qUncompress(compressed);
    if (header.status() != QDataStream::Ok || payload.isEmpty()) {
        *error = damaged();
        return false;
    }

    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > MaxCount) {
        *error = damaged();
        return false;
    }
    PreparedPages result;
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        qint32 paper = 0, orientation = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        quint32 bandCount = 0;
        in >> paper >> orientation >> left >> top >> right >> bottom >> bandCount;
        if (in.status() != QDataStream::Ok || paper < 0 || paper > QPageSize::LastPageSize
            || (orientation != QPageLayout::Portrait && orientation != QPageLayout::Landscape)
            || bandCount > MaxCount) {
            *error = damaged();
            return false;
        }
        page.paper = QPageSize::PageSizeId(paper);
        page.orientation = QPageLayout::Orientation(orientation);
        page.margins = QMarginsF(left, top, right, bottom);
        for (quint32 b = 0; b < bandCount; ++b) {
            PreparedBand band;
            quint8 kind = 0;
            in >> band.name >> kind >> band.rect;
            if (in.status() != QDataStream::Ok || kind > quint8(BandKind::PageFooter)) {
                *error = damaged();
                return false;
            }
            band.kind = BandKind(kind);
            page.bands << band;
        }
        quint32 objectCount = 0;
        in >> objectCount;
        if (in.status() != QDataStream::Ok || objectCount > MaxCount) {
            *error = damaged();
            return false;
        }
        for (quint32 i = 0; i < objectCount; ++i) {
            PreparedObject object;
            if (!readObject(in, object)) {
                *error = damaged();
                return false;
            }
            page.objects << object;
        }
        result << page;
    }
    if (!in.atEnd()) {
        *error = damaged();
        return false;
    }
    *pages = std::move(result);
    return true;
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
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    return deserialize(file.readAll(), pages, error);
}

} // namespace ReportFile
