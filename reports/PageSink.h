#pragma once

#include "reports/PreparedPage.h"

#include <QString>

#include <memory>

class QIODevice;
class SavingFile;

// Where prepared pages go as they are made, so that a long report is written out while it is
// prepared and never held whole: the report engine hands over each page once it is complete, in
// order (ReportEngine::prepare(PageSink &)).
//
// A report may be prepared several times into one sink (the plans of several teachers, one after
// another): each such run ends with finishRun(), and finish() ends the output. A sink that fails
// refuses everything after; error() says why, in Russian, and is empty after a cancel. A sink that
// is dropped before finish() has written nothing that stays: a file it was writing is removed and
// an earlier file of that name is left as it was.
class PageSink
{
public:
    virtual ~PageSink() = default;

    // The next pages of the run being prepared. Returns false when the sink cannot take them.
    virtual bool addPages(const PreparedPages &pages) = 0;
    // The run's last page was given.
    virtual bool finishRun() { return true; }
    // No more runs: completes the output.
    virtual bool finish() = 0;
    virtual QString error() const = 0;
    // The pages taken so far.
    virtual int pageCount() const = 0;
};

// Keeps the pages it is given: the non-streamed outputs (the preview holds every page).
class PageCollector : public PageSink
{
public:
    bool addPages(const PreparedPages &pages) override;
    bool finish() override { return true; }
    QString error() const override { return {}; }
    int pageCount() const override { return int(m_pages.size()); }

    const PreparedPages &pages() const { return m_pages; }
    PreparedPages takePages() { return std::move(m_pages); }

private:
    PreparedPages m_pages;
};

// A file written as the pages come: opened at the first page (or at finish() for a document
// without pages), put in the place of an earlier file of that name by finish() (SavingFile: every
// write, the flush and the sync checked). A format supplies its writer through the four hooks.
class FileSink : public PageSink
{
public:
    explicit FileSink(QString fileName);
    ~FileSink() override;

    bool addPages(const PreparedPages &pages) override;
    bool finish() override;
    QString error() const override { return m_error; }
    int pageCount() const override { return m_pages; }

protected:
    // Makes the writer over the file being written.
    virtual void openWriter(QIODevice &device) = 0;
    virtual bool writePage(const PreparedPage &page) = 0;
    // Ends the document; false when it could not be ended.
    virtual bool finishWriter() = 0;
    // Drops the writer, before the file takes the earlier one's place.
    virtual void closeWriter() = 0;
    // Why the writer failed when the file took every write.
    virtual QString writerError() const { return {}; }

private:
    bool start();

    QString m_fileName;
    std::unique_ptr<SavingFile> m_file;
    QString m_error;
    bool m_failed = false;
    int m_pages = 0;
};
