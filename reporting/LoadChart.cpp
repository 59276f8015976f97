/*
 * Draws loads against planned hours as a horizontal bar chart. layout works out the scale and all
 * rectangles of the plot from the entries and the area, and paint draws into them, so the geometry
 * can be had without a painter. The per-entry lists of Layout run parallel to Chart::entries by
 * index, and standing decides each bar's colour. image makes a bitmap of the natural size times a
 * scale and paints the chart into it.
 */
#include "reporting/LoadChart.h"

#include "reports/ValueFormat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace LoadChart {

namespace {

// Lengths in the chart's own units. naturalSize and layout use the same heights, so at the natural
// size each row is exactly RowHeight high.
constexpr double Width = 1000;
constexpr double TitleHeight = 30;
constexpr double RowHeight = 22;
constexpr double ScaleHeight = 22;
constexpr double LegendHeight = 26;
constexpr double NamesWidth = 210;
constexpr double Gap = 8;
constexpr int FontPixels = 12;

QFont chartFont(bool bold = false)
{
    QFont font(u"Arial"_s);
    // A size in pixels scales with the painter's transform as the rectangles do, whatever the
    // resolution of the device.
    font.setPixelSize(FontPixels);
    font.setBold(bold);
    return font;
}

// A step of 1, 2 or 5 times a power of ten that gives about five ticks up to `end`.
double tickStep(double end)
{
    // `end` must be above zero for the logarithm. For 880 the rough step is 176 and the power 100;
    // 100 is too small, so the step is 200.
    const double rough = end / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough)
            return factor * power;
    // Reached when the rough step lies above 5 times the power: for 400 it is 80, the power is 10,
    // and the step becomes 100.
    return 10 * power;
}

} // namespace

Standing standing(const Entry &entry, const Chart &chart)
{
    // Tested first, because against zero planned hours any positive load would count as over.
    if (entry.planned <= 0)
        return Standing::NoPlan;
    // With 800 hours planned and both margins at 0.1, a load of 900 is over, 700 is under and 800
    // is within.
    if (entry.load > entry.planned * (1 + chart.over))
        return Standing::Over;
    if (entry.load < entry.planned * (1 - chart.under))
        return Standing::Under;
    return Standing::Within;
}

QColor colorOf(Standing standing)
{
    switch (standing) {
    case Standing::Within:
        return WithinColor;
    case Standing::Over:
        return OverColor;
    case Standing::Under:
        return UnderColor;
    case Standing::NoPlan:
        return NoPlanColor;
    }
    // The switch has no default, so a compiler can warn of an enumerator left out; this return
    // serves a value outside the enum.
    return WithinColor;
}

double Layout::xOf(double hours) const
{
    // Needs plot and scaleEnd set. While scaleEnd is 0, as in a new Layout, everything falls on
    // the left edge instead of dividing by zero.
    return plot.left() + (scaleEnd > 0 ? hours / scaleEnd * plot.width() : 0);
}

QSizeF naturalSize(int entries)
{
    // A chart without entries keeps the height of one row.
    return {Width, TitleHeight + std::max(1, entries) * RowHeight + ScaleHeight + LegendHeight};
}

Layout layout(const Chart &chart, const QRectF &area)
{
    Layout out;
    out.title = QRectF(area.left(), area.top(), area.width(), TitleHeight);
    const double plotTop = out.title.bottom();
    // The plot never gets lower than one row, so in a very low area the scale and the legend run
    // past its bottom edge.
    const double plotHeight
            = std::max(RowHeight, area.height() - TitleHeight - ScaleHeight - LegendHeight);
    // The space kept free on the right takes part of the last tick's number, which is centred on
    // the plot's right edge.
    out.plot = QRectF(area.left() + NamesWidth, plotTop, area.width() - NamesWidth - Gap * 3,
                      plotHeight);
    out.legend = QRectF(area.left(), out.plot.bottom() + ScaleHeight, area.width(), LegendHeight);

    double largest = 0;
    for (const Entry &entry : chart.entries)
        largest = std::max({largest, entry.load, entry.planned * (1 + chart.over)});
    // Without any positive hours the scale still needs an end, as tickStep cannot take zero.
    if (largest <= 0)
        largest = 100;
    out.tickStep = tickStep(largest);
    // Adds 5 % of headroom and rounds up to a whole tick: 880 becomes 924, and with a step of 200
    // the scale ends at 1000.
    out.scaleEnd = std::ceil(largest * 1.05 / out.tickStep) * out.tickStep;

    const int count = int(chart.entries.size());
    // The rows share the plot's real height, so they stretch or shrink with the area.
    const double row = count > 0 ? plotHeight / count : plotHeight;
    for (int i = 0; i < count; ++i) {
        const Entry &entry = chart.entries.at(i);
        const double top = plotTop + i * row;
        out.names << QRectF(area.left(), top, NamesWidth - Gap, row);
        const double barHeight = row * 0.5;
        // The bar takes the middle half of its row, so the band shows above and below it. A
        // negative load gives a bar of no width.
        out.bars << QRectF(
                QPointF(out.xOf(0), top + (row - barHeight) / 2),
                QPointF(out.xOf(std::max(0.0, entry.load)), top + (row + barHeight) / 2));
        // Added for entries without a plan too, which keeps the indices equal to those of the
        // entries; paint skips those bands. The inset of 1 at top and bottom keeps neighbouring
        // bands apart.
        out.bands << QRectF(QPointF(out.xOf(entry.planned * (1 - chart.under)), top + 1),
                            QPointF(out.xOf(entry.planned * (1 + chart.over)), top + row - 1));
        out.plannedX << out.xOf(entry.planned);
    }
    return out;
}

