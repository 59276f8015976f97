/*
 * Builds one multi-line Russian notice from a list of unreadable cells: a heading, a bullet for
 * each cell up to the limit, and a closing count when some are left out. The helpers supply the
 * plural form for that count and the table's readable name.
 */
#include "data/UnreadableCells.h"

#include "data/Schema.h"

#include <QStringList>

namespace {

// Russian plural after a count: 1 значение, 2 значения, 5 значений.
QString values(qsizetype n)
{
    // The teens are tested before the last digit: 12 ends in 2 yet takes "значений", while 22
    // passes on to "значения".
    const qsizetype lastTwo = n % 100, last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("значений");
    if (last == 1)
        return QStringLiteral("значение");
    if (last >= 2 && last <= 4)
        return QStringLiteral("значения");
    return QStringLiteral("значений");
}

QString tableName(const QString &table)
{
    // A table the schema does not know is shown by its raw name alone.
    const TableDecl *decl = Schema::table(table);
    return decl ? decl->russianName + QStringLiteral(" (") + table + QLatin1Char(')') : table;
}

} // namespace

QString unreadableCellsNotice(const QList<UnreadableCell> &cells, int shown)
{
    if (cells.isEmpty())
        return {};
    QStringList lines;
    lines.append(QStringLiteral("В базе данных есть значения, которые программа не может "
                                "прочитать; они показаны пустыми:"));
    for (qsizetype i = 0; i < cells.size() && i < shown; ++i) {
        const UnreadableCell &cell = cells.at(i);
        const QString row = cell.key.isValid()
                ? QStringLiteral("запись с кодом %1").arg(cell.key.toString())
                : QStringLiteral("запись № %1").arg(cell.row);
        // All four texts go in by one arg() call, so a "%1" inside a reason or name is not
        // substituted again.
        lines.append(QStringLiteral("• %1, столбец %2, %3: %4")
                             .arg(tableName(cell.table), cell.column, row, cell.reason));
    }
    // With 12 cells and a limit of 10, the line reads "и ещё 2 значения (всего 12)."
    if (cells.size() > shown) {
        const qsizetype more = cells.size() - shown;
        lines.append(QStringLiteral("и ещё %1 %2 (всего %3).")
                             .arg(more)
                             .arg(values(more))
                             .arg(cells.size()));
    }
    return lines.join(QLatin1Char('\n'));
}
