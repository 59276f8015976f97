// The report preview window and showReport(), driven headless.

#include "FakeReportSource.h"
#include "FileFaults.h"
#include "ReportReadBack.h"
#include "TestUtil.h"

#include "common/Fonts.h"
#include "common/Translations.h"
#include "reports/ReportFile.h"
#include "reports/ReportPreview.h"
#include "reports/ReportProgressDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Reports::mm;
using Reports::mmRect;

namespace {

// Drives the preview window through showReport() and checks what it shows, saves, exports, prints
// and reports on failure. listTemplate() and rows() supply a layout and data whose page breaks are
// known in advance, and init() puts them into a new report before each test. show() installs a
// hook that receives the preview, records its pages and passes it on to the test's own lambda, so
// that most checks run inside showReport(). Output files are then read back from disk once it has
// returned. Tests that need a real modal window set up a ModalRunner first, because the call that
// opens the window blocks until it closes.
const QString Source = u"frxDBList"_s;

// Title, column titles and one line per row: 15 rows on page 1, 16 on the others.
ReportTemplate listTemplate()
{
    // The page breaks follow from these heights. A landscape A4 sheet is 210 mm high, and two 10
    // mm margins leave 190. Page 1 loses 14 for the title and 8 for the column titles, and 168 /
    // 11 gives 15 rows; later pages lose only 8, and 182 / 11 gives 16. Changing a height or
    // margin here moves the page numbers that many tests below expect.
    ReportTemplate t;
    t.name = u"frxList"_s;
    t.page.orientation = QPageLayout::Landscape;
    t.page.margins = QMarginsF(10, 10, 10, 10);
    t.bands << ReportBand{.name = u"ReportTitle1"_s,
                          .kind = BandKind::ReportTitle,
                          .height = mm(14),
                          .texts = {ReportText{.name = u"Memo1"_s,
                                               .rect = mmRect(0, 0, 277, 7),
                                               .text = u"Список преподавателей"_s,
                                               .hAlign = HAlign::Center}}}
            << ReportBand{.name = u"PageHeader1"_s,
                          .kind = BandKind::PageHeader,
                          .height = mm(8),
                          .texts = {ReportText{.name = u"Memo2"_s,
                                               .rect = mmRect(0, 0, 50, 6),
                                               .text = u"Фамилия Имя Отчество"_s,
                                               .frame = FrameSide::Bottom}}}
            << ReportBand{.name = u"MasterData1"_s,
                          .kind = BandKind::MasterData,
                          .height = mm(11),
                          .dataSource = Source,
                          .texts = {ReportText{.name = u"frxDBListName"_s,
                                               .rect = mmRect(0, 0, 50, 9),
                                               .text = u"[frxDBList.\"Name\"]"_s}}};
    return t;
}

QList<QVariantMap> rows(int count, const QString &prefix = u"Преподаватель"_s)
{
    // Numbering starts at 1, so "Преподаватель 16" is the row at index 15. The tests search for
    // these names to tell which page a row landed on. A different prefix marks the rows of another
    // request or run, so that stray rows from the earlier one can be detected.
    QList<QVariantMap> result;
    for (int i = 1; i <= count; ++i)
        result << QVariantMap{{u"Name"_s, u"%1 %2"_s.arg(prefix).arg(i)}};
    return result;
}

QString pdfText(const QString &file)
{
    // The trailing "-" makes pdftotext write to standard output. If the tool cannot be started,
    // the result is an empty string rather than an error, which is why exports() and printing()
    // look for the tool first.
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs showReport() with a hook that records what the preview showed.
struct Shown
{
    // Stays false when showReport() ends without opening a preview, as after a template fault or a
    // cancelled preparation. Checks placed inside a hook lambda do not run in that case, so a test
    // that depends on them should look at this flag as well.
    bool called = false;
    int pageCount = 0;
    QStringList firstNames; // the first name on each page
};

// `prepare`, when given, prepares the request's runs in place of one run of the report.
Shown show(Report &report, const std::function<void(ReportPreview &)> &more = {},
           const PrepareRuns &prepare = {})
{
    // The hook captures this local and the arguments by reference, so it has to be removed before
    // the function returns. A failing QCOMPARE or QVERIFY inside `more` leaves only that lambda:
    // showReport() still finishes and the calling test goes on, although Qt Test has already
    // recorded the failure.
    Shown shown;
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        shown.called = true;
        shown.pageCount = preview.pageCount();
        for (const PreparedPage &page : preview.report().preparedPages()) {
            // Objects are looked through in page order and the search stops at the first name. For
            // 40 rows this gives the names 1, 16 and 32, one for each page. A page without such an
            // object adds nothing, so the list can be shorter than pageCount.
            for (const PreparedObject &object : page.objects) {
                if (object.name == u"frxDBListName"_s) {
                    shown.firstNames << object.text;
                    break;
                }
            }
        }
        if (more)
            more(preview);
    });
    if (prepare)
        showReport(report, nullptr, prepare);
    else
        showReport(report, nullptr);
    // Without this reset a later showReport() would call a lambda whose captured variables are
    // gone, and runsModally() would never get its own event loop.
    ReportPreview::setTestHook(nullptr);
    return shown;
}

} // namespace

