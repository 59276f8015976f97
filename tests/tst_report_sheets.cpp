// The four reports as Excel workbooks, made from their prepared pages over a small database and
// read back the way a user reads them: with openpyxl (values, merged cells, turned titles,
// number formats, page set-up) and with LibreOffice printing the sheet to PDF.

#include "ReportReadBack.h"
#include "TestDatabase.h"
#include "XlsxReadBack.h"

#include "common/Fonts.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "department/DataModule.h"
#include "department/PlanQueries.h"
#include "reporting/ReportSet.h"
#include "reporting/ReportSheets.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A cell's address as a spreadsheet writes it: column 1 is "A", 18 is "R"; row 3 of column 14 is
// the cell under "ИТОГ".
QString cellName(int column, int row)
{
    return QChar(u'A' + column - 1) + QString::number(row);
}

// The range from one cell to another, "F2:O2".
QString cellRange(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    return cellName(firstColumn, firstRow) + u':' + cellName(lastColumn, lastRow);
}

// A cell as the sheet shows it, in the program's Russian number forms: a number through its
// number format ("0", "0.00", General), a date in the long form the report prints, a text as it
// is.
QString shownText(const QJsonObject &cell)
{
    const QJsonValue value = cell.value(u"value"_s);
    const QString type = cell.value(u"type"_s).toString();
    if (value.isNull() || value.isUndefined())
        return {};
    if (type == u"n") {
        const double number = value.toDouble();
        const QString format = cell.value(u"format"_s).toString();
        QString text;
        if (format == u"0")
            text = QString::number(qRound64(number));
        else if (const QRegularExpressionMatch fixed
                 = QRegularExpression(u"^0\\.(0+)$"_s).match(format);
                 fixed.hasMatch())
            text = QString::number(number, 'f', int(fixed.captured(1).size()));
        else
            text = QString::number(number, 'g', 15);
        return text.replace(u'.', u',');
    }
    if (type == u"d") {
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return QLocale().toString(date, Field::longDateFormat());
    }
    return value.toString();
}

// The texts of a sheet's row (1-based) that are not empty, from column A on.
QStringList shownRow(const QJsonObject &sheet, int row)
{
    QStringList texts;
    const int columns = sheet.value(u"maxColumn"_s).toInt();
    for (int c = 1; c <= columns; ++c) {
        const QString text = shownText(xlsxCell(sheet, columnLetters(c) + QString::number(row)));
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

// The texts of each printed band instance of the named bands, left to right; for a page without
// bands its texts line by line. Empty texts are left out, the others trimmed.
QList<QStringList> printedLines(const PreparedPages &pages, const QStringList &bandNames)
{
    QList<QStringList> lines;
    for (const PreparedPage &page : pages) {
        QList<const PreparedObject *> texts;
        for (const PreparedObject &object : page.objects)
            if (object.kind == PreparedObject::Kind::Text && !object.text.trimmed().isEmpty()
                && bandNames.contains(object.inBand ? object.band : u"-"_s))
                texts << &object;
        std::stable_sort(texts.begin(), texts.end(),
                         [](const PreparedObject *a, const PreparedObject *b) {
                             if (std::abs(a->rect.top() - b->rect.top()) > 4)
                                 return a->rect.top() < b->rect.top();
                             return a->rect.left() < b->rect.left();
                         });
        double top = -100;
        for (const PreparedObject *text : std::as_const(texts)) {
            if (std::abs(text->rect.top() - top) > 4) {
                lines.append(QStringList());
                top = text->rect.top();
            }
            lines.last() << text->text.trimmed();
        }
    }
    return lines;
}

QString runTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return program + u": "_s + process.errorString()
                + QString::fromUtf8(process.readAllStandardError());
    return {};
}

// The characters of a text other than blanks, counted, with the decimal point of a reader in
// the C locale read as the program's comma.
QMap<QChar, int> inkOf(const QStringList &pages)
{
    QMap<QChar, int> counts;
    for (const QString &page : pages)
        for (const QChar c : page)
            if (!c.isSpace())
                ++counts[c == u'.' ? QChar(u',') : c];
    return counts;
}

} // namespace

class TestReportSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetsHoldWhatPagesPrint_data();
    void sheetsHoldWhatPagesPrint();
    void individualPlanLayout();
    void everyTeacherHasASheet();
    void savedReportGivesTheSameSheets();
    void printedSheetShowsTheReportsText();
    void failedWriteSaysWhy();

