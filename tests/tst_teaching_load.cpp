#include "TestDatabase.h"

#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/PlanQueries.h"
#include "department/TeachingLoad.h"

#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(TeachingLoadInput)

class TestTeachingLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void workedExamples_data();
    void workedExamples();
    void conditionsCompareWholeTexts_data();
    void conditionsCompareWholeTexts();
    void streamsSharesAndKinds_data();
    void streamsSharesAndKinds();
    void oneGroupStreamIsTheRowAsBefore();
    void freshRowAlreadyHasItsLoad();
    void rowsFollowTheirGroupsStudentCount();
    void streamRowCountsEveryGroup();
    void streamsFollowTheirTablesAtAReopen_data();
    void streamsFollowTheirTablesAtAReopen();
    void secondAssessmentIsRefused_data();
    void secondAssessmentIsRefused();
    void streamMakingASecondAssessmentIsRefused();
    void sharesOfTheStream();
    void streamsAreReadAgainWhenChanged();
};

// QCOMPARE on two doubles accepts a tiny relative difference; comparing the copied bit patterns
// accepts none. memcpy reads them without a cast that breaks aliasing rules.
static quint64 bits(double d)
{
    quint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

void TestTeachingLoad::workedExamples_data()
{
    QTest::addColumn<QString>("studyForm");
    QTest::addColumn<QString>("assessmentForm");
    QTest::addColumn<QString>("coursework");
    QTest::addColumn<QList<int>>("hours"); // lectures, practicals, labs, independent work, students
    // Consultations .. staff rates: each the header's expression evaluated exactly, rounded to a
    // 64-bit significand after each operation and to binary64 when stored, written out in hex
    // where the decimal would hide which double it is.
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<QStringList>("shown"); // consultations, total, staff rates, 15 digits, Russian

    // 36 * 0.05 + 2 is 3.8000000000000003 here, 3.8 in binary64 arithmetic.
    QTest::newRow("full-time exam with coursework")
            << u"Очная"_qs << u"Экзамен"_qs << u"Да"_qs << QList<int>{36, 18, 18, 30, 25}
            << QList<double>{0x1.e666666666667p+1,
                             0,
                             12.5,
                             25,
                             0x1.2f33333333333p+6,
                             0x1.1e9999999999ap+7,
                             0x1.46164ce9ed573p-3}
            << QStringList{u"3,8"_qs, u"143,3"_qs, u"0,159222222222222"_qs};
    QTest::newRow("extramural test")
            << u"Заочная"_qs << u"Зачет"_qs << u"Нет"_qs << QList<int>{10, 8, 0, 100, 20}
            << QList<double>{1.5, 5, 0, 0, 19.5, 124.5, 0x1.1b4e81b4e81b5p-3}
            << QStringList{u"1,5"_qs, u"124,5"_qs, u"0,138333333333333"_qs};
    QTest::newRow("full-time test")
            << u"Очная"_qs << u"Зачет"_qs << u"Нет"_qs << QList<int>{72, 36, 0, 54, 30}
            << QList<double>{0x1.ccccccccccccdp+1,
                             7.5,
                             0,
                             0,
                             0x1.be66666666666p+6,
                             0x1.5a33333333333p+7,
                             0x1.89e60f04c756bp-3}
            << QStringList{u"3,6"_qs, u"173,1"_qs, u"0,192333333333333"_qs};
    // The same row with an exam: 72 * 0.05 + 2 is 5.6000000000000005 here, 5.6 in binary64.
    QTest::newRow("full-time exam")
            << u"Очная"_qs << u"Экзамен"_qs << u"Нет"_qs << QList<int>{72, 36, 0, 54, 30}
            << QList<double>{0x1.6666666666667p+2,
                             0,
                             15,
                             0,
                             0x1.c666666666666p+6,
                             0x1.6d33333333333p+7,
                             0x1.9f8435b3ff170p-3}
            << QStringList{u"5,6"_qs, u"182,6"_qs, u"0,202888888888889"_qs};
    // 18 * 0.15 + 2 is 4.7 here, 4.699999999999999 in binary64 arithmetic.
    QTest::newRow("extramural exam")
            << u"Заочная"_qs << u"Экзамен"_qs << u"Нет"_qs << QList<int>{18, 10, 8, 60, 20}
            << QList<double>{0x1.2cccccccccccdp+2,
                             0,
                             10,
                             0,
                             0x1.459999999999ap+5,
                             0x1.baccccccccccdp+6,
                             0x1.f7ced916872b0p-4}
            << QStringList{u"4,7"_qs, u"110,7"_qs, u"0,123"_qs};
    QTest::newRow("extramural exam, group not found")
            << u"Заочная"_qs << u"Экзамен"_qs << u"Да"_qs << QList<int>{17, 0, 0, 0, 0}
            << QList<double>{0x1.2333333333333p+2,
                             0,
                             0,
                             0,
                             0x1.58ccccccccccdp+4,
                             0x1.58ccccccccccdp+4,
                             0x1.884e4773d3663p-6}
            << QStringList{u"4,55"_qs, u"21,55"_qs, u"0,0239444444444444"_qs};
    QTest::newRow("nothing entered")
            << QString() << QString() << QString() << QList<int>{0, 0, 0, 0, 0}
            << QList<double>{2, 0, 0, 0, 2, 2, 0x1.23456789abcdfp-9}
            << QStringList{u"2"_qs, u"2"_qs, u"0,00222222222222222"_qs};
}

void TestTeachingLoad::workedExamples()
{
    QFETCH(QString, studyForm);
    QFETCH(QString, assessmentForm);
    QFETCH(QString, coursework);
    QFETCH(QList<int>, hours);
    QFETCH(QList<double>, expected);
    QFETCH(QStringList, shown);

    TeachingLoadInput in;
    in.studyForm = studyForm;
    in.assessmentForm = assessmentForm;
    in.hasCoursework = coursework;
    in.lectures = hours[0];
    in.practicals = hours[1];
    in.labs = hours[2];
    in.independentWork = hours[3];
    in.studentCount = hours[4];
    const TeachingLoad out = computeTeachingLoad(in);

    // Bit for bit, as the calculation promises; a failure shows both at 17 digits.
    const double values[] = {out.consultations,  out.creditTest, out.examination, out.coursework,
                             out.classroomTotal, out.total,      out.staffRates};
    const char *names[] = {"consultations",  "creditTest", "examination", "coursework",
                           "classroomTotal", "total",      "staffRates"};
    QCOMPARE(expected.size(), 7);
    for (int i = 0; i < 7; ++i)
        QVERIFY2(bits(values[i]) == bits(expected[i]),
                 qPrintable(u"%1: %2, expected %3"_qs.arg(QLatin1StringView(names[i]))
                                    .arg(values[i], 0, 'g', 17)
                                    .arg(expected[i], 0, 'g', 17)));
    QCOMPARE(Field::formatFloat(out.consultations), shown[0]);
    QCOMPARE(Field::formatFloat(out.total), shown[1]);
    QCOMPARE(Field::formatFloat(out.staffRates), shown[2]);
}

void TestTeachingLoad::conditionsCompareWholeTexts_data()
{
    QTest::addColumn<QString>("assessmentForm");
    QTest::addColumn<QString>("studyForm");
    QTest::addColumn<double>("consultations");
    QTest::newRow("test") << u"Зачет"_qs << u"Очная"_qs << 0.5;
    QTest::newRow("test in lower case counts as an exam") << u"зачет"_qs << u"Очная"_qs << 2.5;
    QTest::newRow("test with a blank counts as an exam") << u"Зачет "_qs << u"Очная"_qs << 2.5;
    QTest::newRow("other assessment counts as an exam") << u"Диф. зачет"_qs << u"Очная"_qs << 2.5;
    // The leading blank misses the full-time factor of 0.05, which leaves 0.15 × 10 = 1.5.
    QTest::newRow("full-time with a blank is not full-time") << u"Зачет"_qs << u" Очная"_qs << 1.5;
}

void TestTeachingLoad::conditionsCompareWholeTexts()
{
    QFETCH(QString, assessmentForm);
    QFETCH(QString, studyForm);
    QFETCH(double, consultations);
    TeachingLoadInput in;
    in.assessmentForm = assessmentForm;
    in.studyForm = studyForm;
    in.lectures = 10;
    QCOMPARE(computeTeachingLoad(in).consultations, consultations);
}

// The department's rules over a stream: consultations per group, exam and credit per student of
// every group, nothing of an assessment for a share that does not take it, the further kinds by
// their norms, hand corrections in place of derived values, and a total of every kind.
void TestTeachingLoad::streamsSharesAndKinds_data()
{
    QTest::addColumn<TeachingLoadInput>("input");
    QTest::addColumn<QStringList>("norms"); // by Norms::declarations(); empty: the defaults
    // Consultations, exam, credit, graded credit, the kind under test, total; as shown.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("kind"); // which further kind the fifth value is (see kindOf)

    // The norms of the sheet: 0,05 a lecture hour, 2 before an exam, 0,35 a student.
    QStringList sheet = Norms::defaultTexts();
    sheet[4] = u"0,35"_qs;

    TeachingLoadInput in;
    in.studyForm = StudyForms::FullTime;
    in.assessmentForm = AssessmentForms::Exam;
    in.lectures = 32;
    in.groupCount = 4;
    in.studentCount = 103;
    QTest::newRow("stream of 4 groups, exam")
            << in << sheet
            << QStringList{u"14,4"_qs, u"36,05"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"82,45"_qs} << 0;
    in.lectures = 16;
    in.groupCount = 2;
    in.studentCount = 50;
    QTest::newRow("stream of 2 groups, exam")
            << in << sheet
            << QStringList{u"5,6"_qs, u"17,5"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"39,1"_qs} << 0;

    TeachingLoadInput labs;
    labs.studyForm = StudyForms::FullTime;
    labs.assessmentForm = AssessmentForms::None;
    labs.labs = 48;
    labs.groupCount = 2;
    labs.studentCount = 50;
    QTest::newRow("lab-only share: no consultation, no exam")
            << labs << sheet << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"48"_qs}
            << 0;

    TeachingLoadInput graded;
    graded.studyForm = StudyForms::PartTime;
    graded.assessmentForm = AssessmentForms::GradedTest;
    graded.lectures = 20;
    graded.studentCount = 24;
    QTest::newRow("graded test, part-time: no exam consultation")
            << graded << QStringList()
            << QStringList{u"3"_qs, u"0"_qs, u"0"_qs, u"6"_qs, u"0"_qs, u"29"_qs} << 0;
    QStringList partTime = Norms::defaultTexts();
    partTime[7] = u"0,1"_qs; // the part-time consultation norm
    partTime[8] = u"0,3"_qs; // graded test
    QTest::newRow("graded test, part-time, own norms")
            << graded << partTime
            << QStringList{u"2"_qs, u"0"_qs, u"0"_qs, u"7,2"_qs, u"0"_qs, u"29,2"_qs} << 0;

    TeachingLoadInput test;
    test.studyForm = StudyForms::Extramural;
    test.assessmentForm = AssessmentForms::Test;
    test.lectures = 10;
    test.groupCount = 3;
    test.studentCount = 60;
    QTest::newRow("extramural test of a stream")
            << test << QStringList()
            << QStringList{u"4,5"_qs, u"0"_qs, u"15"_qs, u"0"_qs, u"0"_qs, u"29,5"_qs} << 0;

    TeachingLoadInput thesis;
    thesis.assessmentForm = AssessmentForms::None;
    thesis.thesisStudents = 6;
    QTest::newRow("final thesis row")
            << thesis << QStringList()
            << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"120"_qs, u"120"_qs} << 1;
    TeachingLoadInput board;
    board.assessmentForm = AssessmentForms::None;
    board.examBoardStudents = 25;
    QTest::newRow("state exam board row")
            << board << QStringList()
            << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"12,5"_qs, u"12,5"_qs} << 2;
    TeachingLoadInput supervision;
    supervision.assessmentForm = AssessmentForms::None;
    supervision.postgraduates = 2;
    supervision.masters = 3;
    QTest::newRow("supervision row: postgraduates and masters")
            << supervision << QStringList()
            << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"100"_qs, u"160"_qs} << 3;
    TeachingLoadInput practice;
    practice.assessmentForm = AssessmentForms::None;
    practice.teachingPractice = 36;
    practice.workPractice = 72;
    QTest::newRow("practice: hours as entered")
            << practice << QStringList()
            << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"108"_qs} << 0;
    TeachingLoadInput works = test;
    works.courseProject = true;
    works.controlWork = true;
    works.calculationWork = true;
    QTest::newRow("course project, контрольная, РГР of a stream")
            << works << QStringList()
            << QStringList{u"4,5"_qs, u"0"_qs, u"15"_qs, u"0"_qs, u"90"_qs, u"119,5"_qs} << 4;

    TeachingLoadInput corrected = in;
    corrected.consultationsByHand = 7.5;
    corrected.examinationByHand = 0;
    QTest::newRow("consultations and exam set by hand")
            << corrected << sheet
            << QStringList{u"7,5"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"23,5"_qs} << 0;
    TeachingLoadInput creditByHand = test;
    creditByHand.creditByHand = 12;
    QTest::newRow("credit set by hand")
            << creditByHand << QStringList()
            << QStringList{u"4,5"_qs, u"0"_qs, u"12"_qs, u"0"_qs, u"0"_qs, u"26,5"_qs} << 0;
    TeachingLoadInput gradedByHand = graded;
    gradedByHand.creditByHand = 10;
    QTest::newRow("graded credit set by hand")
            << gradedByHand << QStringList()
            << QStringList{u"3"_qs, u"0"_qs, u"0"_qs, u"10"_qs, u"0"_qs, u"33"_qs} << 0;
}

