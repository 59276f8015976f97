#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes prepared pages to RTF with the layout they have on paper, in a form that Word and
// LibreOffice both lay out the same way:
//   - one section per page, with the page's own paper, orientation and margins;
//   - the report title and page headers of a page as the section's header text, its page footers
//     as its footer text, everything else as its body;
//   - each of these regions as a table whose rows and cells follow the edges of the objects:
//     exact row heights, a cell per text (vertically merged where a text spans rows), the frame
//     lines on the listed sides as cell borders, horizontal rules as borders of the cells they
//     lie on, vertical alignment, text turned by 90° as bottom-to-top cells, the 2 and 1 unit
//     gaps as cell padding. Vertical and slanted lines are not written;
//   - each text as it shows on paper: the printed lines with line breaks, what the cell cuts
//     off as hidden text, in the font size rounded down to half points, so that nothing wraps
//     anew.
// Text other than printable ASCII is written as \uN? escapes, so the file is pure ASCII.
// One report unit is 15 twips.
namespace RtfExport {

// Writes the document to the device page by page. Returns false when progress cancels or the
// device refuses a write or takes only part of it (its errorString() then tells why).
bool write(QIODevice &device, const PreparedPages &pages, const QString &title,
           const ReportProgress &progress = {});

// Writes the file (replaced only when complete, see saveFile()). Returns false with *error set
// when the file cannot be written (the reason), or with *error empty when progress cancels.
bool write(const PreparedPages &pages, const QString &fileName, const QString &title,
           QString *error, const ReportProgress &progress = {});

// The text as RTF: specials escaped, non-ASCII as \uN?, "\n" as \line.
QByteArray escapeText(const QString &text);

} // namespace RtfExport