void paint(QPainter &painter, const Chart &chart, const QRectF &area)
{
    const Layout parts = layout(chart, area);
    // Paired with the restore at the end, so the caller's font, pen and hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(chartFont(true));
    painter.setPen(Qt::black);
    painter.drawText(parts.title, Qt::AlignCenter, chart.title);
    // Must come before the metrics are taken from the painter's font, or the names and the legend
    // would be measured in bold.
    painter.setFont(chartFont());

    // The scale's lines and numbers.
    const QFontMetricsF metrics(painter.font());
    // The extra half step keeps the last tick when repeated addition lands slightly past scaleEnd.
    for (double hours = 0; hours <= parts.scaleEnd + parts.tickStep / 2; hours += parts.tickStep) {
        const double x = parts.xOf(hours);
        painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
        painter.drawLine(QPointF(x, parts.plot.top()), QPointF(x, parts.plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - 40, parts.plot.bottom() + 2, 80, ScaleHeight - 4),
                         Qt::AlignHCenter | Qt::AlignTop, Reports::plainText(hours));
    }

    for (int i = 0; i < chart.entries.size(); ++i) {
        const Entry &entry = chart.entries.at(i);
        painter.setPen(Qt::black);
        painter.drawText(parts.names.at(i), Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(entry.name, Qt::ElideRight, parts.names.at(i).width()));
        // The order of drawing matters: the band lies under the bar, and the planned mark goes
        // over both.
        if (entry.planned > 0)
            painter.fillRect(parts.bands.at(i), BandColor);
        painter.fillRect(parts.bars.at(i), colorOf(standing(entry, chart)));
        if (entry.planned > 0) {
            painter.setPen(QPen(Qt::black, 2));
            const double x = parts.plannedX.at(i);
            painter.drawLine(QPointF(x, parts.bands.at(i).top()),
                             QPointF(x, parts.bands.at(i).bottom()));
        }
    }
    // The axes come after the bars, which would otherwise cover them.
    painter.setPen(Qt::black);
    painter.drawLine(parts.plot.bottomLeft(), parts.plot.bottomRight());
    painter.drawLine(parts.plot.topLeft(), parts.plot.bottomLeft());

    // The legend: a swatch and its words each.
    const QString band = chart.over == chart.under
            ? QString(u"допустимо: план ± "_s + Reports::plainText(chart.over * 100) + u" %"_s)
            : u"допустимо: план − "_s + Reports::plainText(chart.under * 100) + u" % … + "_s
                    + Reports::plainText(chart.over * 100) + u" %"_s;
    const std::pair<QColor, QString> keys[] = {
            {BandColor, band},
            {WithinColor, u"в пределах"_s},
            {OverColor, u"перегрузка"_s},
            {UnderColor, u"недогрузка"_s},
            {NoPlanColor, u"ставка не задана"_s},
    };
    double x = parts.plot.left();
    const double y = parts.legend.top() + 6;
    // Each key starts after the measured width of the one before, so words of any length do not
    // overlap.
    for (const auto &[color, text] : keys) {
        painter.fillRect(QRectF(x, y, 14, 12), color);
        painter.setPen(Qt::black);
        const double width = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x + 18, y - 2, width + 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        x += 18 + width + 24;
    }
    // The planned hours are keyed by a line of the same pen as in the plot, not by a swatch.
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(x, y - 1), QPointF(x, y + 13));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(x + 6, y - 2, 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     u"плановая нагрузка"_s);
    painter.restore();
}

QImage image(const Chart &chart, double scale)
{
    const QSizeF size = naturalSize(int(chart.entries.size()));
    QImage out((size * scale).toSize(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    // paint works in natural units and the painter enlarges them. Ten entries at scale 2 make 1000
    // by 298 units into 2000 by 596 pixels.
    painter.scale(scale, scale);
    paint(painter, chart, QRectF(QPointF(0, 0), size));
    return out;
}

} // namespace LoadChart
