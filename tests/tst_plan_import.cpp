// The university's working plan (.plx) into the curriculum of a year.
//  - The reader over a real plan file: its 61 lines and 472 hour rows, the hours of a few
//    disciplines per semester checked by hand against the file, the whole plan's lectures and
//    practicals, the rows of kind of hours 5 and the totals (1000) never added, the modules
//    that repeat their lines' hours.
//  - Files refused with their messages: not XML, another XML, cut short, in UTF-8, damaged, with
//    references that find no row.
//  - The import on both engines: exactly the expected rows in the year, with no teacher, one
//    row of a stream for several groups, each assessment form and work in its column, names of
//    up to 255 characters whole, the disciplines missing from the database added by name, the
//    same plan twice adding nothing (through a stream's groups too), the department's own
//    disciplines, refused requests and a failure midway leaving nothing.
//  - orventa-cli import-plan end to end.

#include "CliRun.h"
#include "TestDatabase.h"

#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "importing/PlanFile.h"
#include "importing/PlanImport.h"

#include <QFile>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString planPath()
{
    return QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/plans/college-plan-2024.plx");
}

QByteArray planBytes()
{
    QFile file(planPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the plan fixture is missing");
    return file.readAll();
}

// The fixture's text, to be changed and written back as the planning software writes it.
QString planText()
{
    const QByteArray bytes = planBytes();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

QByteArray utf16(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
}

// The plan with one piece of its text replaced (the first occurrence).
QByteArray planWith(const QString &before, const QString &after)
{
    QString text = planText();
    const qsizetype at = text.indexOf(before);
    if (at < 0)
        qFatal("the plan fixture lacks the text to replace");
    text.replace(at, before.size(), after);
    return utf16(text);
}

const PlanFile::Plan &realPlan()
{
    static const PlanFile::Plan plan = PlanFile::read(planPath());
    return plan;
}

// Every Uch_plan row of the database, in key order, as "semester|spec|group|discipline|teacher|
// lectures|practicals|labs|independent|form|coursework|study form|year|review|course project|
// контрольная|РГР|stream", the stream being the linked groups by key ("1,2"), empty without
// links.
QStringList curriculumRows(Database &db)
{
    QHash<qint64, QStringList> streams;
    {
        const std::unique_ptr<Query> links
                = db.prepare(u"SELECT ID_plan, ID_grupi FROM Uch_plan_grups ORDER BY ID_link"_s);
        while (links->step())
            streams[links->int64(0)].append(links->text(1));
    }
    const std::unique_ptr<Query> query = db.prepare(
            u"SELECT u.Semestr, u.ID_spec, u.ID_grupi, d.Name_discip, u.ID_prepoda, u.Lekcii,"
            " u.Praktika, u.Lab_rab, u.Samost_rab, u.Forma_kontr, u.Kurs_rab, u.Forma_obuch,"
            " u.ID_year, u.Needs_review, u.Kurs_proekt, u.Kontr_rab, u.RGR, u.ID FROM Uch_plan u"
            " LEFT JOIN Disciplins d ON d.ID_discip = u.ID_discip ORDER BY u.ID"_s);
    QStringList rows;
    while (query->step()) {
        QStringList cells;
        for (int c = 0; c < 17; ++c)
            cells.append(query->isNull(c) ? u"∅"_s : query->text(c));
        cells.append(streams.value(query->int64(17)).join(u','));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

QStringList disciplineNames(Database &db)
{
    const std::unique_ptr<Query> query
            = db.prepare(u"SELECT Name_discip FROM Disciplins ORDER BY ID_discip"_s);
    QStringList names;
    while (query->step())
        names.append(query->text(0));
    return names;
}

// What the database holds, for "nothing was written".
QString snapshot(TestDatabase &db)
{
    return curriculumRows(db.database()).join(u'\n') + u"\n--\n"_s
            + disciplineNames(db.database()).join(u'\n') + u"\n--\n"_s
            + db.scalar(u"SELECT COUNT(*) FROM AcademicYears"_s);
}

} // namespace

class TestPlanImport : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryLineAndHourRow();
    void hoursOfADisciplineInASemester_data();
    void hoursOfADisciplineInASemester();
    void wholePlanIsNotCountedTwice();
    void refusedFiles_data();
    void refusedFiles();
    void rowsFromDiffgramBeforeAreNotRead();

    void importMakesExactlyTheRows();
    void assessmentFormsAndWorksCarried_data();
    void assessmentFormsAndWorksCarried();
    void longNamesKeptWhole();
    void sameImportTwiceAddsNothing();
    void departmentsOwnDisciplinesByDefault();
    void refusedRequests_data();
    void refusedRequests();
    void failureMidwayLeavesNothing();

    void cliImportsAPlan();
    void cliRefusesAndWritesNothing_data();
    void cliRefusesAndWritesNothing();
};

void TestPlanImport::readsEveryLineAndHourRow()
{
    const PlanFile::Plan &plan = realPlan();
    QCOMPARE(plan.lines.size(), 61);
    QCOMPARE(plan.hourRows, 472);
    QCOMPARE(plan.semestersPerCourse, 2);
    QCOMPARE(plan.academicYear, u"2024-2025"_s);
    QCOMPARE(plan.yearName(), u"2024/2025"_s);
    QCOMPARE(plan.studyForm, u"Очная"_s);
    QCOMPARE(plan.programmeCode, u"09.02.07"_s);
    // Codes are trimmed (the file indents those of a module's lines).
    const PlanFile::Line *line = plan.line(u"МДК.01.01"_s);
    QVERIFY(line);
    QCOMPARE(line->name, u"Разработка программных модулей"_s);
    QCOMPARE(line->objectType, PlanFile::ObjectType::Discipline);
    QCOMPARE(plan.line(u"ПМ.01"_s)->key, line->parentKey);
    QVERIFY(!plan.line(u"ПМ.01"_s)->isTaught());
    QCOMPARE(plan.line(u"ОГСЭ.01"_s)->block, u"ОГСЭ"_s);
    QCOMPARE(plan.line(u"УП.01.01"_s)->objectType, PlanFile::ObjectType::Practice);
    QCOMPARE(plan.line(u"ГИА.01"_s)->objectType, PlanFile::ObjectType::FinalAttestation);
    QVERIFY(plan.line(u"ОГСЭ.01"_s)->department.isEmpty()); // this file links none
    QCOMPARE(plan.workKindName(PlanFile::Kind::Consultations), u"Консультации"_s);
}

void TestPlanImport::hoursOfADisciplineInASemester_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("semester");
    QTest::addColumn<double>("lectures");
    QTest::addColumn<double>("practicals");
    QTest::addColumn<double>("independentWork");
    QTest::addColumn<double>("otherHours"); // hours of kinds without a column
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("forms"); // э exam, з credit, о graded credit, р course work

    // Counted by hand in the file: course 1, semester 2 is semester 2; course 2, semester 1 is 3.
    // ОГСЭ.01's 18 practical hours have a row of kind of hours 5 as well: not added.
    QTest::newRow("ОГСЭ.01 course 1 semester 2")
            << u"ОГСЭ.01"_s << 2 << 30.0 << 18.0 << 0.0 << 0.0 << 48.0 << u"о"_s;
    QTest::newRow("ОП.04 without an exam")
            << u"ОП.04"_s << 1 << 34.0 << 68.0 << 0.0 << 0.0 << 102.0 << u""_s;
    QTest::newRow("ОП.04 exam, hours for control")
            << u"ОП.04"_s << 2 << 42.0 << 102.0 << 0.0 << 18.0 << 162.0 << u"э"_s;
    QTest::newRow("МДК.01.01 independent work")
            << u"МДК.01.01"_s << 2 << 46.0 << 48.0 << 2.0 << 0.0 << 96.0 << u""_s;
    QTest::newRow("МДК.01.01 course 2 semester 1")
            << u"МДК.01.01"_s << 3 << 36.0 << 36.0 << 0.0 << 18.0 << 90.0 << u"э"_s;
    QTest::newRow("МДК.01.01 course work and course design")
            << u"МДК.01.01"_s << 4 << 18.0 << 18.0 << 0.0 << 36.0 << 72.0 << u"ор"_s;
    QTest::newRow("a practice") << u"УП.01.01"_s << 3 << 0.0 << 108.0 << 0.0 << 0.0 << 108.0
                                << u"о"_s;
    QTest::newRow("a module's exam")
            << u"ПM.01.ЭК"_s << 4 << 0.0 << 0.0 << 0.0 << 18.0 << 18.0 << u"э"_s;
    QTest::newRow("final attestation, course 3 semester 2")
            << u"ГИА.01"_s << 6 << 0.0 << 36.0 << 0.0 << 0.0 << 36.0 << u""_s;
}

void TestPlanImport::hoursOfADisciplineInASemester()
{
    QFETCH(QString, code);
    QFETCH(int, semester);
    QFETCH(double, lectures);
    QFETCH(double, practicals);
    QFETCH(double, independentWork);
    QFETCH(double, otherHours);
    QFETCH(double, total);
    QFETCH(QString, forms);

    const PlanFile::Line *line = realPlan().line(code);
    QVERIFY(line);
    const PlanFile::Semester *s = line->semester(semester);
    QVERIFY(s);
    QCOMPARE(s->course, (semester + 1) / 2);
    QCOMPARE(s->lectures(), lectures);
    QCOMPARE(s->practicals(), practicals);
    QCOMPARE(s->labs(), 0.0);
    QCOMPARE(s->independentWork(), independentWork);
    QCOMPARE(s->consultations(), 0.0);
    QCOMPARE(s->sumOfHours() - lectures - practicals - independentWork, otherHours);
    QCOMPARE(s->total, total);
    QCOMPARE(s->has(PlanFile::Kind::Exam), forms.contains(u'э'));
    QCOMPARE(s->has(PlanFile::Kind::Credit), forms.contains(u'з'));
    QCOMPARE(s->has(PlanFile::Kind::GradedCredit), forms.contains(u'о'));
    QCOMPARE(s->has(PlanFile::Kind::CourseWork), forms.contains(u'р'));
    QCOMPARE(s->has(PlanFile::Kind::CourseProject), false);
}

void TestPlanImport::wholePlanIsNotCountedTwice()
{
    const PlanFile::Plan &plan = realPlan();
    double lectures = 0, practicals = 0, taughtLectures = 0, taughtPracticals = 0;
    int semesters = 0;
    for (const PlanFile::Line &line : plan.lines) {
        for (const PlanFile::Semester &s : line.semesters) {
            lectures += s.lectures();
            practicals += s.practicals();
            if (line.isTaught()) {
                taughtLectures += s.lectures();
                taughtPracticals += s.practicals();
            }
            // The file's own total is the sum of the hours read: neither it nor the rows of
            // kind of hours 5 are among them.
            if (s.total > 0 || s.sumOfHours() > 0) {
                ++semesters;
                QCOMPARE(s.sumOfHours(), s.total);
            }
        }
    }
    QCOMPARE(semesters, 94);
    QCOMPARE(lectures, 1588.0);
    QCOMPARE(practicals, 4890.0);
    // The modules repeat their lines' hours: what is taught is counted once.
    QCOMPARE(taughtLectures, 1092.0);
    QCOMPARE(taughtPracticals, 3100.0);
    for (const PlanFile::Line &module : plan.lines) {
        if (module.objectType != PlanFile::ObjectType::Module)
            continue;
        for (const PlanFile::Semester &s : module.semesters) {
            double ofLines = 0;
            for (const PlanFile::Line &line : plan.lines)
                if (line.parentKey == module.key && line.semester(s.number))
                    ofLines += line.semester(s.number)->sumOfHours();
            QCOMPARE(s.sumOfHours(), ofLines);
        }
    }
}

void TestPlanImport::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString refused = u"Файл «plan.plx» не прочитан как учебный план: "_s;
    const QString notUtf16 = u"это не документ XML в кодировке UTF-16, какими программа "
                             u"планирования сохраняет планы (.plx)."_s;
    QTest::newRow("empty") << QByteArray() << refused + u"файл пуст."_s;
    QTest::newRow("not XML, a text")
            << QByteArray("Учебный план на 2024 год\n") << refused + notUtf16;
    QTest::newRow("not XML, an SQLite file")
            << QByteArray("SQLite format 3\0\x10\0\x01\x01", 22) << refused + notUtf16;
    QTest::newRow("not XML, in UTF-16") << utf16(u"Учебный план на 2024 год"_s)
                                        << refused
                    + u"это не документ XML или он повреждён: разметка нарушена в строке 1, "
                      u"позиции 1."_s;
    QTest::newRow("another XML") << utf16(
            u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<html><body/></html>"_s)
                                 << refused
                    + u"это документ XML, но не учебный план: его корневой элемент «html», а не "
                      u"«Документ»."_s;
    QTest::newRow("another document of the planning software")
            << utf16(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Документ Тип=\"ГРАФИК\">"
                     u"<Листы/></Документ>"_s)
            << refused
                    + u"это документ XML, но в нём нет данных плана (раздела diffgr:diffgram с "
                      u"таблицами dsMMISDB)."_s;

    const QByteArray bytes = planBytes();
    QTest::newRow("truncated") << bytes.left(400000)
                               << refused
                    + u"он обрывается (строка 495): записан не полностью или повреждён."_s;
    QTest::newRow("truncated inside a character")
            << bytes.left(400001)
            << refused + u"он обрывается посреди знака: записан не полностью или повреждён."_s;
    QTest::newRow("UTF-8 instead of UTF-16") << QByteArray("\xEF\xBB\xBF") + planText().toUtf8()
                                             << refused
                    + u"он записан не в кодировке UTF-16, а (судя по началу) в UTF-8 или другой "
                      u"однобайтовой. Программа планирования сохраняет планы в UTF-16 с меткой "
                      u"порядка байтов; этот файл, видимо, пересохранён другой программой. "
                      u"Сохраните план заново в программе планирования."_s;
    QTest::newRow("UTF-8 without a byte-order mark")
            << planText().replace(u"encoding=\"utf-16\""_s, u"encoding=\"utf-8\""_s).toUtf8()
            << refused
                    + u"он записан не в кодировке UTF-16, а (судя по началу) в UTF-8 или другой "
                      u"однобайтовой. Программа планирования сохраняет планы в UTF-16 с меткой "
                      u"порядка байтов; этот файл, видимо, пересохранён другой программой. "
                      u"Сохраните план заново в программе планирования."_s;
    QTest::newRow("a broken tag") << planWith(u"<ПланыНовыеЧасы diffgr:id=\"ПланыНовыеЧасы2\""_s,
                                              u"<ПланыНовыеЧасы diffgr:id=ПланыНовыеЧасы2\""_s)
                                  << refused
                    + u"это не документ XML или он повреждён: разметка нарушена в строке 1082, "
                      u"позиции 33."_s;
    QTest::newRow("hours of a line that is not there")
            << planWith(u"Код=\"-2\" КодОбъекта=\"-4\""_s, u"Код=\"-2\" КодОбъекта=\"-999\""_s)
            << refused
                    + u"ссылка не находит строку: поле «КодОбъекта» = -999, а в таблице "
                      u"«ПланыСтроки» такой строки нет (строка таблицы «ПланыНовыеЧасы» с кодом "
                      u"-2 (строка 1082 файла))."_s;
    QTest::newRow("a kind of work that is not there")
            << planWith(u"КодВидаРаботы=\"101\""_s, u"КодВидаРаботы=\"777\""_s)
            << refused
                    + u"ссылка не находит строку: поле «КодВидаРаботы» = 777, а в таблице "
                      u"«СправочникВидыРабот» такой строки нет (строка таблицы «ПланыНовыеЧасы» "
                      u"с кодом -2 (строка 1082 файла))."_s;
    QTest::newRow("a line of a module that is not there")
            << planWith(u"КодРодителя=\"-24\""_s, u"КодРодителя=\"-240\""_s)
            << refused
                    + u"ссылка не находит строку: поле «КодРодителя» = -240, а в таблице "
                      u"«ПланыСтроки» такой строки нет (строка таблицы «ПланыСтроки» с кодом -25 "
                      u"(строка 128 файла))."_s;
    QTest::newRow("a department that is not there") << planWith(
            u"Код=\"-4\" КодПлана=\"-1\""_s, u"Код=\"-4\" КодКафедры=\"4000\" КодПлана=\"-1\""_s)
                                                    << refused
                    + u"ссылка не находит строку: поле «КодКафедры» = 4000, а в таблице «Кафедры» "
                      u"такой строки нет (строка таблицы «ПланыСтроки» с кодом -4 (строка 107 "
                      u"файла))."_s;
    QTest::newRow("a semester beyond the course")
            << planWith(u"Код=\"-2\" КодОбъекта=\"-4\" КодВидаРаботы=\"101\" КодТипаЧасов=\"1\" "
                        u"Курс=\"1\" Семестр=\"2\""_s,
                        u"Код=\"-2\" КодОбъекта=\"-4\" КодВидаРаботы=\"101\" КодТипаЧасов=\"1\" "
                        u"Курс=\"1\" Семестр=\"3\""_s)
            << refused
                    + u"семестр 3 курса — не от 1 до 2, числа семестров на курсе (строка таблицы "
                      u"«ПланыНовыеЧасы» с кодом -2 (строка 1082 файла))."_s;
    QTest::newRow("a course of no plan")
            << planWith(u"Код=\"-2\" КодОбъекта=\"-4\" КодВидаРаботы=\"101\" КодТипаЧасов=\"1\" "
                        u"Курс=\"1\""_s,
                        u"Код=\"-2\" КодОбъекта=\"-4\" КодВидаРаботы=\"101\" КодТипаЧасов=\"1\" "
                        u"Курс=\"0\""_s)
            << refused
                    + u"курс 0 — не от 1 до 12 (строка таблицы «ПланыНовыеЧасы» с кодом -2 (строка "
                      u"1082 файла))."_s;
    QTest::newRow("hours that are no number")
            << planWith(u"Количество=\"30\""_s, u"Количество=\"тридцать\""_s)
            << refused
                    + u"поле «Количество» = «тридцать» — не число часов (строка таблицы "
                      u"«ПланыНовыеЧасы» с кодом -2 (строка 1082 файла))."_s;
    QTest::newRow("no plan") << planWith(u"<Планы diffgr:id"_s, u"<ПланыСтарые diffgr:id"_s)
                             << refused + u"в нём нет плана (таблица «Планы» пуста)."_s;
    QTest::newRow("no semesters per course")
            << planWith(u"СеместровНаКурсе=\"2\" ЧасовВКредите"_s, u"ЧасовВКредите"_s)
            << refused
                    + u"у него нет поля «СеместровНаКурсе» (строка таблицы «Планы» с кодом -1 "
                      u"(строка 165 файла))."_s;
}

void TestPlanImport::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        PlanFile::parse(bytes, u"plan.plx"_s);
        QFAIL("the file was read");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestPlanImport::rowsFromDiffgramBeforeAreNotRead()
{
    // A diffgram keeps the earlier versions of changed rows apart from the data: they are not
    // the plan, and a reader that took them would count the hours twice.
    const QByteArray bytes = planWith(
            u"</dsMMISDB>"_s,
            u"</dsMMISDB>\r\n<diffgr:before><ПланыНовыеЧасы diffgr:id=\"ПланыНовыеЧасы2\" "
            u"Код=\"-2\" КодОбъекта=\"-4\" КодВидаРаботы=\"101\" КодТипаЧасов=\"1\" Курс=\"1\" "
            u"Семестр=\"2\" Количество=\"26\" xmlns=\"http://tempuri.org/dsMMISDB.xsd\" />"
            u"</diffgr:before>"_s);
    const PlanFile::Plan plan = PlanFile::parse(bytes, u"plan.plx"_s);
    QCOMPARE(plan.hourRows, 472);
    QCOMPARE(plan.line(u"ОГСЭ.01"_s)->semester(2)->lectures(), 30.0);
}

namespace {

// ИС-21 (25 students) and ИС-22 of specialty 1, a stream; ОГСЭ.01 in semester 2 and МДК.01.01
// with its module's exam in semesters 2 and 4. One discipline is in the database already, under
// another case and spacing.
PlanImport::Request streamRequest()
{
    PlanImport::Request request;
    request.groups = {1, 2};
    request.year = u"2026/2027"_s;
    request.semesters = {2, 4};
    request.disciplineCodes = {u"ОГСЭ.01"_s, u" мдк.01.01 "_s, u"ПМ.01.ЭК"_s};
    return request;
}

// One row per discipline and semester, of group 1 and specialty 1, with both groups linked as
// its stream; graded credit, "—" for no assessment and the course work carried as such.
const QStringList StreamRows{
        u"2|1|1|основы  ФИЛОСОФИИ|∅|30|18|0|0|Зачет с оценкой|0|Очная|1|0|0|0|0|1,2"_s,
        u"2|1|1|Разработка программных модулей|∅|46|48|0|2|—|0|Очная|1|0|0|0|0|1,2"_s,
        u"4|1|1|Разработка программных модулей|∅|18|18|0|0|Зачет с оценкой|1|Очная|1|0|0|0|0|1,2"_s,
        u"4|1|1|Экзамен по профессиональному модулю (ПM.01.ЭК)|∅|0|0|0|0|Экзамен|0|Очная|1|0|0|0|"
        u"0|1,2"_s,
};

} // namespace

void TestPlanImport::importMakesExactlyTheRows()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'основы  ФИЛОСОФИИ')"_s);
    const QStringList before = curriculumRows(db.database());

    const PlanImport::Preview preview
            = PlanImport::preview(db.database(), realPlan(), streamRequest());
    QCOMPARE(preview.rows.size(), 4);
    for (const PlanImport::Row &row : preview.rows) {
        QCOMPARE(row.stream, (QList<qint64>{1, 2}));
        QCOMPARE(row.groupName, u"ИС-21, ИС-22"_s);
    }
    QCOMPARE(preview.addedDisciplines,
             (QStringList{u"Разработка программных модулей"_s,
                          u"Экзамен по профессиональному модулю (ПM.01.ЭК)"_s}));
    QCOMPARE(preview.groupNames, (QStringList{u"ИС-21"_s, u"ИС-22"_s}));
    QVERIFY(!preview.createsYear);
    QVERIFY(preview.present.isEmpty());
    QStringList notes;
    for (const PlanImport::Note &note : preview.notes)
        notes.append(u"%1 %2: %3"_s.arg(note.semester).arg(note.code, note.text));
    QCOMPARE(notes,
             (QStringList{u"2 МДК.01.01: не перенесено: Другие формы контроля"_s,
                          u"4 МДК.01.01: не перенесено: Курсовое проектирование 36 ч"_s,
                          u"4 ПM.01.ЭК: не перенесено: Часы на контроль 18 ч"_s}));
    QCOMPARE(curriculumRows(db.database()), before); // the preview writes nothing

    const PlanImport::Preview made = PlanImport::run(db.database(), realPlan(), streamRequest());
    QCOMPARE(made.rows.size(), 4);
    for (const PlanImport::Row &row : made.rows)
        QVERIFY(row.key > 4);
    QCOMPARE(curriculumRows(db.database()), before + StreamRows);
    QCOMPARE(disciplineNames(db.database()).mid(4),
             (QStringList{u"Разработка программных модулей"_s,
                          u"Экзамен по профессиональному модулю (ПM.01.ЭК)"_s}));
    QCOMPARE(PlanImport::describeMade(made),
             u"Добавлено строк учебного плана: 4, в учебный год 2026/2027.\n"
             u"Добавлено дисциплин в справочник: 2.\n"_s);
}

