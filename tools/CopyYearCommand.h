#pragma once

#include <QString>
#include <QStringList>

// orventa-cli copy-year FROM TO [--add] [--database FILE]: copies the curriculum of one academic
// year into another (AcademicYears::copy).
int runCopyYear(const QStringList &arguments);
QString copyYearSynopsis();
