#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"

#include <QString>

class QIODevice;
class QPagedPaintDevice;

// Writes prepared pages to PDF through QPdfWriter: real text with embedded font subsets, so the
// file is searchable and its text can be copied out. Each page keeps its own paper and
// orientation. The file is replaced only when the whole document was written.
namespace PdfExport {

// Writes the document to the device. Returns false with *error set when the device refuses a
// write (the reason), or with *error empty when progress cancels.
bool write(QIODevice &device, const PreparedPages &pages, const QString &title, QString *error,
           const ReportProgress &progress = {});

// Writes the file (replaced only when complete, see saveFile()). Returns false with *error set
// when the file cannot be written (the reason), or with *error empty when progress cancels.
bool write(const PreparedPages &pages, const QString &fileName, const QString &title,
           QString *error, const ReportProgress &progress = {});

} // namespace PdfExport

// Prints prepared pages on a printer (or any paged device such as a printer writing PDF):
// pages first to last, each on paper of its own layout unless fitToDevicePage is set, in which
// case the device's page layout is kept and each page is scaled to fit its paper.
namespace PagePrinter {

// Returns false when the device refused to start or take a page.
bool print(QPagedPaintDevice &device, const PreparedPages &pages, int first, int last,
           bool fitToDevicePage, const ReportProgress &progress = {});

} // namespace PagePrinter
