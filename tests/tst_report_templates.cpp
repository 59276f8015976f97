#include "CliRun.h"
#include "ReportReadBack.h"
#include "TestDatabase.h"

#include "common/Fonts.h"
#include "data/datasets/Dataset.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/PlanQueries.h"
#include "reporting/IndividualPlans.h"
#include "reporting/ReportSet.h"
#include "reporting/ReportTitles.h"
#include "reporting/templates/IndividualPlanTemplate.h"
#include "reports/PagePainter.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/RtfExport.h"
#include "reports/TextLayout.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The four report templates prepared over a small database through the data module, checked by
// the content of the prepared pages: what prints on which page, the number forms, totals, the
// teacher the individual plan names, and the PDF and RTF made of the pages.
class TestReportTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cellsLieInsideTheirBandsAndPage_data();
    void cellsLieInsideTheirBandsAndPage();
    void tableColumnsLineUp_data();
    void tableColumnsLineUp();

    void semesterPlanRowsPerPage_data();
    void semesterPlanRowsPerPage();
    void semesterPlanTitleAndCells();
    void semesterPlanNamesItsGroup_data();
    void semesterPlanNamesItsGroup();
    void individualPlanRowsPerPage_data();
    void individualPlanRowsPerPage();
    void individualPlanNumberForms_data();
    void individualPlanNumberForms();
    void staffRates_data();
    void staffRates();
    void individualPlanNamesItsOwnTeacher_data();
    void individualPlanNamesItsOwnTeacher();
    void everyTeachersPlan_data();
    void everyTeachersPlan();
    void teachersListRowsPerPage_data();
    void teachersListRowsPerPage();
    void teachersListFollowsSearchAndSort();
    void teacherCardPrintsCurrentTeacher();
    void secondShowingKeepsEarlierPages_data();
    void secondShowingKeepsEarlierPages();
    void longTextsShowWhole_data();
    void longTextsShowWhole();
    void nothingIsCutOff_data();
    void nothingIsCutOff();
    void pdfShowsWholeTexts_data();
    void pdfShowsWholeTexts();
    void demoTextsKeepClearOfTheirCellsSides_data();
    void demoTextsKeepClearOfTheirCellsSides();
    void rtfShowsWholeTexts();

    void shortPersonNames_data();
    void shortPersonNames();
    void teacherReportTitles_data();
    void teacherReportTitles();
    void departmentInTheHeading_data();
    void departmentInTheHeading();
    void titlesNameTheSubject_data();
    void titlesNameTheSubject();

    void exportToPdf_data();
    void exportToPdf();
    void exportToRtf_data();
    void exportToRtf();
    void renderedPages_data();
    void renderedPages();
    void pdfAsPainted_data();
    void pdfAsPainted();
    void pagesMatchReference_data();
    void pagesMatchReference();
    void streamedPlansAsExportedWhole_data();
    void streamedPlansAsExportedWhole();

private:
    DataModule &module();
    // The four reports over module().
    ReportSet &reports();
    // Curriculum rows of one group and semester for one teacher: `count` rows whose disciplines
    // go round the three of the reference data, with the hours given.
    void addPlanRows(int count, int semester, int group, int teacher, int lectures = 10);
    void addTeachers(int count);
    // Prepares the report once, as the requests do, after opening Uch_plan on the rows of the
    // group and semester or of the teacher.
    const PreparedPages &prepareSemesterPlan(int semester, int group);
    const PreparedPages &prepareIndividualPlan(int teacher);
    Report *reportNamed(const QString &name);
    void prepareNamed(const QString &name);
    // Long texts where the reports print them, as full names and addresses are: teacher 4's
    // long name, address and issuing office; his curriculum rows in semester 5 of ИС-23 with
    // the long discipline, two of them with hours that make wide totals.
    void addLongTexts();
    // The report over them: the plans of that group and semester and of teacher 4, his card,
    // the list of all teachers.
    void prepareLong(const QString &name);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_module;
    std::unique_ptr<ReportSet> m_reports;
};

namespace {

const QString LongDiscipline
        = u"Проектирование и разработка распределённых информационных систем реального времени"_s;
const QString LongTeacher = u"Константинопольский-Преображенский Александр Владимирович"_s;
const QString LongDepartment = u"Кафедра информационных систем и технологий"_s;
const QString LongAddress = u"г. Энск, ул. Центральная, д. 115, корп. 2, кв. 229"_s;
const QString LongIssuer = u"Отделом УФМС России по Энской обл. в Центральном р-не г. Энска"_s;

// The texts of a cell, in the order its band instances were printed on the page.
QStringList texts(const PreparedPage &page, const QString &cell)
{
    QStringList out;
    for (const PreparedObject &object : page.objects) {
        if (object.kind == PreparedObject::Kind::Text && object.name == cell)
            out << object.text;
    }
    return out;
}

QStringList texts(const PreparedPages &pages, const QString &cell)
{
    QStringList out;
    for (const PreparedPage &page : pages)
        out += texts(page, cell);
    return out;
}

const PreparedObject *findObject(const PreparedPage &page, const QString &cell)
{
    for (const PreparedObject &object : page.objects) {
        if (object.name == cell)
            return &object;
    }
    return nullptr;
}

int bandCount(const PreparedPage &page, const QString &band)
{
    int count = 0;
    for (const PreparedBand &b : page.bands)
        count += b.name == band ? 1 : 0;
    return count;
}

QList<int> bandsPerPage(const PreparedPages &pages, const QString &band)
{
    QList<int> counts;
    for (const PreparedPage &page : pages)
        counts << bandCount(page, band);
    return counts;
}

const PreparedBand *lastBand(const PreparedPage &page, const QString &band)
{
    const PreparedBand *found = nullptr;
    for (const PreparedBand &b : page.bands) {
        if (b.name == band)
            found = &b;
    }
    return found;
}

QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

void TestReportTemplates::initTestCase()
{
    installFontSubstitutions();
}

void TestReportTemplates::init()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_db = std::make_unique<TestDatabase>();
    m_db->allowLongTexts();
    m_db->fillReferenceData();
    m_db->exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, '%1');"
               "INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec)"
               " VALUES (5, 'ИС-23', 20, 1);"
               "INSERT INTO Prepods (ID_prepoda, FIO, Doljnost, Uch_stepen, ID_kafedri)"
               " VALUES (4, '%2', 'Заведующий кафедрой', 'Доктор наук', 1);"_s.arg(LongDiscipline,
                                                                                   LongTeacher));
}

void TestReportTemplates::cleanup()
{
    m_reports.reset();
    m_module.reset();
    m_db.reset();
}

DataModule &TestReportTemplates::module()
{
    if (!m_module)
        m_module = m_db->openModule();
    return *m_module;
}

ReportSet &TestReportTemplates::reports()
{
    if (!m_reports)
        m_reports = std::make_unique<ReportSet>(module());
    return *m_reports;
}

void TestReportTemplates::addPlanRows(int count, int semester, int group, int teacher, int lectures)
{
    for (int i = 0; i < count; ++i) {
        m_db->exec(u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
                   " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch,"
                   " ID_year) VALUES (%1, 1, %2, %3, %4, %5, 8, 4, 20, 'Зачет', 0, 'Очная', 1)"_s
                           .arg(semester)
                           .arg(group)
                           .arg(i % 3 + 1)
                           .arg(teacher)
                           .arg(lectures));
    }
}

void TestReportTemplates::addTeachers(int count)
{
    for (int i = 0; i < count; ++i) {
        m_db->exec(u"INSERT INTO Prepods (FIO, Doljnost, Uch_stepen, ID_kafedri)"
                   " VALUES ('Преподаватель %1', 'Ассистент', 'Нет', 2)"_s.arg(i + 1, 3, 10,
                                                                               QChar(u'0')));
    }
}

const PreparedPages &TestReportTemplates::prepareSemesterPlan(int semester, int group)
{
    PlanQueries::openGroupSemester(module().curriculum.dataset, semester, group);
    reports().semesterPlan().prepare();
    return reports().semesterPlan().preparedPages();
}

const PreparedPages &TestReportTemplates::prepareIndividualPlan(int teacher)
{
    PlanQueries::openTeacher(module().curriculum.dataset, teacher);
    reports().individualPlan().prepare();
    return reports().individualPlan().preparedPages();
}

Report *TestReportTemplates::reportNamed(const QString &name)
{
    for (Report *report : {&reports().teacherCard(), &reports().teachersList(),
                           &reports().semesterPlan(), &reports().individualPlan()}) {
        if (report->name() == name)
            return report;
    }
    return nullptr;
}

// The four reports over the reference data, as their windows show them.
void TestReportTemplates::prepareNamed(const QString &name)
{
    if (name == u"frxUch_plan_sem")
        prepareSemesterPlan(1, 1);
    else if (name == u"frxIndivid_plan")
        prepareIndividualPlan(1);
    else
        reportNamed(name)->prepare();
}

void TestReportTemplates::addLongTexts()
{
    m_db->exec(
            u"UPDATE Prepods SET Dom_adress = '%1', Vidan = '%2' WHERE ID_prepoda = 4;"
            "INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
            " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year) VALUES"
            " (5, 1, 5, 4, 4, 36, 18, 18, 99999, 'Экзамен', 1, 'Очная', 1),"
            " (5, 1, 5, 1, 4, 99999, 18, 0, 99999, 'Зачет', 0, 'Заочная', 1),"
            " (5, 1, 5, 4, 4, 10, 0, 0, 0, 'Зачет', 0, 'Очная', 1)"_s.arg(LongAddress, LongIssuer));
}

