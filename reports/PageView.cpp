/*
 * Draws a prepared page with a shadow on a grey surround and marks rectangles over it. Changing
 * the page, zoom or highlights asks for a repaint, and the first two also fix the widget's size to
 * the scaled paper.
 */
#include "reports/PageView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The desk around the paper, in screen pixels.
constexpr int Desk = 12;

} // namespace

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette desk = palette();
    desk.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(desk);
    updateSize();
}

void PageView::setPage(const PreparedPage *page)
{
    m_page = page;
    // The old rectangles belong to the previous page, so highlights have to be set again after
    // each setPage().
    m_highlights.clear();
    updateSize();
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateSize();
    update();
}

void PageView::setHighlights(const QList<QRectF> &rects)
{
    m_highlights = rects;
    update();
}

double PageView::pixelsPerUnit() const
{
    // At 120 logical dpi and zoom 2.0 this gives 2.5 pixels per unit.
    return m_zoom * logicalDpiX() / 96.0;
}

double PageView::paperWidthPixels() const
{
    return m_page ? m_page->paperSize().width() * logicalDpiX() / 96.0 : 0.0;
}

QSize PageView::sizeHint() const
{
    if (!m_page)
        return QSize(2 * Desk, 2 * Desk);
    const QSizeF paper = m_page->paperSize() * pixelsPerUnit();
    return QSize(qCeil(paper.width()) + 2 * Desk, qCeil(paper.height()) + 2 * Desk);
}

void PageView::updateSize()
{
    setFixedSize(sizeHint());
}

void PageView::paintEvent(QPaintEvent *)
{
    if (!m_page)
        return;
    QPainter painter(this);
    const double scale = pixelsPerUnit();
    const QSizeF paper = m_page->paperSize() * scale;
    const QRectF sheet(Desk, Desk, paper.width(), paper.height());
    painter.fillRect(sheet.translated(3, 3), QColor(80, 80, 80));
    painter.fillRect(sheet, Qt::white);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(sheet.topLeft());
    // From here on coordinates are report units, so the highlight rectangles need no conversion
    // and their outline of 1.5 units grows with the zoom.
    painter.scale(scale, scale);
    m_painter.paint(painter, *m_page);
    for (const QRectF &rect : std::as_const(m_highlights)) {
        painter.fillRect(rect, QColor(255, 210, 0, 90));
        painter.setPen(QPen(QColor(230, 120, 0), 1.5));
        painter.drawRect(rect);
    }
}
