#include "spreadsheet/XlsxWriter.h"

#include "files/SaveFile.h"
#include "files/Temporaries.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QtEndian>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>

using namespace Spreadsheet;

namespace {

// A failed call of the library: what failed, for the message.
struct WriteFailure
{
    QString text;
};

// A row of a sheet that does not fit its columns: the sheet cannot be written.
struct RowProblem
{
    QString text;
};

// Turns a library result into an exception, so the layout code needs no error paths of its own.
// The two limits a large table can run into get a message of their own; other errors carry the
// library's text.
void check(lxw_error result, const QString &what)
{
    if (result == LXW_NO_ERROR)
        return;
    if (result == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw WriteFailure{QStringLiteral("%1: в листе Excel не больше 1 048 576 строк и "
                                          "16 384 столбцов")
                                   .arg(what)};
    if (result == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw WriteFailure{QStringLiteral("%1: в ячейке Excel не больше 32 767 знаков").arg(what)};
    throw WriteFailure{what + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(result))};
}

// The room of the footer's line below the printed table.
constexpr double FooterLineMm = 8;

// The height of a line of the default font (Calibri 11) in a row.
constexpr double LinePoints = 15;

// How many lines a text takes in a column this many characters wide when words wrap; a word
// longer than a line is broken.
int wrappedLines(const QString &text, double width)
{
    // A fraction of a character is dropped, so 10.5 counts as 10. The lower bound of 1 matters for
    // widths below one, which Sheet::check() accepts: the divisions below would otherwise be by
    // zero.
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(width));
    int lines = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        // Counted before looking at the words, so an empty paragraph still takes a line.
        ++lines;
        qsizetype used = 0;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            // The extra 1 is the blank between words. At width 10, words of 7 and 2 letters fill a
            // line exactly (7 + 1 + 2), and a following word of 6 starts the second.
            const qsizetype needed = used == 0 ? word.size() : used + 1 + word.size();
            if (needed <= perLine) {
                used = needed;
                continue;
            }
            if (used > 0)
                ++lines;
            // Extra lines for a word longer than a line: 25 letters at width 10 add two and leave
            // 5 on the last. Subtracting 1 first keeps an exact fit right: 20 letters add one line
            // and leave it full with 10, not a third line with none.
            lines += int((word.size() - 1) / perLine);
            used = (word.size() - 1) % perLine + 1;
        }
    }
    return lines;
}

// What a cell's value is, for its number format.
enum class ValueClass { Empty, Number, Date, Text };

enum class Part { Title, Heading, Body, Totals, Closing };

struct FormatKey
{
    Part part;
    ValueClass value;
    int column; // -1 outside the columns
    bool turned;
    bool bold;
};

// What a format sets: cells that look alike share one format, whatever their column, so that the
// library finds a cell's style at once (it hashes the properties of every format it is given
// that is not the first of its look).
struct Look
{
    bool bold = false;
    int horizontal = LXW_ALIGN_NONE;
    bool verticalCenter = false;
    bool wrap = false;
    bool turned = false;
    bool framed = false;
    QString numbers = QStringLiteral("General");
    bool operator==(const Look &) const = default;
};

size_t qHash(const Look &look, size_t seed = 0)
{
    return qHashMulti(seed, look.bold, look.horizontal, look.verticalCenter, look.wrap, look.turned,
                      look.framed, look.numbers);
}

constexpr int ValueClasses = 4;

// Gives the format code in Excel's own notation, where the point stands for the decimal sign of
// the reader's locale. Two decimals give "0.00"; zero decimals are handled apart, or the code
// would end in a bare point.
QString numberFormat(const Column &column)
{
    switch (column.kind) {
    case Kind::Integer:
        return QStringLiteral("0");
    case Kind::Number:
        if (column.decimals < 0)
            return QStringLiteral("General");
        if (column.decimals == 0)
            return QStringLiteral("0");
        return QStringLiteral("0.") + QString(column.decimals, u'0');
    default:
        return QStringLiteral("General");
    }
}

class Book
{
public:
    explicit Book(lxw_workbook *workbook) : m_workbook(workbook) { }