namespace {

// The further kind a case of streamsSharesAndKinds looks at.
double kindOf(const TeachingLoad &load, int kind)
{
    switch (kind) {
    case 1:
        return load.thesis;
    case 2:
        return load.examBoard;
    case 3:
        return load.postgraduates;
    case 4:
        return load.courseProject + load.controlWork + load.calculationWork;
    default:
        return 0;
    }
}

} // namespace

void TestTeachingLoad::streamsSharesAndKinds()
{
    QFETCH(TeachingLoadInput, input);
    QFETCH(QStringList, norms);
    QFETCH(QStringList, shown);
    QFETCH(int, kind);
    QStringList unreadable;
    const LoadNorms year = norms.isEmpty() ? LoadNorms{} : Norms::fromTexts(norms, &unreadable);
    QVERIFY(unreadable.isEmpty());
    const TeachingLoad out = computeTeachingLoad(input, year);
    const QStringList values{
            Field::formatFloat(out.consultations), Field::formatFloat(out.examination),
            Field::formatFloat(out.creditTest),    Field::formatFloat(out.gradedCredit),
            Field::formatFloat(kindOf(out, kind)), Field::formatFloat(out.total)};
    QCOMPARE(values, shown);
    // The total is the sum of the kinds; the staff rates follow it.
    const double kinds = out.consultations + input.lectures + input.practicals + input.labs
            + out.examination + out.creditTest + out.gradedCredit + out.coursework
            + input.independentWork + out.courseProject + out.controlWork + out.calculationWork
            + out.thesis + out.examBoard + out.postgraduates + out.masters + input.teachingPractice
            + input.workPractice;
    QVERIFY(qFuzzyCompare(1 + out.total, 1 + kinds));
    QCOMPARE(out.staffRates, out.total / year.hoursPerRate);
}

