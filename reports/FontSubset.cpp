/*
 * Reads the big-endian tables of a raw font and writes new font files or metrics from them.
 * trueTypeSubset() loads the outlines through GlyphTables, extends the glyph list with the
 * components of composites, rebuilds the tables that depend on glyph numbers and hands them to
 * sfnt(), which lays out the file. openTypeFont() uses the same writer on unchanged tables.
 * Failures show as empty results, and metrics() returns zeros when the em size is missing. The
 * caller must use the glyph list as trueTypeSubset() leaves it, because its order is the new
 * numbering.
 */
#include "reports/FontSubset.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

// A read outside the table gives 0, so short or absent tables need no check before each read. The
// uchar casts keep bytes above 0x7F from being sign-extended.
quint16 u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}

qint16 s16(const QByteArray &data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}

// Unlike u16() this has no bounds check; callers must have verified that both bytes exist.
void put16(QByteArray &data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

void append16(QByteArray &data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value));
}

void append32(QByteArray &data, quint32 value)
{
    append16(data, quint16(value >> 16));
    append16(data, quint16(value));
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zero bytes, matching the padding sfnt() writes.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? uchar(table[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// An sfnt file of the tables, in the order of their tags as the format asks.
QByteArray sfnt(quint32 version, const QMap<QByteArray, QByteArray> &tables)
{
    const quint16 count = quint16(tables.size());
    // power becomes the largest power of two not above the table count. Six tables give power 4
    // and log 2, so the header fields are 64, 2 and 6 * 16 - 64 = 32.
    quint16 power = 1;
    quint16 log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    append32(file, version);
    append16(file, count);
    append16(file, quint16(power * 16));
    append16(file, log);
    append16(file, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * count;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        file.append(it.key().leftJustified(4, ' ', true));
        append32(file, checksum(it.value()));
        append32(file, offset);
        append32(file, quint32(it.value().size()));
        // The directory keeps the true length while the offset advances by the padded one: 10
        // bytes move it by 12. The padding written in the loop below must agree.
        offset += (it.value().size() + 3) & ~3;
    }
    for (const QByteArray &table : tables) {
        file.append(table);
        file.append((4 - table.size() % 4) % 4, '\0');
    }
    return file;
}

struct GlyphTables
{
    QByteArray glyf;
    QList<quint32> offsets; // numGlyphs + 1 offsets into glyf

    bool read(const QRawFont &font)
    {
        const QByteArray head = font.fontTable("head");
        const QByteArray maxp = font.fontTable("maxp");
        const QByteArray loca = font.fontTable("loca");
        glyf = font.fontTable("glyf");
        if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty())
            return false;
        const bool longOffsets = s16(head, 50) != 0;
        const int count = u16(maxp, 4);
        if (loca.size() < (count + 1) * (longOffsets ? 4 : 2))
            return false;
        offsets.reserve(count + 1);
        for (int i = 0; i <= count; ++i) {
            // Short offsets are stored halved, hence the doubling.
            const quint32 at = longOffsets ? u32(loca, i * 4) : quint32(u16(loca, i * 2)) * 2;
            // Offsets must not fall and must stay within glyf; later code subtracts neighbours and
            // slices without checking again. Equal neighbours mean an empty glyph.
            if (at > quint32(glyf.size()) || (i > 0 && at < offsets.last()))
                return false;
            offsets << at;
        }
        return true;
    }

    int count() const { return int(offsets.size()) - 1; }

    // Where the glyph numbers of a composite glyph's components are, in glyf.
    QList<qsizetype> componentFields(quint32 glyph) const
    {
        QList<qsizetype> result;
        const qsizetype start = offsets.at(glyph);
        const qsizetype end = offsets.at(glyph + 1);
        // A glyph begins with a 10-byte header whose first value is the contour count; a negative
        // count marks a composite.
        if (end - start < 10 || s16(glyf, start) >= 0)
            return result;
        constexpr quint16 ArgsAreWords = 0x0001, HaveScale = 0x0008, MoreComponents = 0x0020,
                          HaveXYScale = 0x0040, HaveTwoByTwo = 0x0080;
        qsizetype at = start + 10;
        while (at + 4 <= end) {
            const quint16 flags = u16(glyf, at);
            result << at + 2;
            // Steps over flags, glyph number, arguments and any transform: word arguments with one
            // scale take 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
            if (flags & HaveScale)
                at += 2;
            else if (flags & HaveXYScale)
                at += 4;
            else if (flags & HaveTwoByTwo)
                at += 8;
            if (!(flags & MoreComponents))
                break;
        }
        return result;
    }
};

} // namespace

namespace FontSubset {

QByteArray trueTypeSubset(const QRawFont &font, QList<quint32> &glyphs)
{
    GlyphTables tables;
    if (!tables.read(font) || glyphs.isEmpty() || glyphs.first() != 0)
        return {};
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray hmtx = font.fontTable("hmtx");
    const QByteArray maxp = font.fontTable("maxp");
    const int metrics = u16(hhea, 34);
    if (hhea.size() < 36 || metrics == 0 || hmtx.size() < metrics * 4)
        return {};
    const int count = tables.count();
    QHash<quint32, quint16> ids;
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        if (glyphs.at(k) >= quint32(count))
            return {};
        ids.insert(glyphs.at(k), quint16(k));
    }
    // Components of the glyphs (and of components) join the subset after them.
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        for (const qsizetype field : tables.componentFields(glyphs.at(k))) {
            const quint32 component = u16(tables.glyf, field);
            if (component < quint32(count) && !ids.contains(component)) {
                ids.insert(component, quint16(glyphs.size()));
                glyphs << component;
            }
        }
        if (glyphs.size() > 0xFFFF)
            return {};
    }

    QByteArray glyf;
    QByteArray loca;
    QByteArray newHmtx;
    loca.reserve((glyphs.size() + 1) * 4);
    newHmtx.reserve(glyphs.size() * 4);
    for (const quint32 glyph : std::as_const(glyphs)) {
        append32(loca, quint32(glyf.size()));
        const quint32 from = tables.offsets.at(glyph);
        QByteArray data = tables.glyf.mid(from, tables.offsets.at(glyph + 1) - from);
        // A component number outside the font was never added, so value() yields 0 and the
        // composite refers to .notdef.
        for (const qsizetype field : tables.componentFields(glyph))
            put16(data, field - from, ids.value(u16(tables.glyf, field)));
        glyf.append(data);
        glyf.append((4 - glyf.size() % 4) % 4, '\0');
        // Glyphs past the last full record share its advance and store only a side bearing. With 3
        // records, glyph 5 takes its advance from byte 8 and its bearing from byte 3 * 4 + 2 * 2 =
        // 16.
        const int metric = std::min(int(glyph), metrics - 1);
        append16(newHmtx, u16(hmtx, metric * 4));
        const qsizetype lsb
                = int(glyph) < metrics ? glyph * 4 + 2 : metrics * 4 + (glyph - metrics) * 2;
        append16(newHmtx, u16(hmtx, lsb));
    }
    append32(loca, quint32(glyf.size()));

    QByteArray head = font.fontTable("head");
    put16(head, 50, 1); // long loca offsets
    head[8] = head[9] = head[10] = head[11] = '\0'; // checkSumAdjustment: not needed by readers
    QByteArray newHhea = hhea;
    // The new hmtx has a full record for each glyph, so the record count equals the glyph count.
    put16(newHhea, 34, quint16(glyphs.size()));
    QByteArray newMaxp = maxp;
    put16(newMaxp, 4, quint16(glyphs.size()));
    const QMap<QByteArray, QByteArray> result{{"head", head},    {"hhea", newHhea},
                                              {"maxp", newMaxp}, {"hmtx", newHmtx},
                                              {"loca", loca},    {"glyf", glyf}};
    return sfnt(0x00010000, result);
}

