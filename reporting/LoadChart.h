#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// Each teacher's load of a year against the hours they plan, as one drawing that the chart's
// window paints and the department's report prints as a picture: a horizontal bar per teacher,
// the teachers from top to bottom in the order given, over a band from the planned hours less
// the margin to the planned hours and the margin, with a mark at the planned hours. A bar inside
// the band is blue, above it red (over-load), below it orange (under-load), grey without a plan.
// The scale starts at 0 and ends past the largest load and the largest band, on a round number.
namespace LoadChart {

struct Entry
{
    QString name;
    double load = 0;
    double planned = 0;
};

struct Chart
{
    QString title;
    QList<Entry> entries;
    // The band: the planned hours less `under` of them to the planned hours and `over` of them.
    double over = 0.1;
    double under = 0.1;
};

enum class Standing { Within, Over, Under, NoPlan };
// Where a load stands against the band of its planned hours, its bounds within; without planned
// hours there is no band, and the bar is grey.
Standing standing(const Entry &entry, const Chart &chart);

inline const QColor WithinColor{0x3b, 0x6e, 0xb4};
inline const QColor OverColor{0xc0, 0x39, 0x2b};
inline const QColor UnderColor{0xe6, 0x8a, 0x00};
inline const QColor NoPlanColor{0x9e, 0x9e, 0x9e};
inline const QColor BandColor{0xcd, 0xeb, 0xc5};
QColor colorOf(Standing standing);

// Where the parts lie when the chart is drawn into `area` (in the painter's coordinates).
struct Layout
{
    QRectF title;
    QRectF plot; // the bars' area, the scale's 0 at its left edge
    QRectF legend;
    double scaleEnd = 0; // hours at the plot's right edge
    double tickStep = 0;
    QList<QRectF> names; // per entry
    QList<QRectF> bars;
    QList<QRectF> bands;
    QList<double> plannedX;

    double xOf(double hours) const;
};
Layout layout(const Chart &chart, const QRectF &area);

// The size the chart wants at 96 dpi for this many teachers: a row each, the title, the scale
// and the legend.
QSizeF naturalSize(int entries);

void paint(QPainter &painter, const Chart &chart, const QRectF &area);
// The chart drawn on white at `scale` times its natural size.
QImage image(const Chart &chart, double scale = 2.0);

} // namespace LoadChart
