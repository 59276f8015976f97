#pragma once

#include "reports/ReportTemplate.h"

// frxUch_plan_sem: a group's curriculum for one semester on A4 landscape. The title names the
// group, its specialty and the semester of the first row; a framed table follows with one line
// per row of the data source "frxDBUch_plan" (discipline, hours, form of assessment, coursework,
// teacher). No footer and no totals.
ReportTemplate semesterPlanTemplate();
