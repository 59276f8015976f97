#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Database;

// Where a year's groups study the year after: the course is the first digit after the dash of a
// group's name ("ХМ-11": course 1, group 1; "ИС-112": course 1, group 12), and next year the same
// group is that digit one more ("ХМ-11" → "ХМ-21"). A year's copy uses it to move the rows on.
namespace NextYearGroups {

// The course a name gives; nothing when no digit follows its first dash.
std::optional<int> courseOf(const QString &name);
// The name with its course one more, the rest kept; empty when the name gives no course or its
// course is 9.
QString nextName(const QString &name);

// A group the rows of a year name (as their own group or in a stream), with its proposed group
// of the next year.
struct Proposal
{
    qint64 groupId = 0;
    QString name;
    qint64 specialtyId = 0;
    QString specialty; // the specialty's name
    std::optional<int> course;
    // Its course ends with its specialty's last semester: it has no group the year after.
    bool lastCourse = false;
    // nextName, or empty for a group of the last course or a name the rule does not read.
    QString target;
};

// The last semester of each specialty (by key) as far as the file tells: twice the highest course
// of its groups, or the highest semester its rows have in any year when that is more. A specialty
// with neither is not listed. Only a guess (a new specialty has no senior groups yet): the user
// confirms it.
QHash<qint64, int> lastSemesters(Database &db);
// Whether the group's course (2 × course ≥ its specialty's last semester) is its last.
bool isLastCourse(const Proposal &group, const QHash<qint64, int> &lastSemesters);
// The groups of the year's rows, by name in the order of the locale, each with its proposal.
QList<Proposal> propose(Database &db, qint64 yearId, const QHash<qint64, int> &lastSemesters);

} // namespace NextYearGroups
