#include "MainWindowFixture.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/MainWindow.h"
#include "common/Fonts.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"
#include "reports/ReportPreview.h"
#include "teachers/LoadChartWindow.h"

#include "ReportReadBack.h"
#include "XlsxReadBack.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the preview was handed each time a report was shown.
struct Showing
{
    QString report;
    PreparedPages pages;
};

// A group of the first specialty with rows of its own, a teacher without rows, and a second
// year with a row of the first group's first semester.
const QString MoreRows
        = u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
          " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
          " VALUES (3, 1, 2, 3, 3, 20, 10, 0, 30, 'Зачет', 0, 'Очная', 1);"
          "INSERT INTO Prepods (ID_prepoda, FIO, Doljnost, ID_kafedri)"
          " VALUES (4, 'Яковлева Мария Олеговна', 'Ассистент', 2);"
          "INSERT INTO AcademicYears VALUES (2, '2027/2028', '2027-09-01');"
          "INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
          " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
          " VALUES (1, 1, 1, 2, 1, 50, 0, 0, 0, 'Зачет', 0, 'Очная', 2)"_s;

// The main window on its Reports page over the reference data, with the curriculum window (whose
// choosers follow the current Uch_plan row), previews caught by the preview's test seam and
// message boxes answered.
struct Fixture : MainWindowFixture
{
    Fixture() : MainWindowFixture(MoreRows)
    {
        ReportPreview::setTestHook([this](ReportPreview &preview) {
            shown << Showing{preview.report().name(), preview.report().preparedPages()};
        });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the main window is not shown");
        QTest::mouseClick(child(*window, "reportsTab"), Qt::LeftButton);
    }
    ~Fixture()
    {
        ReportPreview::setTestHook(nullptr);
        destroyWindows(); // while the messages are still answered
    }

    QComboBox *semester() const { return child<QComboBox>(*window, "semesterChooser"); }
    LookupComboBox *specialty() const { return child<LookupComboBox>(*window, "specialtyChooser"); }
    LookupComboBox *group() const { return child<LookupComboBox>(*window, "groupChooser"); }
    LookupComboBox *teacher() const { return child<LookupComboBox>(*window, "teacherChooser"); }
    void clickSemesterPlan() const
    {
        QTest::mouseClick(child<QPushButton>(*window, "semesterPlanButton"), Qt::LeftButton);
    }
    void clickIndividualPlan() const
    {
        QTest::mouseClick(child<QPushButton>(*window, "individualPlanButton"), Qt::LeftButton);
    }

    QList<Showing> shown;
    MessageRecorder messages;
};

// The texts of a cell over all pages.
QStringList texts(const PreparedPages &pages, const QString &cell)
{
    QStringList out;
    for (const PreparedPage &page : pages) {
        for (const PreparedObject &object : page.objects) {
            if (object.name == cell)
                out << object.text;
        }
    }
    return out;
}

const QString Missing = u"Необходимо выбрать Семестр, Специальность и Группу"_s;
const QString NotFound = u"Данные соответствующие запросу не найдены"_s;

} // namespace

// The two report requests of the main window's Reports page: the checks and their messages, the
// reopened curriculum rows and the report shown.
class TestReportRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void semesterPlanChecks_data();
    void semesterPlanChecks();
    void semesterPlanShowsTheGroupsRows();
    void groupStaysChosenUnderAnotherSpecialty();
    void individualPlanNeedsATeacher();
    void individualPlanShowsTheTeachersRows();
    void nothingFound_data();
    void nothingFound();
    void teacherSearchedAwayStillReported();
    void secondRequestShowsItsOwnPages();
    void databaseErrorStopsTheRequest();
    void filesProposedUnderTheTitleInTheLastFolder_data();
    void filesProposedUnderTheTitleInTheLastFolder();
    void everyTeachersPlanAtOnce();
    void everyTeachersPlanWithoutRows();
    void loadMenu_data();
    void loadMenu();
    void loadChartOfTheTeachersDepartment();
};

