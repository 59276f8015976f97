#pragma once

#include "reports/ReportTemplate.h"

// frxRaspr_nagruzka: a teacher's distributed load on A4 landscape. A title with the year, the
// faculty, the department and the teacher with their position and degree (one row of
// "frxDBRasprPrepod"), a two-storey heading on every page, one framed line per line of
// "frxDBRaspr" (DistributedLoad::lines: the semesters' headings, the rows, the subtotals, the
// totals, the planned hours and the difference), and the signatures of the dean and the head of
// the department at the foot of every page.
namespace DistributedLoadSources {
inline constexpr char16_t LinesSource[] = u"frxDBRaspr";
inline constexpr char16_t TeacherSource[] = u"frxDBRasprPrepod";
} // namespace DistributedLoadSources

ReportTemplate distributedLoadTemplate();
