/*
 * Checks the Russian noun form chosen for a count, both joined to the number and alone, over a
 * table of counts at the edges of the rule.
 */
#include "text/Plural.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The one Russian plural rule that every message after a count uses.
class PluralTest : public QObject
{
    Q_OBJECT

private slots:
    void formAfterCount_data();
    void formAfterCount();
};

void PluralTest::formAfterCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("expected");
    // The last digit decides, except for the teens, which always take the form of many.
    QTest::newRow("0") << qint64(0) << u"0 значений"_s;
    QTest::newRow("1") << qint64(1) << u"1 значение"_s;
    QTest::newRow("2") << qint64(2) << u"2 значения"_s;
    QTest::newRow("4") << qint64(4) << u"4 значения"_s;
    QTest::newRow("5") << qint64(5) << u"5 значений"_s;
    QTest::newRow("11 teen") << qint64(11) << u"11 значений"_s;
    QTest::newRow("12 teen") << qint64(12) << u"12 значений"_s;
    QTest::newRow("14 teen") << qint64(14) << u"14 значений"_s;
    QTest::newRow("21") << qint64(21) << u"21 значение"_s;
    QTest::newRow("22") << qint64(22) << u"22 значения"_s;
    QTest::newRow("101") << qint64(101) << u"101 значение"_s;
    // 111 % 100 is 11, so the teens show in the last two digits, not in the whole number; 101 %
    // 100 is 1 and takes the singular.
    QTest::newRow("111 teen of a hundred") << qint64(111) << u"111 значений"_s;
    QTest::newRow("112 teen of a hundred") << qint64(112) << u"112 значений"_s;
    QTest::newRow("1001") << qint64(1001) << u"1001 значение"_s;
    // Needs 64 bits: cut to 32 it would become 705032706, whose final 6 takes the form of many.
    QTest::newRow("large") << qint64(5000000002) << u"5000000002 значения"_s;
}

void PluralTest::formAfterCount()
{
    QFETCH(qint64, count);
    QFETCH(QString, expected);
    QCOMPARE(countOf(count, u"значение", u"значения", u"значений"), expected);
    // The bare form is what follows the first blank, "21 значение" giving "значение", so an
    // expected text must hold no blank inside its number.
    QCOMPARE(pluralForm(count, u"значение", u"значения", u"значений"), expected.section(u' ', 1));
}

QTEST_APPLESS_MAIN(PluralTest)
#include "tst_plural.moc"