void TestReportRequests::semesterPlanChecks_data()
{
    QTest::addColumn<QString>("semester");
    QTest::addColumn<QString>("specialty");
    QTest::addColumn<QString>("group");

    QTest::newRow("nothing chosen") << QString() << QString() << QString();
    QTest::newRow("semester only") << u"1"_s << QString() << QString();
    QTest::newRow("no specialty, although the group decides") << u"1"_s << QString() << u"ИС-21"_s;
    QTest::newRow("no group") << u"1"_s << u"Информационные системы"_s << QString();
    QTest::newRow("no semester") << QString() << u"Информационные системы"_s << u"ИС-21"_s;
}

// Any of the three missing gives the one warning, owned by the main window; Uch_plan keeps its
// query and rows, and no report is shown.
void TestReportRequests::semesterPlanChecks()
{
    QFETCH(QString, semester);
    QFETCH(QString, specialty);
    QFETCH(QString, group);
    Fixture f;
    if (!semester.isEmpty())
        QVERIFY(pickFromList(f.semester(), semester));
    if (!specialty.isEmpty())
        QVERIFY(pickFromList(f.specialty(), specialty));
    if (!group.isEmpty())
        QVERIFY(pickFromList(f.group(), group));
    const QStringList sql = f.module->curriculum.dataset->sql();
    const int rows = f.module->curriculum.dataset->recordCount();

    f.clickSemesterPlan();
    QCOMPARE(f.messages.texts(), QStringList{Missing});
    QCOMPARE(f.messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(f.messages.last().owner, f.window.get());
    QCOMPARE(f.module->curriculum.dataset->sql(), sql);
    QCOMPARE(f.module->curriculum.dataset->recordCount(), rows);
    QVERIFY(f.shown.isEmpty());
}

// Uch_plan is reopened on the group's rows of the semester, the semester plan is shown with them,
// and Uch_plan stays on that query with its cursor on the last row.
void TestReportRequests::semesterPlanShowsTheGroupsRows()
{
    Fixture f;
    QVERIFY(pickFromList(f.semester(), u"1"_s));
    QVERIFY(pickFromList(f.specialty(), u"Информационные системы"_s));
    QVERIFY(pickFromList(f.group(), u"ИС-21"_s));
    f.clickSemesterPlan();

    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.first().report, u"frxUch_plan_sem"_s);
    const PreparedPages &pages = f.shown.first().pages;
    QCOMPARE(pages.size(), 1);
    QCOMPARE(texts(pages, u"frxDBUch_planGrupa"_s), QStringList{u"ИС-21"_s});
    QCOMPARE(texts(pages, u"frxDBUch_planSemestr"_s),
             QStringList{u"1 семестр на 2026/2027 учебный год"_s});
    QCOMPARE(texts(pages, u"frxDBUch_planDiscip"_s),
             (QStringList{u"Базы данных"_s, u"Программирование"_s}));

    Dataset *plan = f.module->curriculum.dataset;
    QCOMPARE(
            plan->sql(),
            (QStringList{
                    u"SELECT *"_s, u"FROM Uch_plan"_s,
                    u"WHERE +ID_year = :ID_year AND Semestr = :Semestr AND (ID_grupi = :ID_grupi "
                    u"OR "
                    "ID IN (SELECT ID_plan FROM Uch_plan_grups WHERE ID_grupi = :Stream_group))"_s}));
    QCOMPARE(plan->recordCount(), 2);
    QCOMPARE(plan->recNo(), 1);
}

