/*
 * Builds the layout of one teacher's distributed load report, as bands and cells that refer to
 * fields by name. The title's texts read the teacher source and the table's rows read the lines
 * source. LoadTableTemplate supplies the page, the table and the signatures; this code adds the
 * columns around the kinds and a second group title over the forms of study. The header is filled
 * in three steps, heading(), the forms' cell and linesBand(), and joins the report after the last
 * of them.
 */
#include "reporting/templates/DistributedLoadTemplate.h"

#include "reporting/templates/LoadTableTemplate.h"
#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

using LoadTableTemplate::Column;
using LoadTableTemplate::FontPixels;
using LoadTableTemplate::framed;
using LoadTableTemplate::NumberPixels;

const QString Lines = QString::fromUtf16(DistributedLoadSources::LinesSource);
const QString Teacher = QString::fromUtf16(DistributedLoadSources::TeacherSource);

// The fixed columns end at 80 + 20 = 100, where the kinds begin; changing a width in columns()
// means moving kindsLeft with it.
constexpr LoadTableTemplate::Geometry Geometry{
        .kindsLeft = 100, .kindWidth = 7.9, .topStorey = 6, .headerHeight = 14, .rowHeight = 5};
constexpr double TotalsLeft = Geometry.totalsLeft();

QList<Column> columns()
{
    QList<Column> list{
            {0, 46, u"Дисциплина"_s, u"Label"_s, HAlign::Left, FontPixels},
            {46, 26, u"Группы (подгруппы)"_s, u"Groups"_s, HAlign::Left, FontPixels},
            {72, 8, u"Студ."_s, u"Students"_s, HAlign::Center, NumberPixels},
            {80, 20, u"Факультет"_s, u"Faculty"_s, HAlign::Left, NumberPixels},
    };
    LoadTableTemplate::appendKinds(list, Geometry);
    // The forms of study share what is left of the page's width.
    constexpr double TotalWidth = 11.1;
    // The page's 277 mm less the kinds' end and the total column is cut into three equal parts, so
    // the last form ends at the right margin whatever the kinds' width is. A kindWidth that pushes
    // TotalsLeft past 265.9 would make this negative.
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
    report.page = LoadTableTemplate::page();

    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(22)};
    // Adds a centred line across the full width to title, which it captures by reference. Each is
    // 6 mm high, so the lines at 0, 7 and 13 do not overlap; the last ends at 19 of the band's 22
    // mm and leaves a gap before the table.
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
    // The commas are fixed text between the fields, not part of their values.
    titleLine(u"TeacherMemo"_s, 13,
              u"Преподаватель: "_s + fieldExpression(Teacher, u"Teacher"_s) + u", "_s
                      + fieldExpression(Teacher, u"Position"_s) + u", "_s
                      + fieldExpression(Teacher, u"Degree"_s),
              FontPixels, true);

    ReportBand header = LoadTableTemplate::heading(Geometry, u"Часы по видам нагрузки"_s);
    // The group title over the three forms starts where the total column ends. The 11.1 here
    // repeats TotalWidth of columns(), which is local to that function: change both together, or
    // this cell no longer lines up with the columns below it.
    ReportText formsCell = framed(
            u"FormsMemo"_s,
            mmRect(TotalsLeft + 11.1, 0, 277 - TotalsLeft - 11.1, Geometry.topStorey), FontPixels);
    formsCell.text = u"Формы обучения"_s;
    header.texts << formsCell;

    // The position alone cannot decide here, since the forms also stand right of the kinds but
    // have "FormsMemo" above them. So the total column is picked out by its field: it takes 0 to
    // 14 mm, while the forms and the kinds take 6 to 14 mm.
    const ReportBand rows = LoadTableTemplate::linesBand(
            header, columns(), Geometry, Lines, [](const Column &column) {
                return column.left < Geometry.kindsLeft || column.field == u"Total";
            });

    const ReportBand signatures = LoadTableTemplate::signatures();

    // Earlier, the header would still have lacked the cells that linesBand() adds.
    report.bands << title << header << rows << signatures;
    return report;
}
