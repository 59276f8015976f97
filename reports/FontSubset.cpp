/*
 * Cuts a font down to chosen glyphs and reads its widths and metrics straight from the raw sfnt
 * tables. The subsetting path gathers tables into a new face, plans the cut, reads the new glyph
 * numbers from the plan and then carries it out; a failure on the way gives an empty result. The
 * two metric readers go through the big-endian helpers instead of HarfBuzz. The functions share no
 * state, and each fetches the tables it needs.
 */
#include "reports/FontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// Reads a big-endian number: bytes 0x03 0xE8 give 1000. An offset outside the data gives 0, so a
// missing table reads as zeros and callers test for that.
quint16 u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}

qint16 s16(const QByteArray &data, qsizetype at)
{
    // Reinterprets the same 16 bits as signed: 0xFF38 gives -200.
    return qint16(u16(data, at));
}

// A stateless deleter that lets unique_ptr release HarfBuzz objects through their own destroy
// functions, on early returns too.
template<typename T, void (*Destroy)(T *)>
struct Destroyer
{
    void operator()(T *object) const { Destroy(object); }
};
using Blob = std::unique_ptr<hb_blob_t, Destroyer<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Destroyer<hb_face_t, hb_face_destroy>>;
using Input
        = std::unique_ptr<hb_subset_input_t, Destroyer<hb_subset_input_t, hb_subset_input_destroy>>;
using Plan = std::unique_ptr<hb_subset_plan_t, Destroyer<hb_subset_plan_t, hb_subset_plan_destroy>>;

// A blob over the bytes, which it keeps until HarfBuzz lets it go.
Blob blobOf(QByteArray bytes)
{
    // The heap copy keeps the bytes alive after this call returns; the callback deletes it when
    // the blob's last reference goes.
    auto *owner = new QByteArray(std::move(bytes));
    return Blob(hb_blob_create(owner->constData(), uint(owner->size()), HB_MEMORY_MODE_READONLY,
                               owner, [](void *data) { delete static_cast<QByteArray *>(data); }));
}

// The name must have four characters, hence the trailing space in "CFF ".
hb_tag_t tagOf(const char *name)
{
    return HB_TAG(name[0], name[1], name[2], name[3]);
}

// The font's tables of the tags, those it has, as a face over one sfnt file: the subsetter only
// writes the tables of a face that can list them, one made from a file's bytes.
Face faceOf(const QRawFont &font, std::initializer_list<const char *> tags)
{
    const Face builder(hb_face_builder_create());
    for (const char *tag : tags) {
        QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            hb_face_builder_add_table(builder.get(), tagOf(tag), blobOf(std::move(table)).get());
    }
    // Referencing the builder's blob writes the gathered tables out as one sfnt file.
    const Blob file(hb_face_reference_blob(builder.get()));
    return Face(hb_face_create(file.get(), 0));
}

} // namespace

namespace FontSubset {

Subset subset(const QRawFont &font, const QList<quint32> &glyphs)
{
    Subset result;
    const bool trueType = !font.fontTable("glyf").isEmpty();
    if (!trueType && font.fontTable("CFF ").isEmpty())
        return result;
    // A CFF program keeps what an OpenType file must have besides its outlines.
    const Face face = trueType
            ? faceOf(font, {"head", "hhea", "maxp", "hmtx", "loca", "glyf"})
            : faceOf(font,
                     {"CFF ", "head", "hhea", "hmtx", "maxp", "cmap", "OS/2", "name", "post"});
    const quint32 count = hb_face_get_glyph_count(face.get());
    const Input input(hb_subset_input_create_or_fail());
    if (count == 0 || !input)
        return result;
    // The set belongs to the input, so it is not destroyed here.
    hb_set_t *kept = hb_subset_input_glyph_set(input.get());
    for (const quint32 glyph : glyphs) {
        if (glyph >= count)
            return result;
        hb_set_add(kept, glyph);
    }
    // Say glyphs 5 and 9, without components, are asked of a TrueType font: 0, 5 and 9 are kept
    // and ids become 1 and 2. With RETAIN_GIDS they stay 5 and 9.
    unsigned int flags = HB_SUBSET_FLAGS_NO_HINTING;
    if (!trueType)
        flags |= HB_SUBSET_FLAGS_RETAIN_GIDS;
    hb_subset_input_set_flags(input.get(), flags);
    const Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan)
        return result;
    // The map is owned by the plan and must be read while the plan lives. A glyph listed twice
    // gets its number twice.
    const hb_map_t *numbers = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    result.ids.reserve(glyphs.size());
    for (const quint32 glyph : glyphs) {
        const hb_codepoint_t id = hb_map_get(numbers, glyph);
        if (id == HB_MAP_VALUE_INVALID) {
            result.ids.clear();
            return result;
        }
        result.ids << id;
    }
    const Face cut(hb_subset_plan_execute_or_fail(plan.get()));
    if (!cut) {
        result.ids.clear();
        return result;
    }
    const Blob file(hb_face_reference_blob(cut.get()));
    unsigned int size = 0;
    const char *data = hb_blob_get_data(file.get(), &size);
    // Copies the bytes, since the blob that owns them is released on return.
    result.program = QByteArray(data, size);
    if (result.program.isEmpty())
        result.ids.clear();
    return result;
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
    // A full metric takes 4 bytes, so 3 metrics need at least 12 bytes of hmtx.
    if (unitsPerEm == 0 || metrics == 0 || hmtx.size() < metrics * 4)
        return {};
    QList<int> widths;
    widths.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Glyphs past the last full metric share its advance: with 3 metrics, glyph 7 reads entry
        // 2 at offset 8.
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
    // Zero units would mean dividing by zero below, so the metrics are returned with their default
    // zeros.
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
    // The cap height exists from OS/2 version 2 on and ends at byte 90; otherwise the ascent
    // stands in.
    m.capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? scaled(s16(os2, 88)) : m.ascent;
    // Takes the whole part of a 16.16 fixed-point angle. It is in degrees, so it is not scaled by
    // the em.
    m.italicAngle = s16(post, 4);
    return m;
}

} // namespace FontSubset
