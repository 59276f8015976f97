/*
 * Reads printed reports back so that tests can check them: prepared pages directly, PDF files
 * through the poppler command line tools or from their raw bytes, and RTF documents through a
 * small parser. The readers return plain structs whose error text is empty on success, so a caller
 * looks at error before it trusts the rest; renderPdfPage gives a null image and sets *error
 * instead. The RTF reader is a state machine: a stack of groups decides which part and section
 * text goes to, and headers and footers are handed down between sections only once the whole
 * document is read. The remaining functions compare: texts without blanks, two page images pixel
 * by pixel, and a dump with a stored reference.
 */
#include "ReportReadBack.h"

#include "reports/TextLayout.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

QString withoutBlanks(QString text)
{
    // The no-break space (0xa0) goes too, so a text that uses it compares equal to one with a
    // plain space or a line break at the same place.
    return text.remove(u' ').remove(u'\n').remove(u'\t').remove(QChar(0xa0));
}

// Lays each text out again with TextLayouter and compares the result with the text asked for. The
// first three checks exclude one another, from lost lines to lost characters, while the band check
// runs on its own, so one object can give two lines. Empty texts and objects that are not text are
// skipped.
QStringList cutOffTexts(const PreparedPages &pages)
{
    QStringList found;
    TextLayouter layouter;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages.at(p);
        for (const PreparedObject &object : page.objects) {
            if (object.kind != PreparedObject::Kind::Text || object.text.isEmpty())
                continue;
            // The three strings go into one arg() call, which fills their places in a single pass;
            // in separate calls a "%1" inside a report's text would be taken for a place to fill.
            // The details are joined on with + later for the same reason.
            const QString where = QStringLiteral("page %1, %2/%3 \"%4\": ")
                                          .arg(p + 1)
                                          .arg(object.band, object.name, object.text);
            const TextLayouter::Result layout = layouter.layout(object);
            if (layout.lines.size() != layout.totalLines)
                found << where
                                + QStringLiteral("%1 of %2 lines")
                                          .arg(layout.lines.size())
                                          .arg(layout.totalLines);
            else if (layout.overflows)
                found << where + QStringLiteral("runs past its cell");
            else if (withoutBlanks(layouter.visibleText(object)) != withoutBlanks(object.text))
                found << where + QStringLiteral("shows \"%1\"").arg(layouter.visibleText(object));
            // An object printed outside the bands has no band to lie in, so the position check
            // does not apply to it.
            if (!object.inBand)
                continue;
            // A page can hold several bands of one name, and the object names only the band, so it
            // is enough that one of them encloses it. The 0.01 added on each side absorbs
            // rounding: an object ending at 100.005 still lies in a band ending at 100.
            bool inside = false;
            for (const PreparedBand &band : page.bands) {
                if (band.name == object.band
                    && band.rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(object.rect))
                    inside = true;
            }
            if (!inside)
                found << where + QStringLiteral("outside its band");
        }
    }
    return found;
}

PdfText readPdf(const QString &fileName)
{
    PdfText result;
    QProcess process;
    // The final "-" sends the text to standard output, so no temporary file is needed.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   fileName, QStringLiteral("-")});
    // waitForFinished gives false both when the program could not be started and when it runs
    // longer than 60 seconds. The message therefore joins the program's own error output, empty if
    // it never ran, with QProcess's reason.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        result.error = QStringLiteral("pdftotext failed: ")
                + QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return result;
    }
    // Every page ends with a form feed.
    result.pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    // Two pages come as "a\fb\f", which splits into "a", "b" and an empty rest. Just one entry is
    // dropped, so a last page without text still counts as a page.
    if (!result.pages.isEmpty() && result.pages.last().trimmed().isEmpty())
        result.pages.removeLast();
    return result;
}

