/*
 * Paints a prepared page through a QPainter, either the caller's or one that render() opens on an
 * image. paint() walks the objects in order; unrotated text that fits adds its glyphs to a pending
 * run, which is drawn in one go when the font changes or something else must be painted. Cell
 * frames are collected from the text objects, merged into longer lines and drawn last. Pen, font
 * and pending run are held in members, so code that changes the painter's transform or clip has to
 * flush the run first.
 */
#include "reports/PagePainter.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>

// Painting state is set only when it changes and clipping only where text overflows: a PDF
// writer emits every change of state, and clip paths and saved states make files large and
// slow.

namespace {

struct Segment
{
    double width;
    double at; // y of a horizontal segment, x of a vertical one
    double from;
    double to;
};

// Frame sides follow the box as it stands on the page, even if the text inside is rotated.
void addFrame(const PreparedObject &text, QList<Segment> &horizontal, QList<Segment> &vertical)
{
    const QRectF &r = text.rect;
    const double w = text.lineWidth;
    if (text.frame & FrameSide::Left)
        vertical << Segment{w, r.left(), r.top(), r.bottom()};
    if (text.frame & FrameSide::Right)
        vertical << Segment{w, r.right(), r.top(), r.bottom()};
    if (text.frame & FrameSide::Top)
        horizontal << Segment{w, r.top(), r.left(), r.right()};
    if (text.frame & FrameSide::Bottom)
        horizontal << Segment{w, r.bottom(), r.left(), r.right()};
}

// Joins segments of one thickness that lie on one line and touch or overlap: the frames of a
// table's cells become a few long lines, drawn once each.
QList<Segment> joined(QList<Segment> segments)
{
    constexpr double Eps = 0.01;
    std::sort(segments.begin(), segments.end(), [](const Segment &a, const Segment &b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (qAbs(a.at - b.at) > Eps)
            return a.at < b.at;
        return a.from < b.from;
    });
    QList<Segment> result;
    for (const Segment &s : std::as_const(segments)) {
        if (!result.isEmpty()) {
            Segment &last = result.last();
            // Top sides from 10 to 20 and from 20 to 70 merge into one line from 10 to 70, and the
            // shared side of two neighbours is drawn once.
            if (last.width == s.width && qAbs(last.at - s.at) <= Eps && s.from <= last.to + Eps) {
                // The maximum matters when a segment lies inside the previous one: 0 to 50
                // followed by 10 to 20 must stay 0 to 50.
                last.to = std::max(last.to, s.to);
                continue;
            }
        }
        result << s;
    }
    return result;
}

} // namespace

QList<PagePainter::FrameLine> PagePainter::frameLines(const PreparedPage &page)
{
    QList<Segment> horizontal, vertical;
    // Text objects with no text count too, so empty cells keep their frames.
    for (const PreparedObject &object : page.objects) {
        if (object.kind == PreparedObject::Kind::Text)
            addFrame(object, horizontal, vertical);
    }
    QList<FrameLine> lines;
    for (const Segment &s : joined(horizontal))
        lines << FrameLine{s.width, QLineF(s.from, s.at, s.to, s.at)};
    for (const Segment &s : joined(vertical))
        lines << FrameLine{s.width, QLineF(s.at, s.from, s.at, s.to)};
    return lines;
}

void PagePainter::paint(QPainter &painter, const PreparedPage &page)
{
    painter.save();
    // This call may bring another painter, so the remembered font and pen width start as unknown.
    m_hasFont = false;
    m_penWidth = -1.0;
    for (const PreparedObject &object : page.objects) {
        if (object.kind == PreparedObject::Kind::Line) {
            // Glyphs gathered so far come before this line in the page order, so they go out
            // first.
            flushGlyphs(painter);
            usePen(painter, object.lineWidth, Qt::FlatCap);
            painter.drawLine(object.line);
            continue;
        }
        paintText(painter, object);
    }
    flushGlyphs(painter);
    for (const FrameLine &frame : frameLines(page)) {
        // Square caps extend each end by half the width, which closes the corners where lines
        // meet.
        usePen(painter, frame.width, Qt::SquareCap);
        painter.drawLine(frame.line);
    }
    painter.restore();
}

