/*
 * Hands part of a curriculum row to another teacher by making two rows of one. apply does it in
 * one write transaction: read loads the row, split checks the request and works out both parts
 * without touching the database, then the share is inserted as a new row, the stored row is cut
 * down to the rest, and its group links are copied to the new key. The class hours of the two
 * parts add up to the row's, and the assessment with its works goes whole to one of them. describe
 * and assessmentOf put a part into words.
 */
#include "department/LoadSplit.h"

#include "data/sql/DataError.h"
#include "data/sql/Database.h"
#include "department/TeachingLoad.h"
#include "text/Plural.h"

#include <QStringList>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace LoadSplit {

namespace {

// A count of 0 or less is taken as one subgroup, which also keeps the division in labHoursOf from
// dividing by zero.
int subgroupsOf(const RowLoad &row)
{
    return row.subgroups > 1 ? row.subgroups : 1;
}

bool hasWorks(const RowLoad &row)
{
    return row.coursework || row.courseProject || row.controlWork || row.calculationWork;
}

// The form of control and the four works travel together; a new kind of work has to be added here,
// in dropAssessment and in hasWorks alike.
void giveAssessment(const RowLoad &from, RowLoad &to)
{
    to.assessment = from.assessment;
    to.coursework = from.coursework;
    to.courseProject = from.courseProject;
    to.controlWork = from.controlWork;
    to.calculationWork = from.calculationWork;
}

// The part without the assessment gets the explicit None text, not an empty one: assessmentOf
// shows an empty form as not specified.
void dropAssessment(RowLoad &row)
{
    row.assessment = QString::fromUtf16(AssessmentForms::None);
    row.coursework = row.courseProject = row.controlWork = row.calculationWork = false;
}

} // namespace

bool hasAssessment(const RowLoad &row)
{
    return row.assessment != AssessmentForms::None || hasWorks(row);
}

// Gives the hours of the handed-over subgroups only. split takes the rest by subtraction instead
// of a second call, so rounding loses nothing: 15 hours in 2 subgroups give 8 for one and leave 7.
// Zero subgroups give 0 hours.
int labHoursOf(const RowLoad &row, int subgroups)
{
    const int all = subgroupsOf(row);
    if (subgroups >= all)
        return row.labs;
    // Whole hours, halves up: 3 subgroups of 32 hours give 11, 21 and 32.
    return int(std::floor(double(row.labs) * subgroups / all + 0.5));
}

// Throws DataError before anything is computed if the request does not fit the row, so a returned
// pair has passed each check below.
Parts split(const RowLoad &row, const Share &share)
{
    if (row.correctedByHand)
        throw DataError(u"У строки часы консультаций, экзамена или зачета исправлены вручную: "
                        u"неизвестно, к какой части они относятся. Очистите исправления, прежде "
                        u"чем делить строку."_s);
    const int subgroups = subgroupsOf(row);
    if (share.lectures && row.lectures <= 0)
        throw DataError(u"В строке нет лекций: передать их нельзя."_s);
    if (share.practicals && row.practicals <= 0)
        throw DataError(u"В строке нет практических занятий: передать их нельзя."_s);
    if (share.labSubgroups < 0 || share.labSubgroups > subgroups)
        throw DataError(u"У строки %1 лабораторных: передать %2 нельзя."_s.arg(
                countOf(subgroups, u"подгруппа", u"подгруппы", u"подгрупп"),
                countOf(share.labSubgroups, u"подгруппу", u"подгруппы", u"подгрупп")));
    if (share.labSubgroups > 0 && row.labs <= 0)
        throw DataError(u"В строке нет лабораторных занятий: передать их нельзя."_s);
    if (share.assessment && !hasAssessment(row))
        throw DataError(u"В строке нет формы контроля: передать её нельзя."_s);
    if (!share.lectures && !share.practicals && share.labSubgroups == 0 && !share.assessment)
        throw DataError(u"Ничего не передается: отметьте лекции, практические, подгруппы "
                        u"лабораторных или контроль."_s);
    // At least one kind of load must stay behind. A row with lectures and an assessment only, both
    // handed over, is refused; with practicals kept, it passes.
    const bool keepsSomething = (row.lectures > 0 && !share.lectures)
            || (row.practicals > 0 && !share.practicals)
            || (row.labs > 0 && share.labSubgroups < subgroups)
            || (hasAssessment(row) && !share.assessment);
    if (!keepsSomething)
        throw DataError(u"Передается вся нагрузка строки: чтобы отдать ее другому "
                        u"преподавателю, выберите его в самой строке."_s);

    Parts parts;
    RowLoad &given = parts.share;
    RowLoad &rest = parts.rest;
    // The rest starts as a full copy, teacher included, and the share is subtracted from it. The
    // normalised subgroup count replaces the stored one first: a stored 0 with one subgroup handed
    // over ends at 0, not -1.
    rest = row;
    rest.subgroups = subgroups;
    // Left invalid on purpose of the signature: split does not know the receiver, and apply binds
    // the new teacher itself.
    given.teacher = QVariant();
    given.lectures = share.lectures ? row.lectures : 0;
    given.practicals = share.practicals ? row.practicals : 0;
    given.labs = labHoursOf(row, share.labSubgroups);
    given.subgroups = share.labSubgroups;
    rest.lectures -= given.lectures;
    rest.practicals -= given.practicals;
    rest.labs -= given.labs;
    rest.subgroups -= share.labSubgroups;
    if (share.assessment) {
        giveAssessment(row, given);
        dropAssessment(rest);
    } else {
        dropAssessment(given);
    }
    return parts;
}

