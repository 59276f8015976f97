/*
 * Gathers prepared pages in memory or streams them into a file through a writer that a subclass
 * supplies. FileSink opens its file on first need, and its failure flag makes later addPages() and
 * finish() calls return false.
 */
#include "reports/PageSink.h"

#include "files/SaveFile.h"

bool PageCollector::addPages(const PreparedPages &pages)
{
    m_pages += pages;
    return true;
}

FileSink::FileSink(QString fileName) : m_fileName(std::move(fileName)) { }

// A writer made by a subclass lives in the subclass and is dropped before the file.
FileSink::~FileSink() = default;

bool FileSink::start()
{
    if (m_file)
        return true;
    m_file = std::make_unique<SavingFile>(m_fileName);
    if (!m_file->open(&m_error)) {
        m_failed = true;
        return false;
    }
    openWriter(m_file->device());
    return true;
}

bool FileSink::addPages(const PreparedPages &pages)
{
    // The flag is tested first because a failed open leaves m_file set, and start() would then
    // report success.
    if (m_failed || !start())
        return false;
    for (const PreparedPage &page : pages) {
        if (!writePage(page)) {
            m_error = m_file->failed() ? m_file->reason() : writerError();
            m_failed = true;
            return false;
        }
        ++m_pages;
    }
    return true;
}

bool FileSink::finish()
{
    if (m_failed || !start())
        return false;
    const bool written = finishWriter();
    // Read before closeWriter() drops the writer that knows the reason.
    const QString error = writerError();
    closeWriter();
    if (!written && !m_file->failed()) {
        m_error = error;
        m_failed = true;
        m_file->cancel();
        return false;
    }
    if (!m_file->commit(&m_error)) {
        m_failed = true;
        return false;
    }
    return true;
}
