// The RTF reader the report tests read exports back with: what it makes of the text, where it puts
// each control word, the rows it sees, and the documents it refuses. The exports themselves hold
// only part of what it has to handle (no \ucN but \uc1, no \'hh, no broken documents).

#include "ReportReadBack.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots in this order and calls a slot once for each row that its `_data`
// twin adds. Each test hands parseRtf a literal in memory and checks the RtfDocument it returns,
// so no test leans on a file or on what another left behind.
class TestReportReadBack : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void words();
    void rows();
    void refuses_data();
    void refuses();
};

void TestReportReadBack::text_data()
{
    // The rows below stream their values in the order of these columns, and each value must have
    // exactly its column's type, which is why the literals are wrapped in QByteArray or end in _s.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("sections");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("hidden");
    // Every part with the hidden text where it stands; null when there is no hidden text.
    QTest::addColumn<QString>("withHidden");

    // Adds a row for a document of one section with body text only. The last QString() stays null,
    // which makes text() expect allWithHidden() to equal all(). The RTF passes as a C string, so
    // it can't hold a zero byte.
    const auto body = [](const char *name, const char *rtf, const QString &text) {
        QTest::newRow(name) << QByteArray(rtf) << 1 << QString() << text << QString() << QString()
                            << QString();
    };
    body("plain text", "{\\rtf1 Hello, world}", u"Hello, world"_s);
    body("line breaks of the file", "{\\rtf1 Hel\r\nlo}\r\n", u"Hello"_s);
    body("escaped symbols", "{\\rtf1 a\\{b\\}c\\\\d}", u"a{b}c\\d"_s);
    // Only the first space after \b0 belongs to the control word; the second is text, which leaves
    // "bold x".
    body("a control word ends at one space", "{\\rtf1\\b bold\\b0  x}", u"bold x"_s);
    body("paragraphs, lines, tabs, cells, rows", "{\\rtf1 a\\par b\\line c\\tab d\\cell e\\row}",
         u"a\nb\nc\td\te\n"_s);
    body("a backslash before a line break", "{\\rtf1 a\\\nb}", u"a\nb"_s);
    body("\\u and its fallback", "{\\rtf1\\uc1 \\u1044?\\u1072?}", u"Да"_s);
    body("\\u after a space", "{\\rtf1 \\u1044 ?x}", u"Дx"_s);
    // The parameter is a signed 16-bit number, so negative values stand for the upper half: 65536
    // - 4064 = 61472, which is 0xF020.
    body("\\u below zero", "{\\rtf1 \\u-4064?}", QString(QChar(char16_t(0xF020))));
    body("\\uc2: two fallback characters", "{\\rtf1\\uc2 \\u1044??x}", u"Дx"_s);
    body("\\uc0: no fallback", "{\\rtf1\\uc0\\u1044?}", u"Д?"_s);
    // The four bytes of \'3f count as one fallback character, so x stays.
    body("\\'hh as the fallback", "{\\rtf1 \\u1044\\'3fx}", u"Дx"_s);
    // Two characters are due, but \par comes first: it cancels the skipping and still breaks the
    // line, and x is kept.
    body("a control word ends the fallback", "{\\rtf1\\uc2 \\u1044\\par x}", u"Д\nx"_s);
    // One of the two fallback characters is still due when the brace closes; it must not be taken
    // from z.
    body("a group ends the fallback", "{\\rtf1\\uc2 {\\u1044?}z}", u"Дz"_s);
    // The closing brace brings back the count of 1, so only the ? is dropped. A count leaking out
    // of the group would swallow b as well.
    body("\\uc holds in its group only", "{\\rtf1 {\\uc2 a}\\u1044?b}", u"aДb"_s);
    // A space after \'e9 is text, since this form has a fixed length and needs no delimiter.
    body("\\'hh", "{\\rtf1 caf\\'e9 \\'41}", u"café A"_s);
    body("other control symbols", "{\\rtf1 a\\~b\\-c\\_d}", u"abcd"_s);
    body("tables and information",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Title}}x}",
         u"x"_s);
    body("\\* destinations", "{\\rtf1 a{\\*\\generator Writer;}b}", u"ab"_s);
    // A header word opens a header only as the first word of its group. Here \b precedes it, so x
    // stays in the body.
    body("a header word not first in its group", "{\\rtf1{\\b\\header x}}", u"x"_s);
    body("\\headery is no header", "{\\rtf1{\\headery567 x}}", u"x"_s);

    // \headerl and \footerr count as header and footer too. The header's \par gives "H\n", and the
    // newline that joins the sections makes the blank line before L.
    QTest::newRow("headers, footers and sections")
            << QByteArray("{\\rtf1{\\header H\\par}{\\footer F}B\\sect{\\headerl L}{\\footerr R}C}")
            << 2 << u"H\n\nL"_s << u"B\nC"_s << u"F\nR"_s << QString() << QString();
    // Hiding ends in three ways here: the group closes after b, \v0 precedes e, and \plain
    // precedes g. The outer newlines of the last value frame an empty header and footer.
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v b}c\\v d\\v0 e\\v f\\plain g}") << 1
                                 << QString() << u"aceg"_s << QString() << u"bdf"_s
                                 << u"\nabcdefg\n"_s;
    // An empty {\header} replaces the inherited header, while a missing one keeps it. The third
    // section thus adds nothing to the header text, but its empty line remains in the last value.
    QTest::newRow("a section without a header or footer shows the one before it")
            << QByteArray("{\\rtf1{\\header H}{\\footer F{\\v h}}A\\sect B\\sect{\\header}C}") << 3
            << u"H\nH"_s << u"A\nB\nC"_s << u"F\nF\nF"_s << u"h\nh\nh"_s
            << u"H\nA\nFh\nH\nB\nFh\n\nC\nFh"_s;
    QTest::newRow("hidden text in a footer")
            << QByteArray("{\\rtf1{\\footer x{\\v y}z}B}") << 1 << QString() << u"B"_s << u"xz"_s
            << u"y"_s << u"\nB\nxyz"_s;
}

