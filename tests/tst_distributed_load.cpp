// The distributed load: a teacher's lines (rows by semester and employment, the subtotals, the
// year's totals, the planned hours and the difference) from hand-made teachers and from the
// reference data, the department's summary with its lectures' shares, and both reports prepared
// over the data module, exported and read back.

#include "ReportReadBack.h"
#include "TestDatabase.h"
#include "XlsxReadBack.h"
#include "common/Fonts.h"
#include "department/DataModule.h"
#include "reporting/DepartmentLoad.h"
#include "reporting/DepartmentLoadReport.h"
#include "reporting/DistributedLoad.h"
#include "reporting/DistributedLoadReport.h"
#include "reporting/LoadChart.h"
#include "reporting/ReportRuns.h"
#include "reporting/ReportSet.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/RtfExport.h"
#include "teachers/LoadChartWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using PlannedEmployment = DistributedLoad::Employment;
using DistributedLoad::Line;
using DistributedLoad::Row;
using DistributedLoad::Teacher;

namespace {

// A row of the kinds given by their short titles ("лек" 36, "экз" 12.5).
Row row(int semester, int employment, const QString &studyForm,
        const QList<std::pair<const char16_t *, double>> &hours)
{
    Row r;
    r.semester = semester;
    r.employment = employment;
    r.discipline = u"Дисциплина %1.%2"_s.arg(semester).arg(employment);
    r.studyForm = studyForm;
    const auto &kinds = DistributedLoad::kinds();
    for (const auto &[title, value] : hours) {
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto &k) {
            return QStringView(k.title) == QStringView(title);
        });
        r.hours[size_t(kind - kinds.begin())] = value;
    }
    return r;
}

// Hours as the tests write them: the locale's decimal comma, no group separator.
QString hours(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// The lines as "label = total", for comparing whole tables.
QStringList labelled(const QList<Line> &lines)
{
    QStringList out;
    for (const Line &line : lines)
        out << (line.type == Line::Type::Semester ? line.label
                                                  : line.label + u" = "_s + hours(line.total));
    return out;
}

const PlannedEmployment Staff{.id = 1, .kind = u"Штатный"_s, .rate = 1.0, .plannedHours = 730};
const PlannedEmployment Combined{
        .id = 2, .kind = u"Внутренний совместитель"_s, .rate = 0.5, .plannedHours = 365};
const PlannedEmployment Hourly{.id = 3, .kind = u"Почасовик"_s, .plannedHours = 150};

} // namespace

class TestDistributedLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesOfATeacher_data();
    void linesOfATeacher();
    void studyFormsSplitTheTotal();
    void readsTheTeachersRows();
    void departmentSummary();
    void lectureShares_data();
    void lectureShares();
    void distributedLoadReadBack();
    void departmentLoadReadBack();
    void everyTeacherARun();
    void preparingAllCancelled_data();
    void preparingAllCancelled();
    void preparingEachThrows();
    void chartDrawn();
    void chartWindow();

private:
    DataModule &module();
    ReportSet &reports();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_module;
    std::unique_ptr<ReportSet> m_reports;
};

void TestDistributedLoad::initTestCase()
{
    installFontSubstitutions();
}

void TestDistributedLoad::init()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_db = std::make_unique<TestDatabase>();
    m_db->fillReferenceData();
    // Иванов holds a whole rate and a quarter of one, his spring row under the quarter;
    // Петрова is a почасовик of 100 hours; Сидоров holds none.
    m_db->exec(u"INSERT INTO Stavki (ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy)"
               " VALUES (1, 1, 1, 'Штатный', '1', 0),"
               " (2, 1, 1, 'Внутренний совместитель', '0,25', 0),"
               " (3, 2, 1, 'Почасовик', '', 100);"
               "UPDATE Uch_plan SET ID_stavki = 2 WHERE ID = 3"_s);
}

void TestDistributedLoad::cleanup()
{
    m_reports.reset();
    m_module.reset();
    m_db.reset();
}

DataModule &TestDistributedLoad::module()
{
    if (!m_module)
        m_module = m_db->openModule();
    return *m_module;
}

