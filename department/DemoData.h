#pragma once

#include <QtGlobal>

class Database;

// How many rows of each table the demo data set gets. The defaults make the data set of
// `orventa-cli init --demo`; tests and benchmarks ask for other sizes.
struct DemoSizes
{
    int faculties = 4;
    int departments = 8;
    int specialties = 8;
    int groups = 18;
    int disciplines = 36;
    int teachers = 28;
    int curriculumRows = 180;
    quint32 seed = 20240901; // the same seed and sizes give the same data, row for row
};

// Inserts an invented data set (Russian names, no real person's data) into an open database that
// has the declared tables, all empty: faculties, departments, specialties with codes, groups with
// student counts, disciplines, teachers with complete cards and their employments of the year,
// and curriculum rows, each naming its teacher's employment. Every column
// with a value set holds one of its values exactly; every reference finds its row.
//
// The curriculum rows go into the latest academic year of the file, which is made the current
// one when the file has none.
//
// The caller brackets the call in a transaction: it writes row by row. Throws DataError for a
// size below 1 (0 is allowed for curriculumRows) and for any database failure.
void fillDemoData(Database &db, const DemoSizes &sizes = {});
