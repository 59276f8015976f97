#pragma once

#include <QString>

// How many rows of each table the generated database holds.
struct BenchDatabaseSize
{
    int faculties = 8;
    int departments = 40;
    int specialties = 500;
    int groups = 2000;
    int disciplines = 1000;
    int teachers = 5000;
    int planRows = 100000;
};

// Writes a new database file with the program's schema and generated rows of realistic Russian
// texts, all in one transaction. The rows depend only on the size: every run reads the same data.
// Every reference points to an existing row, and a curriculum row's specialty is that of its
// group. Throws DataError when the file cannot be written.
void generateBenchDatabase(const QString &fileName, const BenchDatabaseSize &size);