// Qt Test calls init() before each test function and each data row, so tests can change the rows,
// the template or the report's callbacks freely. The temporary directory, however, is shared by
// the whole run, so files placed in it need names that do not clash between tests.
class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void showsPreparedPages();
    void secondShowingHoldsItsOwnPages();
    void templateFaultIsShown();
    void runsModally();
    void navigation();
    void zoom();
    void find();
    void saveAndOpen();
    void exports();
    void spreadsheetAndPerRunExports();
    void failedWritesAreShown_data();
    void failedWritesAreShown();
    void readErrorIsShown();
    void printing();
    void progressCancel();
    void systemDialogsSpeakRussian_data();
    void systemDialogsSpeakRussian();

private:
    QTemporaryDir m_dir;
    // Declared before m_report because the report is given a pointer to it. Members are destroyed
    // in reverse order, so the source outlives the report.
    FakeReportSource m_source{Source, {u"Name"_s}};
    Report m_report;
};

void TestReportPreview::initTestCase()
{
    installFontSubstitutions();
    // A message box that no test expects must not wait for a click.
    qputenv("ORVENTA_NONINTERACTIVE", "1");
    QVERIFY(m_dir.isValid());
    // With this variable set, the directory stays after the run so the files can be looked at, and
    // its path is printed because the name is random.
    if (qEnvironmentVariableIsSet("ORVENTA_KEEP_TEST_FILES")) {
        m_dir.setAutoRemove(false);
        qInfo() << "test files in" << m_dir.path();
    }
}

void TestReportPreview::init()
{
    // The 40 rows make three pages: 1 to 15, 16 to 31 and 32 to 40. Most tests count on exactly
    // this split.
    m_source.setRows(rows(40));
    // Assigning a new Report drops the pages, template changes and callbacks left by the previous
    // test. It also drops the data source, which therefore has to be added again.
    m_report = Report(listTemplate());
    m_report.addDataSource(&m_source);
}

