#include "reports/ReportTemplate.h"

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
