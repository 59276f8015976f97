#include "reports/RtfExport.h"

#include "files/SaveFile.h"
#include "reports/TextLayout.h"

#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <set>

namespace RtfExport {

namespace {

constexpr int TwipsPerUnit = 15;
// Every story needs a paragraph after its last table, and LibreOffice drops the section break
// of a section whose body starts with a table: such paragraphs are written with an exact line
// height of 0.1 pt. The margins leave no room for them, so that header, body and footer meet
// as on paper; the body keeps 1 pt (more than Word's smallest exact height) for each of the
// four that may push it: the header's, its own two and the footer's.
const char TinyParagraph[] = "\\pard\\plain\\fs2\\sl-2\\slmult0";
constexpr int TinyParagraphRoom = 20;
constexpr int BodyRoom = 4 * TinyParagraphRoom;
// RTF allows borders up to 75 twips (5 units).
constexpr int MaxBorder = 75;

int twips(double units)
{
    return qRound(units * TwipsPerUnit);
}

int mmTwips(double millimetres)
{
    return qRound(millimetres * 1440.0 / 25.4);
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// A text object in twips from the paper's corner.
struct Box
{
    const PreparedObject *object;
    int left, top, right, bottom;
};

// A horizontal rule in twips.
struct Rule
{
    int y, left, right, width;
};

// A part of the page written as one table.
struct Region
{
    int top = 0;
    int bottom = 0;
    QList<Box> boxes;
    QList<Rule> rules;

    bool isEmpty() const { return boxes.isEmpty() && rules.isEmpty(); }
};

struct Cell
{
    int left = 0;
    int right = 0;
    const Box *box = nullptr;
    bool mergeFirst = false;
    bool mergeNext = false;
    int top = 0, bottom = 0, leftBorder = 0, rightBorder = 0; // border widths, 0 for none
};

class DocumentWriter
{
public:
    DocumentWriter(QIODevice &device, const QStringList &fontFamilies) : m_device(device)
    {
        for (const QString &family : fontFamilies) {
            if (!m_fonts.contains(family)) {
                m_fonts.insert(family, int(m_fontOrder.size()));
                m_fontOrder << family;
            }
        }
        if (m_fontOrder.isEmpty()) {
            m_fonts.insert(QStringLiteral("Arial"), 0);
            m_fontOrder << QStringLiteral("Arial");
        }
    }

    // The document's start; its paper is the first page's, when there is one.
    void writeStart(const QString &title, const PreparedPage *first);
    // The next page, a section of its own.
    void writePage(const PreparedPage &page);
    void writeEnd();
    // Writes to the device; after a refused or short write nothing more is written.
    void put(const QByteArray &data);
    bool failed() const { return m_failed; }
    int pages() const { return m_pages; }

private:
    int fontIndex(const QString &family) const { return m_fonts.value(family, 0); }
    void writeRegion(QByteArray &out, const Region &region, int marginLeft, int printableRight,
                     int lastRowTrim);
    void writeRow(QByteArray &out, const QList<Cell> &cells, int height, int marginLeft);
    QList<Cell> rowCells(const Region &region, int y0, int y1, int rowLeft, int rowRight) const;

    QIODevice &m_device;
    TextLayouter m_layouter;
    QHash<QString, int> m_fonts;
    QStringList m_fontOrder;
    // The header and footer in effect: a section without one of its own shows the one before
    // it, so each is written where it changes only (empty where a page has none after one that
    // had one). Null before the first.
    QByteArray m_header;
    QByteArray m_footer;
    // The definition of the table row written last in the region being written, less its
    // height, and that height: a row with the same cells reuses it, and at most sets its own
    // height.
    QByteArray m_rowDefinition;
    int m_rowHeight = 0;
    bool m_failed = false;
    int m_pages = 0;
};

void DocumentWriter::put(const QByteArray &data)
{
    if (!m_failed && m_device.write(data) != data.size())
        m_failed = true;
}

void DocumentWriter::writeStart(const QString &title, const PreparedPage *first)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fontOrder.size(); ++i)
        out += "{\\f" + number(i) + "\\fswiss\\fcharset0 " + escapeText(m_fontOrder.at(i)) + ";}";
    out += "}\n{\\colortbl;\\red0\\green0\\blue0;}\n";
    out += "{\\info{\\title " + escapeText(title) + "}}\n";
    if (first) {
        const QSizeF paper = first->paperSizeMm();
        out += "\\paperw" + number(mmTwips(paper.width())) + "\\paperh"
                + number(mmTwips(paper.height())) + "\\margl"
                + number(mmTwips(first->margins.left())) + "\\margr"
                + number(mmTwips(first->margins.right())) + "\\margt"
                + number(mmTwips(first->margins.top())) + "\\margb"
                + number(mmTwips(first->margins.bottom()));
        if (first->orientation == QPageLayout::Landscape)
            out += "\\landscape";
        out += '\n';
    }
    out += "\\viewkind1\\widowctrl\\ftnbj\n";
    put(out);
}

void DocumentWriter::writeEnd()
{
    // The last page's closing paragraph; an empty document gets one of its own.
    put(m_pages > 0 ? "\\par\n}\n" : "\\pard\\plain\\par\n}\n");
}

QList<Cell> DocumentWriter::rowCells(const Region &region, int y0, int y1, int rowLeft,
                                     int rowRight) const
{
    // The texts lying across the row, left to right; a text overlapping the one before it
    // gives way.
    QList<const Box *> across;
    for (const Box &box : region.boxes) {
        if (box.top <= y0 && box.bottom >= y1 && box.right > box.left)
            across << &box;
    }
    std::stable_sort(across.begin(), across.end(),
                     [](const Box *a, const Box *b) { return a->left < b->left; });

    // Rules on the row's top edge, or on its bottom edge when that is the region's end.
    QList<Rule> topRules, bottomRules;
    for (const Rule &rule : region.rules) {
        if (rule.y == y0)
            topRules << rule;
        else if (rule.y == y1 && y1 == region.bottom)
            bottomRules << rule;
    }
    const auto ruleWidth = [](const QList<Rule> &rules, int left, int right) {
        for (const Rule &rule : rules) {
            if (rule.left <= left && rule.right >= right)
                return rule.width;
        }
        return 0;
    };

    QList<Cell> cells;
    const auto addFiller = [&](int from, int to) {
        if (to <= from)
            return;
        // Split where rules begin and end, so that a rule covers whole cells.
        std::set<int> cuts{from, to};
        for (const QList<Rule> *rules : {&topRules, &bottomRules}) {
            for (const Rule &rule : *rules) {
                if (rule.left > from && rule.left < to)
                    cuts.insert(rule.left);
                if (rule.right > from && rule.right < to)
                    cuts.insert(rule.right);
            }
        }
        int previous = from;
        for (const int cut : cuts) {
            if (cut == from)
                continue;
            Cell cell;
            cell.left = previous;
            cell.right = cut;
            cell.top = ruleWidth(topRules, previous, cut);
            cell.bottom = ruleWidth(bottomRules, previous, cut);
            cells << cell;
            previous = cut;
        }
    };

    int x = rowLeft;
    for (const Box *box : std::as_const(across)) {
        const int left = std::max(box->left, x);
        if (left >= box->right)
            continue;
        addFiller(x, left);
        const PreparedObject &o = *box->object;
        const int frame = std::min(MaxBorder, std::max(1, twips(o.lineWidth)));
        Cell cell;
        cell.left = left;
        cell.right = box->right;
        cell.box = box;
        cell.mergeFirst = box->top == y0 && box->bottom > y1;
        cell.mergeNext = box->top < y0;
        cell.leftBorder = (o.frame & FrameSide::Left) ? frame : 0;
        cell.rightBorder = (o.frame & FrameSide::Right) ? frame : 0;
        cell.top = (o.frame & FrameSide::Top) && box->top == y0 ? frame : 0;
        cell.bottom = (o.frame & FrameSide::Bottom) && box->bottom == y1 ? frame : 0;
        cell.top = std::max(cell.top, ruleWidth(topRules, cell.left, cell.right));
        cell.bottom = std::max(cell.bottom, ruleWidth(bottomRules, cell.left, cell.right));
        cells << cell;
        x = box->right;
    }
    addFiller(x, std::max(x, rowRight));
    return cells;
}

// A picture as a PNG blip in its cell, at its size on paper.
QByteArray picture(const PreparedObject &o)
{
    const QImage image = QImage::fromData(o.picture, "PNG");
    QByteArray out = "{\\pict\\pngblip\\picw" + number(image.width()) + "\\pich"
            + number(image.height()) + "\\picwgoal" + number(twips(o.rect.width())) + "\\pichgoal"
            + number(twips(o.rect.height())) + '\n';
    const QByteArray hex = o.picture.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    return out + '}';
}

QByteArray border(const char *side, int width)
{
    return QByteArray("\\clbrdr") + side + "\\brdrs\\brdrw" + number(width) + "\\brdrcf1";
}

// How the paragraph of a cell is set: a cell's paragraph takes the one before it in its row,
// so each writes only what it changes.
struct CellFormat
{
    HAlign align = HAlign::Left;
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
};

// All of it, after \\pard\\plain, with the blank that ends the last control word.
QByteArray fullFormat(const CellFormat &format)
{
    QByteArray out = format.align == HAlign::Left ? "\\ql"
            : format.align == HAlign::Center      ? "\\qc"
                                                  : "\\qr";
    out += "\\f" + number(format.font) + "\\fs" + number(format.halfPoints);
    if (format.bold)
        out += "\\b";
    return out + ' ';
}

// What turns `from` into `to`, with the blank that ends the last control word when there is one.
QByteArray formatChange(const CellFormat &from, const CellFormat &to)
{
    QByteArray out;
    if (to.align != from.align)
        out += to.align == HAlign::Left ? "\\ql" : to.align == HAlign::Center ? "\\qc" : "\\qr";
    if (to.font != from.font)
        out += "\\f" + number(to.font);
    if (to.halfPoints != from.halfPoints)
        out += "\\fs" + number(to.halfPoints);
    if (to.bold != from.bold)
        out += to.bold ? "\\b" : "\\b0";
    if (!out.isEmpty())
        out += ' ';
    return out;
}

void DocumentWriter::writeRow(QByteArray &out, const QList<Cell> &cells, int height, int marginLeft)
{
    if (cells.isEmpty())
        return;
    // The row's definition, written only where it differs from the row before it: RTF keeps a
    // row's properties for the rows after it until \trowd sets new ones.
    QByteArray definition = "\\trowd\\trgaph0\\trleft" + number(cells.first().left - marginLeft)
            + "\\trpaddl30\\trpaddfl3\\trpaddr30\\trpaddfr3\\trpaddt15\\trpaddft3\\trpaddb15"
              "\\trpaddfb3\n";
    for (const Cell &cell : cells) {
        if (cell.mergeFirst)
            definition += "\\clvmgf";
        if (cell.mergeNext)
            definition += "\\clvmrg";
        if (cell.box) {
            const PreparedObject &o = *cell.box->object;
            definition += o.vAlign == VAlign::Top ? "\\clvertalt"
                    : o.vAlign == VAlign::Center  ? "\\clvertalc"
                                                  : "\\clvertalb";
            if (o.rotation == 90)
                definition += "\\cltxbtlr";
            else if (o.rotation == 270)
                definition += "\\cltxtbrl";
            if (!o.wordWrap)
                definition += "\\clNoWrap";
        }
        if (cell.top)
            definition += border("t", cell.top);
        if (cell.leftBorder)
            definition += border("l", cell.leftBorder);
        if (cell.bottom)
            definition += border("b", cell.bottom);
        if (cell.rightBorder)
            definition += border("r", cell.rightBorder);
        definition += "\\cellx" + number(cell.right - marginLeft) + '\n';
    }
    if (definition != m_rowDefinition) {
        // The height goes with the row's properties, before its cells.
        const qsizetype properties = definition.indexOf('\n');
        out += definition.left(properties) + "\\trrh-" + number(height)
                + definition.mid(properties);
        m_rowDefinition = std::move(definition);
    } else if (height != m_rowHeight) {
        out += "\\trrh-" + number(height) + '\n';
    }
    m_rowHeight = height;

    // Each row starts its paragraphs anew; the cells after the first change what differs.
    CellFormat format;
    out += "\\pard\\plain\\intbl";
    bool first = true;
    for (const Cell &cell : cells) {
        if (!cell.box || cell.mergeNext) {
            // An empty cell at 1 pt, so that nothing in it asks for room.
            CellFormat empty = format;
            empty.halfPoints = 2;
            out += first ? QByteArray("\\fs2 ") : formatChange(format, empty);
            out += "\\cell\n";
            format = empty;
            first = false;
            continue;
        }
        const PreparedObject &o = *cell.box->object;
        if (o.kind == PreparedObject::Kind::Picture) {
            out += first ? QByteArray("\\fs2 ") : QByteArray();
            out += picture(o) + "\\cell\n";
            first = false;
            continue;
        }
        // The size as printed (13 px is 10 pt).
        const CellFormat wanted{.align = o.hAlign,
                                .font = fontIndex(o.font.family),
                                .halfPoints = o.font.halfPoints(),
                                .bold = o.font.bold};
        if (first)
            out += fullFormat(wanted);
        else
            out += formatChange(format, wanted);
        format = wanted;
        first = false;
        // The lines as they are printed, so that the word processor breaks none differently;
        // what the cell cuts off is kept as hidden text. A word processor places the glyphs by
        // their own advances, where the printed lines have them rounded to whole units: a line
        // that would come out wider than its cell (a hundredth kept for the word processor's own
        // rounding), and a number drawn narrower on paper, is written narrower by its
        // characters' width in per cent, rounded down.
        const double room = m_layouter.lineRoom(o) * 0.99;
        for (const TextLayouter::Piece &piece : m_layouter.pieces(o)) {
            if (!piece.shown) {
                out += "{\\v " + escapeText(piece.text) + '}';
                continue;
            }
            const QStringList lines = piece.text.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    out += escapeText(QStringLiteral("\n"));
                const double width = m_layouter.naturalWidth(lines.at(i), o.font);
                if (width > room && room > 0)
                    out += "{\\charscalex" + number(std::max(1, int(100 * room / width))) + ' '
                            + escapeText(lines.at(i)) + '}';
                else
                    out += escapeText(lines.at(i));
            }
        }
        out += "\\cell\n";
    }
    out += "\\row\n";
}