void TestReportPreview::showsPreparedPages()
{
    const Shown shown = show(m_report, [this](ReportPreview &preview) {
        QCOMPARE(preview.windowTitle(), u"Предварительный просмотр"_s);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(preview.zoom(), 1.0);
        QCOMPARE(child<QComboBox>(preview, u"zoomChooser"_s)->currentText(), u"100 %"_s);
        QCOMPARE(child<QListWidget>(preview, u"pageList"_s)->count(), 3);
        for (const char *name : {"printButton", "pageSetupButton", "openButton", "saveButton",
                                 "exportRtfButton", "exportPdfButton", "findButton"})
            QVERIFY2(child<QToolButton>(preview, name)->isEnabled(), name);
        if (qEnvironmentVariableIsSet("ORVENTA_KEEP_TEST_FILES")) {
            // The window leaves any maximized or full-screen state first, so that the size set
            // next is the one in the picture. The search puts a highlight into it.
            preview.setWindowState(Qt::WindowNoState);
            preview.resize(1280, 800);
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            preview.findNext(u"Преподаватель 7"_s);
            preview.grab().save(m_dir.filePath(u"preview.png"_s));
            preview.hide();
        }
    });
    QVERIFY(shown.called);
    QCOMPARE(shown.pageCount, 3);
    QCOMPARE(shown.firstNames,
             (QStringList{u"Преподаватель 1"_s, u"Преподаватель 16"_s, u"Преподаватель 32"_s}));
    // Rows count from 0, so 39 is the last of the 40: preparing has walked the source to its end.
    QCOMPARE(m_source.currentRow(), 39);
}

// A second request shows, prints and saves its own pages only, from its first page: never those
// of the request before it (another teacher's plan).
void TestReportPreview::secondShowingHoldsItsOwnPages()
{
    QCOMPARE(show(m_report).pageCount, 3);
    m_source.setRows(rows(2, u"Новый"_s));
    const QString saved = m_dir.filePath(u"second.pdf"_s);
    // -1 is no valid page, so the comparison with 0 further down also fails if the hook never ran.
    int current = -1;
    const Shown second = show(m_report, [&](ReportPreview &preview) {
        current = preview.currentPage();
        QCOMPARE(child<QListWidget>(preview, u"pageList"_s)->count(), 1);
        QVERIFY(preview.exportPdf(saved));
    });
    QCOMPARE(second.pageCount, 1);
    QCOMPARE(second.firstNames, QStringList{u"Новый 1"_s});
    QCOMPARE(current, 0);
    // One run, not two: showReport() replaces the runs of the previous request. Runs add up only
    // when one request calls prepare() several times, as in spreadsheetAndPerRunExports().
    QCOMPARE(m_report.runs().size(), 1);
    const PdfText pdf = readPdf(saved);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 1);
    QVERIFY(pdf.pages.first().contains(u"Новый 2"_s));
    QVERIFY(!pdf.pages.first().contains(u"Преподаватель"_s));

    // A cancelled request shows nothing and leaves none of the earlier pages behind.
    const Shown cancelled = show(m_report, {}, [](const ReportProgress &) { return false; });
    QVERIFY(!cancelled.called);
    QVERIFY(m_report.preparedPages().isEmpty());
}

void TestReportPreview::templateFaultIsShown()
{
    // The text names a field that no data source offers, so preparing fails before a preview
    // exists. The user gets one message that quotes the faulty expression, and no half-prepared
    // pages remain in the report.
    m_report.reportTemplate().band(u"MasterData1"_s)->texts.first().text = u"[Unknown]"_s;
    MessageRecorder messages;
    const Shown shown = show(m_report);
    QVERIFY(!shown.called);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
    QVERIFY(messages.last().text.contains(u"[Unknown]"_s));
    QVERIFY(m_report.preparedPages().isEmpty());
}

void TestReportPreview::runsModally()
{
    // Without the hook the preview runs its own event loop until it is closed.
    int pages = -1;
    bool modal = false;
    // Has to exist before showReport() is called, since that call does not return while the window
    // is open. The click on the close button is what ends the event loop and lets the test
    // continue.
    ModalRunner close([&](QWidget *window) {
        auto *preview = qobject_cast<ReportPreview *>(window);
        QVERIFY(preview);
        pages = preview->pageCount();
        modal = preview->isModal();
        child<QToolButton>(preview, u"closeButton"_s)->click();
    });
    QVERIFY(showReport(m_report, nullptr));
    QVERIFY(close.ran());
    QVERIFY(modal);
    QCOMPARE(pages, 3);
}

