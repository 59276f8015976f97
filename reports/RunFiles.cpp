/*
 * Turns the runs of a report into separate files whose names appear in the target folder only at
 * the end. writeEach() feeds a FolderSink run by run; the sink opens an inner sink at a run's
 * first addPages(), closes it in finishRun(), and moves the results into place in finish(). Names
 * and temporary paths are kept in two lists paired by index. After a failure m_failed stays set,
 * so further calls return false at once.
 */
#include "reports/RunFiles.h"

#include "files/SaveFile.h"
#include "files/Temporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace RunFiles {

// Replacement is one character for one, so indexes stay valid during the loop. The result can be
// empty, as for "..." or blanks, and callers need a fallback. For example, "Plan: a/b." gives
// "Plan_ a-b".
QString fileNameOf(const QString &title)
{
    QString name = title;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Half of a surrogate pair is no character: the file system would get U+FFFD for it.
        const bool half = (c.isHighSurrogate()
                           && (i + 1 == name.size() || !name.at(i + 1).isLowSurrogate()))
                || (c.isLowSurrogate() && (i == 0 || !name.at(i - 1).isHighSurrogate()));
        if (c == u'/')
            name[i] = u'-'; // a year's name: "2026/2027" -> "2026-2027"
        else if (half || c.category() == QChar::Other_Control
                 || QStringView(u"\\:*?\"<>|").contains(c))
            name[i] = u'_';
    }
    name = name.trimmed();
    // The suffix's dot follows: a title ending in initials ("Макаров П. П.") gives no "..".
    while (name.endsWith(u'.'))
        name.chop(1);
    return name.trimmed();
}

// Tries the title, then the fallback, then a fixed word, so the base is never empty. Numbering
// starts at 2 and stops at the first free name: with "Plan.pdf" and "Plan (2).pdf" taken, "plan"
// gives "plan (3).pdf".
QString nextFileName(const QString &title, const QString &fallback, const QString &suffix,
                     const QStringList &taken)
{
    QString base = fileNameOf(title);
    if (base.isEmpty())
        base = fileNameOf(fallback);
    if (base.isEmpty())
        base = QStringLiteral("Отчет");
    QString name = base + u'.' + suffix;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
    return name;
}

// Passes the names made so far as the taken ones, so earlier runs keep the plain name and later
// ones get the number.
QStringList fileNames(const Report &report, const QString &suffix)
{
    QStringList names;
    const QList<ReportRun> &runs = report.runs();
    for (qsizetype i = 0; i < runs.size(); ++i)
        names.append(nextFileName(runs.at(i).title,
                                  QStringLiteral("%1 (%2)").arg(report.title()).arg(i + 1), suffix,
                                  names));
    return names;
}

namespace {

// The pages of one run, written by a Writer at the end of the run.
class WriterSink : public PageSink
{
public:
    WriterSink(Writer write, QString fileName, QString title)
        : m_write(write), m_fileName(std::move(fileName)), m_title(std::move(title))
    { }

    // Only collects, so a write error shows up in finish() and not here. The whole run stays in
    // memory until then.
    bool addPages(const PreparedPages &pages) override
    {
        m_pages += pages;
        return true;
    }
    bool finish() override { return m_write(m_pages, m_fileName, m_title, &m_error, {}); }
    QString error() const override { return m_error; }
    int pageCount() const override { return int(m_pages.size()); }

private:
    Writer m_write;
    QString m_fileName;
    QString m_title;
    PreparedPages m_pages;
    QString m_error;
};

} // namespace

bool writeEach(const Report &report, const QString &folder, const QString &suffix, Writer write,
               QStringList *written, QString *error, const ReportProgress &progress)
{
    written->clear();
    error->clear();
    const QList<ReportRun> &runs = report.runs();
    // Shared with both lambdas by reference: it must be declared before the sink and set before
    // the run's addPages(), which asks for it.
    QString title;
    FolderSink sink(
            folder, suffix,
            [&](const QString &fileName) {
                return std::make_unique<WriterSink>(write, fileName, title);
            },
            [&title] { return title; });
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // A cancel leaves *error empty, and the sink's destructor removes the files finished so
        // far.
        if (progress && !progress(int(i), int(runs.size())))
            return false;
        const ReportRun &run = runs.at(i);
        title = run.title.isEmpty() ? QStringLiteral("%1 (%2)").arg(report.title()).arg(i + 1)
                                    : run.title;
        // finishRun() must follow each run's pages; otherwise the next run would be added to the
        // same file under the old title.
        if (!sink.addPages(report.runPages(run)) || !sink.finishRun()) {
            *error = sink.error();
            return false;
        }
    }
    if (!sink.finish()) {
        *error = sink.error();
        *written = sink.written();
        return false;
    }
    *written = sink.written();
    // The result is ignored, since the files are already in place and nothing is left to cancel.
    if (progress)
        progress(int(runs.size()), int(runs.size()));
    return true;
}

