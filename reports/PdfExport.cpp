#include "reports/PdfExport.h"

#include "reports/PagePainter.h"
#include "reports/SaveFile.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace PagePrinter {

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

} // namespace

bool print(QPagedPaintDevice &device, const PreparedPages &pages, int first, int last,
           bool fitToDevicePage, const ReportProgress &progress)
{
    first = std::max(first, 0);
    last = std::min(last, int(pages.size()) - 1);
    if (first > last)
        return true;
    if (!fitToDevicePage)
        device.setPageLayout(pages.at(first).pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    PagePainter pagePainter;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            if (!fitToDevicePage)
                device.setPageLayout(pages.at(i).pageLayout());
            if (!device.newPage()) {
                painter.end();
                return false;
            }
        }
        setPageTransform(painter, device, pages.at(i), fitToDevicePage);
        pagePainter.paint(painter, pages.at(i));
        if (progress && !progress(i - first + 1, last - first + 1)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace PagePrinter

namespace PdfExport {

bool write(QIODevice &device, const PreparedPages &pages, const QString &title, QString *error,
           const ReportProgress &progress)
{
    // QPdfWriter does not look at what the device's writes return: writeChecked() does.
    return writeChecked(device, error, [&](QIODevice &checked, QString *writeError) {
        QPdfWriter writer(&checked);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Подсистема \"Орвента\""));
        writer.setTitle(title);
        if (pages.isEmpty()) {
            // An empty document still has to be a valid PDF: one blank page.
            QPainter painter(&writer);
            return true;
        }
        bool cancelled = false;
        const ReportProgress counting = [&](int done, int total) {
            if (progress && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            return true;
        };
        if (PagePrinter::print(writer, pages, 0, int(pages.size()) - 1, false, counting))
            return true;
        if (cancelled)
            writeError->clear();
        else
            *writeError = QStringLiteral("Не удалось записать PDF");
        return false;
    });
}

bool write(const PreparedPages &pages, const QString &fileName, const QString &title,
           QString *error, const ReportProgress &progress)
{
    return saveFile(fileName, error, [&](QIODevice &device, QString *writeError) {
        return write(device, pages, title, writeError, progress);
    });
}

} // namespace PdfExport