void DocumentWriter::writeRegion(QByteArray &out, const Region &region, int marginLeft,
                                 int printableRight, int trim)
{
    std::set<int> edges{region.top, region.bottom};
    for (const Box &box : region.boxes) {
        edges.insert(std::clamp(box.top, region.top, region.bottom));
        edges.insert(std::clamp(box.bottom, region.top, region.bottom));
    }
    for (const Rule &rule : region.rules)
        edges.insert(std::clamp(rule.y, region.top, region.bottom));

    // Every row spans at least the printable width, so that empty rows keep their height and
    // the tables of header, body and footer line up.
    int rowLeft = marginLeft;
    int rowRight = std::max(printableRight, marginLeft + 1);
    for (const Box &box : region.boxes) {
        rowLeft = std::min(rowLeft, box.left);
        rowRight = std::max(rowRight, box.right);
    }
    for (const Rule &rule : region.rules) {
        rowLeft = std::min(rowLeft, rule.left);
        rowRight = std::max(rowRight, rule.right);
    }

    // A new table: its first row defines itself.
    m_rowDefinition.clear();
    m_rowHeight = 0;

    // The trim is shared by the rows in proportion to their heights, a few twips each.
    const std::vector<int> ys(edges.begin(), edges.end());
    const int total = region.bottom - region.top;
    int trimmed = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i];
        const int y1 = ys[i + 1];
        const int share = total > 0 ? int(qint64(trim) * (y1 - region.top) / total) - trimmed : 0;
        trimmed += share;
        const int height = std::max(1, y1 - y0 - share);
        writeRow(out, rowCells(region, y0, y1, rowLeft, rowRight), height, marginLeft);
    }
}