// A group chosen under one specialty stays chosen when another specialty is picked; the request
// reports that group, titled with the specialty stored with its rows.
void TestReportRequests::groupStaysChosenUnderAnotherSpecialty()
{
    Fixture f;
    QVERIFY(pickFromList(f.semester(), u"3"_s));
    QVERIFY(pickFromList(f.specialty(), u"Информационные системы"_s));
    QVERIFY(pickFromList(f.group(), u"ИС-22"_s));
    QVERIFY(pickFromList(f.specialty(), u"Экономика"_s));
    QCOMPARE(f.group()->text(), u"ИС-22"_s);
    QCOMPARE(f.group()->keyValue().toInt(), 2);

    f.clickSemesterPlan();
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.shown.size(), 1);
    const PreparedPages &pages = f.shown.first().pages;
    QCOMPARE(texts(pages, u"frxDBUch_planGrupa"_s), QStringList{u"ИС-22"_s});
    QCOMPARE(texts(pages, u"frxDBUch_planSpec"_s), QStringList{u"Информационные системы"_s});
    QCOMPARE(texts(pages, u"frxDBUch_planDiscip"_s), QStringList{u"Микроэкономика"_s});
}

void TestReportRequests::individualPlanNeedsATeacher()
{
    Fixture f;
    // The semester box's choices play no part here.
    QVERIFY(pickFromList(f.semester(), u"1"_s));
    QVERIFY(pickFromList(f.group(), u"ИС-21"_s));
    const QStringList sql = f.module->curriculum.dataset->sql();
    f.clickIndividualPlan();
    QCOMPARE(f.messages.texts(), QStringList{u"Необходимо выбрать Преподавателя"_s});
    QCOMPARE(f.messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(f.messages.last().owner, f.window.get());
    QCOMPARE(f.module->curriculum.dataset->sql(), sql);
    QVERIFY(f.shown.isEmpty());
}

void TestReportRequests::individualPlanShowsTheTeachersRows()
{
    Fixture f;
    QVERIFY(pickFromList(f.teacher(), u"Иванов Иван Иванович"_s));
    f.clickIndividualPlan();

    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.first().report, u"frxIndivid_plan"_s);
    const PreparedPages &pages = f.shown.first().pages;
    QCOMPARE(texts(pages, u"frxDBUch_planSemestr"_s), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(texts(pages, u"frxDBPrepodsDoljnost"_s), (QStringList{u"Доцент"_s, u"Доцент"_s}));
    QCOMPARE(texts(pages, u"Memo23"_s), QStringList{u"108"_s});
    QCOMPARE(texts(pages, u"Memo15"_s), QStringList{u"Директор НОРВИЛ ____________"_s});
    QCOMPARE(f.module->curriculum.dataset->sql(),
             (QStringList{u"SELECT *"_s, u"FROM Uch_plan"_s,
                          u"WHERE +ID_year = :ID_year AND ID_prepoda = :ID_prepoda"_s}));
}

void TestReportRequests::nothingFound_data()
{
    QTest::addColumn<bool>("semesterPlan");
    QTest::addColumn<QString>("choice");

    QTest::newRow("a semester without rows for the group") << true << u"5"_s;
    QTest::newRow("a teacher without rows") << false << u"Яковлева Мария Олеговна"_s;
}

// Nothing found: the information message, no preview, and Uch_plan left holding no rows.
void TestReportRequests::nothingFound()
{
    QFETCH(bool, semesterPlan);
    QFETCH(QString, choice);
    Fixture f;
    if (semesterPlan) {
        QVERIFY(pickFromList(f.semester(), choice));
        QVERIFY(pickFromList(f.specialty(), u"Информационные системы"_s));
        QVERIFY(pickFromList(f.group(), u"ИС-21"_s));
        f.clickSemesterPlan();
    } else {
        QVERIFY(pickFromList(f.teacher(), choice));
        f.clickIndividualPlan();
    }
    QCOMPARE(f.messages.texts(), QStringList{NotFound});
    QCOMPARE(f.messages.last().kind, Messages::Kind::Information);
    QCOMPARE(f.messages.last().owner, f.window.get());
    QVERIFY(f.shown.isEmpty());
    QVERIFY(f.module->curriculum.dataset->isActive());
    QCOMPARE(f.module->curriculum.dataset->recordCount(), 0);
}

// A name search after the choice leaves the teacher out of Prepods: the chooser, which lists the
// choosers' own teachers, still shows the teacher, and the plan is that teacher's, titled with the
// teacher's own department and position.
void TestReportRequests::teacherSearchedAwayStillReported()
{
    Fixture f;
    QVERIFY(pickFromList(f.teacher(), u"Иванов Иван Иванович"_s));
    Dataset *teachers = f.module->teachers.dataset;
    teachers->close();
    teachers->setSql({u"SELECT *"_s, u"FROM Prepods"_s, u"WHERE FIO LIKE :FIO"_s});
    teachers->setParamValue(u"FIO"_s, u"сид%"_s);
    teachers->open();
    QCOMPARE(teachers->recordCount(), 1);
    QCOMPARE(f.teacher()->text(), u"Иванов Иван Иванович"_s);
    QVERIFY(f.teacher()->isChosen());

    f.clickIndividualPlan();
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.shown.size(), 1);
    const PreparedPages &pages = f.shown.first().pages;
    QCOMPARE(texts(pages, u"frxDBPrepodsKafedra"_s),
             QStringList{u"Индивидуальный план преподавателя кафедры "
                         "информационных систем и технологий на 2026/2027 учебный год"_s});
    QCOMPARE(texts(pages, u"frxDBPrepodsDoljnost"_s), (QStringList{u"Доцент"_s, u"Доцент"_s}));
    QCOMPARE(texts(pages, u"frxDBUch_planPrepod"_s),
             (QStringList{u" Иванов Иван Иванович"_s, u" Иванов Иван Иванович"_s}));
}

