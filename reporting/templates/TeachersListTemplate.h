#pragma once

#include "reports/ReportTemplate.h"

// frxPrepods: the list of teachers on A4 landscape, one line per row of the data source
// "frxDBPrepods" in the dataset's present order (name, date of birth, address, telephone,
// degree, department), with the column titles on every page.
ReportTemplate teachersListTemplate();
