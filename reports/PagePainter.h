#pragma once

#include "reports/PreparedPage.h"
#include "reports/TextLayout.h"

#include <QImage>
#include <QRawFont>

class QPainter;

// Paints prepared pages with QPainter: the same code draws the preview, the printed pages, PNG
// images and PDF files.
//
// paint() expects the painter's coordinates in report units with the origin at the paper's
// top-left corner (scale the painter by device dpi / 96); it leaves the painter's state as it
// found it. Texts are clipped to their cells. Frame lines are drawn on the listed sides, centred
// on the cells' edges, after the page's texts, and where cells of a table share an edge the
// pieces are joined into one line.
class PagePainter
{
public:
    void paint(QPainter &painter, const PreparedPage &page);

    // The page on white at the given resolution.
    QImage render(const PreparedPage &page, double dpi = 96.0);

    // The frame lines of the page's texts, as paint() draws them: the horizontal ones, then the
    // vertical ones, sides of one thickness on one line that touch or overlap joined into one.
    struct FrameLine
    {
        double width;
        QLineF line;
    };
    static QList<FrameLine> frameLines(const PreparedPage &page);

private:
    void paintText(QPainter &painter, const PreparedObject &text);
    void usePen(QPainter &painter, double width, Qt::PenCapStyle cap);
    void useFont(QPainter &painter, const ReportFont &font);
    void drawLines(QPainter &painter, const TextLayouter::Result &layout, const QPointF &origin);
    // Draws the glyphs gathered so far as one run.
    void flushGlyphs(QPainter &painter);

    TextLayouter m_layouter;
    // What the painter was last given during paint().
    ReportFont m_font;
    bool m_hasFont = false;
    double m_penWidth = -1.0;
    Qt::PenCapStyle m_penCap = Qt::FlatCap;
    // Glyphs of lines drawn upright and unscaled in one font, at their places on the page, not
    // drawn yet: a PDF writer starts a text object for every run it is given, so the lines of
    // one font that follow one another are drawn as one run. They keep their order.
    QRawFont m_runFont;
    QList<quint32> m_runGlyphs;
    QList<QPointF> m_runPositions;
};
