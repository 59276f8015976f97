#include "reports/PdfExport.h"

#include "files/SaveFile.h"
#include "reports/PagePainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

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

struct Writer::State
{
    // QPdfWriter does not look at what the device's writes return: the checked device does.
    explicit State(QIODevice &device) : checked(device), writer(&checked), pages(writer, false) { }

    CheckedDevice checked;
    QPdfWriter writer;
    PageSequence pages;
    bool refused = false; // the PDF writer refused to start or take a page
};

Writer::Writer(QIODevice &device, const QString &title) : d(std::make_unique<State>(device))
{
    d->writer.setResolution(1200);
    d->writer.setCreator(QStringLiteral("Подсистема \"Орвента\""));
    d->writer.setTitle(title);
}

Writer::~Writer() = default;

bool Writer::addPage(const PreparedPage &page)
{
    if (d->refused || d->checked.failed())
        return false;
    if (!d->pages.paint(page))
        d->refused = true;
    return !d->refused && !d->checked.failed();
}

bool Writer::finish()
{
    if (d->refused || d->checked.failed())
        return false;
    if (d->pages.pages() == 0) {
        // An empty document still has to be a valid PDF: one blank page.
        QPainter painter(&d->writer);
    } else if (!d->pages.end()) {
        d->refused = true;
    }
    return !d->refused && !d->checked.failed();
}

QString Writer::error() const
{
    if (d->checked.failed())
        return d->checked.reason();
    return d->refused ? QStringLiteral("Не удалось записать PDF") : QString();
}

int Writer::pageCount() const
{
    return d->pages.pages();
}

FileSink::FileSink(QString fileName, QString title)
    : m_fileName(std::move(fileName)), m_title(std::move(title))
{ }

FileSink::~FileSink() = default;

bool FileSink::start()
{
    if (m_file)
        return true;
    m_file = std::make_unique<SavingFile>(m_fileName);
    if (!m_file->open(&m_error)) {
        m_failed = true;
        return false;
    }
    m_writer = std::make_unique<Writer>(m_file->device(), m_title);
    return true;
}

bool FileSink::addPages(const PreparedPages &pages)
{
    if (m_failed || !start())
        return false;
    for (const PreparedPage &page : pages) {
        if (!m_writer->addPage(page)) {
            m_error = m_file->failed() ? m_file->reason() : m_writer->error();
            m_failed = true;
            return false;
        }
        ++m_pages;
    }
    return true;
}

bool FileSink::finish()
{
    if (m_failed || !start())
        return false;
    const bool written = m_writer->finish();
    const QString writerError = m_writer->error();
    m_writer.reset();
    if (!written && !m_file->failed()) {
        m_error = writerError;
        m_failed = true;
        m_file->cancel();
        return false;
    }
    if (!m_file->commit(&m_error)) {
        m_failed = true;
        return false;
    }
    return true;
}

int FileSink::pageCount() const
{
    return m_pages;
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
