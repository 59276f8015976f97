#pragma once

#include "department/DemoData.h"

#include <QString>

// The sizes the benchmarks measure at: the demo data set grown to a large department's
// 100,000 curriculum rows.
inline DemoSizes benchSizes()
{
    DemoSizes sizes;
    sizes.faculties = 8;
    sizes.departments = 40;
    sizes.specialties = 500;
    sizes.groups = 2000;
    sizes.disciplines = 1000;
    sizes.teachers = 5000;
    sizes.curriculumRows = 100000;
    return sizes;
}
