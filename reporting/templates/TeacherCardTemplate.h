#pragma once

#include "reports/ReportTemplate.h"

// frxPrepod: one teacher's personnel card on one A4 portrait page. It has no bands: every cell
// and rule lies on the page, so no data source is walked and each value shows the current row
// of the data source "frxDBPrepods".
ReportTemplate teacherCardTemplate();
