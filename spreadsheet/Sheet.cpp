/*
 * Checks a table description, walks its rows, lays out its heading, makes tab names valid and
 * turns numbers into text. Sheet::check() looks at the columns, the heading and the listed rows at
 * once, while SheetRows checks each row as it hands it out, which suits a source that gives its
 * rows only once. Tab names are cleaned, cut and then numbered until they differ. Numbers first
 * try a fast path built on std::to_chars and fall back to Qt's formatting; both paths must give
 * the same text, so a change to one has to be matched in the other.
 */
#include "spreadsheet/Sheet.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Spreadsheet {

RowSource::~RowSource() = default;

// The empty list makes SheetRows::totals() fall back to the sheet's own totals.
QVariantList RowSource::totals()
{
    return {};
}

// Keeps only a reference: the sheet must outlive this object, and its rows must not change during
// the walk, since next() hands out pointers into them.
SheetRows::SheetRows(const Sheet &sheet) : m_sheet(sheet) { }

const QVariantList *SheetRows::next()
{
    // A problem is final: later calls give nothing more. As nullptr also marks the normal end, a
    // caller has to look at problem() to tell the two apart.
    if (!m_problem.isEmpty())
        return nullptr;
    const QVariantList *row = nullptr;
    if (m_sheet.rowSource) {
        m_values.clear(); // keeps its room for the next row
        if (!m_sheet.rowSource->next(m_values))
            return nullptr;
        // This pointer is good only until the following call, which clears m_values.
        row = &m_values;
    } else {
        if (m_given >= m_sheet.rows.size())
            return nullptr;
        row = &m_sheet.rows.at(m_given);
    }
    // Counted before the check, so that the message numbers the rows from 1.
    ++m_given;
    if (row->size() > m_sheet.columns.size()) {
        m_problem = QStringLiteral("в строке %1 больше значений, чем столбцов").arg(m_given);
        return nullptr;
    }
    return row;
}

const QVariantList *SheetRows::totals()
{
    if (!m_problem.isEmpty())
        return nullptr;
    // Asked only here because a source may add up its totals while its rows go by. With no totals
    // anywhere the result points to an empty list; nullptr is kept for a problem.
    if (m_sheet.rowSource)
        m_totals = m_sheet.rowSource->totals();
    if (m_totals.isEmpty())
        m_totals = m_sheet.totals;
    if (m_totals.size() > m_sheet.columns.size()) {
        m_problem = QStringLiteral("в строке итогов больше значений, чем столбцов");
        return nullptr;
    }
    return &m_totals;
}

int Sheet::headingRows() const
{
    if (heading.isEmpty())
        return 1;
    // The lowest edge of the cells gives the height: a cell at row 0 with rowSpan 2 and one at row
    // 1 with rowSpan 1 both end at 2, so there are 2 rows.
    int rows = 0;
    for (const HeadingCell &cell : heading)
        rows = std::max(rows, cell.row + cell.rowSpan);
    return rows;
}

QList<QStringList> Sheet::headingTexts() const
{
    if (heading.isEmpty()) {
        QStringList titles;
        for (const Column &column : columns)
            titles.append(column.title);
        return {titles};
    }
    // A full grid of empty texts, so places under a merged cell or under no cell stay empty.
    // Negative positions are expected to have been refused by check().
    QList<QStringList> texts(headingRows(), QStringList(columns.size()));
    for (const HeadingCell &cell : heading)
        if (cell.row < texts.size() && cell.column < columns.size())
            texts[cell.row][cell.column] = cell.text;
    return texts;
}

QString Sheet::check() const
{
    if (columns.isEmpty())
        return QStringLiteral("в таблице нет столбцов");
    const qsizetype width = columns.size();
    for (const Column &column : columns) {
        if (column.decimals < -1 || column.decimals > 15)
            return QStringLiteral("у столбца «%1» задано %2 знаков после запятой")
                    .arg(column.title)
                    .arg(column.decimals);
        // Written as a negation so that NaN, for which no ordering comparison holds, is refused
        // too.
        if (!(column.width > 0) || column.width > 255)
            return QStringLiteral("у столбца «%1» ширина %2").arg(column.title).arg(column.width);
    }
    const int rowsOfHeading = headingRows();
    // One flag per place of the heading. Rows need no upper bound below, because headingRows() is
    // the largest row + rowSpan of these same cells; columns do, as the width comes from
    // elsewhere.
    QList<QList<bool>> covered(rowsOfHeading, QList<bool>(width, false));
    for (const HeadingCell &cell : heading) {
        if (cell.row < 0 || cell.column < 0 || cell.rowSpan < 1 || cell.columnSpan < 1
            || cell.column + cell.columnSpan > width)
            return QStringLiteral("ячейка заголовка «%1» выходит за пределы таблицы")
                    .arg(cell.text);
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                // A cell at column 0 with columnSpan 2 and another at column 1 of the same row
                // meet here, at column 1.
                if (covered[r][c])
                    return QStringLiteral("ячейка заголовка «%1» перекрывает другую")
                            .arg(cell.text);
                covered[r][c] = true;
            }
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (rows.at(r).size() > width)
            return QStringLiteral("в строке %1 больше значений, чем столбцов").arg(r + 1);
    if (totals.size() > width)
        return QStringLiteral("в строке итогов больше значений, чем столбцов");
    return {};
}

