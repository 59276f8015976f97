#pragma once

#include "reports/PageSink.h"
#include "reports/Report.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LockedTemporary;

// The runs of a report (each teacher's individual plan) as files of their own in one folder.
namespace RunFiles {

// A title as a file name: "/" becomes "-" (a year's "2026/2027"), the other characters that file
// systems refuse, and halves of surrogate pairs, become "_", and the dots it ends in are left out
// (the suffix's dot follows).
QString fileNameOf(const QString &title);

// The file names of the runs, in order: each run's title as a file name with the suffix ("pdf");
// a run without a title gets the report's title and its number. Names that clash, ignoring case,
// get " (2)", " (3)"... before the suffix.
QStringList fileNames(const Report &report, const QString &suffix);
// The next of those names: the title (fallback when it makes no name) as a file name, made
// distinct from the names taken.
QString nextFileName(const QString &title, const QString &fallback, const QString &suffix,
                     const QStringList &taken);

// Writes the pages of one run to a file: PdfExport::write, RtfExport::write.
using Writer = bool (*)(const PreparedPages &pages, const QString &fileName, const QString &title,
                        QString *error, const ReportProgress &progress);

// Writes every run into its file in the folder (fileNames()). Every file is first written in
// full in a hidden folder of this call's in the folder (see FolderSink); only when all of them are
// complete do they take their names, replacing files of those names. On a failure nothing of this
// call is left in the folder but the files already renamed before a failed rename, and false is
// returned with *error naming the file and the reason (empty for a cancel). *written gets the paths
// written. progress counts the runs.
bool writeEach(const Report &report, const QString &folder, const QString &suffix, Writer write,
               QStringList *written, QString *error, const ReportProgress &progress = {});

// Each run into a file of its own in a folder, written as its pages come (see PageSink): a run's
// file is written by a sink of its own (makeSink: a PDF or RTF file sink), named after the run's
// title (runTitle(), asked at the run's first page) as fileNames() names them, in a hidden folder
// `.orventa-XXXXXX.part` in the folder that this sink holds locked while it lives; finish() gives
// every file its name in the folder, replacing files of those names, once all of them are
// complete. A failure names the file; dropped before finish(), or failing, it leaves nothing of
// its own in the folder (but files renamed before a failed rename). A hidden folder whose lock no
// one holds is what a killed run left: the first page removes those of the folder.
class FolderSink : public PageSink
{
public:
    using MakeSink = std::function<std::unique_ptr<PageSink>(const QString &fileName)>;
    FolderSink(QString folder, QString suffix, MakeSink makeSink,
               std::function<QString()> runTitle);
    ~FolderSink() override;
    FolderSink(const FolderSink &) = delete;
    FolderSink &operator=(const FolderSink &) = delete;

    bool addPages(const PreparedPages &pages) override;
    bool finishRun() override;
    bool finish() override;
    QString error() const override { return m_error; }
    int pageCount() const override { return m_pages; }

    // The files put in place by finish(), in order.
    const QStringList &written() const { return m_written; }

private:
    bool fail(const QString &fileName, const QString &reason);
    bool startWork();
    void removeTemporary();

    QString m_folder;
    QString m_suffix;
    MakeSink m_makeSink;
    std::function<QString()> m_runTitle;
    std::unique_ptr<PageSink> m_run; // the run being written
    QStringList m_names; // of the runs begun
    QString m_work; // the hidden folder their files are written in until finish()
    std::unique_ptr<LockedTemporary> m_workLock;
    QStringList m_temporary; // their files there
    QStringList m_written;
    QString m_error;
    bool m_failed = false;
    int m_pages = 0;
};

} // namespace RunFiles