QString describe(const RowLoad &part)
{
    QString text = u"лекции %1, практические %2, лабораторные %3"_s.arg(part.lectures)
                           .arg(part.practicals)
                           .arg(part.labs);
    // The count also appears for a part that holds subgroups but no lab hours.
    if (part.labs > 0 || part.subgroups > 0)
        text += u" (%1)"_s.arg(countOf(part.subgroups, u"подгруппа", u"подгруппы", u"подгрупп"));
    return text + u", контроль: "_s + assessmentOf(part);
}

QString assessmentOf(const RowLoad &part)
{
    QStringList parts{part.assessment.isEmpty() ? u"не указан"_s : part.assessment};
    if (part.coursework)
        parts.append(u"курсовая работа"_s);
    if (part.courseProject)
        parts.append(u"курсовой проект"_s);
    if (part.controlWork)
        parts.append(u"контрольная работа"_s);
    if (part.calculationWork)
        parts.append(u"РГР"_s);
    return parts.join(u", "_s);
}

// NULLs become plain values here, so split need not deal with them: 0 for hours and flags, one
// subgroup, an empty form of control.
RowLoad read(Database &db, qint64 planId)
{
    const std::unique_ptr<Query> query = db.prepare(
            u"SELECT Lekcii, Praktika, Lab_rab, Podgrupp, Forma_kontr, Kurs_rab, Kurs_proekt,"
            u" Kontr_rab, RGR, Konsult_hand, Ekzamen_hand, Zachet_hand, ID_prepoda"
            u" FROM Uch_plan WHERE ID = :id"_s);
    query->bind(u"id"_s, planId);
    if (!query->step())
        throw DataError(u"Строки учебного плана с кодом %1 нет в базе."_s.arg(planId));
    const auto number = [&query](int column) {
        return query->isNull(column) ? 0 : int(query->int64(column));
    };
    const auto text = [&query](int column) {
        return query->isNull(column) ? QString() : query->text(column);
    };
    RowLoad row;
    row.lectures = number(0);
    row.practicals = number(1);
    row.labs = number(2);
    row.subgroups = query->isNull(3) ? 1 : number(3);
    row.assessment = text(4);
    row.coursework = number(5) != 0;
    row.courseProject = number(6) != 0;
    row.controlWork = number(7) != 0;
    row.calculationWork = number(8) != 0;
    // Blanks do not count as a correction, but a typed "0" does, since zero is a valid value set
    // by hand.
    row.correctedByHand = !text(9).trimmed().isEmpty() || !text(10).trimmed().isEmpty()
            || !text(11).trimmed().isEmpty();
    // An invalid variant marks a row without a teacher; apply tests for it before comparing keys.
    row.teacher = query->isNull(12) ? QVariant() : QVariant(query->int64(12));
    return row;
}