namespace {

constexpr qsizetype MaxNameLength = 31;

// At most `length` UTF-16 units, ending between whole characters as a reader sees them (grapheme
// clusters): never inside a surrogate pair, nor between a letter and its accent.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(length);
    // A limit inside a cluster moves back to the cluster's start. Qt answers -1 when there is no
    // earlier boundary, and left() would take that as the whole text, hence the max below.
    const qsizetype end = finder.isAtBoundary() ? length : finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, end));
}

// May return an empty text, for which sheetNames() puts in a numbered name.
QString cleanName(const QString &wished)
{
    QString name;
    name.reserve(wished.size());
    for (qsizetype i = 0; i < wished.size(); ++i) {
        static const QString forbidden = QStringLiteral("[]:*?/\\");
        const QChar c = wished.at(i);
        // Half of a surrogate pair is no character: no valid name holds it.
        const bool half = (c.isHighSurrogate()
                           && (i + 1 == wished.size() || !wished.at(i + 1).isLowSurrogate()))
                || (c.isLowSurrogate() && (i == 0 || !wished.at(i - 1).isHighSurrogate()));
        name.append(forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f || half
                            ? QChar(u'_')
                            : c);
    }
    // Control characters are already '_' here, so a tab at either end stays as '_' and is not
    // trimmed.
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = cut(name, MaxNameLength);
    while (name.endsWith(u'\''))
        name.chop(1);
    // The cut or a removed apostrophe may have left a blank at the end.
    return name.trimmed();
}

