#pragma once

#include "importing/PlanFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// A working plan (PlanFile) into the curriculum of one academic year: for each chosen line of the
// plan and each chosen semester in which it has work, one Uch_plan row per chosen group, with no
// teacher yet (ID_prepoda null) and not marked for review.
//
// What goes where (the nearest that today's Uch_plan holds):
//   lectures (101) -> Lekcii, practicals (103) -> Praktika, labs (102) -> Lab_rab,
//   independent work (107) -> Samost_rab, each rounded to whole hours;
//   exam -> Forma_kontr "Экзамен"; credit or graded credit -> "Зачет"; neither -> empty;
//   course work or course project -> Kurs_rab;
//   the plan's form of study -> Forma_obuch; the group's specialty -> ID_spec.
// Everything else (consultations, hours for control, course design, other kinds of hours,
// контрольная, РГР and other forms, a credit beside an exam, a graded credit's grade, a project
// being a project) is listed as a note of its semester: not carried, or carried as the nearest.
//
// Only taught lines are made rows: modules and blocks of choice repeat their lines' hours. A
// discipline is found in Disciplins by its name (case and spaces aside); one that is not there is
// added. Lines of the plan sharing one name ("Учебная практика" of several modules) are told
// apart by their codes: "Учебная практика (УП.01.01)". A name longer than the 50 characters a
// discipline's name holds is cut at a word and ends with "…".
//
// A row of the year that already has the same group, discipline and semester is left as it is
// and listed: importing the same plan twice adds nothing.
namespace PlanImport {

struct Request
{
    QList<qint64> groups; // Grups keys; several are a stream
    QString year; // "2025/2026"; created when not stored
    QList<int> semesters; // empty: every semester of the plan
    // Codes of lines ("ОГСЭ.01"; a module's code takes its lines). Empty: the department's own
    // when the file links lines to departments and one of them is a department of the database
    // (Kafedri, by name), else every taught line.
    QStringList disciplineCodes;
};

struct Row
{
    int semester = 0;
    QString code; // the plan's
    QString discipline; // as it is or will be stored in Disciplins
    qint64 disciplineKey = 0; // 0: to be added
    qint64 group = 0;
    QString groupName;
    QVariant specialty; // the group's ID_spec, invalid when it has none
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    QString assessment; // "Экзамен", "Зачет" or empty
    bool coursework = false;
    QString studyForm;
    qint64 key = 0; // the new row's ID, once made
};

// What of one semester of a line is not carried, or carried as the nearest kind.
struct Note
{
    int semester = 0;
    QString code;
    QString text;
};

struct Preview
{
    QString planTitle; // "09.02.07 «…», 2024-2025, очная форма"
    QString year;
    bool createsYear = false;
    QStringList groupNames;
    QString choice; // how the lines were chosen, for the user
    QList<Row> rows; // to be made
    QStringList addedDisciplines; // names to be added to Disciplins
    QList<Note> notes;
    QList<Row> present; // already in the year: left as they are
};

// What would be made; reads only. Throws DataError with a message for the user: no groups, a
// group key not stored, a bad year's name, a semester or a code the plan does not have, nothing
// to make.
Preview preview(Database &db, const PlanFile::Plan &plan, const Request &request);

// Makes the rows of the preview, in one transaction: the year, the disciplines to be added and
// the rows, all or none. Returns what was made (the rows with their keys).
Preview run(Database &db, const PlanFile::Plan &plan, const Request &request);

// The preview for the user, one row a line, then the disciplines to be added and the notes.
QString describe(const Preview &preview);
// "Добавлено строк учебного плана: 24 …" after run().
QString describeMade(const Preview &made);

// A code of the plan as typed: spaces around it aside, Latin letters that look like Cyrillic ones
// (the file's "ПM.01.ЭК" has a Latin M) taken as those, case aside.
QString codeKey(const QString &code);

} // namespace PlanImport
