/*
 * Reads clipboard text line by line into curriculum rows checked against the database's reference
 * tables. The four tables are loaded once into hashes keyed by folded name, and every line is then
 * resolved from memory. A fixed table of fields drives the checks of a line, and its order
 * matters: the specialty is settled before the group is looked for in it. Refusals gather per
 * line, and a line with at least one gives no row, so a half-filled row does not reach the result.
 */
#include "department/CurriculumPaste.h"

#include "data/sql/Database.h"

#include <QMultiHash>

#include <memory>

namespace {

// The same bound as the range declareCurriculum in DataModule.cpp sets on the hour fields. They
// are two constants, so a change to one needs the other.
constexpr qint64 MostHoursOfARow = 10000;

// Both sides of a comparison must pass through here. Case folding comes before the replacement, so
// a capital Ё has become ё by then: " ЗАЧЁТ " and "Зачет" both give "зачет".
QString folded(const QString &text)
{
    QString key = text.trimmed().toCaseFolded();
    key.replace(u'ё', u'е');
    return key;
}

struct Named
{
    qint64 id;
    qint64 owner; // a group's specialty
    QString name;
};

// Rows of a reference table by their folded name (and, for specialties, their code).
QMultiHash<QString, Named> readNames(Database &db, const QString &sql, bool withCode)
{
    // A multi-hash keeps records that share a name side by side, so that read() can tell an
    // ambiguous name from a unique one.
    QMultiHash<QString, Named> names;
    const std::unique_ptr<Query> query = db.prepare(sql);
    while (query->step()) {
        // The query must select the key, the name and the owner in this order, with the code
        // fourth when withCode is set. A null owner becomes 0, which read() takes as no specialty.
        const Named named{query->int64(0), query->isNull(2) ? 0 : query->int64(2),
                          query->isNull(1) ? QString() : query->text(1).trimmed()};
        names.insert(folded(named.name), named);
        if (withCode && !query->isNull(3))
            names.insert(folded(query->text(3)), named);
    }
    return names;
}

// A cell as a spreadsheet quotes it: "a ""b""" is a "b".
QString unquoted(const QString &cell)
{
    // The length check keeps a cell holding a single quote mark from counting it as both the
    // opening and the closing one.
    if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"'))
        return cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return cell;
}

// Gives the item as the list spells it, not as the sheet does, so stored texts stay uniform. An
// empty result means no match.
QString matching(const QStringList &offered, const QString &text)
{
    for (const QString &item : offered)
        if (folded(item) == folded(text))
            return item;
    return {};
}

} // namespace

