#include "reports/TextLayout.h"

#include <QStringBuilder>

#include <cmath>

namespace {

constexpr double Tolerance = 0.01;

QString entryKey(const ReportFont &font)
{
    return font.family % u'/' % QString::number(font.pixelHeight)
            % (font.bold ? QLatin1String("/b") : QLatin1String(""));
}

// The widths of the pieces of one paragraph: from the font's glyph advances when it has a glyph
// for every character, otherwise through the text engine. Its work is added to steps: a step for
// each character looked up in the font and for each width from the advances, one for each
// character shaped by the text engine.
class Measure
{
public:
    Measure(const TextLayouter::Entry &entry, const QString &paragraph, qint64 &steps)
        : m_entry(entry), m_text(paragraph), m_steps(steps)
    {
        if (!entry.raw.isValid() || paragraph.isEmpty())
            return;
        m_steps += paragraph.size();
        QList<quint32> glyphs = entry.raw.glyphIndexesForString(paragraph);
        if (glyphs.size() != paragraph.size())
            return; // surrogate pairs: one glyph for two characters
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (glyphs.at(i) == 0 && !paragraph.at(i).isSpace())
                return; // the font lacks it: fallback needed
        }
        const QList<QPointF> advances = entry.raw.advancesForGlyphIndexes(
                glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        // Whole units, as text is laid out on a 96 dpi screen: the templates were drawn there, and
        // a label that just fits its cell on the screen must fit on paper too.
        m_prefix.reserve(advances.size() + 1);
        m_prefix << 0.0;
        for (const QPointF &advance : advances)
            m_prefix << m_prefix.last() + std::round(advance.x());
        m_glyphs = std::move(glyphs);
    }

    bool usesGlyphs() const { return !m_glyphs.isEmpty(); }

    double width(qsizetype from, qsizetype to) const
    {
        if (to <= from)
            return 0.0;
        if (usesGlyphs()) {
            ++m_steps;
            return m_prefix.at(to) - m_prefix.at(from);
        }
        m_steps += to - from;
        return m_entry.metrics.horizontalAdvance(m_text.mid(from, to - from))
                * m_entry.fallbackScale;
    }

    // Fills the line's glyphs and positions for the characters [from, to).
    void glyphsOf(qsizetype from, qsizetype to, TextLayouter::Line &line) const
    {
        if (!usesGlyphs())
            return;
        line.glyphs = m_glyphs.mid(from, to - from);
        line.positions.reserve(to - from);
        for (qsizetype i = from; i < to; ++i)
            line.positions << QPointF(m_prefix.at(i) - m_prefix.at(from), 0.0);
    }

private:
    const TextLayouter::Entry &m_entry;
    const QString &m_text;
    qint64 &m_steps;
    QList<quint32> m_glyphs;
    QList<double> m_prefix;
};

struct Span
{
    qsizetype from;
    qsizetype to;
};

// A number, a date or a code: digits with signs, separators (the group separators of the locales
// too), a decimal exponent ("-1,11022302462516E-16") and blanks only around it. Such a text is
// never broken between its characters, which would make two numbers of one; one wider than its
// cell is drawn narrower instead.
bool isNumber(const QString &paragraph)
{
    const QStringView text = QStringView(paragraph).trimmed();
    const QStringView signs = u"+-\u2212";
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isDigit()) {
            digit = true;
        } else if ((ch == u'e' || ch == u'E') && i > 0 && text.at(i - 1).isDigit()) {
            // The exponent ends the number: a sign, then digits only.
            qsizetype j = i + 1;
            if (j < text.size() && signs.contains(text.at(j)))
                ++j;
            if (j == text.size())
                return false;
            for (; j < text.size(); ++j) {
                if (!text.at(j).isDigit())
                    return false;
            }
            return true;
        } else if (!signs.contains(ch) && !QStringView(u".,:/\u00a0\u202f").contains(ch)) {
            return false;
        }
    }
    return digit;
}

// A hyphen between two letters, after which a line may end.
bool isCompoundHyphen(const QString &paragraph, qsizetype i)
{
    return (paragraph.at(i) == u'-' || paragraph.at(i) == u'\u2010') && i > 0
            && i + 1 < paragraph.size() && paragraph.at(i - 1).isLetter()
            && paragraph.at(i + 1).isLetter();
}