    void addSheet(const Sheet &sheet, const QString &name);

private:
    lxw_format *format(const Sheet &sheet, const FormatKey &key);
    lxw_format *formatOf(const Look &look);
    // The format of a cell of the rows or the totals line, found without hashing.
    lxw_format *cellFormat(const Sheet &sheet, Part part, int column, ValueClass value);
    void writeValue(lxw_worksheet *ws, int row, int column, const QVariant &value,
                    const Sheet &sheet, Part part);
    void writeText(lxw_worksheet *ws, int row, int column, const QString &text, lxw_format *format);
    void writeLine(lxw_worksheet *ws, int row, int columns, const QString &text,
                   lxw_format *format);
    // The text as the library takes it, in a buffer kept from cell to cell.
    const char *utf8(QStringView text);

    lxw_workbook *m_workbook;
    QHash<Look, lxw_format *> m_formats;
    // Of the sheet being written, by column: the rows' and the totals' formats by value class.
    QList<std::array<lxw_format *, ValueClasses>> m_bodyFormats;
    QList<std::array<lxw_format *, ValueClasses>> m_totalsFormats;
    QString m_where; // the sheet being written, for messages
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_text;
};

const char *Book::utf8(QStringView text)
{
    const qsizetype room = m_encoder.requiredSpace(text.size()) + 1;
    if (m_text.size() < room)
        m_text.resize(room);
    char *end = m_encoder.appendToBuffer(m_text.data(), text);
    *end = '\0';
    return m_text.constData();
}

lxw_format *Book::formatOf(const Look &look)
{
    if (lxw_format *known = m_formats.value(look))
        return known;
    lxw_format *f = workbook_add_format(m_workbook);
    if (!f)
        throw WriteFailure{QStringLiteral("не хватило памяти для оформления ячеек")};
    if (look.bold)
        format_set_bold(f);
    if (look.horizontal != LXW_ALIGN_NONE)
        format_set_align(f, uint8_t(look.horizontal));
    if (look.verticalCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (look.wrap)
        format_set_text_wrap(f);
    if (look.turned)
        format_set_rotation(f, 90);
    if (look.framed)
        format_set_border(f, LXW_BORDER_THIN);
    if (look.numbers != u"General")
        format_set_num_format(f, look.numbers.toUtf8().constData());
    m_formats.insert(look, f);
    return f;
}

lxw_format *Book::format(const Sheet &sheet, const FormatKey &key)
{
    const Column *column = key.column >= 0 ? &sheet.columns.at(key.column) : nullptr;
    Look look;
    look.bold = key.bold;
    switch (key.part) {
    case Part::Title:
        look.horizontal = LXW_ALIGN_CENTER;
        look.verticalCenter = true;
        break;
    case Part::Heading:
        look.horizontal = LXW_ALIGN_CENTER;
        look.verticalCenter = true;
        look.wrap = true;
        look.turned = key.turned;
        break;
    case Part::Body:
    case Part::Totals:
        switch (column ? column->alignment : Alignment::Automatic) {
        case Alignment::Automatic:
            break;
        case Alignment::Left:
            look.horizontal = LXW_ALIGN_LEFT;
            break;
        case Alignment::Center:
            look.horizontal = LXW_ALIGN_CENTER;
            break;
        case Alignment::Right:
            look.horizontal = LXW_ALIGN_RIGHT;
            break;
        }
        look.verticalCenter = true;
        break;
    case Part::Closing:
        look.horizontal = LXW_ALIGN_LEFT;
        break;
    }
    look.framed = sheet.framed
            && (key.part == Part::Heading || key.part == Part::Body || key.part == Part::Totals);
    if (key.value == ValueClass::Date)
        look.numbers = QStringLiteral("dd.mm.yyyy");
    else if (key.value == ValueClass::Number && column)
        look.numbers = numberFormat(*column);
    else if (key.value == ValueClass::Text)
        look.numbers = QStringLiteral("@");
    return formatOf(look);
}

lxw_format *Book::cellFormat(const Sheet &sheet, Part part, int column, ValueClass value)
{
    auto &byColumn = part == Part::Totals ? m_totalsFormats : m_bodyFormats;
    lxw_format *&known = byColumn[column][int(value)];
    if (!known)
        known = format(sheet, FormatKey{part, value, column, false, sheet.columns.at(column).bold});
    return known;
}

void Book::writeText(lxw_worksheet *ws, int row, int column, const QString &text,
                     lxw_format *format)
{
    if (text.isEmpty()) {
        check(worksheet_write_blank(ws, row, column, format), m_where);
        return;
    }
    check(worksheet_write_string(ws, row, column, utf8(text), format), m_where);
}

void Book::writeLine(lxw_worksheet *ws, int row, int columns, const QString &text,
                     lxw_format *format)
{
    // The library refuses to merge a single cell, so a table of one column writes its lines as
    // ordinary text.
    if (columns > 1)
        check(worksheet_merge_range(ws, row, 0, row, columns - 1, text.toUtf8().constData(),
                                    format),
              m_where);
    else
        writeText(ws, row, 0, text, format);
}

void Book::writeValue(lxw_worksheet *ws, int row, int c, const QVariant &value, const Sheet &sheet,
                      Part part)
{
    const Column &column = sheet.columns.at(c);
    auto formatOf = [&](ValueClass kind) { return cellFormat(sheet, part, c, kind); };
    if (!value.isValid() || value.isNull()) {
        check(worksheet_write_blank(ws, row, c, formatOf(ValueClass::Empty)), m_where);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        check(worksheet_write_number(ws, row, c, value.toDouble(), formatOf(ValueClass::Number)),
              m_where);
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = value.toDouble();
        if (!std::isfinite(number)) {
            writeText(ws, row, c, numberText(number, column.decimals), formatOf(ValueClass::Text));
            return;
        }
        if (column.kind != Kind::Integer && column.decimals < 0)
            number = shownNumber(number);
        check(worksheet_write_number(ws, row, c, number, formatOf(ValueClass::Number)), m_where);
        return;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (date.year() < 1900 || date.year() > 9999) {
            writeText(ws, row, c, date.toString(QStringLiteral("dd.MM.yyyy")),
                      formatOf(ValueClass::Text));
            return;
        }
        lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
        check(worksheet_write_datetime(ws, row, c, &when, formatOf(ValueClass::Date)), m_where);
        return;
    }
    case QMetaType::Bool:
        writeText(ws, row, c, value.toBool() ? column.trueText : column.falseText,
                  formatOf(ValueClass::Text));
        return;
    case QMetaType::QString:
        writeText(ws, row, c, *static_cast<const QString *>(value.constData()),
                  formatOf(ValueClass::Text));
        return;
    default:
        writeText(ws, row, c, value.toString(), formatOf(ValueClass::Text));
        return;
    }
}