ReportSet &TestDistributedLoad::reports()
{
    if (!m_reports)
        m_reports = std::make_unique<ReportSet>(module());
    return *m_reports;
}

void TestDistributedLoad::linesOfATeacher_data()
{
    QTest::addColumn<QList<PlannedEmployment>>("employments");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("expected");

    // Rows of both employments in the autumn, of the second alone in the spring: each subtotal
    // sums its own rows, the year's employment totals both semesters, the difference each
    // employment's plan and the whole.
    QTest::newRow("two employments, rows in both")
            << QList<PlannedEmployment>{Staff, Combined}
            << QList<Row>{row(1, 0, u"Очная"_s, {{u"лек", 36}, {u"экз", 12.5}}),
                          row(1, 1, u"Очная"_s, {{u"лаб", 18}}),
                          row(1, 0, u"Заочная"_s, {{u"прак", 10}, {u"зач", 2.25}}),
                          row(2, 1, u"Очная"_s, {{u"курсП", 25}, {u"маг", 40}})}
            << QStringList{u"1 семестр (осенний)"_s,
                           u"Дисциплина 1.0 = 48,5"_s,
                           u"Дисциплина 1.0 = 12,25"_s,
                           u"Итого по ставке Штатный (1 ст.) = 60,75"_s,
                           u"Дисциплина 1.1 = 18"_s,
                           u"Итого по ставке Внутренний совместитель (0,5 ст.) = 18"_s,
                           u"Итого за 1 семестр (осенний) = 78,75"_s,
                           u"2 семестр (весенний)"_s,
                           u"Дисциплина 2.1 = 65"_s,
                           u"Итого по ставке Внутренний совместитель (0,5 ст.) = 65"_s,
                           u"Итого за 2 семестр (весенний) = 65"_s,
                           u"Итого за год по ставке Штатный (1 ст.) = 60,75"_s,
                           u"Итого за год по ставке Внутренний совместитель (0,5 ст.) = 83"_s,
                           u"Итого за год = 143,75"_s,
                           u"Плановая нагрузка по ставке Штатный (1 ст.) = 730"_s,
                           u"Разница по ставке Штатный (1 ст.) = -669,25"_s,
                           u"Плановая нагрузка по ставке Внутренний совместитель (0,5 ст.) = 365"_s,
                           u"Разница по ставке Внутренний совместитель (0,5 ст.) = -282"_s,
                           u"Плановая нагрузка всего = 1095"_s,
                           u"Разница с плановой нагрузкой = -951,25"_s};
    // A почасовик has hours, no rate; over them the difference is positive.
    QTest::newRow("почасовик over the hours")
            << QList<PlannedEmployment>{Hourly}
            << QList<Row>{row(2, 0, u"Очная"_s, {{u"лек", 100}, {u"экз", 60.5}})}
            << QStringList{u"2 семестр (весенний)"_s,
                           u"Дисциплина 2.0 = 160,5"_s,
                           u"Итого по ставке Почасовик (150 ч) = 160,5"_s,
                           u"Итого за 2 семестр (весенний) = 160,5"_s,
                           u"Итого за год = 160,5"_s,
                           u"Плановая нагрузка по ставке Почасовик (150 ч) = 150"_s,
                           u"Разница с плановой нагрузкой = 10,5"_s};
    // No employment: the rows' own subtotal, and no plan to compare with.
    QTest::newRow("no employment")
            << QList<PlannedEmployment>{} << QList<Row>{row(1, -1, u"Очная"_s, {{u"лек", 20}})}
            << QStringList{
                       u"1 семестр (осенний)"_s,   u"Дисциплина 1.-1 = 20"_s,
                       u"Итого без ставки = 20"_s, u"Итого за 1 семестр (осенний) = 20"_s,
                       u"Итого за год = 20"_s,     u"Плановая нагрузка: ставка не задана = 0"_s};
    // No rows: no semester, and the whole plan is missing.
    QTest::newRow("no rows") << QList<PlannedEmployment>{Staff} << QList<Row>{}
                             << QStringList{u"Итого за год = 0"_s,
                                            u"Плановая нагрузка по ставке Штатный (1 ст.) = 730"_s,
                                            u"Разница с плановой нагрузкой = -730"_s};
}