void TestReportReadBack::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, sections);
    QFETCH(QString, header);
    QFETCH(QString, body);
    QFETCH(QString, footer);
    QFETCH(QString, hidden);
    QFETCH(QString, withHidden);

    const RtfDocument doc = parseRtf(rtf);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.sections.size(), sections);
    QCOMPARE(doc.text(RtfDocument::Part::Header), header);
    QCOMPARE(doc.text(RtfDocument::Part::Body), body);
    QCOMPARE(doc.text(RtfDocument::Part::Footer), footer);
    QCOMPARE(doc.hiddenText(), hidden);
    // Builds the expected value of all() from the sections: header, body and footer on lines of
    // their own, even when empty, so a part can't slip into its neighbour unnoticed.
    QStringList all;
    for (const RtfDocument::Section &section : doc.sections)
        all << section.header + u'\n' + section.body + u'\n' + section.footer;
    QCOMPARE(doc.all(), all.join(u'\n'));
    // The test is isNull(), as null marks a row without hidden text, where both calls must agree.
    QCOMPARE(doc.allWithHidden(), withHidden.isNull() ? doc.all() : withHidden);
}

// Each control word with its parameter, the groups open around it, its part, whether hidden
// text is on and its section.
void TestReportReadBack::words()
{
    const RtfDocument doc = parseRtf("{\\rtf1\\ansi\\paperw11906{\\header\\trrh-567{\\v\\b x}}"
                                     "{\\*\\generator\\q1 w}\\trrh0\\sect\\v\\par\\v0}");
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    const QMap<RtfDocument::Part, QString> parts{{RtfDocument::Part::Body, u"body"_s},
                                                 {RtfDocument::Part::Header, u"header"_s},
                                                 {RtfDocument::Part::Footer, u"footer"_s},
                                                 {RtfDocument::Part::Other, u"other"_s}};
    QStringList words;
    for (const RtfDocument::Word &w : doc.words) {
        // hasParameter keeps a word without a number apart from one with zero, such as \sect and
        // \trrh0.
        words << u"%1%2 d%3 %4%5 s%6"_s
                         .arg(QString::fromLatin1(w.word),
                              w.hasParameter ? QString::number(w.parameter) : QString())
                         .arg(w.depth)
                         .arg(parts.value(w.part), w.hidden ? u" hidden"_s : QString())
                         .arg(w.section);
    }
    // A word is listed with the state it brings about: \header is already in the header, \v
    // already hidden, \v0 already visible. \sect is the exception and still counts to the section
    // it ends. Words in a skipped \* group are listed as well, under "other".
    QCOMPARE(words,
             (QStringList{u"rtf1 d1 body s0"_s, u"ansi d1 body s0"_s, u"paperw11906 d1 body s0"_s,
                          u"header d2 header s0"_s, u"trrh-567 d2 header s0"_s,
                          u"v d3 header hidden s0"_s, u"b d3 header hidden s0"_s,
                          u"generator d2 other s0"_s, u"q1 d2 other s0"_s, u"trrh0 d1 body s0"_s,
                          u"sect d1 body s0"_s, u"v d1 body hidden s1"_s,
                          u"par d1 body hidden s1"_s, u"v0 d1 body s1"_s}));
    // One match is the header's \trrh-567, the other the body's \trrh0; naming a part narrows the
    // search.
    QCOMPARE(doc.find("trrh").size(), 2);
    QCOMPARE(doc.find("trrh", RtfDocument::Part::Header).size(), 1);
    QCOMPARE(doc.find("trrh", RtfDocument::Part::Header).first().parameter, -567);
    QCOMPARE(doc.find("trrh", RtfDocument::Part::Footer).size(), 0);
    QCOMPARE(doc.sections.size(), 2);
    QCOMPARE(doc.sections.at(0).hidden, u"x"_s);
    // The second section has no header of its own: it shows the first one's, hidden text too.
    QCOMPARE(doc.sections.at(1).hidden, u"x\n"_s);
}