void DocumentWriter::writePage(const PreparedPage &page)
{
    const QSizeF paper = page.paperSizeMm();
    const int paperWidth = mmTwips(paper.width());
    const int paperHeight = mmTwips(paper.height());
    const int marginLeft = mmTwips(page.margins.left());
    const int marginTop = mmTwips(page.margins.top());
    const int marginRight = mmTwips(page.margins.right());
    const int marginBottom = mmTwips(page.margins.bottom());
    const int printableRight = paperWidth - marginRight;

    Region header, footer, body;
    bool hasHeader = false, hasFooter = false;
    header.top = header.bottom = marginTop;
    footer.top = footer.bottom = paperHeight - marginBottom;
    for (const PreparedBand &band : page.bands) {
        if (band.kind == BandKind::ReportTitle || band.kind == BandKind::PageHeader) {
            header.bottom = std::max(header.bottom, twips(band.rect.bottom()));
            hasHeader = true;
        } else if (band.kind == BandKind::PageFooter) {
            footer.top = std::min(footer.top, twips(band.rect.top()));
            hasFooter = true;
        }
    }
    body.top = body.bottom = hasHeader ? header.bottom : marginTop;
    for (const PreparedBand &band : page.bands) {
        if (band.kind == BandKind::MasterData || band.kind == BandKind::Footer)
            body.bottom = std::max(body.bottom, twips(band.rect.bottom()));
    }

    for (const PreparedObject &o : page.objects) {
        Region *region = &body;
        if (o.inBand && (o.bandKind == BandKind::ReportTitle || o.bandKind == BandKind::PageHeader))
            region = &header;
        else if (o.inBand && o.bandKind == BandKind::PageFooter)
            region = &footer;
        if (o.kind == PreparedObject::Kind::Text || o.kind == PreparedObject::Kind::Picture) {
            const Box box{&o, twips(o.rect.left()), twips(o.rect.top()), twips(o.rect.right()),
                          twips(o.rect.bottom())};
            region->boxes << box;
            if (region == &body)
                body.bottom = std::max(body.bottom, box.bottom);
        } else if (qFuzzyCompare(o.line.y1() + 1.0, o.line.y2() + 1.0)) {
            const Rule rule{twips(o.line.y1()), twips(std::min(o.line.x1(), o.line.x2())),
                            twips(std::max(o.line.x1(), o.line.x2())),
                            std::min(MaxBorder, std::max(1, twips(o.lineWidth)))};
            region->rules << rule;
            if (region == &body)
                body.bottom = std::max(body.bottom, rule.y);
        }
    }
    // Lines lying past a region's edge are kept to it.
    for (Region *region : {&header, &body, &footer}) {
        for (Rule &rule : region->rules)
            rule.y = std::clamp(rule.y, region->top, region->bottom);
    }

    const int headerHeight = hasHeader ? header.bottom - header.top : 0;
    const int footerHeight = hasFooter ? footer.bottom - footer.top : 0;
    const int marginTopWithHeader = marginTop + headerHeight;
    const int marginBottomWithFooter = marginBottom + footerHeight;
    // The body and the room of the tiny paragraphs must fit, or word processors add a blank
    // page; when rows fill the page exactly, they give up that room.
    const int available = paperHeight - marginTopWithHeader - marginBottomWithFooter;
    const int bodyHeight = body.bottom - body.top + BodyRoom;
    const int trim = std::max(0, bodyHeight - available);

    QByteArray out;
    // The paragraph that closed the page before ends with the section.
    if (m_pages > 0)
        out += "\n\\sect\n";
    out += "\\sectd\\sbkpage\\pgwsxn" + number(paperWidth) + "\\pghsxn" + number(paperHeight);
    if (page.orientation == QPageLayout::Landscape)
        out += "\\lndscpsxn";
    out += "\\marglsxn" + number(marginLeft) + "\\margrsxn" + number(marginRight) + "\\margtsxn"
            + number(marginTopWithHeader) + "\\margbsxn" + number(marginBottomWithFooter)
            + "\\headery" + number(marginTop) + "\\footery" + number(marginBottom) + '\n';
    // A section without a header or footer of its own shows the previous section's: each is
    // written where it differs from the one in effect (pages repeat their headings and
    // signatures), an empty one where a page has none after one that had one.
    const auto story = [&](const char *kind, bool has, const Region &region, QByteArray &current) {
        if (!has && current.isNull())
            return;
        QByteArray group = QByteArray("{\\") + kind + '\n';
        if (has)
            writeRegion(group, region, marginLeft, printableRight, 0);
        group += TinyParagraph;
        group += "\\par}\n";
        if (group == current)
            return;
        out += group;
        current = std::move(group);
    };
    story("header", hasHeader, header, m_header);
    story("footer", hasFooter, footer, m_footer);
    // Hidden, so that it does not part the body from the header.
    out += "\\pard\\plain\\v\\fs2\\sl-2\\slmult0\\par\n";
    if (!body.isEmpty())
        writeRegion(out, body, marginLeft, printableRight, trim);
    // The closing paragraph: the next page's \sect ends it, or the document's end.
    out += TinyParagraph;
    put(out);
    ++m_pages;
}

} // namespace

