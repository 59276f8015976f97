#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportTemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringList>

// Lays a prepared text out inside its cell: lines broken at words to the cell's width less the
// gaps (a word wider than the line is broken between characters), "\n" starting a new line, and
// only the lines that fit the cell's height less the gaps kept, the first always. A number (digits
// with signs, separators and a decimal exponent: a total, a date, a code) is never broken: one
// wider than the line is drawn narrower to fit it. The lines are placed by the cell's alignment. A
// turned text is laid out in a box with the cell's sides swapped; the caller turns the painter.
//
// Positions are report units. Fonts print at the point size their pixel height stands for
// (ReportFont::unitSize: 11 px is 8 pt, 10.67 units), with no hinting and no kerning, and each
// glyph advances by its width rounded to whole units, as on a 96 dpi screen; so the layout is the
// same on the screen, on paper and in a PDF. Text the font covers is measured
// and drawn as glyph runs straight from the font's tables, which is many times faster than
// shaping every cell; other text (characters the font lacks) goes through Qt's text engine with
// its font fallback. A layouter caches fonts; use one per thread.
class TextLayouter
{
public:
    struct Line
    {
        QString text;
        QPointF baseline; // start of the baseline, in the text box
        double width = 0.0;
        // The glyphs of the line and their positions from the baseline's start; empty when the
        // line must be drawn as text.
        QList<quint32> glyphs;
        QList<QPointF> positions;
        // Below 1 for a number drawn narrower: glyphs and positions are scaled horizontally by it
        // from the baseline's start; width is the scaled one.
        double stretch = 1.0;
    };

    struct Result
    {
        QList<Line> lines; // the visible ones
        int totalLines = 0;
        QSizeF box; // the text box: the cell, sides swapped when turned by 90 or 270
        // Some visible text reaches past the box and has to be clipped.
        bool overflows = false;
        QRawFont rawFont; // for the glyph runs of the lines, at the printed size
        // Lines drawn as text are drawn with font() scaled by this (about 1): QFont has whole
        // pixel sizes only.
        double fallbackScale = 1.0;
    };

    // The font for the lines drawn as text, at the whole pixel size nearest to the printed size.
    QFont font(const ReportFont &font);
    Result layout(const PreparedObject &text);
    // The text cut where it is laid out: its lines (with "\n" between them) in pieces that show
    // in the cell and pieces that the cell cuts off, in the order of the text.
    struct Piece
    {
        QString text;
        bool shown = true;
    };
    QList<Piece> pieces(const PreparedObject &text);
    // The text as it shows in its cell: the shown pieces.
    QString visibleText(const PreparedObject &text);
    // The lines of a text broken to the width, for a given font.
    QStringList breakLines(const QString &text, const ReportFont &font, double width,
                           bool wordWrap);
    // The height that shows every line of the text with its gaps, at the cell's width; a turned
    // or empty text needs its cell's height.
    double heightNeeded(const PreparedObject &text);
    // The room for a line of the text: its box's width less the gaps.
    double lineRoom(const PreparedObject &text) const;
    // The width of a text in the font at its printed size with the glyphs' own advances, not
    // rounded: as a word processor lays it out.
    double naturalWidth(const QString &text, const ReportFont &font);
    // The work of line breaking so far: the characters it has stepped over, looked up in a font
    // or measured. It grows with the length of the texts laid out and not faster (the tests
    // bound it).
    qint64 lineBreakSteps() const { return m_lineBreakSteps; }

    struct Entry
    {
        QFont font;
        QFontMetricsF metrics; // of font
        QRawFont raw; // at size
        double size = 0.0; // the printed size, in units
        double fallbackScale = 1.0; // size / font's pixel size
        // Of the font at its printed size.
        double ascent = 0.0;
        double descent = 0.0;
        double lineSpacing = 0.0;
    };

private:
    const Entry &entry(const ReportFont &font);

    QHash<QString, Entry> m_entries;
    qint64 m_lineBreakSteps = 0;
    // The entry of the font asked for last: cells of a band mostly share one.
    ReportFont m_lastFont;
    const Entry *m_lastEntry = nullptr;

    // How many lines texts take: the engine asks for every cell of every row, and rows repeat
    // their texts (a teacher's name, a discipline, the hours).
    struct LineCountKey
    {
        QString text;
        const Entry *entry;
        qint64 width; // hundredths of a unit
        bool wordWrap;

        bool operator==(const LineCountKey &) const = default;
    };
    friend size_t qHash(const LineCountKey &key, size_t seed);
    QHash<LineCountKey, qsizetype> m_lineCounts;

    // Layouts of texts as they were laid out last: every page repeats its headings and
    // signatures, and the rows their hours and names. A layout depends on the text, the font,
    // the cell's size (not its place) and how the text is set in it.
    struct LayoutKey
    {
        QString text;
        const Entry *entry;
        double width;
        double height;
        HAlign hAlign;
        VAlign vAlign;
        int rotation;
        bool wordWrap;

        bool operator==(const LayoutKey &) const = default;
    };
    friend size_t qHash(const LayoutKey &key, size_t seed);
    Result layoutUncached(const PreparedObject &text, const Entry &e);
    QHash<LayoutKey, Result> m_layouts;
};
