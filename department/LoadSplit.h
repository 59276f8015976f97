#pragma once

#include <QString>
#include <QVariant>

class Database;

// Giving part of a curriculum row to another teacher: the part becomes a row of its own, with
// the same stream, discipline, semester, specialty, form of study and year, and the row keeps the
// rest. What can pass:
//   lectures        all of them or none;
//   practicals      all of them or none;
//   labs            of some of the row's subgroups: lab hours are the row's total, so the share
//                   takes labs * given / subgroups, rounded to whole hours (halves up), and the
//                   row keeps the other hours and subgroups; a row without a subgroup count has
//                   one;
//   the assessment  its form, with the works checked at it (course work, course project,
//                   контрольная, РГР); the row left without it takes "—", as a share that does
//                   not take it does, so that the exam and its consultation are derived once.
// Independent work, ВКР, ГЭК, supervision and practice stay with the row. The share's subgroups
// of the stream (Podgrupp_vsego) are the row's.
//
// Every hour and every flag is either the share's or the row's, never both, so that the derived
// load of the two rows adds up to the row's for every kind (TeachingLoad.h: the stream's groups
// and students are the same for both).
namespace LoadSplit {

// What a row has that can be shared.
struct RowLoad
{
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int subgroups = 1; // of the stream, taught by the row; below one counts as one
    QString assessment; // Forma_kontr as stored; "—" for none
    bool coursework = false;
    bool courseProject = false;
    bool controlWork = false;
    bool calculationWork = false;
    bool correctedByHand = false; // consultations, exam or credit set by hand
    QVariant teacher; // ID_prepoda, null without one
};

// What passes to the other teacher.
struct Share
{
    bool lectures = false;
    bool practicals = false;
    int labSubgroups = 0;
    bool assessment = false;
};

struct Parts
{
    RowLoad share; // the new row's, with subgroups = those given (0 without labs)
    RowLoad rest; // what the row keeps
};

// Whether a row has an assessment that can pass: a form other than "—", or a work.
bool hasAssessment(const RowLoad &row);

// The lab hours of that many of the row's subgroups.
int labHoursOf(const RowLoad &row, int subgroups);

// The two parts. Throws DataError with a message for the user when the share takes nothing,
// takes what the row does not have (lectures or practicals of a row without them, more subgroups
// than the row has, labs of a row without labs, the assessment of a row without one), takes
// everything the row could share (the row's teacher is then to be changed instead), or the row
// has hours corrected by hand (which part they belong to is not known).
Parts split(const RowLoad &row, const Share &share);

// The assessment with its works: "Экзамен, курсовая работа"; "—" for none.
QString assessmentOf(const RowLoad &part);

// "лекции 36, практические 0, лабораторные 12 (2 подгруппы), контроль: Экзамен, курсовая работа"
QString describe(const RowLoad &part);

// A stored row's values; DataError when there is no such row.
RowLoad read(Database &db, qint64 planId);

// Splits a stored row in one transaction: the share is added with the teacher (a Prepods key)
// and the row's stream links, the row keeps the rest. Throws DataError as split() does, and when
// the teacher is not given or is already the row's. Returns the new row's key.
qint64 apply(Database &db, qint64 planId, qint64 teacher, const Share &share);

} // namespace LoadSplit