void TestDistributedLoad::linesOfATeacher()
{
    QFETCH(QList<PlannedEmployment>, employments);
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, expected);
    const Teacher teacher{
            .name = u"Иванов Иван Иванович"_s, .employments = employments, .rows = rows};
    QCOMPARE(labelled(DistributedLoad::lines(teacher)), expected);
}

// A row's total counts in the column of its form of study; a form the calculation does not know
// counts as extramural. Every total line splits the same way.
void TestDistributedLoad::studyFormsSplitTheTotal()
{
    const Teacher teacher{.employments = {Staff},
                          .rows = {row(1, 0, u"Очная"_s, {{u"лек", 10}}),
                                   row(1, 0, u"Заочная"_s, {{u"лек", 20}}),
                                   row(1, 0, u"Очно-заочная"_s, {{u"прак", 4}, {u"конс", 0.5}}),
                                   row(1, 0, u"Вечерняя"_s, {{u"лаб", 8}})}};
    const QList<Line> lines = DistributedLoad::lines(teacher);
    QList<std::array<double, 4>> split;
    for (const Line &line : lines)
        if (line.type != Line::Type::Semester && line.type != Line::Type::Planned
            && line.type != Line::Type::Difference)
            split.append({line.fullTime, line.extramural, line.partTime, line.total});
    const QList<std::array<double, 4>> expected{
            {10, 0, 0, 10},      {0, 20, 0, 20},      {0, 0, 4.5, 4.5},
            {0, 8, 0, 8},        {10, 28, 4.5, 42.5}, // the employment's subtotal
            {10, 28, 4.5, 42.5}, // the semester's
            {10, 28, 4.5, 42.5}, // the year's
    };
    QCOMPARE(split, expected);
}

