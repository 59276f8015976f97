/*
 * Builds the layout of a teacher's individual plan from one table of columns. Each entry of
 * Columns yields three cells with the same left edge and width: a title in the heading, a cell in
 * the row band and a cell in the totals band, so a column is changed in one place. The group cells
 * above the titles are placed by hand in addHeading() and have to follow the columns' edges.
 * Values are given as field names and expressions over two sources, the plan and its teacher. The
 * totals refer to the row band by its name, "MasterData1", which ties the sums, the footer and the
 * rows together.
 */
#include "reporting/templates/IndividualPlanTemplate.h"

#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Plan = u"frxDBUch_plan"_s;
const QString Teacher = u"frxDBPlanPrepod"_s;

constexpr int FontPixels = 11;
constexpr double HeaderHeight = 34;
constexpr double RowHeight = 10;
// Two lines of the teacher's name with "Итог" and room above and below them.
constexpr double FooterHeight = 10;

// Gives the text of an expression, not a number: for "Lekcii" it is
// [SUM(<frxDBUch_plan."Lekcii">,MasterData1,2)]. The band name in it has to match the row band
// made in individualPlanTemplate().
QString total(const QString &name)
{
    return u"[SUM(<"_s + Plan + u".\""_s + name + u"\">,MasterData1,2)]"_s;
}

// Leaves the text empty, so a cell that nobody fills still draws its frame and keeps the grid
// whole.
ReportText framed(const QString &name, const QRectF &rect, bool bold = false)
{
    return ReportText{.name = name,
                      .rect = rect,
                      .font = ReportFont{.pixelHeight = FontPixels, .bold = bold},
                      .hAlign = HAlign::Center,
                      .vAlign = VAlign::Center,
                      .frame = FrameSide::AllSides};
}

// One column of the table: its title in the heading's bottom storey, its row cell and its cell
// in the totals line.
enum class Row : quint8 {
    Bound, // bound to `name` of the plan
    Text, // a blank and `name` of the plan, left-aligned
    Staff, // the plan's staff rates with two decimals and a comma
    TeacherPost // bound to `name` of the plan's teacher
};

// What the column's cell in the totals line holds: only a frame, the sum of the column's own
// field, or the teacher's name followed by "Итог".
enum class Total : quint8 { Empty, Sum, TeacherName };

// Texts are plain char16_t pointers so that the table can be constexpr; they become QStrings where
// the cells are made. Positions are in mm from the left margin.
struct Column
{
    double left;
    double width;
    // Name of the heading cell; totalCell below is the name of the cell in the totals line. The
    // row cell's name is built from the field instead, in rowCell().
    const char16_t *titleCell;
    const char16_t *title;
    // Turns only the title by 90 degrees, so that a long word fits a column 8 or 9 mm wide; the
    // row and total cells stay level.
    bool turned;
    // Applies to the title, the row cell and the total cell alike.
    bool bold;
    Row row;
    // The field that the row cell prints, and the one a Total::Sum cell adds up.
    const char16_t *name;
    const char16_t *totalCell;
    Total total;
};

// The columns join without gaps: each left is the previous left plus its width, from 0 up to 268 +
// 9 = 277, the width of A4 landscape between margins of 10 mm. Widening one means shifting those
// after it, taking the space from another, and correcting the group cells in addHeading().
constexpr Column Columns[] = {
        // The cell is too narrow for "специальности" on a line of its own: broken where Russian
        // hyphenates it.
        {0, 17, u"Memo9", u"Шифр\nспециаль-\nности", false, false, Row::Bound, u"Shifr_spec",
         u"Memo18", Total::Empty},
        {17, 16, u"Memo1", u"Форма обучения:\nочная, заочная", true, false, Row::Bound,
         u"Forma_obuch", u"Memo19", Total::Empty},
        {33, 42, u"Memo2", u"Наименование\nдисциплины", false, false, Row::Text, u"Discip",
         u"Memo20", Total::Empty},
        {75, 8, u"Memo7", u"Семестр", true, false, Row::Bound, u"Semestr", u"Memo21", Total::Empty},
        {83, 8, u"Memo8", u"Кол-во студ.", true, false, Row::Bound, u"Kolvo_studs", u"Memo22",
         Total::Empty},
        {91, 9, u"Memo3", u"Лекции", true, false, Row::Bound, u"Lekcii", u"Memo23", Total::Sum},
        {100, 9, u"Memo4", u"Практика", true, false, Row::Bound, u"Praktika", u"Memo24",
         Total::Sum},
        {109, 9, u"Memo5", u"Лаб. работы", true, false, Row::Bound, u"Lab_rab", u"Memo25",
         Total::Sum},
        {118, 9, u"Memo35", u"Консультация", true, false, Row::Bound, u"Konsult", u"Memo36",
         Total::Sum},
        {127, 9, u"Memo27", u"Зачет", true, false, Row::Bound, u"Zachet", u"Memo40", Total::Sum},
        {136, 9, u"Memo37", u"Экзамен", true, false, Row::Bound, u"Ekzamen", u"Memo41", Total::Sum},
        {145, 9, u"Memo38", u"Курсовые\nработы", true, false, Row::Bound, u"Kursovaya", u"Memo42",
         Total::Sum},
        {154, 10, u"Memo6", u"Самост. работы", true, false, Row::Bound, u"Samost_rab", u"Memo26",
         Total::Sum},
        {164, 12, u"Memo28", u"Аудиторные", true, true, Row::Bound, u"AuditItogo", u"Memo43",
         Total::Sum},
        {176, 14, u"Memo13", u"ИТОГО", true, true, Row::Bound, u"Itogo", u"Memo44", Total::Sum},
        {190, 45, u"Memo10", u"ФИО преподавателя", false, false, Row::Text, u"Prepod",
         u"frxDBUch_planPrepod1", Total::TeacherName},
        {235, 33, u"Memo14", u"Должность", false, false, Row::TeacherPost, u"Doljnost", u"Memo31",
         Total::Empty},
        {268, 9, u"Memo29", u"Кол-во ставок", true, false, Row::Staff, u"KolvoStavok", u"Memo45",
         Total::Sum},
};