void TestReportTemplates::prepareLong(const QString &name)
{
    if (name == u"frxUch_plan_sem") {
        prepareSemesterPlan(5, 5);
    } else if (name == u"frxIndivid_plan") {
        prepareIndividualPlan(4);
    } else {
        if (name == u"frxPrepod")
            QVERIFY(module().teachers.dataset->locate(u"ID_prepoda"_s, 4));
        reportNamed(name)->prepare();
    }
}

static void addReportColumn()
{
    QTest::addColumn<QString>("report");
    for (const char *name : {"frxPrepod", "frxPrepods", "frxUch_plan_sem", "frxIndivid_plan"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestReportTemplates::cellsLieInsideTheirBandsAndPage_data()
{
    addReportColumn();
}

// A cell sticking out of its band would overprint the next band; one past the printable area
// would be cut off on paper.
void TestReportTemplates::cellsLieInsideTheirBandsAndPage()
{
    QFETCH(QString, report);
    const ReportTemplate &t = reportNamed(report)->reportTemplate();
    const QSizeF printable = t.page.printableSize();
    constexpr double Tolerance = 0.01;
    const QRectF page(QPointF(0, 0), printable + QSizeF(Tolerance, Tolerance));
    for (const ReportBand &band : t.bands) {
        const QRectF bandRect(-Tolerance, -Tolerance, printable.width() + 2 * Tolerance,
                              band.height + 2 * Tolerance);
        for (const ReportText &text : band.texts)
            QVERIFY2(bandRect.contains(text.rect), qPrintable(band.name + u'/' + text.name));
    }
    for (const ReportText &text : t.pageTexts)
        QVERIFY2(page.contains(text.rect), qPrintable(text.name));
    for (const ReportLine &line : t.pageLines)
        QVERIFY2(page.contains(line.line.p1()) && page.contains(line.line.p2()),
                 qPrintable(line.name));

    // Every report prepares over the data module's sources without a template fault.
    prepareNamed(report);
    QVERIFY(!reportNamed(report)->preparedPages().isEmpty());
}

void TestReportTemplates::tableColumnsLineUp_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<double>("tableLeft");
    QTest::addColumn<double>("tableRight");

    QTest::newRow("frxUch_plan_sem")
            << u"frxUch_plan_sem"_s << QStringList{u"PageHeader1"_s, u"MasterData1"_s} << 10.0
            << 251.0;
    QTest::newRow("frxIndivid_plan")
            << u"frxIndivid_plan"_s << QStringList{u"PageHeader1"_s, u"MasterData1"_s, u"Footer1"_s}
            << 0.0 << 277.0;
}

// The column titles, the row cells and the totals of a framed table share their edges, and the
// columns follow one another without a gap or an overlap across the table.
void TestReportTemplates::tableColumnsLineUp()
{
    QFETCH(QString, report);
    QFETCH(QStringList, bands);
    QFETCH(double, tableLeft);
    QFETCH(double, tableRight);
    const ReportTemplate &t = reportNamed(report)->reportTemplate();

    auto edgesOf = [](const ReportBand &band, double bottom) {
        // The cells that reach the band's bottom: the column titles of a heading's lowest storey.
        QList<std::pair<double, double>> edges;
        for (const ReportText &text : band.texts) {
            if (qAbs(text.rect.bottom() - bottom) < 0.01)
                edges << std::pair{text.rect.left(), text.rect.right()};
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    };
    const ReportBand *first = t.band(bands.first());
    QVERIFY(first);
    const auto columns = edgesOf(*first, first->height);
    QVERIFY(columns.size() > 5);
    QCOMPARE(columns.first().first, Reports::mm(tableLeft));
    QVERIFY(qAbs(columns.last().second - Reports::mm(tableRight)) < 0.01);
    for (qsizetype i = 1; i < columns.size(); ++i)
        QVERIFY2(qAbs(columns.at(i).first - columns.at(i - 1).second) < 0.01,
                 qPrintable(u"column %1"_s.arg(i + 1)));
    for (const QString &name : bands.mid(1)) {
        const ReportBand *band = t.band(name);
        QVERIFY(band);
        QCOMPARE(edgesOf(*band, band->height), columns);
        for (const ReportText &text : band->texts) {
            QCOMPARE(text.rect.top(), 0.0);
            QVERIFY(text.frame == FrameSides(FrameSide::AllSides));
        }
    }
}

void TestReportTemplates::semesterPlanRowsPerPage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("perPage");

    QTest::newRow("one row") << 1 << QList<int>{1};
    QTest::newRow("a full first page") << 13 << QList<int>{13};
    QTest::newRow("one more") << 14 << QList<int>{13, 1};
    QTest::newRow("a full second page") << 28 << QList<int>{13, 15};
    QTest::newRow("three pages") << 30 << QList<int>{13, 15, 2};
}

// The title on page 1 only; the column titles on every page; numbered rows, 13 on the first page
// and 15 on each later one; the data set left on its last row.
void TestReportTemplates::semesterPlanRowsPerPage()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, perPage);
    addPlanRows(rows, 3, 5, 2);
    const PreparedPages &pages = prepareSemesterPlan(3, 5);

    QCOMPARE(bandsPerPage(pages, u"MasterData1"_s), perPage);
    int line = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages.at(p);
        QCOMPARE(page.orientation, QPageLayout::Landscape);
        QCOMPARE(bandCount(page, u"ReportTitle1"_s), p == 0 ? 1 : 0);
        QCOMPARE(texts(page, u"Memo9"_s), QStringList{u"№"_s});
        QCOMPARE(texts(page, u"Memo10"_s), QStringList{u"ФИО\nпреподавателя"_s});
        QCOMPARE(texts(page, u"Line"_s), numbers(line + 1, line + perPage.at(p)));
        line += perPage.at(p);
        // Nothing runs into the bottom margin.
        for (const PreparedBand &band : page.bands)
            QVERIFY(band.rect.bottom() <= page.printableRect().bottom() + 0.01);
    }
    QCOMPARE(module().curriculum.dataset->recNo(), rows - 1);
}