// Teacher 1 of the reference data: a row of semester 1 (autumn) and one of semester 2 (spring),
// each kind from the curriculum's own derived values; independent work is no hours of his.
void TestDistributedLoad::readsTheTeachersRows()
{
    const Teacher teacher = DistributedLoad::read(module(), 1);
    QCOMPARE(teacher.name, u"Иванов Иван Иванович"_s);
    QCOMPARE(teacher.position, u"Доцент"_s);
    QCOMPARE(teacher.degree, u"Кандидат наук"_s);
    QCOMPARE(teacher.department, u"Кафедра информационных систем и технологий"_s);
    QCOMPARE(teacher.faculty, u"Факультет информационных технологий"_s);
    QCOMPARE(teacher.yearName, u"2026/2027"_s);
    QCOMPARE(teacher.employments.size(), 2);
    QCOMPARE(teacher.employments.at(0).kind, u"Штатный"_s);
    QCOMPARE(teacher.employments.at(0).plannedHours, 900.0); // the default hours of a rate
    QCOMPARE(teacher.employments.at(1).kind, u"Внутренний совместитель"_s);
    QCOMPARE(*teacher.employments.at(1).rate, 0.25);
    QCOMPARE(teacher.employments.at(1).plannedHours, 225.0);
    QCOMPARE(teacher.rows.size(), 2);

    const Row &autumn = teacher.rows.at(0).semester == 1 ? teacher.rows.at(0) : teacher.rows.at(1);
    const Row &spring = &autumn == &teacher.rows.at(0) ? teacher.rows.at(1) : teacher.rows.at(0);
    QCOMPARE(autumn.semester, 1);
    QCOMPARE(spring.semester, 2);
    QCOMPARE(autumn.groups, u"ИС-21"_s);
    QCOMPARE(autumn.students, 25);
    QCOMPARE(spring.groups, u"ПИ-21"_s);
    QCOMPARE(spring.faculty, u"Факультет информационных технологий"_s);
    // The row names no employment: the first; the spring one names the second.
    QCOMPARE(autumn.employment, 0);
    QCOMPARE(spring.employment, 1);
    // 36 lectures, 18 practicals, 18 labs, consultations 36 × 0,05 + 2, exam 25 × 0,5,
    // coursework 25, independent work 30; credit 30 × 0,25 and 54 of independent work in the
    // spring.
    const DistributedLoad::Hours autumnHours{36, 18, 18, 3.8, 12.5, 0, 25, 0, 0,
                                             0,  0,  0,  0,   0,    0, 0,  0, 30};
    const DistributedLoad::Hours springHours{72, 36, 0, 3.6, 0, 7.5, 0, 0, 0,
                                             0,  0,  0, 0,   0, 0,   0, 0, 54};
    for (size_t k = 0; k < autumnHours.size(); ++k) {
        QCOMPARE(autumn.hours[k], autumnHours[k]);
        QCOMPARE(spring.hours[k], springHours[k]);
    }

    // The year as the teachers list counts it: the rows' "Итого", against both rates.
    const QList<Line> lines = DistributedLoad::lines(teacher);
    QStringList totals;
    for (const Line &line : lines)
        if (line.type == Line::Type::YearEmploymentTotal || line.type == Line::Type::YearTotal
            || line.type == Line::Type::Planned || line.type == Line::Type::Difference)
            totals << line.label + u" = "_s + hours(line.total);
    QCOMPARE(totals,
             (QStringList{u"Итого за год по ставке Штатный (1 ст.) = 143,3"_s,
                          u"Итого за год по ставке Внутренний совместитель (0,25 ст.) = 173,1"_s,
                          u"Итого за год = 316,4"_s,
                          u"Плановая нагрузка по ставке Штатный (1 ст.) = 900"_s,
                          u"Разница по ставке Штатный (1 ст.) = -756,7"_s,
                          u"Плановая нагрузка по ставке Внутренний совместитель (0,25 ст.) = 225"_s,
                          u"Разница по ставке Внутренний совместитель (0,25 ст.) = -51,9"_s,
                          u"Плановая нагрузка всего = 1125"_s,
                          u"Разница с плановой нагрузкой = -808,6"_s}));

    // Сидоров holds no employment: no plan, and no difference to tell.
    const QList<Line> none = DistributedLoad::lines(DistributedLoad::read(module(), 3));
    QStringList tail;
    for (qsizetype i = none.size() - 4; i < none.size(); ++i)
        tail << none.at(i).label;
    QCOMPARE(tail,
             (QStringList{u"Итого без ставки"_s, u"Итого за 2 семестр (весенний)"_s,
                          u"Итого за год"_s, u"Плановая нагрузка: ставка не задана"_s}));
}

// A line per teacher and employment, Сидоров's without a plan; the semesters' totals add up to
// the year's, whose plan is that of every employment.
void TestDistributedLoad::departmentSummary()
{
    const QList<Teacher> teachers = DistributedLoad::read(module(), QList<qint64>{1, 2, 3});
    const QList<DepartmentLoad::Line> lines = DepartmentLoad::lines(teachers);
    QStringList printed;
    for (const DepartmentLoad::Line &line : lines)
        printed << u"%1 | %2 | %3 | %4 | %5"_s.arg(
                line.label, line.kind, line.plannedHours ? hours(*line.plannedHours) : u"-"_s,
                hours(line.total), line.difference ? hours(*line.difference) : u"-"_s);
    // Петрова, extramural: 10 lectures, 8 practicals, consultations 10 × 0,15, credit 25 × 0,25,
    // 100 of independent work.
    QCOMPARE(printed,
             (QStringList{u"Иванов Иван Иванович | Штатный | 900 | 143,3 | -756,7"_s,
                          u"Иванов Иван Иванович | Внутренний совместитель | 225 | 173,1 | -51,9"_s,
                          u"Петрова Анна Сергеевна | Почасовик | 100 | 125,75 | 25,75"_s,
                          u"Сидоров Пётр Алексеевич | ставка не задана | - | 48,55 | -"_s,
                          u"Итого по кафедре, 1 семестр (осенний) |  | - | 269,05 | -"_s,
                          u"Итого по кафедре, 2 семестр (весенний) |  | - | 221,65 | -"_s,
                          u"Итого по кафедре за год |  | 1225 | 490,7 | -734,3"_s}));
    QCOMPARE(lines.last().hours[0], 135.0); // лек
}

