#pragma once

#include "department/LoadNorms.h"

#include <QStringView>

#include <optional>

// The teaching load derived from one curriculum row. A pure function of the row's values: no
// state, no I/O, usable without a dataset.
//
// A row is one teacher's share of a discipline for a stream of one or more groups: `groups` is
// the number of the stream's groups (a row without groups counts as one), `students` the sum of
// their students. Each expression is evaluated with a 64-bit significand and rounded once to
// binary64 when its result is stored, in this grouping:
//   Konsult     = groups * ((Lekcii * rate) + extra)
//                 rate 0.05 full-time ("Очная"), 0.15 part-time ("Очно-заочная"), else 0.15;
//                 extra 2 when the row takes an exam, else 0
//   Zachet      = students * 0.25 for a test ("Зачет"), else 0
//   ZachetOc    = students * 0.25 for a graded test ("Зачет с оценкой"), else 0
//   Ekzamen     = students * 0.5 when the row takes an exam, else 0
//   Kursovaya   = students with coursework, else 0
//   AuditItogo  = ((Praktika + Lekcii) + Lab_rab) + Konsult
//   Itogo       = ((((Ekzamen + Zachet) + Kursovaya) + Samost_rab) + AuditItogo)
//                 + ZachetOc + KursProekt + KontrRab + RGR + VKR + UchPraktika + ProizvPraktika
//                 + GEK + Aspiranty + Magistranty, added one by one in this order
//   KolvoStavok = Itogo / 900
// The row takes an exam unless its assessment is "Зачет", "Зачет с оценкой" or "—" (none: a share
// of a discipline whose assessment another row takes). The conditions compare whole texts
// exactly: "Очная", "Очно-заочная", "Зачет", "Зачет с оценкой", "—", "Да".
//
// The kinds beside the classes, each a year's norm times a count, 0 when the count is 0:
//   KursProekt = students * courseProjectPerStudent  with a course project
//   KontrRab   = students * controlWorkPerStudent    with a контрольная работа
//   RGR        = students * calculationWorkPerStudent with a расчётно-графическая работа
//   VKR  = thesisStudents * thesisPerStudent,   GEK = examBoardStudents * examBoardPerStudent
//   Aspiranty = postgraduates * perPostgraduate, Magistranty = masters * perMaster
// Practice (учебная, производственная) has no norm: its hours are entered.
//
// A hand correction replaces the derived consultations, exam or credit hours of the row (the
// credit one is the row's test or graded test, whichever its assessment is) and enters every sum
// after it as the derived value would.
//
// The constants are a year's norms (department/LoadNorms.h); the defaults are those above, and
// Kursovaya is then the student count itself. A norm enters as its binary64 value: the rate
// directly, the others converted exactly to the extended format, with the same grouping, so
// the default norms give every value bit for bit as the constants always did:
//   Konsult   = groups * ((Lekcii * rate) + examConsultation)
//   Zachet    = students * testPerStudent,  Ekzamen = students * examPerStudent
//   Kursovaya = students * courseworkPerStudent
//   KolvoStavok = Itogo / hoursPerRate
// A row of one group with no new kind and no correction computes exactly as before the streams:
// the product by one group and every added zero are exact.

struct TeachingLoadInput
{
    QStringView studyForm; // form of study
    QStringView assessmentForm; // form of assessment
    QStringView hasCoursework; // coursework flag as text: "Да", "Нет" or empty
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    int studentCount = 0; // students of the row's groups, 0 when no group is found
    int groupCount = 1; // groups of the row's stream; below one counts as one
    bool courseProject = false;
    bool controlWork = false; // контрольная работа
    bool calculationWork = false; // РГР
    int thesisStudents = 0; // ВКР supervised
    int examBoardStudents = 0; // ГЭК
    int postgraduates = 0; // аспиранты supervised
    int masters = 0; // магистранты supervised
    int teachingPractice = 0; // hours, entered
    int workPractice = 0; // hours, entered
    std::optional<double> consultationsByHand;
    std::optional<double> examinationByHand;
    std::optional<double> creditByHand;
};

struct TeachingLoad
{
    double consultations = 0;
    double creditTest = 0;
    double examination = 0;
    double coursework = 0; // whole hours with the default norm
    double classroomTotal = 0;
    double total = 0;
    double staffRates = 0;
    double gradedCredit = 0;
    double courseProject = 0;
    double controlWork = 0;
    double calculationWork = 0;
    double thesis = 0;
    double examBoard = 0;
    double postgraduates = 0;
    double masters = 0;
};

// The assessment forms the calculation tells apart; any other text is an exam.
namespace AssessmentForms {
inline constexpr char16_t Exam[] = u"Экзамен";
inline constexpr char16_t Test[] = u"Зачет";
inline constexpr char16_t GradedTest[] = u"Зачет с оценкой";
inline constexpr char16_t None[] = u"—";
} // namespace AssessmentForms

// The forms of study; any other text takes the norm of the extramural form.
namespace StudyForms {
inline constexpr char16_t FullTime[] = u"Очная";
inline constexpr char16_t Extramural[] = u"Заочная";
inline constexpr char16_t PartTime[] = u"Очно-заочная";
} // namespace StudyForms

TeachingLoad computeTeachingLoad(const TeachingLoadInput &input, const LoadNorms &norms = {});
