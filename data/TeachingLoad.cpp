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
    const bool fullTime = in.formaObuch == u"Очная";
    const bool test = in.formaKontr == u"Зачет";
    const bool coursework = in.kursRab == u"Да";

    const Extended rate = fullTime ? FullTimeRate : OtherRate;
    TeachingLoad out;
    out.konsult = store(Extended(in.lekcii) * rate + (test ? Extended(0) : ExtraConsultation));
    out.zachet = test ? store(Extended(in.kolvoStuds) * TestHoursPerStudent) : 0.0;
    out.ekzamen = test ? 0.0 : store(Extended(in.kolvoStuds) * ExamHoursPerStudent);
    out.kursovaya = coursework ? in.kolvoStuds : 0;
    out.auditItogo = store(((Extended(in.praktika) + Extended(in.lekcii)) + Extended(in.labRab))
                           + Extended(out.konsult));
    out.itogo = store(((((Extended(out.ekzamen) + Extended(out.zachet)) + Extended(out.kursovaya))
                        + Extended(in.samostRab))
                       + Extended(out.auditItogo)));
    out.kolvoStavok = store(Extended(out.itogo) / HoursPerRate);
    return out;
}
