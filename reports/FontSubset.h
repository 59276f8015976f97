#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

// The font program a PDF embeds for the glyphs a document uses, taken from the font's own tables
// (QRawFont::fontTable).
namespace FontSubset {

// A TrueType font (one with glyf outlines) cut down to the given glyphs of the font, numbered in
// the order of the list: glyphs[0] must be glyph 0 (.notdef). The components of composite glyphs
// are added at the end of the list, the composites renumbered to them. The tables kept are the
// ones a PDF reader needs to draw the glyphs: head, hhea, maxp, hmtx, loca and glyf (without the
// hinting programs, which readers drawing unhinted outlines do not run). Empty when the font has
// no glyf outlines (a CFF font) or its tables are damaged.
QByteArray trueTypeSubset(const QRawFont &font, QList<quint32> &glyphs);

// A CFF-flavoured OpenType font as an sfnt file of its tables as they are, for fonts whose
// outlines trueTypeSubset() cannot cut. Empty when the font has no CFF table.
QByteArray openTypeFont(const QRawFont &font);

// The glyphs' advance widths in thousandths of the em, from the hmtx table (empty when the
// font's tables are damaged): index i for glyph i.
QList<int> advanceWidths(const QRawFont &font);

// The font's box and vertical metrics in thousandths of the em, from the head and hhea tables.
struct Metrics
{
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double ascent = 0;
    double descent = 0; // negative below the baseline
    double capHeight = 0;
    int italicAngle = 0;
};
Metrics metrics(const QRawFont &font);

} // namespace FontSubset