// The title names the group, its specialty and the semester; the row cells print the fields'
// display texts, empty cells for empty values, and the whole lookup text.
void TestReportTemplates::semesterPlanTitleAndCells()
{
    m_db->exec(u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
               " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year) VALUES"
               " (4, 1, 2, 4, 4, 36, NULL, 0, 12, 'Экзамен', 1, 'Очная', 1),"
               " (4, 1, 2, 2, 1, 18, 18, 18, 40, 'Зачет', NULL, 'Заочная', 1)"_s);
    const PreparedPages &pages = prepareSemesterPlan(4, 2);
    QCOMPARE(pages.size(), 1);
    const PreparedPage &page = pages.first();

    const PreparedObject *grupa = findObject(page, u"frxDBUch_planGrupa"_s);
    QVERIFY(grupa);
    QCOMPARE(grupa->text, u"ИС-22"_s);
    QVERIFY(grupa->font.bold);
    QCOMPARE(texts(page, u"frxDBUch_planSpec"_s), QStringList{u"Информационные системы"_s});
    QCOMPARE(texts(page, u"frxDBUch_planSemestr"_s),
             QStringList{u"4 семестр на 2026/2027 учебный год"_s});

    QCOMPARE(texts(page, u"frxDBUch_planDiscip"_s),
             (QStringList{LongDiscipline, u"Программирование"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planLekcii"_s), (QStringList{u"36"_s, u"18"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planPraktika"_s), (QStringList{QString(), u"18"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planLab_rab"_s), (QStringList{u"0"_s, u"18"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planForma_kontr"_s), (QStringList{u"Экзамен"_s, u"Зачет"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planKurs_rab"_s), (QStringList{u"Да"_s, QString()}));
    QCOMPARE(texts(page, u"frxDBUch_planPrepod"_s),
             (QStringList{LongTeacher, u"Иванов Иван Иванович"_s}));
}

void TestReportTemplates::semesterPlanNamesItsGroup_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("specialty");
    QTest::addColumn<QStringList>("disciplines");
    QTest::newRow("the stream's first group")
            << 1 << u"ИС-21"_s << u"Информационные системы"_s
            << QStringList{u"Программирование"_s, u"Базы данных"_s};
    QTest::newRow("another group of the stream")
            << 2 << u"ИС-22"_s << u"Информационные системы"_s << QStringList{u"Программирование"_s};
    QTest::newRow("a group of another specialty")
            << 3 << u"ПИ-21"_s << u"Прикладная информатика"_s
            << QStringList{u"Программирование"_s, u"Микроэкономика"_s};
}

// A stream's row names its first group and that group's specialty; the plan of any group of the
// stream is headed by that group and its own specialty, on the pages, in the PDF and in the
// report's title.
void TestReportTemplates::semesterPlanNamesItsGroup()
{
    QFETCH(int, group);
    QFETCH(QString, groupName);
    QFETCH(QString, specialty);
    QFETCH(QStringList, disciplines);
    m_db->exec(u"INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
               " Lekcii, Forma_kontr, Forma_obuch, ID_year) VALUES"
               " (101, 5, 1, 1, 2, 1, 32, 'Экзамен', 'Очная', 1),"
               " (102, 5, 1, 1, 1, 1, 16, 'Зачет', 'Очная', 1),"
               " (103, 5, 2, 3, 3, 2, 16, 'Зачет', 'Очная', 1);"
               "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (101, 1), (101, 2),"
               " (101, 3), (102, 1), (103, 3)"_s);
    const PreparedPages &pages = prepareSemesterPlan(5, group);
    QCOMPARE(pages.size(), 1);
    const PreparedPage &page = pages.first();
    // The rows in the order the database returns them.
    QStringList printed = texts(page, u"frxDBUch_planDiscip"_s);
    printed.sort();
    disciplines.sort();
    QCOMPARE(printed, disciplines);
    QCOMPARE(texts(page, u"frxDBUch_planGrupa"_s), QStringList{groupName});
    QCOMPARE(texts(page, u"frxDBUch_planSpec"_s), QStringList{specialty});
    QCOMPARE(reports().semesterPlan().title(),
             u"Семестровый план — %1, семестр 5, 2026/2027"_s.arg(groupName));

    QTemporaryDir dir;
    const QString file = dir.filePath(u"plan.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, file, reports().semesterPlan().title(), &error),
             qPrintable(error));
    const PdfText pdf = readPdf(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 1);
    const QStringList lines = pdf.pages.first().split(u'\n');
    QCOMPARE(lines.value(0).trimmed(), groupName);
    QCOMPARE(lines.value(1).trimmed(), specialty);
}

void TestReportTemplates::individualPlanRowsPerPage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("teacher");
    QTest::addColumn<QList<int>>("perPage"); // empty: as the rows' heights give them
    QTest::addColumn<QList<int>>("totalsPerPage");

    // Teacher 5's name fits his cells; rows of 10 mm, the totals line too. Each signature keeps
    // its line beside it, so the page footer keeps its 6 mm: 14 rows on the first page, 15 on
    // the others.
    QTest::newRow("one row") << 1 << 5 << QList<int>{1} << QList<int>{1};
    QTest::newRow("the totals just fit") << 13 << 5 << QList<int>{13} << QList<int>{1};
    QTest::newRow("a full page, totals on the next")
            << 14 << 5 << QList<int>{14, 0} << QList<int>{0, 1};
    QTest::newRow("two pages") << 28 << 5 << QList<int>{14, 14} << QList<int>{0, 1};
    QTest::newRow("three pages") << 31 << 5 << QList<int>{14, 15, 2} << QList<int>{0, 0, 1};
    QTest::newRow("three full pages") << 43 << 5 << QList<int>{14, 15, 14} << QList<int>{0, 0, 1};
    // Teacher 4's name takes three lines in a row and more in the totals line: every row grows,
    // and so do the pages' counts.
    QTest::newRow("grown rows, one page") << 1 << 4 << QList<int>{} << QList<int>{};
    QTest::newRow("grown rows, two pages") << 14 << 4 << QList<int>{} << QList<int>{};
    QTest::newRow("grown rows, three pages") << 40 << 4 << QList<int>{} << QList<int>{};
}

// Rows per page follow from the bands' heights as they print: the page footer's height is kept
// free at the bottom of every page, the title takes its height on page 1, the heading on every
// page. The totals line follows the last row once, on a page of its own when it does not fit.
void TestReportTemplates::individualPlanRowsPerPage()
{
    QFETCH(int, rows);
    QFETCH(int, teacher);
    QFETCH(QList<int>, perPage);
    QFETCH(QList<int>, totalsPerPage);
    const ReportTemplate t = individualPlanTemplate();
    const double printable = t.page.printableSize().height();
    const double title = t.band(u"ReportTitle1"_s)->height;
    const double heading = t.band(u"PageHeader1"_s)->height;
    // At the template's heights a page holds 14 rows, later ones 15.
    const double templateBottom = printable - t.band(u"PageFooter1"_s)->height;
    QCOMPARE(int((templateBottom - title - heading + 0.01) / t.band(u"MasterData1"_s)->height), 14);
    QCOMPARE(int((templateBottom - heading + 0.01) / t.band(u"MasterData1"_s)->height), 15);

    m_db->exec(u"INSERT INTO Prepods (ID_prepoda, FIO, Doljnost, ID_kafedri)"
               " VALUES (5, 'Орлов Олег Олегович', 'Доцент', 1)"_s);
    addPlanRows(rows, 3, 5, teacher);
    const PreparedPages &pages = prepareIndividualPlan(teacher);
    const QStringList cutOff = cutOffTexts(pages);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'\n')));

    // The heights the bands print at: every row alike.
    const double row = lastBand(pages.first(), u"MasterData1"_s)->rect.height();
    const double totals = lastBand(pages.last(), u"Footer1"_s)->rect.height();
    const double footer = lastBand(pages.first(), u"PageFooter1"_s)->rect.height();
    QVERIFY(qAbs(footer - t.band(u"PageFooter1"_s)->height) < 0.01);
    QCOMPARE(row > t.band(u"MasterData1"_s)->height + 0.01, teacher == 4);
    QCOMPARE(totals > t.band(u"Footer1"_s)->height + 0.01, teacher == 4);
    const double bottom = printable - footer;
    if (perPage.isEmpty()) {
        perPage = {0};
        totalsPerPage = {0};
        double y = title + heading;
        auto place = [&](double height) {
            if (y + height > bottom + 0.01) {
                perPage << 0;
                totalsPerPage << 0;
                y = heading;
            }
            y += height;
        };
        for (int i = 0; i < rows; ++i) {
            place(row);
            ++perPage.last();
        }
        place(totals);
        totalsPerPage.last() = 1;
    }

    QCOMPARE(bandsPerPage(pages, u"MasterData1"_s), perPage);
    QCOMPARE(bandsPerPage(pages, u"Footer1"_s), totalsPerPage);

    const QStringList heading3 = {u"Memo32"_s, u"Memo33"_s, u"Memo46"_s, u"Memo34"_s, u"Memo11"_s,
                                  u"Memo39"_s, u"Memo12"_s, u"Memo9"_s,  u"Memo29"_s};
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages.at(p);
        QCOMPARE(bandCount(page, u"ReportTitle1"_s), p == 0 ? 1 : 0);
        QCOMPARE(bandCount(page, u"PageHeader1"_s), 1);
        for (const QString &cell : heading3)
            QVERIFY2(findObject(page, cell), qPrintable(cell));
        QCOMPARE(texts(page, u"Memo33"_s), QStringList{u"Всего часов"_s});
        // The signature lines at the foot of every page.
        QCOMPARE(bandCount(page, u"PageFooter1"_s), 1);
        QCOMPARE(lastBand(page, u"PageFooter1"_s)->rect.bottom(), page.printableRect().bottom());
        QCOMPARE(texts(page, u"Memo15"_s), QStringList{u"Директор НОРВИЛ ____________"_s});
        QCOMPARE(texts(page, u"Memo16"_s), QStringList{u"Зав. кафедрой ____________"_s});
        QCOMPARE(texts(page, u"Memo17"_s), QStringList{u"Преподаватель ____________"_s});
        // Rows and totals stay above the signatures.
        const double footerTop = lastBand(page, u"PageFooter1"_s)->rect.top();
        for (const PreparedBand &band : page.bands) {
            if (band.name != u"PageFooter1")
                QVERIFY(band.rect.bottom() <= footerTop + 0.01);
        }
    }
    // The totals line comes after the last row.
    const PreparedPage &last = pages.last();
    const PreparedBand *totalsBand = lastBand(last, u"Footer1"_s);
    const PreparedBand *lastRow = lastBand(last, u"MasterData1"_s);
    if (lastRow)
        QVERIFY(totalsBand->rect.top() >= lastRow->rect.bottom() - 0.01);
    QCOMPARE(texts(pages, u"Memo23"_s), QStringList{QString::number(rows * 10)});
}

void TestReportTemplates::individualPlanNumberForms_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("consultations");
    QTest::addColumn<QStringList>("totals");

    // Teacher 1 of the reference data: an examination with coursework for a group of 25
    // full-time students, then a test for 30.
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia)
                             << QStringList{u"3,8"_s, u"3,6"_s}
                             << QStringList{u"108"_s,   u"54"_s,    u"18"_s,  u"7,4"_s,
                                            u"7,5"_s,   u"12,5"_s,  u"25"_s,  u"84"_s,
                                            u"187,4"_s, u"316,4"_s, u"0,35"_s};
    QTest::newRow("C") << QLocale::c() << QStringList{u"3.8"_s, u"3.6"_s}
                       << QStringList{u"108"_s,   u"54"_s,    u"18"_s,  u"7.4"_s,
                                      u"7.5"_s,   u"12.5"_s,  u"25"_s,  u"84"_s,
                                      u"187.4"_s, u"316.4"_s, u"0,35"_s};
}

