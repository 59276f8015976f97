/*
 * Lays out a personnel card from two tables: one for the captioned section rules, one for the
 * label and value pairs. Every item goes into the page's own lists of texts and lines, with
 * positions in millimetres from the paper's corner, because the margins are zero. Sections and
 * pairs are tied together only by their vertical positions, so moving a section means moving its
 * pairs as well. Value cells name their field both in an expression and in a binding; no data is
 * read here.
 */
#include "reporting/templates/TeacherCardTemplate.h"

#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Source = u"frxDBPrepods"_s;

// A captioned rule: a rule up to the caption, the caption, a rule from past it to the edge;
// both rules lie 3 mm below the caption cell's top.
struct Section
{
    const char16_t *firstLine;
    const char16_t *captionCell;
    double captionTop;
    double captionWidth;
    const char16_t *caption;
    const char16_t *secondLine;
    // Has to clear the caption's right edge: the first caption ends at 31.33 + 37.33 = 68.66, so
    // its rule starts at 70.
    double secondLineLeft;
};

// The captions stand above the pairs they head: the section at 28 covers the pairs from 37 to 56,
// the one at 73 those from 82 to 101.
constexpr Section Sections[] = {
        {u"Line1", u"Memo4", 28, 37.33, u"Личная информация", u"Line2", 70},
        {u"Line3", u"Memo10", 73, 48.33, u"Сведения об образовании", u"Line4", 81},
        {u"Line5", u"Memo17", 117, 38.33, u"Паспортные данные", u"Line6", 70},
        {u"Line7", u"Memo22", 153, 61.38, u"Страховое свидетельство и ИНН", u"Line8", 93},
};

// A label and the value cell beside it, bound to the field that ends the value cell's name.
struct Pair
{
    double top;
    const char16_t *labelCell;
    double labelLeft;
    double labelWidth;
    const char16_t *label;
    // Set where the label is to end close to its value: a label from 133, 29 wide, ends at 162 and
    // the value starts at 163.
    bool labelRight;
    // Used for the expression, the binding and the cell's name, so it must match a field name of
    // the data source.
    const char16_t *field;
    double valueLeft;
    double valueWidth;
};

// Two pairs with the same top form one line of the card; the right-hand label has to start after
// the left-hand value ends, as with 44 + 56 = 100 before 120.
constexpr Pair Pairs[] = {
        {37, u"Memo1", 10, 44, u"Фамилия Имя Отчество:", false, u"FIO", 55, 65},
        {37, u"Memo5", 133, 29, u"Дата рождения:", true, u"Date_rojd", 163, 37},
        {47, u"Memo6", 10, 10, u"Пол:", false, u"Sex", 20, 20},
        {47, u"Memo7", 55, 25, u"Гражданство:", false, u"Grajdanstvo", 81, 49},
        {47, u"Memo2", 133, 19, u"Телефон:", false, u"Telephone", 154, 46},
        {56, u"Memo8", 10, 33, u"Домашний адрес:", false, u"Dom_adress", 44, 56},
        {56, u"Memo9", 120, 42, u"Семейное положение:", true, u"Sem_poloj", 163, 37},
        {82, u"Memo11", 10, 26, u"Образование:", false, u"Obrazovanie", 36, 44},
        {82, u"Memo13", 110, 30, u"Ученая степень:", false, u"Uch_stepen", 140, 57},
        {91, u"Memo14", 10, 22, u"Должность:", false, u"Doljnost", 36, 44},
        {91, u"Memo15", 110, 30, u"Ученое звание:", false, u"Uch_zvanie", 140, 57},
        {101, u"Memo16", 10, 22, u"Кафедра:", false, u"Kafedra", 36, 44},
        {127, u"Memo18", 10, 20, u"Серия:", false, u"Seriya", 36, 21},
        {127, u"Memo19", 110, 25, u"Номер:", false, u"N_pasporta", 140, 46},
        {136, u"Memo20", 10, 25, u"Кем выдан:", false, u"Vidan", 36, 42},
        {136, u"Memo21", 110, 26, u"Дата выдачи:", false, u"Date_vidan", 140, 46},
        {164, u"Memo23", 10, 20, u"ГПС:", false, u"GPS", 36, 42},
        {164, u"Memo24", 110, 20, u"ИНН:", false, u"INN", 140, 46},
};

// In report units, unlike the millimetre constants below it: rule() passes it on without mm().
constexpr double RuleWidth = 2;
constexpr double RuleBelowCaption = 3;
constexpr double CaptionLeft = 31.33;
constexpr double PageRight = 200;
constexpr double PageLeft = 10;

ReportLine rule(const char16_t *name, double from, double to, double top)
{
    return ReportLine{.name = QString::fromUtf16(name),
                      .line = QLineF(mm(from), mm(top), mm(to), mm(top)),
                      .width = RuleWidth};
}

} // namespace

ReportTemplate teacherCardTemplate()
{
    ReportTemplate report{.name = u"frxPrepod"_s};
    report.page = ReportPageSetup{
            .paper = QPageSize::A4, .orientation = QPageLayout::Portrait, .margins = QMarginsF()};

    report.pageTexts << ReportText{.name = u"Memo12"_s,
                                   .rect = mmRect(10, 12, 190, 8),
                                   .text = u"Карточка преподавателя"_s,
                                   .font = ReportFont{.pixelHeight = 21, .bold = true},
                                   .hAlign = HAlign::Center};

    for (const Section &section : Sections) {
        // For the caption at 28 both rules run at 31, near the middle of its 5.33 mm high cell.
        const double lineTop = section.captionTop + RuleBelowCaption;
        // Ending at 29 leaves 2.33 mm of space before the caption at 31.33.
        report.pageLines << rule(section.firstLine, PageLeft, 29, lineTop);
        report.pageTexts << ReportText{
                .name = QString::fromUtf16(section.captionCell),
                .rect = mmRect(CaptionLeft, section.captionTop, section.captionWidth, 5.33),
                .text = QString::fromUtf16(section.caption),
                .font = ReportFont{.pixelHeight = 13, .bold = true}};
        report.pageLines << rule(section.secondLine, section.secondLineLeft, PageRight, lineTop);
    }

    for (const Pair &pair : Pairs) {
        report.pageTexts << ReportText{.name = QString::fromUtf16(pair.labelCell),
                                       .rect = mmRect(pair.labelLeft, pair.top, pair.labelWidth, 5),
                                       .text = QString::fromUtf16(pair.label),
                                       .font = ReportFont{.pixelHeight = 13, .bold = true},
                                       .hAlign = pair.labelRight ? HAlign::Right : HAlign::Left};
        const QString field = QString::fromUtf16(pair.field);
        report.pageTexts << ReportText{.name = Source + field,
                                       .rect = mmRect(pair.valueLeft, pair.top, pair.valueWidth, 5),
                                       .text = fieldExpression(Source, field),
                                       .dataSource = Source,
                                       .dataField = field,
                                       .font = ReportFont{.pixelHeight = 13}};
    }
    return report;
}