void TestReportPreview::navigation()
{
    show(m_report, [](ReportPreview &preview) {
        auto *first = child<QToolButton>(preview, u"firstPageButton"_s);
        auto *next = child<QToolButton>(preview, u"nextPageButton"_s);
        auto *last = child<QToolButton>(preview, u"lastPageButton"_s);
        auto *spin = child<QSpinBox>(preview, u"pageSpin"_s);
        auto *list = child<QListWidget>(preview, u"pageList"_s);
        // The preview counts pages from 0 and the spin box from 1, while list rows match the
        // preview: page index 1 is spin value 2 and list row 1. The buttons, the spin box and the
        // list can each change the page, and the others must follow.
        QVERIFY(!first->isEnabled());
        next->click();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(spin->value(), 2);
        QCOMPARE(list->currentRow(), 1);
        last->click();
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(!next->isEnabled());
        QVERIFY(!last->isEnabled());
        preview.nextPage(); // stays on the last page
        QCOMPARE(preview.currentPage(), 2);
        child<QToolButton>(preview, u"priorPageButton"_s)->click();
        QCOMPARE(preview.currentPage(), 1);
        first->click();
        QCOMPARE(preview.currentPage(), 0);
        // Here the spin box and then the list act as the input: value 3 leads to page index 2, and
        // row 1 leads back to index 1 with the spin box at 2.
        spin->setValue(3);
        QCOMPARE(preview.currentPage(), 2);
        list->setCurrentRow(1);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(spin->value(), 2);
    });
}

void TestReportPreview::zoom()
{
    show(m_report, [](ReportPreview &preview) {
        preview.resize(1000, 700);
        // The scroll area gets its real size only once the window is laid out on screen, and the
        // widths compared below depend on that.
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *view = child<QScrollArea>(preview, u"scrollArea"_s)->widget();
        const int width100 = view->width();
        child<QToolButton>(preview, u"zoomInButton"_s)->click();
        QCOMPARE(preview.zoom(), 1.25);
        QVERIFY(view->width() > width100);
        // Two steps down from 1.25 pass through 1.0 and end at 0.75.
        preview.zoomOut();
        preview.zoomOut();
        QCOMPARE(preview.zoom(), 0.75);
        QCOMPARE(child<QComboBox>(preview, u"zoomChooser"_s)->currentText(), u"75 %"_s);
        // Fitting to the width gives whatever factor suits the window, not one of the fixed steps,
        // so the check is on the result: the page view may not be wider than the viewport, and may
        // fall short of it by less than 60 pixels.
        child<QToolButton>(preview, u"pageWidthButton"_s)->click();
        const int viewport = child<QScrollArea>(preview, u"scrollArea"_s)->viewport()->width();
        QVERIFY2(view->width() <= viewport && view->width() > viewport - 60,
                 qPrintable(u"%1 in %2"_s.arg(view->width()).arg(viewport)));
        QVERIFY(child<QComboBox>(preview, u"zoomChooser"_s)->currentText().endsWith(u" %"_s));
        preview.hide();
    });
}

void TestReportPreview::find()
{
    show(m_report, [](ReportPreview &preview) {
        // The query starts with a small letter while the rows have a capital, so this also checks
        // that case is ignored. Row 20 lies on the second page, which holds 16 to 31.
        QVERIFY(preview.findNext(u"преподаватель 20"_s));
        QCOMPARE(preview.currentPage(), 1);
        const PreparedPage &page = preview.report().preparedPages().at(1);
        QRectF expected;
        for (const PreparedObject &object : page.objects) {
            if (object.text == u"Преподаватель 20"_s)
                expected = object.rect;
        }
        // A highlight is the rectangle of the matching object itself, in the page's own
        // coordinates. Only one object on this page contains the text, so there is exactly one.
        QCOMPARE(preview.highlights(), QList<QRectF>{expected});
        QCOMPARE(preview.statusText(), u"Найдено на странице 2"_s);

        // Further matches follow, across pages and round to the first page again.
        preview.setCurrentPage(0);
        QVERIFY(preview.findNext(u"Преподаватель 3"_s)); // 3, then 30 to 39 on pages 2 and 3
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(preview.findNext(u"Преподаватель 3"_s));
        QCOMPARE(preview.currentPage(), 1); // 30 and 31
        QVERIFY(preview.findNext(u"Преподаватель 3"_s));
        QVERIFY(preview.findNext(u"Преподаватель 3"_s));
        QCOMPARE(preview.currentPage(), 2); // 32
        // Eleven names contain the text: 3, then 30 and 31, then 32 to 39. Four calls have reached
        // 32 and these seven reach 39, so the next one has to wrap round to 3 on the first page.
        for (int i = 33; i <= 39; ++i)
            QVERIFY(preview.findNext(u"Преподаватель 3"_s));
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(preview.findNext(u"Преподаватель 3"_s));
        QCOMPARE(preview.currentPage(), 0);

        // A failed search must also remove the highlight left by the match before it.
        QVERIFY(!preview.findNext(u"Сидоров"_s));
        QCOMPARE(preview.statusText(), u"Текст не найден"_s);
        QVERIFY(preview.highlights().isEmpty());
    });
}