// Each row with the row properties in effect when it ends: those of its own definition, or of
// the row before it, with what it changes; the header's rows apart from the body's, and a
// section without a header of its own showing the rows of the one before.
void TestReportReadBack::rows()
{
    const RtfDocument doc = parseRtf(
            "{\\rtf1{\\header\\trowd\\trrh-300\\cellx100\\cellx200 a\\cell b\\cell\\row}"
            "\\trowd\\trrh-567\\clvmgf\\cltxbtlr\\clbrdrt\\brdrs\\brdrw15\\cellx100 x\\cell\\row"
            " y\\cell\\row\\trrh-600 z\\cell\\row"
            "\\trowd\\cellx50\\clvmrg\\cellx60\\cellx70 \\cell\\cell\\cell\\row\\sect w}");
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    using Row = RtfDocument::Row;
    // The values are the \trrh parameter, the number of cells, and a line for each \cellx with the
    // cell's own words before it.
    const Row header{-300, 2, "cellx100\ncellx200\n"};
    const QByteArray turned = "clvmgf cltxbtlr clbrdrt brdrs brdrw15 cellx100\n";
    QCOMPARE(doc.sections.size(), 2);
    QCOMPARE(doc.sections.at(0).headerRows, QList<Row>{header});
    // The second row has no definition and repeats the first; the third changes only the height to
    // -600. \trowd clears everything for the fourth, so its height is 0, and \clvmrg applies to
    // the middle cell alone.
    QCOMPARE(doc.sections.at(0).bodyRows,
             (QList<Row>{{-567, 1, turned},
                         {-567, 1, turned},
                         {-600, 1, turned},
                         {0, 3, "cellx50\nclvmrg cellx60\ncellx70\n"}}));
    QCOMPARE(doc.sections.at(1).headerRows, QList<Row>{header});
    QVERIFY(doc.sections.at(1).bodyRows.isEmpty());
    // The header row is written once but counted for both sections, as the second shows it again.
    QCOMPARE(doc.rows(RtfDocument::Part::Header), (QList<Row>{header, header}));
    QCOMPARE(doc.rows(RtfDocument::Part::Footer), QList<Row>());
    QCOMPARE(doc.sections.at(1).header, u"a\tb\t\n"_s);
    QCOMPARE(doc.sections.at(0).body, u"x\t\ny\t\nz\t\n\t\t\t\n"_s);
}

// Positions in the messages are byte offsets from zero, and for a bad \' the offset is that of the
// backslash. In "{\rtf1 a}}" the extra brace is byte 9.
void TestReportReadBack::refuses_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << u"does not start with {\\rtf1"_s;
    QTest::newRow("not RTF") << QByteArray("Hello") << u"does not start with {\\rtf1"_s;
    QTest::newRow("a group left open") << QByteArray("{\\rtf1 {a}") << u"groups left open: 1"_s;
    QTest::newRow("one } too many") << QByteArray("{\\rtf1 a}}") << u"unbalanced } at 9"_s;
    // Only real text is refused here: the line break after the last brace in text_data() is
    // accepted.
    QTest::newRow("text after the end")
            << QByteArray("{\\rtf1 a} b") << u"text after the document's end"_s;
    QTest::newRow("a byte above 127")
            << QByteArray("{\\rtf1 \xd0\x94}") << u"byte 7 is not ASCII"_s;
    QTest::newRow("a byte above 127 after a backslash")
            << QByteArray("{\\rtf1 \\\xd0}") << u"byte 8 is not ASCII"_s;
    // The group is open here too, but the backslash is what gets reported; the same holds for the
    // unfinished \' below.
    QTest::newRow("a backslash at the end")
            << QByteArray("{\\rtf1 a\\") << u"backslash at the end"_s;
    QTest::newRow("\\' without two hex digits")
            << QByteArray("{\\rtf1 \\'g0}") << u"bad \\' at 7"_s;
    QTest::newRow("\\' at the end") << QByteArray("{\\rtf1 \\'4") << u"bad \\' at 7"_s;
}

void TestReportReadBack::refuses()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, error);
    QCOMPARE(parseRtf(rtf).error, error);
}

// Creates no application object, which suffices because the tests only parse byte arrays and need
// no windows or event loop.
QTEST_APPLESS_MAIN(TestReportReadBack)
#include "tst_report_readback.moc"
