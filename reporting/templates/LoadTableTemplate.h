#pragma once

#include "reporting/DistributedLoad.h"
#include "reports/ReportTemplate.h"

#include <functional>

// What the two load reports' templates share: a table of framed cells on A4 landscape, a
// two-storey heading over a row of columns (the load's kinds among them, in the order of
// DistributedLoad::kinds) and the signatures of the dean and the head of the department.
namespace LoadTableTemplate {

struct Column
{
    double left;
    double width;
    QString title;
    QString field;
    HAlign align;
    int pixels;
};

// Where the kinds' columns stand and how high the heading's storeys and a line are (mm).
struct Geometry
{
    double kindsLeft;
    double kindWidth;
    double topStorey;
    double headerHeight;
    double rowHeight;

    constexpr double totalsLeft() const
    {
        return kindsLeft + DistributedLoad::KindCount * kindWidth;
    }
};

inline constexpr int FontPixels = 11;
inline constexpr int NumberPixels = 9;
// The kinds' short titles in a smaller type: "курсР" and "курсП" fit their narrow columns whole.
inline constexpr int KindTitlePixels = 8;

// A4 landscape with 10 mm margins.
ReportPageSetup page();

// A cell centred both ways inside a frame on all sides.
ReportText framed(const QString &name, const QRectF &rect, int pixels, bool bold = false);

// Appends one column per kind of load from geometry.kindsLeft on, geometry.kindWidth each.
void appendKinds(QList<Column> &columns, const Geometry &geometry);

// The page header "PageHeader1", geometry.headerHeight high, with the cell "KindsMemo" over the
// kinds' columns on the top storey.
ReportBand heading(const Geometry &geometry, const QString &kindsTitle);

// The data band "MasterData1", one line per row of linesSource with a cell for each column; adds
// each column's heading cell "Head<field>" to header. A heading cell spans both storeys where
// spansBoth says so, else it takes the lower.
ReportBand linesBand(ReportBand &header, const QList<Column> &columns, const Geometry &geometry,
                     const QString &linesSource,
                     const std::function<bool(const Column &)> &spansBoth);

// The page footer "PageFooter1" with the dean's and the head of the department's signatures.
ReportBand signatures();

} // namespace LoadTableTemplate