void TestReportPreview::saveAndOpen()
{
    const QString saved = m_dir.filePath(u"list.orp"_s);
    const QString garbage = m_dir.filePath(u"garbage.orp"_s);
    {
        // The inner block closes the file, which writes its buffer to disk before the preview
        // tries to open it.
        QFile out(garbage);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a report at all");
    }
    QVERIFY(show(m_report, [&](ReportPreview &preview) { QVERIFY(preview.saveTo(saved)); }).called);
    // A copy of the pages as they were saved, compared at the end with those that the other report
    // has read from the file.
    const PreparedPages original = m_report.preparedPages();

    // Opening replaces the report's pages with the file's.
    FakeReportSource otherSource(Source, {u"Name"_s}, rows(2, u"Другой"_s));
    Report other(listTemplate());
    other.addDataSource(&otherSource);
    show(other, [&](ReportPreview &preview) {
        QCOMPARE(preview.pageCount(), 1);
        QVERIFY(preview.openFrom(saved));
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(child<QListWidget>(preview, u"pageList"_s)->count(), 3);

        MessageRecorder messages;
        // A file that cannot be read as a report must leave the pages already open untouched. The
        // comparison with the original pages after the preview has closed confirms this for their
        // contents, not just their number.
        QVERIFY(!preview.openFrom(garbage));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QCOMPARE(messages.last().text,
                 u"Не удалось открыть отчет: Файл не является сохраненным отчетом"_s);
        QCOMPARE(preview.pageCount(), 3);
    });
    QCOMPARE(other.preparedPages(), original);
}

void TestReportPreview::exports()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed (make deps installs poppler-utils)");
    const QString pdf = m_dir.filePath(u"list.pdf"_s);
    const QString rtf = m_dir.filePath(u"list.rtf"_s);
    show(m_report, [&](ReportPreview &preview) {
        QVERIFY(preview.exportPdf(pdf));
        QVERIFY(preview.exportRtf(rtf));
        MessageRecorder messages;
        QVERIFY(!preview.exportPdf(m_dir.filePath(u"no/such/folder/x.pdf"_s)));
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().text.startsWith(u"Не удалось записать файл"_s));
    });
    const QString text = pdfText(pdf);
    // The column titles are printed once on each page, so counting them counts the pages.
    QCOMPARE(text.count(u"Фамилия Имя Отчество"_s), 3);
    QVERIFY(text.contains(u"Преподаватель 40"_s));
    QFile file(rtf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // RTF writes characters outside ASCII as decimal code units, each followed by a substitute for
    // readers without Unicode. 1055, 1088, 1077 and 1087 are П, р, е and п, and "?" is the
    // substitute.
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("{\\rtf1"));
    // "Преподаватель 40" as \u escapes.
    QVERIFY(data.contains("\\u1055?\\u1088?\\u1077?\\u1087?"));
}