void TestPlanImport::assessmentFormsAndWorksCarried_data()
{
    QTest::addColumn<int>("form"); // the kind of work of ОГСЭ.01's form in semester 2
    // Forma_kontr|Kurs_rab|Kurs_proekt|Kontr_rab|RGR as stored
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("described"); // what the preview's line ends with
    QTest::newRow("exam") << 1 << u"Экзамен|0|0|0|0"_s << u"контроль: Экзамен"_s;
    QTest::newRow("credit") << 2 << u"Зачет|0|0|0|0"_s << u"контроль: Зачет"_s;
    QTest::newRow("graded credit")
            << 3 << u"Зачет с оценкой|0|0|0|0"_s << u"контроль: Зачет с оценкой"_s;
    QTest::newRow("course project") << 4 << u"—|0|1|0|0"_s << u"контроль: —, курсовой проект"_s;
    QTest::newRow("course work") << 5 << u"—|1|0|0|0"_s << u"контроль: —, курсовая работа"_s;
    QTest::newRow("контрольная") << 6 << u"—|0|0|1|0"_s << u"контроль: —, контрольная работа"_s;
    QTest::newRow("РГР") << 11 << u"—|0|0|0|1"_s << u"контроль: —, РГР"_s;
}

// Each assessment form and work of the plan lands in its own column, with no note of its own;
// without an exam or a credit the form is "—", so that the row derives no exam.
void TestPlanImport::assessmentFormsAndWorksCarried()
{
    QFETCH(int, form);
    QFETCH(QString, stored);
    QFETCH(QString, described);
    const PlanFile::Plan plan = PlanFile::parse(
            planWith(u"Код=\"-1\" КодОбъекта=\"-4\" КодВидаРаботы=\"3\""_s,
                     u"Код=\"-1\" КодОбъекта=\"-4\" КодВидаРаботы=\"%1\""_s.arg(form)),
            u"plan.plx"_s);
    TestDatabase db;
    db.fillReferenceData();
    const PlanImport::Request request{{1}, u"2026/2027"_s, {2}, {u"ОГСЭ.01"_s}};
    const PlanImport::Preview made = PlanImport::run(db.database(), plan, request);
    QCOMPARE(made.rows.size(), 1);
    QVERIFY(made.notes.isEmpty());
    QVERIFY2(PlanImport::describe(made).contains(u"самостоятельная 0, "_s + described + u'\n'),
             qPrintable(PlanImport::describe(made)));
    const QStringList cells = curriculumRows(db.database()).last().split(u'|');
    QCOMPARE(QStringList({cells[9], cells[10], cells[14], cells[15], cells[16]}).join(u'|'),
             stored);
    // One group: a row of its own group, with no stream links.
    QCOMPARE(db.count(u"Uch_plan_grups"_s), 0);
}