void TestDistributedLoad::lectureShares_data()
{
    QTest::addColumn<QStringList>("degrees");
    QTest::addColumn<QString>("expected");
    // Two teachers with 30 and 10 lecture hours.
    QTest::newRow("doctor and candidate")
            << QStringList{u"Доктор наук"_s, u"кандидат технических наук"_s}
            << u"Лекции, прочитанные докторами наук: 30 ч из 40 (75 %); кандидатами наук: 10 ч из "
               "40 (25 %)"_s;
    QTest::newRow("no degree") << QStringList{u"Нет"_s, QString()}
                               << u"Лекции, прочитанные докторами наук: 0 ч из 40 (0 %); "
                                  "кандидатами наук: 0 ч из 40 (0 %)"_s;
}

void TestDistributedLoad::lectureShares()
{
    QFETCH(QStringList, degrees);
    QFETCH(QString, expected);
    const QList<Teacher> teachers{
            Teacher{.degree = degrees.at(0),
                    .employments = {Staff},
                    .rows = {row(1, 0, u"Очная"_s, {{u"лек", 30}, {u"прак", 99}})}},
            Teacher{.degree = degrees.at(1),
                    .employments = {Staff},
                    .rows = {row(2, 0, u"Очная"_s, {{u"лек", 10}})}}};
    QCOMPARE(DepartmentLoad::lectureSharesText(DepartmentLoad::lectureShares(teachers)), expected);
    // Without lectures there is no share to print.
    QCOMPARE(DepartmentLoad::lectureSharesText({}), QString());
}

