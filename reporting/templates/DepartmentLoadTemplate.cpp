/*
 * Builds the layout of the department's load report: it places bands and cells and names the
 * fields they print, but reads no data itself. The table comes from LoadTableTemplate, fed with
 * this report's geometry and columns. heading() starts the page header, then linesBand() completes
 * it with the column titles while it makes the matching row cells, so the two calls have to come
 * in that order and before the header joins the report. Texts outside the table take their values
 * from the department source, the table's rows from the lines source.
 */
#include "reporting/templates/DepartmentLoadTemplate.h"

#include "reporting/templates/LoadTableTemplate.h"
#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

using LoadTableTemplate::Column;
using LoadTableTemplate::FontPixels;
using LoadTableTemplate::NumberPixels;

const QString Lines = QString::fromUtf16(DepartmentLoadSources::LinesSource);
const QString Department = QString::fromUtf16(DepartmentLoadSources::DepartmentSource);

constexpr double ChartHeight = 150;
// kindsLeft has to equal the right edge of the last fixed column, 113 + 11 = 124, or the kinds'
// columns would overlap it or leave a gap. The lower storey of the heading gets 14 - 6 = 8 mm.
constexpr LoadTableTemplate::Geometry Geometry{
        .kindsLeft = 124, .kindWidth = 7.2, .topStorey = 6, .headerHeight = 14, .rowHeight = 5};
constexpr double TotalsLeft = Geometry.totalsLeft();

QList<Column> columns()
{
    QList<Column> list{
            {0, 38, u"Преподаватель"_s, u"Label"_s, HAlign::Left, FontPixels},
            {38, 24, u"Должность"_s, u"Position"_s, HAlign::Left, NumberPixels},
            {62, 18, u"Ученая степень"_s, u"Degree"_s, HAlign::Left, NumberPixels},
            {80, 24, u"Вид занятости"_s, u"Kind"_s, HAlign::Left, NumberPixels},
            {104, 9, u"Ставка"_s, u"Rate"_s, HAlign::Center, NumberPixels},
            {113, 11, u"План, ч"_s, u"Planned"_s, HAlign::Center, NumberPixels},
    };
    LoadTableTemplate::appendKinds(list, Geometry);
    // 277 is the printable width in mm: 297 for A4 landscape less two margins of 10. What the
    // kinds leave of it is halved between the two closing columns, so a wider kindWidth narrows
    // these.
    const double rest = 277 - TotalsLeft;
    list << Column{TotalsLeft, rest / 2, u"Всего"_s, u"Total"_s, HAlign::Center, NumberPixels}
         << Column{TotalsLeft + rest / 2, rest / 2,       u"Разница"_s,
                   u"Difference"_s,       HAlign::Center, NumberPixels};
    return list;
}

} // namespace

ReportTemplate departmentLoadTemplate()
{
    ReportTemplate report{.name = u"frxKafedra_nagruzka"_s};
    report.page = LoadTableTemplate::page();

    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(16)};
    title.texts << ReportText{.name = u"TitleMemo"_s,
                              .rect = mmRect(0, 0, 277, 7),
                              .text = u"Распределение учебной нагрузки "_s
                                      + fieldExpression(Department, u"Department"_s) + u" на "_s
                                      + fieldExpression(Department, u"Year"_s) + u" учебный год"_s,
                              .font = ReportFont{.pixelHeight = 13, .bold = true},
                              .hAlign = HAlign::Center,
                              .vAlign = VAlign::Center}
                << ReportText{.name = u"FacultyMemo"_s,
                              .rect = mmRect(0, 8, 277, 6),
                              .text = u"Факультет: "_s + fieldExpression(Department, u"Faculty"_s),
                              .font = ReportFont{.pixelHeight = FontPixels},
                              .hAlign = HAlign::Center,
                              .vAlign = VAlign::Center};

    ReportBand header = LoadTableTemplate::heading(Geometry, u"Часы за год по видам нагрузки"_s);

    // Columns on either side of the kinds have no group title above them, so their headings take
    // both storeys: "Planned" at 113 is left of 124 and fills 0 to 14 mm, while the first kind at
    // 124 gets only 6 to 14 mm, below "KindsMemo". The total column starts at exactly TotalsLeft,
    // hence >= and not >.
    const ReportBand rows = LoadTableTemplate::linesBand(
            header, columns(), Geometry, Lines, [](const Column &column) {
                return column.left < Geometry.kindsLeft || column.left >= TotalsLeft;
            });

    // After the last line: the lectures' shares.
    ReportBand shares{.name = u"Footer1"_s,
                      .kind = BandKind::Footer,
                      .height = mm(8),
                      .masterBand = u"MasterData1"_s};
    // The text is unframed and starts 2 mm down, which keeps it off the table's last line; it ends
    // at 7 of the band's 8 mm. The masterBand name must stay the one linesBand() gives its band.
    shares.texts << ReportText{.name = u"SharesMemo"_s,
                               .rect = mmRect(0, 2, 277, 5),
                               .text = fieldExpression(Department, u"LectureShares"_s),
                               .font = ReportFont{.pixelHeight = FontPixels}};

    // Then each teacher's load against the plan, as a picture.
    ReportBand chart{.name = u"Footer2"_s,
                     .kind = BandKind::Footer,
                     .height = mm(ChartHeight + 4),
                     .masterBand = u"MasterData1"_s};
    // The picture takes 2 to 152 mm of a band 154 mm high, so the 4 mm added to ChartHeight are
    // split evenly above and below it.
    chart.pictures << ReportPicture{.name = u"ChartPicture"_s,
                                    .rect = mmRect(0, 2, 277, ChartHeight),
                                    .dataSource = Department,
                                    .dataField = u"Chart"_s};

    const ReportBand signatures = LoadTableTemplate::signatures();

    // The header goes in only now, when linesBand() has added the column titles to it.
    report.bands << title << header << rows << shares << chart << signatures;
    return report;
}
