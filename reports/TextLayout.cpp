#include "reports/TextLayout.h"

#include <QStringBuilder>

namespace {

constexpr double Tolerance = 0.01;

QString entryKey(const ReportFont &font)
{
    return font.family % u'/' % QString::number(font.pixelHeight)
            % (font.bold ? QLatin1String("/b") : QLatin1String(""));
}

// Breaks one paragraph (no "\n") at words.
void breakParagraph(const QString &paragraph, const QFontMetricsF &metrics, double width,
                    QStringList &lines)
{
    if (paragraph.isEmpty() || metrics.horizontalAdvance(paragraph) <= width + Tolerance) {
        lines << paragraph;
        return;
    }
    qsizetype pos = 0;
    const qsizetype size = paragraph.size();
    while (pos < size) {
        // Candidate ends: before each run of blanks after a word, and the paragraph's end.
        qsizetype lastFit = -1;
        qsizetype next = -1; // where the following line starts for lastFit
        qsizetype i = pos;
        while (i < size && paragraph.at(i) == u' ')
            ++i; // leading blanks belong to the first word
        while (i <= size) {
            while (i < size && paragraph.at(i) != u' ')
                ++i;
            const qsizetype end = i;
            if (metrics.horizontalAdvance(paragraph.mid(pos, end - pos)) > width + Tolerance)
                break;
            lastFit = end;
            while (i < size && paragraph.at(i) == u' ')
                ++i;
            next = i;
            if (i >= size)
                break;
        }
        if (lastFit < 0) {
            // The first word alone is too wide: as many characters as fit, at least one.
            qsizetype count = 1;
            while (pos + count < size
                   && metrics.horizontalAdvance(paragraph.mid(pos, count + 1)) <= width + Tolerance)
                ++count;
            lines << paragraph.mid(pos, count);
            pos += count;
            while (pos < size && paragraph.at(pos) == u' ')
                ++pos;
            continue;
        }
        lines << paragraph.mid(pos, lastFit - pos);
        pos = next;
    }
}

} // namespace

const TextLayouter::Entry &TextLayouter::entry(const ReportFont &font)
{
    const QString key = entryKey(font);
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        QFont qfont(font.family);
        qfont.setPixelSize(std::max(1, font.pixelHeight));
        qfont.setBold(font.bold);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        qfont.setStyleStrategy(QFont::PreferOutline);
        it = m_entries.insert(key, Entry{qfont, QFontMetricsF(qfont)});
    }
    return it.value();
}

QFont TextLayouter::font(const ReportFont &font)
{
    return entry(font).font;
}

QStringList TextLayouter::breakLines(const QString &text, const ReportFont &font, double width,
                                     bool wordWrap)
{
    const QFontMetricsF &metrics = entry(font).metrics;
    QStringList lines;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        if (wordWrap)
            breakParagraph(paragraph, metrics, width, lines);
        else
            lines << paragraph;
    }
    return lines;
}

TextLayouter::Result TextLayouter::layout(const PreparedObject &text)
{
    Result result;
    const bool turned = text.rotation == 90 || text.rotation == 270;
    result.box = turned ? text.rect.size().transposed() : text.rect.size();
    if (text.text.isEmpty())
        return result;

    const Entry &e = entry(text.font);
    const double innerWidth = std::max(0.0, result.box.width() - 2 * Reports::TextGapX);
    const double innerHeight = std::max(0.0, result.box.height() - 2 * Reports::TextGapY);
    const QStringList lines = breakLines(text.text, text.font, innerWidth, text.wordWrap);
    result.totalLines = int(lines.size());

    const double lineHeight = e.metrics.lineSpacing();
    int visible = int((innerHeight + Tolerance) / lineHeight);
    visible = std::clamp(visible, 1, int(lines.size()));
    const double blockHeight = visible * lineHeight;

    double top = Reports::TextGapY;
    if (text.vAlign == VAlign::Center)
        top += (innerHeight - blockHeight) / 2;
    else if (text.vAlign == VAlign::Bottom)
        top += innerHeight - blockHeight;
    top = std::max(top, Reports::TextGapY);

    for (int i = 0; i < visible; ++i) {
        const QString &line = lines.at(i);
        double x = Reports::TextGapX;
        if (text.hAlign != HAlign::Left) {
            const double free = innerWidth - e.metrics.horizontalAdvance(line);
            x += text.hAlign == HAlign::Center ? free / 2 : free;
        }
        result.lines << Line{line, QPointF(x, top + i * lineHeight + e.metrics.ascent())};
    }
    return result;
}
