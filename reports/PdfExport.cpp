#include "reports/PdfExport.h"

#include "files/SaveFile.h"
#include "reports/PagePainter.h"
#include "reports/PdfDocument.h"
#include "reports/TextLayout.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

// Maps report units onto the device's page: 1:1 in size, or scaled down to fit, centred.
void setPageTransform(QPainter &painter, QPagedPaintDevice &device, const PreparedPage &page,
                      bool fit)
{
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    painter.resetTransform();
    if (!fit) {
        // The device's origin is its paint rectangle; our pages are placed on the paper.
        const QRectF paint = device.pageLayout().paintRectPixels(int(dpiX));
        painter.translate(-paint.left(), -paint.top());
        painter.scale(dpiX / 96.0, dpiY / 96.0);
        return;
    }
    const QRectF target = device.pageLayout().paintRectPixels(int(dpiX));
    const QSizeF size = page.paperSize();
    const double scale = std::min(target.width() / (size.width() * dpiX / 96.0),
                                  target.height() / (size.height() * dpiY / 96.0));
    const double sx = scale * dpiX / 96.0;
    const double sy = scale * dpiY / 96.0;
    painter.translate((target.width() - size.width() * sx) / 2,
                      (target.height() - size.height() * sy) / 2);
    painter.scale(sx, sy);
}

// Pages painted one after another on a paged device: the painter starts on the first page, each
// page after it asks the device for a new one.
class PageSequence
{
public:
    PageSequence(QPagedPaintDevice &device, bool fitToDevicePage)
        : m_device(device), m_fit(fitToDevicePage)
    { }

    // Returns false when the device refused to start or to take the page.
    bool paint(const PreparedPage &page)
    {
        if (!m_fit)
            m_device.setPageLayout(page.pageLayout());
        if (m_pages == 0) {
            if (!m_painter.begin(&m_device))
                return false;
            m_painter.setRenderHint(QPainter::Antialiasing);
        } else if (!m_device.newPage()) {
            m_painter.end();
            return false;
        }
        ++m_pages;
        setPageTransform(m_painter, m_device, page, m_fit);
        m_pagePainter.paint(m_painter, page);
        return true;
    }

    bool end() { return !m_painter.isActive() || m_painter.end(); }
    int pages() const { return m_pages; }

private:
    QPagedPaintDevice &m_device;
    bool m_fit;
    QPainter m_painter;
    PagePainter m_pagePainter;
    int m_pages = 0;
};

} // namespace

namespace PagePrinter {

bool print(QPagedPaintDevice &device, const PreparedPages &pages, int first, int last,
           bool fitToDevicePage, const ReportProgress &progress)
{
    first = std::max(first, 0);
    last = std::min(last, int(pages.size()) - 1);
    if (first > last)
        return true;
    PageSequence sequence(device, fitToDevicePage);
    for (int i = first; i <= last; ++i) {
        if (!sequence.paint(pages.at(i)))
            return false;
        if (progress && !progress(i - first + 1, last - first + 1)) {
            sequence.end();
            return false;
        }
    }
    return sequence.end();
}

} // namespace PagePrinter

namespace PdfExport {

namespace {

// Puts prepared pages into a PDF document as PagePainter paints them: the same layout of the
// texts, the same clipping of texts that overflow their cells, the same turned texts and the
// same frame lines joined into long ones.
class PageWriter
{
public:
    explicit PageWriter(PdfDocument &document) : m_document(document) { }

    void write(const PreparedPage &page)
    {
        // Report units are 1/96 inch; the paper is as many whole points as a PDF page of the
        // size has.
        const QSizeF points = page.pageLayout().fullRectPoints().size();
        PdfDocument::Page &out = m_document.begin(points, 96.0);
        for (const PreparedObject &object : page.objects) {
            if (object.kind == PreparedObject::Kind::Line)
                out.strokeLine(object.line, object.lineWidth, Qt::FlatCap);
            else if (object.kind == PreparedObject::Kind::Picture)
                out.drawImage(QImage::fromData(object.picture, "PNG"), object.rect);
            else
                writeText(out, object);
        }
        for (const PagePainter::FrameLine &frame : PagePainter::frameLines(page))
            out.strokeLine(frame.line, frame.width, Qt::SquareCap);
    }

private:
    void writeText(PdfDocument::Page &out, const PreparedObject &text)
    {
        if (text.text.isEmpty())
            return;
        const TextLayouter::Result layout = m_layouter.layout(text);
        if (layout.lines.isEmpty())
            return;
        if (text.rotation == 0 && !layout.overflows) {
            writeLines(out, text, layout, out.unitTransform(), QRectF(), text.rect.topLeft());
            return;
        }
        QTransform box = out.unitTransform();
        box.translate(text.rect.left(), text.rect.top());
        switch (text.rotation) {
        case 90: // reads upwards: the box's top edge lies along the cell's left side
            box.translate(0, text.rect.height());
            box.rotate(-90);
            break;
        case 180:
            box.translate(text.rect.width(), text.rect.height());
            box.rotate(180);
            break;
        case 270:
            box.translate(text.rect.width(), 0);
            box.rotate(90);
            break;
        default:
            break;
        }
        const QRectF clip = layout.overflows ? text.rect : QRectF();
        out.setTransform(box, clip);
        writeLines(out, text, layout, box, clip, QPointF());
        out.resetTransform();
    }

