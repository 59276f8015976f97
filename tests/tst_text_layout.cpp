// The layout of report texts in their cells: long texts broken in work that grows with their
// length only, numbers never broken.

#include "ReportReadBack.h"

#include "common/Fonts.h"
#include "reports/PdfExport.h"
#include "reports/RtfExport.h"
#include "reports/TextLayout.h"
#include "reports/ValueFormat.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTextLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longWordBreaksInLinearWork_data();
    void longWordBreaksInLinearWork();
    void numberWiderThanItsCellStaysWhole_data();
    void numberWiderThanItsCellStaysWhole();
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
    // The department's machines write numbers the Russian way.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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

void TestTextLayout::numberWiderThanItsCellStaysWhole_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text"); // as the report writes the value
    QTest::addColumn<double>("widthMm");
    // What lectures -40 and practicals 40 give as consultations, in the long double of the
    // calculation: a tiny number in exponent form.
    QTest::newRow("a tiny remainder")
            << QVariant(-1.1102230246251565e-16) << u"-1,11022302462516E-16"_s << 12.0;
    QTest::newRow("a large number") << QVariant(1.5e20) << u"1,5E+20"_s << 6.0;
    QTest::newRow("a lower-case exponent") << QVariant(u"2,5e-3"_s) << u"2,5e-3"_s << 5.0;
    QTest::newRow("a negative sum") << QVariant(-2147483752LL) << u"-2147483752"_s << 10.0;
    QTest::newRow("a fraction") << QVariant(12345.678) << u"12345,678"_s << 7.0;
}

// A number wider than its cell stays on one line, drawn narrower, inside the cell: on the page,
// in the PDF and in the RTF.
void TestTextLayout::numberWiderThanItsCellStaysWhole()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QCOMPARE(Reports::plainText(value), text);

    PreparedObject cell;
    cell.rect = QRectF(QPointF(100, 100), Reports::mmRect(0, 0, widthMm, 6).size());
    cell.text = text;
    cell.font = arial(13);
    cell.hAlign = HAlign::Center;
    cell.vAlign = VAlign::Center;
    TextLayouter layouter;
    const TextLayouter::Result layout = layouter.layout(cell);
    QCOMPARE(layout.totalLines, 1);
    QCOMPARE(layout.lines.first().text, text);
    QVERIFY(layout.lines.first().stretch < 1.0); // wider than the cell: drawn narrower
    QVERIFY(!layout.overflows);
    QCOMPARE(layouter.visibleText(cell), text);

    PreparedPage page;
    page.objects << cell;
    QTemporaryDir dir;
    QString error;
    const QString pdf = dir.filePath(u"number.pdf"_s);
    QVERIFY2(PdfExport::write({page}, pdf, u"number"_s, &error), qPrintable(error));
    const PdfWords words = readPdfWords(pdf);
    QVERIFY2(words.error.isEmpty(), qPrintable(words.error));
    constexpr double PointsPerUnit = 72.0 / 96.0;
    const QRectF box(cell.rect.topLeft() * PointsPerUnit, cell.rect.size() * PointsPerUnit);
    QCOMPARE(words.words.size(), 1);
    QCOMPARE(words.words.first().text, text);
    QVERIFY2(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(words.words.first().box),
             qPrintable(u"%1,%2 %3x%4"_s.arg(words.words.first().box.x())
                                .arg(words.words.first().box.y())
                                .arg(words.words.first().box.width())
                                .arg(words.words.first().box.height())));

    QBuffer rtfFile;
    rtfFile.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(rtfFile, {page}, u"number"_s));
    const RtfDocument rtf = parseRtf(rtfFile.data());
    QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
    QVERIFY2(withoutBlanks(rtf.hiddenText()).isEmpty(), qPrintable(rtf.hiddenText()));
    // The cell's text is the number, on one line of its own.
    const QString body = rtf.text(RtfDocument::Part::Body);
    QStringList cells;
    for (const QString &line : body.split(u'\n')) {
        for (const QString &cellText : line.split(u'\t')) {
            if (!cellText.trimmed().isEmpty())
                cells << cellText;
        }
    }
    QCOMPARE(cells, QStringList{text});
    // Written narrower by its characters' width, so that the word processor keeps it whole.
    const QList<RtfDocument::Word> scales = rtf.find("charscalex");
    QCOMPARE(scales.size(), 1);
    QVERIFY(scales.first().parameter < 100);
}

QTEST_MAIN(TestTextLayout)
#include "tst_text_layout.moc"
