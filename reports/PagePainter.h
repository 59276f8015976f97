#pragma once

#include "reports/PreparedPage.h"
#include "reports/TextLayout.h"

#include <QImage>

class QPainter;

// Paints prepared pages with QPainter: the same code draws the preview, the printed pages, PNG
// images and PDF files.
//
// paint() expects the painter's coordinates in report units with the origin at the paper's
// top-left corner (scale the painter by device dpi / 96); it leaves the painter's state as it
// found it. Texts are clipped to their cells; frame lines are drawn on the listed sides, centred
// on the cell's edges.
class PagePainter
{
public:
    void paint(QPainter &painter, const PreparedPage &page);
    void paintObject(QPainter &painter, const PreparedObject &object);

    // The page on white at the given resolution.
    QImage render(const PreparedPage &page, double dpi = 96.0);

private:
    void paintText(QPainter &painter, const PreparedObject &text);
    void paintFrame(QPainter &painter, const PreparedObject &text);

    TextLayouter m_layouter;
};
