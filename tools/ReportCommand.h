#pragma once

#include <QString>
#include <QStringList>

// orventa-cli report KIND [options] (--pdf FILE | --rtf FILE)
//
// Prepares one of the program's reports over the database file, with the data module, the engine
// and the templates of the program, and writes it to PDF or RTF. Every argument is checked and
// every id looked up before anything is prepared; on any failure nothing is written (the output
// file is replaced only once it is complete).
int runReport(const QStringList &arguments);
QString reportSynopsis();