// Every worked example once more as a row of one group with the further kinds at nothing, and
// with its group counted as a stream of one: the same bits.
void TestTeachingLoad::oneGroupStreamIsTheRowAsBefore()
{
    for (const QString &assessment : {u"Экзамен"_qs, u"Зачет"_qs, QString(), u"Диф. зачет"_qs}) {
        TeachingLoadInput before;
        before.studyForm = StudyForms::Extramural;
        before.assessmentForm = assessment;
        before.hasCoursework = u"Да";
        before.lectures = 18;
        before.practicals = 10;
        before.labs = 8;
        before.independentWork = 60;
        before.studentCount = 20;
        TeachingLoadInput stream = before;
        stream.groupCount = 0; // a row without groups counts as one
        for (const TeachingLoadInput &in : {before, stream}) {
            const TeachingLoad a = computeTeachingLoad(before);
            const TeachingLoad b = computeTeachingLoad(in);
            QCOMPARE(bits(b.consultations), bits(a.consultations));
            QCOMPARE(bits(b.total), bits(a.total));
            QCOMPARE(bits(b.staffRates), bits(a.staffRates));
        }
    }
}

void TestTeachingLoad::freshRowAlreadyHasItsLoad()
{
    TestDatabase db;
    auto module = db.openModule();
    module->curriculum.dataset->append();
    QCOMPARE(module->curriculum.consultations->asFloat(), 2.0);
    QCOMPARE(module->curriculum.total->asFloat(), 2.0);
    QCOMPARE(module->curriculum.staffRates->asFloat(), 2.0 / 900);
    QCOMPARE(module->curriculum.staffRates->displayText(), u"0,00222222222222222"_qs);

    // Typing into the row recalculates it at once.
    module->curriculum.lectures->setText(u"36"_qs);
    module->curriculum.studyForm->setAsString(u"Очная"_qs);
    QCOMPARE(module->curriculum.consultations->displayText(), u"3,8"_qs);
}

