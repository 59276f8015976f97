#pragma once

#include <QString>
#include <QStringList>

// orventa-cli copy-year FROM TO [--add] [--shift-semesters] [--move-groups [--group OLD=NEW]...
// [--create-groups]] [--database FILE]: copies the curriculum of one academic year into another
// (AcademicYears::copy), moving the rows on into the next year when asked (NextYearGroups).
int runCopyYear(const QStringList &arguments);
QString copyYearSynopsis();
