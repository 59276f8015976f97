/*
 * Makes the parts that the two load reports have in common, with sizes taken from the caller's
 * Geometry. A caller lists its columns, puts the kinds among them with appendKinds(), gets the
 * header band from heading() and passes that band on to linesBand(), which adds the column titles
 * to it and returns the row band. Whether a column belongs to the kinds is told by its position
 * alone, so Geometry and the column list have to agree.
 */
#include "reporting/templates/LoadTableTemplate.h"

#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::mm;
using Reports::mmRect;

namespace LoadTableTemplate {

// The margins leave 297 - 2 x 10 = 277 mm across, the width on which the callers base their
// columns and titles; other margins would need those changed too.
ReportPageSetup page()
{
    return ReportPageSetup{.paper = QPageSize::A4,
                           .orientation = QPageLayout::Landscape,
                           .margins = QMarginsF(10, 10, 10, 10)};
}

ReportText framed(const QString &name, const QRectF &rect, int pixels, bool bold)
{
    return ReportText{.name = name,
                      .rect = rect,
                      .font = ReportFont{.pixelHeight = pixels, .bold = bold},
                      .hAlign = HAlign::Center,
                      .vAlign = VAlign::Center,
                      .frame = FrameSide::AllSides};
}

void appendKinds(QList<Column> &columns, const Geometry &geometry)
{
    // The left edge moves by one width per kind: from 100 with 7.9 mm each, the columns start at
    // 100, 107.9, 115.8 and so on. DistributedLoad::kinds() has to give KindCount entries, or they
    // would not end at totalsLeft(), where the callers place the next column.
    double left = geometry.kindsLeft;
    for (const DistributedLoad::Kind &kind : DistributedLoad::kinds()) {
        columns << Column{left,
                          geometry.kindWidth,
                          QString::fromUtf16(kind.title),
                          QString::fromUtf16(kind.field),
                          HAlign::Center,
                          NumberPixels};
        left += geometry.kindWidth;
    }
}

ReportBand heading(const Geometry &geometry, const QString &kindsTitle)
{
    ReportBand band{.name = u"PageHeader1"_s,
                    .kind = BandKind::PageHeader,
                    .height = mm(geometry.headerHeight)};
    // Covers exactly the kinds' columns, from kindsLeft to totalsLeft(), and only the top storey,
    // since linesBand() puts their titles beneath it.
    ReportText kinds
            = framed(u"KindsMemo"_s,
                     mmRect(geometry.kindsLeft, 0, geometry.totalsLeft() - geometry.kindsLeft,
                            geometry.topStorey),
                     FontPixels);
    kinds.text = kindsTitle;
    band.texts << kinds;
    return band;
}

// Makes heading and row cells in the same loop from the same left and width, so titles and values
// stay aligned. It changes header, which therefore has to be finished here before the caller adds
// it to the report.
ReportBand linesBand(ReportBand &header, const QList<Column> &columns, const Geometry &geometry,
                     const QString &linesSource,
                     const std::function<bool(const Column &)> &spansBoth)
{
    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(geometry.rowHeight),
                    .dataSource = linesSource};
    const double totalsLeft = geometry.totalsLeft();
    for (const Column &column : columns) {
        // Affects only the title's type size; the values below keep column.pixels.
        const bool isKind = column.left >= geometry.kindsLeft && column.left < totalsLeft;
        // With a heading of 14 mm and a top storey of 6, a cell that does not span both starts at
        // 6 and is 8 mm high. The prefix keeps its name apart from the row cell's, which is the
        // bare field.
        ReportText cell = framed(
                u"Head"_s + column.field,
                spansBoth(column) ? mmRect(column.left, 0, column.width, geometry.headerHeight)
                                  : mmRect(column.left, geometry.topStorey, column.width,
                                           geometry.headerHeight - geometry.topStorey),
                isKind ? KindTitlePixels : column.pixels);
        cell.text = column.title;
        header.texts << cell;

        ReportText row
                = framed(column.field, mmRect(column.left, 0, column.width, geometry.rowHeight),
                         column.pixels);
        // framed() centres the text; columns of names need the left edge instead.
        row.hAlign = column.align;
        // The row cell carries no text of its own, only the source and field that it shows.
        row.dataSource = linesSource;
        row.dataField = column.field;
        rows.texts << row;
    }
    return rows;
}

ReportBand signatures()
{
    // Both texts start 2 mm down and end at 7 of the band's 8 mm; across, they take 10 to 120 and
    // 150 to 260 mm.
    ReportBand band{.name = u"PageFooter1"_s, .kind = BandKind::PageFooter, .height = mm(8)};
    const auto signature
            = [&](const QString &name, double left, double width, const QString &text) {
                  band.texts << ReportText{.name = name,
                                           .rect = mmRect(left, 2, width, 5),
                                           .text = text,
                                           .font = ReportFont{.pixelHeight = FontPixels}};
              };
    signature(u"DeanMemo"_s, 10, 110, u"Директор (декан) ____________________"_s);
    signature(u"HeadMemo"_s, 150, 110, u"Зав. кафедрой ____________________"_s);
    return band;
}

} // namespace LoadTableTemplate