void TestTeachingLoad::rowsFollowTheirGroupsStudentCount()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    QVERIFY(module->curriculum.dataset->locate(u"ID"_qs, 1));
    QCOMPARE(module->curriculum.coursework->asInteger(), 25);
    QCOMPARE(module->curriculum.examinations->asFloat(), 12.5);

    // Group ИС-21 (first of specialty 1) gets 30 students.
    QVERIFY(module->specialties.dataset->locate(u"ID_spec"_qs, 1));
    QVERIFY(module->groups.dataset->locate(u"ID_grupi"_qs, 1));
    module->groups.dataset->edit();
    module->groups.studentCount->setAsInteger(30);
    module->groups.dataset->post();

    // Five more students add 5 hours of coursework and 2.5 of examination, so the total is 143.3 +
    // 7.5 = 150.8. The curriculum row follows although only the group was posted.
    QCOMPARE(module->curriculum.coursework->asInteger(), 30);
    QCOMPARE(module->curriculum.examinations->asFloat(), 15.0);
    QCOMPARE(module->curriculum.total->displayText(), u"150,8"_qs);
}

// The streams are read again at an open only after a change of what they come from: each such
// change shows at the next open, whoever made it.
void TestTeachingLoad::streamsFollowTheirTablesAtAReopen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shown"); // row 1's stream after the change and a reopen
    QTest::newRow("nothing") << QString() << u"ИС-21"_qs;
    QTest::newRow("links by another connection") << u"links elsewhere"_qs << u"ИС-21, ИС-22"_qs;
    QTest::newRow("links through the module") << u"links"_qs << u"ИС-21, ИС-22"_qs;
    QTest::newRow("group renamed by another connection") << u"rename"_qs << u"ИС-21, ИС-2X"_qs;
    QTest::newRow("stream dropped by another connection") << u"drop"_qs << u"ИС-21"_qs;
}

