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
    QTest::addColumn<QList<double>>(
            "expected"); // consultations .. staff rates (coursework as double)
    QTest::addColumn<QStringList>("shown"); // consultations, total, staff rates, 15 digits, Russian

    QTest::newRow("full-time exam with coursework")
            << u"Очная"_qs << u"Экзамен"_qs << u"Да"_qs << QList<int>{36, 18, 18, 30, 25}
            << QList<double>{3.8000000000000003, 0, 12.5, 25, 75.8, 143.3, 143.3 / 900}
            << QStringList{u"3,8"_qs, u"143,3"_qs, u"0,159222222222222"_qs};
    QTest::newRow("extramural test")
            << u"Заочная"_qs << u"Зачет"_qs << u"Нет"_qs << QList<int>{10, 8, 0, 100, 20}
            << QList<double>{1.5, 5, 0, 0, 19.5, 124.5, 124.5 / 900}
            << QStringList{u"1,5"_qs, u"124,5"_qs, u"0,138333333333333"_qs};
    QTest::newRow("full-time test")
            << u"Очная"_qs << u"Зачет"_qs << u"Нет"_qs << QList<int>{72, 36, 0, 54, 30}
            << QList<double>{3.6, 7.5, 0, 0, 111.6, 173.1, 173.1 / 900}
            << QStringList{u"3,6"_qs, u"173,1"_qs, u"0,192333333333333"_qs};
    QTest::newRow("extramural exam, group not found")
            << u"Заочная"_qs << u"Экзамен"_qs << u"Да"_qs << QList<int>{17, 0, 0, 0, 0}
            << QList<double>{4.55, 0, 0, 0, 21.55, 21.55, 21.55 / 900}
            << QStringList{u"4,55"_qs, u"21,55"_qs, u"0,0239444444444444"_qs};
    QTest::newRow("nothing entered")
            << QString() << QString() << QString() << QList<int>{0, 0, 0, 0, 0}
            << QList<double>{2, 0, 0, 0, 2, 2, 2.0 / 900}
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

    QCOMPARE(bits(out.consultations), bits(expected[0]));
    QCOMPARE(out.creditTest, expected[1]);
    QCOMPARE(out.examination, expected[2]);
    QCOMPARE(out.coursework, int(expected[3]));
    QCOMPARE(QString::number(out.classroomTotal, 'g', 15), QString::number(expected[4], 'g', 15));
    QCOMPARE(QString::number(out.total, 'g', 15), QString::number(expected[5], 'g', 15));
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
