/*
 * Builds a PDF on a device in one forward pass, so bytes already sent are never changed. begin()
 * hands out a Page that collects drawing operators in memory; end() deflates them and sends them
 * with the page object, while images go out the moment they are drawn. Drawing glyphs records in
 * State which glyphs of which fonts are used, and finish() needs that complete before it writes
 * the font subsets. Objects refer to each other by number, so a number can be used before its
 * object is written, and State keeps the offset of each for the closing table. The first failed
 * write makes later ones fail too.
 */
#include "reports/PdfDocument.h"

#include "reports/FontSubset.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {

// Numbers with at most six decimals, no exponent: what content streams need, and fast.
void appendNumber(QByteArray &out, double value)
{
    // The value becomes a whole number of millionths, so the rest is integer work. 595.276 gives
    // 595276000: whole part 595, fraction 276000, and dropping three trailing zeros leaves 276 in
    // three places.
    constexpr qint64 Scale = 1000000;
    qint64 scaled = qint64(std::llround(value * double(Scale)));
    if (scaled < 0) {
        out.append('-');
        scaled = -scaled;
    }
    // Digits come out lowest first and are appended in reverse; the do loop runs at least once, so
    // that 0 still gives a digit.
    char digits[24];
    int n = 0;
    qint64 whole = scaled / Scale;
    qint64 fraction = scaled % Scale;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0)
        out.append(digits[--n]);
    if (fraction != 0) {
        out.append('.');
        int places = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        char decimals[6];
        // Filled from the right, which keeps leading zeros: 0.05 has the fraction 50000, cut to 5
        // in two places, and is written as .05.
        for (int i = places - 1; i >= 0; --i) {
            decimals[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        out.append(decimals, places);
    }
}

// Numbers of nine significant digits, the rest cut off, each followed by a blank: how QPainter's
// PDF output writes them. Positions and transformations are written so, to put glyphs at the
// very coordinates a reader computes for the painter's output.
// Writes the number at `to` (room for 24 characters); returns the end.
char *writePainterNumber(char *to, double value)
{
    // NaN has to be caught here, because it passes the comparisons below unchanged and would reach
    // the cast to an integer.
    if (std::isnan(value)) {
        *to++ = '0';
        *to++ = ' ';
        return to;
    }
    if (value < 0) {
        *to++ = '-';
        value = -value;
    }
    value = std::min(value, 4.0e9); // coordinates are far smaller; the cast must not overflow
    unsigned int whole = static_cast<unsigned int>(value);
    // Nine decimals, cut off by the cast. The product can still round up to a full 1000000000 for
    // a value just below a whole number, which is then carried over.
    int fraction = int((value - double(whole)) * 1000000000);
    if (fraction == 1000000000) {
        ++whole;
        fraction = 0;
    }
    char digits[16];
    int n = 0;
    while (whole) {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    }
    int factor = 100000000;
    // A lone zero before the point does not count as a significant digit, so all nine decimals
    // stay.
    if (n == 0) {
        *to++ = '0';
    } else {
        // Each digit of the whole part takes one decimal away: for 12.3456789012 the fraction
        // 345678901 shrinks to 3456789 and factor to 1000000, which gives 12.3456789. With nine or
        // more whole digits no decimals are left.
        while (n) {
            *to++ = digits[--n];
            factor /= 10;
            fraction /= 10;
        }
    }
    // Trailing zeros are kept here, unlike in appendNumber(): 0.5 is written as 0.500000000.
    if (fraction) {
        *to++ = '.';
        while (factor) {
            *to++ = char('0' + (fraction / factor) % 10);
            factor /= 10;
        }
    }
    *to++ = ' ';
    return to;
}

void appendPainterNumber(QByteArray &out, double value)
{
    char text[24];
    out.append(text, writePainterNumber(text, value) - text);
}

void appendPainterNumbers(QByteArray &out, std::initializer_list<double> values)
{
    for (double value : values)
        appendPainterNumber(out, value);
}

void appendNumbers(QByteArray &out, std::initializer_list<double> values)
{
    for (double value : values) {
        appendNumber(out, value);
        out.append(' ');
    }
}

void appendInt(QByteArray &out, qint64 value)
{
    out.append(QByteArray::number(value));
}

void appendHex4(QByteArray &out, quint32 value)
{
    // Only the low 16 bits are written, as four digits: 57 gives 0039.
    static const char hex[] = "0123456789ABCDEF";
    const char chars[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                           hex[value & 15]};
    out.append(chars, 4);
}

// A text string for the document's information: UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    // Characters beyond the basic plane need no special case: their two surrogates are written one
    // after the other, as UTF-16 has them.
    QByteArray out = "<FEFF";
    for (const QChar ch : text)
        appendHex4(out, ch.unicode());
    out.append('>');
    return out;
}