// Breaks one paragraph (no "\n") at words into spans of characters: each line as many words as
// fit (a word wider than a line alone, broken after as many characters as fit, at least one).
// Linear in the paragraph's length: the widths of pieces grow with their ends, so a line's words
// are looked at only up to where the line overflows, which the scan measures at lengths doubling
// from the line's start; a word longer than any line is not scanned to its end for every line.
QList<Span> breakParagraph(const QString &paragraph, const Measure &measure, double width,
                           qint64 &steps)
{
    const qsizetype size = paragraph.size();
    if (size == 0 || measure.width(0, size) <= width + Tolerance)
        return {Span{0, size}};
    const auto fits = [&](qsizetype from, qsizetype to) {
        return measure.width(from, to) <= width + Tolerance;
    };
    QList<Span> spans;
    qsizetype pos = 0;
    while (pos < size) {
        // Candidate ends: before each run of blanks after a word, after the hyphen of a
        // compound word ("Петрова-" / "Водкина"), and the paragraph's end.
        qsizetype lastFit = -1;
        qsizetype next = -1; // where the following line starts for lastFit
        // Lengths from pos known to fit and known not to (0: not measured yet).
        qsizetype fitting = 0;
        qsizetype overflowing = 0;
        qsizetype i = pos;
        while (i < size && paragraph.at(i) == u' ') {
            ++i; // leading blanks belong to the first word
            ++steps;
        }
        qsizetype probe = i + 1; // where the scan measures next
        while (i <= size) {
            bool overflowed = false;
            while (i < size && paragraph.at(i) != u' ' && !isCompoundHyphen(paragraph, i)) {
                ++i;
                ++steps;
                if (i >= probe) {
                    if (!fits(pos, i)) {
                        overflowed = true;
                        break;
                    }
                    fitting = i - pos;
                    probe = pos + 2 * (i - pos);
                }
            }
            if (overflowed) {
                overflowing = i - pos;
                break;
            }
            const bool hyphen = i < size && paragraph.at(i) != u' ';
            if (hyphen) {
                ++i;
                ++steps;
            }
            const qsizetype end = i;
            if (!fits(pos, end)) {
                overflowing = end - pos;
                break;
            }
            lastFit = end;
            while (!hyphen && i < size && paragraph.at(i) == u' ') {
                ++i;
                ++steps;
            }
            next = i;
            if (i >= size)
                break;
        }
        if (lastFit < 0) {
            // The first word alone is too wide: as many characters as fit, at least one; the
            // count is found between the lengths measured, by halving.
            qsizetype good = std::max<qsizetype>(1, fitting);
            qsizetype bad = overflowing > 0 ? overflowing : size - pos + 1;
            while (bad - good > 1) {
                const qsizetype middle = good + (bad - good) / 2;
                if (fits(pos, pos + middle))
                    good = middle;
                else
                    bad = middle;
            }
            spans << Span{pos, pos + good};
            pos += good;
            while (pos < size && paragraph.at(pos) == u' ') {
                ++pos;
                ++steps;
            }
            continue;
        }
        spans << Span{pos, lastFit};
        pos = next;
    }
    return spans;
}

} // namespace

size_t qHash(const TextLayouter::LineCountKey &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.entry, key.width, key.wordWrap);
}

size_t qHash(const TextLayouter::LayoutKey &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.entry, key.width, key.height, int(key.hAlign),
                      int(key.vAlign), key.rotation, key.wordWrap);
}

const TextLayouter::Entry &TextLayouter::entry(const ReportFont &font)
{
    if (m_lastEntry && font == m_lastFont)
        return *m_lastEntry;
    const QString key = entryKey(font);
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        // The printed size is rarely a whole number of units (8 pt is 10.67): the glyphs come
        // from a raw font set to it exactly; QFont takes whole pixels only, so the font for the
        // text engine has the nearest whole size and is drawn scaled.
        const double size = font.unitSize();
        QFont qfont(font.family);
        qfont.setPixelSize(std::max(1, qRound(size)));
        qfont.setBold(font.bold);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        qfont.setStyleStrategy(QFont::PreferOutline);
        qfont.setKerning(false);
        Entry e{.font = qfont,
                .metrics = QFontMetricsF(qfont),
                .raw = QRawFont::fromFont(qfont),
                .size = size,
                .fallbackScale = size / qfont.pixelSize()};
        if (e.raw.isValid()) {
            e.raw.setPixelSize(size);
            e.ascent = e.raw.ascent();
            e.descent = e.raw.descent();
            e.lineSpacing = e.raw.ascent() + e.raw.descent() + e.raw.leading();
        } else {
            e.ascent = e.metrics.ascent() * e.fallbackScale;
            e.descent = e.metrics.descent() * e.fallbackScale;
            e.lineSpacing = e.metrics.lineSpacing() * e.fallbackScale;
        }
        it = m_entries.insert(key, e);
        // Entries moved: the counts and layouts keep pointers to them.
        m_lineCounts.clear();
        m_layouts.clear();
    }
    m_lastFont = font;
    m_lastEntry = &it.value();
    return it.value();
}

