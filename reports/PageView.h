#pragma once

#include "reports/PagePainter.h"
#include "reports/PreparedPage.h"

#include <QList>
#include <QRectF>
#include <QWidget>

// Shows one prepared page on a grey desk at a zoom factor, 1.0 being the paper's real size on the
// screen, with found objects highlighted. The page is not owned and must stay alive and unchanged
// while shown (setPage() again after the pages change).
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    void setPage(const PreparedPage *page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Rectangles in report units to mark on the page.
    void setHighlights(const QList<QRectF> &rects);
    // The width of the paper at zoom 1.0, in screen pixels.
    double paperWidthPixels() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double pixelsPerUnit() const;
    void updateSize();

    const PreparedPage *m_page = nullptr;
    double m_zoom = 1.0;
    QList<QRectF> m_highlights;
    PagePainter m_painter;
};