// A name made of the font's family and style, letters and digits only, as PDF names want it.
QByteArray postScriptName(const QRawFont &font)
{
    QByteArray name;
    const QString full = font.familyName() + font.styleName();
    for (const QChar ch : full) {
        // The test for ASCII comes first because isLetterOrNumber() also accepts letters of other
        // scripts. A name with no ASCII letter or digit ends up as Font.
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            name.append(char(ch.unicode()));
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

} // namespace

// One face used in the document. ids is indexed by the font's own glyph number, while glyphs and
// texts run in parallel and grow together in glyphId(). raw is the font of the first use; the same
// face at other sizes shares this entry.
struct PdfDocument::Font
{
    QRawFont raw;
    // The glyphs of TrueType fonts are numbered in the document in the order of their first use
    // (the subset's numbers follow from its /CIDToGIDMap), those of CFF fonts with the font's own
    // numbers, which their subsets keep.
    bool renumbered = false;
    QList<int> widths; // thousandths of the em, for every glyph of the font
    QList<quint16> ids; // the number in the document of every glyph of the font, 0 when unused
    QList<quint32> glyphs; // the glyphs used, in the order of their first use; .notdef first
    QList<char16_t> texts; // the character each glyph of glyphs stands for, 0 when none
};

// What outlives a single page: the device, the byte count, the object offsets and the fonts and
// images gathered so far.
struct PdfDocument::State
{
    QIODevice &device;
    QString title;
    QString creator;
    // Bytes written since the document began. Offsets are taken from this count and not from the
    // device's position, so the device needs no seeking.
    qint64 written = 0;
    bool failed = false;
    // An offset is -1 from the time the number is handed out until the object is written.
    QList<qint64> offsets; // of objects 1..n, index 0 for object 1
    QList<int> pages; // page objects
    QList<Font> fonts;
    QList<int> images; // image objects, by their numbers in the document
    QHash<QString, int> fontsByFace;
    // The fonts looked up last, with their numbers: a page's texts use a few.
    QList<std::pair<QRawFont, int>> recentFonts;
    // One deflate stream serves the whole document and is reset between uses, which saves setting
    // up its tables for each page.
    z_stream zip{};
    bool zipReady = false;
    QByteArray compressed;
    // The size given to begin(), kept for the page object that end() writes.
    QSizeF pageSize;

    State(QIODevice &device, QString title, QString creator)
        : device(device), title(std::move(title)), creator(std::move(creator))
    { }
    ~State()
    {
        if (zipReady)
            deflateEnd(&zip);
    }

    // The data deflated at a fast level.
    const QByteArray &deflated(const QByteArray &data)
    {
        // When zlib cannot start, the data itself is returned and the next call tries again. The
        // caller tells the two cases apart by the address of the result, which otherwise is the
        // shared buffer and holds good until the next call.
        if (!zipReady) {
            zipReady = deflateInit(&zip, 1) == Z_OK;
            if (!zipReady)
                return data;
        } else {
            deflateReset(&zip);
        }
        // deflateBound() gives the largest size the result can have, so a single deflate() call
        // with Z_FINISH is enough.
        compressed.resize(qsizetype(deflateBound(&zip, uLong(data.size()))));
        zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        zip.avail_in = uInt(data.size());
        zip.next_out = reinterpret_cast<Bytef *>(compressed.data());
        zip.avail_out = uInt(compressed.size());
        if (deflate(&zip, Z_FINISH) != Z_STREAM_END)
            return data;
        compressed.resize(qsizetype(zip.total_out));
        return compressed;
    }
};

// Objects 1 to 4 are the catalog, the page tree, the resources every page shares and the
// document's information; they are written last but for the catalog.
namespace {
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
constexpr int ResourcesObject = 3;
constexpr int InfoObject = 4;
} // namespace

PdfDocument::PdfDocument(QIODevice &device, QString title, QString creator)
    : d(std::make_unique<State>(device, std::move(title), std::move(creator)))
{
    // Reserves the four fixed numbers, so that newObject() starts at 5.
    d->offsets.resize(InfoObject, -1);
    // The second line is a comment of bytes above 127, which tells programs that the file is
    // binary. The two lines take 15 bytes, so the catalog lies at offset 15.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The catalog can go out at once because its text is fixed: it merely points to object 2,
    // which finish() writes.
    writeObject(CatalogObject, "<< /Type /Catalog /Pages 2 0 R >>");
}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::failed() const
{
    return d->failed;
}

int PdfDocument::pageCount() const
{
    return int(d->pages.size());
}

bool PdfDocument::write(const QByteArray &data)
{
    if (d->failed)
        return false;
    // A short write counts as a failure as well, since the offsets after it would no longer be
    // right.
    if (d->device.write(data) != data.size()) {
        d->failed = true;
        return false;
    }
    d->written += data.size();
    return true;
}

int PdfDocument::newObject()
{
    // The number is the new size of the list, so object n has its offset at index n - 1.
    d->offsets << -1;
    return int(d->offsets.size());
}

bool PdfDocument::writeObject(int number, const QByteArray &body)
{
    // Taken before the write, because the offset must point at the object's number.
    d->offsets[number - 1] = d->written;
    QByteArray out;
    appendInt(out, number);
    out.append(" 0 obj\n");
    out.append(body);
    out.append("\nendobj\n");
    return write(out);
}

bool PdfDocument::writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                              bool deflate)
{
    // Both branches are references to a QByteArray, so nothing is copied and comparing addresses
    // shows whether the data was deflated. The filter must be named only in that case. Compressing
    // first also makes /Length known before the stream starts.
    const QByteArray &body = deflate ? d->deflated(data) : data;
    const bool deflated = &body != &data;
    d->offsets[number - 1] = d->written;
    QByteArray out;
    appendInt(out, number);
    out.append(" 0 obj\n<< ");
    out.append(dictionary);
    if (deflated)
        out.append(" /Filter /FlateDecode");
    out.append(" /Length ");
    appendInt(out, body.size());
    out.append(" >>\nstream\n");
    return write(out) && write(body) && write("\nendstream\nendobj\n");
}

