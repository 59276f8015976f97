#pragma once

#include <QString>
#include <QStringList>

// orventa-cli report KIND [options] (--pdf FILE | --rtf FILE | --xlsx FILE)
// orventa-cli report individual-plan --all (--pdf-dir FOLDER | --rtf-dir FOLDER)
//
// Prepares one of the program's reports over the database file, with the data module, the engine
// and the templates of the program, and writes it to PDF, RTF or an Excel workbook (a sheet per
// plan), or every teacher's plan to a PDF or RTF file of its own in a folder, named by the
// teacher as the preview names them. Every argument is checked and every id looked up before
// anything is prepared; on any failure nothing is written (the output file is replaced only once
// it is complete; the files of a folder take their names only once all of them are).
int runReport(const QStringList &arguments);
QString reportSynopsis();