PdfWords readPdfWords(const QString &fileName)
{
    PdfWords result;
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        result.error = QStringLiteral("pdftotext failed: ")
                + QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return result;
    }
    QXmlStreamReader xml(process.readAllStandardOutput());
    // Each page element raises the number before its words are read, so starting at -1 makes the
    // first page 0.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            // The attributes are taken before readElementText, which moves the reader on to the
            // word's end tag, where they are no longer available.
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(a.value(QStringLiteral("xMin")).toDouble(),
                                      a.value(QStringLiteral("yMin")).toDouble()),
                              QPointF(a.value(QStringLiteral("xMax")).toDouble(),
                                      a.value(QStringLiteral("yMax")).toDouble()));
            word.text = xml.readElementText();
            result.words << word;
        }
    }
    // Malformed output ends the loop as well, since atEnd is true after an error. The words read
    // up to that point stay in the result beside the error.
    if (xml.hasError())
        result.error = QStringLiteral("pdftotext -bbox: ") + xml.errorString();
    return result;
}

QImage renderPdfPage(const QString &fileName, int page, int dpi, QString *error)
{
    QProcess process;
    // pdftoppm counts pages from 1, so page 0 is asked for as 1; the same number as first and last
    // page limits the drawing to that page. With no output name given, the PNG comes on standard
    // output.
    const QString number = QString::number(page + 1);
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number,
                   QStringLiteral("-l"), number, QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), fileName});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm failed: ")
                + QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return {};
    }
    QImage image;
    if (!image.loadFromData(process.readAllStandardOutput(), "PNG")) {
        *error = QStringLiteral("pdftoppm gave no PNG");
        return {};
    }
    // One fixed pixel format, whatever kind of PNG came, gives callers the same layout for each
    // drawing.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Counts in both directions, so ink missing from either drawing shows. A pixel inked in both adds
// 2 to inked. For example, single dots at x = 10 and x = 11 of one row give 0 differing of 2,
// while dots at x = 10 and x = 12 give 2 of 2.
InkDifference inkDifference(const QImage &a, const QImage &b)
{
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    const auto inked
            = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Looks at the pixel and its eight neighbours. The bounds are those of the overlap, so a pixel
    // at the edge has fewer neighbours and no image is read outside its own size.
    const auto near = [&](const QImage &image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && inked(image, nx, ny))
                    return true;
            }
        }
        return false;
    };
    InkDifference result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inA = inked(a, x, y);
            const bool inB = inked(b, x, y);
            result.inked += int(inA) + int(inB);
            if ((inA && !near(b, x, y)) || (inB && !near(a, x, y)))
                ++result.differing;
        }
    }
    return result;
}