// Whole hours print as whole numbers, derived loads in their plain form with the system's
// decimal separator (3.8 is stored as 3.8000000000000003), staff rates with two decimals and a
// comma whatever the system uses; each total is its column's sum.
void TestReportTemplates::individualPlanNumberForms()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, consultations);
    QFETCH(QStringList, totals);
    QLocale::setDefault(locale);

    const PreparedPages &pages = prepareIndividualPlan(1);
    QCOMPARE(pages.size(), 1);
    const PreparedPage &page = pages.first();
    QCOMPARE(texts(page, u"frxDBUch_planSemestr"_s), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planKolvo_studs"_s), (QStringList{u"25"_s, u"30"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planLekcii"_s), (QStringList{u"36"_s, u"72"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planKonsult"_s), consultations);
    QCOMPARE(texts(page, u"frxDBUch_planKursovaya"_s), (QStringList{u"25"_s, u"0"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planKolvoStavok"_s), (QStringList{u"0,16"_s, u"0,19"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planDiscip"_s),
             (QStringList{u" Базы данных"_s, u" Базы данных"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planShifr_spec"_s),
             (QStringList{u"09.03.02"_s, u"09.03.03"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planForma_obuch"_s), (QStringList{u"Очная"_s, u"Очная"_s}));

    const QStringList totalCells
            = {u"Memo23"_s, u"Memo24"_s, u"Memo25"_s, u"Memo36"_s, u"Memo40"_s, u"Memo41"_s,
               u"Memo42"_s, u"Memo26"_s, u"Memo43"_s, u"Memo44"_s, u"Memo45"_s};
    QStringList printed;
    for (const QString &cell : totalCells)
        printed += texts(page, cell);
    QCOMPARE(printed, totals);
    QCOMPARE(texts(page, u"frxDBUch_planPrepod1"_s), QStringList{u"Иванов Иван Иванович Итог"_s});
    for (const QString &empty : {u"Memo18"_s, u"Memo22"_s, u"Memo31"_s})
        QCOMPARE(texts(page, empty), QStringList{QString()});
}

void TestReportTemplates::staffRates_data()
{
    QTest::addColumn<QString>("rowValues");
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("labTotal");

    // A test for the 20 students of ИС-23 (5 hours) plus 445 hours: 450 hours, half a rate.
    const QString half = u"(1, 1, 5, 1, 4, 0, 0, NULL, 445, 'Зачет', 0, 'Очная')"_s;
    QTest::newRow("450 hours") << half << QStringList{u"0,50"_s} << u"0,50"_s << u"0"_s;
    QTest::newRow("two halves") << half + u","_s + half << QStringList{u"0,50"_s, u"0,50"_s}
                                << u"1,00"_s << u"0"_s;
    QTest::newRow("a third and a sixth")
            << u"(1, 1, 5, 1, 4, 0, 0, 0, 295, 'Зачет', 0, 'Очная'),"
               " (1, 1, 5, 1, 4, 0, 0, 3, 142, 'Зачет', 0, 'Очная')"_s
            << QStringList{u"0,33"_s, u"0,17"_s} << u"0,50"_s << u"3"_s;
}

// Staff rates print with two decimals and a comma, row by row and in the total; a column empty on
// every row totals 0.
void TestReportTemplates::staffRates()
{
    QFETCH(QString, rowValues);
    QFETCH(QStringList, rates);
    QFETCH(QString, total);
    QFETCH(QString, labTotal);
    m_db->exec(u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
               " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch) VALUES "_s
               + rowValues + u"; UPDATE Uch_plan SET ID_year = 1 WHERE ID_year IS NULL"_s);
    const PreparedPages &pages = prepareIndividualPlan(4);
    QCOMPARE(texts(pages, u"frxDBUch_planKolvoStavok"_s), rates);
    QCOMPARE(texts(pages, u"Memo45"_s), QStringList{total});
    QCOMPARE(texts(pages, u"Memo25"_s), QStringList{labTotal});
}

void TestReportTemplates::individualPlanNamesItsOwnTeacher_data()
{
    QTest::addColumn<QString>("prepods");

    // Teacher 1 is a Доцент of the first department; teacher 3 a Профессор of the second,
    // teacher 2 a Ст. преподаватель of the first.
    QTest::newRow("on the teacher") << u"locate 1"_s;
    QTest::newRow("on another teacher") << u"locate 2"_s;
    QTest::newRow("search found another teacher") << u"search Сид%"_s;
    QTest::newRow("search found nobody") << u"search Я%"_s;
}

// The department in the title and the position in every row are those of the plan's teacher,
// whatever row Prepods stands on or holds; Prepods does not move.
void TestReportTemplates::individualPlanNamesItsOwnTeacher()
{
    QFETCH(QString, prepods);
    Dataset *teachers = module().teachers.dataset;
    const QStringList step = prepods.split(u' ');
    if (step.first() == u"locate") {
        QVERIFY(teachers->locate(u"ID_prepoda"_s, step.at(1).toInt()));
    } else {
        teachers->close();
        teachers->setSql({u"SELECT *"_s, u"FROM Prepods"_s, u"WHERE FIO LIKE :FIO"_s});
        teachers->setParamValue(u"FIO"_s, step.at(1));
        teachers->open();
    }
    const int row = teachers->recNo();

    const PreparedPages &pages = prepareIndividualPlan(1);
    const PreparedPage &page = pages.first();
    QCOMPARE(texts(page, u"frxDBPrepodsKafedra"_s),
             QStringList{u"Индивидуальный план преподавателя кафедры информационных систем и "
                         "технологий на 2026/2027 учебный год"_s});
    QCOMPARE(texts(page, u"frxDBPrepodsDoljnost"_s), (QStringList{u"Доцент"_s, u"Доцент"_s}));
    QCOMPARE(texts(page, u"frxDBUch_planPrepod"_s),
             (QStringList{u" Иванов Иван Иванович"_s, u" Иванов Иван Иванович"_s}));
    QCOMPARE(teachers->recNo(), row);
}

void TestReportTemplates::everyTeachersPlan_data()
{
    QTest::addColumn<int>("cancelAt"); // the teacher at whose plan progress cancels; -1 none
    QTest::newRow("all") << -1;
    QTest::newRow("cancelled before the first") << 0;
    QTest::newRow("cancelled at the last") << 2;
}

// Every teacher with rows, by name, a run each after the pages shown before; a cancel takes
// back every run of the series.
void TestReportTemplates::everyTeachersPlan()
{
    QFETCH(int, cancelAt);
    prepareIndividualPlan(2);
    Report &plan = reports().individualPlan();
    const PreparedPages before = plan.preparedPages();
    const QList<ReportRun> runsBefore = plan.runs();
    // The progress is told in steps of the teachers: 100 per teacher.
    int reached = -1;
    const bool done = IndividualPlans::prepareAll(module(), plan, [&](int step, int total) {
        reached = step / 100;
        return total == 300 && (cancelAt < 0 || reached < cancelAt);
    });
    if (cancelAt >= 0) {
        QVERIFY(!done);
        QCOMPARE(reached, cancelAt);
        QCOMPARE(plan.preparedPages(), before);
        QCOMPARE(plan.runs(), runsBefore);
        return;
    }
    QVERIFY(done);
    QCOMPARE(reached, 3);
    // Teachers 1 (two rows), 2 and 3 of the reference data; 4 has none.
    QStringList titles;
    QStringList totals;
    for (const ReportRun &run : plan.runs()) {
        titles << run.title;
        for (const PreparedPage &page : plan.runPages(run))
            for (const PreparedObject &object : page.objects)
                if (object.name == u"frxDBUch_planPrepod1")
                    totals << object.text;
    }
    QCOMPARE(titles,
             (QStringList{u"Индивидуальный план — Петрова А. С., 2026/2027"_s,
                          u"Индивидуальный план — Иванов И. И., 2026/2027"_s,
                          u"Индивидуальный план — Петрова А. С., 2026/2027"_s,
                          u"Индивидуальный план — Сидоров П. А., 2026/2027"_s}));
    QCOMPARE(totals,
             (QStringList{u"Петрова Анна Сергеевна Итог"_s, u"Иванов Иван Иванович Итог"_s,
                          u"Петрова Анна Сергеевна Итог"_s, u"Сидоров Пётр Алексеевич Итог"_s}));
    QCOMPARE(plan.preparedPages().mid(0, before.size()), before);
    QCOMPARE(module().curriculum.dataset->recordCount(), 1);
    QCOMPARE(module().curriculum.teacherName->asString(), u"Сидоров Пётр Алексеевич"_s);
}

void TestReportTemplates::teachersListRowsPerPage_data()
{
    QTest::addColumn<int>("teachers");
    QTest::addColumn<QList<int>>("perPage");

    // The reference data and the setup hold four teachers.
    QTest::newRow("four") << 4 << QList<int>{4};
    QTest::newRow("a full first page") << 15 << QList<int>{15};
    QTest::newRow("one more") << 16 << QList<int>{15, 1};
    QTest::newRow("a full second page") << 31 << QList<int>{15, 16};
    QTest::newRow("three pages") << 32 << QList<int>{15, 16, 1};
}

// The title on page 1, the column titles on every page, 15 teachers on the first page and 16 on
// each later one; Prepods left on its last row.
void TestReportTemplates::teachersListRowsPerPage()
{
    QFETCH(int, teachers);
    QFETCH(QList<int>, perPage);
    addTeachers(teachers - 4);
    Report *report = &reports().teachersList();
    report->prepare();
    const PreparedPages &pages = report->preparedPages();

    QCOMPARE(bandsPerPage(pages, u"MasterData1"_s), perPage);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QCOMPARE(bandCount(pages.at(p), u"ReportTitle1"_s), p == 0 ? 1 : 0);
        QCOMPARE(texts(pages.at(p), u"Memo2"_s), QStringList{u"Фамилия Имя Отчество"_s});
        QCOMPARE(texts(pages.at(p), u"Memo3"_s), QStringList{u"Кафедра"_s});
        for (const PreparedBand &band : pages.at(p).bands)
            QVERIFY(band.rect.bottom() <= pages.at(p).printableRect().bottom() + 0.01);
    }
    QCOMPARE(texts(pages, u"frxDBPrepodsFIO"_s).size(), teachers);
    QCOMPARE(module().teachers.dataset->recNo(), teachers - 1);
}

// The list prints the rows Prepods holds, in its present order, with the fields' display texts.
void TestReportTemplates::teachersListFollowsSearchAndSort()
{
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (5, 'Иваненко Ольга', NULL)"_s);
    Dataset *teachers = module().teachers.dataset;
    teachers->close();
    teachers->setSql({u"SELECT *"_s, u"FROM Prepods"_s, u"WHERE FIO LIKE :FIO"_s});
    teachers->setParamValue(u"FIO"_s, u"Иван%"_s);
    teachers->open();
    teachers->setSort(u"FIO DESC"_s);

    Report *report = &reports().teachersList();
    report->prepare();
    const PreparedPage &page = report->preparedPages().first();
    QCOMPARE(texts(page, u"frxDBPrepodsFIO"_s),
             (QStringList{u"Иванов Иван Иванович"_s, u"Иваненко Ольга"_s}));
    // No department and empty fields print empty cells.
    QCOMPARE(texts(page, u"frxDBPrepodsKafedra"_s), (QStringList{LongDepartment, QString()}));
    QCOMPARE(texts(page, u"frxDBPrepodsTelephone"_s), (QStringList{u"11-22-33"_s, QString()}));
    QCOMPARE(texts(page, u"frxDBPrepodsDate_rojd"_s),
             (QStringList{QLocale().toString(QDate(1970, 3, 15), Field::longDateFormat()),
                          QString()}));
    QCOMPARE(texts(page, u"frxDBPrepodsUch_stepen"_s),
             (QStringList{u"Кандидат наук"_s, QString()}));
}

// The card prints the row Prepods stands on, without moving it: the dates in their display
// format, passport series and number as whole numbers, the department's whole name.
void TestReportTemplates::shortPersonNames_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("three names") << u"Макаров Павел Петрович"_s << u"Макаров П. П."_s;
    QTest::newRow("two names") << u"Иванова Анна"_s << u"Иванова А."_s;
    QTest::newRow("one word") << u"Конфуций"_s << u"Конфуций"_s;
    QTest::newRow("blanks around and between")
            << u"  Сидоров   пётр  Алексеевич "_s << u"Сидоров П. А."_s;
    QTest::newRow("double surname") << LongTeacher << u"Константинопольский-Преображенский А. В."_s;
    QTest::newRow("empty") << QString() << QString();
    // An initial is a whole character as a reader sees it (a grapheme cluster).
    QTest::newRow("an emoji, two UTF-16 units")
            << u"Смайлов 😀Иван Петрович"_s << u"Смайлов 😀. П."_s;
    QTest::newRow("an emoji with a skin tone")
            << u"Иванов 👍🏽 Пётр"_s << u"Иванов 👍🏽. П."_s;
    QTest::newRow("an emoji of several joined")
            << u"Иванова 👩\u200d👩\u200d👧 Анна"_s << u"Иванова 👩\u200d👩\u200d👧. А."_s;
    QTest::newRow("a letter and its combining accent")
            << u"Сергеев и\u0306ван Ё\u0308"_s << u"Сергеев И\u0306. Ё\u0308."_s;
    QTest::newRow("a letter beyond the basic plane, upper-cased")
            << u"Дезерет 𐐨ван"_s << u"Дезерет 𐐀."_s;
    QTest::newRow("a surname that starts with an emoji")
            << u"😀Смайлова Анна"_s << u"😀Смайлова А."_s;
}

void TestReportTemplates::shortPersonNames()
{
    QFETCH(QString, fullName);
    QFETCH(QString, shortName);
    QCOMPARE(ReportTitles::shortPersonName(fullName), shortName);
}

void TestReportTemplates::teacherReportTitles_data()
{
    QTest::addColumn<bool>("distributed");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("title");
    for (const bool distributed : {false, true}) {
        const QString report
                = distributed ? u"Распределенная нагрузка"_s : u"Индивидуальный план"_s;
        const QByteArray kind = distributed ? "distributed load, " : "individual plan, ";
        QTest::newRow(QByteArray(kind + "teacher and year").constData())
                << distributed << u"Иванов Иван Иванович"_s << u" 2026/2027 "_s
                << report + u" — Иванов И. И., 2026/2027"_s;
        QTest::newRow(QByteArray(kind + "no year").constData())
                << distributed << u"Петрова Анна"_s << QString() << report + u" — Петрова А."_s;
        // Without a teacher the title is the report's alone, the year left out with the name.
        QTest::newRow(QByteArray(kind + "blank teacher").constData())
                << distributed << u"   "_s << u"2026/2027"_s << report;
    }
}

void TestReportTemplates::teacherReportTitles()
{
    QFETCH(bool, distributed);
    QFETCH(QString, teacher);
    QFETCH(QString, year);
    QFETCH(QString, title);
    QCOMPARE(distributed ? ReportTitles::distributedLoad(teacher, year)
                         : ReportTitles::individualPlan(teacher, year),
             title);
}

void TestReportTemplates::departmentInTheHeading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("a name that says it")
            << u"Кафедра физики и химии"_s << u"кафедры физики и химии"_s;
    QTest::newRow("in small letters") << u"кафедра истории"_s << u"кафедры истории"_s;
    QTest::newRow("in the genitive already") << u"Кафедры истории"_s << u"кафедры истории"_s;
    QTest::newRow("the subject alone") << u"Информатики"_s << u"кафедры Информатики"_s;
    QTest::newRow("the word inside a longer word")
            << u"Кафедральный собор"_s << u"кафедры Кафедральный собор"_s;
    QTest::newRow("blanks around") << u"  Кафедра   экономики "_s << u"кафедры экономики"_s;
    QTest::newRow("the word alone") << u"Кафедра"_s << u"кафедры"_s;
    QTest::newRow("empty") << QString() << u"кафедры"_s;
}

// The individual plan's heading says "кафедры" once, whether the department's name begins with
// the word or not.
void TestReportTemplates::departmentInTheHeading()
{
    QFETCH(QString, name);
    QFETCH(QString, phrase);
    QCOMPARE(ReportTitles::ofDepartment(name), phrase);
    m_db->exec(u"UPDATE Kafedri SET Name_kafedri = %1 WHERE ID_kafedri = 1"_s.arg(
            name.isEmpty() ? u"NULL"_s : u'\'' + name + u'\''));
    const PreparedPages &pages = prepareIndividualPlan(1);
    QCOMPARE(texts(pages.first(), u"frxDBPrepodsKafedra"_s),
             QStringList{u"Индивидуальный план преподавателя "_s + phrase
                         + u" на 2026/2027 учебный год"_s});
}

void TestReportTemplates::titlesNameTheSubject_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::newRow("frxPrepod") << u"frxPrepod"_s << u"Карточка преподавателя — Петрова А. С."_s;
    QTest::newRow("frxPrepods") << u"frxPrepods"_s << u"Список преподавателей"_s;
    QTest::newRow("frxUch_plan_sem")
            << u"frxUch_plan_sem"_s << u"Семестровый план — ИС-22, семестр 3, 2026/2027"_s;
    QTest::newRow("frxIndivid_plan")
            << u"frxIndivid_plan"_s << u"Индивидуальный план — Петрова А. С., 2026/2027"_s;
    QTest::newRow("semester plan, no rows") << u"frxUch_plan_sem (none)"_s << u"Семестровый план"_s;
}

// The title names what the report printed: the current teacher for the card, the group and
// semester of the plan's rows, the teacher of the individual plan's rows (not the one the
// teachers' cursor is on).
void TestReportTemplates::titlesNameTheSubject()
{
    QFETCH(QString, report);
    QFETCH(QString, title);
    addPlanRows(2, 3, 2, 2);
    QVERIFY(module().teachers.dataset->locate(u"ID_prepoda"_s, 2));
    if (report == u"frxUch_plan_sem") {
        prepareSemesterPlan(3, 2);
        QCOMPARE(reports().semesterPlan().title(), title);
    } else if (report == u"frxIndivid_plan") {
        prepareIndividualPlan(2);
        QVERIFY(module().teachers.dataset->locate(u"ID_prepoda"_s, 1));
        QCOMPARE(reports().individualPlan().title(), title);
    } else if (report == u"frxUch_plan_sem (none)") {
        PlanQueries::openGroupSemester(module().curriculum.dataset, 9, 2);
        QCOMPARE(reports().semesterPlan().title(), title);
    } else {
        QCOMPARE(reportNamed(report)->title(), title);
    }
}

void TestReportTemplates::teacherCardPrintsCurrentTeacher()
{
    Dataset *teachers = module().teachers.dataset;
    QVERIFY(teachers->locate(u"ID_prepoda"_s, 2));
    const int row = teachers->recNo();
    Report *report = &reports().teacherCard();
    report->prepare();
    QCOMPARE(report->preparedPages().size(), 1);
    const PreparedPage &page = report->preparedPages().first();
    QCOMPARE(page.orientation, QPageLayout::Portrait);
    QCOMPARE(teachers->recNo(), row);

    const QList<std::pair<QString, QString>> expected = {
            {u"Memo12"_s, u"Карточка преподавателя"_s},
            {u"Memo4"_s, u"Личная информация"_s},
            {u"Memo22"_s, u"Страховое свидетельство и ИНН"_s},
            {u"Memo1"_s, u"Фамилия Имя Отчество:"_s},
            {u"frxDBPrepodsFIO"_s, u"Петрова Анна Сергеевна"_s},
            {u"frxDBPrepodsDate_rojd"_s,
             QLocale().toString(QDate(1982, 11, 2), Field::longDateFormat())},
            {u"frxDBPrepodsSex"_s, u"Жен."_s},
            {u"frxDBPrepodsDoljnost"_s, u"Ст. преподаватель"_s},
            {u"frxDBPrepodsKafedra"_s, LongDepartment},
            {u"frxDBPrepodsSeriya"_s, u"4502"_s},
            {u"frxDBPrepodsN_pasporta"_s, u"654321"_s},
            {u"frxDBPrepodsDate_vidan"_s,
             QLocale().toString(QDate(2016, 1, 20), Field::longDateFormat())},
            {u"frxDBPrepodsGPS"_s, u"987-654-321-00"_s},
            {u"frxDBPrepodsINN"_s, u"210987654321"_s},
    };
    for (const auto &[cell, text] : expected)
        QCOMPARE(texts(page, cell), QStringList{text});
    int lines = 0;
    for (const PreparedObject &object : page.objects)
        lines += object.kind == PreparedObject::Kind::Line ? 1 : 0;
    QCOMPARE(lines, 8);

    // A teacher with empty fields: the cells beside their labels are empty.
    QVERIFY(teachers->locate(u"ID_prepoda"_s, 4));
    report->prepare();
    const PreparedPage &second = report->preparedPages().at(1);
    QCOMPARE(texts(second, u"frxDBPrepodsFIO"_s), QStringList{LongTeacher});
    QCOMPARE(texts(second, u"frxDBPrepodsTelephone"_s), QStringList{QString()});
    QCOMPARE(texts(second, u"frxDBPrepodsDate_rojd"_s), QStringList{QString()});
    QCOMPARE(texts(second, u"Memo2"_s), QStringList{u"Телефон:"_s});
}

void TestReportTemplates::secondShowingKeepsEarlierPages_data()
{
    addReportColumn();
}

// A report shown again keeps the pages of its earlier showings first; the new ones start on a
// page of their own.
void TestReportTemplates::secondShowingKeepsEarlierPages()
{
    QFETCH(QString, report);
    prepareNamed(report);
    const PreparedPages first = reportNamed(report)->preparedPages();
    QVERIFY(!first.isEmpty());

    // The second showing prints other rows where the report walks a dataset.
    if (report == u"frxUch_plan_sem") {
        prepareSemesterPlan(2, 3);
    } else if (report == u"frxIndivid_plan") {
        prepareIndividualPlan(3);
    } else {
        QVERIFY(module().teachers.dataset->locate(u"ID_prepoda"_s, 3));
        reportNamed(report)->prepare();
    }
    const PreparedPages &all = reportNamed(report)->preparedPages();
    QVERIFY(all.size() > first.size());
    QCOMPARE(all.mid(0, first.size()), first);
    const PreparedPage &next = all.at(first.size());
    if (report == u"frxPrepods") {
        QCOMPARE(bandCount(next, u"ReportTitle1"_s), 1);
    } else if (report == u"frxPrepod") {
        QCOMPARE(texts(next, u"frxDBPrepodsFIO"_s), QStringList{u"Сидоров Пётр Алексеевич"_s});
    } else {
        QCOMPARE(bandCount(next, u"ReportTitle1"_s), 1);
        QCOMPARE(texts(next, u"Line"_s).value(0, u"1"_s), u"1"_s);
        QVERIFY(texts(next, u"frxDBUch_planPrepod"_s).join(u'|').contains(u"Сидоров"_s)
                || texts(next, u"frxDBUch_planDiscip"_s).join(u'|').contains(u"Базы"_s));
    }
}

void TestReportTemplates::longTextsShowWhole_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("grows"); // the cell needs more than its band's free room

    QTest::newRow("semester plan discipline")
            << u"frxUch_plan_sem"_s << u"frxDBUch_planDiscip"_s << LongDiscipline << 4 << true;
    QTest::newRow("semester plan teacher")
            << u"frxUch_plan_sem"_s << u"frxDBUch_planPrepod"_s << LongTeacher << 3 << true;
    QTest::newRow("individual plan discipline") << u"frxIndivid_plan"_s << u"frxDBUch_planDiscip"_s
                                                << u" "_s + LongDiscipline << 4 << true;
    QTest::newRow("individual plan teacher") << u"frxIndivid_plan"_s << u"frxDBUch_planPrepod"_s
                                             << u" "_s + LongTeacher << 3 << true;
    QTest::newRow("individual plan totals line")
            << u"frxIndivid_plan"_s << u"frxDBUch_planPrepod1"_s << LongTeacher + u" Итог"_s << 3
            << true;
    QTest::newRow("teachers list name")
            << u"frxPrepods"_s << u"frxDBPrepodsFIO"_s << LongTeacher << 3 << true;
    QTest::newRow("teacher card name")
            << u"frxPrepod"_s << u"frxDBPrepodsFIO"_s << LongTeacher << 2 << true;
    QTest::newRow("teacher card address")
            << u"frxPrepod"_s << u"frxDBPrepodsDom_adress"_s << LongAddress << 2 << true;
    QTest::newRow("teacher card issuer")
            << u"frxPrepod"_s << u"frxDBPrepodsVidan"_s << LongIssuer << 4 << true;
}

// A long name arrives whole and prints whole: it wraps at words, its cell grows to its lines
// and, where the band's free room is not enough, the band grows with it; the cells beside it
// in a table's row keep their edges with it.
void TestReportTemplates::longTextsShowWhole()
{
    QFETCH(QString, report);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, grows);

    addLongTexts();
    prepareLong(report);
    const PreparedPage &page = reportNamed(report)->preparedPages().first();
    const PreparedObject *object = nullptr;
    for (const PreparedObject &o : page.objects) {
        if (o.name == cell && o.text == text)
            object = &o;
    }
    QVERIFY2(object, qPrintable(texts(page, cell).join(u" | "_s)));

    TextLayouter layouter;
    const TextLayouter::Result layout = layouter.layout(*object);
    QCOMPARE(int(layout.lines.size()), lines);
    QCOMPARE(layout.totalLines, lines);
    QCOMPARE(withoutBlanks(layouter.visibleText(*object)), withoutBlanks(text));

    const ReportTemplate &t = reportNamed(report)->reportTemplate();
    const ReportText *original = nullptr;
    double templateHeight = 0;
    for (const ReportBand &band : t.bands) {
        for (const ReportText &candidate : band.texts) {
            if (candidate.name == cell) {
                original = &candidate;
                templateHeight = band.height;
            }
        }
    }
    for (const ReportText &candidate : t.pageTexts) {
        if (candidate.name == cell)
            original = &candidate;
    }
    QVERIFY(original);
    QCOMPARE(object->rect.height() > original->rect.height() + 0.01, grows);
    if (!object->inBand)
        return;
    const PreparedBand *band = nullptr;
    for (const PreparedBand &b : page.bands) {
        if (b.name == object->band && b.rect.contains(object->rect.center()))
            band = &b;
    }
    QVERIFY(band);
    QVERIFY(band->rect.contains(object->rect));
    // Where the band grew, every cell of its row reaches its bottom, with its frame.
    if (band->rect.height() > templateHeight + 0.01) {
        for (const PreparedObject &o : page.objects) {
            if (o.band == band->name && o.kind == PreparedObject::Kind::Text
                && band->rect.contains(o.rect.center()) && o.frame)
                QVERIFY2(qAbs(o.rect.bottom() - band->rect.bottom()) < 0.01, qPrintable(o.name));
        }
    }
}

void TestReportTemplates::nothingIsCutOff_data()
{
    addReportColumn();
}

// With long names, long addresses and large totals, every text of every report shows whole in
// the prepared pages (set ORVENTA_REPORT_PNG to a folder to keep the pages as pictures).
void TestReportTemplates::nothingIsCutOff()
{
    QFETCH(QString, report);
    addLongTexts();
    prepareLong(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();
    const QStringList cutOff = cutOffTexts(pages);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'\n')));

    const QString folder = qEnvironmentVariable("ORVENTA_REPORT_PNG");
    if (folder.isEmpty())
        return;
    PagePainter painter;
    for (qsizetype p = 0; p < pages.size(); ++p)
        QVERIFY(painter.render(pages.at(p), 96)
                        .save(QDir(folder).filePath(u"%1-long-%2.png"_s.arg(report).arg(p + 1))));
}