void TestTeachingLoad::streamsFollowTheirTablesAtAReopen()
{
    QFETCH(QString, change);
    QFETCH(QString, shown);
    TestDatabase db;
    db.fillReferenceData();
    if (change == u"rename" || change == u"drop")
        db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2)"_qs);
    auto module = db.openModule();
    CurriculumTable &c = module->curriculum;
    auto streamOfRowOne = [&] {
        c.dataset->close();
        c.dataset->open();
        return c.dataset->locate(u"ID"_qs, 1) ? c.streamGroups->displayText() : QString();
    };
    const QString before = streamOfRowOne();
    QCOMPARE(before, change == u"rename" || change == u"drop" ? u"ИС-21, ИС-22"_qs : u"ИС-21"_qs);
    if (change == u"links elsewhere")
        db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2)"_qs);
    else if (change == u"links")
        module->setStreamGroups(1, 1, {2});
    else if (change == u"rename")
        db.exec(u"UPDATE Grups SET Name_grupi = 'ИС-2X' WHERE ID_grupi = 2"_qs);
    else if (change == u"drop")
        db.exec(u"DELETE FROM Uch_plan_grups WHERE ID_plan = 1 AND ID_grupi = 2"_qs);
    QCOMPARE(streamOfRowOne(), shown);
    QCOMPARE(streamOfRowOne(), shown);
}

