/*
 * Selects curriculum rows in two ways. The first group of functions swaps the query text of a
 * shared dataset, carrying its year over, and the text itself then serves as the record of which
 * view is in force. The others run their own queries on the database and leave that dataset alone:
 * lists for dialogs, counts of unassigned rows, and the search for rows that split one discipline
 * of one stream between teachers. That search feeds the check that refuses a second assessment for
 * the same stream.
 */
#include "department/PlanQueries.h"

#include "data/datasets/Dataset.h"
#include "data/sql/Database.h"
#include "department/TeachingLoad.h"
#include "text/Plural.h"

#include <QHash>
#include <QMap>

namespace PlanQueries {

namespace {

// showAll compares the dataset's text with this list to recognise the full view, so the text must
// be the same on each call.
QStringList allRows()
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
            QStringLiteral("WHERE ID_year = :ID_year")};
}

QString yearParameter()
{
    return QString::fromUtf16(YearParameter);
}

// The rows of the year that a more telling condition picks (a group's, a teacher's). Every row
// of the year passes the year's condition, so its index would have the database read the whole
// year for each plan, and a file keeps no statistics that would tell it so: the unary + keeps
// the year's index out of the plan (SQLite and PostgreSQL alike), and the index of the other
// condition's column finds the rows.
QString ofTheYearWhere(const QString &condition)
{
    return QStringLiteral("WHERE +ID_year = :ID_year AND ") + condition;
}

// Closes the plan and gives it a query text with no parameters but its year.
void replaceQuery(Dataset *plan, const QStringList &sql)
{
    // Read before clearParams, which would drop it. The other parameters go because the new text
    // may not name them; callers therefore bind their own values after this function returns.
    const QVariant year = plan->paramValue(yearParameter());
    plan->close();
    plan->setSql(sql);
    plan->clearParams();
    plan->setParamValue(yearParameter(), year);
}

} // namespace

void setAll(Dataset *plan)
{
    replaceQuery(plan, allRows());
}

void openAll(Dataset *plan)
{
    setAll(plan);
    plan->open();
}

void showAll(Dataset *plan)
{
    // The rows are kept only if all these conditions hold; an open edit, a filter or another query
    // text each lead to a fresh read.
    if (plan->isActive() && !plan->isEditing() && !plan->isFiltered() && plan->sql() == allRows()
        && plan->holdsWhatItWouldRead())
        return;
    openAll(plan);
}

namespace {

QStringList groupSemesterRows()
{
    // A row's stream is tested with a subquery, not a join, so a row that matches both by its own
    // group and by a link still comes once. The group is bound under two names, and both must get
    // the same value.
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
            ofTheYearWhere(QStringLiteral(
                    "Semestr = :Semestr AND (ID_grupi = :ID_grupi OR ID IN (SELECT ID_plan "
                    "FROM Uch_plan_grups WHERE ID_grupi = :Stream_group))"))};
}

} // namespace

void openGroupSemester(Dataset *plan, int semester, const QVariant &group)
{
    replaceQuery(plan, groupSemesterRows());
    plan->setParamValue(QStringLiteral("Semestr"), semester);
    plan->setParamValue(QStringLiteral("ID_grupi"), group);
    plan->setParamValue(QStringLiteral("Stream_group"), group);
    plan->open();
}

QVariant groupOfSemesterPlan(const Dataset *plan)
{
    // The whole text is compared, so the semester plan is recognised without a separate flag that
    // could fall out of step when another caller replaces the query.
    return plan->sql() == groupSemesterRows() ? plan->paramValue(QStringLiteral("ID_grupi"))
                                              : QVariant();
}

void openTeacher(Dataset *plan, const QVariant &teacher)
{
    replaceQuery(plan,
                 {QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
                  ofTheYearWhere(QStringLiteral("ID_prepoda = :ID_prepoda"))});
    plan->setParamValue(QStringLiteral("ID_prepoda"), teacher);
    plan->open();
}

