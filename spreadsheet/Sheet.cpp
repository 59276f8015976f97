#include "spreadsheet/Sheet.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace Spreadsheet {

int Sheet::headingRows() const
{
    if (heading.isEmpty())
        return 1;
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
        if (!(column.width > 0) || column.width > 255)
            return QStringLiteral("у столбца «%1» ширина %2").arg(column.title).arg(column.width);
    }
    const int rowsOfHeading = headingRows();
    QList<QList<bool>> covered(rowsOfHeading, QList<bool>(width, false));
    for (const HeadingCell &cell : heading) {
        if (cell.row < 0 || cell.column < 0 || cell.rowSpan < 1 || cell.columnSpan < 1
            || cell.column + cell.columnSpan > width)
            return QStringLiteral("ячейка заголовка «%1» выходит за пределы таблицы")
                    .arg(cell.text);
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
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
    const qsizetype end = finder.isAtBoundary() ? length : finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, end));
}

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
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = cut(name, MaxNameLength);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.trimmed();
}

bool taken(const QStringList &names, const QString &name)
{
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

double shownNumber(double value)
{
    if (!std::isfinite(value))
        return value;
    return QString::number(value, 'g', 15).toDouble() + 0.0;
}

QString numberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = decimals < 0
            ? QString::number(shownNumber(value), 'f', QLocale::FloatingPointShortest)
            : QString::number(value, 'f', decimals);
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

} // namespace Spreadsheet
