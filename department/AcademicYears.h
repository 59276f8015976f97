#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Database;

// An academic year of the table AcademicYears: "2026/2027", which begins on 1 September 2026.
// Every curriculum row belongs to one (Uch_plan.ID_year); each year has its own load norms.
struct AcademicYear
{
    qint64 id = 0;
    QString name;
    QDate firstDay;
};

namespace AcademicYears {

// The name of the academic year a day falls in: from 1 September of one year to 31 August of
// the next.
QString nameOf(const QDate &day);
// The calendar year a name such as "2026/2027" begins in; nothing unless the name is two
// consecutive four-digit years with a slash.
std::optional<int> startOf(const QString &name);
// What is wrong with a text meant as a year's name, in Russian; empty when it is one.
QString nameError(const QString &text);
QString nameStarting(int calendarYear); // 2026 -> "2026/2027"
QDate firstDayOf(int calendarYear); // 1 September
QString next(const QString &name); // "2026/2027" -> "2027/2028"; empty for a bad name

// The stored years, by first day.
QList<AcademicYear> list(Database &db);
std::optional<AcademicYear> find(Database &db, const QString &name);
// Adds a year of a valid name that is not stored yet and returns its key (DataError otherwise).
// Its norms are the defaults until someone sets them.
qint64 add(Database &db, const QString &name);
// The year a day belongs to among the stored ones: the year of its name when stored, else the
// latest that began before it, else the earliest; nothing when none is stored.
std::optional<AcademicYear> current(const QList<AcademicYear> &years, const QDate &day);
// Curriculum rows of a year.
qint64 rowCount(Database &db, qint64 year);

// A row copied into another year while its group or teacher no longer existed.
struct ReviewRow
{
    qint64 sourceId = 0; // the row's key in the source year
    qint64 newId = 0; // its copy's key
    int semester = 0;
    QString discipline; // the discipline's name, empty when it is not found either
    QVariant group; // the key as stored
    QVariant teacher;
    bool groupMissing = false;
    bool teacherMissing = false;
    // The next year's groups of the row (its own or its stream's) that were not there and not
    // created: the row keeps the earlier group in their place.
    QStringList groupsNotFound;
};

// A row left out of a copy: its semester moved past its specialty's last.
struct DroppedRow
{
    qint64 sourceId = 0;
    int semester = 0; // in the source year
    QString discipline;
    QString group; // its group's name
};

// How a copy moves the rows on into the next year.
struct CopyOptions
{
    // Add to the rows the target year has already (else such a year is refused).
    bool addToRows = false;
    // Each row's semester + 2; a row then past its specialty's last semester (lastSemesters; a
    // specialty not there has no last) is not copied but listed.
    bool shiftSemesters = false;
    QHash<qint64, int> lastSemesters;
    // The group of next year, by name, for a group key of the source rows (their own and their
    // streams'); a group not here stays itself.
    QHash<qint64, QString> groupNames;
    // A name no group has yet: created in the earlier group's specialty with its number of
    // students; without createGroups the row keeps the earlier group and is marked for review.
    bool createGroups = false;
};

struct CopyResult
{
    AcademicYear from;
    AcademicYear to;
    bool createdTarget = false;
    qint64 rowsBefore = 0; // rows the target year already had
    qint64 copied = 0;
    qint64 employmentsCopied = 0; // teachers' employments (Stavki) carried into the target year
    QList<ReviewRow> marked;
    QList<DroppedRow> dropped; // past their specialty's last semester
    QStringList createdGroups; // by name
};

// Copies every curriculum row of one year into another, in one transaction: new keys, the same
// semester, specialty, group, discipline, teacher, hours, forms, subgroups, further kinds and
// hand corrections, the groups of its stream (Uch_plan_grups, to the copy's key) and its
// employment (Uch_plan.ID_stavki, to the employment's copy). Every teacher's employments of the
// source year (Stavki) are copied too, unless the teacher has some in the target year already
// (a row of theirs then names none: their first there). The target
// year is created when it is not stored. A target year that has rows already is refused unless
// addToRows. A row whose group or teacher key finds no row is copied with the key as it is and
// marked for review (Uch_plan.Needs_review = 1; every other copy gets 0), and listed in the result.
// Throws DataError with a message for the user, and then nothing is changed: a source year that is
// not stored or has no rows, the same year twice, a bad name, a refused target, a database failure.
// Two copies at once into the same year, from any clients, run one after the other: the second
// finds the first one's rows. `targetChecked`, for tests, runs inside the transaction once the
// target year has been checked (and created), before any row is copied.
CopyResult copy(Database &db, const QString &from, const QString &to, bool addToRows,
                const std::function<void()> &targetChecked = {});
// The same, moving the rows on as the options say (above): the semesters shifted, the groups
// mapped (a stream group by group, each once), the missing groups created, all in the same
// transaction. A row whose mapped group is not there and not created is marked for review and
// listed with the names not found.
CopyResult copy(Database &db, const QString &from, const QString &to, const CopyOptions &options,
                const std::function<void()> &targetChecked = {});

// "Скопировано строк: 180 из 2026/2027 в 2027/2028" with the rows marked for review, one a line.
QString describe(const CopyResult &result);

} // namespace AcademicYears