QList<qint64> teachersWithRows(Database &db, const QVariant &year)
{
    // The inner join leaves out rows without a teacher. FIO is grouped along with the key so that
    // the result can be ordered by it.
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT u.ID_prepoda FROM Uch_plan u"
                           " JOIN Prepods p ON p.ID_prepoda = u.ID_prepoda"
                           " WHERE u.ID_year = :year"
                           " GROUP BY u.ID_prepoda, p.FIO ORDER BY p.FIO, u.ID_prepoda"));
    query->bind(QStringLiteral("year"), year);
    QList<qint64> teachers;
    while (query->step())
        teachers << query->int64(0);
    return teachers;
}

QList<std::pair<int, qint64>> unassignedBySemester(Database &db, const QVariant &year)
{
    // Rows with a null semester and rows with a stored 0 fall into one group, which sorts before
    // semester 1.
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT COALESCE(Semestr, 0), COUNT(*) FROM Uch_plan"
                           " WHERE ID_year = :year AND ID_prepoda IS NULL"
                           " GROUP BY COALESCE(Semestr, 0) ORDER BY COALESCE(Semestr, 0)"));
    query->bind(QStringLiteral("year"), year);
    QList<std::pair<int, qint64>> counts;
    while (query->step())
        counts.append({int(query->int64(0)), query->int64(1)});
    return counts;
}

QString describeUnassigned(const QList<std::pair<int, qint64>> &counts)
{
    QStringList parts;
    // For (0, 3) and (1, 12) the parts read "без семестра — 3 строки" and "1 сем. — 12 строк",
    // joined by a comma.
    for (const auto &[semester, rows] : counts)
        parts.append((semester > 0 ? QStringLiteral("%1 сем.").arg(semester)
                                   : QStringLiteral("без семестра"))
                     + QStringLiteral(" — ") + countOf(rows, u"строка", u"строки", u"строк"));
    return QStringLiteral("Без преподавателя: ")
            + (parts.isEmpty() ? QStringLiteral("нет строк") : parts.join(QStringLiteral(", ")));
}

namespace {

QList<Named> named(Database &db, const QString &sql)
{
    // The query must give the key first and the name second; a null name becomes an empty string,
    // so the row is still offered.
    const std::unique_ptr<Query> query = db.prepare(sql);
    QList<Named> rows;
    while (query->step())
        rows.append({query->int64(0), query->isNull(1) ? QString() : query->text(1)});
    return rows;
}

} // namespace

QList<Named> groupsByName(Database &db)
{
    return named(
            db,
            QStringLiteral("SELECT ID_grupi, Name_grupi FROM Grups ORDER BY Name_grupi, ID_grupi"));
}

QList<Named> teachersByName(Database &db)
{
    return named(db,
                 QStringLiteral("SELECT ID_prepoda, FIO FROM Prepods ORDER BY FIO, ID_prepoda"));
}

bool groupExists(Database &db, int group)
{
    const std::unique_ptr<Query> query
            = db.prepare(QStringLiteral("SELECT 1 FROM Grups WHERE ID_grupi = :ID_grupi"));
    query->bind(QStringLiteral("ID_grupi"), group);
    return query->step();
}

bool takesAssessment(const QString &assessmentForm)
{
    // The match is exact, without trimming: any text other than the stored dash counts as taking
    // the assessment, an empty one included.
    return assessmentForm != QStringView(AssessmentForms::None);
}

