#pragma once

#include "reports/Report.h"

#include <QDialog>

#include <functional>
#include <memory>

class PageView;
class QAction;
class QPrinter;

namespace Ui {
class ReportPreview;
}

// The modal preview of a report's prepared pages: zoom (100 % at first), page navigation and a
// page list, find, print through the system print dialog on the default printer, page setup,
// saving and opening prepared reports, export to RTF, PDF and, for a report with a spreadsheet
// writer, Excel. Pages of several runs (the plans of several teachers) can also be exported as one
// PDF file per run into a folder; the page list then names each page by its run.
//
// It shows report.preparedPages() and works on the report: opening a saved report replaces the
// report's pages with the file's. The report must outlive the dialog.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    using TestHook = std::function<void(ReportPreview &)>;

    explicit ReportPreview(Report &report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // For tests: while a hook is set, showReport() hands it the preview instead of running the
    // preview's event loop, so nothing blocks. nullptr restores the normal behaviour.
    static void setTestHook(TestHook hook);
    static const TestHook &testHook();

    Report &report() const { return m_report; }
    int pageCount() const;
    // 0-based.
    int currentPage() const { return m_current; }
    void setCurrentPage(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    double zoom() const;
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitPageWidth();

    // Finds the next object whose text contains `text` (case-insensitive) after the last one
    // found, going on from the first page after the last; shows its page and marks it. Returns
    // false and says so in the status line when nothing matches.
    bool findNext(const QString &text);
    // The rectangles marked on the current page.
    QList<QRectF> highlights() const { return m_highlights; }
    QString statusText() const;

    // The actions behind the buttons, without their file dialogs. Each shows its error in a
    // message box and returns false when it fails.
    bool saveTo(const QString &fileName);
    bool openFrom(const QString &fileName);
    bool exportRtf(const QString &fileName);
    bool exportPdf(const QString &fileName);
    bool exportXlsx(const QString &fileName);
    // Every run into a PDF file of its own in the folder (RunFiles::writeEach); files of those
    // names already there are replaced only after the user agreed.
    bool exportPdfPerRun(const QString &folder);
    // Prints pages first..last (0-based) on the printer, each on paper of its own layout, or
    // fitted to the printer's paper after page setup.
    bool printTo(QPrinter &printer, int first, int last);

private:
    void printReport();
    void setUpPage();
    void openSavedReport();
    void saveReport();
    void exportRtfToChosenFile();
    void exportPdfToChosenFile();
    void exportPdfPerRunToChosenFolder();
    void exportXlsxToChosenFile();
    void findTypedText();
    void applyChosenZoom(int index);
    void goToTypedPage(int value);
    void goToListedPage(int row);

    // The two rows of buttons into an area that scrolls sideways.
    void scrollToolRows();
    void pagesChanged();
    void showCurrentPage();
    void updateZoomText();
    // The save dialog for the pages as a `suffix` file, named after the report; the suffix is
    // added when the user typed none. Empty when there are no pages or the user cancelled.
    QString askSaveFileName(const QString &title, const QString &suffix, const QString &filter);
    QPrinter &printer();
    // An export with progress; a failure other than a cancel is shown.
    using ExportWriter
            = bool (*)(const PreparedPages &pages, const QString &fileName, const QString &title,
                       QString *error, const ReportProgress &progress);
    bool exportWith(ExportWriter write, const QString &caption, const QString &fileName);

    std::unique_ptr<Ui::ReportPreview> ui;
    Report &m_report;
    PageView *m_view;
    std::unique_ptr<QPrinter> m_printer;
    QAction *m_exportPdfPerRunAction = nullptr;
    bool m_fitToPrinter = false;
    int m_current = 0;
    // The last match of find: page and object, -1 before the first.
    int m_foundPage = -1;
    int m_foundObject = -1;
    QString m_findText;
    QList<QRectF> m_highlights;
};

// Drops the report's earlier pages, prepares it anew (with progress that the user can cancel)
// and shows its pages in the modal preview; returns when the preview is closed. Each showing
// holds its own request's pages only. Returns false, showing nothing and the report left without
// pages, when the user cancelled preparing or the template is faulty (the error is shown);
// errors of the data pass through to the caller.
bool showReport(Report &report, QWidget *parent);
// The same with the pages prepared by `prepare` (several runs of it, as the plans of every
// teacher), which reports to the progress it is given and returns false when the user cancelled.
using PrepareRuns = std::function<bool(const ReportProgress &progress)>;
bool showReport(Report &report, QWidget *parent, const PrepareRuns &prepare);
