/*
 * Turns the prepared pages of a report into typed spreadsheet tables and passes them to the
 * workbook writer. make() goes through the report's runs and picks tableSheet() for a template
 * with bands, formSheet() for one without. Both read the template for geometry, fonts and
 * expressions and the pages for printed texts, and join the two by object name. kindOfCell()
 * settles a cell's type from the template, then valueOf() reads the printed text back into it. In
 * tableSheet() the columns come first, because heading, rows and totals are all placed by column
 * index.
 */
#include "reporting/ReportSheets.h"

#include "reporting/ReportTitles.h"
#include "reports/Report.h"
#include "reports/ReportError.h"
#include "reports/ReportExpression.h"
#include "spreadsheet/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Spreadsheet;

namespace {

// Report units are pixels at 96 dpi: a character of the sheet's default font is about 7 of them,
// a point three quarters of one.
constexpr double UnitsPerCharacter = 7.0;
constexpr double PointsPerUnit = 0.75;
// A character of the sheet's font along a turned title, and the room left at its ends, in points.
constexpr double TurnedPointsPerCharacter = 6.5;
constexpr double TurnedPadding = 10.0;
// Edges closer than this are one edge (the templates give millimetres to two decimals).
constexpr double SameEdge = 1.0;

// What a cell prints, as a spreadsheet types it.
struct ValueKind
{
    // The defaults are also the fallback: a cell whose type cannot be told is a text, and -1 means
    // that its format fixed no number of decimals.
    Kind kind = Kind::Text;
    int decimals = -1;
};

ValueKind kindOfField(const ReportSheets::FieldTypes &types, const QString &source,
                      const QString &field)
{
    // An empty function is allowed and makes the field a text; the test comes first because
    // calling an empty std::function throws.
    const std::optional<FieldType> type = types ? types(source, field) : std::nullopt;
    if (!type)
        return {};
    switch (*type) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        return {Kind::Integer, -1};
    case FieldType::Float:
        return {Kind::Number, -1};
    case FieldType::Date:
        return {Kind::Date, -1};
    case FieldType::Boolean: // printed as its texts
    case FieldType::Text:
        return {};
    }
    return {};
}

// The kind of a cell from its binding or its expression, with the decimals of its format.
ValueKind kindOfCell(const ReportText &cell, const ReportSheets::FieldTypes &types)
{
    ValueKind kind;
    if (cell.isBound()) {
        kind = kindOfField(types, cell.dataSource, cell.dataField);
    } else {
        // An unbound cell gets a type only when its text is exactly one expression with nothing
        // but blanks around it.
        QList<ExpressionPart> parts;
        try {
            parts = Reports::parseCellText(cell.text);
        } catch (const ReportError &) {
            // A text that does not parse costs the cell its type, not the whole sheet: the error
            // stops here and the printed text is kept.
            return {};
        }
        const ExpressionPart *value = nullptr;
        for (const ExpressionPart &part : std::as_const(parts)) {
            if (part.kind == ExpressionPart::Kind::Literal) {
                // Words beside the expression are printed with it, so "Total: 12" could not be
                // read back as a number; blanks do no harm, as valueOf() trims them.
                if (!part.text.trimmed().isEmpty())
                    return {};
                continue;
            }
            // A second expression means the printed text joins two values, which have no common
            // type.
            if (value)
                return {};
            value = &part;
        }
        if (!value)
            return {};
        if (value->kind == ExpressionPart::Kind::Line)
            return {Kind::Integer, -1};
        kind = kindOfField(types, value->dataSource, value->field);
    }
    // The format matters for numbers only; dates and texts keep the kind of their field.
    if (cell.format.isEmpty() || (kind.kind != Kind::Integer && kind.kind != Kind::Number))
        return kind;
    // Captures the digits after the point: "%2.2f" gives 2 decimals and "%.0f" gives 0. The format
    // outranks the field, so an integer field printed with "%.2f" becomes a Number with 2
    // decimals. More than 15 decimals are cut to 15.
    static const QRegularExpression fixed(QStringLiteral("%[-+ 0#]*\\d*\\.(\\d+)f"));
    if (const QRegularExpressionMatch match = fixed.match(cell.format.format); match.hasMatch())
        return {Kind::Number, std::min(15, match.captured(1).toInt())};
    if (cell.format.format.contains(u"%d"))
        return {Kind::Integer, -1};
    return kind;
}