QByteArray escapeText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else if (c < 0x20) {
            // other control characters have no place in a cell
        } else {
            out += "\\u" + number(int(qint16(c))) + '?';
        }
    }
    return out;
}

QStringList fontFamilies(const PreparedPages &pages)
{
    QStringList families;
    for (const PreparedPage &page : pages) {
        for (const PreparedObject &o : page.objects) {
            if (o.kind == PreparedObject::Kind::Text && !families.contains(o.font.family))
                families << o.font.family;
        }
    }
    return families;
}

QStringList fontFamilies(const ReportTemplate &reportTemplate)
{
    QStringList families;
    const auto add = [&families](const QList<ReportText> &texts) {
        for (const ReportText &text : texts) {
            if (!families.contains(text.font.family))
                families << text.font.family;
        }
    };
    add(reportTemplate.pageTexts);
    for (const ReportBand &band : reportTemplate.bands)
        add(band.texts);
    return families;
}

struct Writer::State
{
    State(QIODevice &device, const QStringList &fonts) : writer(device, fonts) { }

    DocumentWriter writer;
    QString title;
    bool started = false;
};

Writer::Writer(QIODevice &device, const QString &title, const QStringList &fontFamilies)
    : d(std::make_unique<State>(device, fontFamilies))
{
    d->title = title;
}