// A name of up to 255 characters is stored as the plan has it; a longer one is cut at a word
// to 255 with "…".
void TestPlanImport::longNamesKeptWhole()
{
    const QString words = u"Проектирование и разработка информационных систем "_s.repeated(6);
    const QString fits = words.left(255).trimmed();
    const QString tooLong = words.trimmed();
    QVERIFY(fits.size() > 50 && fits.size() <= 255 && tooLong.size() > 255);
    QString text = planText();
    text.replace(u"Дисциплина=\"Основы философии\""_s, u"Дисциплина=\"%1\""_s.arg(fits));
    text.replace(u"Дисциплина=\"История\""_s, u"Дисциплина=\"%1\""_s.arg(tooLong));
    const PlanFile::Plan plan = PlanFile::parse(utf16(text), u"plan.plx"_s);
    TestDatabase db;
    db.fillReferenceData();
    const PlanImport::Request request{{1}, u"2026/2027"_s, {}, {u"ОГСЭ.01"_s, u"ОГСЭ.02"_s}};
    const PlanImport::Preview made = PlanImport::run(db.database(), plan, request);
    QCOMPARE(made.addedDisciplines.size(), 2);
    QCOMPARE(made.addedDisciplines.first(), fits);
    const QString cut = made.addedDisciplines.last();
    QCOMPARE(cut.size(), 250); // at the last space within 254 characters, then "…"
    QVERIFY(cut.endsWith(u"информационных систем…"_s));
    QVERIFY(tooLong.startsWith(cut.chopped(1)));
    QCOMPARE(disciplineNames(db.database()).mid(3), made.addedDisciplines);
}