void TestReportTemplates::pdfShowsWholeTexts_data()
{
    addReportColumn();
}

// The PDF prints every text of the long-text reports whole, inside its cell: each word that
// pdftotext finds in a cell's rectangle lies wholly in it, and together they are the cell's text.
void TestReportTemplates::pdfShowsWholeTexts()
{
    QFETCH(QString, report);
    addLongTexts();
    prepareLong(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, file, report, &error), qPrintable(error));
    const PdfWords pdf = readPdfWords(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));

    constexpr double PointsPerUnit = 72.0 / 96.0;
    int checked = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const PreparedObject &object : pages.at(p).objects) {
            if (object.kind != PreparedObject::Kind::Text || object.rotation != 0)
                continue;
            const QRectF cell(object.rect.topLeft() * PointsPerUnit,
                              object.rect.size() * PointsPerUnit);
            QString found;
            for (const PdfWord &word : pdf.words) {
                if (word.page != p || !cell.contains(word.box.center()))
                    continue;
                found += word.text;
                QVERIFY2(
                        cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box),
                        qPrintable(u"%1: \"%2\" runs past its cell"_s.arg(object.name, word.text)));
            }
            QVERIFY2(found == withoutBlanks(object.text),
                     qPrintable(u"page %1, %2: \"%3\", printed \"%4\""_s.arg(p + 1).arg(
                             object.name, object.text, found)));
            ++checked;
        }
    }
    QVERIFY(checked > 10);
    if (report == u"frxIndivid_plan") {
        const PreparedObject *totals = findObject(pages.last(), u"frxDBUch_planPrepod1"_s);
        QVERIFY(totals);
        QCOMPARE(totals->text, LongTeacher + u" Итог"_s);
    }
}