private:
    DataModule &module();
    ReportSet &reports();
    Report &prepare(const QString &name);
    XlsxBook write(Report &report, const QString &fileName);

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_module;
    std::unique_ptr<ReportSet> m_reports;
};

void TestReportSheets::initTestCase()
{
    installFontSubstitutions();
    QVERIFY(m_dir.isValid());
}

void TestReportSheets::init()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_db = std::make_unique<TestDatabase>();
    m_db->fillReferenceData();
    // A row without hours and one whose load has many decimals, for the semester plan and the
    // individual plan of teacher 1.
    m_db->exec(
            u"INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
            " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
            " VALUES (5, 1, 1, 1, 3, 1, NULL, 7, 3, 11, 'Зачет', NULL, 'Очная', 1)"_s);
}

void TestReportSheets::cleanup()
{
    m_reports.reset();
    m_module.reset();
    m_db.reset();
}

DataModule &TestReportSheets::module()
{
    if (!m_module)
        m_module = m_db->openModule();
    return *m_module;
}

ReportSet &TestReportSheets::reports()
{
    if (!m_reports)
        m_reports = std::make_unique<ReportSet>(module());
    return *m_reports;
}

// The reports as the windows show them over the reference data.
Report &TestReportSheets::prepare(const QString &name)
{
    if (name == u"frxUch_plan_sem") {
        PlanQueries::openGroupSemester(module().curriculum.dataset, 1, 1);
        reports().semesterPlan().prepare();
        return reports().semesterPlan();
    }
    if (name == u"frxIndivid_plan") {
        PlanQueries::openTeacher(module().curriculum.dataset, 1);
        reports().individualPlan().prepare();
        return reports().individualPlan();
    }
    if (name == u"frxPrepods") {
        reports().teachersList().prepare();
        return reports().teachersList();
    }
    module().teachers.dataset->locate(u"ID_prepoda"_s, 1);
    reports().teacherCard().prepare();
    return reports().teacherCard();
}

XlsxBook TestReportSheets::write(Report &report, const QString &fileName)
{
    QString error;
    const QString path = m_dir.filePath(fileName);
    if (!report.spreadsheetWriter() || !report.spreadsheetWriter()(report, path, &error)) {
        XlsxBook failed;
        failed.error = u"not written: "_s + error;
        return failed;
    }
    return readXlsx(path);
}

void TestReportSheets::sheetsHoldWhatPagesPrint_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("bands"); // whose instances are rows of the sheet, in order
    QTest::addColumn<int>("firstRow"); // of the sheet that the first band instance gives

    QTest::newRow("individual plan")
            << u"frxIndivid_plan"_s << QStringList{u"MasterData1"_s, u"Footer1"_s} << 5;
    QTest::newRow("semester plan") << u"frxUch_plan_sem"_s << QStringList{u"MasterData1"_s} << 5;
    QTest::newRow("teachers list") << u"frxPrepods"_s << QStringList{u"MasterData1"_s} << 3;
    // The card: a row per caption and per label with its value, after the title and heading.
    QTest::newRow("teacher card") << u"frxPrepod"_s << QStringList{u"-"_s} << 2;
}

