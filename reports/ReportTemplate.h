#pragma once

#include <QFlags>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The template model: a page with bands, and the text cells and lines that the bands hold.
//
// Geometry is in report units, 96 to the inch (37.7953 to the centimetre); Reports::mm() turns
// millimetres into units. Paper and margins are in millimetres. Objects of a band are placed
// relative to the band's top and to the left edge of the printable area (the paper less its
// margins); objects outside bands relative to the printable area's top-left corner, which is the
// paper's corner when the margins are 0.
//
// Everything here is a plain value: a template is built in code with designated initializers,
//   band.texts << ReportText{.name = u"Memo1"_s, .rect = Reports::mmRect(0, 0, 277, 7),
//                            .text = u"Список преподавателей"_s, .hAlign = HAlign::Center};
// and copied freely. The engine checks a template when it prepares it (ReportError).

namespace Reports {

// Millimetres to report units.
double mm(double millimetres);
// A rectangle given in millimetres, in report units.
QRectF mmRect(double left, double top, double width, double height);

// Gaps between a cell's edges and its text, in units: left and right, top and bottom.
inline constexpr double TextGapX = 2.0;
inline constexpr double TextGapY = 1.0;

} // namespace Reports

enum class BandKind : quint8 {
    ReportTitle, // once, at the top of page 1, above the page header
    PageHeader, // at the top of every page
    MasterData, // once per row of its data source
    Footer, // once, after the last row of its master band
    PageFooter, // at the bottom of every page
};

enum class HAlign : quint8 { Left, Center, Right };
enum class VAlign : quint8 { Top, Center, Bottom };

enum class FrameSide : quint8 {
    NoSides = 0,
    Left = 1,
    Top = 2,
    Right = 4,
    Bottom = 8,
    AllSides = 15,
};
Q_DECLARE_FLAGS(FrameSides, FrameSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(FrameSides)

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    // Character height in pixels at 96 dpi, as the templates give it: 11 is 8 pt, 13 is 10 pt,
    // 19 is 14 pt, 21 is 16 pt.
    int pixelHeight = 13;
    bool bold = false;

    // The size the text prints at, in half points (16 for 11 px; the rule is in
    // ReportTemplate.cpp) and in report units (10.67 for 11 px).
    int halfPoints() const;
    double unitSize() const;

    bool operator==(const ReportFont &) const = default;
};

// How the values of a cell's expressions are written. An empty format writes them in their plain
// form (see ValueFormat.h); otherwise a printf-like format ("%2.2f", "%d", "%g", "%e", "%n"), with
// the decimal point replaced by decimalSeparator when that is set.
struct DisplayFormat
{
    QString format{};
    QChar decimalSeparator{};

    bool isEmpty() const { return format.isEmpty(); }
};

// A text cell. Its text may mix literal text with expressions in square brackets:
//   [frxDBUch_plan."Discip"]   or [<frxDBUch_plan."Discip">]   a field's value
//   [Line]                     the row's number within its master band, from 1
//   [SUM(<frxDBUch_plan."Lekcii">,MasterData1,2)]   the sum over the rows printed by the band;
//                              flag 2 makes it a running total, otherwise it restarts after the
//                              cell's band is printed (a page footer then sums its page)
// A cell bound to a field (dataSource and dataField set) ignores its text and prints the field's
// display text, or the field's value through the cell's format when it has one.
// "\n" in the text starts a new line.
struct ReportText
{
    QString name{};
    QRectF rect{};
    QString text{};
    QString dataSource{};
    QString dataField{};
    ReportFont font{};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    FrameSides frame{};
    double frameWidth = 1.0;
    // Degrees counter-clockwise: 0, 90 (reads upwards), 180 or 270.
    int rotation = 0;
    bool wordWrap = true;
    DisplayFormat format{};
    // Off: square brackets are printed as they are.
    bool allowExpressions = true;

    bool isBound() const { return !dataSource.isEmpty() && !dataField.isEmpty(); }
};

// A straight line (usually a horizontal rule) from one point to another, of the given thickness.
struct ReportLine
{
    QString name{};
    QLineF line{};
    double width = 1.0;
};

// A picture a data source gives: the field's value (of the source's current row) is a QImage or
// PNG bytes, drawn as large as the rectangle holds it in its proportions, at its top left. A
// null value draws nothing. A band that holds pictures alone is shorter by the room the shortest
// of them leaves unused at its rectangle's bottom. Pictures keep their size and move with
// what lies above them when the band's cells stretch.
struct ReportPicture
{
    QString name{};
    QRectF rect{};
    QString dataSource{};
    QString dataField{};
};

struct ReportBand
{
    QString name{};
    BandKind kind = BandKind::MasterData;
    double height = 0.0;
    // Master data: the name of the data source that it walks.
    QString dataSource{};
    // Footer: the name of its master data band.
    QString masterBand{};
    QList<ReportText> texts{};
    QList<ReportLine> lines{};
    QList<ReportPicture> pictures{};
};

struct ReportPageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Left, top, right, bottom, in millimetres.
    QMarginsF margins{};

    // The paper as it lies (landscape swaps the sides), in millimetres.
    QSizeF paperSizeMm() const;
    // The paper less its margins, in report units.
    QSizeF printableSize() const;
};

// One page template. Bands print in the order of their kinds (title, page header, each master
// band in list order with its footers, page footer); several bands of one kind print in list
// order.
struct ReportTemplate
{
    QString name{};
    ReportPageSetup page{};
    QList<ReportBand> bands{};
    // Objects lying outside bands: printed once, on the first page.
    QList<ReportText> pageTexts{};
    QList<ReportLine> pageLines{};

    ReportBand *band(const QString &name);
    const ReportBand *band(const QString &name) const;
};
