#include "reporting/templates/DepartmentLoadTemplate.h"

#include "reporting/DistributedLoad.h"
#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Lines = QString::fromUtf16(DepartmentLoadSources::LinesSource);
const QString Department = QString::fromUtf16(DepartmentLoadSources::DepartmentSource);

constexpr int FontPixels = 11;
constexpr int NumberPixels = 9;
constexpr int KindTitlePixels = 8;
constexpr double ChartHeight = 150;
constexpr double TopStorey = 6;
constexpr double HeaderHeight = 14;
constexpr double RowHeight = 5;
constexpr double KindsLeft = 124;
constexpr double KindWidth = 7.2;
constexpr double TotalsLeft = KindsLeft + DistributedLoad::KindCount * KindWidth;

ReportText framed(const QString &name, const QRectF &rect, int pixels)
{
    return ReportText{.name = name,
                      .rect = rect,
                      .font = ReportFont{.pixelHeight = pixels},
                      .hAlign = HAlign::Center,
                      .vAlign = VAlign::Center,
                      .frame = FrameSide::AllSides};
}

struct Column
{
    double left;
    double width;
    QString title;
    QString field;
    HAlign align;
    int pixels;
};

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
    double left = KindsLeft;
    for (const DistributedLoad::Kind &kind : DistributedLoad::kinds()) {
        list << Column{left,
                       KindWidth,
                       QString::fromUtf16(kind.title),
                       QString::fromUtf16(kind.field),
                       HAlign::Center,
                       NumberPixels};
        left += KindWidth;
    }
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
    report.page = ReportPageSetup{.paper = QPageSize::A4,
                                  .orientation = QPageLayout::Landscape,
                                  .margins = QMarginsF(10, 10, 10, 10)};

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

    ReportBand header{
            .name = u"PageHeader1"_s, .kind = BandKind::PageHeader, .height = mm(HeaderHeight)};
    ReportText kindsCell = framed(
            u"KindsMemo"_s, mmRect(KindsLeft, 0, TotalsLeft - KindsLeft, TopStorey), FontPixels);
    kindsCell.text = u"Часы за год по видам нагрузки"_s;
    header.texts << kindsCell;

    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(RowHeight),
                    .dataSource = Lines};
    for (const Column &column : columns()) {
        const bool kind = column.left >= KindsLeft && column.left < TotalsLeft;
        // The kinds' short titles in a smaller type: "курсР" fits the narrow column whole.
        ReportText cell = framed(
                u"Head"_s + column.field,
                kind ? mmRect(column.left, TopStorey, column.width, HeaderHeight - TopStorey)
                     : mmRect(column.left, 0, column.width, HeaderHeight),
                kind ? KindTitlePixels : column.pixels);
        cell.text = column.title;
        header.texts << cell;

        ReportText row = framed(column.field, mmRect(column.left, 0, column.width, RowHeight),
                                column.pixels);
        row.hAlign = column.align;
        row.dataSource = Lines;
        row.dataField = column.field;
        rows.texts << row;
    }

    // After the last line: the lectures' shares.
    ReportBand shares{.name = u"Footer1"_s,
                      .kind = BandKind::Footer,
                      .height = mm(8),
                      .masterBand = u"MasterData1"_s};
    shares.texts << ReportText{.name = u"SharesMemo"_s,
                               .rect = mmRect(0, 2, 277, 5),
                               .text = fieldExpression(Department, u"LectureShares"_s),
                               .font = ReportFont{.pixelHeight = FontPixels}};

    // Then each teacher's load against the plan, as a picture.
    ReportBand chart{.name = u"Footer2"_s,
                     .kind = BandKind::Footer,
                     .height = mm(ChartHeight + 4),
                     .masterBand = u"MasterData1"_s};
    chart.pictures << ReportPicture{.name = u"ChartPicture"_s,
                                    .rect = mmRect(0, 2, 277, ChartHeight),
                                    .dataSource = Department,
                                    .dataField = u"Chart"_s};

    ReportBand signatures{.name = u"PageFooter1"_s, .kind = BandKind::PageFooter, .height = mm(8)};
    signatures.texts << ReportText{.name = u"DeanMemo"_s,
                                   .rect = mmRect(10, 2, 110, 5),
                                   .text = u"Директор (декан) ____________________"_s,
                                   .font = ReportFont{.pixelHeight = FontPixels}}
                     << ReportText{.name = u"HeadMemo"_s,
                                   .rect = mmRect(150, 2, 110, 5),
                                   .text = u"Зав. кафедрой ____________________"_s,
                                   .font = ReportFont{.pixelHeight = FontPixels}};

    report.bands << title << header << rows << shares << chart << signatures;
    return report;
}