// Teacher 1's report as PDF and RTF: the title, the kinds' heading, his rows and totals and the
// signatures; nothing cut off.
void TestDistributedLoad::distributedLoadReadBack()
{
    DistributedLoadReport &load = reports().distributedLoad();
    QVERIFY(load.prepareTeacher(1));
    const PreparedPages &pages = load.report().preparedPages();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(cutOffTexts(pages), QStringList());
    QCOMPARE(load.report().title(), u"Распределенная нагрузка — Иванов И. И., 2026/2027"_s);

    const QString pdfFile = QDir(m_db->dir()).filePath(u"load.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, pdfFile, load.report().title(), &error), qPrintable(error));
    const PdfText pdf = readPdf(pdfFile);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString text = pdf.pages.join(u'\n');
    for (const QString &expected :
         {u"Индивидуальная распределенная нагрузка на 2026/2027 учебный год"_s,
          u"Факультет информационных технологий"_s,
          u"Кафедра: Кафедра информационных систем и технологий"_s,
          u"Иванов Иван Иванович, Доцент, Кандидат наук"_s,
          u"курсП"_s,
          u"аспир"_s,
          u"1 семестр (осенний)"_s,
          u"Базы данных"_s,
          u"ИС-21"_s,
          u"143,3"_s,
          u"3,8"_s,
          u"2 семестр (весенний)"_s,
          u"173,1"_s,
          u"совместитель"_s,
          u"Итого за год"_s,
          u"316,4"_s,
          u"225"_s,
          u"-808,6"_s,
          u"Директор (декан)"_s,
          u"Зав. кафедрой"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));

    const QString rtfFile = QDir(m_db->dir()).filePath(u"load.rtf"_s);
    QVERIFY2(RtfExport::write(pages, rtfFile, load.report().title(), &error), qPrintable(error));
    QFile in(rtfFile);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const RtfDocument rtf = parseRtf(in.readAll());
    QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
    QCOMPARE(rtf.sections.size(), 1);
    QVERIFY(rtf.sections.first().header.contains(u"Иванов Иван Иванович"_s));
    QVERIFY(rtf.sections.first().body.contains(u"Итого по ставке Штатный (1 ст.)"_s));
    QVERIFY(rtf.sections.first().body.contains(u"-808,6"_s));
    QVERIFY(rtf.sections.first().footer.contains(u"Директор (декан)"_s));
}

// Department 1 as a workbook: numbers as numbers under their kinds, the totals, the shares.
void TestDistributedLoad::departmentLoadReadBack()
{
    DepartmentLoadReport &load = reports().departmentLoad();
    QVERIFY(load.prepareDepartment(1));
    QCOMPARE(cutOffTexts(load.report().preparedPages()), QStringList());
    const QString file = QDir(m_db->dir()).filePath(u"department.xlsx"_s);
    QString error;
    QVERIFY2(load.report().spreadsheetWriter()(load.report(), file, &error), qPrintable(error));
    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const QJsonObject sheet = book.sheet(0);
    // The department, cut to the 31 characters a sheet's name may have.
    QCOMPARE(sheet.value(u"name"_s).toString(), u"Кафедра информационных систем и"_s);
    // Find the rows by their first cell.
    QHash<QString, QJsonArray> rows;
    QString shares;
    for (int r = 1; r <= 20; ++r) {
        const QJsonArray values = xlsxRow(sheet, r);
        if (!values.isEmpty() && values.at(0).isString())
            rows.insert(values.at(0).toString(), values);
        for (const QJsonValue &value : values)
            if (value.toString().startsWith(u"Лекции, прочитанные"))
                shares = value.toString();
    }
    QVERIFY2(rows.value(u"Распределение учебной нагрузки кафедры информационных систем и "
                        "технологий на 2026/2027 учебный год"_s)
                             .size()
                     > 0,
             qPrintable(QStringList(rows.keys()).join(u'\n')));
    // Преподаватель, должность, степень, вид, ставка, план, 17 kinds and СРС, всего, разница:
    // Иванов's quarter rate, his second line (the later of a name is kept above), with his
    // spring row.
    const QJsonArray ivanov = rows.value(u"Иванов Иван Иванович"_s);
    QVERIFY(!ivanov.isEmpty());
    QCOMPARE(ivanov.at(1).toString(), u"Доцент"_s);
    QCOMPARE(ivanov.at(3).toString(), u"Внутренний совместитель"_s);
    QCOMPARE(ivanov.at(4).toDouble(), 0.25);
    QCOMPARE(ivanov.at(5).toDouble(), 225.0);
    QCOMPARE(ivanov.at(6).toDouble(), 72.0); // лек
    QCOMPARE(ivanov.at(9).toDouble(), 3.6); // конс
    QCOMPARE(ivanov.at(23).toDouble(), 54.0); // СРС
    QCOMPARE(ivanov.at(24).toDouble(), 173.1);
    QCOMPARE(ivanov.at(25).toDouble(), -51.9);
    const QJsonArray year = rows.value(u"Итого по кафедре за год"_s);
    QCOMPARE(year.at(5).toDouble(), 1225.0);
    QCOMPARE(year.at(24).toDouble(), 442.15);
    QCOMPARE(shares,
             u"Лекции, прочитанные докторами наук: 0 ч из 118 (0 %); кандидатами наук: "
             "108 ч из 118 (91,5 %)"_s);

    // The chart goes with the sheet as a picture, the one the report printed.
    QProcess zip;
    zip.start(u"python3"_s,
              {u"-c"_s,
               u"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
               "print(*[n for n in z.namelist() if '/media/' in n])"_s,
               file});
    QVERIFY(zip.waitForFinished());
    QCOMPARE(QString::fromUtf8(zip.readAllStandardOutput()).trimmed(), u"xl/media/image1.png"_s);
}

// Every teacher with rows, by name, a run each; one without rows is left out.
void TestDistributedLoad::everyTeacherARun()
{
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (4, 'Абрамов Олег', 1)"_s);
    DistributedLoadReport &load = reports().distributedLoad();
    QVERIFY(load.prepareAll());
    QStringList titles;
    for (const ReportRun &run : load.report().runs())
        titles << run.title;
    QCOMPARE(titles,
             (QStringList{u"Распределенная нагрузка — Иванов И. И., 2026/2027"_s,
                          u"Распределенная нагрузка — Петрова А. С., 2026/2027"_s,
                          u"Распределенная нагрузка — Сидоров П. А., 2026/2027"_s}));
    QCOMPARE(load.report().documentTitle(), u"Распределенная нагрузка преподавателей, 2026/2027"_s);
}

void TestDistributedLoad::preparingAllCancelled_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<int>("count");

    // Three teachers with rows, two departments; -1 never cancels.
    QTest::newRow("teachers, all") << false << -1 << 3;
    QTest::newRow("teachers, before the first") << false << 0 << 3;
    QTest::newRow("teachers, before the last") << false << 2 << 3;
    QTest::newRow("departments, all") << true << -1 << 2;
    QTest::newRow("departments, before the last") << true << 1 << 2;
}