// Each request shows its own pages only, from the first: after one teacher's plan, the next
// teacher's preview and the PDF saved from it hold that teacher's plan alone; after a year's
// semester plan, the next year's shows that year.
void TestReportRequests::secondRequestShowsItsOwnPages()
{
    Fixture f;
    QTemporaryDir folder;
    QList<int> currentPages;
    QStringList pdfs;
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        f.shown << Showing{preview.report().name(), preview.report().preparedPages()};
        currentPages << preview.currentPage();
        pdfs << folder.filePath(u"%1.pdf"_s.arg(pdfs.size() + 1));
        QVERIFY(preview.exportPdf(pdfs.last()));
    });
    QVERIFY(pickFromList(f.teacher(), u"Иванов Иван Иванович"_s));
    f.clickIndividualPlan();
    QVERIFY(pickFromList(f.teacher(), u"Сидоров Пётр Алексеевич"_s));
    f.clickIndividualPlan();
    QVERIFY(pickFromList(f.semester(), u"1"_s));
    QVERIFY(pickFromList(f.specialty(), u"Информационные системы"_s));
    QVERIFY(pickFromList(f.group(), u"ИС-21"_s));
    f.clickSemesterPlan();
    QVERIFY(pickFromList(child<QComboBox>(*f.window, "reportYearChooser"), u"2027/2028"_s));
    f.clickSemesterPlan();
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.shown.size(), 4);
    QCOMPARE(currentPages, (QList<int>{0, 0, 0, 0}));

    const PreparedPages &second = f.shown.at(1).pages;
    QCOMPARE(second.size(), 1);
    QCOMPARE(texts(second, u"frxDBUch_planPrepod1"_s),
             QStringList{u"Сидоров Пётр Алексеевич Итог"_s});
    const PdfText secondPdf = readPdf(pdfs.at(1));
    QVERIFY2(secondPdf.error.isEmpty(), qPrintable(secondPdf.error));
    QCOMPARE(secondPdf.pages.size(), 1);
    const QString secondText = secondPdf.pages.join(u'\n');
    QVERIFY(secondText.contains(u"Сидоров Пётр Алексеевич"_s));
    QVERIFY(!secondText.contains(u"Иванов"_s));
    QCOMPARE(secondText.count(u"Индивидуальный план преподавателя кафедры"_s), 1);

    QCOMPARE(texts(f.shown.at(2).pages, u"frxDBUch_planSemestr"_s),
             QStringList{u"1 семестр на 2026/2027 учебный год"_s});
    const PreparedPages &nextYear = f.shown.at(3).pages;
    QCOMPARE(nextYear.size(), 1);
    QCOMPARE(texts(nextYear, u"frxDBUch_planSemestr"_s),
             QStringList{u"1 семестр на 2027/2028 учебный год"_s});
    const PdfText nextYearPdf = readPdf(pdfs.at(3));
    QVERIFY2(nextYearPdf.error.isEmpty(), qPrintable(nextYearPdf.error));
    QCOMPARE(nextYearPdf.pages.size(), 1);
    QVERIFY(nextYearPdf.pages.first().contains(u"2027/2028"_s));
    QVERIFY(!nextYearPdf.pages.first().contains(u"2026/2027"_s));
}