    // The lines in the coordinates of transform (clipped to clip), from origin.
    void writeLines(PdfDocument::Page &out, const PreparedObject &text,
                    const TextLayouter::Result &layout, const QTransform &transform,
                    const QRectF &clip, const QPointF &origin)
    {
        const bool transformed = transform != out.unitTransform();
        for (const TextLayouter::Line &line : layout.lines) {
            const QPointF start = origin + line.baseline;
            if (!line.glyphs.isEmpty() && line.stretch == 1.0) {
                m_positions.clear();
                m_positions.reserve(line.positions.size());
                for (const QPointF &position : line.positions)
                    m_positions << position + start;
                out.drawGlyphs(layout.rawFont, line.glyphs, m_positions, line.text);
                continue;
            }
            QTransform at = transform;
            at.translate(start.x(), start.y());
            if (line.glyphs.isEmpty()) {
                at.scale(line.stretch * layout.fallbackScale, layout.fallbackScale);
                out.setTransform(at, clip);
                writeFallback(out, text, line);
            } else {
                at.scale(line.stretch, 1.0);
                out.setTransform(at, clip);
                out.drawGlyphs(layout.rawFont, line.glyphs, line.positions, line.text);
            }
            if (transformed)
                out.setTransform(transform, clip);
            else
                out.resetTransform();
        }
    }

    // A line with characters the font lacks: the text engine finds fonts for them; drawn at
    // the font's whole pixel size, from the baseline's start.
    void writeFallback(PdfDocument::Page &out, const PreparedObject &text,
                       const TextLayouter::Line &line)
    {
        QTextLayout textLayout(line.text, m_layouter.font(text.font));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        QTextLine textLine = textLayout.createLine();
        textLine.setLineWidth(1e7);
        textLayout.endLayout();
        const QPointF baseline(0, textLine.ascent());
        for (const QGlyphRun &run : textLayout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position -= baseline;
            out.drawGlyphs(font, run.glyphIndexes(), positions,
                           textOf(font, run.glyphIndexes(), line.text));
        }
    }

    // The characters of text the glyphs stand for, one for each, as the font's own map tells
    // them (the null character where none does).
    static QString textOf(const QRawFont &font, const QList<quint32> &glyphs, const QString &text)
    {
        QHash<quint32, QChar> characters;
        for (const QChar ch : text) {
            const QList<quint32> glyph = font.glyphIndexesForString(QString(ch));
            if (glyph.size() == 1 && !characters.contains(glyph.first()))
                characters.insert(glyph.first(), ch);
        }
        QString result;
        for (const quint32 glyph : glyphs)
            result += characters.value(glyph, QChar(0));
        return result;
    }

    PdfDocument &m_document;
    TextLayouter m_layouter;
    QList<QPointF> m_positions;
};

} // namespace

struct Writer::State
{
    State(QIODevice &device, const QString &title)
        : checked(device), document(checked, title, QStringLiteral("Подсистема \"Орвента\"")),
          pages(document)
    { }

    CheckedDevice checked;
    PdfDocument document;
    PageWriter pages;
};

Writer::Writer(QIODevice &device, const QString &title) : d(std::make_unique<State>(device, title))
{ }

Writer::~Writer() = default;

bool Writer::addPage(const PreparedPage &page)
{
    if (d->document.failed())
        return false;
    d->pages.write(page);
    return d->document.end();
}

bool Writer::finish()
{
    return d->document.finish();
}

QString Writer::error() const
{
    if (d->checked.failed())
        return d->checked.reason();
    return d->document.failed() ? QStringLiteral("Не удалось записать PDF") : QString();
}

int Writer::pageCount() const
{
    return d->document.pageCount();
}

FileSink::FileSink(QString fileName, QString title)
    : ::FileSink(std::move(fileName)), m_title(std::move(title))
{ }

FileSink::~FileSink() = default;

void FileSink::openWriter(QIODevice &device)
{
    m_writer = std::make_unique<Writer>(device, m_title);
}

bool FileSink::writePage(const PreparedPage &page)
{
    return m_writer->addPage(page);
}

bool FileSink::finishWriter()
{
    return m_writer->finish();
}

void FileSink::closeWriter()
{
    m_writer.reset();
}

QString FileSink::writerError() const
{
    return m_writer ? m_writer->error() : QString();
}

bool write(QIODevice &device, const PreparedPages &pages, const QString &title, QString *error,
           const ReportProgress &progress)
{
    Writer writer(device, title);
    for (int i = 0; i < pages.size(); ++i) {
        if (!writer.addPage(pages.at(i))) {
            *error = writer.error();
            return false;
        }
        if (progress && !progress(i + 1, int(pages.size()))) {
            error->clear();
            return false;
        }
    }
    if (!writer.finish()) {
        *error = writer.error();
        return false;
    }
    return true;
}

bool write(const PreparedPages &pages, const QString &fileName, const QString &title,
           QString *error, const ReportProgress &progress)
{
    return saveFile(fileName, error, [&](QIODevice &device, QString *writeError) {
        return write(device, pages, title, writeError, progress);
    });
}

} // namespace PdfExport