// Row by row the sheet shows the texts the pages print, its numbers and dates typed.
void TestReportSheets::sheetsHoldWhatPagesPrint()
{
    QFETCH(QString, report);
    QFETCH(QStringList, bands);
    QFETCH(int, firstRow);
    Report &prepared = prepare(report);
    const XlsxBook book = write(prepared, report + u".xlsx"_s);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const QJsonObject sheet = book.sheet(0);

    QList<QStringList> printed = printedLines(prepared.preparedPages(), bands);
    const bool card = report == u"frxPrepod";
    if (card) {
        // The title line, then label and value pairs: one row each in the sheet.
        QList<QStringList> pairs;
        for (qsizetype l = 1; l < printed.size(); ++l) {
            const QStringList &line = printed.at(l);
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line.at(i).endsWith(u':') && i + 1 < line.size()
                    && !line.at(i + 1).endsWith(u':'))
                    pairs << QStringList{line.at(i), line.at(++i)};
                else
                    pairs << QStringList{line.at(i)};
            }
        }
        QCOMPARE(shownRow(sheet, 1), QStringList{printed.first()});
        printed = pairs;
        firstRow = 3;
    }
    QVERIFY(!printed.isEmpty());
    QCOMPARE(sheet.value(u"maxRow"_s).toInt(), firstRow + int(printed.size()) - 1);
    for (qsizetype i = 0; i < printed.size(); ++i)
        QCOMPARE(shownRow(sheet, firstRow + int(i)), printed.at(i));

    // Numbers are numbers and dates dates; a field printed empty is an empty cell.
    QSet<QString> types;
    for (const QJsonValue &cell : sheet.value(u"cells"_s).toObject())
        types << cell.toObject().value(u"type"_s).toString();
    // Framed as the report frames its rows: the plans' tables, not the teachers list.
    QCOMPARE(xlsxCell(sheet, u"A%1"_s.arg(firstRow)).value(u"framed"_s).toBool(),
             report == u"frxIndivid_plan" || report == u"frxUch_plan_sem");
    // The teachers list prints no number, the plans no date.
    QCOMPARE(types.contains(u"n"_s), report != u"frxPrepods");
    QCOMPARE(types.contains(u"d"_s), report == u"frxPrepods" || card);
    if (report == u"frxUch_plan_sem") {
        // Row 3 of the plan is the row without lectures and coursework.
        QCOMPARE(xlsxCell(sheet, u"C7"_s).value(u"value"_s), QJsonValue());
        QCOMPARE(xlsxCell(sheet, u"H7"_s).value(u"value"_s), QJsonValue());
        QCOMPARE(xlsxCell(sheet, u"D7"_s).value(u"value"_s).toDouble(), 7.0);
    }
}

// The individual plan's heading, number forms and page set-up, as its template lays them out.
void TestReportSheets::individualPlanLayout()
{
    const XlsxBook book = write(prepare(u"frxIndivid_plan"_s), u"plan.xlsx"_s);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const QJsonObject sheet = book.sheet(0);
    QCOMPARE(sheet.value(u"name"_s).toString(), u"Иванов И. И."_s);

    // Title across the table; the top storey: the first five columns empty, "Всего часов" over
    // the ten hour columns, "Сведения о преподавателе" over the last three; the middle storey's
    // four groups.
    QStringList merged;
    for (const QJsonValue &range : sheet.value(u"merged"_s).toArray())
        merged << range.toString();
    QCOMPARE(merged,
             (QStringList{cellRange(1, 1, 18, 1), // the title
                          cellRange(1, 2, 5, 3), // the first five columns
                          cellRange(6, 2, 15, 2), // "Всего часов"
                          cellRange(6, 3, 9, 3), // "Аудиторные"
                          cellRange(10, 3, 11, 3), // "Отчетность"
                          cellRange(12, 3, 13, 3), // "Руководство"
                          cellRange(14, 3, 15, 3), // "ИТОГ"
                          cellRange(16, 2, 18, 3)})); // "Сведения о преподавателе"
    QCOMPARE(xlsxCell(sheet, u"F2"_s).value(u"value"_s).toString(), u"Всего часов"_s);
    QCOMPARE(xlsxCell(sheet, u"P2"_s).value(u"value"_s).toString(), u"Сведения о преподавателе"_s);
    QCOMPARE(xlsxRow(sheet, 3),
             (QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(),
                         u"Аудиторные"_s, QJsonValue(), QJsonValue(), QJsonValue(), u"Отчетность"_s,
                         QJsonValue(), u"Руководство"_s, QJsonValue(), u"ИТОГ"_s, QJsonValue(),
                         QJsonValue(), QJsonValue(), QJsonValue()}));
    QVERIFY(xlsxCell(sheet, cellName(14, 3)).value(u"bold"_s).toBool());

    // The bottom storey: titles turned where the report turns them, bold where it is bold.
    const QString turned = u"BDEFGHIJKLMNOR"_s;
    for (int c = 1; c <= 18; ++c) {
        const QString column = columnLetters(c);
        const QJsonObject title = xlsxCell(sheet, column + u"4"_s);
        QCOMPARE(title.value(u"rotation"_s).toInt(), turned.contains(column) ? 90 : 0);
        QCOMPARE(title.value(u"bold"_s).toBool(), column == u"N" || column == u"O");
        QVERIFY(title.value(u"framed"_s).toBool());
    }
    QCOMPARE(xlsxCell(sheet, u"I4"_s).value(u"value"_s).toString(), u"Консультация"_s);
    QCOMPARE(xlsxCell(sheet, u"R4"_s).value(u"value"_s).toString(), u"Кол-во ставок"_s);

    // Rows 5 to 7 are the teacher's three rows, 8 the totals: the staff rates with two
    // decimals, the hours as whole numbers, the load as it needs.
    for (const QString &cell : {u"R5"_s, u"R6"_s, u"R7"_s, u"R8"_s})
        QCOMPARE(xlsxCell(sheet, cell).value(u"format"_s).toString(), u"0.00"_s);
    QCOMPARE(xlsxCell(sheet, u"F5"_s).value(u"format"_s).toString(), u"0"_s);
    QCOMPARE(xlsxCell(sheet, u"I5"_s).value(u"format"_s).toString(), u"General"_s);
    QCOMPARE(xlsxCell(sheet, u"P8"_s).value(u"value"_s).toString(), u"Иванов Иван Иванович Итог"_s);
    // Lectures: 36 + 72 and the row without them.
    QCOMPARE(xlsxCell(sheet, u"F8"_s).value(u"value"_s).toDouble(), 108.0);
    QCOMPARE(xlsxCell(sheet, u"F8"_s).value(u"type"_s).toString(), u"n"_s);
    QCOMPARE(sheet.value(u"maxRow"_s).toInt(), 8);

    // Printing: A4 landscape on the page's width, the three heading rows on every page, the
    // signatures at the foot of every page, the heading frozen.
    QCOMPARE(sheet.value(u"orientation"_s).toString(), u"landscape"_s);
    QCOMPARE(sheet.value(u"paperSize"_s).toInt(), 9);
    QVERIFY(sheet.value(u"fitToPage"_s).toBool());
    // One page wide (1 is the file's default, which it need not write), as many pages high as
    // the rows take.
    QVERIFY(sheet.value(u"fitToWidth"_s).isNull() || sheet.value(u"fitToWidth"_s).toInt() == 1);
    QCOMPARE(sheet.value(u"fitToHeight"_s).toInt(), 0);
    QCOMPARE(sheet.value(u"printTitleRows"_s).toString(), u"$2:$4"_s);
    QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A5"_s);
    QCOMPARE(sheet.value(u"footer"_s).toArray(),
             (QJsonArray{u"Директор НОРВИЛ ____________"_s, u"Зав. кафедрой ____________"_s,
                         u"Преподаватель ____________"_s}));
}

