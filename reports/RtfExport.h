#pragma once

#include "reports/PageSink.h"
#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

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

// The font families of the document's font table, as the texts of the pages use them first, or
// as the cells of the template that prints them do.
QStringList fontFamilies(const PreparedPages &pages);
QStringList fontFamilies(const ReportTemplate &reportTemplate);

// An RTF document written to a device page after page, as the pages are given. Its font table
// comes first, so the families of every text it will get are named at the start; a family not
// named prints in the first.
class Writer
{
public:
    Writer(QIODevice &device, const QString &title, const QStringList &fontFamilies);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Writes the next page. Returns false once the device refused a write or took only part of
    // it (its errorString() then tells why).
    bool addPage(const PreparedPage &page);
    bool finish();
    int pageCount() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// An RTF file written as the pages come (see ::FileSink).
class FileSink : public ::FileSink
{
public:
    FileSink(QString fileName, QString title, QStringList fontFamilies);
    ~FileSink() override;

protected:
    void openWriter(QIODevice &device) override;
    bool writePage(const PreparedPage &page) override;
    bool finishWriter() override;
    void closeWriter() override;

private:
    QString m_title;
    QStringList m_fonts;
    std::unique_ptr<Writer> m_writer;
};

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
