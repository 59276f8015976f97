#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>

class Database;
class Dataset;

// The reopens of the curriculum dataset that the windows, the reports and orventa-cli ask for.
// Each closes the dataset, replaces its query text by every column of the table Uch_plan for the
// rows wanted (no order: as the database returns them) and opens it; the values are bound
// parameters. The query text stays in force for every other user of the dataset until someone
// replaces it. Errors of the database pass through (DataError).
//
// The curriculum is read one academic year at a time: every query holds only the rows of the
// year whose key the dataset's parameter ID_year holds (DataModule::setYear sets it), and keeps
// that parameter when it replaces the others. No year (a null key) holds no rows.
namespace PlanQueries {
// The parameter of the year.
inline constexpr char16_t YearParameter[] = u"ID_year";
// Every row: what the curriculum window shows.
void openAll(Dataset *plan);
// The query text of openAll, set without opening (the data module's first).
void setAll(Dataset *plan);
// The same, read again only when what the dataset holds could differ from what a read would
// give (Dataset::holdsWhatItWouldRead): another query is in force, or a table it reads changed.
// Otherwise the rows, their sort and the cursor stay as they are.
void showAll(Dataset *plan);
// The rows of one semester of one group: its own and those whose stream holds it.
void openGroupSemester(Dataset *plan, int semester, const QVariant &group);
// The group whose semester plan openGroupSemester put in force; null while another query is.
QVariant groupOfSemesterPlan(const Dataset *plan);
// The rows of one teacher.
void openTeacher(Dataset *plan, const QVariant &teacher);

// The keys of the teachers with curriculum rows in a year, by name, then by key.
QList<qint64> teachersWithRows(Database &db, const QVariant &year);
// The rows of a year without a teacher (ID_prepoda null), counted per semester: (semester,
// rows) by semester, only semesters that have such rows; rows without a semester under 0.
QList<std::pair<int, qint64>> unassignedBySemester(Database &db, const QVariant &year);
// "Без преподавателя: 1 сем. — 12 строк, 2 сем. — 9 строк"; "Без преподавателя: нет строк".
QString describeUnassigned(const QList<std::pair<int, qint64>> &counts);
// A row a dialog offers by its key and name.
struct Named
{
    qint64 id = 0;
    QString name;
};
// Every group (Grups), by name, then by key: those a plan may be imported for.
QList<Named> groupsByName(Database &db);
// Every teacher (Prepods), by name, then by key: those a share of a row may go to.
QList<Named> teachersByName(Database &db);
// Whether a group with this key exists.
bool groupExists(Database &db, int group);

// The shares of a discipline. Rows of one year, discipline and semester whose streams hold the
// same set of groups are one discipline's work for that stream, split between teachers; only
// one of them may take the assessment (its form of control is anything but "—": an empty one
// counts as an exam, as the calculation counts it). A stored row's stream is its groups in
// Uch_plan_grups, a row without links (or not stored yet) is of its own group alone.
struct ShareOf
{
    qint64 planId = 0; // 0: a row not stored yet
    QVariant yearId;
    QVariant semester;
    QVariant disciplineId;
    QVariant groupId; // the row's own group (ID_grupi) as it stands now
    QList<qint64> stream; // the row's stream about to be stored; empty: as stored
};
struct Share
{
    qint64 id = 0;
    int semester = 0;
    QString teacher; // empty when the row names none
    QString discipline;
    QString assessment;
    bool takesAssessment = false;
    qint64 lectures = 0;
    qint64 practicals = 0;
    qint64 labs = 0;
};
// Every share of the discipline, stream and semester of the row described, that row itself
// included when it is stored, by key. None while the year, discipline, semester or group is null.
QList<Share> sharesOf(Database &db, const ShareOf &row);
// Whether an assessment form takes the assessment.
bool takesAssessment(const QString &assessmentForm);
// The refusal of posting a row with this form of control: the Russian message naming the other
// shares (teacher, semester, discipline) that take the assessment already; empty when the row
// takes none or no other share takes one.
QString secondAssessmentRefusal(Database &db, const ShareOf &row, const QString &assessmentForm);
} // namespace PlanQueries