// Excel is offered for a report that has a spreadsheet writer; a PDF per run for pages of more
// than one run, the page list then telling each page's run.
void TestReportPreview::spreadsheetAndPerRunExports()
{
    QString subject = u"Иванов И. И."_s;
    // The subject is captured by reference, so each run gets the title that is current while it is
    // prepared. That is how two runs of one report end up with different names below.
    m_report.setTitleSource([&subject]() -> QString { return u"План — "_s + subject; });
    // First the plain case, with one run and no spreadsheet writer: the Excel button is hidden,
    // the export itself refuses, and the page list shows page numbers without a run title.
    show(m_report, [&](ReportPreview &preview) {
        QVERIFY(child<QToolButton>(preview, u"exportXlsxButton"_s)->isHidden());
        QVERIFY(!child<QAction>(preview, u"exportPdfPerRunAction"_s)->isEnabled());
        QVERIFY(!preview.exportXlsx(m_dir.filePath(u"none.xlsx"_s)));
        QCOMPARE(child<QListWidget>(preview, u"pageList"_s)->item(0)->text(), u"Страница 1"_s);
    });

    QStringList sheetsWritten; // file names the writer was given
    // Stands in for a real writer. A path containing "/no/" fails with an error text, which the
    // preview must show unchanged; any other path is recorded with the number of runs, so
    // "book.xlsx:2" means that a single call received both runs.
    m_report.setSpreadsheetWriter([&](const Report &report, const QString &fileName,
                                      QString *error) {
        if (fileName.contains(u"/no/"_s)) {
            *error = u"Не удалось создать файл «%1»: нет такой папки"_s.arg(fileName);
            return false;
        }
        sheetsWritten << QFileInfo(fileName).fileName() + u":%1"_s.arg(report.runs().size());
        return true;
    });
    const QString folder = m_dir.filePath(u"runs"_s);
    QVERIFY(QDir().mkpath(folder));
    // The file names are made from the run titles plus ".pdf", so they have to match what the
    // title source returns for each subject.
    const QString first = QDir(folder).filePath(u"План — Иванов И. И.pdf"_s);
    const QString second = QDir(folder).filePath(u"План — Петров П. П.pdf"_s);
    {
        QFile earlier(second);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // One request of two runs, as "Все преподаватели" prepares them.
    const PrepareRuns twoRuns = [&](const ReportProgress &progress) {
        subject = u"Иванов И. И."_s;
        m_source.setRows(rows(40));
        if (!m_report.prepare(progress))
            return false;
        subject = u"Петров П. П."_s;
        m_source.setRows(rows(2, u"Новый"_s));
        return m_report.prepare(progress);
    };
    show(
            m_report,
            [&](ReportPreview &preview) {
                QToolButton *excel = child<QToolButton>(preview, u"exportXlsxButton"_s);
                QVERIFY(!excel->isHidden());
                QVERIFY(excel->isEnabled());
                QCOMPARE(excel->text(), u"Экспорт в Excel"_s);
                QVERIFY(preview.exportXlsx(m_dir.filePath(u"book.xlsx"_s)));
                QCOMPARE(sheetsWritten, QStringList{u"book.xlsx:2"_s});
                MessageRecorder failure;
                QVERIFY(!preview.exportXlsx(m_dir.filePath(u"no/book.xlsx"_s)));
                QCOMPARE(failure.texts(),
                         QStringList{u"Не удалось создать файл «%1»: нет такой папки"_s.arg(
                                 m_dir.filePath(u"no/book.xlsx"_s))});

                // Pages 1 to 3 are the first run's, page 4 the second's.
                QListWidget *list = child<QListWidget>(preview, u"pageList"_s);
                QCOMPARE(list->count(), 4);
                // The first number counts through the whole preview, the ones in brackets within
                // the run: the third page is 3 of 3 of the first run, and the fourth is 1 of 1 of
                // the second.
                QCOMPARE(list->item(2)->text(), u"Страница 3 (3 из 3)\nПлан — Иванов И. И."_s);
                QCOMPARE(list->item(3)->text(), u"Страница 4 (1 из 1)\nПлан — Петров П. П."_s);
                preview.setWindowState(Qt::WindowNoState);
                preview.resize(1280, 800);
                preview.setCurrentPage(3);
                saveRendering(preview, u"preview-runs"_s);

                QVERIFY(child<QAction>(preview, u"exportPdfPerRunAction"_s)->isEnabled());
                // A file of that name is there: replaced only when the user agrees.
                MessageRecorder declined({false});
                QVERIFY(!preview.exportPdfPerRun(folder));
                QCOMPARE(declined.count(), 1);
                QCOMPARE(declined.last().kind, Messages::Kind::Confirmation);
                QVERIFY(declined.last().text.contains(u"План — Петров П. П.pdf"_s));
                // The first run's file was not in the way of anything, yet it was not written
                // either: the question comes before any writing, so declining leaves the folder as
                // it was.
                QVERIFY(!QFileInfo::exists(first));
                MessageRecorder agreed({true});
                QVERIFY(preview.exportPdfPerRun(folder));
                QCOMPARE(agreed.count(), 1);
                QCOMPARE(preview.statusText(),
                         u"Экспортировано файлов PDF: 2, в папку %1"_s.arg(folder));
            },
            twoRuns);
    // Three column titles and no "Новый" mean that the first file holds the three pages of its own
    // run only; the second file is checked the other way round.
    const QString firstText = pdfText(first);
    QCOMPARE(firstText.count(u"Фамилия Имя Отчество"_s), 3);
    QVERIFY(!firstText.contains(u"Новый"_s));
    const QString secondText = pdfText(second);
    QVERIFY(secondText.contains(u"Новый 2"_s));
    QVERIFY(!secondText.contains(u"Преподаватель"_s));
}

void TestReportPreview::failedWritesAreShown_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message"); // %1: the file

    QTest::newRow("saved report")
            << u"save"_s
            << u"Не удалось сохранить отчет в файл «%1»: файл больше допустимого размера"_s;
    QTest::newRow("pdf") << u"pdf"_s
                         << u"Не удалось записать файл «%1»: файл больше допустимого размера"_s;
    QTest::newRow("rtf") << u"rtf"_s
                         << u"Не удалось записать файл «%1»: файл больше допустимого размера"_s;
}