// Used for the rates in the rows and for their sum, so both look alike: 0.5 prints as 0,50.
const DisplayFormat StaffRates{.format = u"%2.2f"_s, .decimalSeparator = u','};

// Fills the heading's three storeys, which meet at 4.5 and 9 mm. Cells that have nothing to divide
// below them cover the top two storeys at once.
void addHeading(ReportBand &header)
{
    // Top storey.
    header.texts << framed(u"Memo32"_s, mmRect(0, 0, 91, 9));
    // Spans the hour columns, 91 to 190 mm, and is only 4.5 mm high because the groups stand below
    // it. The teacher's cell, 190 to 277 mm, has no groups and so takes the full 9 mm, like the
    // blank cell over the first five columns.
    ReportText allHours = framed(u"Memo33"_s, mmRect(91, 0, 99, 4.5));
    allHours.text = u"Всего часов"_s;
    ReportText teacher = framed(u"Memo46"_s, mmRect(190, 0, 87, 9));
    teacher.text = u"Сведения о преподавателе"_s;
    header.texts << allHours << teacher;

    // Middle storey: text at the top of the cell.
    struct Group
    {
        const char16_t *cell;
        double left;
        double width;
        const char16_t *text;
        bool bold;
    };
    // Each group covers whole columns: the first runs from 91 to 127 over lectures, practice,
    // laboratory work and consultations (4 x 9 = 36), the third from 145 to 164 over columns of 9
    // and 10 mm. Together they fill the 99 mm under "Всего часов".
    constexpr Group Groups[] = {
            {u"Memo34", 91, 36, u"Аудиторные", false},
            {u"Memo11", 127, 18, u"Отчетность", false},
            {u"Memo39", 145, 19, u"Руководство", false},
            {u"Memo12", 164, 26, u"ИТОГ", true},
    };
    for (const Group &group : Groups) {
        ReportText cell = framed(QString::fromUtf16(group.cell),
                                 mmRect(group.left, 4.5, group.width, 4.5), group.bold);
        cell.text = QString::fromUtf16(group.text);
        cell.vAlign = VAlign::Top;
        header.texts << cell;
    }

    // Bottom storey: the column titles.
    for (const Column &column : Columns) {
        // The titles get what the upper storeys leave of the heading, 34 - 9 = 25 mm, which is the
        // length a turned title can use.
        ReportText cell
                = framed(QString::fromUtf16(column.titleCell),
                         mmRect(column.left, 9, column.width, HeaderHeight - 9), column.bold);
        cell.text = QString::fromUtf16(column.title);
        if (column.turned)
            cell.rotation = 90;
        header.texts << cell;
    }
}