// Returns the key of the new row. The original keeps its key and teacher, so references to it stay
// with the rest.
qint64 apply(Database &db, qint64 planId, qint64 teacher, const Share &share)
{
    // Opened before the read, so that the row which is checked and split belongs to the same
    // transaction as the writes.
    db.beginWrite();
    try {
        const RowLoad row = read(db, planId);
        if (teacher <= 0)
            throw DataError(u"Не выбран преподаватель, которому передается часть строки."_s);
        if (row.teacher.isValid() && row.teacher.toLongLong() == teacher)
            throw DataError(u"Строка уже у этого преподавателя: выберите другого."_s);
        const Parts parts = split(row, share);

        // The share keeps the row's other columns: they are copied from the stored row.
        const auto flag = [](bool on) { return on ? 1 : 0; };
        // The placeholders are numbered by their place in the SELECT list, with the source key
        // last as 11. Samost_rab is 0 in the share, because the original row keeps those hours.
        // ID_stavki is not listed, so the old teacher's employment is not carried over to the new
        // one.
        const std::unique_ptr<Query> insert = db.prepare(
                u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, Forma_obuch,"
                u" ID_year, Podgrupp_vsego, ID_prepoda, Lekcii, Praktika, Lab_rab, Samost_rab,"
                u" Podgrupp, Forma_kontr, Kurs_rab, Kurs_proekt, Kontr_rab, RGR, Needs_review)"
                u" SELECT Semestr, ID_spec, ID_grupi, ID_discip, Forma_obuch, ID_year,"
                u" Podgrupp_vsego, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0 FROM Uch_plan WHERE ID = ?"_s
                + db.returningKey(u"ID"_s));
        const RowLoad &given = parts.share;
        insert->bind(1, teacher);
        insert->bind(2, given.lectures);
        insert->bind(3, given.practicals);
        insert->bind(4, given.labs);
        // A share without lab subgroups stores NULL, which read turns back into one subgroup.
        insert->bind(5, given.subgroups > 0 ? QVariant(given.subgroups) : QVariant());
        insert->bind(6, given.assessment);
        insert->bind(7, flag(given.coursework));
        insert->bind(8, flag(given.courseProject));
        insert->bind(9, flag(given.controlWork));
        insert->bind(10, flag(given.calculationWork));
        insert->bind(11, planId);
        insert->step();
        // Taken after the step, when the new row exists; the group links below need it.
        const qint64 key = insert->insertedKey();

        const RowLoad &rest = parts.rest;
        // Only the divided columns are written; teacher, self-study hours and the remaining
        // columns stay as stored.
        const std::unique_ptr<Query> update = db.prepare(
                u"UPDATE Uch_plan SET Lekcii = ?, Praktika = ?, Lab_rab = ?, Podgrupp = ?,"
                u" Forma_kontr = ?, Kurs_rab = ?, Kurs_proekt = ?, Kontr_rab = ?, RGR = ?"
                u" WHERE ID = ?"_s);
        update->bind(1, rest.lectures);
        update->bind(2, rest.practicals);
        update->bind(3, rest.labs);
        update->bind(4, rest.subgroups);
        update->bind(5, rest.assessment);
        update->bind(6, flag(rest.coursework));
        update->bind(7, flag(rest.courseProject));
        update->bind(8, flag(rest.controlWork));
        update->bind(9, flag(rest.calculationWork));
        update->bind(10, planId);
        update->step();

        // Both rows end up with the same groups, inserted in the order of the original links.
        const std::unique_ptr<Query> link
                = db.prepare(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT :key, ID_grupi"
                             u" FROM Uch_plan_grups WHERE ID_plan = :id ORDER BY ID_link"_s);
        link->bind(u"key"_s, key);
        link->bind(u"id"_s, planId);
        link->step();
        db.commit();
        return key;
    } catch (...) {
        // Covers refusals by read and split as well as database errors: the transaction is undone
        // and the same exception goes on to the caller.
        db.rollback();
        throw;
    }
}

} // namespace LoadSplit
