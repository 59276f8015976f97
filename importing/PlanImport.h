#pragma once

#include "importing/PlanFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// A working plan (PlanFile) into the curriculum of one academic year: for each chosen line of the
// plan and each chosen semester in which it has work, one Uch_plan row whose stream is the chosen
// groups (the first is its ID_grupi and gives its specialty; several are linked in
// Uch_plan_grups), with no teacher yet (ID_prepoda null) and not marked for review.
//
// What goes where:
//   lectures (101) -> Lekcii, practicals (103) -> Praktika, labs (102) -> Lab_rab,
//   independent work (107) -> Samost_rab, each rounded to whole hours;
//   Forma_kontr: exam -> "Экзамен", else graded credit -> "Зачет с оценкой", else credit ->
//   "Зачет", else "—" (no assessment, so that no exam is derived);
//   course work -> Kurs_rab, course project -> Kurs_proekt, контрольная -> Kontr_rab,
//   РГР -> RGR; the plan's form of study -> Forma_obuch.
// Everything else (consultations, hours for control, course design, other kinds of hours and
// forms, a credit beside an exam or a graded credit) is listed as a note of its semester.
//
// Only taught lines are made rows: modules and blocks of choice repeat their lines' hours. A
// discipline is found in Disciplins by its name (case and spaces aside); one that is not there is
// added. Lines of the plan sharing one name ("Учебная практика" of several modules) are told
// apart by their codes: "Учебная практика (УП.01.01)". A name longer than the 255 characters a
// discipline's name holds is cut at a word and ends with "…".
//
// A row is left out and listed when one of its groups already has the discipline in that
// semester in the year (through its own group or a stream): importing the same plan twice adds
// nothing.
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
    // Lines by their keys (Line::key), taught ones only; when given, the codes are not looked at.
    QList<qint64> lineKeys;
};

struct Row
{
    int semester = 0;
    QString code; // the plan's
    QString discipline; // as it is or will be stored in Disciplins
    qint64 disciplineKey = 0; // 0: to be added
    qint64 group = 0; // the stream's first
    QString groupName; // the stream's groups, ", " between
    QList<qint64> stream; // every chosen group, the first one included
    QVariant specialty; // the first group's ID_spec, invalid when it has none
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    QString assessment; // "Экзамен", "Зачет с оценкой", "Зачет" or "—"
    bool coursework = false;
    bool courseProject = false;
    bool controlWork = false; // контрольная работа
    bool calculationWork = false; // РГР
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

// The taught lines chosen when no codes are given (Request::disciplineCodes), and how they were
// chosen, for the user.
QList<const PlanFile::Line *> defaultLines(Database &db, const PlanFile::Plan &plan,
                                           QString *choice = nullptr);

// The course work, course project, контрольная and РГР of a row: "курсовая работа, РГР"; empty
// without any.
QString worksOf(const Row &row);

// The preview for the user, one row a line, then the disciplines to be added and the notes.
QString describe(const Preview &preview);
// "Добавлено строк учебного плана: 24 …" after run().
QString describeMade(const Preview &made);

// A code of the plan as typed: spaces around it aside, Latin letters that look like Cyrillic ones
// (the file's "ПM.01.ЭК" has a Latin M) taken as those, case aside.
QString codeKey(const QString &code);

} // namespace PlanImport
