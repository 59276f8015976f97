#pragma once

#include "reports/ReportTemplate.h"

// frxIndivid_plan: a teacher's individual plan on A4 landscape. A title with the department, a
// three-storey heading on every page, one framed line per row of "frxDBUch_plan" with the derived
// load and the staff rates, a totals line after the last row and the signature lines at the foot
// of every page.
//
// The department in the title and the position in every row come from "frxDBPlanPrepod": the
// teacher of the current plan row, whatever row the teachers dataset stands on.
ReportTemplate individualPlanTemplate();