void TestPlanImport::sameImportTwiceAddsNothing()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (4, 'основы  ФИЛОСОФИИ')"_s);
    PlanImport::run(db.database(), realPlan(), streamRequest());
    const QString after = snapshot(db);

    const PlanImport::Preview again = PlanImport::run(db.database(), realPlan(), streamRequest());
    QVERIFY(again.rows.isEmpty());
    QVERIFY(again.addedDisciplines.isEmpty());
    QCOMPARE(again.present.size(), 4);
    QCOMPARE(snapshot(db), after);
    // ИС-22 has those disciplines through the stream's links, not its own ID_grupi.
    PlanImport::Request second = streamRequest();
    second.groups = {2};
    const PlanImport::Preview through = PlanImport::preview(db.database(), realPlan(), second);
    QVERIFY(through.rows.isEmpty());
    QCOMPARE(through.present.size(), 4);

    // Into a year that is not stored yet: the year is made with the rows.
    PlanImport::Request request = streamRequest();
    request.year = u"2027/2028"_s;
    request.disciplineCodes = {u"ОГСЭ.01"_s};
    request.groups = {3};
    const PlanImport::Preview made = PlanImport::run(db.database(), realPlan(), request);
    QVERIFY(made.createsYear);
    const std::optional<AcademicYear> year = AcademicYears::find(db.database(), u"2027/2028"_s);
    QVERIFY(year);
    QCOMPARE(curriculumRows(db.database()).last(),
             u"2|2|3|основы  ФИЛОСОФИИ|∅|30|18|0|0|Зачет с оценкой|0|Очная|%1|0|0|0|0|"_s.arg(
                     year->id));
}