// A row whose stream holds two groups: consultations for each, exam and coursework for every
// student of both, the groups named in one cell; a change of a group's students follows. A row
// of one group in the link table computes as before.
void TestTeachingLoad::streamRowCountsEveryGroup()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2), (2, 1)"_qs);
    auto module = db.openModule();
    CurriculumTable &c = module->curriculum;
    QVERIFY(c.dataset->locate(u"ID"_qs, 1));
    // 2 * (36 * 0.05 + 2); 45 students of ИС-21 and ИС-22.
    QCOMPARE(c.consultations->displayText(), u"7,6"_qs);
    QCOMPARE(c.examinations->displayText(), u"22,5"_qs);
    QCOMPARE(c.coursework->displayText(), u"45"_qs);
    QCOMPARE(c.streamGroups->displayText(), u"ИС-21, ИС-22"_qs);
    QCOMPARE(c.groupCount->asInteger(), 2);
    QCOMPARE(c.streamStudents->asInteger(), 45);
    QCOMPARE(c.total->displayText(), u"177,1"_qs);
    QVERIFY(c.dataset->locate(u"ID"_qs, 2));
    QCOMPARE(c.total->displayText(), u"125,75"_qs);
    QCOMPARE(c.streamGroups->displayText(), u"ИС-21"_qs);

    QVERIFY(module->specialties.dataset->locate(u"ID_spec"_qs, 1));
    QVERIFY(module->groups.dataset->locate(u"ID_grupi"_qs, 2));
    module->groups.dataset->edit();
    module->groups.studentCount->setAsInteger(30);
    module->groups.dataset->post();
    QVERIFY(c.dataset->locate(u"ID"_qs, 1));
    QCOMPARE(c.examinations->displayText(), u"27,5"_qs);

    // A hand correction replaces the derived exam; clearing it gives the derived one again.
    c.dataset->edit();
    c.examinationsByHand->setAsString(u"20"_qs);
    QCOMPARE(c.examinations->displayText(), u"20"_qs);
    c.examinationsByHand->setAsString(QString());
    QCOMPARE(c.examinations->displayText(), u"27,5"_qs);
    c.dataset->cancel();

    // The semester plan of ИС-22 lists the row of the stream it is in, as ИС-21's does.
    for (const int group : {1, 2}) {
        PlanQueries::openGroupSemester(c.dataset, 1, group);
        QList<qint64> keys;
        for (c.dataset->first(); !c.dataset->eof(); c.dataset->next())
            keys.append(c.id->asInteger());
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, group == 1 ? (QList<qint64>{1, 2}) : (QList<qint64>{1}));
    }
}

void TestTeachingLoad::secondAssessmentIsRefused_data()
{
    QTest::addColumn<QString>("setup"); // beside the reference data
    QTest::addColumn<int>("editedRow"); // 0: a new row
    QTest::addColumn<int>("semester");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("assessment");
    QTest::addColumn<QString>("refusalNames"); // empty: posted

    // Row 1: semester 1, ИС-21, Базы данных, Иванов, exam.
    const QString ivanovsExam = u"Иванов Иван Иванович, семестр 1, Базы данных (экзамен)"_qs;
    const QString twoGroups
            = u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2)"_qs;
    QTest::newRow("a second exam") << QString() << 0 << 1 << 1 << 1 << u"Экзамен"_qs << ivanovsExam;
    QTest::newRow("a credit beside the exam")
            << QString() << 0 << 1 << 1 << 1 << u"Зачет"_qs << ivanovsExam;
    QTest::newRow("a graded credit beside the exam")
            << QString() << 0 << 1 << 1 << 1 << u"Зачет с оценкой"_qs << ivanovsExam;
    QTest::newRow("a share without assessment")
            << QString() << 0 << 1 << 1 << 1 << u"—"_qs << QString();
    QTest::newRow("another semester")
            << QString() << 0 << 2 << 1 << 1 << u"Экзамен"_qs << QString();
    QTest::newRow("another discipline")
            << QString() << 0 << 1 << 3 << 1 << u"Экзамен"_qs << QString();
    QTest::newRow("another group") << QString() << 0 << 1 << 1 << 2 << u"Экзамен"_qs << QString();
    // A stream of ИС-21 and ИС-22 is not the stream of ИС-21 alone.
    QTest::newRow("another stream") << twoGroups << 0 << 1 << 1 << 1 << u"Экзамен"_qs << QString();
    QTest::newRow("the row taking it itself, edited")
            << QString() << 1 << 1 << 1 << 1 << u"Зачет"_qs << QString();
    // A share of the stream without assessment made to take one.
    QTest::newRow("a share of the stream given an assessment")
            << twoGroups
                    + u";INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip,"
                      " ID_prepoda, Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab,"
                      " Forma_obuch, ID_year) VALUES (6, 1, 1, 1, 1, 2, 0, 0, 32, 0, '—', 0,"
                      " 'Очная', 1);"
                      "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (6, 2), (6, 1)"_qs
            << 6 << 1 << 1 << 1 << u"Экзамен"_qs << ivanovsExam;
    QTest::newRow("a share moved into the exam's semester")
            << QString() << 3 << 1 << 1 << 1 << u"Экзамен"_qs << ivanovsExam;
}