namespace {

// The run's files are written in a hidden folder of their own in the target folder, locked while
// the run lives: a later run removes those that a killed run left (removeAbandoned).
const QString WorkPrefix = QStringLiteral(".orventa-");
const QString WorkSuffix = QStringLiteral(".part");

} // namespace

FolderSink::FolderSink(QString folder, QString suffix, MakeSink makeSink,
                       std::function<QString()> runTitle)
    : m_folder(std::move(folder)), m_suffix(std::move(suffix)), m_makeSink(std::move(makeSink)),
      m_runTitle(std::move(runTitle))
{ }

FolderSink::~FolderSink()
{
    // The run's sink goes first, before the folder that holds its file is deleted.
    m_run.reset();
    removeTemporary();
}

void FolderSink::removeTemporary()
{
    // An empty path means the current directory to QDir, so without this check a sink that never
    // started would delete that. The lock is released only after the removal, so that no other run
    // takes the folder for an abandoned one meanwhile.
    if (!m_work.isEmpty())
        QDir(m_work).removeRecursively();
    m_work.clear();
    m_workLock.reset();
    m_temporary.clear();
}

bool FolderSink::startWork()
{
    const QDir dir(m_folder);
    if (!dir.exists()) {
        m_failed = true;
        m_error = QStringLiteral("папка «%1» не найдена").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // What runs killed before their end left here.
    removeAbandoned(m_folder, WorkPrefix, WorkSuffix);
    m_workLock = std::make_unique<LockedTemporary>();
    // Being inside the target folder, the files can later be renamed into place without copying.
    m_work = m_workLock->createFolderIn(m_folder, WorkPrefix, WorkSuffix);
    if (m_work.isEmpty()) {
        // Saved at once, because later calls may overwrite errno.
        const int code = errno;
        m_failed = true;
        m_error = QStringLiteral("не удалось создать файл в папке «%1»: %2")
                          .arg(QDir::toNativeSeparators(m_folder),
                               openForWritingErrorText(dir.filePath(WorkPrefix + WorkSuffix),
                                                       code));
        m_workLock.reset();
        return false;
    }
    return true;
}

bool FolderSink::fail(const QString &fileName, const QString &reason)
{
    m_failed = true;
    m_run.reset();
    removeTemporary();
    // An empty reason leaves m_error empty, which callers read as a cancel.
    if (!reason.isEmpty())
        m_error = QStringLiteral("не удалось записать файл «%1»: %2")
                          .arg(QDir::toNativeSeparators(QDir(m_folder).filePath(fileName)), reason);
    return false;
}

bool FolderSink::addPages(const PreparedPages &pages)
{
    if (m_failed)
        return false;
    if (!m_run) {
        // The hidden folder is made at the first pages, so a sink that gets none creates nothing.
        if (m_work.isEmpty() && !startWork())
            return false;
        const QString title = m_runTitle ? m_runTitle() : QString();
        m_names.append(nextFileName(title, QStringLiteral("Отчет %1").arg(m_names.size() + 1),
                                    m_suffix, m_names));
        // The names differ even where case does not count: each has a file of its own here.
        const QString place = QDir(m_work).filePath(m_names.last());
        // Appended together with m_names, since finish() pairs the two lists by index.
        m_temporary.append(place);
        m_run = m_makeSink(place);
    }
    if (!m_run->addPages(pages))
        return fail(m_names.last(), m_run->error());
    m_pages += int(pages.size());
    return true;
}

bool FolderSink::finishRun()
{
    if (m_failed)
        return false;
    if (!m_run)
        return true; // a run without pages has no file
    if (!m_run->finish())
        return fail(m_names.last(), m_run->error());
    m_run.reset();
    return true;
}

bool FolderSink::finish()
{
    // Closes a run still open, so a caller with a single run may skip finishRun().
    if (m_failed || !finishRun())
        return false;
    const QDir dir(m_folder);
    for (qsizetype i = 0; i < m_temporary.size(); ++i) {
        const QString target = dir.filePath(m_names.at(i));
        // rename() puts the complete file in place of an earlier one in one step.
        if (std::rename(QFile::encodeName(m_temporary.at(i)).constData(),
                        QFile::encodeName(target).constData())
            != 0) {
            const int code = errno;
            m_temporary = m_temporary.mid(i);
            return fail(m_names.at(i), systemErrorText(code));
        }
        // Recorded one by one, so after a failed rename written() still lists the files already
        // replaced.
        m_written.append(target);
    }
    removeTemporary();
    return true;
}

} // namespace RunFiles
