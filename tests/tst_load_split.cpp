// A curriculum row split between two teachers (department/LoadSplit.h).
//  - The rule: for rows of every shape and shares of every kind, the derived load of the share
//    and of what the row keeps adds up to the row's for every kind, and each hour, subgroup and
//    work is in exactly one of them; labs pass in proportion to the subgroups given.
//  - Shares refused with their messages: nothing, more than the row has, everything, a row
//    corrected by hand.
//  - A stored row split on both engines: the new row with its teacher and the stream's links,
//    the row keeping the rest, the data module's derived load summing to the row's; a refused
//    split writes nothing.

#include "TestDatabase.h"

#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/LoadSplit.h"
#include "department/TeachingLoad.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(LoadSplit::RowLoad)
Q_DECLARE_METATYPE(LoadSplit::Share)

namespace {

LoadSplit::RowLoad rowOf(int lectures, int practicals, int labs, int subgroups,
                         const QString &assessment, bool coursework = false,
                         bool courseProject = false)
{
    LoadSplit::RowLoad row;
    row.lectures = lectures;
    row.practicals = practicals;
    row.labs = labs;
    row.subgroups = subgroups;
    row.assessment = assessment;
    row.coursework = coursework;
    row.courseProject = courseProject;
    return row;
}

LoadSplit::Share shareOf(bool lectures, bool practicals, int labSubgroups, bool assessment)
{
    return {lectures, practicals, labSubgroups, assessment};
}

// The derived load of a part of a row of a stream of 3 groups and 70 students, full-time.
TeachingLoad loadOf(const LoadSplit::RowLoad &part, int independentWork)
{
    TeachingLoadInput in;
    in.studyForm = StudyForms::FullTime;
    in.assessmentForm = part.assessment;
    in.hasCoursework = part.coursework ? u"Да" : u"Нет";
    in.lectures = part.lectures;
    in.practicals = part.practicals;
    in.labs = part.labs;
    in.independentWork = independentWork;
    in.studentCount = 70;
    in.groupCount = 3;
    in.courseProject = part.courseProject;
    in.controlWork = part.controlWork;
    in.calculationWork = part.calculationWork;
    return computeTeachingLoad(in);
}

// Every kind of the derived load, by name.
QList<std::pair<const char *, double>> kinds(const TeachingLoad &l)
{
    return {{"consultations", l.consultations},
            {"credit", l.creditTest},
            {"graded credit", l.gradedCredit},
            {"examination", l.examination},
            {"coursework", l.coursework},
            {"course project", l.courseProject},
            {"control work", l.controlWork},
            {"calculation work", l.calculationWork},
            {"classroom total", l.classroomTotal},
            {"total", l.total},
            {"rates", l.staffRates}};
}

QString flags(const LoadSplit::RowLoad &p)
{
    return u"%1|%2|%3|%4"_s.arg(int(p.coursework))
            .arg(int(p.courseProject))
            .arg(int(p.controlWork))
            .arg(int(p.calculationWork));
}

} // namespace

class TestLoadSplit : public QObject
{
    Q_OBJECT

private slots:
    void sharesSumToTheRow_data();
    void sharesSumToTheRow();
    void refusedShares_data();
    void refusedShares();
    void storedRowSplit();
    void refusedSplitWritesNothing_data();
    void refusedSplitWritesNothing();
};