// A write that the system stops short of the file's end (here its size limit, as a full disk
// does): the preview says so and why, and the earlier file stays as it was.
void TestReportPreview::failedWritesAreShown()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The action selects the writer and also serves as the file's suffix, as in "report.pdf".
    const QString file = dir.filePath(u"report."_s + action);
    show(m_report, [&](ReportPreview &preview) {
        const auto write = [&] {
            if (action == u"save")
                return preview.saveTo(file);
            return action == u"pdf" ? preview.exportPdf(file) : preview.exportRtf(file);
        };
        // The first write goes through unhindered, only to learn how large the finished file is.
        // It is then replaced by a short text that can be recognised afterwards.
        QVERIFY(write());
        const qint64 size = QFileInfo(file).size();
        {
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        MessageRecorder messages;
        {
            // One byte less than needed, so nearly all the data fits and the failure comes as late
            // as possible. The inner block keeps the limit to this single write.
            const FileSizeLimit limit(size - 1);
            QVERIFY(!write());
        }
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QCOMPARE(messages.last().text, message.arg(file));
    });
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // Only the report file may be in the folder, hidden entries included, so a failed write must
    // not leave a temporary file behind. This works because the test has a directory of its own.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(file).fileName()});
}

// A disk that fails to read is not a damaged report (reading /proc/self/mem at 0 fails with EIO).
void TestReportPreview::readErrorIsShown()
{
    show(m_report, [&](ReportPreview &preview) {
        MessageRecorder messages;
        // The message must carry the system's reason for the failed read, not the text that
        // saveAndOpen() expects for a file that is no report.
        QVERIFY(!preview.openFrom(u"/proc/self/mem"_s));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text,
                 u"Не удалось открыть отчет: Ошибка чтения файла «/proc/self/mem»: ошибка "
                 "ввода-вывода: диск неисправен или отключён"_s);
        QCOMPARE(preview.pageCount(), 3);
    });
}

