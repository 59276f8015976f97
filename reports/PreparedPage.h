#pragma once

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

// What preparing a report produces: pages of positioned objects whose texts are resolved. Every
// output (painter, RTF, the saved-report file, the text dump) works from these alone; nothing in
// them refers back to the template or the data. Coordinates are report units from the paper's
// top-left corner.

struct PreparedObject
{
    enum class Kind : quint8 { Text, Line, Picture };

    Kind kind = Kind::Text;
    // The band instance that printed the object; for objects outside bands inBand is false and
    // band is empty.
    QString band{};
    BandKind bandKind = BandKind::MasterData;
    bool inBand = true;
    QString name{};

    // Text
    QRectF rect{};
    QString text{};
    ReportFont font{};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    FrameSides frame{};
    // Frame lines of a text, the thickness of a line.
    double lineWidth = 1.0;
    int rotation = 0;
    bool wordWrap = true;

    // Line
    QLineF line{};

    // Picture: PNG bytes, drawn scaled into rect.
    QByteArray picture{};

    bool operator==(const PreparedObject &) const = default;
};

// Where a band instance lies on its page.
struct PreparedBand
{
    QString name{};
    BandKind kind = BandKind::MasterData;
    QRectF rect{};

    bool operator==(const PreparedBand &) const = default;
};

struct PreparedPage
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{}; // millimetres
    QList<PreparedBand> bands{};
    QList<PreparedObject> objects{};

    // The paper as it lies, in millimetres and in units.
    QSizeF paperSizeMm() const;
    QSizeF paperSize() const;
    // The printable area in units, from the paper's corner.
    QRectF printableRect() const;
    // The paper with no margins: objects carry their own positions on the paper.
    QPageLayout pageLayout() const;

    bool operator==(const PreparedPage &) const = default;
};

using PreparedPages = QList<PreparedPage>;

namespace Reports {

// A line-per-object text of the pages, for tests and reference files:
//   page 1: A4 landscape, margins 10 10 10 10
//     band ReportTitle1 report-title 37.80,37.80 1046.93x52.91
//     text ReportTitle1/Memo1 37.80,37.80 1046.93x26.46 "Список преподавателей"
//     line -/Line1 37.80,117.17 - 109.61,117.17 w2.00
// Numbers have two decimals; "\n" in a text is written as \n, quotes and backslashes escaped.
// A font is written as the template gives it, its character height in pixels ("Arial 13b" prints
// at 10 pt bold: ReportFont::halfPoints), like every other size here in the template's units.
QString dumpPages(const PreparedPages &pages);
QString bandKindName(BandKind kind);

} // namespace Reports
