#include "TestDatabase.h"

#include "department/DataModule.h"
#include "department/TeachingLoad.h"

#include <QtTest>

#include <cstring>

class TestTeachingLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void workedExamples_data();
    void workedExamples();
    void conditionsCompareWholeTexts_data();
    void conditionsCompareWholeTexts();
    void freshRowAlreadyHasItsLoad();
    void rowsFollowTheirGroupsStudentCount();
};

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

    QCOMPARE(module->curriculum.coursework->asInteger(), 30);
    QCOMPARE(module->curriculum.examinations->asFloat(), 15.0);
    QCOMPARE(module->curriculum.total->displayText(), u"150,8"_qs);
}

QTEST_GUILESS_MAIN(TestTeachingLoad)
#include "tst_teaching_load.moc"