// A failure of the reopen reaches the user as the platform's error box; the handler stops.
void TestReportRequests::databaseErrorStopsTheRequest()
{
    Fixture f;
    QVERIFY(pickFromList(f.teacher(), u"Иванов Иван Иванович"_s));
    f.db.exec(u"ALTER TABLE Uch_plan RENAME TO Uch_plan_old"_s);
    f.clickIndividualPlan();
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.last().kind, Messages::Kind::PlatformError);
    QVERIFY(f.shown.isEmpty());
}

void TestReportRequests::filesProposedUnderTheTitleInTheLastFolder_data()
{
    QTest::addColumn<bool>("semesterPlan");
    QTest::addColumn<QString>("name"); // without the suffix
    QTest::newRow("semester plan") << true << u"Семестровый план — ИС-21, семестр 1, 2026-2027"_s;
    QTest::newRow("individual plan") << false << u"Индивидуальный план — Иванов И. И., 2026-2027"_s;
}

// The save dialogs of the preview propose the report's title with their suffix, first in the
// user's documents, then in the folder used last: after a PDF export there, the RTF export and
// the saved report are proposed in it too.
void TestReportRequests::filesProposedUnderTheTitleInTheLastFolder()
{
    QFETCH(bool, semesterPlan);
    QFETCH(QString, name);
    Fixture f;
    QTemporaryDir folder;
    const QString exported = folder.filePath(name + u".pdf"_s);
    QStringList proposals; // folder/name of each dialog, in order
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        const auto answer = [&](const char *button, bool save) {
            ModalRunner dialog([&](QWidget *modal) {
                auto *fileDialog = qobject_cast<QFileDialog *>(modal);
                QVERIFY(fileDialog);
                auto *edit = child<QLineEdit>(fileDialog, "fileNameEdit");
                proposals << fileDialog->directory().absolutePath() + u'/' + edit->text();
                if (save) {
                    edit->setText(exported);
                    QTest::keyClick(edit, Qt::Key_Return);
                } else {
                    fileDialog->reject();
                }
            });
            QTest::mouseClick(child(preview, button), Qt::LeftButton);
            QVERIFY(dialog.ran());
        };
        answer("exportPdfButton", true);
        answer("exportRtfButton", false);
        answer("saveButton", false);
    });
    if (semesterPlan) {
        QVERIFY(pickFromList(f.semester(), u"1"_s));
        QVERIFY(pickFromList(f.specialty(), u"Информационные системы"_s));
        QVERIFY(pickFromList(f.group(), u"ИС-21"_s));
        f.clickSemesterPlan();
    } else {
        QVERIFY(pickFromList(f.teacher(), u"Иванов Иван Иванович"_s));
        f.clickIndividualPlan();
    }
    QVERIFY(f.messages.texts().isEmpty());
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        documents = QDir::homePath();
    const QString last = QDir(folder.path()).absolutePath();
    QCOMPARE(proposals,
             (QStringList{QDir(documents).absolutePath() + u'/' + name + u".pdf"_s,
                          last + u'/' + name + u".rtf"_s, last + u'/' + name + u".orp"_s}));
    QVERIFY(QFileInfo(exported).size() > 0);
    QCOMPARE(f.settings.lastReportFolder(), last);
}