PdfDocument::Page &PdfDocument::begin(const QSizeF &sizePoints, double unitsPerInch)
{
    constexpr double Resolution = 1200.0;
    // Replaces a page that was begun and not ended, whose content is then lost. The reference
    // returned is valid until end() or the next begin(). With 96 units to the inch the scale is
    // 1200 / 96 = 12.5.
    m_page.reset(new Page(
            *this, QTransform::fromScale(Resolution / unitsPerInch, Resolution / unitsPerInch)));
    d->pageSize = sizePoints;
    QByteArray &c = m_page->m_content;
    c.reserve(64 * 1024);
    // The device space: 1200 dpi from the top-left corner, y downwards; then the page's units.
    appendPainterNumbers(c, {72.0 / Resolution, 0, 0, -72.0 / Resolution, 0, sizePoints.height()});
    // The q saves the bare device space; setTransform() goes back to it with Q, and end() closes
    // the last one. On a page 842 points high, a point 96 units down at 96 units to the inch is
    // 1200 device units down, at 842 - 72 = 770 points from the bottom.
    c.append("cm\nq\n");
    const QTransform &unit = m_page->m_unit;
    appendPainterNumbers(c, {unit.m11(), unit.m12(), unit.m21(), unit.m22(), unit.dx(), unit.dy()});
    c.append("cm\n");
    return *m_page;
}

