#include "reporting/templates/DistributedLoadTemplate.h"

#include "reporting/DistributedLoad.h"
#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Lines = QString::fromUtf16(DistributedLoadSources::LinesSource);
const QString Teacher = QString::fromUtf16(DistributedLoadSources::TeacherSource);

constexpr int FontPixels = 11;
constexpr int NumberPixels = 9;
constexpr int KindTitlePixels = 8;
constexpr double TopStorey = 6;
constexpr double HeaderHeight = 14;
constexpr double RowHeight = 5;
constexpr double KindsLeft = 100;
constexpr double KindWidth = 7.9;
constexpr double TotalsLeft = KindsLeft + DistributedLoad::KindCount * KindWidth;

ReportText framed(const QString &name, const QRectF &rect, int pixels = FontPixels,
                  bool bold = false)
{
    return ReportText{.name = name,
                      .rect = rect,
                      .font = ReportFont{.pixelHeight = pixels, .bold = bold},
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
            {0, 46, u"Дисциплина"_s, u"Label"_s, HAlign::Left, FontPixels},
            {46, 26, u"Группы (подгруппы)"_s, u"Groups"_s, HAlign::Left, FontPixels},
            {72, 8, u"Студ."_s, u"Students"_s, HAlign::Center, NumberPixels},
            {80, 20, u"Факультет"_s, u"Faculty"_s, HAlign::Left, NumberPixels},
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
    // The forms of study share what is left of the page's width.
    constexpr double TotalWidth = 11.1;
    constexpr double FormWidth = (277 - TotalsLeft - TotalWidth) / 3;
    list << Column{TotalsLeft, TotalWidth, u"Всего"_s, u"Total"_s, HAlign::Center, NumberPixels}
         << Column{TotalsLeft + TotalWidth, FormWidth,      u"очн."_s,
                   u"FullTime"_s,           HAlign::Center, NumberPixels}
         << Column{TotalsLeft + TotalWidth + FormWidth,
                   FormWidth,
                   u"заоч."_s,
                   u"Extramural"_s,
                   HAlign::Center,
                   NumberPixels}
         << Column{TotalsLeft + TotalWidth + 2 * FormWidth,
                   FormWidth,
                   u"о.-з."_s,
                   u"PartTime"_s,
                   HAlign::Center,
                   NumberPixels};
    return list;
}

} // namespace

ReportTemplate distributedLoadTemplate()
{
    ReportTemplate report{.name = u"frxRaspr_nagruzka"_s};
    report.page = ReportPageSetup{.paper = QPageSize::A4,
                                  .orientation = QPageLayout::Landscape,
                                  .margins = QMarginsF(10, 10, 10, 10)};

    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(22)};
    const auto titleLine
            = [&](const QString &name, double top, const QString &text, int pixels, bool bold) {
                  title.texts << ReportText{.name = name,
                                            .rect = mmRect(0, top, 277, 6),
                                            .text = text,
                                            .font = ReportFont{.pixelHeight = pixels, .bold = bold},
                                            .hAlign = HAlign::Center,
                                            .vAlign = VAlign::Center};
              };
    titleLine(u"TitleMemo"_s, 0,
              u"Индивидуальная распределенная нагрузка на "_s + fieldExpression(Teacher, u"Year"_s)
                      + u" учебный год"_s,
              13, true);
    titleLine(u"FacultyMemo"_s, 7,
              u"Факультет: "_s + fieldExpression(Teacher, u"Faculty"_s) + u"    Кафедра: "_s
                      + fieldExpression(Teacher, u"Department"_s),
              FontPixels, false);
    titleLine(u"TeacherMemo"_s, 13,
              u"Преподаватель: "_s + fieldExpression(Teacher, u"Teacher"_s) + u", "_s
                      + fieldExpression(Teacher, u"Position"_s) + u", "_s
                      + fieldExpression(Teacher, u"Degree"_s),
              FontPixels, true);

    ReportBand header{
            .name = u"PageHeader1"_s, .kind = BandKind::PageHeader, .height = mm(HeaderHeight)};
    ReportText kindsCell
            = framed(u"KindsMemo"_s, mmRect(KindsLeft, 0, TotalsLeft - KindsLeft, TopStorey));
    kindsCell.text = u"Часы по видам нагрузки"_s;
    ReportText formsCell = framed(u"FormsMemo"_s,
                                  mmRect(TotalsLeft + 11.1, 0, 277 - TotalsLeft - 11.1, TopStorey));
    formsCell.text = u"Формы обучения"_s;
    header.texts << kindsCell << formsCell;

    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(RowHeight),
                    .dataSource = Lines};
    for (const Column &column : columns()) {
        const bool spansBoth = column.left < KindsLeft || column.field == u"Total";
        // The kinds' short titles in a smaller type: "курсП" fits its narrow column whole.
        const bool isKind = column.left >= KindsLeft && column.left < TotalsLeft;
        ReportText cell = framed(
                u"Head"_s + column.field,
                spansBoth ? mmRect(column.left, 0, column.width, HeaderHeight)
                          : mmRect(column.left, TopStorey, column.width, HeaderHeight - TopStorey),
                isKind ? KindTitlePixels : column.pixels, false);
        cell.text = column.title;
        header.texts << cell;

        ReportText row = framed(column.field, mmRect(column.left, 0, column.width, RowHeight),
                                column.pixels);
        row.hAlign = column.align;
        row.dataSource = Lines;
        row.dataField = column.field;
        rows.texts << row;
    }

    ReportBand signatures{.name = u"PageFooter1"_s, .kind = BandKind::PageFooter, .height = mm(8)};
    const auto signature
            = [&](const QString &name, double left, double width, const QString &text) {
                  signatures.texts << ReportText{.name = name,
                                                 .rect = mmRect(left, 2, width, 5),
                                                 .text = text,
                                                 .font = ReportFont{.pixelHeight = FontPixels}};
              };
    signature(u"DeanMemo"_s, 10, 110, u"Директор (декан) ____________________"_s);
    signature(u"HeadMemo"_s, 150, 110, u"Зав. кафедрой ____________________"_s);

    report.bands << title << header << rows << signatures;
    return report;
}