bool taken(const QStringList &names, const QString &name)
{
    // Counting as taken from the start, a wished "History" becomes "History (2)".
    if (name.compare(u"History", Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &other : names)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList sheetNames(const QStringList &wished)
{
    QStringList names;
    for (qsizetype i = 0; i < wished.size(); ++i) {
        QString base = cleanName(wished.at(i));
        if (base.isEmpty())
            base = QStringLiteral("Лист %1").arg(i + 1);
        QString name = base;
        // Each attempt cuts the base afresh, so suffixes do not pile up: for " (2)" a base of 31
        // units keeps at most 27. The result is tested again, as it may equal a name given
        // earlier.
        for (int n = 2; taken(names, name); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            QString shortened = cut(base, MaxNameLength - suffix.size());
            while (shortened.endsWith(u' '))
                shortened.chop(1);
            name = shortened + suffix;
        }
        names.append(name);
    }
    return names;
}

namespace {

// Beyond these magnitudes (subnormal numbers, numbers near the largest) 15 significant digits
// may not tell two doubles apart, or may round beyond the range: such numbers take Qt's way.
constexpr double SmallestFast = 1e-300;
constexpr double LargestFast = 1e300;
// Below this, a whole number has at most 15 digits: it is shown as it is.
constexpr double WholeFast = 1e15;

bool isWhole(double value)
{
    return std::fabs(value) < WholeFast && value == std::trunc(value);
}

// The 15 significant digits of a number (no trailing zeros) and the power of ten of the first.
struct Digits
{
    char digits[24];
    int count = 0;
    // The first digit stands before the decimal point: 1.5 is "15" with exponent 0, 0.05 is "5"
    // with exponent -2.
    int exponent = 0;
    bool negative = false;
};

// The number rounded to 15 significant digits as Qt rounds them: halves away from zero. From 17
// digits, correctly rounded: false when they end in "50", where the exact value may be a half
// (Qt's way then decides).
bool digitsOf(double value, Digits &result)
{
    char text[40];
    // d.dddddddddddddddde±XX
    const std::to_chars_result made
            = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16);
    const char *p = text;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    char all[17];
    int count = 0;
    for (; p < made.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < 17)
            all[count++] = *p;
    if (count != 17 || (all[15] == '5' && all[16] == '0'))
        return false;
    // from_chars accepts a minus but not a plus, so a '+' after the 'e' is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), made.ptr, result.exponent);
    std::memcpy(result.digits, all, 15);
    result.count = 15;
    // The 16th digit decides the rounding, and a carry runs left through the nines.
    // 999999999999999.875 has fifteen nines before an 8: they all turn to 0, the first digit
    // becomes 1 and the exponent goes from 14 to 15.
    if (all[15] >= '5') {
        int i = 14;
        for (; i >= 0 && result.digits[i] == '9'; --i)
            result.digits[i] = '0';
        if (i >= 0) {
            ++result.digits[i];
        } else {
            result.digits[0] = '1';
            ++result.exponent;
        }
    }
    while (result.count > 1 && result.digits[result.count - 1] == '0')
        --result.count;
    return true;
}

// The shown number's text as QString::number(shownNumber(value), 'f', FloatingPointShortest)
// makes it: the shortest digits that give back the number rounded to 15 digits are those 15
// digits themselves (two numbers of 15 digits are never one double), written without an
// exponent.
void appendShown(QString &text, const Digits &d)
{
    // Enough because callers keep to magnitudes from 1e-300 to 1e300: at most a sign, "0,", 299
    // zeros and 15 digits.
    char out[400];
    int n = 0;
    if (d.negative)
        out[n++] = '-';
    if (d.exponent < 0) {
        out[n++] = '0';
        out[n++] = ',';
        for (int i = -1; i > d.exponent; --i)
            out[n++] = '0';
        for (int i = 0; i < d.count; ++i)
            out[n++] = d.digits[i];
    } else {
        // Places past the stored digits are zeros: "12" with exponent 3 gives 1200, while "125"
        // with exponent 1 gives 12,5.
        for (int i = 0; i <= d.exponent; ++i)
            out[n++] = i < d.count ? d.digits[i] : '0';
        if (d.count > d.exponent + 1) {
            out[n++] = ',';
            for (int i = d.exponent + 1; i < d.count; ++i)
                out[n++] = d.digits[i];
        }
    }
    text.append(QLatin1StringView(out, n));
}

void appendWhole(QString &text, double value)
{
    char out[24];
    const std::to_chars_result made = std::to_chars(out, out + sizeof out, qint64(value));
    text.append(QLatin1StringView(out, made.ptr - out));
}

// Qt's way, for what the fast ways do not cover.
QString numberTextByQt(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = decimals < 0
            ? QString::number(shownNumber(value), 'f', QLocale::FloatingPointShortest)
            : QString::number(value, 'f', decimals);
    // A small negative number may round to nothing: -0.001 with 2 decimals comes as "-0.00" and is
    // shown as "0,00".
    if (text.startsWith(u'-')) {
        bool zero = true;
        for (const QChar c : text)
            zero = zero && (c == u'-' || c == u'.' || c == u'0');
        if (zero)
            text.remove(0, 1);
    }
    text.replace(u'.', u',');
    return text;
}

} // namespace

double shownNumber(double value)
{
    // Adding 0.0 turns -0 into 0 and changes no other value.
    if (isWhole(value))
        return value + 0.0;
    const double magnitude = std::fabs(value);
    Digits d;
    if (magnitude >= SmallestFast && magnitude <= LargestFast && digitsOf(value, d)) {
        char text[40];
        int n = 0;
        if (d.negative)
            text[n++] = '-';
        // The digits are written as a whole number with the exponent lowered to match: "15" with
        // exponent 0 becomes 15e-1, which reads back as 1.5.
        std::memcpy(text + n, d.digits, d.count);
        n += d.count;
        text[n++] = 'e';
        n = int(std::to_chars(text + n, text + sizeof text, d.exponent - d.count + 1).ptr - text);
        double shown = 0;
        std::from_chars(text, text + n, shown);
        return shown + 0.0;
    }
    if (!std::isfinite(value))
        return value;
    return QString::number(value, 'g', 15).toDouble() + 0.0;
}

void appendNumberText(QString &text, double value, int decimals)
{
    if (decimals < 0 || (decimals == 0 && isWhole(value))) {
        if (isWhole(value)) {
            appendWhole(text, value); // -0 is 0, as shown
            return;
        }
        const double magnitude = std::fabs(value);
        Digits d;
        // A fixed count of decimals goes to Qt unless it is 0 and the value is whole, because
        // digitsOf() rounds by significant digits, not by decimals.
        if (decimals < 0 && magnitude >= SmallestFast && magnitude <= LargestFast
            && digitsOf(value, d)) {
            appendShown(text, d);
            return;
        }
    }
    text += numberTextByQt(value, decimals);
}

QString numberText(double value, int decimals)
{
    QString text;
    appendNumberText(text, value, decimals);
    return text;
}

} // namespace Spreadsheet