bool PdfDocument::end()
{
    // Nothing is open, for example when finish() follows an end(), so there is only the state of
    // the device to report.
    if (!m_page)
        return !d->failed;
    m_page->endText();
    m_page->m_content.append("Q\n");
    const int content = newObject();
    // Written before the page object, which refers to it, and before the reset, which frees the
    // content.
    const bool written = writeStream(content, QByteArray(), m_page->m_content, true);
    m_page.reset();
    const int page = newObject();
    QByteArray body = "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ";
    appendNumbers(body, {d->pageSize.width(), d->pageSize.height()});
    body.append("] /Contents ");
    appendInt(body, content);
    body.append(" 0 R >>");
    d->pages << page;
    return written && writeObject(page, body);
}

int PdfDocument::fontIndex(const QRawFont &font)
{
    // A short list searched by the fonts themselves spares building the face key for each run of
    // glyphs.
    for (const auto &[raw, index] : std::as_const(d->recentFonts)) {
        if (raw == font)
            return index;
    }
    // The pixel size is left out of the key, so that one face in several sizes is embedded once.
    const QString face = font.familyName() + u'/' + font.styleName() + u'/'
            + QString::number(font.weight()) + u'/' + QString::number(int(font.style()));
    // -2 means a face not met before, while -1 is a remembered answer: the face cannot be embedded
    // and its tables need not be read again.
    int index = d->fontsByFace.value(face, -2);
    if (index == -2) {
        Font entry;
        entry.raw = font;
        entry.widths = FontSubset::advanceWidths(font);
        entry.renumbered = !font.fontTable("glyf").isEmpty();
        const bool outlines = entry.renumbered || !font.fontTable("CFF ").isEmpty();
        index = -1;
        // Glyph numbers are written as two bytes, hence the limit on the number of glyphs.
        if (!entry.widths.isEmpty() && outlines && entry.widths.size() <= 0xFFFF) {
            entry.ids.resize(entry.widths.size(), 0);
            // The entry for .notdef takes number 0, so the first glyph used in a renumbered font
            // gets 1, and 0 in ids can mean unused.
            entry.glyphs << 0;
            entry.texts << 0;
            index = int(d->fonts.size());
            d->fonts << entry;
        }
        d->fontsByFace.insert(face, index);
    }
    // Holds eight fonts at most; the one added first leaves first. Faces that cannot be embedded
    // are listed too, with -1.
    if (d->recentFonts.size() >= 8)
        d->recentFonts.removeFirst();
    d->recentFonts << std::pair{font, index};
    return index;
}

quint32 PdfDocument::glyphId(int font, quint32 glyph, QChar text)
{
    Font &f = d->fonts[font];
    // .notdef and numbers outside the font share the number 0.
    if (glyph == 0 || glyph >= quint32(f.ids.size()))
        return 0;
    quint16 &id = f.ids[glyph];
    if (id == 0) {
        // If glyph 57 is the first one used, it becomes 1 in a TrueType font and stays 57 in a CFF
        // font. The character is recorded on this first use and later calls leave it as it is.
        id = f.renumbered ? quint16(f.glyphs.size()) : quint16(glyph);
        f.glyphs << glyph;
        f.texts << text.unicode();
    }
    return id;
}

void PdfDocument::Page::endText()
{
    // Path, image and graphics state operators do not belong inside a text object, so the methods
    // that write them call this first.
    if (!m_inText)
        return;
    m_content.append("ET\n");
    m_inText = false;
}