// After one run of its own, the report prepares all with progress counting the teachers or the
// departments; a cancel leaves the runs and pages of before, whatever was prepared since.
void TestDistributedLoad::preparingAllCancelled()
{
    QFETCH(bool, department);
    QFETCH(int, cancelAt);
    QFETCH(int, count);

    DistributedLoadReport &teachers = reports().distributedLoad();
    DepartmentLoadReport &departments = reports().departmentLoad();
    Report &report = department ? departments.report() : teachers.report();
    QVERIFY(department ? departments.prepareDepartment(1) : teachers.prepareTeacher(1));
    const QList<ReportRun> before = report.runs();
    const qsizetype pagesBefore = report.preparedPages().size();
    QCOMPARE(before.size(), 1);

    QList<std::pair<int, int>> calls;
    const ReportProgress progress = [&](int done, int total) {
        calls << std::pair{done, total};
        return done != cancelAt;
    };
    const bool done = department ? departments.prepareAll(progress) : teachers.prepareAll(progress);

    QList<std::pair<int, int>> expected;
    const int last = cancelAt < 0 ? count : cancelAt;
    for (int i = 0; i <= last; ++i)
        expected << std::pair{i, count};
    QCOMPARE(calls, expected);
    QCOMPARE(done, cancelAt < 0);
    if (cancelAt < 0) {
        QCOMPARE(report.runs().size(), 1 + count);
        QVERIFY(report.preparedPages().size() > pagesBefore);
    } else {
        QCOMPARE(report.runs().size(), 1);
        QCOMPARE(report.runs().constFirst().title, before.constFirst().title);
        QCOMPARE(report.preparedPages().size(), pagesBefore);
    }
}

// A run that throws takes back the runs prepared before it in the same call, and the exception
// reaches the caller.
void TestDistributedLoad::preparingEachThrows()
{
    DistributedLoadReport &load = reports().distributedLoad();
    QVERIFY(load.prepareTeacher(2));
    const qsizetype pagesBefore = load.report().preparedPages().size();
    const auto prepareOne = [&](int i) {
        QVERIFY(load.prepareTeacher(1));
        if (i == 1)
            throw std::runtime_error("read failed");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             ReportRuns::prepareEach(load.report(), 3, prepareOne, {}));
    QCOMPARE(load.report().runs().size(), 1);
    QCOMPARE(load.report().runs().constFirst().title,
             u"Распределенная нагрузка — Петрова А. С., 2026/2027"_s);
    QCOMPARE(load.report().preparedPages().size(), pagesBefore);
}

