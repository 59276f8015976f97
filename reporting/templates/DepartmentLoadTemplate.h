#pragma once

#include "reports/ReportTemplate.h"

// frxKafedra_nagruzka: the department's distributed load on A4 landscape. A title with the
// department, its faculty and the year (one row of "frxDBKafedraNagr"), a two-storey heading on
// every page, one framed line per line of "frxDBKafedraStroki" (DepartmentLoad::lines), and the
// signatures of the dean and the head of the department at the foot of every page. After the
// lines, the lectures' shares and the chart of each teacher's load against the plan.
namespace DepartmentLoadSources {
inline constexpr char16_t LinesSource[] = u"frxDBKafedraStroki";
inline constexpr char16_t DepartmentSource[] = u"frxDBKafedraNagr";
} // namespace DepartmentLoadSources

ReportTemplate departmentLoadTemplate();