void TestReportTemplates::demoTextsKeepClearOfTheirCellsSides_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("cells");
    // The room each word keeps from the cell's sides, in millimetres: left and right, top and
    // bottom.
    QTest::addColumn<double>("sideRoom");
    QTest::addColumn<double>("topRoom");
    QTest::addColumn<int>("maxLines"); // 0: as many as the text needs

    QTest::newRow("individual plan signatures, each on one line")
            << u"frxIndivid_plan"_s << QStringList{u"Memo15"_s, u"Memo16"_s, u"Memo17"_s} << 0.0
            << 0.0 << 1;
    QTest::newRow("individual plan totals: the teacher's name with Итог")
            << u"frxIndivid_plan"_s << QStringList{u"frxDBUch_planPrepod1"_s} << 1.0 << 1.0 << 2;
    QTest::newRow("individual plan heading: code of the specialty")
            << u"frxIndivid_plan"_s << QStringList{u"Memo9"_s} << 1.0 << 1.0 << 0;
    QTest::newRow("individual plan headings not turned")
            << u"frxIndivid_plan"_s
            << QStringList{u"Memo2"_s, u"Memo10"_s, u"Memo14"_s, u"Memo33"_s, u"Memo46"_s} << 1.0
            << 0.0 << 0;
    QTest::newRow("semester plan headings")
            << u"frxUch_plan_sem"_s
            << QStringList{u"Memo9"_s, u"Memo2"_s, u"Memo3"_s, u"Memo4"_s, u"Memo5"_s,
                           u"Memo6"_s, u"Memo7"_s, u"Memo8"_s, u"Memo10"_s}
            << 1.0 << 0.5 << 2;
    QTest::newRow("teachers list phones, each on one line")
            << u"frxPrepods"_s << QStringList{u"frxDBPrepodsTelephone"_s} << 0.0 << 0.0 << 1;
}