void TestLoadSplit::sharesSumToTheRow_data()
{
    QTest::addColumn<LoadSplit::RowLoad>("row");
    QTest::addColumn<LoadSplit::Share>("share");
    QTest::addColumn<int>("sharedLabs"); // the lab hours that pass
    QTest::addColumn<QString>("sharedAssessment");
    QTest::addColumn<QString>("keptAssessment");

    const QString exam = u"Экзамен"_s, test = u"Зачет"_s, graded = u"Зачет с оценкой"_s,
                  none = u"—"_s;
    const LoadSplit::RowLoad full = rowOf(36, 18, 32, 3, exam, true);
    QTest::newRow("lectures and the exam to one, the rest stays")
            << full << shareOf(true, false, 0, true) << 0 << exam << none;
    QTest::newRow("lectures only: the exam and its consultation stay")
            << full << shareOf(true, false, 0, false) << 0 << none << exam;
    QTest::newRow("labs of one subgroup of three: 32 h give 11")
            << full << shareOf(false, false, 1, false) << 11 << none << exam;
    QTest::newRow("labs of two subgroups of three: 32 h give 21")
            << full << shareOf(false, false, 2, false) << 21 << none << exam;
    QTest::newRow("all labs and the practicals")
            << full << shareOf(false, true, 3, false) << 32 << none << exam;
    QTest::newRow("the exam alone, with the course work")
            << full << shareOf(false, false, 0, true) << 0 << exam << none;
    QTest::newRow("a credit's row, half its labs")
            << rowOf(16, 16, 20, 2, test) << shareOf(false, false, 1, true) << 10 << test << none;
    QTest::newRow("a graded credit with a course project")
            << rowOf(20, 0, 0, 1, graded, false, true) << shareOf(true, false, 0, false) << 0
            << none << graded;
    QTest::newRow("a row without a subgroup count: its labs are one subgroup")
            << rowOf(10, 0, 17, 0, exam) << shareOf(false, false, 1, false) << 17 << none << exam;
    QTest::newRow("a row of labs only, 5 subgroups of 17 h: 2 give 7")
            << rowOf(0, 0, 17, 5, none) << shareOf(false, false, 2, false) << 7 << none << none;
}

// The share and the rest add up to the row: every hour, subgroup and work is in one of them, and
// the derived load of the two, each kind, is the row's (to rounding of the last bit).
void TestLoadSplit::sharesSumToTheRow()
{
    QFETCH(LoadSplit::RowLoad, row);
    QFETCH(LoadSplit::Share, share);
    QFETCH(int, sharedLabs);
    QFETCH(QString, sharedAssessment);
    QFETCH(QString, keptAssessment);

    const LoadSplit::Parts parts = LoadSplit::split(row, share);
    const LoadSplit::RowLoad &given = parts.share, &kept = parts.rest;
    QCOMPARE(given.labs, sharedLabs);
    QCOMPARE(given.assessment, sharedAssessment);
    QCOMPARE(kept.assessment, keptAssessment);
    QCOMPARE(given.lectures + kept.lectures, row.lectures);
    QCOMPARE(given.practicals + kept.practicals, row.practicals);
    QCOMPARE(given.labs + kept.labs, row.labs);
    QCOMPARE(given.subgroups + kept.subgroups, std::max(row.subgroups, 1));
    QCOMPARE(given.subgroups, share.labSubgroups);
    QVERIFY(given.lectures == 0 || kept.lectures == 0);
    // The works go with the assessment.
    QCOMPARE(flags(share.assessment ? given : kept), flags(row));
    QCOMPARE(flags(share.assessment ? kept : given), u"0|0|0|0"_s);

    // Independent work stays with the row.
    const TeachingLoad whole = loadOf(row, 40);
    const TeachingLoad fromShare = loadOf(given, 0);
    const TeachingLoad fromRest = loadOf(kept, 40);
    const auto wholeKinds = kinds(whole), shareKinds = kinds(fromShare),
               restKinds = kinds(fromRest);
    for (qsizetype k = 0; k < wholeKinds.size(); ++k) {
        const double sum = shareKinds[k].second + restKinds[k].second;
        QVERIFY2(std::abs(sum - wholeKinds[k].second) < 1e-9,
                 qPrintable(u"%1: %2 + %3 against %4"_s.arg(QLatin1StringView(wholeKinds[k].first))
                                    .arg(shareKinds[k].second)
                                    .arg(restKinds[k].second)
                                    .arg(wholeKinds[k].second)));
    }
    // Neither part is empty.
    QVERIFY(fromShare.total > 0);
    QVERIFY(fromRest.total > 40);
}

