/*
 * Composes a landscape A4 list from a title band, a page header band and a data band that repeats
 * over the teachers' source. One pass over the column table adds a heading and a value cell per
 * entry, both at the same left edge and width. The heading carries a bottom rule, while the value
 * cells have no frame.
 */
#include "reporting/templates/TeachersListTemplate.h"

#include "reports/ReportExpression.h"

using namespace Qt::Literals::StringLiterals;
using Reports::fieldExpression;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Source = u"frxDBPrepods"_s;

struct Column
{
    // Left edge and width are in millimetres.
    double left;
    double width;
    const char16_t *titleCell;
    const char16_t *title;
    const char16_t *field;
    bool bound; // else the field's value through an expression
};

// Columns leave gaps of 5 or 6 mm (0 + 50 = 50, the next starts at 55), so the rules under the
// headings are broken between columns. The last one ends at 226 + 51 = 277.
constexpr Column Columns[] = {
        {0, 50, u"Memo2", u"Фамилия Имя Отчество", u"FIO", false},
        {55, 35, u"Memo4", u"Дата рождения", u"Date_rojd", true},
        {95, 45, u"Memo5", u"Домашний адрес", u"Dom_adress", true},
        // "+7 (999) 123-45-67" on one line.
        {145, 31, u"Memo6", u"Телефон", u"Telephone", true},
        {182, 38, u"Memo7", u"Ученая степень", u"Uch_stepen", true},
        {226, 51, u"Memo3", u"Кафедра", u"Kafedra", true},
};

} // namespace

ReportTemplate teachersListTemplate()
{
    ReportTemplate report{.name = u"frxPrepods"_s};
    // A4 is 297 mm wide in landscape, so side margins of 10 leave 277, the width of the title and
    // of the columns together.
    report.page = ReportPageSetup{.paper = QPageSize::A4,
                                  .orientation = QPageLayout::Landscape,
                                  .margins = QMarginsF(10, 10, 10, 10)};

    ReportBand title{.name = u"ReportTitle1"_s, .kind = BandKind::ReportTitle, .height = mm(14)};
    title.texts << ReportText{.name = u"Memo1"_s,
                              .rect = mmRect(0, 0, 277, 7),
                              .text = u"Список преподавателей"_s,
                              .font = ReportFont{.pixelHeight = 19, .bold = true},
                              .hAlign = HAlign::Center,
                              .vAlign = VAlign::Center};

    // The headings are 6 mm high in a band of 8, which puts their rule 2 mm above the band's lower
    // edge.
    ReportBand header{.name = u"PageHeader1"_s, .kind = BandKind::PageHeader, .height = mm(8)};
    // Cells of 9 mm in a band of 11 keep 2 mm between successive rows.
    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(11),
                    .dataSource = Source};
    for (const Column &column : Columns) {
        header.texts << ReportText{.name = QString::fromUtf16(column.titleCell),
                                   .rect = mmRect(column.left, 0, column.width, 6),
                                   .text = QString::fromUtf16(column.title),
                                   .font = ReportFont{.pixelHeight = 13},
                                   .vAlign = VAlign::Center,
                                   .frame = FrameSide::Bottom};
        const QString field = QString::fromUtf16(column.field);
        ReportText cell{.name = Source + field,
                        .rect = mmRect(column.left, 0, column.width, 9),
                        .text = fieldExpression(Source, field),
                        .font = ReportFont{.pixelHeight = 13},
                        .vAlign = VAlign::Center};
        // The expression is set in either case; a bound column names its source and field as well.
        // The FIO column is the one left unbound.
        if (column.bound) {
            cell.dataSource = Source;
            cell.dataField = field;
        }
        rows.texts << cell;
    }

    report.bands << title << header << rows;
    return report;
}