void PdfDocument::Page::strokeLine(const QLineF &line, double width, Qt::PenCapStyle cap)
{
    endText();
    // Width and cap are written when they differ from those set last. This relies on
    // setTransform() forgetting them whenever it restores the graphics state.
    if (width != m_lineWidth || cap != m_cap) {
        appendPainterNumber(m_content, width);
        m_content.append(cap == Qt::SquareCap          ? "w 2 J 2 j\n"
                                 : cap == Qt::RoundCap ? "w 1 J 2 j\n"
                                                       : "w 0 J 2 j\n");
        m_lineWidth = width;
        m_cap = cap;
    }
    appendPainterNumbers(m_content, {line.x1(), line.y1()});
    m_content.append("m ");
    appendPainterNumbers(m_content, {line.x2(), line.y2()});
    m_content.append("l S\n");
}

void PdfDocument::Page::drawImage(const QImage &image, const QRectF &rect)
{
    if (image.isNull() || rect.isEmpty())
        return;
    endText();
    // The image object goes to the device now, while the page's content is still held in memory,
    // so the two do not mix.
    const int index = m_document.imageIndex(image);
    if (index < 0)
        return;
    // The image's unit square, its first row at the top of the rectangle.
    m_content.append("q ");
    // For a rectangle at 10, 20 of 30 by 40 the matrix is 30 0 0 -40 10 60: the square's top left
    // corner 0, 1 lands on 10, 20 and its origin on 10, 60.
    appendPainterNumbers(m_content,
                         {rect.width(), 0, 0, -rect.height(), rect.left(), rect.bottom()});
    m_content.append("cm /Im");
    appendInt(m_content, index);
    m_content.append(" Do Q\n");
}

int PdfDocument::imageIndex(const QImage &image)
{
    // Painting onto white flattens transparency, as the image object is written without a mask.
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    }
    const int width = rgb.width();
    QByteArray samples;
    samples.reserve(qsizetype(width) * rgb.height() * 3);
    // Copied row by row because QImage pads its lines to four bytes: a row 5 pixels wide has 15
    // bytes of samples in 16.
    for (int y = 0; y < rgb.height(); ++y)
        samples.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), width * 3);
    const int number = newObject();
    QByteArray dictionary = "/Type /XObject /Subtype /Image /Width ";
    appendInt(dictionary, width);
    dictionary.append(" /Height ");
    appendInt(dictionary, rgb.height());
    dictionary.append(" /ColorSpace /DeviceRGB /BitsPerComponent 8");
    if (!writeStream(number, dictionary, samples, true))
        return -1;
    // The index returned is the place in this list and makes the name /Im0, /Im1 and so on;
    // writeFonts() builds the same names. An image drawn twice is written twice.
    d->images << number;
    return int(d->images.size()) - 1;
}