// The printed text read back as a value of its kind; a text the kind cannot read stays a text.
QVariant valueOf(const QString &printed, const ValueKind &kind)
{
    const QString text = printed.trimmed();
    // An invalid variant stands for an empty cell, so a blank print does not become a zero or an
    // empty text.
    if (text.isEmpty())
        return {};
    const QLocale locale;
    bool ok = false;
    switch (kind.kind) {
    case Kind::Integer: {
        // The user's locale is tried first, as it accepts its own group separators;
        // QString::toLongLong() then reads plain digits by the C locale's rules.
        const qint64 number = locale.toLongLong(text, &ok);
        if (ok)
            return number;
        const qint64 plain = text.toLongLong(&ok);
        return ok ? QVariant(plain) : QVariant(text);
    }
    case Kind::Number: {
        const double number = locale.toDouble(text, &ok);
        // A double can also be read from texts such as "inf" or "nan"; these are no cell numbers
        // and stay texts.
        if (ok && std::isfinite(number))
            return number;
        // The second try accepts a decimal comma whatever the locale: "3,5" becomes "3.5" and is
        // read as 3.5.
        const double plain = QString(text).replace(u',', u'.').toDouble(&ok);
        return ok && std::isfinite(plain) ? QVariant(plain) : QVariant(text);
    }
    case Kind::Date: {
        // The first format that gives a valid date wins, so the order matters for texts that more
        // than one of them can read.
        for (const QString &format :
             {Field::longDateFormat(locale), locale.dateFormat(QLocale::ShortFormat),
              QStringLiteral("dd.MM.yyyy")}) {
            const QDate date = locale.toDate(text, format);
            if (date.isValid())
                return date;
        }
        return text;
    }
    case Kind::Text:
    case Kind::Boolean:
        break;
    }
    return text;
}

Alignment alignmentOf(HAlign align)
{
    switch (align) {
    case HAlign::Left:
        return Alignment::Left;
    case HAlign::Center:
        return Alignment::Center;
    case HAlign::Right:
        return Alignment::Right;
    }
    return Alignment::Automatic;
}