// Joins the parts behind Excel's section codes &L, &C and &R. An empty part adds no code, so a
// page without footer texts gives an empty array, which addSheet() takes as no footer.
QByteArray footerText(const PageSetup &page)
{
    // A single "&" starts a code in a footer; doubled, it prints as itself, so "A&B" has to be
    // passed as "A&&B".
    auto escaped = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    QString footer;
    if (!page.footerLeft.isEmpty())
        footer += QStringLiteral("&L") + escaped(page.footerLeft);
    if (!page.footerCenter.isEmpty())
        footer += QStringLiteral("&C") + escaped(page.footerCenter);
    if (!page.footerRight.isEmpty())
        footer += QStringLiteral("&R") + escaped(page.footerRight);
    return footer.toUtf8();
}

void Book::addSheet(const Sheet &sheet, const QString &name)
{
    m_where = QStringLiteral("лист «%1»").arg(name);
    lxw_worksheet *ws = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    if (!ws)
        throw WriteFailure{QStringLiteral("%1: Excel не принимает такое имя листа").arg(m_where)};
    const int columns = int(sheet.columns.size());
    m_bodyFormats = QList<std::array<lxw_format *, ValueClasses>>(columns, {});
    m_totalsFormats = m_bodyFormats;

    int row = 0;
    for (const QString &line : sheet.titleLines)
        writeLine(ws, row++, columns, line,
                  format(sheet, FormatKey{Part::Title, ValueClass::Text, -1, false, true}));

    const int headingTop = row;
    const int headingRows = sheet.headingRows();
    for (int r = 0; r < headingRows; ++r) {
        double height = sheet.headingRowHeights.value(r);
        // Readers do not grow a row for its wrapped text: a row of titles gets the lines of its
        // longest title.
        if (height <= 0 && sheet.heading.isEmpty()) {
            int lines = 1;
            for (const Column &column : sheet.columns)
                lines = std::max(lines, wrappedLines(column.title, column.width));
            if (lines > 1)
                height = lines * LinePoints;
        }
        if (height > 0)
            check(worksheet_set_row(ws, headingTop + r, height, nullptr), m_where);
    }
    if (sheet.heading.isEmpty()) {
        for (int c = 0; c < columns; ++c)
            writeText(ws, row, c, sheet.columns.at(c).title,
                      format(sheet, FormatKey{Part::Heading, ValueClass::Text, -1, false, true}));
    } else {
        // Row by row, as a sheet written without merged cells must be.
        QList<QList<const HeadingCell *>> starts(headingRows, QList<const HeadingCell *>(columns));
        QList<QList<bool>> covered(headingRows, QList<bool>(columns, false));
        for (const HeadingCell &cell : sheet.heading) {
            starts[cell.row][cell.column] = &cell;
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                    covered[r][c] = true;
        }
        lxw_format *empty
                = format(sheet, FormatKey{Part::Heading, ValueClass::Empty, -1, false, false});
        for (int r = 0; r < headingRows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const HeadingCell *cell = starts[r][c];
                const int top = headingTop + r;
                if (!cell) {
                    if (!covered[r][c])
                        check(worksheet_write_blank(ws, top, c, empty), m_where);
                    continue;
                }
                lxw_format *f = format(
                        sheet,
                        FormatKey{Part::Heading, ValueClass::Text, -1, cell->turned, cell->bold});
                if (cell->rowSpan > 1 || cell->columnSpan > 1)
                    check(worksheet_merge_range(ws, top, c, top + cell->rowSpan - 1,
                                                c + cell->columnSpan - 1,
                                                cell->text.toUtf8().constData(), f),
                          m_where);
                else
                    writeText(ws, top, c, cell->text, f);
            }
        }
    }
    row += headingRows;
    const int bodyTop = row;

    SheetRows rows(sheet);
    const QVariant empty;
    const auto writeValues = [&](const QVariantList &values, Part part) {
        const int given = int(values.size());
        for (int c = 0; c < columns; ++c)
            writeValue(ws, row, c, c < given ? values.at(c) : empty, sheet, part);
        ++row;
    };
    while (const QVariantList *values = rows.next())
        writeValues(*values, Part::Body);
    const QVariantList *totals = rows.totals();
    if (!totals)
        throw RowProblem{rows.problem()};
    if (!totals->isEmpty())
        writeValues(*totals, Part::Totals);
    if (!sheet.closingLines.isEmpty())
        ++row; // a blank row between the table and what follows it
    for (const QString &line : sheet.closingLines)
        writeLine(ws, row++, columns, line,
                  format(sheet, FormatKey{Part::Closing, ValueClass::Text, -1, false, false}));
    for (const Picture &picture : sheet.pictures) {
        ++row; // a blank row above each
        lxw_image_options options{};
        options.x_scale = picture.scale;
        options.y_scale = picture.scale;
        check(worksheet_insert_image_buffer_opt(
                      ws, row, 0, reinterpret_cast<const unsigned char *>(picture.png.constData()),
                      size_t(picture.png.size()), &options),
              m_where);
        // The rows it covers, at the default height of 20 pixels: its height is the PNG header's
        // (IHDR, bytes 20 to 23, big-endian).
        const qint64 height = picture.png.size() >= 24
                ? qFromBigEndian<quint32>(picture.png.constData() + 20)
                : 0;
        row += int(std::ceil(double(height) * picture.scale / 20.0));
    }

    for (int c = 0; c < columns; ++c)
        check(worksheet_set_column(ws, c, c, sheet.columns.at(c).width, nullptr), m_where);
    if (sheet.freezeHeading)
        worksheet_freeze_panes(ws, bodyTop, 0);

    const PageSetup &page = sheet.page;
    worksheet_set_paper(ws, 9); // A4
    if (page.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    const double inches = page.marginMm / 25.4;
    const QByteArray footer = footerText(page);
    // A footer is printed in the bottom margin, its line at the margin's edge: the margin then
    // grows by a line, or a reader that takes the footer's room from the margin (LibreOffice)
    // cuts its text.
    const double bottom = footer.isEmpty() ? inches : inches + FooterLineMm / 25.4;
    worksheet_set_margins(ws, inches, inches, inches, bottom);
    if (page.fitToWidth)
        worksheet_fit_to_pages(ws, 1, 0);
    if (page.repeatHeading)
        check(worksheet_repeat_rows(ws, headingTop, bodyTop - 1), m_where);
    if (!footer.isEmpty()) {
        lxw_header_footer_options options{};
        options.margin = inches;
        check(worksheet_set_footer_opt(ws, footer.constData(), &options), m_where);
    }
}