void PdfDocument::Page::setTransform(const QTransform &t, const QRectF &clip)
{
    endText();
    // Q drops the former transformation and clip together and q saves the device space again, so
    // transformations replace one another and do not add up.
    m_content.append("Q q\n");
    if (!clip.isEmpty()) {
        // The clip is written before the new matrix, while device space is in force, so it is
        // mapped there by hand: at 12.5 device units to the unit, 10, 20, 100 by 30 becomes 125
        // 250 1250 375.
        const QRectF r = m_unit.mapRect(clip);
        appendNumbers(m_content, {r.x(), r.y(), r.width(), r.height()});
        m_content.append("re W n\n");
    }
    appendPainterNumbers(m_content, {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
    m_content.append("cm\n");
    m_transformed = true;
    // The graphics state is the page's again; what was set since is forgotten.
    m_lineWidth = -1.0;
    m_cap = Qt::MPenCapStyle;
}

void PdfDocument::Page::resetTransform()
{
    if (m_transformed)
        setTransform(m_unit);
    // Cleared after the call, since setTransform() sets it.
    m_transformed = false;
}

void PdfDocument::Page::drawGlyphs(const QRawFont &font, const QList<quint32> &glyphs,
                                   const QList<QPointF> &positions, const QString &text)
{
    if (glyphs.isEmpty())
        return;
    const int index = m_document.fontIndex(font);
    const double size = font.pixelSize();
    if (index < 0) {
        // No font program to embed: the outlines, filled.
        endText();
        QPainterPath path;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs.at(i)).translated(positions.at(i)));
        // QPainterPath keeps a curve as three elements, the first control point marked as the
        // curve and followed by the second one and the end point, so two more are consumed here.
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                appendNumbers(m_content, {e.x, e.y});
                m_content.append("m\n");
            } else if (e.isLineTo()) {
                appendNumbers(m_content, {e.x, e.y});
                m_content.append("l\n");
            } else if (e.isCurveTo()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                appendNumbers(m_content, {e.x, e.y, c2.x, c2.y, end.x, end.y});
                m_content.append("c\n");
                i += 2;
            }
        }
        m_content.append(path.fillRule() == Qt::WindingFill ? "f\n" : "f*\n");
        return;
    }
    // Characters can be matched to glyphs only one to one; with differing lengths the glyphs are
    // recorded without text.
    const bool withText = text.size() == glyphs.size();
    // A new text object starts at its own origin, so m_last goes back to zero with it. Runs of the
    // same font and size carry on in the open one.
    if (!m_inText || index != m_font || size != m_fontSize) {
        endText();
        m_content.append("BT\n/F");
        appendInt(m_content, index);
        m_content.append(' ');
        appendPainterNumber(m_content, size);
        // The negative scale turns the glyphs upright on a page whose y runs downwards. It also
        // turns the moves around, which is why the y distance below is taken as last minus
        // current.
        m_content.append("Tf 1 0 0 -1 0 0 Tm\n");
        m_inText = true;
        m_font = index;
        m_fontSize = size;
        m_last = QPointF();
    }
    // Each glyph moved to from the one before it, the text matrix turned upright.
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF &p = positions.at(i);
        // Cut to 1/64: 10.02 becomes 641 / 64 = 10.015625. Such steps need at most six decimals,
        // so a distance with up to three whole digits is written exactly and no error builds up
        // along the line.
        const QPointF at(std::trunc(p.x() * 64.0) / 64.0, std::trunc(p.y() * 64.0) / 64.0);
        const quint32 id
                = m_document.glyphId(index, glyphs.at(i), withText ? text.at(i) : QChar(0));
        // Room for two numbers of at most 24 characters and the 13 that follow them.
        char line[80];
        // Td moves from the start of the previous move and not from where the last glyph ended, so
        // the widths in the font have no influence on the placing.
        char *to = writePainterNumber(line, at.x() - m_last.x());
        to = writePainterNumber(to, m_last.y() - at.y());
        for (const char ch : {'T', 'd', ' ', '<', hex[(id >> 12) & 15], hex[(id >> 8) & 15],
                              hex[(id >> 4) & 15], hex[id & 15], '>', ' ', 'T', 'j', '\n'})
            *to++ = ch;
        m_content.append(line, to - line);
        m_last = at;
    }
}

