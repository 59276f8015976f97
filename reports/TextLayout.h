#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportTemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QStringList>

// Lays a prepared text out inside its cell: lines broken at words to the cell's width less the
// gaps (a word wider than the line is broken between characters), "\n" starting a new line, and
// only the lines that fit the cell's height less the gaps kept, the first always. The lines are
// placed by the cell's alignment. A turned text is laid out in a box with the cell's sides
// swapped; the caller turns the painter.
//
// Positions are report units. Fonts get their pixel height in units and no hinting, so the
// layout is the same on the screen, on paper and in a PDF. A layouter caches fonts and metrics;
// use one per thread.
class TextLayouter
{
public:
    struct Line
    {
        QString text;
        QPointF baseline; // start of the baseline, in the text box
    };

    struct Result
    {
        QList<Line> lines; // the visible ones
        int totalLines = 0;
        QSizeF box; // the text box: the cell, sides swapped when turned by 90 or 270
    };

    QFont font(const ReportFont &font);
    Result layout(const PreparedObject &text);
    // The lines of a text broken to the width, for a given font.
    QStringList breakLines(const QString &text, const ReportFont &font, double width,
                           bool wordWrap);

private:
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
    };
    const Entry &entry(const ReportFont &font);

    QHash<QString, Entry> m_entries;
};