// "Все преподаватели": the plan of every teacher with curriculum rows, by name, in one preview,
// each with its own title, rows and totals; saved as one PDF per teacher or one workbook.
void TestReportRequests::everyTeachersPlanAtOnce()
{
    Fixture f;
    QCOMPARE(items(f.teacher()).value(0), u"Все преподаватели"_s);
    QVERIFY(pickFromList(f.teacher(), u"Все преподаватели"_s));
    QVERIFY(f.settings.reportChoices().allTeachers);
    saveRendering(*f.window, u"reports-page-all-teachers"_s);

    QTemporaryDir folder;
    QList<ReportRun> runs;
    QStringList totals;
    QString proposed;
    XlsxBook book;
    ReportPreview::setTestHook([&](ReportPreview &preview) {
        const Report &report = preview.report();
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1280, 800);
        preview.show();
        preview.setCurrentPage(int(report.preparedPages().size()) - 1);
        preview.fitPageWidth();
        saveRendering(preview, u"preview-all-teachers"_s);
        preview.hide();
        runs = report.runs();
        for (const ReportRun &run : runs)
            totals << texts(report.runPages(run), u"frxDBUch_planPrepod1"_s);
        proposed = report.documentTitle();
        QVERIFY(preview.exportPdfPerRun(folder.path()));
        QVERIFY(preview.exportXlsx(folder.filePath(u"Индивидуальные планы.xlsx"_s)));
        book = readXlsx(folder.filePath(u"Индивидуальные планы.xlsx"_s));
    });
    f.clickIndividualPlan();
    QVERIFY(f.messages.texts().isEmpty());

    // Ivanov has two rows, Petrova one, Sidorov two; Yakovleva none.
    QCOMPARE(runs.size(), 3);
    QCOMPARE(totals,
             (QStringList{u"Иванов Иван Иванович Итог"_s, u"Петрова Анна Сергеевна Итог"_s,
                          u"Сидоров Пётр Алексеевич Итог"_s}));
    QCOMPARE(runs.at(0).title, u"Индивидуальный план — Иванов И. И., 2026/2027"_s);
    QCOMPARE(proposed, u"Индивидуальные планы, 2026/2027"_s);

    // One PDF per teacher, named by the teacher, each with that teacher's plan alone.
    const QStringList names{u"Индивидуальный план — Иванов И. И., 2026-2027.pdf"_s,
                            u"Индивидуальный план — Петрова А. С., 2026-2027.pdf"_s,
                            u"Индивидуальный план — Сидоров П. А., 2026-2027.pdf"_s};
    QStringList files = QDir(folder.path()).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name);
    QCOMPARE(files, names);
    const QStringList fullNames{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                                u"Сидоров Пётр Алексеевич"_s};
    for (int i = 0; i < 3; ++i) {
        const PdfText pdf = readPdf(folder.filePath(names.at(i)));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        const QString text = pdf.pages.join(u'\n');
        for (int k = 0; k < 3; ++k)
            QCOMPARE(text.contains(fullNames.at(k)), k == i);
        QCOMPARE(text.count(u"Индивидуальный план преподавателя кафедры"_s), 1);
    }

    // One workbook, a sheet per teacher.
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 3);
    QCOMPARE(book.sheet(2).value(u"name"_s).toString(), u"Сидоров П. А."_s);

    // Uch_plan is left on the last teacher's rows.
    Dataset *plan = f.module->curriculum.dataset;
    QCOMPARE(plan->recordCount(), 2);
    QCOMPARE(f.module->curriculum.teacherName->asString(), fullNames.last());
}