bool PdfDocument::writeFonts()
{
    static const char *const Tags[] = {"AAAAAA", "BAAAAA", "CAAAAA", "DAAAAA", "EAAAAA"};
    QByteArray resources = d->images.isEmpty() ? "<< /ProcSet [/PDF /Text] /Font <<"
                                               : "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    for (qsizetype f = 0; f < d->fonts.size(); ++f) {
        const Font &font = d->fonts.at(f);
        // Needs the complete glyph list, so no page may be drawn after this.
        const FontSubset::Subset subset = FontSubset::subset(font.raw, font.glyphs);
        const bool trueType = font.renumbered;
        // The glyphs by their numbers in the document, with their widths and texts.
        struct Cid
        {
            quint32 id;
            int width;
            char16_t text;
        };
        QList<Cid> cids;
        for (qsizetype k = 0; k < font.glyphs.size(); ++k) {
            const quint32 glyph = font.glyphs.at(k);
            // The place in glyphs is the very number glyphId() gave to a glyph of a renumbered
            // font.
            cids << Cid{trueType ? quint32(k) : glyph, font.widths.value(glyph), font.texts.at(k)};
        }
        // Glyphs of CFF fonts stand in the order of first use; sorting brings neighbouring numbers
        // together for the width runs below.
        std::sort(cids.begin(), cids.end(), [](const Cid &a, const Cid &b) { return a.id < b.id; });
        // The subset's number of each document number, two bytes each, for a TrueType program.
        QByteArray glyphMap;
        if (trueType && !subset.program.isEmpty()) {
            glyphMap.reserve(subset.ids.size() * 2);
            for (const quint32 id : subset.ids) {
                // High byte first, at twice the document's glyph number.
                glyphMap.append(char(id >> 8));
                glyphMap.append(char(id));
            }
        }
        const FontSubset::Metrics m = FontSubset::metrics(font.raw);
        QByteArray name
                = f < 5 ? QByteArray(Tags[f]) : QByteArray::number(f).rightJustified(6, 'A');
        name += '+' + postScriptName(font.raw);

        // The numbers are taken before the bodies are put together, as these refer to one another.
        // 0 is no valid object number here and marks a part that is left out.
        const int type0 = newObject();
        const int cidFont = newObject();
        const int descriptor = newObject();
        // A font the subsetter cannot cut is not embedded: the reader takes one of its own.
        const int file = subset.program.isEmpty() ? 0 : newObject();
        const int toUnicode = newObject();
        const int cidToGid = glyphMap.isEmpty() ? 0 : newObject();

        QByteArray type0Body = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                + " /Encoding /Identity-H /DescendantFonts [";
        appendInt(type0Body, cidFont);
        type0Body.append(" 0 R] /ToUnicode ");
        appendInt(type0Body, toUnicode);
        type0Body.append(" 0 R >>");

        QByteArray widths = "[";
        // Consecutive numbers share one list of widths: glyphs 0, 1, 2 and 7 of widths 500, 600,
        // 600 and 250 give [0 [500 600 600 ] 7 [250 ] ].
        for (qsizetype k = 0; k < cids.size();) {
            appendInt(widths, cids.at(k).id);
            widths.append(" [");
            qsizetype next = k;
            do {
                appendInt(widths, cids.at(next).width);
                widths.append(' ');
                ++next;
            } while (next < cids.size() && cids.at(next).id == cids.at(next - 1).id + 1);
            widths.append("] ");
            k = next;
        }
        widths.append(']');
        QByteArray cidBody = "<< /Type /Font /Subtype /"
                + QByteArray(trueType ? "CIDFontType2" : "CIDFontType0") + " /BaseFont /" + name
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor ";
        appendInt(cidBody, descriptor);
        cidBody.append(" 0 R /DW 0 /W ");
        cidBody.append(widths);
        if (cidToGid != 0) {
            cidBody.append(" /CIDToGIDMap ");
            appendInt(cidBody, cidToGid);
            cidBody.append(" 0 R");
        }
        cidBody.append(" >>");

        QByteArray descriptorBody
                = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
        appendNumbers(descriptorBody, {m.xMin, m.yMin, m.xMax, m.yMax});
        descriptorBody.append("] /ItalicAngle ");
        appendInt(descriptorBody, m.italicAngle);
        descriptorBody.append(" /Ascent ");
        appendNumber(descriptorBody, m.ascent);
        descriptorBody.append(" /Descent ");
        appendNumber(descriptorBody, m.descent);
        descriptorBody.append(" /CapHeight ");
        appendNumber(descriptorBody, m.capHeight);
        descriptorBody.append(" /StemV 80");
        if (file != 0) {
            descriptorBody.append(trueType ? " /FontFile2 " : " /FontFile3 ");
            appendInt(descriptorBody, file);
            descriptorBody.append(" 0 R");
        }
        descriptorBody.append(" >>");

        QByteArray cmap
                = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                  "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                  "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                  "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        QList<Cid> mapped;
        for (const Cid &cid : std::as_const(cids)) {
            // Glyphs without a known character are left out of the map, .notdef among them.
            if (cid.text != 0)
                mapped << cid;
        }
        // A CMap block may hold no more than 100 entries, so 250 characters make blocks of 100,
        // 100 and 50.
        for (qsizetype k = 0; k < mapped.size(); k += 100) {
            const qsizetype count = std::min<qsizetype>(100, mapped.size() - k);
            appendInt(cmap, count);
            cmap.append(" beginbfchar\n");
            for (qsizetype n = k; n < k + count; ++n) {
                cmap.append('<');
                appendHex4(cmap, mapped.at(n).id);
                cmap.append("> <");
                appendHex4(cmap, mapped.at(n).text);
                cmap.append(">\n");
            }
            cmap.append("endbfchar\n");
        }
        cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");

        QByteArray fileDictionary;
        if (trueType) {
            fileDictionary = "/Length1 ";
            // The length before deflating; writeStream() adds the length as stored under /Length.
            appendInt(fileDictionary, subset.program.size());
        } else {
            fileDictionary = "/Subtype /OpenType";
        }
        if (!writeObject(type0, type0Body) || !writeObject(cidFont, cidBody)
            || !writeObject(descriptor, descriptorBody)
            || (file != 0 && !writeStream(file, fileDictionary, subset.program, true))
            || !writeStream(toUnicode, QByteArray(), cmap, true)
            || (cidToGid != 0 && !writeStream(cidToGid, QByteArray(), glyphMap, true)))
            return false;
        resources.append(" /F");
        // The same index drawGlyphs() wrote after /F in the pages.
        appendInt(resources, f);
        resources.append(' ');
        appendInt(resources, type0);
        resources.append(" 0 R");
    }
    resources.append(" >>");
    if (!d->images.isEmpty()) {
        resources.append(" /XObject <<");
        for (qsizetype i = 0; i < d->images.size(); ++i) {
            resources.append(" /Im");
            appendInt(resources, i);
            resources.append(' ');
            appendInt(resources, d->images.at(i));
            resources.append(" 0 R");
        }
        resources.append(" >>");
    }
    resources.append(" >>");
    // Each page already written points to this fixed number, so one dictionary serves them all.
    return writeObject(ResourcesObject, resources);
}