namespace {

// Within the band, over it, under it, and without a plan; the margins are 10 % over, 20 % under.
LoadChart::Chart fourTeachers()
{
    return LoadChart::Chart{.title = u"Нагрузка"_s,
                            .entries = {{u"Иванов"_s, 880, 900},
                                        {u"Петрова"_s, 1200, 900},
                                        {u"Сидоров"_s, 300, 730},
                                        {u"Абрамов"_s, 150, 0}},
                            .over = 0.1,
                            .under = 0.2};
}

// Each teacher's row of the drawing: the bar's colour in its middle, the band's beside it, white
// where neither is, the plan's mark in black.
void checkRows(const QImage &image, const LoadChart::Chart &chart, const LoadChart::Layout &parts,
               double scale)
{
    const auto at = [&](double x, double y) {
        return image.pixelColor(QPointF(x * scale, y * scale).toPoint());
    };
    const QList<LoadChart::Standing> expected{LoadChart::Standing::Within,
                                              LoadChart::Standing::Over, LoadChart::Standing::Under,
                                              LoadChart::Standing::NoPlan};
    QCOMPARE(parts.bars.size(), chart.entries.size());
    for (int i = 0; i < chart.entries.size(); ++i) {
        const LoadChart::Entry &entry = chart.entries.at(i);
        QCOMPARE(LoadChart::standing(entry, chart), expected.at(i));
        const QRectF bar = parts.bars.at(i);
        QVERIFY(parts.plot.contains(bar.center()));
        QCOMPARE(bar.left(), parts.xOf(0));
        QCOMPARE(bar.right(), parts.xOf(entry.load));
        QCOMPARE(at(bar.center().x(), bar.center().y()), LoadChart::colorOf(expected.at(i)));
        // Past the bar's end on its line: white, or the band where the plan reaches.
        const double past = bar.right() + 3;
        const double band = parts.bands.at(i).left();
        const bool inBand = entry.planned > 0 && past >= band && past <= parts.bands.at(i).right();
        QCOMPARE(at(past, bar.center().y()), inBand ? LoadChart::BandColor : QColor(Qt::white));
        if (entry.planned > 0) {
            // The band's top edge, clear of the bar, and the plan's mark.
            const double bandY = parts.bands.at(i).top() + 2;
            QCOMPARE(at((band + parts.bands.at(i).right()) / 2 + 4, bandY), LoadChart::BandColor);
            QCOMPARE(at(parts.plannedX.at(i), bandY), QColor(Qt::black));
        }
    }
    // The rows follow each other down the plot.
    for (int i = 1; i < parts.bars.size(); ++i)
        QVERIFY(parts.bars.at(i).top() > parts.bars.at(i - 1).bottom());
}

} // namespace

// The drawing as the department's report prints it, at twice its natural size: the scale ends
// past the largest load and band.
void TestDistributedLoad::chartDrawn()
{
    const LoadChart::Chart chart = fourTeachers();
    const QImage image = LoadChart::image(chart, 2.0);
    const QSizeF natural = LoadChart::naturalSize(4);
    QCOMPARE(image.size(), (natural * 2).toSize());
    const LoadChart::Layout parts = LoadChart::layout(chart, QRectF(QPointF(0, 0), natural));
    // A round end past the largest load: a whole number of ticks, at most one more than needed.
    QVERIFY(parts.scaleEnd >= 1200 * 1.05);
    QVERIFY(parts.scaleEnd < 1200 * 1.05 + parts.tickStep);
    QCOMPARE(std::fmod(parts.scaleEnd, parts.tickStep), 0.0);
    checkRows(image, chart, parts, 2.0);
}

// The window paints the same drawing at its view's size, and says in words who is over- or
// under-loaded.
void TestDistributedLoad::chartWindow()
{
    LoadChartWindow window;
    const LoadChart::Chart chart = fourTeachers();
    window.setChart(chart);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LoadChartView *view = window.view();
    const QImage image = view->grab().toImage();
    checkRows(image, chart, view->chartLayout(), image.width() / double(view->width()));
    QCOMPARE(view->accessibleDescription(),
             u"Иванов: 880 ч из 900, в пределах; Петрова: 1200 ч из 900, перегрузка; Сидоров: "
             "300 ч из 730, недогрузка; Абрамов: 150 ч из 0, ставка не задана"_s);
    QCOMPARE(window.findChild<QLabel *>(u"summaryLabel"_s)->text(),
             u"Преподавателей: 4; с перегрузкой: 1; с недогрузкой: 1."_s);
}

QTEST_MAIN(TestDistributedLoad)
#include "tst_distributed_load.moc"