ReportText rowCell(const Column &column)
{
    const QString name = QString::fromUtf16(column.name);
    // Only the post comes from the teacher source. The cell's name does not follow the source: the
    // post's cell is called "frxDBPrepodsDoljnost" although it reads "frxDBPlanPrepod".
    const QString source = column.row == Row::TeacherPost ? Teacher : Plan;
    // The row cells keep the names that say what they print.
    const QString cellName = (column.row == Row::TeacherPost ? u"frxDBPrepods"_s : Plan) + name;
    ReportText cell
            = framed(cellName, mmRect(column.left, 0, column.width, RowHeight), column.bold);
    switch (column.row) {
    // The text expression and the data binding name the same source and field; a change to one has
    // to be made to the other.
    case Row::Bound:
    case Row::TeacherPost:
        cell.text = fieldExpression(source, name);
        cell.dataSource = source;
        cell.dataField = name;
        break;
    // The leading blank keeps left-aligned text off the frame. The cell prints more than the
    // field's value, so it gets the expression only and no field binding.
    case Row::Text:
        cell.text = u" "_s + fieldExpression(Plan, name);
        cell.hAlign = HAlign::Left;
        break;
    // Centred like the numbers; the format turns the rate into a text with a comma.
    case Row::Staff:
        cell.text = fieldExpression(Plan, name);
        cell.format = StaffRates;
        break;
    }
    return cell;
}

// Makes the cell below a column's rows. It shares left, width and weight with rowCell(), so the
// frames of the totals line continue those of the rows.
ReportText totalCell(const Column &column)
{
    ReportText cell = framed(QString::fromUtf16(column.totalCell),
                             mmRect(column.left, 0, column.width, FooterHeight), column.bold);
    switch (column.total) {
    case Total::Empty:
        break;
    case Total::Sum:
        cell.text = total(QString::fromUtf16(column.name));
        // Without the format the sum of the rates would not be written like the rates above it.
        if (column.row == Row::Staff)
            cell.format = StaffRates;
        break;
    case Total::TeacherName:
        // Centred: a name that wraps keeps its room on both sides on every line.
        cell.text = fieldExpression(Plan, u"Prepod"_s) + u" Итог"_s;
        // The column itself is not bold, so framed() left this font normal; only its cell in the
        // totals line is emphasised.
        cell.font.bold = true;
        break;
    }
    return cell;
}

// A signature text wraps like any other: where its line for the signature does not fit beside
// the post, it goes below it and the page footer grows. The cells are wide enough for the
// posts printed here to keep their lines beside them.
ReportText signature(const QString &name, double left, double width, const QString &text)
{
    return ReportText{.name = name,
                      .rect = mmRect(left, 0, width, 5),
                      .text = text,
                      .font = ReportFont{.pixelHeight = FontPixels}};
}

} // namespace

ReportTemplate individualPlanTemplate()
{
    ReportTemplate report{.name = u"frxIndivid_plan"_s};
    report.page = ReportPageSetup{.paper = QPageSize::A4,
                                  .orientation = QPageLayout::Landscape,
                                  .margins = QMarginsF(10, 10, 10, 10)};

    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(10)};
    title.texts << ReportText{.name = u"frxDBPrepodsKafedra"_s,
                              .rect = mmRect(0, 0, 277, 9),
                              .text = u"Индивидуальный план преподавателя "_s
                                      + fieldExpression(Teacher, u"Kafedra_of"_s) + u" на "_s
                                      + fieldExpression(Plan, u"Year"_s) + u" учебный год"_s,
                              .font = ReportFont{.pixelHeight = 13, .bold = true},
                              .hAlign = HAlign::Center,
                              .vAlign = VAlign::Center};

    ReportBand header{
            .name = u"PageHeader1"_s, .kind = BandKind::PageHeader, .height = mm(HeaderHeight)};
    addHeading(header);

    // The name is used in two other places: as masterBand of the totals and inside the expression
    // that total() writes. Renaming the band means changing all three.
    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(RowHeight),
                    .dataSource = Plan};
    ReportBand totals{.name = u"Footer1"_s,
                      .kind = BandKind::Footer,
                      .height = mm(FooterHeight),
                      .masterBand = u"MasterData1"_s};
    // One pass fills both bands, so a column cannot have a row cell without a cell in the totals
    // line.
    for (const Column &column : Columns) {
        rows.texts << rowCell(column);
        totals.texts << totalCell(column);
    }

    ReportBand signatures{.name = u"PageFooter1"_s, .kind = BandKind::PageFooter, .height = mm(6)};
    // The texts take 10 to 62, 116 to 162 and 224 to 272 mm, so they stay apart and inside the 277
    // mm of the page.
    signatures.texts << signature(u"Memo15"_s, 10, 52, u"Директор НОРВИЛ ____________"_s)
                     << signature(u"Memo16"_s, 116, 46, u"Зав. кафедрой ____________"_s)
                     << signature(u"Memo17"_s, 224, 48, u"Преподаватель ____________"_s);

    report.bands << title << header << rows << totals << signatures;
    return report;
}