bool PdfDocument::finish()
{
    // Completes a page still open, so that its glyphs and its object are in the lists used below.
    if (!end())
        return false;
    if (d->pages.isEmpty()) {
        // A document must have a page: a blank A4 one.
        begin(QSizeF(595, 842), 72.0);
        if (!end())
            return false;
    }
    if (!writeFonts())
        return false;
    QByteArray pages = "<< /Type /Pages /Kids [";
    for (const int page : std::as_const(d->pages)) {
        appendInt(pages, page);
        pages.append(" 0 R ");
    }
    pages.append("] /Count ");
    appendInt(pages, d->pages.size());
    pages.append(" >>");
    const QByteArray date = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1();
    const QByteArray info = "<< /Title " + textString(d->title) + " /Creator "
            + textString(d->creator) + " /Producer " + textString(d->creator)
            + " /CreationDate (D:" + date + "Z) >>";
    if (!writeObject(PagesObject, pages) || !writeObject(InfoObject, info))
        return false;

    // Taken before the table is written, because startxref must give the place where the table
    // begins.
    const qint64 xref = d->written;
    QByteArray table = "xref\n0 ";
    // One more than the objects, for entry 0, the head of the list of free numbers.
    appendInt(table, d->offsets.size() + 1);
    table.append("\n0000000000 65535 f \n");
    for (const qint64 offset : std::as_const(d->offsets)) {
        // Entries must be exactly 20 bytes, as readers find them by calculation: ten digits, then
        // ten more characters including the blank before the line feed. The catalog's is
        // 0000000015 00000 n.
        table.append(QByteArray::number(std::max<qint64>(offset, 0)).rightJustified(10, '0'));
        table.append(" 00000 n \n");
    }
    table.append("trailer\n<< /Size ");
    appendInt(table, d->offsets.size() + 1);
    table.append(" /Root 1 0 R /Info 4 0 R >>\nstartxref\n");
    appendInt(table, xref);
    table.append("\n%%EOF\n");
    return write(table);
}
