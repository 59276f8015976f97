#pragma once

#include "reports/PageSink.h"
#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"

#include <QString>

#include <memory>

class QIODevice;
class QPagedPaintDevice;

// Writes prepared pages to PDF (see PdfDocument): real text with embedded font subsets, so the
// file is searchable and its text can be copied out, laid out and clipped as PagePainter paints
// it. Each page keeps its own paper and orientation. The file is replaced only when the whole
// document was written.
namespace PdfExport {

// A PDF document written to a device page after page, as the pages are given: nothing but the
// page being painted is held.
class Writer
{
public:
    Writer(QIODevice &device, const QString &title);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Writes the next page. Returns false once the device refused a write (error() tells why).
    bool addPage(const PreparedPage &page);
    // Ends the document; one without pages gets a blank page, to be a valid PDF.
    bool finish();
    QString error() const;
    int pageCount() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// A PDF file written as the pages come (see ::FileSink).
class FileSink : public ::FileSink
{
public:
    FileSink(QString fileName, QString title);
    ~FileSink() override;

protected:
    void openWriter(QIODevice &device) override;
    bool writePage(const PreparedPage &page) override;
    bool finishWriter() override;
    void closeWriter() override;
    QString writerError() const override;

private:
    QString m_title;
    std::unique_ptr<Writer> m_writer;
};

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