namespace {

// A PDF transform [a b c d e f]; points are row vectors, so `m * n` applies m first.
struct PdfMatrix
{
    // The defaults are the identity, so PdfMatrix{} means no transform.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    PdfMatrix operator*(const PdfMatrix &n) const
    {
        return PdfMatrix{a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                         c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    // How much the transform stretches a vertical line: a text's height.
    double verticalScale() const { return std::hypot(c, d); }
};

// The data of object `number`'s stream, decompressed.
QByteArray objectStream(const QByteArray &pdf, int number, QString *error)
{
    // The line break in front keeps object 12 from being found inside "112 0 obj".
    const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj";
    qsizetype at = pdf.indexOf(head);
    if (at < 0) {
        *error = QStringLiteral("no object %1").arg(number);
        return {};
    }
    const qsizetype streamAt = pdf.indexOf("stream", at);
    // An object without a stream would otherwise be given the stream of a later object: if
    // "endobj" comes before the next "stream", that stream belongs to someone else.
    const qsizetype objectEnd = pdf.indexOf("endobj", at);
    if (streamAt < 0 || (objectEnd >= 0 && objectEnd < streamAt)) {
        *error = QStringLiteral("object %1 has no stream").arg(number);
        return {};
    }
    const QByteArray dictionary = pdf.mid(at, streamAt - at);
    // Skips the six letters of "stream" and the line break after them, which is not part of the
    // data; one byte too many or too few would spoil the decompression.
    qsizetype start = streamAt + 6;
    if (pdf.mid(start, 2) == "\r\n")
        start += 2;
    else if (pdf.at(start) == '\n' || pdf.at(start) == '\r')
        start += 1;
    // The end is searched for rather than computed from the dictionary's /Length, which may be a
    // reference to another object. For uncompressed data the line break before "endstream" stays
    // in, and counts as a blank in page contents.
    const qsizetype end = pdf.indexOf("endstream", start);
    if (end < 0) {
        *error = QStringLiteral("object %1: stream not ended").arg(number);
        return {};
    }
    QByteArray data = pdf.mid(start, end - start);
    if (!dictionary.contains("/FlateDecode"))
        return data;
    // qUncompress wants the expected size first; it grows the buffer when that is too small.
    QByteArray sized(4, '\0');
    sized += data;
    const QByteArray plain = qUncompress(sized);
    // qUncompress returns an empty array on failure, so a stream that decompresses to nothing is
    // reported as an error too.
    if (plain.isEmpty())
        *error = QStringLiteral("object %1: stream does not decompress").arg(number);
    return plain;
}

// Walks one content stream: the transforms (q, Q, cm), the text matrix (BT, Tm) and the font
// size (Tf); a text object's size is taken at its first text shown.
void readContentSizes(const QByteArray &content, QList<double> &sizes)
{
    // Transforms saved by q and taken back by Q, the innermost last.
    QList<PdfMatrix> saved;
    PdfMatrix ctm;
    PdfMatrix tm;
    double fontSize = 0;
    bool inText = false;
    // Set by the first text shown after BT, so that later ones in the same text object add no
    // further size.
    bool shown = false;
    QList<double> operands;
    // Takes the last six numbers before the operator, in the order a to f. With fewer than six it
    // gives the identity, so an incomplete operator does not read outside the list.
    const auto matrixOperand = [&operands] {
        const qsizetype n = operands.size();
        if (n < 6)
            return PdfMatrix{};
        return PdfMatrix{operands[n - 6], operands[n - 5], operands[n - 4],
                         operands[n - 3], operands[n - 2], operands[n - 1]};
    };
    const auto isDelimiter = [](char c) {
        return std::isspace(uchar(c)) || c == '(' || c == ')' || c == '<' || c == '>' || c == '['
                || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
    };
    qsizetype i = 0;
    const qsizetype size = content.size();
    while (i < size) {
        const char c = content.at(i);
        if (std::isspace(uchar(c)) || c == '[' || c == ']') {
            ++i;
        } else if (c == '%') {
            while (i < size && content.at(i) != '\n' && content.at(i) != '\r')
                ++i;
        } else if (c == '(') {
            // Strings are skipped so that letters inside them are not read as operators. Brackets
            // nest: in "(a(b)c)" the depth goes 1, 2, 1, 0 and the string ends at the last one. A
            // backslash skips the character after it, so "\)" does not close the string.
            int depth = 0;
            for (; i < size; ++i) {
                if (content.at(i) == '\\') {
                    ++i;
                } else if (content.at(i) == '(') {
                    ++depth;
                } else if (content.at(i) == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (c == '<' && content.mid(i, 2) != "<<") {
            i = content.indexOf('>', i);
            i = i < 0 ? size : i + 1;
        } else if (c == '<' || c == '>') {
            i += 2; // a dictionary's brackets
        } else if (c == '/') {
            ++i;
            while (i < size && !isDelimiter(content.at(i)))
                ++i;
        } else {
            const qsizetype from = i;
            while (i < size && !isDelimiter(content.at(i)))
                ++i;
            const QByteArray token = content.mid(from, i - from);
            bool isNumber = false;
            // Operands come before their operator in PDF, so numbers gather here until a word that
            // is not a number uses them. Those inside a TJ array gather too and are cleared with
            // it.
            const double value = token.toDouble(&isNumber);
            if (isNumber) {
                operands << value;
                continue;
            }
            if (token == "q") {
                saved << ctm;
            } else if (token == "Q") {
                // A Q without its q leaves the transform as it is.
                if (!saved.isEmpty())
                    ctm = saved.takeLast();
            } else if (token == "cm") {
                // The new transform goes on the left, because it applies to points before those
                // already in effect.
                ctm = matrixOperand() * ctm;
            } else if (token == "BT") {
                inText = true;
                shown = false;
                tm = PdfMatrix{};
            } else if (token == "ET") {
                inText = false;
            } else if (token == "Tm") {
                tm = matrixOperand();
            } else if (token == "Tf" && !operands.isEmpty()) {
                fontSize = operands.last();
            } else if (inText && !shown
                       && (token == "Tj" || token == "TJ" || token == "'" || token == "\"")) {
                // Example: a font size of 50 under the text matrix 1 0 0 -1 0 0 and the page
                // transform 0.24 0 0 -0.24 0 0 gives a vertical scale of 0.24, so 12 points as
                // printed. The two flips cancel, and hypot would ignore the sign anyway.
                sizes << fontSize * (tm * ctm).verticalScale();
                shown = true;
            }
            // Also reached by operators that are not handled above, so their numbers do not leak
            // into the next one. Moves such as Td need no handling, since shifting a text does not
            // change its size.
            operands.clear();
        }
    }
}

} // namespace

// Stops at the first stream that cannot be read, keeping the sizes found before it.
PdfFontSizes readPdfFontSizes(const QString &fileName)
{
    PdfFontSizes result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray pdf = file.readAll();
    // Every page's content: "/Contents N 0 R" in its page object.
    static const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+)\\s+0\\s+R"));
    // Latin-1 maps each byte to one character, so compressed data elsewhere in the file passes
    // through the search without decoding errors.
    QRegularExpressionMatchIterator it = contents.globalMatch(QString::fromLatin1(pdf));
    if (!it.hasNext())
        result.error = QStringLiteral("no page contents");
    while (it.hasNext()) {
        const int number = it.next().captured(1).toInt();
        const QByteArray content = objectStream(pdf, number, &result.error);
        if (!result.error.isEmpty())
            return result;
        readContentSizes(content, result.sizes);
    }
    return result;
}

QString RtfDocument::Section::all() const
{
    return header + u'\n' + body + u'\n' + footer;
}

QString RtfDocument::Section::allWithHidden() const
{
    return headerWithHidden + u'\n' + bodyWithHidden + u'\n' + footerWithHidden;
}

QString RtfDocument::all() const
{
    QStringList parts;
    for (const Section &section : sections)
        parts << section.all();
    return parts.join(u'\n');
}

QString RtfDocument::allWithHidden() const
{
    QStringList parts;
    for (const Section &section : sections)
        parts << section.allWithHidden();
    return parts.join(u'\n');
}

// Inherited headers and footers were copied into the sections while reading, so a header shared by
// three sections appears three times here.
QString RtfDocument::text(Part part) const
{
    QStringList parts;
    for (const Section &section : sections) {
        const QString &text = part == Part::Header ? section.header
                : part == Part::Footer             ? section.footer
                                                   : section.body;
        if (part != Part::Other && !text.isEmpty())
            parts << text;
    }
    return parts.join(u'\n');
}

QString RtfDocument::hiddenText() const
{
    QStringList parts;
    for (const Section &section : sections) {
        if (!section.hidden.isEmpty())
            parts << section.hidden;
    }
    return parts.join(u'\n');
}

QList<RtfDocument::Row> RtfDocument::rows(Part part) const
{
    QList<Row> found;
    for (const Section &section : sections) {
        if (part == Part::Header)
            found += section.headerRows;
        else if (part == Part::Footer)
            found += section.footerRows;
        else if (part == Part::Body)
            found += section.bodyRows;
    }
    return found;
}

QList<RtfDocument::Word> RtfDocument::find(const QByteArray &word) const
{
    QList<Word> found;
    for (const Word &w : words) {
        if (w.word == word)
            found << w;
    }
    return found;
}

QList<RtfDocument::Word> RtfDocument::find(const QByteArray &word, Part part) const
{
    QList<Word> found;
    for (const Word &w : find(word)) {
        if (w.part == part)
            found << w;
    }
    return found;
}

namespace {

using Part = RtfDocument::Part;

// What a group inherits from the one around it and may change for itself.
struct Group
{
    Part part = Part::Body;
    bool hidden = false;
    int fallbackSize = 1; // \ucN
    RtfDocument::Row row; // the table row properties in effect
};

bool isOneOf(const QByteArray &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == w)
            return true;
    }
    return false;
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf) : m_rtf(rtf) { }

    RtfDocument read();

private:
    RtfDocument fail(const QString &error);
    // Text of the current group, where it belongs.
    void append(const QString &text);
    // A character of the text: one of the fallback after \uN, or text.
    void character(const QString &text);
    void controlWord(const QByteArray &word, const QByteArray &parameter);
    // Sections without a header or footer of their own get the one before theirs.
    void inherit();

    // Held by reference, so the bytes must outlive the reader; parseRtf reads within one
    // expression.
    const QByteArray &m_rtf;
    RtfDocument m_doc;
    // Not empty while text or control words are handled: the input must begin with "{", and read
    // returns as soon as the outermost group closes.
    QList<Group> m_groups;
    bool m_groupStart = false; // nothing read yet in the innermost group
    int m_fallbackLeft = 0;
};

// Words and sections read so far stay in the returned document, but headers and footers have not
// been handed down.
RtfDocument RtfReader::fail(const QString &error)
{
    m_doc.error = error;
    return m_doc;
}

void RtfReader::append(const QString &text)
{
    // Text goes to the part of the innermost group and to the newest section. Visible text is
    // written to two strings, the part's own and the one with hidden text; hidden text to three,
    // the latter, the section's hidden text and the part's.
    const Group &group = m_groups.last();
    RtfDocument::Section &section = m_doc.sections.last();
    QString *visible = nullptr;
    QString *withHidden = nullptr;
    switch (group.part) {
    case Part::Body:
        visible = &section.body;
        withHidden = &section.bodyWithHidden;
        break;
    case Part::Header:
        visible = &section.header;
        withHidden = &section.headerWithHidden;
        break;
    case Part::Footer:
        visible = &section.footer;
        withHidden = &section.footerWithHidden;
        break;
    case Part::Other:
        return;
    }
    *withHidden += text;
    *(group.hidden ? &section.hidden : visible) += text;
    if (group.hidden)
        (group.part == Part::Header           ? section.headerHidden
                 : group.part == Part::Footer ? section.footerHidden
                                              : section.bodyHidden)
                += text;
}

void RtfReader::character(const QString &text)
{
    m_groupStart = false;
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    append(text);
}

void RtfReader::controlWord(const QByteArray &word, const QByteArray &parameter)
{
    // The fallback after \uN is characters only.
    m_fallbackLeft = 0;
    Group &group = m_groups.last();
    // A destination word counts only as the first thing in its group, as in "{\header ...}".
    // Groups that already give no text stay so, which keeps "{\*\header ...}" and groups nested in
    // a style sheet out of the document.
    if (m_groupStart && group.part != Part::Other) {
        if (isOneOf(word, {"header", "headerl", "headerr", "headerf"})) {
            group.part = Part::Header;
            m_doc.sections.last().ownHeader = true;
        } else if (isOneOf(word, {"footer", "footerl", "footerr", "footerf"})) {
            group.part = Part::Footer;
            m_doc.sections.last().ownFooter = true;
        } else if (isOneOf(word, {"fonttbl", "colortbl", "stylesheet", "info"}))
            group.part = Part::Other;
    }
    m_groupStart = false;
    const int value = parameter.toInt();
    // \v without a number turns hidden text on, just as \v1 does. The empty parameter needs its
    // own test because toInt makes it 0, which would read as \v0.
    if (word == "v")
        group.hidden = parameter.isEmpty() || value != 0;
    else if (word == "plain")
        group.hidden = false;
    else if (word == "uc")
        group.fallbackSize = std::max(value, 0);
    // Recorded after part and hidden have changed but before \sect opens a section, so \sect
    // belongs to the section it ends.
    m_doc.words << RtfDocument::Word{
            word,       value,        !parameter.isEmpty(),          int(m_groups.size()),
            group.part, group.hidden, int(m_doc.sections.size()) - 1};

    if (word == "u") {
        append(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
        m_fallbackLeft = group.fallbackSize;
    } else if (word == "sect") {
        m_doc.sections << RtfDocument::Section{};
    } else if (word == "trowd") {
        group.row = {};
    } else if (word == "trrh") {
        group.row.height = value;
    } else if (word == "cellx") {
        // \cellx closes a cell's definition; the border and merge words before it have been
        // gathered on the same line of cellWords.
        ++group.row.cells;
        group.row.cellWords += word + parameter + '\n';
    } else if (word.startsWith("cl") || word.startsWith("brdr")) {
        group.row.cellWords += word + parameter + ' ';
    } else if (isOneOf(word, {"line", "par", "row"})) {
        // The row is copied as it stands and not cleared, so a second \row without a new \trowd
        // adds an equal one. For text, "a\cell b\cell\row" becomes "a", tab, "b", tab, new line.
        if (word == "row" && group.part != Part::Other) {
            RtfDocument::Section &section = m_doc.sections.last();
            (group.part == Part::Header           ? section.headerRows
                     : group.part == Part::Footer ? section.footerRows
                                                  : section.bodyRows)
                    << group.row;
        }
        append(QStringLiteral("\n"));
    } else if (isOneOf(word, {"cell", "tab"})) {
        append(QStringLiteral("\t"));
    }
}

void RtfReader::inherit()
{
    // Runs from the second section upwards, so a header passes down a chain: the third section
    // takes it from the second, which has just received it from the first.
    for (qsizetype i = 1; i < m_doc.sections.size(); ++i) {
        const RtfDocument::Section &before = m_doc.sections.at(i - 1);
        RtfDocument::Section &section = m_doc.sections[i];
        if (!section.ownHeader) {
            section.header = before.header;
            section.headerWithHidden = before.headerWithHidden;
            section.headerHidden = before.headerHidden;
            section.headerRows = before.headerRows;
        }
        if (!section.ownFooter) {
            section.footer = before.footer;
            section.footerWithHidden = before.footerWithHidden;
            section.footerHidden = before.footerHidden;
            section.footerRows = before.footerRows;
        }
        // The hidden text must now include the inherited parts, so it is put together again as
        // header, footer, body. A section with both of its own keeps it in the order it was read.
        if (!section.ownHeader || !section.ownFooter)
            section.hidden = section.headerHidden + section.footerHidden + section.bodyHidden;
    }
}

RtfDocument RtfReader::read()
{
    if (!m_rtf.startsWith("{\\rtf1"))
        return fail(QStringLiteral("does not start with {\\rtf1"));
    // The first section exists before any word is read, because append and controlWord write to
    // the last one. The opening "{\rtf1" is then read like the rest, so "rtf" with parameter 1 is
    // the first word recorded.
    m_doc.sections << RtfDocument::Section{};
    const qsizetype size = m_rtf.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = m_rtf.at(i);
        if (uchar(c) > 127)
            return fail(QStringLiteral("byte %1 is not ASCII").arg(i));
        if (c == '{') {
            m_groups << (m_groups.isEmpty() ? Group{} : m_groups.last());
            m_groupStart = true;
            m_fallbackLeft = 0;
            ++i;
        } else if (c == '}') {
            m_groups.removeLast();
            m_groupStart = false;
            m_fallbackLeft = 0;
            ++i;
            if (m_groups.isEmpty()) {
                // Blanks and line breaks after the outermost group are allowed. A further "}" is
                // told apart from other text so that the message names the real cause.
                const QByteArray rest = m_rtf.mid(i).trimmed();
                if (rest.startsWith('}'))
                    return fail(QStringLiteral("unbalanced } at %1").arg(m_rtf.indexOf('}', i)));
                if (!rest.isEmpty())
                    return fail(QStringLiteral("text after the document's end"));
                inherit();
                return m_doc;
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the source only wrap the file and are not text; they neither use up a
            // fallback character nor end the start of a group.
            ++i;
        } else if (c != '\\') {
            character(QString(QLatin1Char(c)));
            ++i;
        } else if (i + 1 >= size) {
            return fail(QStringLiteral("backslash at the end"));
        } else if (const char next = m_rtf.at(i + 1); uchar(next) > 127) {
            return fail(QStringLiteral("byte %1 is not ASCII").arg(i + 1));
        } else if (next == '\\' || next == '{' || next == '}') {
            character(QString(QLatin1Char(next)));
            i += 2;
        } else if (next == '\'') {
            const QByteArray hex = m_rtf.mid(i + 2, 2);
            if (hex.size() != 2 || !std::isxdigit(uchar(hex.at(0)))
                || !std::isxdigit(uchar(hex.at(1))))
                return fail(QStringLiteral("bad \\' at %1").arg(i));
            character(QString(QChar(char16_t(hex.toInt(nullptr, 16)))));
            i += 4;
        } else if (next == '*') {
            // Lasts until the group closes, since groups opened inside copy the part.
            m_groups.last().part = Part::Other;
            i += 2;
        } else if (next == '\r' || next == '\n') {
            // A backslash before a line break means the same as \par, and is recorded under that
            // name.
            controlWord("par", {});
            i += 2;
        } else if (!std::isalpha(uchar(next))) {
            // Another control symbol (\~, \-, \_): one character, not read as text.
            character(QString());
            i += 2;
        } else {
            // Splits a word into letters, an optional signed number and one blank that ends it:
            // "\cellx567 a" gives "cellx", "567" and the text "a". A second blank would be text,
            // and so is a minus sign with no digit after it.
            qsizetype j = i + 1;
            while (j < size && std::isalpha(uchar(m_rtf.at(j))))
                ++j;
            const QByteArray word = m_rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k + 1 < size && m_rtf.at(k) == '-' && std::isdigit(uchar(m_rtf.at(k + 1))))
                ++k;
            while (k < size && std::isdigit(uchar(m_rtf.at(k))))
                ++k;
            const QByteArray parameter = m_rtf.mid(j, k - j);
            if (k < size && m_rtf.at(k) == ' ')
                ++k;
            controlWord(word, parameter);
            i = k;
        }
    }
    // Reached only when the input ends before the outermost group closes, since that close
    // returns.
    return fail(QStringLiteral("groups left open: %1").arg(m_groups.size()));
}

} // namespace

RtfDocument parseRtf(const QByteArray &rtf)
{
    return RtfReader(rtf).read();
}

// The QVERIFY and QCOMPARE macros leave only this function when they fail, so a caller with more
// to do has to ask QTest::currentTestFailed.
void compareWithReference(const QString &dump, const QString &name)
{
    const QString referencePath
            = QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/") + name + QStringLiteral(".txt");
    if (qEnvironmentVariableIsSet("ORVENTA_UPDATE_REFERENCES")) {
        // The file object lives in this block alone, so the dump is flushed and closed before the
        // reference is opened for reading below.
        QFile out(referencePath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Text));
        out.write(dump.toUtf8());
    }
    QFile reference(referencePath);
    QVERIFY2(reference.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(referencePath));
    const QStringList expected = QString::fromUtf8(reference.readAll()).split(u'\n');
    const QStringList actual = dump.split(u'\n');
    // Compares only as many lines as both have, so a difference in content is reported before one
    // in length; the sizes are compared last to catch missing or extra lines at the end.
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}