void TestReportPreview::printing()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed (make deps installs poppler-utils)");
    const QString file = m_dir.filePath(u"printed.pdf"_s);
    show(m_report, [&](ReportPreview &preview) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Both page numbers count from 0 and the last one is included, so this prints the second
        // and third pages, rows 16 to 40.
        QVERIFY(preview.printTo(printer, 1, 2));
    });
    const QString text = pdfText(file);
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    QCOMPARE(text.count(u'\f'), 2);
    QVERIFY(!text.contains(u"Список преподавателей"_s)); // page 1 was not asked for
    QVERIFY(text.contains(u"Преподаватель 16"_s));
    QVERIFY(text.contains(u"Преподаватель 40"_s));
}

void TestReportPreview::progressCancel()
{
    QWidget owner;
    ReportProgressDialog progress(u"Формирование отчета"_s, &owner);
    const ReportProgress callback = progress.callback();
    // The arguments are the work done and the total, and the result says whether to go on. After
    // cancel() the callback returns false, which tells the preparation to stop.
    QVERIFY(callback(0, 100));
    QVERIFY(callback(50, 100));
    auto *dialog = owner.findChild<QProgressDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), u"Формирование отчета"_s);
    dialog->cancel();
    QVERIFY(!callback(51, 100));
    QVERIFY(progress.wasCanceled());
}

void TestReportPreview::systemDialogsSpeakRussian_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("texts"); // buttons of the dialog, without their "&"
    // Each list names buttons that must be present; the dialog may have others. The test also
    // checks that no button reads "Cancel", "Print", "Open" or "Save".
    QTest::newRow("print") << u"printButton"_s << QStringList{u"Печать"_s, u"Отмена"_s};
    QTest::newRow("page setup") << u"pageSetupButton"_s << QStringList{u"Отмена"_s};
    QTest::newRow("open a saved report")
            << u"openButton"_s << QStringList{u"Открыть"_s, u"Отмена"_s};
    QTest::newRow("export to PDF")
            << u"exportPdfButton"_s << QStringList{u"Сохранить"_s, u"Отмена"_s};
}

// Qt's own dialogs, opened from the preview's buttons, in Russian once the program has loaded
// Qt's Russian translation.
void TestReportPreview::systemDialogsSpeakRussian()
{
    QFETCH(QString, button);
    QFETCH(QStringList, texts);
    QVERIFY2(installQtTranslations(*qApp),
             "qtbase_ru.qm is missing (make deps installs "
             "qt6-translations-l10n)");
    SettingsSandbox sandbox;
    QStringList shown;
    show(m_report, [&](ReportPreview &preview) {
        // Set up before the click, because the click does not return while the dialog is open.
        // Closing the dialog at the end of the lambda lets the test continue.
        ModalRunner look([&](QWidget *dialog) {
            // Hidden buttons and those with only an icon are skipped. The "&" that marks a
            // shortcut letter is removed from the copy that text() returns, so the dialog itself
            // does not change.
            for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->isVisible() && !b->text().isEmpty())
                    shown << b->text().remove(u'&');
            saveRendering(*dialog, u"dialog-"_s + button);
            dialog->close();
        });
        QTest::mouseClick(child(preview, button), Qt::LeftButton);
        QVERIFY(look.ran());
    });
    for (const QString &text : texts)
        QVERIFY2(shown.contains(text), qPrintable(shown.join(u", "_s)));
    // Whole button texts are compared, so a longer text that merely contains one of these words
    // would not count.
    for (const QString &english : {u"Cancel"_s, u"Print"_s, u"Open"_s, u"Save"_s})
        QVERIFY2(!shown.contains(english), qPrintable(shown.join(u", "_s)));
}

// Creates the QApplication that the widgets need and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
