#include "reports/ReportTemplate.h"

#include <algorithm>
#include <cmath>

namespace Reports {

double mm(double millimetres)
{
    return millimetres * 96.0 / 25.4;
}

QRectF mmRect(double left, double top, double width, double height)
{
    return QRectF(mm(left), mm(top), mm(width), mm(height));
}

} // namespace Reports

// A template's designer chose each size in points, and the template keeps the character height
// that size has on a 96 dpi screen, in whole pixels: round(points × 96 / 72). Printing at
// pixels × 72 / 96 would turn the 8 pt of 11 px into 8.25 pt and the 10 pt of 13 px into 9.75.
// Every whole point size comes back from its height as the whole point nearest to
// pixels × 3 / 4 (11 px is 8 pt, 13 is 10, 19 is 14, 21 is 16; for odd heights that product ends
// in .25 or .75, so there is no tie). The heights that no whole point size gives, 10, 14, 18, …
// px, where the product ends in .5, are exact half points and print as such: 10 px is 7.5 pt.
int ReportFont::halfPoints() const
{
    const int pixels = std::max(1, pixelHeight);
    if (pixels % 4 == 2)
        return pixels * 3 / 2;
    return 2 * int(std::lround(pixels * 0.75));
}

double ReportFont::unitSize() const
{
    return halfPoints() * 96.0 / 144.0;
}

QSizeF ReportPageSetup::paperSizeMm() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QSizeF ReportPageSetup::printableSize() const
{
    const QSizeF paperMm = paperSizeMm();
    return QSizeF(Reports::mm(paperMm.width() - margins.left() - margins.right()),
                  Reports::mm(paperMm.height() - margins.top() - margins.bottom()));
}

ReportBand *ReportTemplate::band(const QString &name)
{
    for (ReportBand &b : bands) {
        if (b.name == name)
            return &b;
    }
    return nullptr;
}

const ReportBand *ReportTemplate::band(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->band(name);
}
