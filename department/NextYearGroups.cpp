/*
 * Works out which group each group of a year becomes the year after, reading the course from the
 * group's name. The input comes from two places: lastSemesters scans the groups and curriculum
 * rows for how far each specialty runs, and propose takes that map and builds one proposal per
 * group. The map is passed in, not computed by propose, so a caller can change the guessed values
 * first. Nothing is written to the database.
 */
#include "department/NextYearGroups.h"

#include "data/sql/Database.h"

#include <QCollator>

#include <algorithm>
#include <memory>

namespace NextYearGroups {

namespace {

// The index of the course digit in the name, or -1.
qsizetype courseDigitAt(const QString &name)
{
    const qsizetype dash = name.indexOf(u'-');
    if (dash < 0 || dash + 1 >= name.size())
        return -1;
    const QChar digit = name.at(dash + 1);
    // Only ASCII digits pass, which lets the callers do plain arithmetic on the character code. A
    // 0 passes too and gives course 0.
    return digit >= u'0' && digit <= u'9' ? dash + 1 : -1;
}

} // namespace

std::optional<int> courseOf(const QString &name)
{
    const qsizetype at = courseDigitAt(name);
    if (at < 0)
        return std::nullopt;
    return name.at(at).unicode() - u'0';
}

QString nextName(const QString &name)
{
    const qsizetype at = courseDigitAt(name);
    // One more than '9' is not a digit, so such a name has no successor.
    if (at < 0 || name.at(at) == u'9')
        return {};
    QString next = name;
    next[at] = QChar(name.at(at).unicode() + 1);
    return next;
}

bool isLastCourse(const Proposal &group, const QHash<qint64, int> &lastSemesters)
{
    const auto last = lastSemesters.constFind(group.specialtyId);
    // A course covers two semesters: with a last semester of 8, course 4 gives 8 >= 8 and is the
    // last, course 3 gives 6 and is not. A specialty missing from the map never makes a group
    // last.
    return group.course && last != lastSemesters.cend() && 2 * *group.course >= last.value();
}

QHash<qint64, int> lastSemesters(Database &db)
{
    QHash<qint64, int> last;
    const std::unique_ptr<Query> groups
            = db.prepare(QStringLiteral("SELECT ID_spec, Name_grupi FROM Grups"
                                        " WHERE ID_spec IS NOT NULL AND Name_grupi IS NOT NULL"));
    while (groups->step()) {
        if (const std::optional<int> course = courseOf(groups->text(1).trimmed())) {
            // The first access inserts 0, so the maximum works from the start.
            int &semester = last[groups->int64(0)];
            semester = std::max(semester, 2 * *course);
        }
    }
    const std::unique_ptr<Query> rows
            = db.prepare(QStringLiteral("SELECT ID_spec, MAX(Semestr) FROM Uch_plan"
                                        " WHERE ID_spec IS NOT NULL AND Semestr IS NOT NULL"
                                        " GROUP BY ID_spec"));
    while (rows->step()) {
        int &semester = last[rows->int64(0)];
        semester = std::max(semester, int(rows->int64(1)));
    }
    // Drops specialties left at 0, for example by a group of course 0; a limit of 0 would make any
    // course count as the last.
    for (auto it = last.begin(); it != last.end();)
        it = it.value() > 0 ? std::next(it) : last.erase(it);
    return last;
}

QList<Proposal> propose(Database &db, qint64 yearId, const QHash<qint64, int> &lastSemesters)
{
    // The IN over both sources yields a group once, even if it is a row's own group and also in a
    // stream; the left join keeps groups without a specialty.
    const std::unique_ptr<Query> query = db.prepare(QStringLiteral(
            "SELECT g.ID_grupi, g.Name_grupi, g.ID_spec, s.Name_spec FROM Grups g"
            " LEFT JOIN Specials s ON s.ID_spec = g.ID_spec"
            " WHERE g.ID_grupi IN (SELECT ID_grupi FROM Uch_plan WHERE ID_year = :year"
            "   UNION SELECT l.ID_grupi FROM Uch_plan_grups l"
            "   JOIN Uch_plan u ON u.ID = l.ID_plan WHERE u.ID_year = :year)"));
    query->bind(QStringLiteral("year"), yearId);
    QList<Proposal> proposals;
    while (query->step()) {
        Proposal p;
        p.groupId = query->int64(0);
        p.name = query->isNull(1) ? QString() : query->text(1).trimmed();
        p.specialtyId = query->isNull(2) ? 0 : query->int64(2);
        p.specialty = query->isNull(3) ? QString() : query->text(3).trimmed();
        p.course = courseOf(p.name);
        // Reads specialtyId and course, so both must be set before this.
        p.lastCourse = isLastCourse(p, lastSemesters);
        if (!p.lastCourse)
            p.target = nextName(p.name);
        proposals.append(p);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare as numbers, so "ХМ-9" comes before "ХМ-11".
    collator.setNumericMode(true);
    std::stable_sort(proposals.begin(), proposals.end(),
                     [&collator](const Proposal &a, const Proposal &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return proposals;
}

} // namespace NextYearGroups
