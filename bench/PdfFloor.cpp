/*
 * Lays out prepared report pages as lists of drawing operations and writes them as a PDF with
 * subsetted fonts. Layout turns each PreparedPage into a Page and collects the fonts; operations
 * refer to a font by its index in that list. Writer turns each Page into a compressed content
 * stream and notes which glyphs it shows. Fonts, page tree, info and cross-reference table come
 * last, in finish, because they depend on what the pages used. Every call to the writer must
 * therefore get a font list with the same indexes.
 */
#include "PdfFloor.h"

#include "reports/FontSubset.h"
#include "reports/PagePainter.h"
#include "reports/PreparedPage.h"
#include "reports/TextLayout.h"

#include <QDateTime>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace PdfFloor {

namespace {

// Device units per inch of the space the operations are drawn in. Page coordinates count 96 to the
// inch, so unitTransform scales them by 12.5, and writePage scales back to 72 points per inch.
constexpr double Resolution = 1200.0;

// Numbers as the program's PDF writer has them: up to six decimals, trailing zeros dropped.
char *shortNumber(char *to, double value)
{
    // Works on whole millionths, so no exponent or locale comma can appear. 612.5 becomes
    // 612500000, splits into 612 and 500000, and comes out as 612.5.
    long long scaled = std::llround(value * 1e6);
    if (scaled < 0) {
        *to++ = '-';
        scaled = -scaled;
    }
    const int length = std::snprintf(to, 32, "%lld", scaled / 1000000);
    to += length;
    long long fraction = scaled % 1000000;
    if (fraction != 0) {
        *to++ = '.';
        int places = 6;
        // The remainder is not zero here, so the loop ends. places must shrink along with it to
        // keep leading zeros: 0.05 gives 50000, then 5 with two places, written as .05.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (int i = places - 1; i >= 0; --i) {
            to[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        to += places;
    }
    return to;
}

// Nine significant digits, the rest cut off, and a blank: the numbers of positions and
// transformations.
char *longNumber(char *to, double value)
{
    // PDF has no way to write NaN, so a zero keeps the operator's operand count right.
    if (std::isnan(value)) {
        *to++ = '0';
        *to++ = ' ';
        return to;
    }
    if (value < 0) {
        *to++ = '-';
        value = -value;
    }
    // The limit keeps the cast to a 32-bit unsigned int in range, for infinity too.
    value = std::min(value, 4.0e9);
    unsigned int whole = static_cast<unsigned int>(value);
    int fraction = int((value - double(whole)) * 1000000000);
    // The product can round up to a full one when the value lies just below a whole number; the
    // carry keeps the fraction at nine digits or fewer.
    if (fraction == 1000000000) {
        ++whole;
        fraction = 0;
    }
    int digits = 0;
    if (whole == 0) {
        *to++ = '0';
    } else {
        char reversed[12];
        while (whole) {
            reversed[digits++] = char('0' + whole % 10);
            whole /= 10;
        }
        for (int i = digits - 1; i >= 0; --i)
            *to++ = reversed[i];
    }
    // What is left of nine digits goes after the point.
    int places = 9 - digits;
    // The fraction starts with nine digits and loses one for each digit before the point. 12.5 has
    // two, so 500000000 shrinks to 5000000 and is written with seven places as 12.5000000. A
    // ten-digit whole part leaves a fraction of zero, so the negative places value is never used.
    for (int i = 0; i < digits; ++i)
        fraction /= 10;
    if (fraction) {
        *to++ = '.';
        for (int i = places - 1; i >= 0; --i) {
            to[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        to += places;
    }
    *to++ = ' ';
    return to;
}

void append(std::vector<char> &out, const char *text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

void appendLong(std::vector<char> &out, std::initializer_list<double> values)
{
    // Room for six numbers, as many as a matrix has, which is the longest list passed in. One
    // number takes at most 13 characters, such as a sign, a zero, the point, nine digits and the
    // blank.
    char text[24 * 6];
    char *to = text;
    for (const double value : values)
        to = longNumber(to, value);
    out.insert(out.end(), text, to);
}

void appendShort(QByteArray &out, double value)
{
    char text[40];
    out.append(text, shortNumber(text, value) - text);
}

// Writes the low 16 bits as four digits, high digit first; higher bits are dropped.
void appendHex4(QByteArray &out, quint32 value)
{
    static const char hex[] = "0123456789ABCDEF";
    const char chars[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                           hex[value & 15]};
    out.append(chars, 4);
}

// Writes the text as a hexadecimal string in UTF-16 with a leading byte order mark, so parentheses
// and backslashes need no escaping. Characters beyond 16 bits arrive as two surrogates and are
// written as such.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar ch : text)
        appendHex4(out, ch.unicode());
    out.append('>');
    return out;
}

// Keeps ASCII letters and digits only, since blanks and delimiters would end a PDF name. "Some
// Sans" with the style "Bold Italic" gives SomeSansBoldItalic; a name with nothing left becomes
// Font.
QByteArray postScriptName(const QRawFont &font)
{
    QByteArray name;
    const QString full = font.familyName() + font.styleName();
    for (const QChar ch : full) {
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            name.append(char(ch.unicode()));
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// The content of one page being written: the graphics and text state the operators change.
struct PageState
{
    // Holds a reference to the buffer, so the state must not outlive it. The starting font, width
    // and cap are values no drawing operation is expected to carry, which makes the first use
    // write its operators.
    PageState(std::vector<char> &out, const QTransform &unit) : out(out), unit(unit) { }

    std::vector<char> &out;
    QTransform unit;
    bool transformed = false;
    bool inText = false;
    int font = -1;
    double size = 0;
    QPointF last;
    Qt::PenCapStyle cap = Qt::MPenCapStyle;
    double lineWidth = -1;

    // Paths, clips and matrices may not stand inside a text object, so each of these closes it
    // first. Calling it with no text open writes nothing.
    void endText()
    {
        if (inText)
            append(out, "ET\n");
        inText = false;
    }
    // Replaces the current matrix and clip instead of adding to them. PDF can only multiply
    // matrices and shrink clips, so it goes back to the saved state, which holds just the page
    // flip, and saves that again. The matrix given must for this reason include the unit scale.
    void setTransform(const QTransform &t, const QRectF &clip)
    {
        endText();
        append(out, "Q q\n");
        if (!clip.isEmpty()) {
            // The clip is written before the new matrix, so it is mapped to device units here and
            // stays upright on the page even when the text is rotated.
            const QRectF r = unit.mapRect(clip);
            char text[4 * 40];
            char *to = text;
            for (const double value : {r.x(), r.y(), r.width(), r.height()}) {
                to = shortNumber(to, value);
                *to++ = ' ';
            }
            out.insert(out.end(), text, to);
            append(out, "re W n\n");
        }
        appendLong(out, {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
        append(out, "cm\n");
        transformed = true;
        // Q also brought back the old line width and cap, so the remembered ones no longer hold
        // and the next line has to write its own.
        lineWidth = -1;
        cap = Qt::MPenCapStyle;
    }
};

} // namespace

// The deflate state shared by all streams of a file. ready tells that deflateInit succeeded and
// that deflateEnd is due.
struct Writer::Zip
{
    z_stream stream{};
    bool ready = false;
};

// ---------------------------------------------------------------------------------------------

Layout::Layout() : m_layouter(new TextLayouter) { }

Layout::~Layout()
{
    delete m_layouter;
}

QTransform Layout::unitTransform()
{
    return QTransform::fromScale(Resolution / 96.0, Resolution / 96.0);
}

// Finds or adds the font and returns its index, or -1 if it has no outline table or no advance
// widths. The key leaves out the pixel size, so one face in several sizes is embedded once; the
// size travels with each glyph operation. Refusals are remembered too, so the tables are read once
// per face.
int Layout::fontIndex(const QRawFont &font)
{
    const QString face = font.familyName() + u'/' + font.styleName() + u'/'
            + QString::number(font.weight()) + u'/' + QString::number(int(font.style()));
    const auto found = m_fontsByFace.constFind(face);
    if (found != m_fontsByFace.cend())
        return found.value();
    const bool outlines = !font.fontTable("glyf").isEmpty() || !font.fontTable("CFF ").isEmpty();
    int index = -1;
    if (outlines && !FontSubset::advanceWidths(font).isEmpty()) {
        index = int(m_fonts.size());
        m_fonts << font;
    }
    m_fontsByFace.insert(face, index);
    return index;
}

// Objects keep their order and the frame lines follow, so frames are painted over the objects.
// Text objects that are empty add nothing.
Page Layout::page(const PreparedPage &prepared)
{
    Page page;
    page.points = prepared.pageLayout().fullRectPoints().size();
    for (const PreparedObject &object : prepared.objects) {
        if (object.kind == PreparedObject::Kind::Line) {
            Operation line;
            line.line = object.line;
            line.width = object.lineWidth;
            line.cap = Qt::FlatCap;
            page.operations.push_back(std::move(line));
        } else if (!object.text.isEmpty()) {
            addText(page, object);
        }
    }
    for (const PagePainter::FrameLine &frame : PagePainter::frameLines(prepared)) {
        Operation line;
        line.line = frame.line;
        line.width = frame.width;
        line.cap = Qt::SquareCap;
        page.operations.push_back(std::move(line));
    }
    return page;
}

// Upright text that fits is placed directly in page coordinates. Rotated or overflowing text gets
// a transform that puts the origin at a corner of its box, and a reset at the end so later objects
// are not affected.
void Layout::addText(Page &page, const PreparedObject &text)
{
    const TextLayouter::Result layout = m_layouter->layout(text);
    if (layout.lines.isEmpty())
        return;
    const QTransform unit = unitTransform();
    QTransform transform = unit;
    QRectF clip;
    QPointF origin = text.rect.topLeft();
    const bool boxed = text.rotation != 0 || layout.overflows;
    if (boxed) {
        transform.translate(text.rect.left(), text.rect.top());
        // Each turn first moves the origin to the corner where the text then starts. With y
        // pointing down, 90 starts at the bottom left and runs upwards, 180 starts at the bottom
        // right, and 270 starts at the top right and runs downwards.
        if (text.rotation == 90) {
            transform.translate(0, text.rect.height());
            transform.rotate(-90);
        } else if (text.rotation == 180) {
            transform.translate(text.rect.width(), text.rect.height());
            transform.rotate(180);
        } else if (text.rotation == 270) {
            transform.translate(text.rect.width(), 0);
            transform.rotate(90);
        }
        if (layout.overflows)
            clip = text.rect;
        // The transform already contains the position of the box, so adding it to the baselines
        // would move the text twice.
        origin = QPointF();
        Operation set;
        set.kind = Operation::Kind::Transform;
        set.transform = transform;
        set.clip = clip;
        page.operations.push_back(std::move(set));
    }
    const int font = fontIndex(layout.rawFont);
    const bool transformed = transform != unit;
    for (const TextLayouter::Line &line : layout.lines) {
        const QPointF start = origin + line.baseline;
        // Such a line is left out and counted; the lines after it are still laid out.
        if (line.glyphs.isEmpty() || font < 0) {
            ++m_unsupported;
            continue;
        }
        Operation glyphs;
        glyphs.kind = Operation::Kind::Glyphs;
        glyphs.font = font;
        glyphs.size = layout.rawFont.pixelSize();
        glyphs.glyphs = line.glyphs;
        glyphs.text = line.text;
        if (line.stretch == 1.0) {
            glyphs.positions.reserve(line.positions.size());
            for (const QPointF &position : line.positions)
                glyphs.positions << position + start;
            page.operations.push_back(std::move(glyphs));
            continue;
        }
        // A stretched line gets its own transform with the origin at the line's start, so the
        // scale narrows the glyphs and their distances but does not shift the start. The positions
        // stay relative for that reason.
        Operation narrowed;
        narrowed.kind = Operation::Kind::Transform;
        narrowed.transform = transform;
        narrowed.transform.translate(start.x(), start.y());
        narrowed.transform.scale(line.stretch, 1.0);
        narrowed.clip = clip;
        page.operations.push_back(std::move(narrowed));
        glyphs.positions = line.positions;
        page.operations.push_back(std::move(glyphs));
        Operation back;
        // Goes back to the box's transform if there is one, clip included, as the following lines
        // rely on it; otherwise to the plain page.
        back.kind = transformed ? Operation::Kind::Transform : Operation::Kind::ResetTransform;
        back.transform = transform;
        back.clip = clip;
        page.operations.push_back(std::move(back));
    }
    if (boxed) {
        Operation reset;
        reset.kind = Operation::Kind::ResetTransform;
        page.operations.push_back(std::move(reset));
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
// Fixed numbers, so that pages can refer to the page tree and the resources long before finish
// writes them. Number 1 is the catalog.
constexpr int PagesObject = 2;
constexpr int ResourcesObject = 3;
constexpr int InfoObject = 4;
} // namespace

// The offset table starts with four open entries for the fixed objects, so newObject hands out
// numbers from 5. If the file can't be opened, writing has no effect and finish returns false.
Writer::Writer(const QString &fileName, QString title, QString creator)
    : m_file(std::fopen(QFile::encodeName(fileName).constData(), "wb")), m_title(std::move(title)),
      m_creator(std::move(creator)), m_offsets(InfoObject, -1), m_zip(new Zip)
{
    if (!m_file)
        return;
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    // The comment with bytes above 127 marks the file as binary for transfer programs. These 15
    // bytes put the catalog at offset 15.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    m_content.reserve(256 * 1024);
}

Writer::~Writer()
{
    if (m_zip->ready)
        deflateEnd(&m_zip->stream);
    delete m_zip;
    if (m_file)
        std::fclose(m_file);
}

// A short write is remembered until finish reports it. The byte count goes on regardless, since it
// is where object offsets come from; all output has to pass through here.
void Writer::write(const char *data, size_t size)
{
    if (m_file && std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
    m_written += qint64(size);
}

// Reserves a number whose offset stays -1 until the object is written. This allows objects to
// refer to each other in either direction.
int Writer::newObject()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void Writer::writeObject(int number, const QByteArray &body)
{
    m_offsets[size_t(number - 1)] = m_written;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

// Compresses the whole stream before writing its head, so that the length can stand directly in
// the dictionary. The dictionary argument holds extra entries only and may be empty.
void Writer::writeStream(int number, const QByteArray &dictionary, const char *data, size_t size)
{
    z_stream &zip = m_zip->stream;
    // Level 1 favours speed over size. Later streams reset the state and so save allocating it
    // again.
    if (!m_zip->ready)
        m_zip->ready = deflateInit(&zip, 1) == Z_OK;
    else
        deflateReset(&zip);
    // deflateBound gives the largest size the result can have, so a single deflate call with
    // Z_FINISH must reach the end; anything else counts as a failure.
    m_compressed.resize(deflateBound(&zip, uLong(size)));
    zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zip.avail_in = uInt(size);
    zip.next_out = m_compressed.data();
    zip.avail_out = uInt(m_compressed.size());
    if (deflate(&zip, Z_FINISH) != Z_STREAM_END)
        m_failed = true;
    m_offsets[size_t(number - 1)] = m_written;
    QByteArray head = QByteArray::number(number) + " 0 obj\n<< " + dictionary;
    head += " /Filter /FlateDecode /Length " + QByteArray::number(qulonglong(zip.total_out))
            + " >>\nstream\n";
    write(head);
    write(reinterpret_cast<const char *>(m_compressed.data()), zip.total_out);
    write("\nendstream\nendobj\n");
}

// Returns the usage record of a font and fills it on first use, which empty ids reveal. Growing
// m_fonts can move the records, so a reference holds only until the next call.
Writer::Font &Writer::font(int index, const QList<QRawFont> &fonts)
{
    if (size_t(index) >= m_fonts.size())
        m_fonts.resize(size_t(index) + 1);
    Font &font = m_fonts[size_t(index)];
    if (font.ids.empty()) {
        const QRawFont &raw = fonts.at(index);
        font.widths = FontSubset::advanceWidths(raw);
        // Fonts with a glyf table get new, dense glyph numbers in order of use; the others keep
        // their own numbers as character codes.
        font.renumbered = !raw.fontTable("glyf").isEmpty();
        font.ids.resize(size_t(font.widths.size()), 0);
        // Glyph 0 always comes first, so it keeps the number 0, and a 0 in ids can mean that a
        // glyph has not been used yet.
        font.glyphs << 0;
        font.texts << 0;
    }
    return font;
}

void Writer::writePage(const Page &page, const QList<QRawFont> &fonts)
{
    std::vector<char> &out = m_content;
    out.clear();
    PageState state(out, Layout::unitTransform());
    // Turns the page over, as PDF counts y from the bottom. On a page 792 points high, y = 0 lands
    // at 792 and y = 13200 at 792 - 13200 * 0.06 = 0. The q after it saves exactly this state for
    // setTransform to return to.
    appendLong(out, {72.0 / Resolution, 0, 0, -72.0 / Resolution, 0, page.points.height()});
    append(out, "cm\nq\n");
    const QTransform &unit = state.unit;
    appendLong(out, {unit.m11(), unit.m12(), unit.m21(), unit.m22(), unit.dx(), unit.dy()});
    append(out, "cm\n");
    static const char hex[] = "0123456789ABCDEF";
    for (const Operation &op : page.operations) {
        switch (op.kind) {
        case Operation::Kind::Line:
            state.endText();
            // Width and cap are written only when they change, which keeps pages with many equal
            // lines short.
            if (op.width != state.lineWidth || op.cap != state.cap) {
                appendLong(out, {op.width});
                append(out,
                       op.cap == Qt::SquareCap          ? "w 2 J 2 j\n"
                               : op.cap == Qt::RoundCap ? "w 1 J 2 j\n"
                                                        : "w 0 J 2 j\n");
                state.lineWidth = op.width;
                state.cap = op.cap;
            }
            appendLong(out, {op.line.x1(), op.line.y1()});
            append(out, "m ");
            appendLong(out, {op.line.x2(), op.line.y2()});
            append(out, "l S\n");
            break;
        case Operation::Kind::Transform:
            state.setTransform(op.transform, op.clip);
            break;
        case Operation::Kind::ResetTransform:
            // Without a transform in force there is nothing to undo. setTransform marks the state
            // as transformed, so the flag is cleared afterwards.
            if (state.transformed)
                state.setTransform(unit, QRectF());
            state.transformed = false;
            break;
        case Operation::Kind::Glyphs: {
            Font &f = font(op.font, fonts);
            // Runs of the same font and size share one text object, even across operations. BT
            // resets the text matrix, so the last position starts again at zero.
            if (!state.inText || op.font != state.font || op.size != state.size) {
                state.endText();
                char text[64];
                char *to = text + std::snprintf(text, 16, "BT\n/F%d ", op.font);
                to = longNumber(to, op.size);
                out.insert(out.end(), text, to);
                // The page is already turned over, which would show glyphs upside down; the -1
                // turns them back.
                append(out, "Tf 1 0 0 -1 0 0 Tm\n");
                state.inText = true;
                state.font = op.font;
                state.size = op.size;
                state.last = QPointF();
            }
            // Only with one character per glyph is it clear which belongs to which. Otherwise a
            // glyph first met here gets no character and is left out of the ToUnicode map.
            const bool withText = op.text.size() == op.glyphs.size();
            for (qsizetype i = 0; i < op.glyphs.size(); ++i) {
                const QPointF &p = op.positions.at(i);
                // Cuts positions to 1/64 unit, so 10.51 becomes 10.5. Differences are then
                // multiples of 0.015625, which need six decimals, and steps below 1000 are written
                // without loss and don't add up errors.
                const QPointF at(std::trunc(p.x() * 64.0) / 64.0, std::trunc(p.y() * 64.0) / 64.0);
                const quint32 glyph = op.glyphs.at(i);
                quint32 id = 0;
                if (glyph != 0 && glyph < f.ids.size()) {
                    quint16 &known = f.ids[glyph];
                    if (known == 0) {
                        // The list's size before the append is the new number: if glyph 36 is used
                        // first it becomes 1, and glyph 72 after it becomes 2. A glyph outside the
                        // table is shown as 0.
                        known = f.renumbered ? quint16(f.glyphs.size()) : quint16(glyph);
                        f.glyphs << glyph;
                        f.texts << (withText ? op.text.at(i).unicode() : char16_t(0));
                    }
                    id = known;
                }
                char line[80];
                char *to = longNumber(line, at.x() - state.last.x());
                // Td moves from the start of the previous step, not from the end of the glyph
                // shown, so glyph widths play no part. The y difference is reversed because the
                // text matrix is flipped.
                to = longNumber(to, state.last.y() - at.y());
                const char tail[] = {'T',
                                     'd',
                                     ' ',
                                     '<',
                                     hex[(id >> 12) & 15],
                                     hex[(id >> 8) & 15],
                                     hex[(id >> 4) & 15],
                                     hex[id & 15],
                                     '>',
                                     ' ',
                                     'T',
                                     'j',
                                     '\n'};
                std::memcpy(to, tail, sizeof tail);
                to += sizeof tail;
                out.insert(out.end(), line, to);
                state.last = at;
            }
            break;
        }
        }
    }
    state.endText();
    // Matches the q from the start of the page; every setTransform in between closed one and
    // opened one.
    append(out, "Q\n");
    const int content = newObject();
    writeStream(content, QByteArray(), out.data(), out.size());
    const int pageObject = newObject();
    QByteArray body = "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ";
    appendShort(body, page.points.width());
    body += ' ';
    appendShort(body, page.points.height());
    body += " ] /Contents " + QByteArray::number(content) + " 0 R >>";
    m_pages.push_back(pageObject);
    writeObject(pageObject, body);
}

// Embeds each font that was used, with the glyphs the pages collected, and writes the resource
// dictionary shared by all pages. It has to run after the last page, or glyphs would be missing
// from the subset.
void Writer::writeFonts(const QList<QRawFont> &fonts)
{
    QByteArray resources = "<< /ProcSet [/PDF /Text] /Font <<";
    for (size_t f = 0; f < m_fonts.size(); ++f) {
        const Font &font = m_fonts[f];
        // Records that exist only because a higher index was used have no glyphs.
        if (font.ids.empty())
            continue;
        const QRawFont &raw = fonts.at(qsizetype(f));
        const FontSubset::Subset subset = FontSubset::subset(raw, font.glyphs);
        struct Cid
        {
            quint32 id;
            int width;
            char16_t text;
        };
        std::vector<Cid> cids;
        for (qsizetype k = 0; k < font.glyphs.size(); ++k) {
            const quint32 glyph = font.glyphs.at(k);
            cids.push_back(Cid{font.renumbered ? quint32(k) : glyph, font.widths.value(glyph),
                               font.texts.at(k)});
        }
        // Fonts that keep their numbers list glyphs in order of use; the runs in the width array
        // need them ascending.
        std::sort(cids.begin(), cids.end(), [](const Cid &a, const Cid &b) { return a.id < b.id; });
        QByteArray glyphMap;
        if (font.renumbered && !subset.program.isEmpty()) {
            // Two bytes per character code, high byte first, as CIDToGIDMap requires; it leads
            // from the code in the page to the glyph in the embedded program.
            for (const quint32 id : subset.ids) {
                glyphMap.append(char(id >> 8));
                glyphMap.append(char(id));
            }
        }
        const FontSubset::Metrics m = FontSubset::metrics(raw);
        const QByteArray tag = f < 5 ? QByteArray(1, char('A' + f)) + "AAAAA"
                                     : QByteArray::number(qulonglong(f)).rightJustified(6, 'A');
        const QByteArray name = tag + '+' + postScriptName(raw);

        // All numbers are reserved before any body is built, because the bodies refer to one
        // another. A 0 stands for an object that is not needed.
        const int type0 = newObject();
        const int cidFont = newObject();
        const int descriptor = newObject();
        const int file = subset.program.isEmpty() ? 0 : newObject();
        const int toUnicode = newObject();
        const int cidToGid = glyphMap.isEmpty() ? 0 : newObject();

        QByteArray widths = "[";
        // Groups consecutive codes under their first one: codes 0, 1, 2 and 5 give one list
        // starting at 0 with three widths and one starting at 5 with a single width.
        for (size_t k = 0; k < cids.size();) {
            widths += QByteArray::number(cids[k].id) + " [";
            size_t next = k;
            do {
                widths += QByteArray::number(cids[next].width) + ' ';
                ++next;
            } while (next < cids.size() && cids[next].id == cids[next - 1].id + 1);
            widths += "] ";
            k = next;
        }
        widths += ']';
        QByteArray cidBody = "<< /Type /Font /Subtype /"
                + QByteArray(font.renumbered ? "CIDFontType2" : "CIDFontType0") + " /BaseFont /"
                + name
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor "
                + QByteArray::number(descriptor) + " 0 R /DW 0 /W " + widths;
        if (cidToGid != 0)
            cidBody += " /CIDToGIDMap " + QByteArray::number(cidToGid) + " 0 R";
        cidBody += " >>";

        QByteArray descriptorBody
                = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
        for (const double value : {m.xMin, m.yMin, m.xMax, m.yMax}) {
            appendShort(descriptorBody, value);
            descriptorBody += ' ';
        }
        descriptorBody += "] /ItalicAngle " + QByteArray::number(m.italicAngle) + " /Ascent ";
        appendShort(descriptorBody, m.ascent);
        descriptorBody += " /Descent ";
        appendShort(descriptorBody, m.descent);
        descriptorBody += " /CapHeight ";
        appendShort(descriptorBody, m.capHeight);
        descriptorBody += " /StemV 80";
        if (file != 0)
            descriptorBody += (font.renumbered ? " /FontFile2 " : " /FontFile3 ")
                    + QByteArray::number(file) + " 0 R";
        descriptorBody += " >>";

        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                          "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<Cid> mapped;
        std::copy_if(cids.begin(), cids.end(), std::back_inserter(mapped),
                     [](const Cid &cid) { return cid.text != 0; });
        // A CMap allows at most 100 entries in a block, so 250 characters make blocks of 100, 100
        // and 50.
        for (size_t k = 0; k < mapped.size(); k += 100) {
            const size_t count = std::min<size_t>(100, mapped.size() - k);
            cmap += QByteArray::number(qulonglong(count)) + " beginbfchar\n";
            for (size_t n = k; n < k + count; ++n) {
                cmap += '<';
                appendHex4(cmap, mapped[n].id);
                cmap += "> <";
                appendHex4(cmap, mapped[n].text);
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

        writeObject(type0,
                    "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                            + " /Encoding /Identity-H /DescendantFonts ["
                            + QByteArray::number(cidFont) + " 0 R] /ToUnicode "
                            + QByteArray::number(toUnicode) + " 0 R >>");
        writeObject(cidFont, cidBody);
        writeObject(descriptor, descriptorBody);
        if (file != 0)
            writeStream(file,
                        font.renumbered ? "/Length1 " + QByteArray::number(subset.program.size())
                                        : QByteArray("/Subtype /OpenType"),
                        subset.program.constData(), size_t(subset.program.size()));
        writeStream(toUnicode, QByteArray(), cmap.constData(), size_t(cmap.size()));
        if (cidToGid != 0)
            writeStream(cidToGid, QByteArray(), glyphMap.constData(), size_t(glyphMap.size()));
        // The name must match the /F and index that writePage puts before Tf.
        resources += " /F" + QByteArray::number(qulonglong(f)) + ' ' + QByteArray::number(type0)
                + " 0 R";
    }
    resources += " >> >>";
    writeObject(ResourcesObject, resources);
}

// Completes and closes the file; call it once, after the last page. A second call finds no file
// and returns false. If it is never called, the destructor closes a file that has no
// cross-reference table.
bool Writer::finish(const QList<QRawFont> &fonts)
{
    if (!m_file)
        return false;
    writeFonts(fonts);
    QByteArray pages = "<< /Type /Pages /Kids [";
    for (const int page : m_pages)
        pages += QByteArray::number(page) + " 0 R ";
    pages += "] /Count " + QByteArray::number(qulonglong(m_pages.size())) + " >>";
    writeObject(PagesObject, pages);
    const QByteArray date = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1();
    writeObject(InfoObject,
                "<< /Title " + textString(m_title) + " /Creator " + textString(m_creator)
                        + " /Producer " + textString(m_creator) + " /CreationDate (D:" + date
                        + "Z) >>");
    // Taken before the table is written, since startxref must point to its first byte.
    const qint64 xref = m_written;
    // The count includes object 0, the head of the free list, which has no place in m_offsets.
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size() + 1))
            + "\n0000000000 65535 f \n";
    for (const qint64 offset : m_offsets) {
        char entry[32];
        // Each entry must be exactly 20 bytes, blank and line end included, because readers
        // compute an entry's place from its number.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                      static_cast<long long>(std::max<qint64>(offset, 0)));
        table += entry;
    }
    table += "trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size() + 1))
            + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    // Closing flushes the last buffered data, so a full disk may show up only here. Clearing the
    // pointer keeps the destructor from closing the file again.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed && !m_failed;
}

} // namespace PdfFloor