void TestPlanImport::departmentsOwnDisciplinesByDefault()
{
    TestDatabase db;
    db.fillReferenceData();
    // ОГСЭ.01 and ОГСЭ.02 belong to department 4 of the file, ОГСЭ.03 to department 11.
    QString text = planText();
    for (const auto &[line, department] :
         {std::pair{u"-4"_s, u"4"_s}, std::pair{u"-5"_s, u"4"_s}, std::pair{u"-6"_s, u"11"_s}})
        text.replace(u"Код=\"%1\" КодПлана=\"-1\""_s.arg(line),
                     u"Код=\"%1\" КодКафедры=\"%2\" КодПлана=\"-1\""_s.arg(line, department));
    const PlanFile::Plan plan = PlanFile::parse(utf16(text), u"plan.plx"_s);
    QCOMPARE(plan.line(u"ОГСЭ.02"_s)->department, u"Информационные системы и радиотехника"_s);

    PlanImport::Request request;
    request.groups = {1};
    request.year = u"2026/2027"_s;
    // No department of the database is one of the file's: every discipline.
    PlanImport::Preview preview = PlanImport::preview(db.database(), plan, request);
    QCOMPARE(preview.choice,
             u"все дисциплины плана: ни одна из кафедр, за которыми план их закрепляет, не "
             u"совпадает по названию с кафедрами базы"_s);
    QCOMPARE(preview.addedDisciplines.size(), 53); // every taught line of the plan

    db.exec(u"UPDATE Kafedri SET Name_kafedri = 'ИНФОРМАЦИОННЫЕ системы и  радиотехника' "
            u"WHERE ID_kafedri = 1"_s);
    preview = PlanImport::preview(db.database(), plan, request);
    QCOMPARE(preview.choice,
             u"закреплённые в плане за кафедрой базы «ИНФОРМАЦИОННЫЕ системы и радиотехника»"_s);
    QStringList rows;
    for (const PlanImport::Row &row : preview.rows)
        rows.append(u"%1 %2"_s.arg(row.semester).arg(row.code));
    QCOMPARE(rows, (QStringList{u"2 ОГСЭ.01"_s, u"1 ОГСЭ.02"_s}));

    // Codes given choose for themselves.
    request.disciplineCodes = {u"ОГСЭ.03"_s};
    preview = PlanImport::preview(db.database(), plan, request);
    QCOMPARE(preview.rows.size(), 1);
    QCOMPARE(preview.rows.first().code, u"ОГСЭ.03"_s);
}