// The result points into the template's own list, so it must not outlive the template; callers
// have to expect null for a band the template lacks.
const ReportBand *firstBand(const ReportTemplate &reportTemplate, BandKind kind)
{
    for (const ReportBand &band : reportTemplate.bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

// The texts of a band's instances on one page, by instance, in the order printed.
QList<QList<const PreparedObject *>> instancesOf(const PreparedPage &page, const QString &band)
{
    // The two lists run in parallel: rects[i] is the place of the band instance whose texts gather
    // in instances[i]. The pointers refer to the page's objects, so the page must stay alive while
    // they are used.
    QList<QList<const PreparedObject *>> instances;
    QList<QRectF> rects;
    for (const PreparedBand &placed : page.bands) {
        if (placed.name == band) {
            rects.append(placed.rect);
            instances.append(QList<const PreparedObject *>());
        }
    }
    for (const PreparedObject &object : page.objects) {
        if (object.kind != PreparedObject::Kind::Text || object.band != band)
            continue;
        // An object carries its band's name but not which instance it belongs to, so its top edge
        // decides. With instances at 100 to 120 and 120 to 140, a top of 120 fails 120 < 119.5 and
        // goes to the second. The break keeps an object from being counted twice.
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRectF &rect = rects.at(i);
            if (object.rect.top() >= rect.top() - SameEdge
                && object.rect.top() < rect.bottom() - SameEdge / 2) {
                instances[i].append(&object);
                break;
            }
        }
    }
    return instances;
}

// The printed text of each named cell of the band's first instance in the run.
QHash<QString, QString> firstTexts(const PreparedPages &pages, const QString &band)
{
    QHash<QString, QString> texts;
    for (const PreparedPage &page : pages) {
        const QList<QList<const PreparedObject *>> instances = instancesOf(page, band);
        // Pages that do not print the band are passed over; the search ends at the first page that
        // does, even if its instance holds no texts.
        if (instances.isEmpty())
            continue;
        for (const PreparedObject *object : instances.first())
            texts.insert(object->name, object->text);
        break;
    }
    return texts;
}

// The columns whose middles lie inside [left, right], in order.
QList<int> columnsUnder(const QList<QRectF> &columns, double left, double right)
{
    QList<int> covered;
    for (int c = 0; c < int(columns.size()); ++c) {
        // Testing the middle makes small overlaps at the borders harmless: with columns 0 to 50
        // and 50 to 120, a cell from 0 to 120 covers the middles 25 and 85, while one from 0 to 52
        // covers just the first.
        const double middle = columns.at(c).center().x();
        if (middle >= left - SameEdge && middle <= right + SameEdge)
            covered.append(c);
    }
    return covered;
}

// The column that holds x; -1 when none.
int columnAt(const QList<QRectF> &columns, double x)
{
    // On a border shared by two columns both tests hold, and the left one wins because it is met
    // first.
    for (int c = 0; c < int(columns.size()); ++c)
        if (x >= columns.at(c).left() - SameEdge && x <= columns.at(c).right() + SameEdge)
            return c;
    return -1;
}

// The index doubles as a heading row number once the edges are sorted; -1 means that no edge lies
// within the tolerance.
int edgeIndex(const QList<double> &edges, double y)
{
    for (int i = 0; i < int(edges.size()); ++i)
        if (std::abs(edges.at(i) - y) < SameEdge)
            return i;
    return -1;
}

// Merges near-equal edges by keeping the first one met: 0, 20, 20.4 and 40 leave 0, 20 and 40,
// which are two heading rows rather than three.
void addEdge(QList<double> &edges, double y)
{
    if (edgeIndex(edges, y) < 0)
        edges.append(y);
}

void setUpPage(Sheet &sheet, const ReportTemplate &reportTemplate)
{
    sheet.page.landscape = reportTemplate.page.orientation == QPageLayout::Landscape;
    const QMarginsF &margins = reportTemplate.page.margins;
    // The sheet has one margin for all sides: the smallest of the template's four, but at least 5
    // mm. Margins of 10, 15, 8 and 20 give 8; a zero margin gives 5.
    sheet.page.marginMm = std::max(
            5.0, std::min({margins.left(), margins.top(), margins.right(), margins.bottom()}));
    sheet.page.fitToWidth = true;
}

// A banded report: title lines, the heading from the page header, a row per master band, the
// totals line from its footer and the page footer as the printed footer.
Sheet tableSheet(const ReportTemplate &reportTemplate, const PreparedPages &pages,
                 const ReportSheets::FieldTypes &types)
{
    Sheet sheet;
    setUpPage(sheet, reportTemplate);
    sheet.page.repeatHeading = true;
    sheet.freezeHeading = true;

    if (const ReportBand *title = firstBand(reportTemplate, BandKind::ReportTitle)) {
        const QHash<QString, QString> texts = firstTexts(pages, title->name);
        QList<const ReportText *> cells;
        for (const ReportText &cell : title->texts)
            cells.append(&cell);
        // Title lines read from top to bottom; the stable sort leaves cells of equal height in
        // template order.
        std::stable_sort(cells.begin(), cells.end(), [](const ReportText *a, const ReportText *b) {
            return a->rect.top() < b->rect.top();
        });
        for (const ReportText *cell : std::as_const(cells))
            if (const QString text = texts.value(cell->name).trimmed(); !text.isEmpty())
                sheet.titleLines.append(text);
    }

    const ReportBand *master = firstBand(reportTemplate, BandKind::MasterData);
    // Without a master band there are no columns to place anything under, so the sheet ends with
    // its title lines.
    if (!master)
        return sheet;
    QList<const ReportText *> cells;
    for (const ReportText &cell : master->texts)
        cells.append(&cell);
    // A table whose rows the report frames is framed (the plans); a list without frames is not.
    sheet.framed = std::any_of(cells.begin(), cells.end(), [](const ReportText *cell) {
        return cell->frame != FrameSides(FrameSide::NoSides);
    });
    // This order fixes the column indexes used from here on, so the cells must be sorted before
    // the loop below numbers them.
    std::stable_sort(cells.begin(), cells.end(), [](const ReportText *a, const ReportText *b) {
        return a->rect.left() < b->rect.left();
    });
    QList<QRectF> columnRects;
    QHash<QString, int> columnOfCell;
    QList<ValueKind> kinds;
    // sheet.columns, columnRects and kinds grow together and share one index; columnOfCell leads
    // from a printed object's name to that index. A cell skipped in one list would shift values
    // into wrong columns.
    for (const ReportText *cell : std::as_const(cells)) {
        const ValueKind kind = kindOfCell(*cell, types);
        Column column;
        // A cell 70 units wide gives a column of 10 characters; the floor of 1 keeps a very narrow
        // cell from vanishing.
        column.width = std::max(1.0, cell->rect.width() / UnitsPerCharacter);
        column.kind = kind.kind;
        column.decimals = kind.decimals;
        column.bold = cell->font.bold;
        column.alignment = alignmentOf(cell->hAlign);
        // Provisional: the cell's name stays as the title only where no single-column heading cell
        // of the bottom storey replaces it below.
        column.title = cell->name;
        columnOfCell.insert(cell->name, int(sheet.columns.size()));
        columnRects.append(cell->rect);
        kinds.append(kind);
        sheet.columns.append(column);
    }

    // The heading: the page header's cells over the columns, a heading row per storey.
    if (const ReportBand *header = firstBand(reportTemplate, BandKind::PageHeader)) {
        const QHash<QString, QString> texts = firstTexts(pages, header->name);
        QList<double> edges;
        for (const ReportText &cell : header->texts) {
            addEdge(edges, cell.rect.top());
            addEdge(edges, cell.rect.bottom());
        }
        // Sorting has to come before the edgeIndex() calls below, whose results serve as row
        // numbers.
        std::sort(edges.begin(), edges.end());
        for (const ReportText &cell : header->texts) {
            const QList<int> covered
                    = columnsUnder(columnRects, cell.rect.left(), cell.rect.right());
            const int top = edgeIndex(edges, cell.rect.top());
            const int bottom = edgeIndex(edges, cell.rect.bottom());
            // A cell over no column, or one whose top and bottom fall on the same edge, has no
            // place in the grid and would give an empty span.
            if (covered.isEmpty() || top < 0 || bottom <= top)
                continue;
            HeadingCell heading;
            // With edges 0, 20 and 40, a cell from 0 to 40 starts at row 0 and spans 2 rows, while
            // one from 20 to 40 takes row 1 alone.
            heading.row = top;
            heading.rowSpan = bottom - top;
            heading.column = covered.first();
            heading.columnSpan = int(covered.last() - covered.first() + 1);
            // The template's text steps in when the run printed no such cell, so the heading is
            // still filled.
            heading.text = texts.value(cell.name, cell.text).trimmed();
            heading.turned = cell.rotation == 90 || cell.rotation == 270;
            heading.bold = cell.font.bold;
            sheet.heading.append(heading);
            // The bottom storey names the columns, for messages and readers without merges.
            if (bottom == int(edges.size()) - 1 && heading.columnSpan == 1)
                sheet.columns[heading.column].title = heading.text;
        }
        // Consecutive edges bound one row, so n edges give n - 1 heights; a storey of 20 units is
        // 15 points high.
        for (int i = 0; i + 1 < int(edges.size()); ++i)
            sheet.headingRowHeights.append((edges.at(i + 1) - edges.at(i)) * PointsPerUnit);
        // A turned title reads along the row's height, in the sheet's font, which is larger than
        // the report's: its rows grow until its longest word fits, so that no word is broken.
        for (const HeadingCell &cell : std::as_const(sheet.heading)) {
            if (!cell.turned)
                continue;
            qsizetype longest = 0;
            for (const QString &word :
                 cell.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                longest = std::max(longest, word.size());
            // A longest word of 12 characters needs 12 * 6.5 + 10 = 88 points. If the spanned rows
            // add up to 60, the lowest of them gains the missing 28. The heights are updated in
            // place, so the next turned cell over the same rows sees the growth and adds only what
            // it still lacks.
            const double needed = longest * TurnedPointsPerCharacter + TurnedPadding;
            double height = 0;
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                height += sheet.headingRowHeights.at(r);
            if (height < needed)
                sheet.headingRowHeights[cell.row + cell.rowSpan - 1] += needed - height;
        }
    }

    for (const PreparedPage &page : pages) {
        for (const QList<const PreparedObject *> &instance : instancesOf(page, master->name)) {
            // The row starts with an empty value per column, so a cell that was not printed leaves
            // a gap instead of moving its neighbours.
            QVariantList values(sheet.columns.size());
            for (const PreparedObject *object : instance) {
                const int column = columnOfCell.value(object->name, -1);
                if (column >= 0)
                    values[column] = valueOf(object->text, kinds.at(column));
            }
            sheet.rows.append(values);
        }
    }

    for (const ReportBand &footer : reportTemplate.bands) {
        // A template may hold footers of other master bands; only one tied to this master has
        // cells that lie under these columns.
        if (footer.kind != BandKind::Footer || footer.masterBand != master->name)
            continue;
        QHash<QString, ValueKind> footerKinds;
        for (const ReportText &cell : footer.texts)
            footerKinds.insert(cell.name, kindOfCell(cell, types));
        // The footer prints once, after the last row; its cells lie under the columns.
        QList<const PreparedObject *> printed;
        double left = 0;
        for (const PreparedPage &page : pages) {
            for (const QList<const PreparedObject *> &instance : instancesOf(page, footer.name)) {
                // Each instance found replaces the one before it, so the last one printed supplies
                // the totals, together with the left edge of its own page.
                printed = instance;
                left = page.printableRect().left();
            }
        }
        if (printed.isEmpty())
            continue;
        // Printed rectangles are measured from the page's corner and template cells from the
        // printable area, hence the subtraction of left before they are compared.
        QVariantList totals(sheet.columns.size());
        for (const PreparedObject *object : std::as_const(printed)) {
            // A cell across several columns (a note under the table) goes to the first.
            const QList<int> covered = columnsUnder(columnRects, object->rect.left() - left,
                                                    object->rect.right() - left);
            // The centre is used for a single column because a narrow total may miss the column's
            // middle: in a column from 0 to 100, a cell from 60 to 100 does not cover 50, but its
            // centre 80 lies inside.
            const int column = covered.size() > 1
                    ? covered.first()
                    : columnAt(columnRects, object->rect.center().x() - left);
            if (column >= 0)
                totals[column] = valueOf(object->text, footerKinds.value(object->name));
        }
        sheet.totals = totals;
        break;
    }

    // The pictures, as large as printed.
    for (const PreparedPage &page : pages)
        for (const PreparedObject &object : page.objects)
            if (object.kind == PreparedObject::Kind::Picture) {
                // The image is decoded just to learn its width in pixels. The scale is printed
                // width over pixel width, so 600 pixels printed 300 units wide give 0.5; data that
                // does not decode has width 0 and is skipped, which also avoids a division by
                // zero.
                const QImage image = QImage::fromData(object.picture, "PNG");
                if (image.width() > 0)
                    sheet.pictures.append(
                            Picture{object.picture, object.rect.width() / image.width()});
            }

    if (const ReportBand *footer = firstBand(reportTemplate, BandKind::PageFooter)) {
        const QHash<QString, QString> texts = firstTexts(pages, footer->name);
        QList<const ReportText *> parts;
        for (const ReportText &cell : footer->texts)
            parts.append(&cell);
        std::stable_sort(parts.begin(), parts.end(), [](const ReportText *a, const ReportText *b) {
            return a->rect.left() < b->rect.left();
        });
        // Blank parts are dropped before counting, so the places depend on what is really printed,
        // not on how many cells the template has.
        QStringList printed;
        for (const ReportText *cell : std::as_const(parts))
            if (const QString text = texts.value(cell->name, cell->text).trimmed(); !text.isEmpty())
                printed.append(text);
        if (printed.size() == 1) {
            sheet.page.footerLeft = printed.first();
        } else if (printed.size() == 2) {
            sheet.page.footerLeft = printed.first();
            sheet.page.footerRight = printed.last();
        } else if (printed.size() >= 3) {
            // Both ends are taken out before the join, which leaves the middle: of four parts, the
            // second and third share the centre.
            sheet.page.footerLeft = printed.takeFirst();
            sheet.page.footerRight = printed.takeLast();
            sheet.page.footerCenter = printed.join(QStringLiteral("    "));
        }
    }
    return sheet;
}

// A template without bands (the teacher card): its objects on the page. The largest text is
// the title; the rest is read line by line, left to right: a bold text followed by a regular one
// is a label and its value, a bold text alone a section's caption.
Sheet formSheet(const ReportTemplate &reportTemplate, const PreparedPages &pages,
                const ReportSheets::FieldTypes &types)
{
    Sheet sheet;
    setUpPage(sheet, reportTemplate);
    sheet.page.repeatHeading = false;
    sheet.freezeHeading = false;
    sheet.framed = false;
    Column label;
    label.title = QStringLiteral("Сведения");
    label.width = 32;
    label.bold = true;
    label.alignment = Alignment::Left;
    Column value;
    value.title = QStringLiteral("Значение");
    value.width = 40;
    value.alignment = Alignment::Left;
    sheet.columns = {label, value};
    if (pages.isEmpty())
        return sheet;

    // The printed objects carry no type, so the kinds are worked out from the template's cells and
    // looked up by name below.
    QHash<QString, ValueKind> kinds;
    for (const ReportText &cell : reportTemplate.pageTexts)
        kinds.insert(cell.name, kindOfCell(cell, types));
    QList<const PreparedObject *> texts;
    // The form is read from the first page of the run alone, and the pointers stay valid because
    // the caller keeps the pages.
    for (const PreparedObject &object : pages.first().objects)
        if (object.kind == PreparedObject::Kind::Text && !object.inBand)
            texts.append(&object);
    // The search for the largest text needs at least one element, as its result is dereferenced at
    // once.
    if (texts.isEmpty())
        return sheet;
    const auto largest = std::max_element(texts.begin(), texts.end(),
                                          [](const PreparedObject *a, const PreparedObject *b) {
                                              return a->font.pixelHeight < b->font.pixelHeight;
                                          });
    sheet.titleLines.append((*largest)->text.trimmed());
    // The title leaves the list so that it does not appear again as a row; among equally large
    // texts the first one is taken.
    texts.erase(largest);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PreparedObject *a, const PreparedObject *b) {
                         // Tops less than 4 units apart count as one line: texts at 100 and 103
                         // are ordered by their left edges, texts at 100 and 104 by height.
                         if (std::abs(a->rect.top() - b->rect.top()) >= SameEdge * 4)
                             return a->rect.top() < b->rect.top();
                         return a->rect.left() < b->rect.left();
                     });
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const PreparedObject *text = texts.at(i);
        const PreparedObject *next = i + 1 < texts.size() ? texts.at(i + 1) : nullptr;
        const bool sameLine = next && std::abs(next->rect.top() - text->rect.top()) < SameEdge * 4;
        if (text->font.bold && sameLine && !next->font.bold) {
            sheet.rows.append({text->text.trimmed(), valueOf(next->text, kinds.value(next->name))});
            // The value has been used up with its label, so it is stepped over; otherwise it would
            // come back as a row of its own.
            ++i;
        } else {
            // Captions land here, and so do a bold label followed by another bold text and a
            // regular text without a label; the second column stays empty.
            sheet.rows.append({text->text.trimmed(), QVariant()});
        }
    }
    return sheet;
}

} // namespace