// The plans of all teachers in one book: a sheet per teacher, named by the teacher in a form
// Excel takes.
void TestReportSheets::everyTeacherHasASheet()
{
    m_db->exec(u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES"
               " (10, 'Иванов Игорь Ильич', 1),"
               " (11, 'Константинопольский-Задунайский Александр Вениаминович', 1),"
               " (12, 'Сидоров/Петров: [Иван] Юрьевич', 2);"
               "INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
               " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year) VALUES"
               " (1, 1, 1, 1, 10, 1, 1, 1, 1, 'Зачет', 0, 'Очная', 1),"
               " (1, 1, 1, 1, 11, 2, 1, 1, 1, 'Зачет', 0, 'Очная', 1),"
               " (1, 1, 1, 1, 12, 3, 1, 1, 1, 'Зачет', 0, 'Очная', 1)"_s);
    Report &plans = reports().individualPlan();
    const QList<qint64> teachers
            = PlanQueries::teachersWithRows(module().connection->database(), module().year());
    for (const qint64 teacher : teachers) {
        PlanQueries::openTeacher(module().curriculum.dataset, teacher);
        QVERIFY(plans.prepare());
    }
    const XlsxBook book = write(plans, u"all.xlsx"_s);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QStringList names;
    for (const QJsonValue &sheet : book.sheets)
        names << sheet.toObject().value(u"name"_s).toString();
    // By name: two teachers are "Иванов И. И.", the long name is cut to 31 characters, the
    // characters Excel refuses become "_".
    QCOMPARE(names,
             (QStringList{u"Иванов И. И."_s, u"Иванов И. И. (2)"_s,
                          u"Константинопольский-Задунайский"_s, u"Петрова А. С."_s,
                          u"Сидоров П. А."_s, u"Сидоров_Петров_ _. Ю."_s}));
    // Each sheet holds its own teacher's rows and totals.
    for (qsizetype i = 0; i < book.sheets.size(); ++i) {
        const QJsonObject sheet = book.sheet(i);
        const int last = sheet.value(u"maxRow"_s).toInt();
        PlanQueries::openTeacher(module().curriculum.dataset, teachers.at(i));
        QCOMPARE(last - 5, module().curriculum.dataset->recordCount());
        QCOMPARE(xlsxCell(sheet, u"P%1"_s.arg(last)).value(u"value"_s).toString(),
                 module().curriculum.teacherName->asString() + u" Итог"_s);
    }
}