Writer::~Writer() = default;

bool Writer::addPage(const PreparedPage &page)
{
    if (!d->started) {
        d->writer.writeStart(d->title, &page);
        d->started = true;
    }
    d->writer.writePage(page);
    return !d->writer.failed();
}

bool Writer::finish()
{
    if (!d->started) {
        d->writer.writeStart(d->title, nullptr);
        d->started = true;
    }
    d->writer.writeEnd();
    return !d->writer.failed();
}

int Writer::pageCount() const
{
    return d->writer.pages();
}

bool write(QIODevice &device, const PreparedPages &pages, const QString &title,
           const ReportProgress &progress)
{
    Writer writer(device, title, fontFamilies(pages));
    for (int i = 0; i < pages.size(); ++i) {
        if (!writer.addPage(pages.at(i)))
            return false;
        if (progress && !progress(i + 1, int(pages.size())))
            return false;
    }
    return writer.finish();
}

bool write(const PreparedPages &pages, const QString &fileName, const QString &title,
           QString *error, const ReportProgress &progress)
{
    return saveFile(fileName, error, [&](QIODevice &device, QString *writeError) {
        if (write(device, pages, title, progress))
            return true;
        // A cancel; a refused write is told by saveFile().
        writeError->clear();
        return false;
    });
}

FileSink::FileSink(QString fileName, QString title, QStringList fontFamilies)
    : ::FileSink(std::move(fileName)), m_title(std::move(title)), m_fonts(std::move(fontFamilies))
{ }

FileSink::~FileSink() = default;

void FileSink::openWriter(QIODevice &device)
{
    m_writer = std::make_unique<Writer>(device, m_title, m_fonts);
}

bool FileSink::writePage(const PreparedPage &page)
{
    return m_writer->addPage(page);
}

// The writer's failures are the device's: the file tells them.
bool FileSink::finishWriter()
{
    return m_writer->finish();
}

void FileSink::closeWriter()
{
    m_writer.reset();
}

} // namespace RtfExport
