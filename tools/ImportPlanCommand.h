#pragma once

#include <QString>
#include <QStringList>

// orventa-cli import-plan FILE.plx --groups G1,G2 [--year Y] [--semesters 1,2]
// [--disciplines CODES] [--dry-run] [--database FILE|URI]: the university's working plan into
// the curriculum of a year (PlanImport).
int runImportPlan(const QStringList &arguments);
QString importPlanSynopsis();