void TestLoadSplit::refusedShares_data()
{
    QTest::addColumn<LoadSplit::RowLoad>("row");
    QTest::addColumn<LoadSplit::Share>("share");
    QTest::addColumn<QString>("message");

    const LoadSplit::RowLoad row = rowOf(36, 0, 32, 3, u"Экзамен"_s);
    QTest::newRow("nothing") << row << shareOf(false, false, 0, false)
                             << u"Ничего не передается: отметьте лекции, практические, подгруппы "
                                u"лабораторных или контроль."_s;
    QTest::newRow("practicals of a row without them")
            << row << shareOf(false, true, 0, false)
            << u"В строке нет практических занятий: передать их нельзя."_s;
    QTest::newRow("more subgroups than the row has")
            << row << shareOf(false, false, 4, false)
            << u"У строки 3 подгруппы лабораторных: передать 4 подгруппы нельзя."_s;
    QTest::newRow("labs of a row without labs")
            << rowOf(36, 0, 0, 2, u"Экзамен"_s) << shareOf(false, false, 1, false)
            << u"В строке нет лабораторных занятий: передать их нельзя."_s;
    QTest::newRow("the assessment of a row without one")
            << rowOf(36, 0, 0, 1, u"—"_s) << shareOf(true, false, 0, true)
            << u"В строке нет формы контроля: передать её нельзя."_s;
    QTest::newRow("everything")
            << row << shareOf(true, false, 3, true)
            << u"Передается вся нагрузка строки: чтобы отдать ее другому преподавателю, выберите "
               u"его в самой строке."_s;
    LoadSplit::RowLoad corrected = row;
    corrected.correctedByHand = true;
    QTest::newRow("hours corrected by hand")
            << corrected << shareOf(true, false, 0, false)
            << u"У строки часы консультаций, экзамена или зачета исправлены вручную: неизвестно, "
               u"к какой части они относятся. Очистите исправления, прежде чем делить строку."_s;
}

void TestLoadSplit::refusedShares()
{
    QFETCH(LoadSplit::RowLoad, row);
    QFETCH(LoadSplit::Share, share);
    QFETCH(QString, message);
    try {
        LoadSplit::split(row, share);
        QFAIL("the share was not refused");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), message);
    }
}

namespace {

// Row 1 of the reference data (ИС-21, 36 lecture hours, 18 practicals, 18 labs, an exam and a
// course work, teacher 1) as a stream of ИС-21 and ИС-22 with 2 lab subgroups of 4.
void makeStream(TestDatabase &db)
{
    db.fillReferenceData();
    db.exec(u"UPDATE Uch_plan SET Podgrupp = 2, Podgrupp_vsego = 4 WHERE ID = 1;"
            u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2)"_s);
}

QString storedRow(TestDatabase &db, qint64 id)
{
    QStringList cells;
    for (const char16_t *column : {u"Semestr", u"ID_spec", u"ID_grupi", u"ID_discip", u"ID_prepoda",
                                   u"Lekcii", u"Praktika", u"Lab_rab", u"Samost_rab", u"Podgrupp",
                                   u"Podgrupp_vsego", u"Forma_kontr", u"Forma_obuch", u"ID_year"}) {
        const QString value = db.scalar(
                u"SELECT %1 FROM Uch_plan WHERE ID = %2"_s.arg(QString::fromUtf16(column)).arg(id));
        cells.append(value.isEmpty() ? u"∅"_s : value);
    }
    const QString flags = db.scalar(
            u"SELECT CASE WHEN Kurs_rab THEN 1 ELSE 0 END FROM Uch_plan WHERE ID = %1"_s.arg(id));
    cells.append(flags);
    return cells.join(u'|');
}

} // namespace