// Posting a row that takes the assessment while another share of its discipline, stream and
// semester takes it is refused, naming that row, and nothing is written.
void TestTeachingLoad::secondAssessmentIsRefused()
{
    QFETCH(QString, setup);
    QFETCH(int, editedRow);
    QFETCH(int, semester);
    QFETCH(int, discipline);
    QFETCH(int, group);
    QFETCH(QString, assessment);
    QFETCH(QString, refusalNames);

    TestDatabase db;
    db.fillReferenceData();
    if (!setup.isEmpty())
        db.exec(setup);
    const QString rowsBefore = db.scalar(u"SELECT COUNT(*) FROM Uch_plan"_qs);
    const auto stored = [&] {
        return QStringList{
                db.scalar(u"SELECT Semestr FROM Uch_plan WHERE ID = %1"_qs.arg(editedRow)),
                db.scalar(u"SELECT Forma_kontr FROM Uch_plan WHERE ID = %1"_qs.arg(editedRow))};
    };
    const QStringList storedBefore = stored();
    auto module = db.openModule();
    CurriculumTable &c = module->curriculum;
    if (editedRow == 0) {
        c.dataset->append();
        c.specialtyId->setAsInteger(1);
        c.teacherId->setAsInteger(2);
        c.lectures->setAsInteger(0);
        c.practicals->setAsInteger(0);
        c.labs->setAsInteger(16);
        c.independentWork->setAsInteger(0);
        c.hasCoursework->setAsBoolean(false);
        c.studyForm->setAsString(u"Очная"_qs);
    } else {
        QVERIFY(c.dataset->locate(u"ID"_qs, editedRow));
        c.dataset->edit();
    }
    c.semester->setAsInteger(semester);
    c.disciplineId->setAsInteger(discipline);
    c.groupId->setAsInteger(group);
    c.assessmentForm->setAsString(assessment);

    QString refusal;
    try {
        c.dataset->post();
    } catch (const DataError &error) {
        QCOMPARE(error.kind(), DataError::Kind::Incomplete);
        refusal = error.message();
    }
    if (refusalNames.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(!c.dataset->isEditing());
        if (editedRow == 0)
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan"_qs),
                     QString::number(rowsBefore.toInt() + 1));
        else
            QCOMPARE(db.scalar(u"SELECT Forma_kontr FROM Uch_plan WHERE ID = %1"_qs.arg(editedRow)),
                     assessment);
        return;
    }
    QVERIFY2(refusal.contains(refusalNames), qPrintable(refusal));
    QVERIFY(c.dataset->isEditing());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan"_qs), rowsBefore);
    if (editedRow != 0)
        QCOMPARE(stored(), storedBefore);
    // Without the assessment the same share is posted.
    c.assessmentForm->setAsString(u"—"_qs);
    c.dataset->post();
    QVERIFY(!c.dataset->isEditing());
}

// Making a row's stream that of another share taking the assessment is refused as a post is.
void TestTeachingLoad::streamMakingASecondAssessmentIsRefused()
{
    TestDatabase db;
    db.fillReferenceData();
    // Row 1 (ИС-21, exam) is read to ИС-21 and ИС-22; row 6 takes a credit for ИС-21 alone.
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2);"
            "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
            " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
            " VALUES (6, 1, 1, 1, 1, 2, 0, 0, 32, 0, 'Зачет', 0, 'Очная', 1)"_qs);
    auto module = db.openModule();
    try {
        module->setStreamGroups(6, 1, {2});
        QFAIL("the stream was stored");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(
                         u"Иванов Иван Иванович, семестр 1, Базы данных (экзамен)"_qs),
                 qPrintable(error.message()));
    }
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 6"_qs), u"0"_qs);
    // Another group's stream is no share of it.
    module->setStreamGroups(6, 1, {3});
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 6"_qs), u"2"_qs);
}