QByteArray openTypeFont(const QRawFont &font)
{
    QMap<QByteArray, QByteArray> tables;
    for (const char *tag :
         {"CFF ", "head", "hhea", "hmtx", "maxp", "cmap", "OS/2", "name", "post"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            tables.insert(tag, table);
    }
    if (!tables.contains("CFF "))
        return {};
    return sfnt(0x4F54544F, tables); // 'OTTO'
}

QList<int> advanceWidths(const QRawFont &font)
{
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray hmtx = font.fontTable("hmtx");
    const QByteArray maxp = font.fontTable("maxp");
    const int unitsPerEm = u16(head, 18);
    const int metrics = u16(hhea, 34);
    const int count = u16(maxp, 4);
    if (unitsPerEm == 0 || metrics == 0 || hmtx.size() < metrics * 4)
        return {};
    QList<int> widths;
    widths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int advance = u16(hmtx, std::min(i, metrics - 1) * 4);
        // An advance of 1229 in a 2048-unit em becomes 600.
        widths << qRound(advance * 1000.0 / unitsPerEm);
    }
    return widths;
}

Metrics metrics(const QRawFont &font)
{
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray os2 = font.fontTable("OS/2");
    const QByteArray post = font.fontTable("post");
    Metrics m;
    const int units = u16(head, 18);
    if (units == 0)
        return m;
    const auto scaled = [units](int value) { return value * 1000.0 / units; };
    m.xMin = scaled(s16(head, 36));
    m.yMin = scaled(s16(head, 38));
    m.xMax = scaled(s16(head, 40));
    m.yMax = scaled(s16(head, 42));
    m.ascent = scaled(s16(hhea, 4));
    m.descent = scaled(s16(hhea, 6));
    // The cap height exists in OS/2 from version 2 on; without it the ascent stands in.
    m.capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? scaled(s16(os2, 88)) : m.ascent;
    // The angle is 16.16 fixed point and only its upper half is read, so -12.5 degrees becomes
    // -13.
    m.italicAngle = s16(post, 4);
    return m;
}

} // namespace FontSubset