QFont TextLayouter::font(const ReportFont &font)
{
    return entry(font).font;
}

namespace {

// The lines of one paragraph: broken at words when the text wraps and is not a number.
QList<Span> paragraphLines(const QString &paragraph, const Measure &measure, double width,
                           bool wordWrap, qint64 &steps)
{
    if (!wordWrap || isNumber(paragraph))
        return {Span{0, paragraph.size()}};
    return breakParagraph(paragraph, measure, width, steps);
}

} // namespace

QStringList TextLayouter::breakLines(const QString &text, const ReportFont &font, double width,
                                     bool wordWrap)
{
    const Entry &e = entry(font);
    QStringList lines;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        const Measure measure(e, paragraph, m_lineBreakSteps);
        for (const Span &span :
             paragraphLines(paragraph, measure, width, wordWrap, m_lineBreakSteps))
            lines << paragraph.mid(span.from, span.to - span.from);
    }
    return lines;
}

double TextLayouter::heightNeeded(const PreparedObject &text)
{
    if (text.text.isEmpty() || text.rotation == 90 || text.rotation == 270)
        return text.rect.height();
    const Entry &e = entry(text.font);
    const double innerWidth = std::max(0.0, text.rect.width() - 2 * Reports::TextGapX);
    const LineCountKey key{text.text, &e, qRound64(innerWidth * 100), text.wordWrap};
    auto it = m_lineCounts.constFind(key);
    if (it == m_lineCounts.constEnd()) {
        qsizetype lines = 0;
        const QStringList paragraphs = text.text.split(u'\n');
        for (const QString &paragraph : paragraphs) {
            const Measure measure(e, paragraph, m_lineBreakSteps);
            lines += paragraphLines(paragraph, measure, innerWidth, text.wordWrap, m_lineBreakSteps)
                             .size();
        }
        if (m_lineCounts.size() > 100000)
            m_lineCounts.clear();
        it = m_lineCounts.insert(key, lines);
    }
    return it.value() * e.lineSpacing + 2 * Reports::TextGapY;
}

