/*
 * Turns the list of cells that could not be read into one Russian text, a line per cell up to a
 * limit and then a count of the rest.
 */
#include "data/schema/UnreadableCells.h"

#include "data/schema/Schema.h"
#include "text/Plural.h"

#include <QStringList>

namespace {

QString tableName(const QString &table)
{
    // A table the schema does not declare has no Russian name and appears under its raw name.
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
        // One arg() call with all four texts substitutes them in a single pass, so a "%1" inside a
        // stored value quoted in the reason stays as it is.
        lines.append(QStringLiteral("• %1, столбец %2, %3: %4")
                             .arg(tableName(cell.table), cell.column, row, cell.reason));
    }
    // With 12 cells and a limit of 10, ten are listed and this line says 2 more, 12 in all.
    if (cells.size() > shown) {
        const qsizetype more = cells.size() - shown;
        lines.append(QStringLiteral("и ещё %1 %2 (всего %3).")
                             .arg(more)
                             .arg(pluralForm(more, u"значение", u"значения", u"значений"))
                             .arg(cells.size()));
    }
    return lines.join(QLatin1Char('\n'));
}