void TestReportRequests::everyTeachersPlanWithoutRows()
{
    Fixture f;
    f.db.exec(u"DELETE FROM Uch_plan"_s);
    QVERIFY(pickFromList(f.teacher(), u"Все преподаватели"_s));
    f.clickIndividualPlan();
    QCOMPARE(f.messages.texts(), QStringList{NotFound});
    QCOMPARE(f.messages.last().kind, Messages::Kind::Information);
    QVERIFY(f.shown.isEmpty());
}

void TestReportRequests::loadMenu_data()
{
    QTest::addColumn<QString>("teacher"); // empty: "Все преподаватели"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("text"); // printed on the pages

    QTest::newRow("a teacher's distributed load")
            << u"Иванов Иван Иванович"_s << u"distributedLoadAction"_s << u"frxRaspr_nagruzka"_s
            << 1 << u"Иванов Иван Иванович, Доцент, Кандидат наук"_s;
    QTest::newRow("every teacher's") << QString() << u"distributedLoadAction"_s
                                     << u"frxRaspr_nagruzka"_s << 3 << u"Сидоров Пётр Алексеевич"_s;
    QTest::newRow("the teacher's department")
            << u"Сидоров Пётр Алексеевич"_s << u"departmentLoadAction"_s << u"frxKafedra_nagruzka"_s
            << 1 << u"Распределение учебной нагрузки кафедры экономики на 2026/2027 учебный год"_s;
    QTest::newRow("every department")
            << QString() << u"departmentLoadAction"_s << u"frxKafedra_nagruzka"_s << 2
            << u"Итого по кафедре за год"_s;
}

// The load button's menu shows its report for the chosen teacher, or for everyone.
void TestReportRequests::loadMenu()
{
    QFETCH(QString, teacher);
    QFETCH(QString, action);
    QFETCH(QString, report);
    QFETCH(int, runs);
    QFETCH(QString, text);
    Fixture f;
    QVERIFY(pickFromList(f.teacher(), teacher.isEmpty() ? u"Все преподаватели"_s : teacher));
    child<QAction>(*f.window, action.toLatin1().constData())->trigger();
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.first().report, report);
    int titles = 0;
    QStringList printed;
    for (const PreparedPage &page : f.shown.first().pages)
        for (const PreparedObject &object : page.objects) {
            titles += object.name == u"TitleMemo" ? 1 : 0;
            printed << object.text;
        }
    QCOMPARE(titles, runs);
    QVERIFY2(printed.join(u'\n').contains(text), qPrintable(text));
}

// The chart of the chosen teacher's department, each teacher of it with rows or a rate; without
// a teacher chosen, the message and no window.
void TestReportRequests::loadChartOfTheTeachersDepartment()
{
    Fixture f;
    child<QAction>(*f.window, "loadChartAction")->trigger();
    QCOMPARE(f.messages.texts(), QStringList{u"Необходимо выбрать Преподавателя"_s});

    QVERIFY(pickFromList(f.teacher(), u"Петрова Анна Сергеевна"_s));
    QStringList names;
    ModalRunner look([&names](QWidget *modal) {
        QCOMPARE(modal->objectName(), u"loadChartWindow"_s);
        const auto *window = qobject_cast<LoadChartWindow *>(modal);
        QVERIFY(window);
        for (const LoadChart::Entry &entry : window->view()->chart().entries)
            names << entry.name;
        modal->close();
    });
    child<QAction>(*f.window, "loadChartAction")->trigger();
    QVERIFY(look.ran());
    QCOMPARE(names, (QStringList{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s}));
}

QTEST_MAIN(TestReportRequests)
#include "tst_report_requests.moc"