void TestPlanImport::refusedRequests_data()
{
    QTest::addColumn<QList<qint64>>("groups");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("semesters");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("message");

    const QList<qint64> group{1};
    QTest::newRow("no group") << QList<qint64>() << u"2026/2027"_s << QList<int>() << QStringList()
                              << u"Не выбрано ни одной группы: строки учебного плана делаются "
                                 u"для групп."_s;
    QTest::newRow("a group not stored") << QList<qint64>{1, 99} << u"2026/2027"_s << QList<int>()
                                        << QStringList() << u"Группы с кодом 99 нет в базе."_s;
    QTest::newRow("not a year") << group << u"2026"_s << QList<int>() << QStringList()
                                << AcademicYears::nameError(u"2026"_s) + u'.';
    QTest::newRow("a semester the plan lacks")
            << group << u"2026/2027"_s << QList<int>{2, 9} << QStringList()
            << u"В плане нет занятий в семестре 9; семестры плана: 1, 2, 3, 4, 5, 6."_s;
    QTest::newRow("a code the plan lacks")
            << group << u"2026/2027"_s << QList<int>() << QStringList{u"ОГСЭ.01"_s, u"ОГСЭ.99"_s}
            << u"В плане нет дисциплины с кодом «ОГСЭ.99»."_s;
    QTest::newRow("a group of lines without lines")
            << group << u"2026/2027"_s << QList<int>() << QStringList{u"БД"_s}
            << u"«БД» в плане — не дисциплина и не модуль с дисциплинами."_s;
    QTest::newRow("nothing in those semesters")
            << group << u"2026/2027"_s << QList<int>{1} << QStringList{u"ОГСЭ.01"_s}
            << u"У выбранных дисциплин в выбранных семестрах нет ни часов, ни форм контроля: "
               u"делать нечего."_s;
}