// A saved report read back has the same runs: its sheets hold the same rows, named by the
// report and number.
void TestReportSheets::savedReportGivesTheSameSheets()
{
    Report &plans = reports().individualPlan();
    for (const int teacher : {1, 2}) {
        PlanQueries::openTeacher(module().curriculum.dataset, teacher);
        QVERIFY(plans.prepare());
    }
    const QList<Spreadsheet::Sheet> made = ReportSheets::make(plans, {});
    QString error;
    const QString file = m_dir.filePath(u"plans.orp"_s);
    QVERIFY2(ReportFile::save(plans.preparedPages(), file, &error), qPrintable(error));
    PreparedPages pages;
    QVERIFY2(ReportFile::open(file, &pages, &error), qPrintable(error));
    plans.setPreparedPages(pages);
    const QList<Spreadsheet::Sheet> read = ReportSheets::make(plans, {});
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).name, u"Индивидуальный план 1"_s);
    QCOMPARE(read.at(1).name, u"Индивидуальный план 2"_s);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(read.at(i).titleLines, made.at(i).titleLines);
        QCOMPARE(read.at(i).headingTexts(), made.at(i).headingTexts());
        QCOMPARE(read.at(i).rows.size(), made.at(i).rows.size());
        QCOMPARE(read.at(i).totals.size(), made.at(i).totals.size());
    }
}

// LibreOffice prints each teacher's sheet on a page of its own with the same characters as
// the report's PDF page.
void TestReportSheets::printedSheetShowsTheReportsText()
{
    Report &plans = reports().individualPlan();
    for (const int teacher : {1, 2}) {
        PlanQueries::openTeacher(module().curriculum.dataset, teacher);
        QVERIFY(plans.prepare());
    }
    QString error;
    const QString reportPdf = m_dir.filePath(u"report.pdf"_s);
    QVERIFY2(PdfExport::write(plans.preparedPages(), reportPdf, plans.name(), &error),
             qPrintable(error));
    QVERIFY(write(plans, u"book.xlsx"_s).error.isEmpty());
    const QString converted
            = runTool(u"soffice"_s,
                      {u"-env:UserInstallation=file://"_s + m_dir.filePath(u"office"_s),
                       u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s,
                       m_dir.filePath(u"printed"_s), m_dir.filePath(u"book.xlsx"_s)},
                      m_dir.path());
    QVERIFY2(converted.isEmpty(), qPrintable(converted));
    const PdfText printed = readPdf(m_dir.filePath(u"printed/book.pdf"_s));
    const PdfText report = readPdf(reportPdf);
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QCOMPARE(printed.pages.size(), report.pages.size());
    for (qsizetype i = 0; i < report.pages.size(); ++i)
        QCOMPARE(inkOf({printed.pages.at(i)}), inkOf({report.pages.at(i)}));
}

void TestReportSheets::failedWriteSaysWhy()
{
    Report &report = prepare(u"frxPrepods"_s);
    QString error;
    const QString file = m_dir.filePath(u"no/such/folder/list.xlsx"_s);
    QVERIFY(!report.spreadsheetWriter()(report, file, &error));
    QVERIFY2(error.contains(u"list.xlsx"_s), qPrintable(error));
    QVERIFY(!QFileInfo::exists(file));

    // A report without pages has nothing to write.
    Report &empty = reports().semesterPlan();
    QVERIFY(!empty.spreadsheetWriter()(empty, m_dir.filePath(u"empty.xlsx"_s), &error));
    QCOMPARE(error,
             u"Нечего записывать в «%1»: в отчете нет ни одной страницы"_s.arg(
                     m_dir.filePath(u"empty.xlsx"_s)));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"empty.xlsx"_s)));
}

QTEST_MAIN(TestReportSheets)
#include "tst_report_sheets.moc"
