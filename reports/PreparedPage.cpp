/*
 * Works out the sizes of a prepared page and writes whole documents as text. The geometry builds
 * up in steps: the paper as it lies in millimetres, the same in units, then the rectangle inside
 * the margins. The dump walks each page's bands and then its objects, with small helpers that
 * format numbers, rectangles and quoted texts in one fixed way, so that equal pages give equal
 * lines. Nothing here changes a page.
 */
#include "reports/PreparedPage.h"

#include <QStringBuilder>

QSizeF PreparedPage::paperSizeMm() const
{
    // QPageSize gives A4 upright, as 210 x 297, so landscape swaps the sides to 297 x 210.
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QSizeF PreparedPage::paperSize() const
{
    const QSizeF sizeMm = paperSizeMm();
    return QSizeF(Reports::mm(sizeMm.width()), Reports::mm(sizeMm.height()));
}

QRectF PreparedPage::printableRect() const
{
    const QSizeF size = paperSize();
    // Built from two corners, so the right and bottom margins are taken off the paper's size. A4
    // portrait with margins of 10 mm gives a rectangle from 10,10 to 200,287 mm, in units.
    return QRectF(QPointF(Reports::mm(margins.left()), Reports::mm(margins.top())),
                  QPointF(size.width() - Reports::mm(margins.right()),
                          size.height() - Reports::mm(margins.bottom())));
}

QPageLayout PreparedPage::pageLayout() const
{
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(), QPageLayout::Millimeter);
}

namespace Reports {

QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("report-title");
    case BandKind::PageHeader:
        return QStringLiteral("page-header");
    case BandKind::MasterData:
        return QStringLiteral("master-data");
    case BandKind::Footer:
        return QStringLiteral("footer");
    case BandKind::PageFooter:
        return QStringLiteral("page-footer");
    }
    // A kind without a case gets an empty name. Leaving out a default label lets compilers warn
    // about an enumerator the switch misses.
    return QString();
}

namespace {

QString num(double value)
{
    // QString::number() ignores the user's locale, so 37.8 becomes 37.80 with a point on every
    // machine.
    return QString::number(value, 'f', 2);
}

QString rectText(const QRectF &rect)
{
    return num(rect.left()) % u',' % num(rect.top()) % u' ' % num(rect.width()) % u'x'
            % num(rect.height());
}

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    // An object must stay on one line, so a line feed is written as two characters. Doubling the
    // backslash keeps a real line break apart from a typed backslash followed by n.
    for (const QChar ch : text) {
        if (ch == u'\n')
            out += QLatin1String("\\n");
        else if (ch == u'"' || ch == u'\\')
            out += u'\\' % ch;
        else
            out += ch;
    }
    out += u'"';
    return out;
}

QString frameText(FrameSides sides)
{
    // The letters come in the fixed order L, T, R, B, so left and bottom sides give LB.
    QString out;
    if (sides & FrameSide::Left)
        out += u'L';
    if (sides & FrameSide::Top)
        out += u'T';
    if (sides & FrameSide::Right)
        out += u'R';
    if (sides & FrameSide::Bottom)
        out += u'B';
    return out;
}

QString alignText(HAlign h, VAlign v)
{
    const char16_t hc = h == HAlign::Left ? u'l' : h == HAlign::Center ? u'c' : u'r';
    const char16_t vc = v == VAlign::Top ? u't' : v == VAlign::Center ? u'c' : u'b';
    return QString(QChar(hc)) + QChar(vc);
}

QString objectText(const PreparedObject &o)
{
    // An object outside bands shows a dash whatever its band field holds, as in -/Line1.
    const QString owner = (o.inBand ? o.band : QStringLiteral("-")) % u'/' % o.name;
    if (o.kind == PreparedObject::Kind::Picture) {
        // Of the picture itself only the number of bytes is written, not the content.
        return QLatin1String("    picture ") % owner % u' ' % rectText(o.rect)
                % QLatin1String(" png=") % QString::number(o.picture.size());
    }
    if (o.kind == PreparedObject::Kind::Line) {
        return QLatin1String("    line ") % owner % u' ' % num(o.line.x1()) % u','
                % num(o.line.y1()) % QLatin1String(" - ") % num(o.line.x2()) % u','
                % num(o.line.y2()) % QLatin1String(" w") % num(o.lineWidth);
    }
    QString out = QLatin1String("    text ") % owner % u' ' % rectText(o.rect) % u' '
            % quoted(o.text) % QLatin1String(" font=") % o.font.family % u' '
            % QString::number(o.font.pixelHeight)
            % (o.font.bold ? QLatin1String("b") : QLatin1String("")) % QLatin1String(" align=")
            % alignText(o.hAlign, o.vAlign);
    // Frame, rotation and nowrap are added only when they differ from the defaults, so a plain
    // text ends at its alignment.
    if (o.frame)
        out += QLatin1String(" frame=") % frameText(o.frame) % u'/' % num(o.lineWidth);
    if (o.rotation)
        out += QLatin1String(" rot=") % QString::number(o.rotation);
    if (!o.wordWrap)
        out += QLatin1String(" nowrap");
    return out;
}

} // namespace

QString dumpPages(const PreparedPages &pages)
{
    QString out;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PreparedPage &page = pages.at(i);
        const QString paperName = QPageSize(page.paper).name();
        out += QLatin1String("page ") % QString::number(i + 1) % QLatin1String(": ") % paperName
                % (page.orientation == QPageLayout::Landscape ? QLatin1String(" landscape")
                                                              : QLatin1String(" portrait"))
                % QLatin1String(", margins ") % num(page.margins.left()) % u' '
                % num(page.margins.top()) % u' ' % num(page.margins.right()) % u' '
                % num(page.margins.bottom()) % u'\n';
        for (const PreparedBand &band : page.bands) {
            out += QLatin1String("  band ") % band.name % u' ' % bandKindName(band.kind) % u' '
                    % rectText(band.rect) % u'\n';
        }
        for (const PreparedObject &object : page.objects)
            out += objectText(object) % u'\n';
    }
    return out;
}

} // namespace Reports