// Over the demo data as the program prints it, read back from the PDF: every word of the cells
// lies inside its cell with the room asked for, is a whole word of the cell's text (no word, no
// line of underscores broken between its characters: a heading breaks where its text has a
// hyphen), and the cell takes no more lines than allowed.
void TestReportTemplates::demoTextsKeepClearOfTheirCellsSides()
{
    QFETCH(QString, report);
    QFETCH(QStringList, cells);
    QFETCH(double, sideRoom);
    QFETCH(double, topRoom);
    QFETCH(int, maxLines);

    cleanup();
    m_db = std::make_unique<TestDatabase>();
    m_db->database().beginWrite();
    fillDemoData(m_db->database());
    m_db->database().commit();
    if (report == u"frxIndivid_plan") {
        // A name that takes two lines with "Итог" beside it.
        prepareIndividualPlan(m_db->scalar(u"SELECT ID_prepoda FROM Prepods"
                                           " WHERE FIO = 'Ковалева Надежда Александровна'"_s)
                                      .toLongLong());
    } else if (report == u"frxUch_plan_sem") {
        prepareSemesterPlan(1, 1);
    } else {
        reportNamed(report)->prepare();
    }
    const PreparedPages &pages = reportNamed(report)->preparedPages();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, file, report, &error), qPrintable(error));
    const PdfWords pdf = readPdfWords(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));

    constexpr double PointsPerUnit = 72.0 / 96.0;
    const double pointsPerMm = Reports::mm(1) * PointsPerUnit;
    int checked = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const PreparedObject &object : pages.at(p).objects) {
            if (object.kind != PreparedObject::Kind::Text || !cells.contains(object.name))
                continue;
            QCOMPARE(object.rotation, 0);
            const QRectF cell(object.rect.topLeft() * PointsPerUnit,
                              object.rect.size() * PointsPerUnit);
            const QRectF room
                    = cell.adjusted(sideRoom * pointsPerMm - 0.5, topRoom * pointsPerMm - 0.5,
                                    -sideRoom * pointsPerMm + 0.5, -topRoom * pointsPerMm + 0.5);
            const QStringList textWords
                    = object.text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
            const QString where = u"page %1, %2 \"%3\""_s.arg(p + 1).arg(object.name, object.text);
            QString found;
            QList<double> lineTops;
            for (const PdfWord &word : pdf.words) {
                if (word.page != p || !cell.contains(word.box.center()))
                    continue;
                found += word.text;
                QVERIFY2(room.contains(word.box),
                         qPrintable(u"%1: \"%2\" at %3,%4 %5x%6 pt, room %7,%8 %9x%10 pt"_s
                                            .arg(where, word.text)
                                            .arg(word.box.x())
                                            .arg(word.box.y())
                                            .arg(word.box.width())
                                            .arg(word.box.height())
                                            .arg(room.x())
                                            .arg(room.y())
                                            .arg(room.width())
                                            .arg(room.height())));
                QVERIFY2(textWords.contains(word.text),
                         qPrintable(u"%1: \"%2\" is broken"_s.arg(where, word.text)));
                if (std::none_of(lineTops.cbegin(), lineTops.cend(),
                                 [&](double top) { return qAbs(top - word.box.top()) < 1.0; }))
                    lineTops << word.box.top();
            }
            QCOMPARE(found, withoutBlanks(object.text));
            if (maxLines > 0)
                QVERIFY2(lineTops.size() <= maxLines,
                         qPrintable(u"%1: %2 lines"_s.arg(where).arg(lineTops.size())));
            ++checked;
        }
    }
    QVERIFY(checked >= cells.size());
}

void TestReportTemplates::rtfShowsWholeTexts()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // make deps installs both (libreoffice-writer-nogui, poppler-utils).
    QVERIFY2(!soffice.isEmpty(), "soffice is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed");
    addLongTexts();
    QTemporaryDir dir;
    QStringList files;
    QList<QStringList> printed;
    for (const char *name : {"frxPrepod", "frxPrepods", "frxUch_plan_sem", "frxIndivid_plan"}) {
        const QString report = QString::fromLatin1(name);
        prepareLong(report);
        const PreparedPages &pages = reportNamed(report)->preparedPages();
        const QString file = dir.filePath(report + u".rtf"_s);
        QString error;
        QVERIFY2(RtfExport::write(pages, file, report, &error), qPrintable(error));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const RtfDocument rtf = parseRtf(in.readAll());
        QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
        // Nothing is kept as hidden text: every text shows.
        QVERIFY2(withoutBlanks(rtf.hiddenText()).isEmpty(),
                 qPrintable(report + u": "_s + rtf.hiddenText()));
        const QString visible = withoutBlanks(rtf.all());
        // The lines as printed, which the RTF keeps.
        QStringList lines;
        TextLayouter layouter;
        for (const PreparedPage &page : pages) {
            for (const PreparedObject &object : page.objects) {
                if (object.kind == PreparedObject::Kind::Text && !object.text.isEmpty()) {
                    QVERIFY2(visible.contains(withoutBlanks(object.text)),
                             qPrintable(report + u": "_s + object.text));
                    for (const TextLayouter::Line &line : layouter.layout(object).lines)
                        lines << line.text;
                }
            }
        }
        files << file;
        printed << lines;
    }

    // As a word processor shows them: LibreOffice lays the documents out and prints them.
    QProcess process;
    process.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, dir.path());
        return env;
    }());
    process.start(soffice,
                  QStringList{u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s,
                              dir.filePath(u"out"_s)}
                          + files);
    QVERIFY(process.waitForFinished(120000));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString pdf
                = dir.filePath(u"out/"_s + QFileInfo(files.at(i)).completeBaseName() + u".pdf"_s);
        const PdfWords words = readPdfWords(pdf);
        QVERIFY2(words.error.isEmpty(), qPrintable(words.error));
        // Every word of every text, as often as the texts have it: a line the word processor
        // cut off would take its words with it.
        QHash<QString, int> missing;
        for (const QString &cellText : printed.at(i)) {
            for (const QString &word :
                 cellText.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
                ++missing[word];
        }
        for (const PdfWord &word : words.words)
            --missing[word.text];
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            QVERIFY2(it.value() <= 0,
                     qPrintable(QFileInfo(files.at(i)).fileName() + u": "_s + it.key()));
    }
}

void TestReportTemplates::exportToPdf_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("frxUch_plan_sem") << u"frxUch_plan_sem"_s
                                     << QStringList{u"ИС-21"_s,
                                                    u"Информационные системы"_s,
                                                    u"1 семестр"_s,
                                                    u"Дисциплина"_s,
                                                    u"Самост. работы"_s,
                                                    u"Базы данных"_s,
                                                    u"Программирование"_s,
                                                    u"Экзамен"_s,
                                                    u"Петрова Анна Сергеевна"_s};
    QTest::newRow("frxIndivid_plan") << u"frxIndivid_plan"_s
                                     << QStringList{u"Индивидуальный план преподавателя кафедры"_s,
                                                    u"Всего часов"_s,
                                                    u"Сведения о преподавателе"_s,
                                                    u"Руководство"_s,
                                                    u"Иванов Иван Иванович Итог"_s,
                                                    u"316,4"_s,
                                                    u"0,35"_s,
                                                    u"Доцент"_s,
                                                    u"Директор НОРВИЛ"_s,
                                                    u"Преподаватель ____________"_s};
}