// The shares of a row: those of the same discipline, semester, year and set of groups, the row
// itself included, whatever order the links were stored in.
void TestTeachingLoad::sharesOfTheStream()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2);"
            "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
            " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year) VALUES"
            " (6, 1, 1, 2, 1, 2, 0, 0, 32, 0, '—', 0, 'Очная', 1),"
            " (7, 1, 1, 1, 1, 3, 0, 4, 0, 0, '—', 0, 'Очная', 1),"
            " (8, 2, 1, 1, 1, 3, 0, 4, 0, 0, '—', 0, 'Очная', 1);"
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (6, 2), (6, 1)"_qs);
    auto module = db.openModule();
    const auto keys = [&](const PlanQueries::ShareOf &row) {
        QList<qint64> ids;
        for (const PlanQueries::Share &share :
             PlanQueries::sharesOf(module->connection->database(), row))
            ids.append(share.id);
        return ids;
    };
    QCOMPARE(keys({1, 1, 1, 1, 1, {}}), (QList<qint64>{1, 6}));
    QCOMPARE(keys({7, 1, 1, 1, 1, {}}), (QList<qint64>{7}));
    // A row not stored yet is of its group alone; a stream given is taken as it is.
    QCOMPARE(keys({0, 1, 1, 1, 1, {}}), (QList<qint64>{7}));
    QCOMPARE(keys({0, 1, 1, 1, 1, {2, 1}}), (QList<qint64>{1, 6}));
    QCOMPARE(keys({0, 1, QVariant(), 1, 1, {}}), QList<qint64>());
    const QList<PlanQueries::Share> shares
            = PlanQueries::sharesOf(module->connection->database(), {6, 1, 1, 1, 2, {}});
    QCOMPARE(shares.size(), 2);
    QCOMPARE(shares.at(0).teacher, u"Иванов Иван Иванович"_qs);
    QVERIFY(shares.at(0).takesAssessment);
    QCOMPARE(shares.at(0).lectures, 36);
    QCOMPARE(shares.at(1).teacher, u"Петрова Анна Сергеевна"_qs);
    QVERIFY(!shares.at(1).takesAssessment);
    QCOMPARE(shares.at(1).labs, 32);
}

// Reopening the curriculum (each plan of a report of every teacher) reads the streams again
// only when they may have changed: a link written by another connection, or a group's students
// changed through this one, shows at the next reopen; a reopen with nothing changed reads no
// links.
void TestTeachingLoad::streamsAreReadAgainWhenChanged()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2), (2, 1)"_qs);
    auto module = db.openModule();
    CurriculumTable &c = module->curriculum;
    int linkReads = 0;
    module->connection->database().setStatementObserver([&linkReads](const QString &sql) {
        if (sql.contains(u"Uch_plan_grups"_qs, Qt::CaseInsensitive))
            ++linkReads;
    });
    const auto reopenFor = [&](int teacher) {
        linkReads = 0;
        PlanQueries::openTeacher(c.dataset, teacher);
        return c.streamGroups->displayText();
    };
    QCOMPARE(reopenFor(1), u"ИС-21, ИС-22"_qs);
    QCOMPARE(reopenFor(2), u"ИС-21"_qs);
    QCOMPARE(linkReads, 0);
    QCOMPARE(reopenFor(1), u"ИС-21, ИС-22"_qs);
    QCOMPARE(linkReads, 0);

    const std::unique_ptr<Database> other = db.openAnother();
    other->exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (2, 2)"_qs);
    QCOMPARE(reopenFor(2), u"ИС-21, ИС-22"_qs);
    QVERIFY(linkReads > 0);
    QCOMPARE(c.groupCount->asInteger(), 2);
    other->exec(u"DELETE FROM Uch_plan_grups WHERE ID_plan = 1 AND ID_grupi = 2"_qs);
    QCOMPARE(reopenFor(1), u"ИС-21"_qs);

    // 25 and 20 students; then ИС-22 has 30, changed through this connection.
    QCOMPARE(reopenFor(2), u"ИС-21, ИС-22"_qs);
    QCOMPARE(c.streamStudents->asInteger(), 45);
    QVERIFY(module->specialties.dataset->locate(u"ID_spec"_qs, 1));
    QVERIFY(module->groups.dataset->locate(u"ID_grupi"_qs, 2));
    module->groups.dataset->edit();
    module->groups.studentCount->setAsInteger(30);
    module->groups.dataset->post();
    reopenFor(2);
    QCOMPARE(c.streamStudents->asInteger(), 55);
    module->connection->database().setStatementObserver({});
}

QTEST_GUILESS_MAIN(TestTeachingLoad)
#include "tst_teaching_load.moc"
