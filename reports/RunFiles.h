#pragma once

#include "reports/Report.h"

#include <QString>
#include <QStringList>

// The runs of a report (each teacher's individual plan) as files of their own in one folder.
namespace RunFiles {

// A title as a file name: characters that file systems refuse become "_".
QString fileNameOf(const QString &title);

// The file names of the runs, in order: each run's title as a file name with the suffix ("pdf");
// a run without a title gets the report's title and its number. Names that clash, ignoring case,
// get " (2)", " (3)"... before the suffix.
QStringList fileNames(const Report &report, const QString &suffix);

// Writes the pages of one run to a file: PdfExport::write, RtfExport::write.
using Writer = bool (*)(const PreparedPages &pages, const QString &fileName, const QString &title,
                        QString *error, const ReportProgress &progress);

// Writes every run into its file in the folder (fileNames()). Every file is first written in
// full under a temporary name in the folder; only when all of them are complete do they take
// their names, replacing files of those names. On a failure nothing of this call is left in the
// folder but the files already renamed before a failed rename, and false is returned with
// *error naming the file and the reason (empty for a cancel). *written gets the paths written.
// progress counts the runs.
bool writeEach(const Report &report, const QString &folder, const QString &suffix, Writer write,
               QStringList *written, QString *error, const ReportProgress &progress = {});

} // namespace RunFiles