// The PDF holds the pages' text, Cyrillic included, one PDF page per prepared page.
void TestReportTemplates::exportToPdf()
{
    QFETCH(QString, report);
    QFETCH(QStringList, expected);
    prepareNamed(report);
    prepareNamed(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();

    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, file, report, &error), qPrintable(error));
    const PdfText pdf = readPdf(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages.size());
    for (const QString &page : pdf.pages) {
        for (const QString &text : expected)
            QVERIFY2(page.contains(text), qPrintable(text + u"\n---\n"_s + page));
        // The director's line for the signature, below the post, with its twelve underscores.
        if (report == u"frxIndivid_plan")
            QCOMPARE(page.count(QRegularExpression(u"(?<!_)_{12}(?!_)"_s)), 3);
    }
}

void TestReportTemplates::exportToRtf_data()
{
    exportToPdf_data();
}

// The RTF is well formed, holds a section per page with the title and headings in its header and
// the signatures in its footer, and carries the Cyrillic text.
void TestReportTemplates::exportToRtf()
{
    QFETCH(QString, report);
    QFETCH(QStringList, expected);
    prepareNamed(report);
    prepareNamed(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();

    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.rtf"_s);
    QString error;
    QVERIFY2(RtfExport::write(pages, file, report, &error), qPrintable(error));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const RtfDocument rtf = parseRtf(in.readAll());
    QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
    QCOMPARE(rtf.sections.size(), pages.size());
    // A text too long for its cell is cut off there, the rest kept hidden.
    const QString all = rtf.allWithHidden();
    for (const QString &text : expected)
        QVERIFY2(all.contains(text), qPrintable(text + u"\n---\n"_s + rtf.sections.first().footer));
    for (const RtfDocument::Section &section : rtf.sections) {
        if (report == u"frxIndivid_plan") {
            QVERIFY(section.header.contains(u"Всего часов"_s));
            QVERIFY(section.footer.contains(u"Зав. кафедрой ____________"_s));
            QVERIFY(section.footer.contains(u"Директор НОРВИЛ ____________\t"_s));
            QVERIFY(section.body.contains(u"Иванов Иван Иванович"_s));
        } else {
            QVERIFY(section.header.contains(u"Дисциплина"_s));
            QVERIFY(section.body.contains(u"Базы данных"_s));
        }
    }
}

void TestReportTemplates::renderedPages_data()
{
    addReportColumn();
}

// One page of each report painted: not blank, and the ink lies within the printable area (set
// ORVENTA_REPORT_PNG to a folder to keep the pictures).
void TestReportTemplates::renderedPages()
{
    QFETCH(QString, report);
    addPlanRows(20, 1, 1, 1);
    prepareNamed(report);
    const PreparedPage &page = reportNamed(report)->preparedPages().first();
    PagePainter painter;
    const QImage image = painter.render(page, 96);
    QCOMPARE(image.size(), page.paperSize().toSize());

    const QRect printable = page.printableRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink;
                QVERIFY2(printable.contains(x, y), qPrintable(u"%1,%2"_s.arg(x).arg(y)));
            }
        }
    }
    QVERIFY(ink > 1000);
    const QString folder = qEnvironmentVariable("ORVENTA_REPORT_PNG");
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(report + u".png"_s)));
}

void TestReportTemplates::pdfAsPainted_data()
{
    addReportColumn();
}

// The exported PDF is the painted page: its text, as pdftotext lays it out, is the text of the
// same pages painted through QPainter onto a PDF printer, and each of its pages drawn is the
// painter's picture of the page but for anti-aliasing and a few stray pixels (set
// ORVENTA_REPORT_PNG to a folder to keep both pictures of the first page).
void TestReportTemplates::pdfAsPainted()
{
    QFETCH(QString, report);
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty(),
             "pdftoppm is not installed (make deps installs poppler-utils)");
    addPlanRows(30, 1, 1, 1);
    prepareNamed(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();
    QVERIFY(!pages.isEmpty());
    QTemporaryDir dir;
    const QString exported = dir.filePath(u"exported.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, exported, report, &error), qPrintable(error));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(printed);
    QVERIFY(PagePrinter::print(printer, pages, 0, int(pages.size()) - 1, false));

    // A well-formed file: its objects, streams and cross-reference table as qpdf checks them.
    QVERIFY2(!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty(),
             "qpdf is not installed (make deps installs it)");
    QProcess check;
    check.start(u"qpdf"_s, {u"--check"_s, exported});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             qPrintable(QString::fromUtf8(check.readAllStandardOutput()
                                          + check.readAllStandardError())));

    const PdfText exportedText = readPdf(exported);
    const PdfText printedText = readPdf(printed);
    QVERIFY2(exportedText.error.isEmpty(), qPrintable(exportedText.error));
    QCOMPARE(exportedText.pages.size(), pages.size());
    QCOMPARE(exportedText.pages, printedText.pages);

    PagePainter painter;
    const QString folder = qEnvironmentVariable("ORVENTA_REPORT_PNG");
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QImage painted = painter.render(pages.at(p), 96);
        const QImage drawn = renderPdfPage(exported, int(p), 96, &error);
        QVERIFY2(!drawn.isNull(), qPrintable(error));
        QVERIFY(qAbs(drawn.width() - painted.width()) <= 1);
        QVERIFY(qAbs(drawn.height() - painted.height()) <= 1);
        const InkDifference difference = inkDifference(painted, drawn);
        QVERIFY(difference.inked > 1000);
        // A glyph is some 30 inked pixels at this size: none is missing or out of place.
        QVERIFY2(difference.differing <= 8,
                 qPrintable(u"page %1: %2 of %3 inked pixels differ"_s.arg(p + 1)
                                    .arg(difference.differing)
                                    .arg(difference.inked)));
        if (p == 0 && !folder.isEmpty()) {
            QVERIFY(painted.save(QDir(folder).filePath(report + u"-painted.png"_s)));
            QVERIFY(drawn.save(QDir(folder).filePath(report + u"-pdf.png"_s)));
        }
    }
}

void TestReportTemplates::pagesMatchReference_data()
{
    addReportColumn();
}

// The first page of each report, every band and cell with its place, size, font, alignment,
// frame, turn and printed text, against a reference checked cell by cell against the layout the
// department uses (make update-references rewrites it after a reviewed change).
void TestReportTemplates::pagesMatchReference()
{
    QFETCH(QString, report);
    prepareNamed(report);
    const PreparedPages &pages = reportNamed(report)->preparedPages();
    QVERIFY(!pages.isEmpty());
    const QString dump = Reports::dumpPages(pages.mid(0, 1));
    compareWithReference(dump, report);
}

void TestReportTemplates::streamedPlansAsExportedWhole_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("pdf") << u"pdf"_s;
    QTest::newRow("rtf") << u"rtf"_s;
}

// orventa-cli report individual-plan --all writes every page as soon as it is made. Over the demo
// data its file is the one the plans give when they are prepared one after another into one
// report and exported whole: the same RTF, byte for byte; a PDF with the same pages and text.
void TestReportTemplates::streamedPlansAsExportedWhole()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString database = dir.filePath(u"DataBase.mdb"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"ru_RU.UTF-8"_s);
    const CliResult made
            = runCliProgram({u"init"_s, u"--demo"_s, database}, dir.path(), environment);
    QVERIFY2(made.status == 0, qPrintable(made.err));
    const QString streamed = dir.filePath(u"streamed."_s + format);
    const CliResult r = runCliProgram({u"report"_s, u"individual-plan"_s, u"--all"_s,
                                       u"--"_s + format, streamed, u"--database"_s, database},
                                      dir.path(), environment);
    QVERIFY2(r.status == 0, qPrintable(r.err));

    PreparedPages pages;
    {
        DataModule module(database);
        const ReportSet reports(module);
        Report &plan = reports.individualPlan();
        const QList<qint64> teachers
                = PlanQueries::teachersWithRows(module.connection->database(), module.year());
        QCOMPARE(teachers.size(), 28);
        for (const qint64 teacher : teachers) {
            PlanQueries::openTeacher(module.curriculum.dataset, teacher);
            QVERIFY(plan.prepare());
        }
        pages = plan.preparedPages();
    }
    QVERIFY(pages.size() > 28);
    QVERIFY2(r.out.contains(u"страниц: %1\n"_s.arg(pages.size())), qPrintable(r.out));
    const QString whole = dir.filePath(u"whole."_s + format);
    const QString title = u"Индивидуальный план преподавателя"_s;
    QString error;
    if (format == u"rtf") {
        QVERIFY2(RtfExport::write(pages, whole, title, &error), qPrintable(error));
        QFile a(streamed), b(whole);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        return;
    }
    QVERIFY2(PdfExport::write(pages, whole, title, &error), qPrintable(error));
    const PdfText fromStream = readPdf(streamed);
    const PdfText fromWhole = readPdf(whole);
    QVERIFY2(fromStream.error.isEmpty(), qPrintable(fromStream.error));
    QVERIFY2(fromWhole.error.isEmpty(), qPrintable(fromWhole.error));
    QCOMPARE(fromStream.pages.size(), pages.size());
    QCOMPARE(fromStream.pages, fromWhole.pages);
}

QTEST_MAIN(TestReportTemplates)
#include "tst_report_templates.moc"
