#include "data/TeachingLoad.h"

#include <cfloat>

// The arithmetic relies on an 80-bit x87 extended format: a 64-bit significand.
static_assert(LDBL_MANT_DIG == 64,
              "the teaching-load calculation needs long double with a 64-bit significand (x86-64)");

namespace {

using Extended = long double;

constexpr double FullTimeRate = 0.05; // nearest binary64 value, used as it is
constexpr double OtherRate = 0.15;
constexpr Extended ExtraConsultation = 2;
constexpr Extended TestHoursPerStudent = 0.25;
constexpr Extended ExamHoursPerStudent = 0.5;
constexpr Extended HoursPerRate = 900;

// Rounds an extended result to binary64 exactly once, as storing it in a field does.
inline double store(Extended value)
{
    volatile double stored = static_cast<double>(value);
    return stored;
}

} // namespace

TeachingLoad computeTeachingLoad(const TeachingLoadInput &in)
{
    const bool fullTime = in.studyForm == u"Очная";
    const bool test = in.assessmentForm == u"Зачет";
    const bool coursework = in.hasCoursework == u"Да";

    const Extended rate = fullTime ? FullTimeRate : OtherRate;
    TeachingLoad out;
    out.consultations
            = store(Extended(in.lectures) * rate + (test ? Extended(0) : ExtraConsultation));
    out.creditTest = test ? store(Extended(in.studentCount) * TestHoursPerStudent) : 0.0;
    out.examination = test ? 0.0 : store(Extended(in.studentCount) * ExamHoursPerStudent);
    out.coursework = coursework ? in.studentCount : 0;
    out.classroomTotal
            = store(((Extended(in.practicals) + Extended(in.lectures)) + Extended(in.labs))
                    + Extended(out.consultations));
    out.total = store(
            ((((Extended(out.examination) + Extended(out.creditTest)) + Extended(out.coursework))
              + Extended(in.independentWork))
             + Extended(out.classroomTotal)));
    out.staffRates = store(Extended(out.total) / HoursPerRate);
    return out;
}
