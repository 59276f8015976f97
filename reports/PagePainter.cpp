#include "reports/PagePainter.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <vector>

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
// table's cells become a few long lines, drawn once each. The result is ordered by thickness,
// line and start. Segments are on one line when their coordinates are within Eps: they are put
// in buckets by the coordinate rounded to Eps (neighbouring buckets within Eps taken as one
// line), so that only the few lines are sorted, and the segments of a line by their starts,
// which the cells of a table mostly give in order already.
QList<Segment> joined(const QList<Segment> &segments)
{
    constexpr double Eps = 0.01;
    struct Bucket
    {
        double width;
        qint64 key;
        qsizetype count = 0;
        qsizetype start = 0; // of its segments in `ordered`
    };
    std::vector<Bucket> buckets;
    QHash<std::pair<double, qint64>, qsizetype> bucketOf;
    std::vector<qsizetype> bucketOfSegment(size_t(segments.size()));
    // The cells of a row give the same few lines one after another: the buckets used last are
    // tried before the hash.
    constexpr int Recent = 4;
    qsizetype recent[Recent] = {-1, -1, -1, -1};
    int nextRecent = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &s = segments.at(i);
        const qint64 key = qRound64(s.at * (1 / Eps));
        qsizetype bucket = -1;
        for (const qsizetype candidate : recent) {
            if (candidate >= 0 && buckets[size_t(candidate)].key == key
                && buckets[size_t(candidate)].width == s.width) {
                bucket = candidate;
                break;
            }
        }
        if (bucket < 0) {
            auto it = bucketOf.find(std::pair{s.width, key});
            if (it == bucketOf.end()) {
                it = bucketOf.insert(std::pair{s.width, key}, qsizetype(buckets.size()));
                buckets.push_back(Bucket{s.width, key});
            }
            bucket = *it;
            recent[nextRecent] = bucket;
            nextRecent = (nextRecent + 1) % Recent;
        }
        ++buckets[size_t(bucket)].count;
        bucketOfSegment[size_t(i)] = bucket;
    }
    // The lines in order, each segment after those of the lines before it, in the order given.
    std::vector<qsizetype> lineOrder(buckets.size());
    for (size_t b = 0; b < buckets.size(); ++b)
        lineOrder[b] = qsizetype(b);
    std::sort(lineOrder.begin(), lineOrder.end(), [&buckets](qsizetype a, qsizetype b) {
        const Bucket &x = buckets[size_t(a)];
        const Bucket &y = buckets[size_t(b)];
        return x.width != y.width ? x.width < y.width : x.key < y.key;
    });
    qsizetype start = 0;
    for (const qsizetype b : lineOrder) {
        buckets[size_t(b)].start = start;
        start += buckets[size_t(b)].count;
    }
    std::vector<Segment> ordered(size_t(segments.size()));
    {
        std::vector<qsizetype> next(buckets.size());
        for (size_t b = 0; b < buckets.size(); ++b)
            next[b] = buckets[b].start;
        for (qsizetype i = 0; i < segments.size(); ++i)
            ordered[size_t(next[size_t(bucketOfSegment[size_t(i)])]++)] = segments.at(i);
    }

    const auto byStart = [](const Segment &a, const Segment &b) { return a.from < b.from; };
    QList<Segment> result;
    for (size_t l = 0; l < lineOrder.size();) {
        const Bucket &first = buckets[size_t(lineOrder[l])];
        const auto begin = ordered.begin() + first.start;
        auto end = begin + first.count;
        qint64 key = first.key;
        for (++l; l < lineOrder.size(); ++l) {
            const Bucket &b = buckets[size_t(lineOrder[l])];
            if (b.width != first.width || b.key != key + 1
                || qAbs(ordered[size_t(b.start)].at - begin->at) > Eps)
                break;
            end += b.count;
            key = b.key;
        }
        if (!std::is_sorted(begin, end, byStart))
            std::stable_sort(begin, end, byStart);
        for (auto it = begin; it != end;) {
            Segment line = *it;
            for (++it; it != end && it->from <= line.to + Eps; ++it)
                line.to = std::max(line.to, it->to);
            result << line;
        }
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
    m_hasFont = false;
    m_penWidth = -1.0;
    for (const PreparedObject &object : page.objects) {
        if (object.kind == PreparedObject::Kind::Line) {
            flushGlyphs(painter);
            usePen(painter, object.lineWidth, Qt::FlatCap);
            painter.drawLine(object.line);
            continue;
        }
        if (object.kind == PreparedObject::Kind::Picture) {
            flushGlyphs(painter);
            painter.drawImage(object.rect, QImage::fromData(object.picture, "PNG"));
            continue;
        }
        paintText(painter, object);
    }
    flushGlyphs(painter);
    for (const FrameLine &frame : frameLines(page)) {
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
