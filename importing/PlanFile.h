#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// The working curriculum of a programme as the university's planning software writes it: a .plx
// file, XML in UTF-16 LE with a byte-order mark, an ADO.NET diffgram whose rows are elements of
// dsMMISDB with their fields as attributes. Read with QXmlStreamReader, QtCore only.
//
// What is read:
//   Планы                 the one plan: УчебныйГод, КодФормыОбучения (-> ФормаОбучения),
//                         СеместровНаКурсе;
//   ПланыСтроки           its lines: ДисциплинаКод (trimmed), Дисциплина, ТипОбъекта, КодБлока
//                         (-> ПланыЦиклы), КодРодителя (-> ПланыСтроки), КодКафедры (-> Кафедры);
//   ПланыНовыеЧасы        hours: КодОбъекта (-> ПланыСтроки), Курс, Семестр within the course,
//                         КодВидаРаботы (-> СправочникВидыРабот), КодТипаЧасов, Количество;
//   СправочникВидыРабот   the kinds of work and their names.
// Only hours of kind 1 ("часы в объёмных показателях") are counted: kind 5 (practical training)
// and the others measure part of the same hours again. The total (kind of work 1000) is kept as
// the file gives it and never added to the other kinds. A module (ТипОбъекта 1) carries the sums
// of its lines again: it is read as it is and marked as not taught.
//
// A file that is not such a plan (not UTF-16 LE, not XML, another XML, cut short), a damaged one
// (a row without a field it needs, a number that is none, a semester out of its course) or one
// whose references find no row is refused with DataError naming the file and what is wrong.
namespace PlanFile {

// Codes of СправочникВидыРабот the program gives a meaning to.
namespace Kind {
constexpr int Exam = 1;
constexpr int Credit = 2;
constexpr int GradedCredit = 3;
constexpr int CourseProject = 4;
constexpr int CourseWork = 5;
constexpr int ControlWork = 6;
constexpr int CalculationWork = 11; // РГР
constexpr int Lectures = 101;
constexpr int Labs = 102;
constexpr int Practicals = 103;
constexpr int IndependentWork = 107;
constexpr int Consultations = 141;
constexpr int Total = 1000;
// Codes up to this are assessment forms, counted 1 in their semester.
constexpr int LastForm = 49;
// Codes from this on, below the total, are hours.
constexpr int FirstHours = 100;
} // namespace Kind

// Object types of ПланыСтроки.
namespace ObjectType {
constexpr int Module = 1;
constexpr int Discipline = 2;
constexpr int Practice = 3;
constexpr int Control = 4;
constexpr int ChoiceBlock = 5;
constexpr int FinalAttestation = 6;
} // namespace ObjectType

// One line's work in one semester.
struct Semester
{
    int number = 0; // from 1 through all courses: (course - 1) * semesters per course + semester
    int course = 0;
    int ofCourse = 0; // the semester within the course, from 1
    QMap<int, double> hours; // kind of work (Kind::FirstHours up to the total) -> hours
    QMap<int, double> forms; // assessment form (up to Kind::LastForm) -> its count
    QMap<int, double> other; // what is neither: credit units (50), weeks (51), re-credited hours
    double total = 0; // the file's own total (Kind::Total), 0 when it gives none

    double hoursOf(int kind) const;
    double lectures() const;
    double labs() const;
    double practicals() const;
    double independentWork() const;
    double consultations() const;
    // Whether the semester ends with that assessment form (its count is above 0).
    bool has(int form) const;
    // Every kind of hours, the total left out.
    double sumOfHours() const;
};

struct Line
{
    qint64 key = 0; // ПланыСтроки.Код
    qint64 parentKey = 0; // the module it belongs to, or 0
    QString code; // "ОГСЭ.01"
    QString name; // "Основы философии"
    int objectType = 0;
    QString block; // the cycle's identifier, "ОГСЭ"
    QString department; // the department's name, empty when the file links none
    QList<Semester> semesters; // by number, those with any row

    // A discipline, a practice, a control or the final attestation: what is taught and
    // examined. Modules and blocks of choice only group lines.
    bool isTaught() const;
    const Semester *semester(int number) const;
};

struct Plan
{
    QString academicYear; // as the file writes it: "2024-2025"
    QString studyForm; // "Очная"
    int semestersPerCourse = 0;
    QString programmeCode; // ООП.Шифр, "09.02.07"
    QString programmeName;
    QList<Line> lines; // in the file's order
    QHash<int, QString> workKinds; // code -> name, from СправочникВидыРабот
    int hourRows = 0; // rows of ПланыНовыеЧасы, of every kind of hours

    const Line *line(const QString &code) const;
    QString workKindName(int code) const;
    // The academic year as the program names years, "2024/2025"; empty when the file's is none.
    QString yearName() const;
};

// sourceName names the file in messages.
Plan parse(const QByteArray &bytes, const QString &sourceName);
Plan read(const QString &fileName);

} // namespace PlanFile
