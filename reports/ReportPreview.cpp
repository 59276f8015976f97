/*
 * Prepares a report, shows its pages in a maximized dialog, and lets the user page, zoom, search,
 * print, save, reopen and export them. showReport clears old pages, runs the preparation under a
 * progress dialog and opens the preview only if that succeeded. The dialog keeps no pages of its
 * own: it works on the Report it was given, and pagesChanged must follow each replacement of that
 * report's pages. Page moves go through setCurrentPage and zoom changes through setZoom, so the
 * list, spin box, buttons and zoom chooser stay in step with the view. Page indexes are zero-based
 * inside and one-based wherever the user sees them.
 */
#include "reports/ReportPreview.h"

#include "ui_ReportPreview.h"

#include "common/AccessibleNames.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "common/WindowPlacement.h"
#include "reports/PageView.h"
#include "reports/PdfExport.h"
#include "reports/ReportError.h"
#include "reports/ReportFile.h"
#include "reports/ReportProgressDialog.h"
#include "reports/RtfExport.h"
#include "reports/RunFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStringBuilder>
#include <QVBoxLayout>

#include <array>

namespace {

// Zoom steps of "Увеличить" and "Уменьшить", and the choices of the zoom list.
constexpr std::array<double, 9> ZoomSteps{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// A static inside the function is built on first use, so setTestHook works whatever the order in
// which other static objects are initialized. Setter and getter share this one object.
ReportPreview::TestHook &hookStorage()
{
    static ReportPreview::TestHook hook;
    return hook;
}

// The folder the file dialogs start in: the one used last for a report file, else the user's
// documents.
QString reportFolder()
{
    const QString last = Settings().lastReportFolder();
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    // The remembered folder may have been deleted or sat on a drive since removed; then the
    // documents folder is tried, and the home folder when that is missing too.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

// The hook is global to the process and stays until it is set again; setting an empty one makes
// showReport open the dialog normally.
void ReportPreview::setTestHook(TestHook hook)
{
    hookStorage() = std::move(hook);
}

const ReportPreview::TestHook &ReportPreview::testHook()
{
    return hookStorage();
}

// Holds the report by reference, so the report must outlive the dialog. The view is created
// without a parent because setWidget hands its ownership to the scroll area.
ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportPreview>()), m_report(report),
      m_view(new PageView)
{
    ui->setupUi(this);
    ui->scrollArea->setWidget(m_view);
    ui->scrollArea->setBackgroundRole(QPalette::Dark);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({140, 1000});
    // Each entry carries its factor as item data: "125 %" holds 1.25. The data 0.0 marks page
    // width, and updateZoomText uses -1.0 for a zoom that is no step, so real factors have to be
    // positive.
    for (const double step : ZoomSteps)
        ui->zoomChooser->addItem(QString::number(qRound(step * 100)) % QLatin1String(" %"), step);
    ui->zoomChooser->addItem(QStringLiteral("По ширине страницы"), 0.0);
    nameChoosersByTheirLabels(this);

    connect(ui->printButton, &QToolButton::clicked, this, &ReportPreview::printReport);
    connect(ui->pageSetupButton, &QToolButton::clicked, this, &ReportPreview::setUpPage);
    connect(ui->openButton, &QToolButton::clicked, this, &ReportPreview::openSavedReport);
    connect(ui->saveButton, &QToolButton::clicked, this, &ReportPreview::saveReport);
    connect(ui->exportRtfButton, &QToolButton::clicked, this,
            &ReportPreview::exportRtfToChosenFile);
    connect(ui->exportPdfButton, &QToolButton::clicked, this,
            &ReportPreview::exportPdfToChosenFile);
    auto *pdfMenu = new QMenu(ui->exportPdfButton);
    pdfMenu->setObjectName(QStringLiteral("pdfMenu"));
    QAction *oneFile = pdfMenu->addAction(QStringLiteral("В один файл…"), this,
                                          &ReportPreview::exportPdfToChosenFile);
    oneFile->setObjectName(QStringLiteral("exportPdfAction"));
    m_exportPdfPerRunAction = pdfMenu->addAction(QStringLiteral("Каждый отчет в свой файл…"), this,
                                                 &ReportPreview::exportPdfPerRunToChosenFolder);
    m_exportPdfPerRunAction->setObjectName(QStringLiteral("exportPdfPerRunAction"));
    ui->exportPdfButton->setMenu(pdfMenu);
    connect(ui->exportXlsxButton, &QToolButton::clicked, this,
            &ReportPreview::exportXlsxToChosenFile);
    // The button shows only for a report that brings a spreadsheet writer; exportXlsxToChosenFile
    // and exportXlsx test for the writer again.
    ui->exportXlsxButton->setVisible(bool(m_report.spreadsheetWriter()));
    connect(ui->findButton, &QToolButton::clicked, this, &ReportPreview::findTypedText);
    connect(ui->findEdit, &QLineEdit::returnPressed, this, &ReportPreview::findTypedText);
    connect(ui->closeButton, &QToolButton::clicked, this, &ReportPreview::reject);
    connect(ui->zoomInButton, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(ui->zoomOutButton, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(ui->pageWidthButton, &QToolButton::clicked, this, &ReportPreview::fitPageWidth);
    // The activated signal comes only from a choice by the user, so updateZoomText can change the
    // current entry without starting applyChosenZoom.
    connect(ui->zoomChooser, &QComboBox::activated, this, &ReportPreview::applyChosenZoom);
    connect(ui->firstPageButton, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(ui->priorPageButton, &QToolButton::clicked, this, &ReportPreview::priorPage);
    connect(ui->nextPageButton, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(ui->lastPageButton, &QToolButton::clicked, this, &ReportPreview::lastPage);
    // These two signals also fire when code changes the spin box or the list, which is why
    // pagesChanged and showCurrentPage block them while they update both.
    connect(ui->pageSpin, &QSpinBox::valueChanged, this, &ReportPreview::goToTypedPage);
    connect(ui->pageList, &QListWidget::currentRowChanged, this, &ReportPreview::goToListedPage);

    // The slot parameter is auto because the slots are member function pointers; each shortcut is
    // a child of the dialog and goes away with it.
    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Print, &ReportPreview::printReport);
    shortcut(QKeySequence::Save, &ReportPreview::saveReport);
    shortcut(QKeySequence::Open, &ReportPreview::openSavedReport);
    shortcut(QKeySequence::FindNext, &ReportPreview::findTypedText);
    shortcut(QKeySequence::ZoomIn, &ReportPreview::zoomIn);
    shortcut(QKeySequence::ZoomOut, &ReportPreview::zoomOut);
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportPreview::priorPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportPreview::firstPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &ReportPreview::lastPage);
    // QLineEdit has two setFocus overloads; qOverload<> picks the one without arguments, as the
    // shortcut signal passes none.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, ui->findEdit,
            qOverload<>(&QLineEdit::setFocus));

    // A screen narrower than the rows of buttons (a scaled display): they scroll sideways.
    if (minimumSizeHint().width() > WindowPlacement::roomFor(this).width())
        scrollToolRows();

    setWindowState(windowState() | Qt::WindowMaximized);
    // Fills the list and shows the first page before the zoom is set; setZoom then also selects
    // "100 %" in the chooser.
    pagesChanged();
    setZoom(1.0);
}

// Moves both rows of buttons out of the dialog's layout into a widget that scrolls sideways, so
// that their width no longer sets the dialog's minimum width. The buttons themselves stay the same
// objects, so the connections made in the constructor hold.
void ReportPreview::scrollToolRows()
{
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(ui->previewLayout->spacing());
    for (QLayout *row : {static_cast<QLayout *>(ui->fileToolBarLayout),
                         static_cast<QLayout *>(ui->viewToolBarLayout)}) {
        // removeItem leaves the row with its old parent, and addLayout refuses a layout that has
        // one; so the parent is cleared first. addLayout then moves the row's buttons into the new
        // widget.
        ui->previewLayout->removeItem(row);
        row->setParent(nullptr);
        rowsLayout->addLayout(row);
    }
    auto *scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("toolRowsScrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidget(rows);
    // The height includes the horizontal scroll bar: without that allowance the bar would cover
    // part of the lower row, and the vertical bar is switched off.
    scrollArea->setFixedHeight(rows->sizeHint().height()
                               + scrollArea->horizontalScrollBar()->sizeHint().height());
    ui->previewLayout->insertWidget(0, scrollArea);
}

// Defined here, where Ui::ReportPreview is a complete type, as destroying the object behind ui
// requires.
ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return int(m_report.preparedPages().size());
}

// Rebuilds everything that depends on the number of pages, then shows the first one. Call it after
// the report's pages have been replaced, not before: it reads the count, the runs and the first
// page from the report.
void ReportPreview::pagesChanged()
{
    const int count = pageCount();
    {
        // clear and setRange can change the current row and value; unblocked, their signals would
        // call setCurrentPage while the list is half built.
        const QSignalBlocker blockList(ui->pageList);
        const QSignalBlocker blockSpin(ui->pageSpin);
        ui->pageList->clear();
        for (int i = 0; i < count; ++i)
            ui->pageList->addItem(QStringLiteral("Страница %1").arg(i + 1));
        // Several runs: each page also says whose it is and where it lies in its own run.
        const QList<ReportRun> &runs = m_report.runs();
        if (runs.size() > 1) {
            for (const ReportRun &run : runs) {
                for (int k = 0; k < run.pageCount; ++k) {
                    // Runs count pages from zero: a run with firstPage 3 and pageCount 2 labels
                    // rows 3 and 4 as "Страница 4 (1 из 2)" and "Страница 5 (2 из 2)". item()
                    // gives null beyond the end of the list, so a run reaching past the pages is
                    // cut there; an untitled run keeps the plain labels.
                    QListWidgetItem *item = ui->pageList->item(run.firstPage + k);
                    if (!item || run.title.isEmpty())
                        continue;
                    item->setText(QStringLiteral("Страница %1 (%2 из %3)\n%4")
                                          .arg(run.firstPage + k + 1)
                                          .arg(k + 1)
                                          .arg(run.pageCount)
                                          .arg(run.title));
                    item->setToolTip(item->text());
                }
            }
        }
        // Long titles wrap within the list's width.
        ui->pageList->setWordWrap(true);
        // With no pages the range is 1 to 1, so the spin box still has a valid range.
        ui->pageSpin->setRange(1, std::max(1, count));
    }
    ui->pageCountLabel->setText(QStringLiteral("из %1").arg(count));
    // The last hit belongs to the old pages, where its indexes could now lie out of range.
    // Repeating the same search therefore begins at the first object of the first page.
    m_foundPage = m_foundObject = -1;
    // No page has index -1, so setCurrentPage cannot take the new first page for the one already
    // shown and return early.
    m_current = -1;
    setCurrentPage(0);
}

// Out-of-range indexes are clamped, so the callers need no checks: with 3 pages, -1 gives 0 and 3
// gives 2. With no pages the index is 0, and showCurrentPage must test the count before using it.
void ReportPreview::setCurrentPage(int index)
{
    const int count = pageCount();
    index = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    if (index == m_current)
        return;
    m_current = index;
    // Highlights belong to the page of the last hit; on another page they would mark unrelated
    // places. They are not restored when the user pages back.
    if (m_foundPage != m_current)
        m_highlights.clear();
    showCurrentPage();
}

// Brings the view and the controls into line with m_current. It neither clamps nor compares, so
// m_current must already be valid, as setCurrentPage leaves it.
void ReportPreview::showCurrentPage()
{
    const int count = pageCount();
    const PreparedPage *page = count > 0 ? &m_report.preparedPages().at(m_current) : nullptr;
    m_view->setPage(page);
    m_view->setHighlights(m_highlights);
    {
        const QSignalBlocker blockList(ui->pageList);
        const QSignalBlocker blockSpin(ui->pageSpin);
        ui->pageList->setCurrentRow(count > 0 ? m_current : -1);
        ui->pageSpin->setValue(m_current + 1);
    }
    ui->firstPageButton->setEnabled(m_current > 0);
    ui->priorPageButton->setEnabled(m_current > 0);
    ui->nextPageButton->setEnabled(m_current + 1 < count);
    ui->lastPageButton->setEnabled(m_current + 1 < count);
    // Opening a saved report and page setup stay available without pages. Shortcuts call the slots
    // directly, past these disabled buttons, so printReport, askSaveFileName and findNext check
    // for pages themselves.
    for (QToolButton *button : {ui->printButton, ui->saveButton, ui->exportRtfButton,
                                ui->exportPdfButton, ui->exportXlsxButton, ui->findButton})
        button->setEnabled(count > 0);
    m_exportPdfPerRunAction->setEnabled(m_report.runs().size() > 1);
}

void ReportPreview::firstPage()
{
    setCurrentPage(0);
}

void ReportPreview::priorPage()
{
    setCurrentPage(m_current - 1);
}

void ReportPreview::nextPage()
{
    setCurrentPage(m_current + 1);
}

void ReportPreview::lastPage()
{
    setCurrentPage(pageCount() - 1);
}

void ReportPreview::goToTypedPage(int value)
{
    setCurrentPage(value - 1);
}

void ReportPreview::goToListedPage(int row)
{
    // The list reports row -1 when it has no current row; passed on, it would be clamped and jump
    // to the first page.
    if (row >= 0)
        setCurrentPage(row);
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    updateZoomText();
}

// Reads the zoom back from the view and selects the matching entry, or else a single extra entry
// with data -1.0. A zoom of 1.37 shows as "137 %", and a later odd zoom rewrites that entry
// instead of adding another.
void ReportPreview::updateZoomText()
{
    const double zoom = m_view->zoom();
    const QSignalBlocker block(ui->zoomChooser);
    const int index = ui->zoomChooser->findData(zoom);
    if (index >= 0) {
        ui->zoomChooser->setCurrentIndex(index);
        return;
    }
    // A zoom that is no step (page width): shown as a number in place of the list's choice.
    const QString text = QString::number(qRound(zoom * 100)) % QLatin1String(" %");
    const int custom = ui->zoomChooser->findData(-1.0);
    if (custom >= 0)
        ui->zoomChooser->setItemText(custom, text);
    else
        ui->zoomChooser->insertItem(0, text, -1.0);
    // Looked up afresh, as the entry may have just been inserted at the top, shifting the others
    // by one. Code that needs an entry should search by data, not by a fixed index.
    ui->zoomChooser->setCurrentIndex(ui->zoomChooser->findData(-1.0));
}

// Goes to the first step above the present zoom, which need not be a step itself: 1.37 gives 1.5.
// At 4.0 or more nothing happens. The small margin keeps rounding from making a step count as
// larger than itself.
void ReportPreview::zoomIn()
{
    const double zoom = m_view->zoom();
    for (const double step : ZoomSteps) {
        if (step > zoom + 1e-6) {
            setZoom(step);
            return;
        }
    }
}

// Searches the steps from the largest down: 1.37 gives 1.25. At or below 0.25 nothing happens, so
// a small page-width zoom is never enlarged by zooming out.
void ReportPreview::zoomOut()
{
    const double zoom = m_view->zoom();
    for (auto it = ZoomSteps.crbegin(); it != ZoomSteps.crend(); ++it) {
        if (*it < zoom - 1e-6) {
            setZoom(*it);
            return;
        }
    }
}

void ReportPreview::fitPageWidth()
{
    const double paper = m_view->paperWidthPixels();
    if (paper <= 0)
        return;
    // Room for the vertical scroll bar is taken off even when it is hidden, so its appearance does
    // not make the page too wide. A viewport of 1000 with a bar of 16 leaves 960; paper 800 wide
    // then gives a zoom of 1.2. The lower limit of 0.1 covers a viewport with little or no room
    // left.
    const int available = ui->scrollArea->viewport()->width()
            - ui->scrollArea->verticalScrollBar()->sizeHint().width() - 24;
    setZoom(std::max(0.1, available / paper));
}

// Positive data is a factor and 0.0 asks for page width; the -1.0 of the extra entry matches
// neither and leaves the zoom alone.
void ReportPreview::applyChosenZoom(int index)
{
    const double zoom = ui->zoomChooser->itemData(index).toDouble();
    if (zoom > 0)
        setZoom(zoom);
    else if (zoom == 0.0)
        fitPageWidth();
}

// Finds the next text object containing the text, ignoring case, and returns whether there was
// one. Repeating the same text continues after the last hit, even if the user has since paged
// elsewhere; a different text starts at the top of the page shown. An empty text or a report
// without pages returns false and leaves the status line unchanged.
bool ReportPreview::findNext(const QString &text)
{
    if (text != m_findText) {
        m_findText = text;
        // A new search starts on the page shown.
        m_foundPage = m_current;
        m_foundObject = -1;
    }
    const PreparedPages &pages = m_report.preparedPages();
    if (text.isEmpty() || pages.isEmpty())
        return false;
    int page = std::max(0, m_foundPage);
    int object = m_foundObject + 1;
    // Makes one visit more than there are pages, so the starting page is seen again from its first
    // object. With 3 pages and the last hit at page 1, object 4, the order is page 1 from object
    // 5, page 2, page 0, then page 1 from object 0. A sole hit is thus found again.
    for (int visited = 0; visited <= pages.size(); ++visited) {
        const QList<PreparedObject> &objects = pages.at(page).objects;
        for (; object < objects.size(); ++object) {
            const PreparedObject &candidate = objects.at(object);
            if (candidate.kind == PreparedObject::Kind::Text
                && candidate.text.contains(text, Qt::CaseInsensitive)) {
                // Set before setCurrentPage, which would otherwise drop the new highlight as
                // belonging to another page.
                m_foundPage = page;
                m_foundObject = object;
                m_highlights = {candidate.rect};
                ui->statusLabel->setText(QStringLiteral("Найдено на странице %1").arg(page + 1));
                // Forces a redraw when the hit lies on the page already shown; setCurrentPage
                // would return early and the new highlight would not reach the view.
                m_current = -1;
                setCurrentPage(page);
                // Object rectangles count 96 units to the inch, while the scroll area needs the
                // view's pixels. At zoom 1.5 and 96 dpi a centre of (200, 400) becomes (300, 600).
                const double scale = m_view->zoom() * m_view->logicalDpiX() / 96.0;
                const QPointF centre = candidate.rect.center() * scale;
                ui->scrollArea->ensureVisible(int(centre.x()), int(centre.y()), 100, 100);
                return true;
            }
        }
        page = (page + 1) % int(pages.size());
        object = 0;
    }
    // Keeps the page but forgets the object, so that repeating a failed search looks through that
    // page from its start.
    m_foundObject = -1;
    m_highlights.clear();
    m_view->setHighlights(m_highlights);
    ui->statusLabel->setText(QStringLiteral("Текст не найден"));
    return false;
}

QString ReportPreview::statusText() const
{
    return ui->statusLabel->text();
}

void ReportPreview::findTypedText()
{
    findNext(ui->findEdit->text());
}

// Returns an empty string when there are no pages or the user cancels, and callers then do
// nothing. The proposed name is built from the document title, or "Отчет" without one.
QString ReportPreview::askSaveFileName(const QString &title, const QString &suffix,
                                       const QString &filter)
{
    if (pageCount() == 0)
        return QString();
    const QString document = m_report.documentTitle();
    const QString name = document.isEmpty() ? QStringLiteral("Отчет") : document;
    const QString proposal
            = QDir(reportFolder()).filePath(RunFiles::fileNameOf(name) % u'.' % suffix);
    QString fileName = QFileDialog::getSaveFileName(this, title, proposal, filter);
    // A name typed without a suffix gets the expected one: "plan" becomes "plan.pdf". Any suffix
    // already there is kept, so "plan.v2" stays as it is.
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' % suffix;
    if (!fileName.isEmpty())
        Settings().rememberReportFolder(QFileInfo(fileName).absolutePath());
    return fileName;
}

bool ReportPreview::saveTo(const QString &fileName)
{
    QString error;
    if (!ReportFile::save(m_report.preparedPages(), fileName, &error)) {
        Messages::warning(this,
                          QStringLiteral("Не удалось сохранить отчет в файл «%1»: %2")
                                  .arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    ui->statusLabel->setText(QStringLiteral("Отчет сохранен: %1").arg(fileName));
    return true;
}

// Loads into a local list first, so a file that fails to open leaves the present pages in place.
// After success, printing and the RTF and PDF exports work on the opened pages.
bool ReportPreview::openFrom(const QString &fileName)
{
    PreparedPages pages;
    QString error;
    if (!ReportFile::open(fileName, &pages, &error)) {
        Messages::warning(this, QStringLiteral("Не удалось открыть отчет: %1").arg(error));
        return false;
    }
    m_report.setPreparedPages(std::move(pages));
    m_highlights.clear();
    pagesChanged();
    ui->statusLabel->setText(QStringLiteral("Открыт отчет: %1").arg(fileName));
    return true;
}

bool ReportPreview::exportRtf(const QString &fileName)
{
    return exportWith(&RtfExport::write, QStringLiteral("Экспорт в RTF"), fileName);
}

bool ReportPreview::exportPdf(const QString &fileName)
{
    return exportWith(&PdfExport::write, QStringLiteral("Экспорт в PDF"), fileName);
}

// Shared by the RTF and PDF exports, whose writers have the same signature. A writer that returns
// false with an empty error ends the export without a message; otherwise the error completes the
// warning.
bool ReportPreview::exportWith(ExportWriter write, const QString &caption, const QString &fileName)
{
    ReportProgressDialog progress(caption, this);
    QString error;
    if (!write(m_report.preparedPages(), fileName, m_report.name(), &error, progress.callback())) {
        if (!error.isEmpty())
            Messages::warning(this,
                              QStringLiteral("Не удалось записать файл «%1»: %2")
                                      .arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    ui->statusLabel->setText(QStringLiteral("Экспортировано в %1").arg(fileName));
    return true;
}

// Unlike the other exports, this writer receives the whole report rather than its prepared pages,
// and it gets no progress callback.
bool ReportPreview::exportXlsx(const QString &fileName)
{
    const Report::SpreadsheetWriter &write = m_report.spreadsheetWriter();
    if (!write)
        return false;
    // The writer's error is a sentence that names the file.
    QString error;
    if (!write(m_report, fileName, &error)) {
        Messages::warning(this, error);
        return false;
    }
    ui->statusLabel->setText(QStringLiteral("Экспортировано в %1").arg(fileName));
    return true;
}

// Writes one PDF per run into the folder. Existing files are asked about once, before anything is
// written, and a refusal returns false with the folder untouched.
bool ReportPreview::exportPdfPerRun(const QString &folder)
{
    const QDir dir(folder);
    QStringList present;
    for (const QString &name : RunFiles::fileNames(m_report, QStringLiteral("pdf")))
        if (dir.exists(name))
            present.append(name);
    if (!present.isEmpty()) {
        // At most five names are listed, to keep the question short: with 7 files present it shows
        // 5 and "… и ещё 2".
        const qsizetype shown = std::min<qsizetype>(present.size(), 5);
        QString list = present.mid(0, shown).join(QStringLiteral("\n"));
        if (present.size() > shown)
            list += QStringLiteral("\n… и ещё %1").arg(present.size() - shown);
        if (!Messages::confirm(this,
                               QStringLiteral("В папке «%1» уже есть файлы с такими именами:\n%2"
                                              "\n\nЗаменить их?")
                                       .arg(QDir::toNativeSeparators(folder), list)))
            return false;
    }
    ReportProgressDialog progress(QStringLiteral("Экспорт в PDF"), this);
    QStringList written;
    QString error;
    if (!RunFiles::writeEach(m_report, folder, QStringLiteral("pdf"), &PdfExport::write, &written,
                             &error, progress.callback())) {
        // The first message tells the user that the old files remain, so it may appear only while
        // the list of written files is empty. After a partial result the second one gives the
        // count out of all runs. An empty error brings no message.
        if (!error.isEmpty() && written.isEmpty())
            Messages::warning(this,
                              QStringLiteral("Отчеты не экспортированы: %1. Файлы в папке "
                                             "«%2» остались прежними.")
                                      .arg(error, QDir::toNativeSeparators(folder)));
        else if (!error.isEmpty())
            Messages::warning(this,
                              QStringLiteral("Экспортированы не все отчеты: %1. Записано "
                                             "файлов: %2 из %3.")
                                      .arg(error)
                                      .arg(written.size())
                                      .arg(m_report.runs().size()));
        return false;
    }
    ui->statusLabel->setText(QStringLiteral("Экспортировано файлов PDF: %1, в папку %2")
                                     .arg(written.size())
                                     .arg(QDir::toNativeSeparators(folder)));
    return true;
}

// Created on first use and then kept, so that settings made in the page setup dialog are still
// there when printing. The document name is taken once, at creation.
QPrinter &ReportPreview::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(m_report.title());
    }
    return *m_printer;
}

// Prints pages first to last, zero-based and both included. Cancelling also returns false but
// brings no warning, since the user asked for it.
bool ReportPreview::printTo(QPrinter &target, int first, int last)
{
    ReportProgressDialog progress(QStringLiteral("Печать"), this);
    if (!PagePrinter::print(target, m_report.preparedPages(), first, last, m_fitToPrinter,
                            progress.callback())) {
        if (!progress.wasCanceled())
            Messages::warning(this, QStringLiteral("Не удалось напечатать отчет"));
        return false;
    }
    return true;
}

void ReportPreview::printReport()
{
    if (pageCount() == 0)
        return;
    QPrinter &target = printer();
    // Until page setup has been accepted, the printer takes the paper, orientation and margins of
    // the page shown; afterwards the user's own layout must not be overwritten. It is set before
    // the dialog is built on this printer.
    if (!m_fitToPrinter)
        target.setPageLayout(m_report.preparedPages().at(m_current).pageLayout());
    QPrintDialog dialog(&target, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0;
    int last = pageCount() - 1;
    // The dialog counts from 1, printTo from 0: pages 2 to 4 become 1 to 3. For any other choice
    // than a range or the current page, the whole report is printed.
    if (target.printRange() == QPrinter::PageRange) {
        first = target.fromPage() - 1;
        last = target.toPage() - 1;
    } else if (target.printRange() == QPrinter::CurrentPage) {
        first = last = m_current;
    }
    printTo(target, first, last);
}

void ReportPreview::setUpPage()
{
    QPrinter &target = printer();
    if (!m_fitToPrinter && pageCount() > 0)
        target.setPageLayout(m_report.preparedPages().at(m_current).pageLayout());
    QPageSetupDialog dialog(&target, this);
    dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
    // From here on printTo passes this flag to the page printer, and printReport and setUpPage
    // leave the printer's layout as the user set it. Cancelling the dialog does not set it.
    if (dialog.exec() == QDialog::Accepted)
        m_fitToPrinter = true;
}

void ReportPreview::openSavedReport()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть отчет"),
                                                          reportFolder(), ReportFile::fileFilter());
    if (fileName.isEmpty())
        return;
    // Remembered before opening, so the next dialog starts in this folder even if the file proves
    // unreadable.
    Settings().rememberReportFolder(QFileInfo(fileName).absolutePath());
    openFrom(fileName);
}

void ReportPreview::saveReport()
{
    const QString fileName = askSaveFileName(QStringLiteral("Сохранить отчет"),
                                             QStringLiteral("orp"), ReportFile::fileFilter());
    if (!fileName.isEmpty())
        saveTo(fileName);
}

void ReportPreview::exportRtfToChosenFile()
{
    const QString fileName = askSaveFileName(QStringLiteral("Экспорт в RTF"), QStringLiteral("rtf"),
                                             QStringLiteral("Документ RTF (*.rtf)"));
    if (!fileName.isEmpty())
        exportRtf(fileName);
}

void ReportPreview::exportPdfToChosenFile()
{
    const QString fileName = askSaveFileName(QStringLiteral("Экспорт в PDF"), QStringLiteral("pdf"),
                                             QStringLiteral("Документ PDF (*.pdf)"));
    if (!fileName.isEmpty())
        exportPdf(fileName);
}

void ReportPreview::exportPdfPerRunToChosenFolder()
{
    // With fewer than two runs there is nothing to split; the menu action is then disabled as
    // well.
    if (m_report.runs().size() < 2)
        return;
    const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Экспорт в PDF: папка для файлов"), reportFolder());
    if (folder.isEmpty())
        return;
    Settings().rememberReportFolder(folder);
    exportPdfPerRun(folder);
}

void ReportPreview::exportXlsxToChosenFile()
{
    if (!m_report.spreadsheetWriter())
        return;
    const QString fileName
            = askSaveFileName(QStringLiteral("Экспорт в Excel"), QStringLiteral("xlsx"),
                              QStringLiteral("Книга Excel (*.xlsx)"));
    if (!fileName.isEmpty())
        exportXlsx(fileName);
}

// For a report that prepares itself in one go. The lambda may hold the report by reference because
// the other overload calls it before returning.
bool showReport(Report &report, QWidget *parent)
{
    return showReport(report, parent, [&report](const ReportProgress &progress) {
        return report.prepare(progress);
    });
}

// Returns true once the preview has been shown, whatever the user did there, and false when
// preparing stopped or failed. Only ReportError is turned into a message here; other exceptions
// pass to the caller.
bool showReport(Report &report, QWidget *parent, const PrepareRuns &prepare)
{
    // A request shows what it asked for alone: the pages of an earlier request (another
    // teacher's plan, another year's) would be shown, printed and saved with it.
    report.clearPreparedPages();
    {
        // The inner block destroys the progress dialog before the preview is created, so the two
        // are not on screen together.
        ReportProgressDialog progress(QStringLiteral("Формирование отчета"), parent);
        try {
            if (!prepare(progress.callback()))
                return false;
        } catch (const ReportError &error) {
            Messages::platformError(parent, error.message());
            return false;
        }
    }
    ReportPreview preview(report, parent);
    // A hook runs in place of exec, with the dialog built but no modal loop to wait in; the
    // preview is destroyed on return, so the hook must not keep the reference.
    if (const ReportPreview::TestHook &hook = ReportPreview::testHook())
        hook(preview);
    else
        preview.exec();
    return true;
}
