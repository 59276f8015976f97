/*
 * Builds a landscape A4 report template out of a title band, a page header band and a data band.
 * The column table drives a single loop that makes a title cell and a row cell from each entry, so
 * headings and values line up. Texts taken from data are written as expressions naming a source
 * and a field. The title draws on two sources: the group and specialty come from the group source,
 * the semester and year from the rows' own.
 */
#include "reporting/templates/SemesterPlanTemplate.h"

#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

// The row cells' names repeat this text as a literal, so a change here does not rename them.
const QString Source = u"frxDBUch_plan"_s;
// The group the plan is for (ReportSet's PlanGroupSource): a stream's row names its first group.
const QString GroupSource = u"frxDBPlanGroup"_s;

// Title cells and row cells share one column geometry; both are as high as their band. Each
// title keeps a millimetre or more between its longest line and the cell's sides.
struct Column
{
    // Left edge and width are in millimetres, as mmRect takes them.
    double left;
    double width;
    const char16_t *titleCell;
    const char16_t *title;
    const char16_t *field; // nullptr: the row number
};

// Each left is the previous left plus its width (10 + 10 = 20, 20 + 50 = 70, up to 200 + 51 =
// 251), so neighbouring frames share an edge. Widening a column means moving those after it.
constexpr Column Columns[] = {
        {10, 10, u"Memo9", u"№", nullptr},
        {20, 50, u"Memo2", u"Дисциплина", u"Discip"},
        {70, 15, u"Memo3", u"Лекции\n(часы)", u"Lekcii"},
        {85, 19, u"Memo4", u"Практика\n(часы)", u"Praktika"},
        {104, 23, u"Memo5", u"Лаб. работы\n(часы)", u"Lab_rab"},
        {127, 30, u"Memo6", u"Самост. работы\n(часы)", u"Samost_rab"},
        {157, 23, u"Memo7", u"Форма контроля", u"Forma_kontr"},
        {180, 20, u"Memo8", u"Курсовая работа", u"Kurs_rab"},
        {200, 51, u"Memo10", u"ФИО\nпреподавателя", u"Prepod"},
};

constexpr double RowHeight = 10;
// Kept by hand: 251 - 10 = 241, so it must follow a change of the columns.
constexpr double TableWidth = 241; // the columns' widths: the titles above are centred on it

// Fills in place and looks but leaves the text and data binding to the caller. The cell starts at
// the band's top and takes its full height.
ReportText tableCell(const QString &name, double left, double width)
{
    return ReportText{.name = name,
                      .rect = mmRect(left, 0, width, RowHeight),
                      .font = ReportFont{.pixelHeight = 13},
                      .hAlign = HAlign::Center,
                      .vAlign = VAlign::Center,
                      .frame = FrameSide::AllSides};
}

// The left edge of 10 is the first column's, and the height of 5 lets lines at 0, 5 and 10 stack
// without overlapping. The source sets the expression alone; dataSource stays unset.
ReportText titleLine(const QString &name, double top, const QString &field, bool bold,
                     const QString &source = Source)
{
    ReportText text{.name = name,
                    .rect = mmRect(10, top, TableWidth, 5),
                    .text = fieldExpression(source, field),
                    .font = ReportFont{.pixelHeight = 13, .bold = bold},
                    .hAlign = HAlign::Center};
    return text;
}

} // namespace

ReportTemplate semesterPlanTemplate()
{
    ReportTemplate report{.name = u"frxUch_plan_sem"_s};
    report.page = ReportPageSetup{.paper = QPageSize::A4,
                                  .orientation = QPageLayout::Landscape,
                                  .margins = QMarginsF(20, 30, 20, 15)};

    // The last line ends at 10 + 5 = 15 mm, which leaves 3 mm of the band empty below it.
    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(18)};
    ReportText grupa = titleLine(u"frxDBUch_planGrupa"_s, 0, u"Grupa"_s, true, GroupSource);
    grupa.dataSource = GroupSource;
    grupa.dataField = u"Grupa"_s;
    ReportText spec = titleLine(u"frxDBUch_planSpec"_s, 5, u"Spec"_s, false, GroupSource);
    spec.dataSource = GroupSource;
    spec.dataField = u"Spec"_s;
    // Uses the default source and gets no dataField, because the finished text joins two fields
    // with fixed words.
    ReportText semestr = titleLine(u"frxDBUch_planSemestr"_s, 10, u"Semestr"_s, true);
    // The plan is that of one academic year: the rows' own.
    semestr.text += u" семестр на "_s + fieldExpression(Source, u"Year"_s) + u" учебный год"_s;
    title.texts << grupa << spec << semestr;

    ReportBand header{
            .name = u"PageHeader1"_s, .kind = BandKind::PageHeader, .height = mm(RowHeight)};
    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(RowHeight),
                    .dataSource = Source};
    for (const Column &column : Columns) {
        ReportText titleCell
                = tableCell(QString::fromUtf16(column.titleCell), column.left, column.width);
        titleCell.text = QString::fromUtf16(column.title);
        header.texts << titleCell;

        // The row number has no field behind it. Without the continue below, this column would
        // also get a second cell with an empty field name.
        if (!column.field) {
            ReportText line = tableCell(u"Line"_s, column.left, column.width);
            line.text = u"[Line]"_s;
            rows.texts << line;
            continue;
        }
        const QString field = QString::fromUtf16(column.field);
        ReportText cell = tableCell(u"frxDBUch_plan"_s + field, column.left, column.width);
        cell.text = fieldExpression(Source, field);
        cell.dataSource = Source;
        cell.dataField = field;
        rows.texts << cell;
    }

    report.bands << title << header << rows;
    return report;
}
