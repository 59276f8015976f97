#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

// The font program a PDF embeds for the glyphs a document uses, cut by HarfBuzz's subsetter from
// the font's own tables (QRawFont::fontTable).
namespace FontSubset {

// A font cut down to some of its glyphs.
struct Subset
{
    // An sfnt file; empty when the font has neither glyf nor CFF outlines, its tables are
    // damaged or a glyph of the list is not in the font.
    QByteArray program;
    // The number in program of each glyph of the list, in the list's order; empty with program.
    QList<quint32> ids;
};

// The font cut down to the given glyphs of the font (glyph 0, .notdef, is always kept) and the
// components of composite glyphs among them, without the hinting programs and instructions,
// which readers drawing unhinted outlines do not run. A TrueType font (one with glyf outlines,
// for a FontFile2) keeps head, hhea, maxp, hmtx, loca and glyf, what a PDF reader needs to draw
// the glyphs, and its glyphs are numbered anew from 0 in the order of their numbers in the font,
// the components among them. A CFF-flavoured OpenType font (for a FontFile3 /OpenType) keeps the
// tables an OpenType file must have and the font's own glyph numbers, the glyphs not kept left
// empty: a PDF's CIDFontType0 has no map from the document's glyph numbers to the program's.
Subset subset(const QRawFont &font, const QList<quint32> &glyphs);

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
