/*
 * Works out one curriculum row's hours and staff rates from its counts and a set of norms. The
 * hours of each kind come first, then the classroom total, the grand total and the rates. Each of
 * these sums reads results already rounded to double, so both the order of the steps and the
 * grouping of the terms can decide the last bit.
 */
#include "department/TeachingLoad.h"

#include <cfloat>

// The arithmetic relies on an 80-bit x87 extended format: a 64-bit significand.
static_assert(LDBL_MANT_DIG == 64,
              "the teaching-load calculation needs long double with a 64-bit significand (x86-64)");

namespace {

using Extended = long double;

// Rounds an extended result to binary64 exactly once, as storing it in a field does.
inline double store(Extended value)
{
    // Writing to a volatile double forces the value through a 64-bit object, so no extra bits of
    // the extended result reach the sums that read it.
    volatile double stored = static_cast<double>(value);
    return stored;
}

// A count times a norm, 0 without a count.
inline double perHead(int count, double norm)
{
    // A zero count returns before the norm is read, so the result is a plain 0 whatever the norm
    // holds.
    return count ? store(Extended(count) * Extended(norm)) : 0.0;
}

} // namespace

TeachingLoad computeTeachingLoad(const TeachingLoadInput &in, const LoadNorms &norms)
{
    const bool fullTime = in.studyForm == StudyForms::FullTime;
    const bool partTime = in.studyForm == StudyForms::PartTime;
    const bool test = in.assessmentForm == AssessmentForms::Test;
    const bool gradedTest = in.assessmentForm == AssessmentForms::GradedTest;
    // Exam is the fallback: an empty assessment text counts as one too, and then brings both the
    // extra consultation hours and the examination hours.
    const bool exam = !test && !gradedTest && in.assessmentForm != AssessmentForms::None;
    const bool coursework = in.hasCoursework == u"Да";
    const int groups = in.groupCount > 1 ? in.groupCount : 1;

    // The rate is a binary64 value (0.05 is 0.05000000000000000277...), used as it is.
    const Extended rate = fullTime ? norms.consultationFullTime
            : partTime             ? norms.consultationPartTime
                                   : norms.consultationOther;
    TeachingLoad out;
    // With the default norms, a full-time exam row of 2 groups and 10 lectures gives 2 * (10 *
    // 0.05 + 2) = 5 hours. A correction by hand replaces the whole product, including the group
    // factor.
    out.consultations = in.consultationsByHand
            ? *in.consultationsByHand
            : store(Extended(groups)
                    * (Extended(in.lectures) * rate
                       + (exam ? Extended(norms.examConsultation) : Extended(0))));
    out.creditTest = test ? store(Extended(in.studentCount) * Extended(norms.testPerStudent)) : 0.0;
    out.gradedCredit = gradedTest
            ? store(Extended(in.studentCount) * Extended(norms.gradedTestPerStudent))
            : 0.0;
    // Must follow both derived values, since it overwrites one of them. Any row that is not a
    // graded test takes the correction in creditTest, even an exam row, and it then counts in the
    // total.
    if (in.creditByHand)
        (gradedTest ? out.gradedCredit : out.creditTest) = *in.creditByHand;
    out.examination = in.examinationByHand ? *in.examinationByHand
            : exam ? store(Extended(in.studentCount) * Extended(norms.examPerStudent))
                   : 0.0;
    out.coursework = coursework
            ? store(Extended(in.studentCount) * Extended(norms.courseworkPerStudent))
            : 0.0;
    out.courseProject
            = in.courseProject ? perHead(in.studentCount, norms.courseProjectPerStudent) : 0.0;
    out.controlWork = in.controlWork ? perHead(in.studentCount, norms.controlWorkPerStudent) : 0.0;
    out.calculationWork
            = in.calculationWork ? perHead(in.studentCount, norms.calculationWorkPerStudent) : 0.0;
    out.thesis = perHead(in.thesisStudents, norms.thesisPerStudent);
    out.examBoard = perHead(in.examBoardStudents, norms.examBoardPerStudent);
    out.postgraduates = perHead(in.postgraduates, norms.perPostgraduate);
    out.masters = perHead(in.masters, norms.perMaster);

    // Reads the stored consultations, so a correction by hand is already included: 20 practicals,
    // 10 lectures, no labs and 5 consultation hours give 35.
    out.classroomTotal
            = store(((Extended(in.practicals) + Extended(in.lectures)) + Extended(in.labs))
                    + Extended(out.consultations));
    // Today's sum first; each later kind adds nothing when it is zero.
    Extended total
            = ((((Extended(out.examination) + Extended(out.creditTest)) + Extended(out.coursework))
                + Extended(in.independentWork))
               + Extended(out.classroomTotal));
    // The running sum stays in extended precision and is rounded once after the loop, so
    // reordering this list could change the last bit of the total. The two practice values are
    // hours as entered, not counts to multiply by a norm.
    for (const double kind :
         {out.gradedCredit, out.courseProject, out.controlWork, out.calculationWork, out.thesis,
          double(in.teachingPractice), double(in.workPractice), out.examBoard, out.postgraduates,
          out.masters})
        total += Extended(kind);
    out.total = store(total);
    // Divides the rounded total, not the extended sum, so the rates follow from the total the
    // caller sees: 450 hours at 900 per rate give 0.5. The norm must be non-zero for a finite
    // result.
    out.staffRates = store(Extended(out.total) / Extended(norms.hoursPerRate));
    return out;
}