QList<Share> sharesOf(Database &db, const ShareOf &row)
{
    // Without this check a null would turn into 0 in toLongLong below and be searched for as a
    // real key.
    if (row.yearId.isNull() || row.semester.isNull() || row.disciplineId.isNull()
        || row.groupId.isNull())
        return {};
    // The candidates are the few rows of the discipline in the semester; their streams are
    // compared here, as sets, which neither engine's aggregate does alike.
    const std::unique_ptr<Query> query = db.prepare(QStringLiteral(
            "SELECT u.ID, u.ID_grupi, l.ID_grupi, u.Semestr, p.FIO, d.Name_discip, u.Forma_kontr,"
            " u.Lekcii, u.Praktika, u.Lab_rab"
            " FROM Uch_plan u"
            " LEFT JOIN Uch_plan_grups l ON l.ID_plan = u.ID"
            " LEFT JOIN Prepods p ON p.ID_prepoda = u.ID_prepoda"
            " LEFT JOIN Disciplins d ON d.ID_discip = u.ID_discip"
            " WHERE u.ID_discip = :discip AND u.Semestr = :sem AND +u.ID_year = :year"
            " ORDER BY u.ID"));
    query->bind(QStringLiteral("discip"), row.disciplineId.toLongLong());
    query->bind(QStringLiteral("sem"), row.semester.toLongLong());
    query->bind(QStringLiteral("year"), row.yearId.toLongLong());
    // Ordered by key, which gives the result its order. The join repeats a plan row for each
    // linked group, so shares and streams are collected side by side under the same id.
    QMap<qint64, Share> shares;
    QHash<qint64, QSet<qint64>> streams;
    while (query->step()) {
        const qint64 id = query->int64(0);
        // The row's own values are the same in each repetition and are taken once; later
        // repetitions only add groups to the stream.
        if (!shares.contains(id)) {
            Share share;
            share.id = id;
            share.semester = int(query->int64(3));
            share.teacher = query->isNull(4) ? QString() : query->text(4).trimmed();
            share.discipline = query->isNull(5) ? QString() : query->text(5).trimmed();
            share.assessment = query->isNull(6) ? QString() : query->text(6);
            share.takesAssessment = takesAssessment(share.assessment);
            share.lectures = query->isNull(7) ? 0 : query->int64(7);
            share.practicals = query->isNull(8) ? 0 : query->int64(8);
            share.labs = query->isNull(9) ? 0 : query->int64(9);
            shares.insert(id, share);
        }
        // Links replace the own group, they do not add to it: a row of group 5 linked to 5 and 6
        // has the stream {5, 6}, and without links {5}. A row with neither keeps an empty set,
        // which equals no described stream.
        QSet<qint64> &stream = streams[id];
        if (!query->isNull(2))
            stream.insert(query->int64(2));
        else if (!query->isNull(1))
            stream.insert(query->int64(1));
    }
    // The described row's stream as given, as stored, or of its own group as it stands now.
    QSet<qint64> own{row.groupId.toLongLong()};
    // A stream about to be stored wins over the stored links, so a change is checked before it is
    // saved.
    if (!row.stream.isEmpty()) {
        own = QSet<qint64>(row.stream.cbegin(), row.stream.cend());
    } else if (row.planId != 0) {
        // Read separately because the described row may be stored under another discipline,
        // semester or year than the one asked about, and is then not among the candidates above.
        const std::unique_ptr<Query> links = db.prepare(
                QStringLiteral("SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = :plan"));
        links->bind(QStringLiteral("plan"), row.planId);
        QSet<qint64> linked;
        while (links->step())
            linked.insert(links->int64(0));
        if (!linked.isEmpty())
            own = linked;
    }
    QList<Share> same;
    for (const Share &share : std::as_const(shares)) {
        // Sets must be equal, overlap is not enough: {5, 6} and {5} are different streams. The row
        // itself is matched by key, since its stored stream may differ from the one described.
        if (share.id == row.planId || streams.value(share.id) == own)
            same.append(share);
    }
    return same;
}

QString secondAssessmentRefusal(Database &db, const ShareOf &row, const QString &assessmentForm)
{
    // A row that takes no assessment cannot conflict, so the database is not read at all.
    if (!takesAssessment(assessmentForm))
        return {};
    QStringList others;
    for (const Share &share : sharesOf(db, row)) {
        // Skipping the row itself lets a stored row that already takes the assessment be saved
        // again.
        if (share.id == row.planId || !share.takesAssessment)
            continue;
        // An empty form is named as an exam here, in line with takesAssessment counting it as one.
        others.append(QStringLiteral("%1, семестр %2, %3 (%4)")
                              .arg(share.teacher.isEmpty() ? QStringLiteral("без преподавателя")
                                                           : share.teacher)
                              .arg(share.semester)
                              .arg(share.discipline,
                                   share.assessment.isEmpty() ? QStringLiteral("экзамен")
                                                              : share.assessment.toLower()));
    }
    if (others.isEmpty())
        return {};
    return QStringLiteral("Форму контроля этой дисциплины у этого потока в этом семестре уже "
                          "принимает другая строка: %1. Выберите для этой строки форму контроля "
                          "«—» или измените ту строку.")
            .arg(others.join(QStringLiteral("; ")));
}

} // namespace PlanQueries