// A stored stream row split: the share is a row of its own with the teacher, the stream's
// links and the hours given; the row keeps the rest; what the data module derives for the two
// adds up to what it derived for the row.
void TestLoadSplit::storedRowSplit()
{
    TestDatabase db;
    makeStream(db);
    std::vector<double> before;
    {
        std::unique_ptr<DataModule> module = db.openModule();
        const CurriculumTable &c = module->curriculum;
        QVERIFY(c.dataset->locate(u"ID"_s, 1));
        for (Field *field : {c.consultations, c.examinations, c.coursework, c.classroomTotal,
                             c.total, c.staffRates})
            before.push_back(field->value().toDouble());
        QCOMPARE(c.groupCount->asInteger(), 2);
    }

    LoadSplit::Share share;
    share.lectures = true;
    share.labSubgroups = 1;
    const qint64 key = LoadSplit::apply(db.database(), 1, 2, share);
    QVERIFY(key > 4);
    QCOMPARE(storedRow(db, key), u"1|1|1|1|2|36|0|9|0|1|4|—|Очная|1|0"_s);
    QCOMPARE(storedRow(db, 1), u"1|1|1|1|1|0|18|9|30|1|4|Экзамен|Очная|1|1"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = %1"_s.arg(key)),
             u"2"_s);
    QCOMPARE(db.scalar(u"SELECT MIN(ID_grupi) || ',' || MAX(ID_grupi) FROM Uch_plan_grups"
                       u" WHERE ID_plan = %1"_s.arg(key)),
             u"1,2"_s);
    QCOMPARE(db.count(u"Uch_plan"_s), 5);

    std::unique_ptr<DataModule> module = db.openModule();
    const CurriculumTable &c = module->curriculum;
    std::vector<double> sum(before.size(), 0.0);
    for (const qint64 id : {qint64(1), key}) {
        QVERIFY(c.dataset->locate(u"ID"_s, id));
        QCOMPARE(c.groupCount->asInteger(), 2);
        int k = 0;
        for (Field *field : {c.consultations, c.examinations, c.coursework, c.classroomTotal,
                             c.total, c.staffRates})
            sum[k++] += field->value().toDouble();
    }
    for (size_t k = 0; k < before.size(); ++k)
        QVERIFY2(std::abs(sum[k] - before[k]) < 1e-9,
                 qPrintable(u"kind %1: %2 against %3"_s.arg(k).arg(sum[k]).arg(before[k])));
    // The exam of 45 students stays with the row, the lectures' consultations pass.
    QVERIFY(c.dataset->locate(u"ID"_s, key));
    QCOMPARE(c.examinations->value().toDouble(), 0.0);
    QCOMPARE(c.consultations->value().toDouble(), 3.6);
}

void TestLoadSplit::refusedSplitWritesNothing_data()
{
    QTest::addColumn<qint64>("plan");
    QTest::addColumn<qint64>("teacher");
    QTest::addColumn<bool>("byHand");
    QTest::addColumn<QString>("message");
    QTest::newRow("no teacher") << qint64(1) << qint64(0) << false
                                << u"Не выбран преподаватель, которому передается часть строки."_s;
    QTest::newRow("the row's own teacher")
            << qint64(1) << qint64(1) << false
            << u"Строка уже у этого преподавателя: выберите другого."_s;
    QTest::newRow("no such row") << qint64(99) << qint64(2) << false
                                 << u"Строки учебного плана с кодом 99 нет в базе."_s;
    QTest::newRow("an exam corrected by hand")
            << qint64(1) << qint64(2) << true
            << u"У строки часы консультаций, экзамена или зачета исправлены вручную: неизвестно, "
               u"к какой части они относятся. Очистите исправления, прежде чем делить строку."_s;
}

void TestLoadSplit::refusedSplitWritesNothing()
{
    QFETCH(qint64, plan);
    QFETCH(qint64, teacher);
    QFETCH(bool, byHand);
    QFETCH(QString, message);
    TestDatabase db;
    makeStream(db);
    if (byHand)
        db.exec(u"UPDATE Uch_plan SET Ekzamen_hand = '20' WHERE ID = 1"_s);
    const QString row = storedRow(db, 1);
    try {
        LoadSplit::apply(db.database(), plan, teacher, LoadSplit::Share{true, false, 0, false});
        QFAIL("the split was not refused");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(db.count(u"Uch_plan"_s), 4);
    QCOMPARE(db.count(u"Uch_plan_grups"_s), 2);
    QCOMPARE(storedRow(db, 1), row);
}

QTEST_MAIN(TestLoadSplit)
#include "tst_load_split.moc"