void PagePainter::usePen(QPainter &painter, double width, Qt::PenCapStyle cap)
{
    if (width == m_penWidth && cap == m_penCap)
        return;
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, cap));
    m_penWidth = width;
    m_penCap = cap;
}

void PagePainter::useFont(QPainter &painter, const ReportFont &font)
{
    if (m_hasFont && font == m_font)
        return;
    painter.setFont(m_layouter.font(font));
    m_font = font;
    m_hasFont = true;
}

void PagePainter::paintText(QPainter &painter, const PreparedObject &text)
{
    if (text.text.isEmpty())
        return;
    const TextLayouter::Result layout = m_layouter.layout(text);
    if (layout.lines.isEmpty())
        return;
    // Text needs the black pen but no particular width, so the present width is kept and 1.0
    // serves only when no pen is set yet. Pen and font are set before the save() below, so
    // restore() leaves the remembered state true.
    usePen(painter, m_penWidth < 0 ? 1.0 : m_penWidth, m_penCap);
    useFont(painter, text.font);
    if (text.rotation == 0 && !layout.overflows) {
        drawLines(painter, layout, text.rect.topLeft());
        return;
    }
    // Pending glyphs are in page coordinates and must be drawn before the clip and rotation take
    // effect.
    flushGlyphs(painter);
    painter.save();
    if (layout.overflows)
        painter.setClipRect(text.rect, Qt::IntersectClip);
    painter.translate(text.rect.topLeft());
    switch (text.rotation) {
    case 90: // reads upwards: the box's top edge lies along the cell's left side
        // Maps a text point (x, y) to (y, height - x): in a box 40 high, the text starts at the
        // bottom and runs up.
        painter.translate(0, text.rect.height());
        painter.rotate(-90);
        break;
    case 180:
        painter.translate(text.rect.width(), text.rect.height());
        painter.rotate(180);
        break;
    case 270:
        painter.translate(text.rect.width(), 0);
        painter.rotate(90);
        break;
    default:
        break;
    }
    drawLines(painter, layout, QPointF());
    // These glyphs are in the rotated coordinates and under the clip, so they must go out before
    // restore().
    flushGlyphs(painter);
    painter.restore();
}

void PagePainter::drawLines(QPainter &painter, const TextLayouter::Result &layout,
                            const QPointF &origin)
{
    for (const TextLayouter::Line &line : layout.lines) {
        // Such lines need a scale of their own and cannot join the shared run; each is drawn at
        // once between save() and restore().
        const bool scaled = line.glyphs.isEmpty() || line.stretch != 1.0;
        if (scaled) {
            flushGlyphs(painter);
            painter.save();
            painter.translate(origin + line.baseline);
        }
        if (line.glyphs.isEmpty()) {
            painter.scale(line.stretch * layout.fallbackScale, layout.fallbackScale);
            painter.drawText(QPointF(), line.text);
            painter.restore();
            continue;
        }
        QGlyphRun run;
        run.setRawFont(layout.rawFont);
        run.setGlyphIndexes(line.glyphs);
        if (scaled) {
            painter.scale(line.stretch, 1.0);
            run.setPositions(line.positions);
            painter.drawGlyphRun(QPointF(), run);
            painter.restore();
            continue;
        }
        if (m_runFont != layout.rawFont) {
            flushGlyphs(painter);
            m_runFont = layout.rawFont;
        }
        m_runGlyphs += line.glyphs;
        const QPointF start = origin + line.baseline;
        for (const QPointF &position : line.positions)
            m_runPositions << position + start;
    }
}

void PagePainter::flushGlyphs(QPainter &painter)
{
    if (m_runGlyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_runFont);
    run.setGlyphIndexes(m_runGlyphs);
    run.setPositions(m_runPositions);
    painter.drawGlyphRun(QPointF(), run);
    m_runGlyphs.clear();
    m_runPositions.clear();
}

QImage PagePainter::render(const PreparedPage &page, double dpi)
{
    // Page units are 1/96 inch: 192 dpi doubles every length.
    const double scale = dpi / 96.0;
    const QSizeF size = page.paperSize() * scale;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage has undefined contents until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paint(painter, page);
    painter.end();
    return image;
}
