// The layout of report texts in their cells: long texts broken in work that grows with their
// length only.

#include "common/Fonts.h"
#include "reports/TextLayout.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestTextLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longWordBreaksInLinearWork_data();
    void longWordBreaksInLinearWork();
};

namespace {

ReportFont arial(int pixels)
{
    return ReportFont{.family = u"Arial"_s, .pixelHeight = pixels, .bold = false};
}

} // namespace

void TestTextLayout::initTestCase()
{
    installFontSubstitutions();
}

void TestTextLayout::longWordBreaksInLinearWork_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("drawnAsText");
    // The steps line breaking may take for each character of the text: the font's advances give
    // a width in one step; the text engine shapes each line's characters a few times over.
    QTest::addColumn<int>("stepsPerCharacter");
    const qsizetype length = 200000;
    const QString oneLetter = u"Ж"_s.repeated(length);
    QTest::newRow("one letter, a card's field") << oneLetter << 300.0 << false << 6;
    QTest::newRow("one letter, a narrow column") << oneLetter << 25.0 << false << 6;
    QTest::newRow("narrower than a letter") << oneLetter << 3.0 << false << 6;
    QString letters;
    for (qsizetype i = 0; letters.size() < length; ++i)
        letters += u"Длиннословие"_s;
    QTest::newRow("letters of different widths") << letters << 170.0 << false << 6;
    QTest::newRow("after words, and words after it")
            << QString(u"Иванов Иван "_s + letters + u" Иванович ещё слово"_s) << 170.0 << false
            << 6;
    QTest::newRow("a compound word")
            << QString(u"Петрова-"_s + letters + u"-Водкина"_s) << 170.0 << false << 6;
    // A character the font lacks: the text engine measures the paragraph.
    QString lacking = letters;
    lacking[length / 2] = u'\u2603';
    QTest::newRow("a character the font lacks") << lacking << 170.0 << true << 16;
}

// A word wider than its cell breaks after as many characters as fit on each line, at least one,
// and the work of breaking it grows with its length, not with its length times its lines.
void TestTextLayout::longWordBreaksInLinearWork()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, drawnAsText);
    QFETCH(int, stepsPerCharacter);
    const ReportFont font = arial(11);
    TextLayouter layouter;
    const qint64 before = layouter.lineBreakSteps();
    const QStringList lines = layouter.breakLines(text, font, width, true);
    const qint64 steps = layouter.lineBreakSteps() - before;
    QVERIFY2(steps < stepsPerCharacter * text.size(),
             qPrintable(u"%1 steps for %2 characters"_s.arg(steps).arg(text.size())));
    QVERIFY(lines.size() > 100);

    // Each line as long as fits: it fits alone, with the character after it it does not; at
    // least one character a line. A line of several words is broken at a blank.
    QString joined;
    qsizetype next = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        QVERIFY(!line.isEmpty());
        QCOMPARE(text.mid(next, line.size()), line);
        next += line.size();
        if (line.size() > 1)
            QCOMPARE(layouter.breakLines(line, font, width, true).size(), 1);
        if (i + 1 < lines.size() && text.at(next) != u' ' && !line.endsWith(u'-')) {
            const QString longer = line + text.at(next);
            if (!line.contains(u' '))
                QCOMPARE(layouter.breakLines(longer, font, width, true).size(), 2);
        }
        while (next < text.size() && text.at(next) == u' ')
            ++next;
    }
    QCOMPARE(next, text.size());

    // The layout of a cell and the height it needs take the same work.
    PreparedObject cell;
    cell.rect = QRectF(0, 0, width + 2 * Reports::TextGapX, 40);
    cell.text = text;
    cell.font = font;
    cell.wordWrap = true;
    const qint64 beforeLayout = layouter.lineBreakSteps();
    const TextLayouter::Result layout = layouter.layout(cell);
    QCOMPARE(layout.totalLines, lines.size());
    QCOMPARE(layout.lines.first().text, lines.first());
    QCOMPARE(layout.lines.first().glyphs.isEmpty(), drawnAsText);
    QCOMPARE(layouter.heightNeeded(cell) > lines.size() * 10, true);
    QVERIFY(layouter.lineBreakSteps() - beforeLayout < 2 * stepsPerCharacter * text.size());
}

QTEST_MAIN(TestTextLayout)
#include "tst_text_layout.moc"