bool hasMergedCells(const Sheet &sheet)
{
    if (!sheet.titleLines.isEmpty() || !sheet.closingLines.isEmpty())
        return sheet.columns.size() > 1;
    for (const HeadingCell &cell : sheet.heading)
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            return true;
    return false;
}

} // namespace

namespace XlsxWriter {

bool write(const QList<Sheet> &sheets, const QString &fileName, QString *error)
{
    if (sheets.isEmpty()) {
        *error = QStringLiteral("Нечего записывать: нет ни одного листа");
        return false;
    }
    QStringList wished;
    for (const Sheet &sheet : sheets) {
        if (const QString problem = sheet.check(); !problem.isEmpty()) {
            *error = QStringLiteral("Лист «%1» нельзя записать: %2").arg(sheet.name, problem);
            return false;
        }
        wished.append(sheet.name);
    }
    const QStringList names = sheetNames(wished);
    const QString shownName = QDir::toNativeSeparators(fileName);
    const auto notSaved = [&](const QString &reason) {
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(shownName, reason);
        return false;
    };

    // The new file, which takes the earlier one's place only when complete; opened first, so
    // that a folder that cannot be written is told before the work.
    SavingFile saved(fileName);
    QString reason;
    if (!saved.open(&reason))
        return notSaved(reason);

    // The library writes the book itself, to a file of its own, and its temporary files: both
    // go into a folder beside the new file, on the disk that has room for it (a temporary folder
    // of the system may be in memory), held locked so that a later run removes what a killed one
    // left.
    const QString place = QFileInfo(fileName).absolutePath();
    const QString prefix = QStringLiteral(".orventa-xlsx-");
    removeAbandoned(place, prefix, {});
    LockedTemporary lock;
    errno = 0;
    const QString folder = lock.createFolderIn(place, prefix, {});
    if (folder.isEmpty())
        return notSaved(systemErrorText(errno, QFileDevice::OpenError));
    const auto removeFolder = qScopeGuard([&] {
        QDir(folder).removeRecursively();
        lock.release();
    });
    const QString madeName = QDir(folder).filePath(QStringLiteral("book.xlsx"));
    const QByteArray folderName = QFile::encodeName(folder);
    lxw_workbook_options options{};
    // Rows are written in order, each leaving memory as the next begins; the library cannot merge
    // cells that way, so a sheet with merged cells (a report's, which is small) is held whole.
    options.constant_memory
            = std::any_of(sheets.begin(), sheets.end(), hasMergedCells) ? LXW_FALSE : LXW_TRUE;
    options.tmpdir = const_cast<char *>(folderName.constData());
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(madeName).constData(), &options);
    if (!workbook) {
        *error = QStringLiteral("Не удалось начать книгу Excel (не хватило памяти)");
        return false;
    }
    QString failure;
    QString problem;
    try {
        Book book(workbook);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            try {
                book.addSheet(sheets.at(i), names.at(i));
            } catch (const RowProblem &p) {
                problem = QStringLiteral("Лист «%1» нельзя записать: %2")
                                  .arg(sheets.at(i).name, p.text);
                break;
            }
        }
    } catch (const WriteFailure &f) {
        failure = f.text;
    }
    // Closing writes the file; it is the only way to free the workbook, so it runs after a
    // failure too, and its file is then thrown away with the folder.
    const lxw_error closed = workbook_close(workbook);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (failure.isEmpty() && closed != LXW_NO_ERROR)
        failure = QString::fromUtf8(lxw_strerror(closed));
    if (!failure.isEmpty()) {
        *error = QStringLiteral("Не удалось составить книгу Excel «%1»: %2")
                         .arg(shownName, failure);
        return false;
    }

    // The made book into the new file, a piece at a time.
    QFile made(madeName);
    if (!made.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не удалось прочитать составленную книгу Excel: %1")
                         .arg(made.errorString());
        return false;
    }
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = made.read(piece.data(), piece.size());
        if (read < 0) {
            *error = QStringLiteral("Не удалось прочитать составленную книгу Excel: %1")
                             .arg(made.errorString());
            return false;
        }
        if (read == 0)
            break;
        if (saved.device().write(piece.constData(), read) != read)
            return notSaved(saved.reason());
        copied += read;
    }
    if (copied != made.size()) {
        *error = QStringLiteral("Не удалось прочитать составленную книгу Excel: %1")
                         .arg(made.errorString());
        return false;
    }
    if (!saved.commit(&reason))
        return notSaved(reason);
    return true;
}

} // namespace XlsxWriter