namespace CurriculumPaste {

Result read(Database &db, const QString &text, const QList<Column> &columns, const Choices &choices)
{
    const QMultiHash<QString, Named> specialties = readNames(
            db, QStringLiteral("SELECT ID_spec, Name_spec, 0, Shifr_spec FROM Specials"), true);
    const QMultiHash<QString, Named> groups = readNames(
            db, QStringLiteral("SELECT ID_grupi, Name_grupi, ID_spec FROM Grups"), false);
    const QMultiHash<QString, Named> disciplines = readNames(
            db, QStringLiteral("SELECT ID_discip, Name_discip, 0 FROM Disciplins"), false);
    const QMultiHash<QString, Named> teachers
            = readNames(db, QStringLiteral("SELECT ID_prepoda, FIO, 0 FROM Prepods"), false);

    // The fields the editors fill, with the Uch_plan column each gives and its name in refusals.
    struct Required
    {
        const char16_t *field;
        const char16_t *column;
        const char16_t *name;
    };
    static const Required required[] = {
            {u"Semestr", u"Semestr", u"Семестр"},
            {u"Spec", u"ID_spec", u"Специальность"},
            {u"Grupa", u"ID_grupi", u"Группа"},
            {u"Discip", u"ID_discip", u"Дисциплина"},
            {u"Prepod", u"ID_prepoda", u"Преподаватель"},
            {u"Lekcii", u"Lekcii", u"Лекции"},
            {u"Praktika", u"Praktika", u"Практика"},
            {u"Lab_rab", u"Lab_rab", u"Лаб. работа"},
            {u"Samost_rab", u"Samost_rab", u"Самост. работа"},
            {u"Forma_kontr", u"Forma_kontr", u"Форма контроля"},
            {u"Kurs_rab", u"Kurs_rab", u"Курсовая работа"},
            {u"Forma_obuch", u"Forma_obuch", u"Форма обучения"},
    };

    QStringList lines = text.split(u'\n');
    // A carriage return left on the line would follow the closing quote of the last cell, and
    // unquoted() would then leave the quotes in place.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Only the blank lines at the end go. One in the middle stays and is skipped later, so that
    // the lines after it keep their sheet row number.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();

    Result result;
    for (int l = 0; l < lines.size(); ++l) {
        const int sheetRow = l + 1;
        QStringList cells = lines.at(l).split(u'\t');
        for (QString &cell : cells)
            cell = unquoted(cell).trimmed();
        // Only the cells present are compared, so a heading copied without its last columns still
        // counts: three cells equal to the first three titles are enough.
        if (l == 0) {
            bool heading = true;
            for (int c = 0; c < columns.size() && c < cells.size(); ++c)
                heading = heading && folded(cells.at(c)) == folded(columns.at(c).title);
            if (heading && !cells.isEmpty())
                continue;
        }
        if (lines.at(l).trimmed().isEmpty())
            continue;

        QList<Refusal> refusals;
        Row row;
        row.sheetRow = sheetRow;
        const auto refuse = [&](int column, const QString &heading, const QString &reason) {
            refusals.append({sheetRow, column + 1, heading, reason});
        };
        QHash<QString, int> cellOf; // by field: the sheet column
        for (int c = 0; c < columns.size(); ++c)
            cellOf.insert(columns.at(c).field, c);
        // The refusal points at the first surplus cell: with 12 columns and 14 cells it names
        // column 13.
        if (cells.size() > columns.size())
            refuse(int(columns.size()), QString(),
                   QStringLiteral("столбцов больше, чем в списке (%1)").arg(columns.size()));
        // A column the grid does not show and a line that ends too early both read as empty, so a
        // required field is refused as not filled in either way.
        const auto cellText = [&](const QString &field) {
            const int c = cellOf.value(field, -1);
            return c >= 0 && c < cells.size() ? cells.at(c) : QString();
        };

        // The specialty first: the group is looked for in it.
        qint64 specialty = 0;
        for (const Required &r : required) {
            const QString field = QString::fromUtf16(r.field);
            const QString column = QString::fromUtf16(r.column);
            const QString name = QString::fromUtf16(r.name);
            const int c = cellOf.value(field, -1);
            const QString heading = c >= 0 ? columns.at(c).title : name;
            const QString cell = cellText(field);
            // A field without a column in the grid is reported one past the last column, under the
            // name from the table above.
            const int at = c >= 0 ? c : int(columns.size());
            // Handled before the check for empty cells, because an empty cell is an answer here:
            // no coursework.
            if (field == u"Kurs_rab") {
                if (cell.isEmpty() || folded(cell) == u"нет" || cell == u"0")
                    row.values.insert(column, qint64(0));
                else if (folded(cell) == u"да" || cell == u"1")
                    row.values.insert(column, qint64(1));
                else
                    refuse(at, heading, QStringLiteral("«%1»: нужно «Да» или «Нет»").arg(cell));
                continue;
            }
            if (cell.isEmpty()) {
                // The group gives the specialty when the sheet does not.
                if (field != u"Spec")
                    refuse(at, heading, QStringLiteral("не заполнено"));
                continue;
            }
            if (field == u"Semestr" || field == u"Forma_kontr" || field == u"Forma_obuch") {
                const QStringList &offered = field == u"Semestr" ? choices.semesters
                        : field == u"Forma_kontr"                ? choices.assessmentForms
                                                                 : choices.studyForms;
                // The semester is stored as a number converted from the offered item, so the
                // semesters in the choices must be plain whole numbers.
                const QString item = matching(offered, cell);
                if (item.isEmpty())
                    refuse(at, heading,
                           QStringLiteral("«%1»: нет в списке (%2)")
                                   .arg(cell, offered.join(QStringLiteral(", "))));
                else if (field == u"Semestr")
                    row.values.insert(column, item.toLongLong());
                else
                    row.values.insert(column, item);
                continue;
            }
            if (field == u"Lekcii" || field == u"Praktika" || field == u"Lab_rab"
                || field == u"Samost_rab") {
                // The conversion takes whole numbers only: "36,5" and "1 000" are refused, not
                // rounded or joined.
                bool ok = false;
                const qint64 hours = cell.toLongLong(&ok);
                if (!ok || hours < 0 || hours > MostHoursOfARow)
                    refuse(at, heading,
                           QStringLiteral("«%1»: нужно целое число от 0 до %2")
                                   .arg(cell)
                                   .arg(MostHoursOfARow));
                else
                    row.values.insert(column, hours);
                continue;
            }
            // A name of a reference table.
            const QMultiHash<QString, Named> &names = field == u"Spec" ? specialties
                    : field == u"Grupa"                                ? groups
                    : field == u"Discip"                               ? disciplines
                                                                       : teachers;
            QList<Named> found = names.values(folded(cell));
            // Two specialties may each have a group of the same name; the specialty already
            // settled picks the right one. When the specialty was refused it is still 0, and the
            // group is looked for among all.
            if (field == u"Grupa" && specialty != 0) {
                QList<Named> own;
                for (const Named &g : std::as_const(found))
                    if (g.owner == specialty)
                        own.append(g);
                // The name exists, but under another specialty. This gets its own reason, so that
                // it is not reported as an unknown name.
                if (own.isEmpty() && !found.isEmpty()) {
                    refuse(at, heading,
                           QStringLiteral("группа «%1» не относится к специальности строки")
                                   .arg(cell));
                    continue;
                }
                found = own;
            }
            // A specialty found by both its name and its code is one specialty.
            QList<qint64> ids;
            for (const Named &n : std::as_const(found))
                if (!ids.contains(n.id))
                    ids.append(n.id);
            if (ids.isEmpty()) {
                refuse(at, heading, QStringLiteral("«%1»: такого названия нет").arg(cell));
                continue;
            }
            if (ids.size() > 1) {
                refuse(at, heading,
                       QStringLiteral("«%1»: так названы несколько записей").arg(cell));
                continue;
            }
            row.values.insert(column, ids.constFirst());
            if (field == u"Spec")
                specialty = ids.constFirst();
            // All that was found is one record by now, so the first entry's owner is the group's
            // specialty.
            if (field == u"Grupa" && specialty == 0) {
                specialty = found.constFirst().owner;
                row.values.insert(QStringLiteral("ID_spec"), specialty);
            }
        }
        if (!refusals.isEmpty()) {
            result.refused.append(refusals);
            ++result.refusedRows;
            continue;
        }
        // One text for each grid column, empty where the line was shorter, so the list always
        // lines up with the columns.
        for (const Column &column : columns)
            row.texts.append(cellText(column.field));
        result.rows.append(row);
    }
    return result;
}

} // namespace CurriculumPaste