void TestPlanImport::refusedRequests()
{
    QFETCH(QList<qint64>, groups);
    QFETCH(QString, year);
    QFETCH(QList<int>, semesters);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);

    TestDatabase db;
    db.fillReferenceData();
    const QString before = snapshot(db);
    const PlanImport::Request request{groups, year, semesters, codes};
    for (const bool write : {false, true}) {
        try {
            if (write)
                PlanImport::run(db.database(), realPlan(), request);
            else
                PlanImport::preview(db.database(), realPlan(), request);
            QFAIL("the request was taken");
        } catch (const DataError &error) {
            QCOMPARE(error.message(), message);
        }
    }
    QCOMPARE(snapshot(db), before);
}

void TestPlanImport::failureMidwayLeavesNothing()
{
    TestDatabase db;
    db.fillReferenceData();
    const QString before = snapshot(db);
    PlanImport::Request request = streamRequest();
    request.year = u"2030/2031"_s; // made in the same transaction

    // The fifth insert into the rows or their links fails: a link of the second row's stream,
    // after the year, the disciplines, the first row with its two links and the second row.
    int rowsWritten = 0;
    db.database().setStatementObserver([&rowsWritten](const QString &sql) {
        if (sql.contains(u"INSERT INTO Uch_plan"_s, Qt::CaseInsensitive)
            || sql.contains(u"INSERT INTO \"Uch_plan"_s, Qt::CaseInsensitive))
            if (++rowsWritten == 5)
                throw DataError(u"Диск переполнен."_s);
    });
    try {
        PlanImport::run(db.database(), realPlan(), request);
        QFAIL("the import did not fail");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), u"Диск переполнен."_s);
    }
    db.database().setStatementObserver({});
    QCOMPARE(rowsWritten, 5);
    QCOMPARE(snapshot(db), before);
    QVERIFY(!AcademicYears::find(db.database(), u"2030/2031"_s));

    // And the database takes the same import whole afterwards.
    PlanImport::run(db.database(), realPlan(), request);
    QCOMPARE(curriculumRows(db.database()).size(), 4 + 4);
}