namespace ReportSheets {

QList<Sheet> make(const Report &report, const FieldTypes &types)
{
    const ReportTemplate &reportTemplate = report.reportTemplate();
    // The choice depends on the template alone, so all sheets of one report have the same form.
    const bool banded = !reportTemplate.bands.isEmpty();
    QList<Sheet> sheets;
    const QList<ReportRun> &runs = report.runs();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const ReportRun &run = runs.at(i);
        const PreparedPages pages = report.runPages(run);
        Sheet sheet = banded ? tableSheet(reportTemplate, pages, types)
                             : formSheet(reportTemplate, pages, types);
        // The number counts from 1 over all runs, titled ones included: an untitled third run is
        // named by the report and "3".
        sheet.name = run.title.isEmpty()
                ? QStringLiteral("%1 %2").arg(ReportTitles::reportName(report.title())).arg(i + 1)
                : ReportTitles::subject(run.title);
        sheets.append(sheet);
    }
    return sheets;
}

bool writeXlsx(const Report &report, const FieldTypes &types, const QString &fileName,
               QString *error)
{
    const QList<Sheet> sheets = make(report, types);
    // With no sheets nothing is written and the file is left untouched. error must point to a
    // string, as it is assigned without a test.
    if (sheets.isEmpty()) {
        *error = QStringLiteral("Нечего записывать в «%1»: в отчете нет ни одной страницы")
                         .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return XlsxWriter::write(sheets, fileName, error);
}

} // namespace ReportSheets