QList<TextLayouter::Piece> TextLayouter::pieces(const PreparedObject &text)
{
    const Result shown = layout(text);
    // Every line, laid out in a cell too high to cut any.
    PreparedObject tall = text;
    if (text.rotation == 90 || text.rotation == 270)
        tall.rect.setWidth(1e7);
    else
        tall.rect.setHeight(1e7);
    const Result all = layout(tall);

    QList<Piece> result;
    const auto add = [&result](const QString &piece, bool isShown) {
        if (piece.isEmpty())
            return;
        if (!result.isEmpty() && result.last().shown == isShown)
            result.last().text += piece;
        else
            result << Piece{piece, isShown};
    };
    for (qsizetype i = 0; i < all.lines.size(); ++i) {
        const bool lineShown = i < shown.lines.size();
        if (i > 0)
            add(QStringLiteral("\n"), lineShown);
        if (!lineShown || !shown.overflows || shown.lines.at(i).glyphs.isEmpty()) {
            add(all.lines.at(i).text, lineShown);
            continue;
        }
        const Line &line = shown.lines.at(i);
        const QList<QPointF> advances = shown.rawFont.advancesForGlyphIndexes(
                line.glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        for (qsizetype c = 0; c < line.glyphs.size(); ++c) {
            const double left = line.baseline.x() + line.positions.at(c).x() * line.stretch;
            const double right = left + std::round(advances.at(c).x()) * line.stretch;
            add(line.text.mid(c, 1), left >= -Tolerance && right <= shown.box.width() + Tolerance);
        }
    }
    return result;
}

double TextLayouter::lineRoom(const PreparedObject &text) const
{
    const bool turned = text.rotation == 90 || text.rotation == 270;
    return std::max(0.0, (turned ? text.rect.height() : text.rect.width()) - 2 * Reports::TextGapX);
}

double TextLayouter::naturalWidth(const QString &text, const ReportFont &font)
{
    const Entry &e = entry(font);
    if (!e.raw.isValid())
        return e.metrics.horizontalAdvance(text) * e.fallbackScale;
    const QList<quint32> glyphs = e.raw.glyphIndexesForString(text);
    if (glyphs.contains(0u))
        return e.metrics.horizontalAdvance(text) * e.fallbackScale;
    double width = 0.0;
    for (const QPointF &advance : e.raw.advancesForGlyphIndexes(
                 glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics))
        width += advance.x();
    return width;
}

QString TextLayouter::visibleText(const PreparedObject &text)
{
    QString result;
    for (const Piece &piece : pieces(text)) {
        if (piece.shown)
            result += piece.text;
    }
    return result;
}

TextLayouter::Result TextLayouter::layout(const PreparedObject &text)
{
    if (text.text.isEmpty()) {
        Result result;
        const bool turned = text.rotation == 90 || text.rotation == 270;
        result.box = turned ? text.rect.size().transposed() : text.rect.size();
        return result;
    }
    const Entry &e = entry(text.font);
    const LayoutKey key{text.text,   &e,          text.rect.width(), text.rect.height(),
                        text.hAlign, text.vAlign, text.rotation,     text.wordWrap};
    auto it = m_layouts.constFind(key);
    if (it == m_layouts.constEnd()) {
        if (m_layouts.size() > 4096)
            m_layouts.clear();
        it = m_layouts.insert(key, layoutUncached(text, e));
    }
    return it.value();
}

TextLayouter::Result TextLayouter::layoutUncached(const PreparedObject &text, const Entry &e)
{
    Result result;
    const bool turned = text.rotation == 90 || text.rotation == 270;
    result.box = turned ? text.rect.size().transposed() : text.rect.size();
    result.rawFont = e.raw;
    result.fallbackScale = e.fallbackScale;
    const double innerWidth = std::max(0.0, result.box.width() - 2 * Reports::TextGapX);
    const double innerHeight = std::max(0.0, result.box.height() - 2 * Reports::TextGapY);
    const double lineHeight = e.lineSpacing;
    const int fitting = std::max(1, int((innerHeight + Tolerance) / lineHeight));

    const QStringList paragraphs = text.text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        const Measure measure(e, paragraph, m_lineBreakSteps);
        const QList<Span> spans
                = paragraphLines(paragraph, measure, innerWidth, text.wordWrap, m_lineBreakSteps);
        for (const Span &span : spans) {
            ++result.totalLines;
            if (result.lines.size() >= fitting)
                continue;
            Line line;
            line.text = paragraph.mid(span.from, span.to - span.from);
            line.width = measure.width(span.from, span.to);
            measure.glyphsOf(span.from, span.to, line);
            if (line.width > innerWidth + Tolerance && innerWidth > 0 && isNumber(line.text)) {
                line.stretch = innerWidth / line.width;
                line.width = innerWidth;
            }
            result.lines << line;
        }
    }

    const double blockHeight = result.lines.size() * lineHeight;
    double top = Reports::TextGapY;
    if (text.vAlign == VAlign::Center)
        top += (innerHeight - blockHeight) / 2;
    else if (text.vAlign == VAlign::Bottom)
        top += innerHeight - blockHeight;
    top = std::max(top, Reports::TextGapY);

    result.overflows = top + blockHeight > result.box.height() + Tolerance;
    for (qsizetype i = 0; i < result.lines.size(); ++i) {
        Line &line = result.lines[i];
        double x = Reports::TextGapX;
        if (text.hAlign != HAlign::Left) {
            const double free = innerWidth - line.width;
            x += text.hAlign == HAlign::Center ? free / 2 : free;
        }
        if (x < -Tolerance || x + line.width > result.box.width() + Tolerance)
            result.overflows = true;
        line.baseline = QPointF(x, top + i * lineHeight + e.ascent);
    }
    return result;
}
