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
    volatile double stored = static_cast<double>(value);
    return stored;
}

} // namespace

TeachingLoad computeTeachingLoad(const TeachingLoadInput &in, const LoadNorms &norms)
{
    const bool fullTime = in.studyForm == u"Очная";
    const bool test = in.assessmentForm == u"Зачет";
    const bool coursework = in.hasCoursework == u"Да";

    // The rate is a binary64 value (0.05 is 0.05000000000000000277...), used as it is.
    const Extended rate = fullTime ? norms.consultationFullTime : norms.consultationOther;
    TeachingLoad out;
    out.consultations = store(Extended(in.lectures) * rate
                              + (test ? Extended(0) : Extended(norms.examConsultation)));
    out.creditTest = test ? store(Extended(in.studentCount) * Extended(norms.testPerStudent)) : 0.0;
    out.examination
            = test ? 0.0 : store(Extended(in.studentCount) * Extended(norms.examPerStudent));
    out.coursework = coursework
            ? store(Extended(in.studentCount) * Extended(norms.courseworkPerStudent))
            : 0.0;
    out.classroomTotal
            = store(((Extended(in.practicals) + Extended(in.lectures)) + Extended(in.labs))
                    + Extended(out.consultations));
    out.total = store(
            ((((Extended(out.examination) + Extended(out.creditTest)) + Extended(out.coursework))
              + Extended(in.independentWork))
             + Extended(out.classroomTotal)));
    out.staffRates = store(Extended(out.total) / Extended(norms.hoursPerRate));
    return out;
}