void TestPlanImport::cliImportsAPlan()
{
    TestDatabase db;
    db.fillReferenceData();
    const QString before = snapshot(db);
    const QStringList arguments{
            u"import-plan"_s,      planPath(),       u"--groups"_s, u"ИС-21,ИС-22"_s,
            u"--year=2026/2027"_s, u"--semesters"_s, u"2"_s,        u"--disciplines"_s,
            u"ОГСЭ.01"_s,          u"--database"_s,  db.path()};
    const QString preview
            = u"План: 09.02.07 «ИНФОРМАЦИОННЫЕ СИСТЕМЫ И ПРОГРАММИРОВАНИЕ», 2024-2025, форма "
              u"обучения: Очная.\n"
              u"Учебный год: 2026/2027.\n"
              u"Группы: ИС-21, ИС-22.\n"
              u"Дисциплины: по кодам: ОГСЭ.01.\n"
              u"Строки учебного плана, которые будут добавлены, без преподавателя (1):\n"
              u"  семестр 2, ОГСЭ.01 «Основы философии», ИС-21, ИС-22: лекции 30, практические "
              u"18, лабораторные 0, самостоятельная 0, контроль: Зачет с оценкой\n"
              u"Дисциплины, которых нет в справочнике и которые будут добавлены (1):\n"
              u"  «Основы философии»\n"_s;

    CliResult r = runCliProgram(arguments + QStringList{u"--dry-run"_s}, db.dir());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, preview + u"Ничего не записано (--dry-run).\n"_s);
    QCOMPARE(snapshot(db), before);

    r = runCliProgram(arguments, db.dir());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out,
             preview
                     + u"Добавлено строк учебного плана: 1, в учебный год 2026/2027.\n"
                       u"Добавлено дисциплин в справочник: 1.\n"_s);
    const QStringList rows = curriculumRows(db.database());
    QCOMPARE(
            rows.mid(4),
            (QStringList{
                    u"2|1|1|Основы философии|∅|30|18|0|0|Зачет с оценкой|0|Очная|1|0|0|0|0|1,2"_s}));
}

void TestPlanImport::cliRefusesAndWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // a line of standard error

    const QString plan = planPath();
    QTest::newRow("an unknown group") << QStringList{plan, u"--groups"_s, u"ИС-21,ИС-99"_s} << 1
                                      << u"orventa-cli import-plan: Группы «ИС-99» нет в базе."_s;
    QTest::newRow("not a plan") << QStringList{u"notes.plx"_s, u"--groups"_s, u"ИС-21"_s} << 1
                                << u"orventa-cli import-plan: Файл «notes.plx» не прочитан как "
                                   u"учебный план: это не документ XML в кодировке UTF-16, какими "
                                   u"программа планирования сохраняет планы (.plx)."_s;
    QTest::newRow("no file") << QStringList{u"absent.plx"_s, u"--groups"_s, u"ИС-21"_s} << 1
                             << u"orventa-cli import-plan: Файл плана «absent.plx» не открыт: "
                                u"файл «absent.plx» не найден."_s;
    QTest::newRow("a code the plan lacks")
            << QStringList{plan, u"--groups=ИС-21"_s, u"--disciplines"_s, u"ОГСЭ.99"_s} << 1
            << u"orventa-cli import-plan: В плане нет дисциплины с кодом «ОГСЭ.99»."_s;
    QTest::newRow("no groups") << QStringList{plan} << 2
                               << u"orventa-cli: import-plan: укажите группы: --groups "
                                  u"ГРУППА[,ГРУППА…]"_s;
    QTest::newRow("a bad semester")
            << QStringList{plan, u"--groups=ИС-21"_s, u"--semesters=1,весенний"_s} << 2
            << u"orventa-cli: import-plan: --semesters: «весенний» — не номер семестра"_s;
    QTest::newRow("a bad year") << QStringList{plan, u"--groups=ИС-21"_s, u"--year=2026"_s} << 2
                                << u"orventa-cli: import-plan: --year: "_s
                    + AcademicYears::nameError(u"2026"_s);
    QTest::newRow("an unknown option") << QStringList{plan, u"--groups=ИС-21"_s, u"--force"_s} << 2
                                       << u"orventa-cli: import-plan: неизвестный параметр "
                                          u"«--force»"_s;
}

void TestPlanImport::cliRefusesAndWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    TestDatabase db;
    db.fillReferenceData();
    QFile notes(db.dir() + u"/notes.plx"_s);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Учебный план на 2024 год\n");
    notes.close();
    const QString before = snapshot(db);
    const CliResult r = runCliProgram(QStringList{u"import-plan"_s} + arguments
                                              + QStringList{u"--database"_s, db.path()},
                                      db.dir());
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.split(u'\n').contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(snapshot(db), before);
}

QTEST_GUILESS_MAIN(TestPlanImport)
#include "tst_plan_import.moc"
