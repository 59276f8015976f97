// The report engine without windows: preparing pages from templates over an in-memory data
// source, and the outputs (painter, PDF, printer, RTF, saved-report file, text dump).

#include "FakeReportSource.h"
#include "ReportReadBack.h"

#include "common/Fonts.h"
#include "reports/PagePainter.h"
#include "reports/PageSink.h"
#include "reports/PdfDocument.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportError.h"
#include "reports/ReportFile.h"
#include "reports/RtfExport.h"
#include "reports/TextLayout.h"
#include "reports/ValueFormat.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Reports::mm;
using Reports::mmRect;

namespace {

const QString Source = u"frxDBList"_s;

// Band heights of a list template, in millimetres; 0 leaves the band out.
struct Geometry
{
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QMarginsF margins{10, 10, 10, 10};
    double title = 14;
    double header = 8;
    double row = 11;
    double footer = 0;
    double pageFooter = 0;
};

ReportFont font(int pixels, bool bold = false)
{
    return ReportFont{.family = u"Arial"_s, .pixelHeight = pixels, .bold = bold};
}

// A list over frxDBList: title, column titles, one row per record (number, name, hours bound
// to the field, staff rate with two decimals), totals after the last row, a signature line at
// the foot of every page.
ReportTemplate listTemplate(const Geometry &g)
{
    ReportTemplate t;
    t.name = u"frxList"_s;
    t.page.orientation = g.orientation;
    t.page.margins = g.margins;
    if (g.title > 0) {
        t.bands << ReportBand{.name = u"ReportTitle1"_s,
                              .kind = BandKind::ReportTitle,
                              .height = mm(g.title),
                              .texts = {ReportText{.name = u"Memo1"_s,
                                                   .rect = mmRect(0, 0, 150, 7),
                                                   .text = u"Список преподавателей"_s,
                                                   .font = font(19, true),
                                                   .hAlign = HAlign::Center,
                                                   .vAlign = VAlign::Center}}};
    }
    const auto column = [&](const QString &name, double left, double width, const QString &text,
                            double height) {
        return ReportText{.name = name,
                          .rect = mmRect(left, 0, width, height),
                          .text = text,
                          .font = font(13),
                          .vAlign = VAlign::Center,
                          .frame = FrameSide::AllSides};
    };
    t.bands << ReportBand{.name = u"PageHeader1"_s,
                          .kind = BandKind::PageHeader,
                          .height = mm(g.header),
                          .texts = {column(u"Memo2"_s, 0, 10, u"№"_s, g.header),
                                    column(u"Memo3"_s, 10, 60, u"Фамилия Имя Отчество"_s, g.header),
                                    column(u"Memo4"_s, 70, 20, u"Часы"_s, g.header),
                                    column(u"Memo5"_s, 90, 20, u"Ставки"_s, g.header)}};
    ReportBand master{.name = u"MasterData1"_s,
                      .kind = BandKind::MasterData,
                      .height = mm(g.row),
                      .dataSource = Source};
    master.texts << column(u"Line"_s, 0, 10, u"[Line]"_s, g.row)
                 << column(u"frxDBListName"_s, 10, 60, u" [frxDBList.\"Name\"]"_s, g.row);
    ReportText hours = column(u"frxDBListHours"_s, 70, 20, QString(), g.row);
    hours.dataSource = Source;
    hours.dataField = u"Hours"_s;
    ReportText rate = column(u"frxDBListRate"_s, 90, 20, u"[frxDBList.\"Rate\"]"_s, g.row);
    rate.format = DisplayFormat{u"%2.2f"_s, u','};
    master.texts << hours << rate;
    t.bands << master;
    if (g.footer > 0) {
        ReportText rateSum = column(u"Memo11"_s, 90, 20,
                                    u"[SUM(<frxDBList.\"Rate\">,MasterData1,2)]"_s, g.footer);
        rateSum.format = DisplayFormat{u"%2.2f"_s, u','};
        t.bands << ReportBand{
                .name = u"Footer1"_s,
                .kind = BandKind::Footer,
                .height = mm(g.footer),
                .masterBand = u"MasterData1"_s,
                .texts
                = {column(u"Memo10"_s, 70, 20, u"[SUM(<frxDBList.\"Hours\">,MasterData1,2)]"_s,
                          g.footer),
                   rateSum, column(u"Memo12"_s, 10, 60, u" [frxDBList.\"Name\"] Итог"_s, g.footer),
                   column(u"Memo13"_s, 110, 20, u"[SUM(<frxDBList.\"Empty\">,MasterData1,2)]"_s,
                          g.footer)}};
    }
    if (g.pageFooter > 0) {
        t.bands << ReportBand{.name = u"PageFooter1"_s,
                              .kind = BandKind::PageFooter,
                              .height = mm(g.pageFooter),
                              .texts = {ReportText{.name = u"Memo15"_s,
                                                   .rect = mmRect(10, 0, 60, 5),
                                                   .text = u"Директор ____________"_s,
                                                   .font = font(11)}}};
    }
    return t;
}

QVariantMap row(const QString &name, const QVariant &hours, const QVariant &rate)
{
    return QVariantMap{
            {u"Name"_s, name}, {u"Hours"_s, hours}, {u"Rate"_s, rate}, {u"Empty"_s, QVariant()}};
}

QList<QVariantMap> rows(int count)
{
    QList<QVariantMap> result;
    for (int i = 1; i <= count; ++i)
        result << row(u"Преподаватель %1"_s.arg(i), 36, 0.5);
    return result;
}

FakeReportSource makeSource(QList<QVariantMap> data)
{
    return FakeReportSource(Source, {u"Name"_s, u"Hours"_s, u"Rate"_s, u"Empty"_s},
                            std::move(data));
}

QList<const PreparedBand *> bandsOf(const PreparedPage &page, BandKind kind)
{
    QList<const PreparedBand *> result;
    for (const PreparedBand &band : page.bands) {
        if (band.kind == kind)
            result << &band;
    }
    return result;
}

const PreparedObject *findObject(const PreparedPage &page, const QString &name, int nth = 0)
{
    for (const PreparedObject &object : page.objects) {
        if (object.name == name && nth-- == 0)
            return &object;
    }
    return nullptr;
}

QStringList textsOf(const PreparedPages &pages, const QString &name)
{
    QStringList result;
    for (const PreparedPage &page : pages) {
        for (const PreparedObject &object : page.objects) {
            if (object.name == name)
                result << object.text;
        }
    }
    return result;
}

// A report over one fake source, prepared once.
PreparedPages prepare(const ReportTemplate &t, FakeReportSource &source)
{
    Report report(t);
    report.addDataSource(&source);
    report.prepare();
    return report.preparedPages();
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The smallest rectangle holding every dark pixel inside `area`, in pixels.
QRect inkBounds(const QImage &image, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

PreparedPage singleObjectPage(const PreparedObject &object)
{
    PreparedPage page;
    page.objects << object;
    return page;
}

QString runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether two outlines have the same elements, each within 1/32 of a pixel of the other's: a font
// program without its hinting instructions may place points 1/64 apart.
bool sameOutline(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element p = a.elementAt(i);
        const QPainterPath::Element q = b.elementAt(i);
        if (p.type != q.type || std::abs(p.x - q.x) > 1.0 / 32 || std::abs(p.y - q.y) > 1.0 / 32)
            return false;
    }
    return true;
}

// The data of a stream object of a PDF file, its filters undone.
QByteArray pdfStream(const QString &pdf, int object)
{
    QProcess process;
    process.start(u"qpdf"_s, {u"--show-object=%1"_s.arg(object), u"--filtered-stream-data"_s, pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The number of the object a dictionary entry of a PDF file (its first one) refers to; 0 when
// the file has none.
int pdfReference(const QByteArray &pdf, const QString &key)
{
    const QRegularExpression entry(u"/"_s + key + u" (\\d+) 0 R"_s);
    return entry.match(QString::fromLatin1(pdf)).captured(1).toInt();
}

// The height of a line of text in a font at the size it prints at, in units.
double lineSpacing(const ReportFont &font)
{
    QRawFont raw = QRawFont::fromFont(TextLayouter().font(font));
    raw.setPixelSize(font.unitSize());
    return raw.ascent() + raw.descent() + raw.leading();
}

} // namespace

Q_DECLARE_METATYPE(Geometry)

namespace {

// A framed cell of a page for the frame lines.
struct FramedCell
{
    QRectF rect;
    int sides = int(FrameSide::AllSides);
    double width = 1.0;
};

} // namespace

Q_DECLARE_METATYPE(QList<FramedCell>)

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void picturesInEveryOutput();

    void pagination_data();
    void pagination();
    void cellText_data();
    void cellText();
    void totals_data();
    void totals();
    void pageFooterSums();
    void cursors();
    void secondRunAppends();
    void runsOfPages();
    void objectsOutsideBands();
    void templateFaults_data();
    void templateFaults();
    void cancel();
    void streamedPages_data();
    void streamedPages();

    void numberForms_data();
    void numberForms();

    void wordWrap_data();
    void wordWrap();
    void clipping();
    void stretchedBands_data();
    void stretchedBands();
    void paginationWithGrownRows();
    void frameSides_data();
    void frameSides();
    void joinedFrameLines_data();
    void joinedFrameLines();
    void turnedText();
    void renderedPage();

    void pdfExport();
    void pdfTurnedAndClippedText_data();
    void pdfTurnedAndClippedText();
    void pdfWriterStopsAtFailedWrite();
    void pdfFontKinds_data();
    void pdfFontKinds();
    void printing();
    void fontSizes_data();
    void fontSizes();
    void rtfStructure();
    void rtfFillsPagesExactly();
    void rtfWritesRepeatsOnce();
    void rtfReusedRowsKeepMergesAndTurns();
    void rtfInLibreOffice();
    void savedReportRoundTrip();
    void openDamaged_data();
    void openDamaged();
    void dumpMatchesReference();

private:
    QTemporaryDir m_dir;
};

void TestReportEngine::initTestCase()
{
    installFontSubstitutions();
    QVERIFY(m_dir.isValid());
    // For a look at what the tests wrote (pages as PNG, PDF, RTF).
    if (qEnvironmentVariableIsSet("ORVENTA_KEEP_TEST_FILES")) {
        m_dir.setAutoRemove(false);
        qInfo() << "test files in" << m_dir.path();
    }
    // The department's machines write numbers the Russian way.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestReportEngine::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// A picture from a source's field: kept in its proportions (the band of pictures alone shorter by
// the room left under it), nothing for a null value, and drawn by the painter, into the PDF and
// into the RTF, and kept by a saved report.
void TestReportEngine::picturesInEveryOutput()
{
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    FakeReportSource source(Source, {u"Picture"_s},
                            {QVariantMap{{u"Picture"_s, red}}, QVariantMap{{u"Picture"_s, {}}}});
    ReportTemplate t{.name = u"Pictures"_s};
    t.page = ReportPageSetup{.margins = QMarginsF(10, 10, 10, 10)};
    ReportBand band{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = Reports::mm(64),
                    .dataSource = Source};
    band.pictures << ReportPicture{.name = u"Chart"_s,
                                   .rect = Reports::mmRect(0, 2, 60, 60),
                                   .dataSource = Source,
                                   .dataField = u"Picture"_s};
    t.bands << band;
    PreparedPages pages;
    QVERIFY(ReportEngine(t, {&source}).prepare(pages));
    QCOMPARE(pages.size(), 1);
    const PreparedPage &page = pages.first();
    QList<const PreparedObject *> pictures;
    for (const PreparedObject &object : page.objects)
        if (object.kind == PreparedObject::Kind::Picture)
            pictures << &object;
    QCOMPARE(pictures.size(), 1);
    const PreparedObject &picture = *pictures.first();
    QCOMPARE(picture.name, u"Chart"_s);
    QCOMPARE(picture.rect.size(), QSizeF(Reports::mm(60), Reports::mm(30)));
    QCOMPARE(QImage::fromData(picture.picture, "PNG").size(), QSize(200, 100));
    const QList<const PreparedBand *> rowsBands = bandsOf(page, BandKind::MasterData);
    QCOMPARE(rowsBands.size(), 2);
    QCOMPARE(rowsBands.at(0)->rect.height(), Reports::mm(34));
    QVERIFY(Reports::dumpPages(pages).contains(u"picture MasterData1/Chart"_s));

    const QPoint middle = picture.rect.center().toPoint();
    QCOMPARE(PagePainter().render(page).pixelColor(middle), QColor(200, 0, 0));
    // Outside the picture the page stays white.
    QCOMPARE(PagePainter().render(page).pixelColor(middle + QPoint(int(Reports::mm(40)), 0)),
             QColor(Qt::white));

    const QTemporaryDir dir;
    const QString pdf = dir.filePath(u"pictures.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, pdf, u"Pictures"_s, &error), qPrintable(error));
    const QImage drawn = renderPdfPage(pdf, 0, 96, &error);
    QVERIFY2(!drawn.isNull(), qPrintable(error));
    const QColor inPdf = drawn.pixelColor(middle);
    QVERIFY2(inPdf.red() > 180 && inPdf.green() < 30 && inPdf.blue() < 30,
             qPrintable(inPdf.name()));
    QCOMPARE(drawn.pixelColor(middle + QPoint(int(Reports::mm(40)), 0)), QColor(Qt::white));

    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(rtf, pages, u"Pictures"_s));
    const QByteArray rtfBytes = rtf.data();
    QVERIFY(rtfBytes.contains("{\\pict\\pngblip\\picw200\\pich100\\picwgoal"));
    QVERIFY(rtfBytes.contains(picture.picture.toHex().left(128)));
    QCOMPARE(parseRtf(rtfBytes).error, QString());

    PreparedPages opened;
    QVERIFY2(ReportFile::deserialize(ReportFile::serialize(pages), &opened, &error),
             qPrintable(error));
    QCOMPARE(opened, pages);
}

void TestReportEngine::pagination_data()
{
    QTest::addColumn<Geometry>("geometry");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("footerPage"); // 1-based, 0 for no footer band

    Geometry semester{.margins = {20, 30, 20, 15}, .title = 18, .header = 10, .row = 10};
    QTest::newRow("semester plan: 13 then 15") << semester << 40 << QList<int>{13, 15, 12} << 0;
    Geometry teachers{.title = 14, .header = 8, .row = 11};
    QTest::newRow("teachers list: 15 then 16") << teachers << 40 << QList<int>{15, 16, 9} << 0;
    QTest::newRow("one row") << teachers << 1 << QList<int>{1} << 0;
    QTest::newRow("a full first page") << teachers << 15 << QList<int>{15} << 0;
    QTest::newRow("one row past the first page") << teachers << 16 << QList<int>{15, 1} << 0;

    // 10 + 34 + 14 × 10 = 184 mm = 190 mm less the 6 mm page footer: rows fill pages exactly.
    Geometry plan{.title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6};
    QTest::newRow("footer after the last row") << plan << 20 << QList<int>{14, 6} << 2;
    QTest::newRow("exact fit pushes the footer") << plan << 14 << QList<int>{14, 0} << 2;
    QTest::newRow("exact fit on a later page") << plan << 29 << QList<int>{14, 15, 0} << 3;
    QTest::newRow("no rows") << plan << 0 << QList<int>{0} << 1;
    Geometry portrait{.orientation = QPageLayout::Portrait,
                      .title = 0,
                      .header = 10,
                      .row = 10,
                      .pageFooter = 20};
    // 297 - 20 margins - 20 page footer = 257: header 10 + 24 rows.
    QTest::newRow("portrait, no title") << portrait << 50 << QList<int>{24, 24, 2} << 0;
}

void TestReportEngine::pagination()
{
    QFETCH(Geometry, geometry);
    QFETCH(int, rowCount);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, footerPage);

    FakeReportSource source = makeSource(rows(rowCount));
    const PreparedPages pages = prepare(listTemplate(geometry), source);
    QCOMPARE(pages.size(), rowsPerPage.size());

    int footers = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages.at(p);
        const QRectF printable = page.printableRect();
        QCOMPARE(bandsOf(page, BandKind::MasterData).size(), rowsPerPage.at(p));

        // Title only on page 1, at the top; the column titles below it, at the top elsewhere.
        const auto titles = bandsOf(page, BandKind::ReportTitle);
        const auto headers = bandsOf(page, BandKind::PageHeader);
        QCOMPARE(titles.size(), p == 0 && geometry.title > 0 ? 1 : 0);
        QCOMPARE(headers.size(), 1);
        const double headerTop = titles.isEmpty() ? printable.top() : titles.first()->rect.bottom();
        if (!titles.isEmpty())
            QCOMPARE(titles.first()->rect.top(), printable.top());
        QCOMPARE(headers.first()->rect.top(), headerTop);
        QVERIFY(findObject(page, u"Memo3"_s));
        QCOMPARE(findObject(page, u"Memo3"_s)->text, u"Фамилия Имя Отчество"_s);

        // The page footer sits on the bottom margin; nothing runs into it.
        const auto pageFooters = bandsOf(page, BandKind::PageFooter);
        QCOMPARE(pageFooters.size(), geometry.pageFooter > 0 ? 1 : 0);
        double limit = printable.bottom();
        if (!pageFooters.isEmpty()) {
            QVERIFY(qAbs(pageFooters.first()->rect.bottom() - printable.bottom()) < 1e-6);
            limit = pageFooters.first()->rect.top();
            QCOMPARE(findObject(page, u"Memo15"_s)->text, u"Директор ____________"_s);
        }
        // Bands follow one another without gaps or overlaps.
        double y = printable.top();
        for (const PreparedBand &band : page.bands) {
            if (band.kind == BandKind::PageFooter)
                continue;
            QVERIFY2(qAbs(band.rect.top() - y) < 1e-6, qPrintable(band.name));
            y = band.rect.bottom();
            QVERIFY2(y <= limit + 0.01, qPrintable(band.name));
        }
        const auto pageFootersOfKind = bandsOf(page, BandKind::Footer);
        if (!pageFootersOfKind.isEmpty()) {
            QCOMPARE(p + 1, footerPage);
            ++footers;
        }
    }
    QCOMPARE(footers, footerPage > 0 ? 1 : 0);

    // Rows keep their order and numbers across pages.
    QStringList expected;
    for (int i = 1; i <= rowCount; ++i)
        expected << QString::number(i);
    QCOMPARE(textsOf(pages, u"Line"_s), expected);
}

void TestReportEngine::cellText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boundField");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("allowExpressions");
    QTest::addColumn<QString>("expected");

    QTest::newRow("field and literal") << u"[frxDBList.\"Semestr\"] семестр"_s << QString()
                                       << QString() << true << u"5 семестр"_s;
    QTest::newRow("leading blank kept") << u" [frxDBList.\"Name\"] Итог"_s << QString() << QString()
                                        << true << u" Иванов Иван Иванович Итог"_s;
    QTest::newRow("angle brackets")
            << u"[<frxDBList.\"Hours\">] ч."_s << QString() << QString() << true << u"36 ч."_s;
    QTest::newRow("several expressions") << u"[frxDBList.\"Hours\"]/[frxDBList.\"Semestr\"]"_s
                                         << QString() << QString() << true << u"36/5"_s;
    QTest::newRow("staff rate") << u"[frxDBList.\"Rate\"]"_s << QString() << u"%2.2f"_s << true
                                << u"0,50"_s;
    QTest::newRow("plain double, system separator")
            << u"[frxDBList.\"Itogo\"]"_s << QString() << QString() << true << u"3,8"_s;
    QTest::newRow("expressions switched off") << u"[[frxDBList.\"Empty\"]]"_s << QString()
                                              << QString() << false << u"[[frxDBList.\"Empty\"]]"_s;
    QTest::newRow("null field is empty")
            << u"<[frxDBList.\"Empty\"]>"_s << QString() << QString() << true << u"<>"_s;
    QTest::newRow("bound Boolean prints display text")
            << u"[frxDBList.\"Kurs\"]"_s << u"Kurs"_s << QString() << true << u"Да"_s;
    QTest::newRow("bound date prints display text")
            << QString() << u"Born"_s << QString() << true << u"05.03.1970"_s;
    QTest::newRow("bound with a format")
            << QString() << u"Rate"_s << u"%2.2f"_s << true << u"0,50"_s;
    QTest::newRow("date in an expression")
            << u"[frxDBList.\"Born\"]"_s << QString() << QString() << true << u"05.03.1970"_s;
    QTest::newRow("line number") << u"№ [Line]"_s << QString() << QString() << true << u"№ 1"_s;
    QTest::newRow("no expressions")
            << u"Просто текст"_s << QString() << QString() << true << u"Просто текст"_s;
}

void TestReportEngine::cellText()
{
    QFETCH(QString, text);
    QFETCH(QString, boundField);
    QFETCH(QString, format);
    QFETCH(bool, allowExpressions);
    QFETCH(QString, expected);

    FakeReportSource source(Source,
                            {u"Name"_s, u"Semestr"_s, u"Hours"_s, u"Rate"_s, u"Itogo"_s, u"Empty"_s,
                             u"Kurs"_s, u"Born"_s},
                            {QVariantMap{{u"Name"_s, u"Иванов Иван Иванович"_s},
                                         {u"Semestr"_s, 5},
                                         {u"Hours"_s, 36},
                                         {u"Rate"_s, 450.0 / 900.0},
                                         // 36 × 0.05 + 2 computed in long double
                                         {u"Itogo"_s, 3.8000000000000003},
                                         {u"Empty"_s, QVariant()},
                                         {u"Kurs"_s, true},
                                         {u"Born"_s, QDate(1970, 3, 5)}}});
    ReportText cell{.name = u"Memo1"_s,
                    .rect = mmRect(0, 0, 100, 10),
                    .text = text,
                    .format = DisplayFormat{format, u','},
                    .allowExpressions = allowExpressions};
    if (!boundField.isEmpty()) {
        cell.dataSource = Source;
        cell.dataField = boundField;
    }
    ReportTemplate t;
    t.bands << ReportBand{.name = u"MasterData1"_s,
                          .kind = BandKind::MasterData,
                          .height = mm(10),
                          .dataSource = Source,
                          .texts = {cell}};
    const PreparedPages pages = prepare(t, source);
    QCOMPARE(textsOf(pages, u"Memo1"_s), QStringList{expected});
}

void TestReportEngine::totals_data()
{
    QTest::addColumn<QList<QVariantMap>>("data");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("rates");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("empty");

    QTest::newRow("column sums") << QList<QVariantMap>{row(u"Петров"_s, 36, 0.5),
                                                       row(u"Петров"_s, QVariant(), 0.25),
                                                       row(u"Сидорова"_s, 18, QVariant())}
                                 << u"54"_s << u"0,75"_s << u" Сидорова Итог"_s << u"0"_s;
    // The name is null: the blank before it and the one before "Итог" remain.
    QTest::newRow("no rows") << QList<QVariantMap>{} << u"0"_s << u"0,00"_s << u"  Итог"_s
                             << u"0"_s;
    QTest::newRow("double sums in general form")
            << QList<QVariantMap>{row(u"А"_s, 0.1, 0.125), row(u"Б"_s, 0.2, 0.125)} << u"0,3"_s
            << u"0,25"_s << u" Б Итог"_s << u"0"_s;
    QTest::newRow("integers then a double")
            << QList<QVariantMap>{row(u"А"_s, 10, 1), row(u"Б"_s, 2.5, 1)} << u"12,5"_s << u"2,00"_s
            << u" Б Итог"_s << u"0"_s;
}

void TestReportEngine::totals()
{
    QFETCH(QList<QVariantMap>, data);
    QFETCH(QString, hours);
    QFETCH(QString, rates);
    QFETCH(QString, name);
    QFETCH(QString, empty);

    FakeReportSource source = makeSource(data);
    const PreparedPages pages
            = prepare(listTemplate(Geometry{
                              .title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6}),
                      source);
    QCOMPARE(textsOf(pages, u"Memo10"_s), QStringList{hours});
    QCOMPARE(textsOf(pages, u"Memo11"_s), QStringList{rates});
    QCOMPARE(textsOf(pages, u"Memo12"_s), QStringList{name});
    QCOMPARE(textsOf(pages, u"Memo13"_s), QStringList{empty});
}

void TestReportEngine::pageFooterSums()
{
    // Without the running-total flag a sum restarts after its band prints: in a page footer it
    // sums the page; with flag 2 it goes on over every page.
    ReportTemplate t
            = listTemplate(Geometry{.title = 0, .header = 10, .row = 10, .pageFooter = 10});
    ReportBand *pageFooter = t.band(u"PageFooter1"_s);
    pageFooter->texts << ReportText{.name = u"PageSum"_s,
                                    .rect = mmRect(100, 0, 30, 5),
                                    .text = u"[SUM(<frxDBList.\"Hours\">,MasterData1)]"_s}
                      << ReportText{.name = u"RunningSum"_s,
                                    .rect = mmRect(150, 0, 30, 5),
                                    .text = u"[SUM(<frxDBList.\"Hours\">,MasterData1,2)]"_s};
    QList<QVariantMap> data;
    for (int i = 1; i <= 20; ++i)
        data << row(u"Р"_s, i, 0);
    FakeReportSource source = makeSource(data);
    const PreparedPages pages = prepare(t, source);
    // Landscape A4 less 20 mm of margins and the 10 mm page footer: the header and 17 rows.
    QCOMPARE(pages.size(), 2);
    const int firstPage = 17 * 18 / 2;
    QCOMPARE(textsOf(pages, u"PageSum"_s),
             (QStringList{QString::number(firstPage), QString::number(210 - firstPage)}));
    QCOMPARE(textsOf(pages, u"RunningSum"_s),
             (QStringList{QString::number(firstPage), QString::number(210)}));
}

void TestReportEngine::cursors()
{
    // The walked source ends on its last row; a source that no band walks keeps its row and is
    // read there; a closed source is opened; none is closed.
    FakeReportSource rowsSource = makeSource(rows(5));
    rowsSource.setOpen(false);
    FakeReportSource teacher(u"frxDBPrepods"_s, {u"Kafedra"_s},
                             {QVariantMap{{u"Kafedra"_s, u"Кафедра А"_s}},
                              QVariantMap{{u"Kafedra"_s, u"Кафедра Б"_s}},
                              QVariantMap{{u"Kafedra"_s, u"Кафедра В"_s}}});
    teacher.setCurrentRow(1);

    ReportTemplate t = listTemplate(Geometry{.footer = 7});
    t.band(u"ReportTitle1"_s)->texts.first().text = u"План кафедры [frxDBPrepods.\"Kafedra\"]"_s;
    t.band(u"MasterData1"_s)->texts << ReportText{.name = u"frxDBPrepodsKafedra"_s,
                                                  .rect = mmRect(120, 0, 40, 5),
                                                  .dataSource = u"frxDBPrepods"_s,
                                                  .dataField = u"Kafedra"_s};
    Report report(t);
    report.addDataSource(&teacher);
    report.addDataSource(&rowsSource);
    QVERIFY(report.prepare());

    QVERIFY(rowsSource.isOpen());
    QCOMPARE(rowsSource.openCalls(), 1);
    QCOMPARE(rowsSource.currentRow(), 4);
    QVERIFY(rowsSource.eof());
    QCOMPARE(teacher.currentRow(), 1);
    const PreparedPages &pages = report.preparedPages();
    QCOMPARE(textsOf(pages, u"Memo1"_s), QStringList{u"План кафедры Кафедра Б"_s});
    QCOMPARE(textsOf(pages, u"frxDBPrepodsKafedra"_s), QStringList(5, u"Кафедра Б"_s));
    // The footer reads the last row.
    QCOMPARE(textsOf(pages, u"Memo12"_s), QStringList{u" Преподаватель 5 Итог"_s});
}

void TestReportEngine::secondRunAppends()
{
    FakeReportSource source = makeSource(rows(20));
    Report report(listTemplate(Geometry{}));
    report.addDataSource(&source);
    QVERIFY(report.prepare());
    const PreparedPages first = report.preparedPages();
    QCOMPARE(first.size(), 2);

    source.setRows({row(u"Новый"_s, 1, 0.1)});
    QVERIFY(report.prepare());
    const PreparedPages &all = report.preparedPages();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.mid(0, 2), first);
    // The new run starts on a page of its own with its title and row 1.
    const PreparedPage &third = all.at(2);
    QCOMPARE(bandsOf(third, BandKind::ReportTitle).size(), 1);
    QCOMPARE(bandsOf(third, BandKind::ReportTitle).first()->rect.top(),
             third.printableRect().top());
    QCOMPARE(findObject(third, u"Line"_s)->text, u"1"_s);
    QCOMPARE(findObject(third, u"frxDBListName"_s)->text, u" Новый"_s);

    report.clearPreparedPages();
    QVERIFY(report.preparedPages().isEmpty());
}

// Each run is told apart: by the report while it prepares them, and from the pages alone when
// they come from a saved report.
void TestReportEngine::runsOfPages()
{
    FakeReportSource source = makeSource(rows(20));
    Report report(listTemplate(Geometry{}));
    report.addDataSource(&source);
    QString subject = u"Первый"_s;
    report.setTitleSource([&subject]() -> QString { return u"Список — "_s + subject; });
    report.setCollectionTitle(u"Списки"_s);
    QVERIFY(report.prepare());
    QCOMPARE(report.documentTitle(), u"Список — Первый"_s);
    subject = u"Второй"_s;
    source.setRows({row(u"Новый"_s, 1, 0.1)});
    QVERIFY(report.prepare());
    subject = u"Третий"_s;
    source.setRows(rows(17));
    QVERIFY(report.prepare());
    const QList<ReportRun> expected{{0, 2, u"Список — Первый"_s},
                                    {2, 1, u"Список — Второй"_s},
                                    {3, 2, u"Список — Третий"_s}};
    QCOMPARE(report.runs(), expected);
    QCOMPARE(report.runPages(report.runs().at(1)), report.preparedPages().mid(2, 1));
    // The whole document is the collection's, not the last run's.
    QCOMPARE(report.documentTitle(), u"Списки"_s);

    // A cancelled run adds no run.
    QVERIFY(!report.prepare([](int, int) { return false; }));
    QCOMPARE(report.runs().size(), 3);

    // Pages of a saved report: a run begins at every report title; titles are unknown.
    const PreparedPages pages = report.preparedPages();
    Report opened(listTemplate(Geometry{}));
    opened.setPreparedPages(pages);
    const QList<ReportRun> read{{0, 2, {}}, {2, 1, {}}, {3, 2, {}}};
    QCOMPARE(opened.runs(), read);

    // A template without a title band: only the first page starts a run.
    Geometry untitled;
    untitled.title = 0;
    Report plain(listTemplate(untitled));
    plain.addDataSource(&source);
    QVERIFY(plain.prepare());
    Report plainOpened(listTemplate(untitled));
    plainOpened.setPreparedPages(plain.preparedPages());
    QCOMPARE(plainOpened.runs(), (QList<ReportRun>{{0, 2, {}}}));

    // A card has no bands: every page holds objects outside bands and is a run of its own.
    ReportTemplate card;
    card.pageTexts << ReportText{.name = u"frxDBListName"_s,
                                 .rect = mmRect(55, 37, 65, 5),
                                 .dataSource = Source,
                                 .dataField = u"Name"_s};
    Report cards(card);
    cards.addDataSource(&source);
    QVERIFY(cards.prepare());
    QVERIFY(cards.prepare());
    Report cardsOpened(card);
    cardsOpened.setPreparedPages(cards.preparedPages());
    QCOMPARE(cardsOpened.runs(), (QList<ReportRun>{{0, 1, {}}, {1, 1, {}}}));

    report.clearPreparedPages();
    QVERIFY(report.runs().isEmpty());
}

void TestReportEngine::objectsOutsideBands()
{
    // A card: no bands, no margins, every object on the page itself, read from the current row.
    FakeReportSource source = makeSource(rows(3));
    source.setCurrentRow(2);
    ReportTemplate t;
    t.page.margins = QMarginsF();
    t.pageTexts << ReportText{.name = u"Memo12"_s,
                              .rect = mmRect(10, 12, 190, 8),
                              .text = u"Карточка преподавателя"_s,
                              .font = font(21, true),
                              .hAlign = HAlign::Center}
                << ReportText{.name = u"frxDBListName"_s,
                              .rect = mmRect(55, 37, 65, 5),
                              .text = u"[frxDBList.\"Name\"]"_s,
                              .dataSource = Source,
                              .dataField = u"Name"_s};
    t.pageLines << ReportLine{
            .name = u"Line1"_s, .line = QLineF(mm(10), mm(31), mm(29), mm(31)), .width = 2};
    PreparedPages pages = prepare(t, source);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().bands.size(), 0);
    QCOMPARE(source.currentRow(), 2);
    const PreparedObject *heading = findObject(pages.first(), u"Memo12"_s);
    QVERIFY(heading);
    QVERIFY(!heading->inBand);
    QCOMPARE(heading->rect, mmRect(10, 12, 190, 8));
    QCOMPARE(findObject(pages.first(), u"frxDBListName"_s)->text, u"Преподаватель 3"_s);
    const PreparedObject *rule = findObject(pages.first(), u"Line1"_s);
    QCOMPARE(rule->kind, PreparedObject::Kind::Line);
    QCOMPARE(rule->line, QLineF(mm(10), mm(31), mm(29), mm(31)));
    QCOMPARE(rule->lineWidth, 2.0);

    // With margins and bands the page objects sit inside the margins, on page 1 only.
    ReportTemplate banded = listTemplate(Geometry{});
    banded.pageTexts = t.pageTexts;
    FakeReportSource many = makeSource(rows(40));
    pages = prepare(banded, many);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(findObject(pages.at(0), u"Memo12"_s)->rect, mmRect(20, 22, 190, 8));
    QVERIFY(!findObject(pages.at(1), u"Memo12"_s));
    QVERIFY(!findObject(pages.at(2), u"Memo12"_s));
}

void TestReportEngine::templateFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boundSource");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("masterSource");
    QTest::addColumn<QString>("footerMaster");

    const QString ok = u"[frxDBList.\"Name\"]"_s;
    QTest::newRow("unknown source") << u"[frxDBNone.\"Name\"]"_s << QString() << QString() << 0
                                    << Source << u"MasterData1"_s;
    QTest::newRow("unknown field") << u"[frxDBList.\"Nope\"]"_s << QString() << QString() << 0
                                   << Source << u"MasterData1"_s;
    QTest::newRow("unknown expression") << u"[Page#] из [TotalPages#]"_s << QString() << QString()
                                        << 0 << Source << u"MasterData1"_s;
    QTest::newRow("unclosed bracket") << u"[frxDBList.\"Name\""_s << QString() << QString() << 0
                                      << Source << u"MasterData1"_s;
    QTest::newRow("sum over an unknown band")
            << u"[SUM(<frxDBList.\"Hours\">,MasterData9,2)]"_s << QString() << QString() << 0
            << Source << u"MasterData1"_s;
    QTest::newRow("sum of an unknown field")
            << u"[SUM(<frxDBList.\"Nope\">,MasterData1,2)]"_s << QString() << QString() << 0
            << Source << u"MasterData1"_s;
    QTest::newRow("bound to an unknown source")
            << ok << u"frxDBNone"_s << QString() << 0 << Source << u"MasterData1"_s;
    QTest::newRow("unknown format")
            << ok << QString() << u"%q"_s << 0 << Source << u"MasterData1"_s;
    QTest::newRow("slanted text") << ok << QString() << QString() << 45 << Source
                                  << u"MasterData1"_s;
    QTest::newRow("master over an unknown source")
            << ok << QString() << QString() << 0 << u"frxDBNone"_s << u"MasterData1"_s;
    QTest::newRow("footer without its master")
            << ok << QString() << QString() << 0 << Source << u"MasterData7"_s;
}

void TestReportEngine::templateFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, boundSource);
    QFETCH(QString, format);
    QFETCH(int, rotation);
    QFETCH(QString, masterSource);
    QFETCH(QString, footerMaster);

    ReportTemplate t = listTemplate(Geometry{.footer = 7});
    t.band(u"MasterData1"_s)->dataSource = masterSource;
    t.band(u"Footer1"_s)->masterBand = footerMaster;
    ReportText bad{.name = u"MemoBad"_s,
                   .rect = mmRect(0, 0, 10, 5),
                   .text = text,
                   .dataSource = boundSource,
                   .dataField = boundSource.isEmpty() ? QString() : u"Name"_s,
                   .rotation = rotation,
                   .format = DisplayFormat{format, {}}};
    t.band(u"Footer1"_s)->texts << bad;

    FakeReportSource source = makeSource(rows(3));
    Report report(t);
    report.addDataSource(&source);
    try {
        report.prepare();
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(u"frxList"_s), qPrintable(error.message()));
    }
    QVERIFY(report.preparedPages().isEmpty());
}

void TestReportEngine::cancel()
{
    FakeReportSource source = makeSource(rows(100));
    Report report(listTemplate(Geometry{}));
    report.addDataSource(&source);
    QVERIFY(report.prepare());
    const PreparedPages earlier = report.preparedPages();

    QList<QPair<int, int>> calls;
    const bool done = report.prepare([&](int rowsDone, int total) {
        calls << qMakePair(rowsDone, total);
        return rowsDone < 10;
    });
    QVERIFY(!done);
    QCOMPARE(report.preparedPages(), earlier);
    QCOMPARE(calls.first(), qMakePair(0, 100));
    QCOMPARE(calls.last(), qMakePair(10, 100));
    QCOMPARE(calls.size(), 11);
}

namespace {

// Records what a sink is given, and refuses pages once it holds refuseAfter of them.
class RecordingSink : public PageSink
{
public:
    explicit RecordingSink(int refuseAfter = -1) : m_refuseAfter(refuseAfter) { }

    bool addPages(const PreparedPages &pages) override
    {
        if (m_refuseAfter >= 0 && m_pages.size() + pages.size() > m_refuseAfter)
            return false;
        batches << int(pages.size());
        m_pages += pages;
        return true;
    }
    bool finishRun() override
    {
        runEnds << int(m_pages.size());
        return true;
    }
    bool finish() override { return true; }
    QString error() const override { return u"диск отказал"_s; }
    int pageCount() const override { return int(m_pages.size()); }

    const PreparedPages &pages() const { return m_pages; }
    QList<int> batches; // pages given at each call
    QList<int> runEnds; // pages given when each run ended

private:
    int m_refuseAfter;
    PreparedPages m_pages;
};

} // namespace

void TestReportEngine::streamedPages_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("runs");

    QTest::newRow("one page") << 3 << 1;
    QTest::newRow("many pages") << 100 << 1;
    QTest::newRow("three runs, as --all") << 40 << 3;
}

// Prepared into a sink, a report gives the pages it gives when prepared whole, each handed over
// alone as soon as it is complete (the next one is being filled), every run ending on its own
// pages; a sink that refuses a page stops the run there.
void TestReportEngine::streamedPages()
{
    QFETCH(int, rowCount);
    QFETCH(int, runs);
    const ReportTemplate t = listTemplate(Geometry{.footer = 7, .pageFooter = 6});
    FakeReportSource source = makeSource(rows(rowCount));
    Report whole(t);
    whole.addDataSource(&source);
    Report streamed(t);
    streamed.addDataSource(&source);
    RecordingSink sink;
    QList<int> runEnds;
    for (int run = 0; run < runs; ++run) {
        QVERIFY(whole.prepare());
        runEnds << int(whole.preparedPages().size());
        QVERIFY(streamed.prepare(sink));
    }
    QVERIFY(whole.preparedPages().size() >= runs);
    QCOMPARE(Reports::dumpPages(sink.pages()), Reports::dumpPages(whole.preparedPages()));
    QCOMPARE(sink.pages(), whole.preparedPages());
    QCOMPARE(sink.batches, QList<int>(sink.pages().size(), 1));
    QCOMPARE(sink.runEnds, runEnds);
    // The streaming report keeps no pages.
    QVERIFY(streamed.preparedPages().isEmpty());

    RecordingSink refusing(1);
    QCOMPARE(streamed.prepare(refusing), whole.preparedPages().size() / runs <= 1);
    QCOMPARE(refusing.pages(), whole.preparedPages().mid(0, 1));
    if (whole.preparedPages().size() / runs > 1)
        QVERIFY(refusing.runEnds.isEmpty());
}

void TestReportEngine::numberForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale c = QLocale::c();
    QTest::newRow("rate of a 450-hour row")
            << QVariant(0.5) << u"%2.2f"_s << u","_s << c << u"0,50"_s;
    QTest::newRow("rate rounds to two decimals")
            << QVariant(2.0 / 3.0) << u"%2.2f"_s << u","_s << c << u"0,67"_s;
    QTest::newRow("zero rate") << QVariant(0) << u"%2.2f"_s << u","_s << c << u"0,00"_s;
    QTest::newRow("tiny negative prints no sign")
            << QVariant(-0.001) << u"%2.2f"_s << u","_s << c << u"0,00"_s;
    QTest::newRow("width pads") << QVariant(1.5) << u"%8.1f"_s << QString() << c << u"     1.5"_s;
    QTest::newRow("separator from the locale")
            << QVariant(1.5) << u"%.3f"_s << QString() << ru << u"1,500"_s;
    QTest::newRow("whole number format") << QVariant(12.6) << u"%d"_s << QString() << c << u"13"_s;
    QTest::newRow("thousands") << QVariant(1234567.891) << u"%n"_s << QString() << c
                               << u"1,234,567.89"_s;
    QTest::newRow("literal around") << QVariant(3) << u"%d ч."_s << QString() << c << u"3 ч."_s;
    QTest::newRow("null formats empty") << QVariant() << u"%2.2f"_s << u","_s << c << QString();
    QTest::newRow("text is left alone")
            << QVariant(u"нет"_s) << u"%2.2f"_s << u","_s << c << u"нет"_s;

    QTest::newRow("plain integer")
            << QVariant(1234567) << QString() << QString() << ru << u"1234567"_s;
    QTest::newRow("plain double, 15 digits")
            << QVariant(3.8000000000000003) << QString() << QString() << c << u"3.8"_s;
    QTest::newRow("plain double, Russian")
            << QVariant(1234.25) << QString() << QString() << ru << u"1234,25"_s;
    QTest::newRow("plain long fraction")
            << QVariant(1.0 / 3.0) << QString() << QString() << c << u"0.333333333333333"_s;
    QTest::newRow("plain whole double")
            << QVariant(36.0) << QString() << QString() << ru << u"36"_s;
    QTest::newRow("plain date") << QVariant(QDate(2024, 3, 5)) << QString() << QString() << ru
                                << u"05.03.2024"_s;
    QTest::newRow("plain Boolean") << QVariant(true) << QString() << QString() << ru << u"True"_s;
    QTest::newRow("plain null") << QVariant() << QString() << QString() << ru << QString();
}

void TestReportEngine::numberForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, separator);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    const DisplayFormat display{format, separator.isEmpty() ? QChar() : separator.at(0)};
    QCOMPARE(Reports::formattedText(value, display, locale), expected);
}

void TestReportEngine::wordWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("totalLines");
    QTest::addColumn<int>("visibleLines");
    QTest::addColumn<QString>("firstLine"); // empty: not compared

    const QString name = u"Информационные технологии в управлении"_s;
    QTest::newRow("fits on one line") << u"Лекции"_s << 50.0 << 10.0 << true << 1 << 1 << QString();
    QTest::newRow("wraps at words, all fit") << name << 30.0 << 20.0 << true << 3 << 3 << QString();
    // A 10 mm cell holds two 13 px (10 pt) lines (37.8 units less 2 gaps = 35.8; a line is 15.3).
    // "Информационные" is wider than 20 mm less the gaps: broken between characters.
    QTest::newRow("wraps, cut to the cell") << name << 20.0 << 10.0 << true << 5 << 2 << QString();
    QTest::newRow("one line high cell shows one line")
            << name << 20.0 << 5.0 << true << 5 << 1 << QString();
    QTest::newRow("cell lower than a line still shows one")
            << name << 20.0 << 2.0 << true << 5 << 1 << QString();
    QTest::newRow("new lines") << u"Лекции\n(часы)"_s << 40.0 << 10.0 << true << 2 << 2
                               << QString();
    QTest::newRow("word longer than the cell")
            << u"Консультирование"_s << 10.0 << 30.0 << true << 4 << 4 << QString();
    QTest::newRow("no wrap keeps lines") << name << 20.0 << 20.0 << false << 1 << 1 << QString();
    QTest::newRow("a compound word breaks after its hyphen")
            << u"Константинопольский-Преображенский"_s << 55.0 << 10.0 << true << 2 << 2
            << u"Константинопольский-"_s;
    // A hyphen with no letter before it joins no compound word: no line ends after it. "курс, 2-"
    // would fit a 14.5 mm line, "Иванов -" a 20 mm one.
    QTest::newRow("no break after a hyphen that follows a digit")
            << u"курс, 2-я"_s << 14.5 << 10.0 << true << 2 << 2 << u"курс,"_s;
    QTest::newRow("no break after a hyphen that follows a blank")
            << u"Иванов -Петров"_s << 20.0 << 10.0 << true << 2 << 2 << u"Иванов"_s;
    // Broken, a number would read as two: it stays on one line, drawn narrower.
    QTest::newRow("a number is never broken")
            << u"1234567890"_s << 10.0 << 10.0 << true << 1 << 1 << QString();
    QTest::newRow("a date is never broken")
            << u"05.03.1970"_s << 10.0 << 10.0 << true << 1 << 1 << QString();
}

void TestReportEngine::wordWrap()
{
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(bool, wrap);
    QFETCH(int, totalLines);
    QFETCH(int, visibleLines);
    QFETCH(QString, firstLine);

    PreparedObject cell;
    cell.rect = mmRect(0, 0, widthMm, heightMm);
    cell.text = text;
    cell.font = font(13);
    cell.wordWrap = wrap;
    TextLayouter layouter;
    const TextLayouter::Result layout = layouter.layout(cell);
    QCOMPARE(layout.totalLines, totalLines);
    QCOMPARE(layout.lines.size(), visibleLines);

    // Broken lines keep every character but the blanks they were broken at, and each fits;
    // widths are those of the font give or take half a unit a character (rounded advances).
    PreparedObject tall = cell;
    tall.rect.setHeight(10000);
    const TextLayouter::Result all = layouter.layout(tall);
    QCOMPARE(all.lines.size(), totalLines);
    const double inner = cell.rect.width() - 2 * Reports::TextGapX;
    QStringList lines;
    // The font at the size it prints at (13 px is 10 pt, 13.33 units).
    const QRawFont &raw = all.rawFont;
    QVERIFY(raw.isValid());
    QCOMPARE(raw.pixelSize(), 40.0 / 3.0);
    for (const TextLayouter::Line &line : all.lines) {
        lines << line.text;
        if (wrap && line.text.size() > 1)
            QVERIFY2(line.width <= inner + 0.01, qPrintable(line.text));
        double width = 0.0;
        for (const QPointF &advance :
             raw.advancesForGlyphIndexes(raw.glyphIndexesForString(line.text),
                                         QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics))
            width += advance.x();
        QVERIFY(qAbs(line.width / line.stretch - width) <= 0.5 * line.text.size() + 0.01);
        // Only what would not fit is drawn narrower.
        const bool condensed = line.stretch < 1.0;
        const bool tooWide = line.width / line.stretch > inner + 0.01;
        if (wrap)
            QCOMPARE(condensed, tooWide);
    }
    QCOMPARE(layouter.breakLines(text, cell.font, inner, wrap), lines);
    if (!firstLine.isEmpty())
        QCOMPARE(lines.first(), firstLine);
    QString joined = lines.join(QString());
    joined.remove(u' ');
    QString original = text;
    original.remove(u' ').remove(u'\n');
    QCOMPARE(joined, original);
    // Visible lines lie inside the cell less its gaps.
    for (const TextLayouter::Line &line : layout.lines) {
        QVERIFY(line.baseline.x() >= Reports::TextGapX - 0.01);
        if (visibleLines > 1)
            QVERIFY(line.baseline.y() + raw.descent() <= cell.rect.height() - 0.99);
    }
}

void TestReportEngine::clipping()
{
    // Text that does not fit is cut at the cell's edges: no ink outside the cell.
    PreparedObject cell;
    cell.rect = QRectF(100, 100, 60, 18);
    cell.font = font(13);
    cell.text = u"Информационные технологии в управлении предприятием"_s;
    for (const bool wrap : {false, true}) {
        cell.wordWrap = wrap;
        PagePainter painter;
        const QImage image = painter.render(singleObjectPage(cell));
        const QRect inside = cell.rect.toAlignedRect();
        const QRect ink = inkBounds(image, inside.adjusted(-40, -40, 40, 40));
        QVERIFY2(!ink.isEmpty(), "nothing drawn");
        QVERIFY2(inside.contains(ink),
                 qPrintable(u"ink %1,%2 %3x%4"_s.arg(ink.x())
                                    .arg(ink.y())
                                    .arg(ink.width())
                                    .arg(ink.height())));
    }
}

void TestReportEngine::stretchedBands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("hours");
    QTest::addColumn<double>("nameHeight"); // mm, in a band of 10 mm
    QTest::addColumn<bool>("noteBelow"); // a cell under the name, down to the band's bottom
    QTest::addColumn<int>("nameLines");
    // What the band becomes: "kept" at 10 mm; "name" as high as the name's lines; "name and
    // note" as high as the name's lines and the note below them.
    QTest::addColumn<QString>("band");

    const QString longName = u"Константинопольский-Преображенский Александр Владимирович"_s;
    QTest::newRow("short name, one line")
            << u"Иванов И. И."_s << QVariant(36) << 10.0 << false << 1 << u"kept"_s;
    QTest::newRow("name wraps onto the lines its cell holds")
            << u"Иванов Иван Иванович Петров"_s << QVariant(36) << 10.0 << false << 2 << u"kept"_s;
    QTest::newRow("name takes the free room below its cell")
            << u"Иванов Иван Иванович Петров"_s << QVariant(36) << 5.0 << false << 2 << u"kept"_s;
    QTest::newRow("too long even wrapped: the band grows")
            << longName << QVariant(36) << 10.0 << false << 4 << u"name"_s;
    QTest::newRow("a cell below moves down") << u"Иванов Иван Иванович Петров"_s << QVariant(36)
                                             << 5.0 << true << 2 << u"name and note"_s;
    QTest::newRow("a number wider than its cell prints whole on one line")
            << u"Иванов И. И."_s << QVariant(1234567890) << 10.0 << false << 1 << u"kept"_s;
    QTest::newRow("a wide number with decimals")
            << u"Иванов И. И."_s << QVariant(123456.75) << 10.0 << false << 1 << u"kept"_s;
}

// A text with more lines than its cell holds takes the free room below it, then the band
// grows; the cells of the row keep sharing their edges, what lies below moves down, and nothing
// is cut off. A number is never broken: one wider than its cell is drawn narrower.
void TestReportEngine::stretchedBands()
{
    QFETCH(QString, name);
    QFETCH(QVariant, hours);
    QFETCH(double, nameHeight);
    QFETCH(bool, noteBelow);
    QFETCH(int, nameLines);
    QFETCH(QString, band);

    const auto cell = [](const QString &cellName, double left, double top, double width,
                         double height, const QString &text) {
        return ReportText{.name = cellName,
                          .rect = mmRect(left, top, width, height),
                          .text = text,
                          .font = font(13),
                          .vAlign = VAlign::Top,
                          .frame = FrameSide::AllSides};
    };
    ReportBand rows{.name = u"MasterData1"_s,
                    .kind = BandKind::MasterData,
                    .height = mm(10),
                    .dataSource = Source};
    rows.texts << cell(u"frxDBListName"_s, 0, 0, 40, nameHeight, u" [frxDBList.\"Name\"]"_s);
    ReportText hoursCell = cell(u"frxDBListHours"_s, 40, 0, 12, 10, QString());
    hoursCell.dataSource = Source;
    hoursCell.dataField = u"Hours"_s;
    hoursCell.hAlign = HAlign::Center;
    hoursCell.vAlign = VAlign::Center;
    rows.texts << hoursCell << cell(u"Memo3"_s, 52, 0, 30, 10, u"Доцент"_s);
    if (noteBelow)
        rows.texts << cell(u"Memo4"_s, 0, nameHeight, 40, 10 - nameHeight, u"Примечание"_s);
    rows.lines << ReportLine{.name = u"Line1"_s, .line = QLineF(0, mm(10), mm(82), mm(10))};
    ReportTemplate t;
    t.page.orientation = QPageLayout::Landscape;
    t.bands << ReportBand{.name = u"PageHeader1"_s,
                          .kind = BandKind::PageHeader,
                          .height = mm(8),
                          .texts = {cell(u"Memo1"_s, 0, 0, 82, 8, u"Фамилия Имя Отчество"_s)}}
            << rows;

    FakeReportSource source = makeSource({row(name, hours, 0.5), row(u"Петров П. П."_s, 18, 0.25)});
    const PreparedPages pages = prepare(t, source);
    QCOMPARE(pages.size(), 1);
    const PreparedPage &page = pages.first();
    const QStringList cutOff = cutOffTexts(pages);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'\n')));

    const auto masters = bandsOf(page, BandKind::MasterData);
    QCOMPARE(masters.size(), 2);
    const QRectF first = masters.at(0)->rect;
    const double spacing = lineSpacing(font(13));
    const double nameNeeds = nameLines * spacing + 2 * Reports::TextGapY;
    double expected = mm(10);
    if (band == u"name")
        expected = nameNeeds;
    else if (band == u"name and note")
        expected = std::max(nameNeeds, mm(nameHeight)) + mm(10 - nameHeight);
    QVERIFY2(qAbs(first.height() - expected) < 0.01, qPrintable(QString::number(first.height())));

    // The name shows its lines; its cell is as high as they need, or as it was.
    const PreparedObject *nameCell = findObject(page, u"frxDBListName"_s);
    TextLayouter layouter;
    QCOMPARE(int(layouter.layout(*nameCell).lines.size()), nameLines);
    QVERIFY(qAbs(nameCell->rect.top() - first.top()) < 0.01);
    QVERIFY(qAbs(nameCell->rect.height() - std::max(mm(nameHeight), nameNeeds)) < 0.01);
    // The cells that reached the band's bottom still do: the row's frames stay joined.
    for (const QString &cellName : {u"frxDBListHours"_s, u"Memo3"_s, u"Memo4"_s}) {
        const PreparedObject *o = findObject(page, cellName);
        if (!o)
            continue;
        QVERIFY2(qAbs(o->rect.bottom() - first.bottom()) < 0.01, qPrintable(cellName));
    }
    if (noteBelow)
        QVERIFY(qAbs(findObject(page, u"Memo4"_s)->rect.top() - nameCell->rect.bottom()) < 0.01);
    // The rule on the band's bottom moves with it, and the next row starts below it.
    QVERIFY(qAbs(findObject(page, u"Line1"_s)->line.y1() - first.bottom()) < 0.01);
    QVERIFY(qAbs(masters.at(1)->rect.top() - first.bottom()) < 0.01);
    QVERIFY(qAbs(masters.at(1)->rect.height() - mm(10)) < 0.01);

    // The hours print whole on one line, drawn narrower where they are wider than the cell: no
    // ink in the gaps at the cell's sides (clipped, they would run to its edges).
    const PreparedObject *hoursObject = findObject(page, u"frxDBListHours"_s);
    const TextLayouter::Result hoursLayout = layouter.layout(*hoursObject);
    QCOMPARE(hoursLayout.lines.size(), 1);
    QCOMPARE(hoursLayout.lines.first().text, hoursObject->text);
    QCOMPARE(hoursObject->text, hours.toString());
    const double inner = hoursObject->rect.width() - 2 * Reports::TextGapX;
    QVERIFY(hoursLayout.lines.first().width <= inner + 0.01);
    PreparedObject alone = *hoursObject;
    alone.frame = {};
    const double dpi = 288;
    const QImage image = PagePainter().render(singleObjectPage(alone), dpi);
    const double px = dpi / 96;
    const QRectF r = alone.rect;
    const QRect leftGap(int(std::ceil((r.left() + 0.2) * px)), int(r.top() * px), int(1.5 * px),
                        int(r.height() * px));
    const QRect rightGap(int((r.right() - 1.7) * px), int(r.top() * px), int(1.5 * px),
                         int(r.height() * px));
    QVERIFY(!inkBounds(image, QRectF(r.topLeft() * px, r.size() * px).toAlignedRect()).isEmpty());
    QVERIFY2(inkBounds(image, leftGap).isEmpty(), "ink in the left gap");
    QVERIFY2(inkBounds(image, rightGap).isEmpty(), "ink in the right gap");
}

// Pages are filled with the rows as they have grown: a row that no longer fits goes to the next
// page, below the repeated column titles; the totals follow the last row.
void TestReportEngine::paginationWithGrownRows()
{
    QList<QVariantMap> data;
    for (int i = 1; i <= 40; ++i) {
        // Three lines in the 60 mm name cell, which holds two.
        const QString name = i % 3 == 0
                ? u"Константинопольский-Преображенский Александр Владимирович %1"_s.arg(i)
                : u"Преподаватель %1"_s.arg(i);
        data << row(name, 36, 0.5);
    }
    FakeReportSource source = makeSource(data);
    const Geometry plan{.title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6};
    const PreparedPages pages = prepare(listTemplate(plan), source);
    const QStringList cutOff = cutOffTexts(pages);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'\n')));

    // Without growing, 14 rows and 15 rows a page fill three pages; the grown ones take four.
    QCOMPARE(pages.size(), 4);
    QStringList lines;
    int grown = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages.at(p);
        const auto headers = bandsOf(page, BandKind::PageHeader);
        QCOMPARE(headers.size(), 1);
        QCOMPARE(findObject(page, u"Memo3"_s)->text, u"Фамилия Имя Отчество"_s);
        const double footerTop = bandsOf(page, BandKind::PageFooter).first()->rect.top();
        QVERIFY(qAbs(footerTop - (page.printableRect().bottom() - mm(plan.pageFooter))) < 0.01);
        // Bands follow one another and stay above the page footer.
        double y = page.printableRect().top();
        for (const PreparedBand &band : page.bands) {
            if (band.kind == BandKind::PageFooter)
                continue;
            QVERIFY(qAbs(band.rect.top() - y) < 0.01);
            y = band.rect.bottom();
            QVERIFY2(y <= footerTop + 0.01, qPrintable(u"page %1"_s.arg(p + 1)));
            if (band.kind == BandKind::MasterData && band.rect.height() > mm(plan.row) + 0.01)
                ++grown;
        }
        // The first band of the next page would not have fitted here.
        if (p + 1 < pages.size()) {
            const auto next = pages.at(p + 1).bands;
            const PreparedBand *moved = nullptr;
            for (const PreparedBand &band : next) {
                if (band.kind == BandKind::MasterData || band.kind == BandKind::Footer) {
                    moved = &band;
                    break;
                }
            }
            QVERIFY(moved);
            QVERIFY2(y + moved->rect.height() > footerTop + 0.01,
                     qPrintable(u"page %1"_s.arg(p + 1)));
        }
        for (const PreparedObject &object : page.objects) {
            if (object.name == u"Line")
                lines << object.text;
        }
    }
    QCOMPARE(grown, 13);
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QString::number(i);
    QCOMPARE(lines, expected);
    QCOMPARE(bandsOf(pages.last(), BandKind::Footer).size(), 1);
}

void TestReportEngine::frameSides_data()
{
    QTest::addColumn<int>("sides");
    QTest::newRow("none") << int(FrameSide::NoSides);
    QTest::newRow("bottom only") << int(FrameSide::Bottom);
    QTest::newRow("left and top") << int(FrameSide::Left | FrameSide::Top);
    QTest::newRow("right") << int(FrameSide::Right);
    QTest::newRow("all") << int(FrameSide::AllSides);
}

void TestReportEngine::frameSides()
{
    QFETCH(int, sides);
    PreparedObject cell;
    cell.rect = QRectF(50, 50, 100, 40);
    cell.frame = FrameSides::fromInt(sides);
    cell.lineWidth = 1;
    PagePainter painter;
    const QImage image = painter.render(singleObjectPage(cell));
    const struct
    {
        FrameSide side;
        QPoint probe;
    } edges[] = {{FrameSide::Left, QPoint(50, 70)},
                 {FrameSide::Top, QPoint(100, 50)},
                 {FrameSide::Right, QPoint(150, 70)},
                 {FrameSide::Bottom, QPoint(100, 90)}};
    for (const auto &edge : edges) {
        // The line is centred on the edge: look at the pixels on both sides of it.
        const QRect around(edge.probe - QPoint(1, 1), QSize(2, 2));
        const bool drawn = !inkBounds(image, around).isEmpty();
        QCOMPARE(drawn, cell.frame.testFlag(edge.side));
    }
    QVERIFY(inkBounds(image, QRect(60, 60, 80, 20)).isEmpty());
}

void TestReportEngine::joinedFrameLines_data()
{
    QTest::addColumn<QList<FramedCell>>("cells");
    // Each line: its thickness, then from and to.
    QTest::addColumn<QStringList>("lines");
    const int all = int(FrameSide::AllSides);
    const int bottom = int(FrameSide::Bottom);
    const QStringList twoByTwoLines{
            u"1 10.000,10.000 60.000,10.000"_s, u"1 10.000,15.000 60.000,15.000"_s,
            u"1 10.000,20.000 60.000,20.000"_s, u"1 10.000,10.000 10.000,20.000"_s,
            u"1 40.000,10.000 40.000,20.000"_s, u"1 60.000,10.000 60.000,20.000"_s};
    QTest::newRow("a table of two rows and two columns")
            << QList<FramedCell>{{QRectF(10, 10, 30, 5), all, 1.0},
                                 {QRectF(40, 10, 20, 5), all, 1.0},
                                 {QRectF(10, 15, 30, 5), all, 1.0},
                                 {QRectF(40, 15, 20, 5), all, 1.0}}
            << twoByTwoLines;
    // Cells given from right to left, from the bottom up, still make lines from their starts.
    QTest::newRow("cells out of order") << QList<FramedCell>{{QRectF(40, 15, 20, 5), all, 1.0},
                                                             {QRectF(10, 15, 30, 5), all, 1.0},
                                                             {QRectF(40, 10, 20, 5), all, 1.0},
                                                             {QRectF(10, 10, 30, 5), all, 1.0}}
                                        << twoByTwoLines;
    // Edges that are one edge but for rounding, on either side of a hundredth's half, or a
    // hundredth apart, are one line; a gap of more than a hundredth is not closed.
    QTest::newRow("edges within a hundredth")
            << QList<FramedCell>{{QRectF(10, 10.00499999, 30, 5), bottom, 1.0},
                                 {QRectF(40, 10.00500001, 20, 5), bottom, 1.0},
                                 {QRectF(60.01, 10.005, 10, 5), bottom, 1.0},
                                 {QRectF(70.03, 10.005, 10, 5), bottom, 1.0}}
            << QStringList{u"1 10.000,15.005 70.010,15.005"_s, u"1 70.030,15.005 80.030,15.005"_s};
    QTest::newRow("edges more than a hundredth apart")
            << QList<FramedCell>{{QRectF(10, 10, 30, 5), bottom, 1.0},
                                 {QRectF(40, 10.02, 20, 5), bottom, 1.0}}
            << QStringList{u"1 10.000,15.000 40.000,15.000"_s, u"1 40.000,15.020 60.000,15.020"_s};
    // Sides of other thicknesses are other lines, the thinner first; overlapping sides are one.
    QTest::newRow("thicknesses and overlaps")
            << QList<FramedCell>{{QRectF(10, 10, 30, 5), bottom, 2.0},
                                 {QRectF(40, 10, 20, 5), bottom, 1.0},
                                 {QRectF(50, 10, 30, 5), bottom, 1.0},
                                 {QRectF(20, 10, 5, 5), bottom, 2.0}}
            << QStringList{u"1 40.000,15.000 80.000,15.000"_s, u"2 10.000,15.000 40.000,15.000"_s};
}

void TestReportEngine::joinedFrameLines()
{
    QFETCH(QList<FramedCell>, cells);
    QFETCH(QStringList, lines);
    PreparedPage page;
    for (const FramedCell &cell : cells) {
        PreparedObject text;
        text.rect = cell.rect;
        text.frame = FrameSides::fromInt(cell.sides);
        text.lineWidth = cell.width;
        page.objects << text;
    }
    QStringList drawn;
    for (const PagePainter::FrameLine &frame : PagePainter::frameLines(page)) {
        drawn << u"%1 %2,%3 %4,%5"_s.arg(frame.width)
                         .arg(frame.line.x1(), 0, 'f', 3)
                         .arg(frame.line.y1(), 0, 'f', 3)
                         .arg(frame.line.x2(), 0, 'f', 3)
                         .arg(frame.line.y2(), 0, 'f', 3);
    }
    QCOMPARE(drawn, lines);
}

void TestReportEngine::turnedText()
{
    // Turned by 90° the text runs up the cell: taller than wide, and, left-aligned, it starts at
    // the cell's bottom.
    PreparedObject cell;
    cell.rect = QRectF(100, 100, 34, 200);
    cell.font = font(13);
    cell.text = u"Консультация"_s;
    cell.rotation = 90;
    cell.hAlign = HAlign::Left;
    cell.vAlign = VAlign::Center;
    PagePainter painter;
    QImage image = painter.render(singleObjectPage(cell));
    QRect ink = inkBounds(image, cell.rect.toAlignedRect());
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.height() > 3 * ink.width(), "not turned");
    QVERIFY(ink.bottom() > cell.rect.bottom() - 10);
    QVERIFY(ink.top() > cell.rect.top() + 50);

    cell.rotation = 0;
    cell.rect = QRectF(100, 100, 200, 34);
    image = painter.render(singleObjectPage(cell));
    ink = inkBounds(image, cell.rect.toAlignedRect());
    QVERIFY(ink.width() > 3 * ink.height());
}

void TestReportEngine::renderedPage()
{
    FakeReportSource source = makeSource(rows(20));
    const PreparedPages pages
            = prepare(listTemplate(Geometry{.footer = 7, .pageFooter = 6}), source);
    PagePainter painter;
    const QImage image = painter.render(pages.first());
    // A4 landscape at 96 dpi.
    QCOMPARE(image.size(), QSize(1123, 794));
    // Everything is drawn inside the margins, and the page is not blank there.
    const QRect printable = pages.first().printableRect().toAlignedRect();
    const QRect ink = inkBounds(image, image.rect());
    QVERIFY(!ink.isEmpty());
    QVERIFY(printable.adjusted(-1, -1, 1, 1).contains(ink));
    // For a look at it.
    QVERIFY(image.save(m_dir.filePath(u"page1.png"_s)));
    qInfo() << "rendered page:" << m_dir.filePath(u"page1.png"_s);
}

void TestReportEngine::pdfExport()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed (make deps installs poppler-utils)");
    FakeReportSource source = makeSource(rows(25));
    const PreparedPages pages
            = prepare(listTemplate(Geometry{.footer = 7, .pageFooter = 6}), source);
    QCOMPARE(pages.size(), 2);
    const QString file = m_dir.filePath(u"list.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, file, u"Список"_s, &error), qPrintable(error));

    const QString text = runTool(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    QVERIFY(text.contains(u"Список преподавателей"_s));
    QVERIFY(text.contains(u"Фамилия Имя Отчество"_s));
    QVERIFY(text.contains(u"Преподаватель 25 Итог"_s));
    QVERIFY(text.contains(u"0,50"_s));
    QCOMPARE(text.count(u"Директор ____________"_s), 2);
    QCOMPARE(text.count(u'\f'), 2);
    const QString info = runTool(u"pdfinfo"_s, {file});
    if (!info.isEmpty())
        QVERIFY2(info.contains(QRegularExpression(u"Page size:\\s+84[12](\\.\\d+)? x 595"_s)),
                 qPrintable(info));

    // Cancelled, the file is not written.
    const QString cancelled = m_dir.filePath(u"cancelled.pdf"_s);
    QVERIFY(!PdfExport::write(pages, cancelled, u"Список"_s, &error,
                              [](int done, int) { return done < 1; }));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(cancelled));

    // A document without pages is still a PDF: one blank page.
    const QString empty = m_dir.filePath(u"empty.pdf"_s);
    QVERIFY2(PdfExport::write(PreparedPages{}, empty, u"Список"_s, &error), qPrintable(error));
    QVERIFY(runTool(u"pdfinfo"_s, {empty}).contains(QRegularExpression(u"Pages:\\s+1\n"_s)));
    QCOMPARE(runTool(u"qpdf"_s, {u"--check"_s, empty})
                     .count(u"No syntax or stream encoding errors"_s),
             1);
}

void TestReportEngine::pdfTurnedAndClippedText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("clipped");
    const QString shortText = u"Лекции 36"_s;
    // Unbroken, the long text runs past the cell's far end and is cut off there.
    const QString longText = u"Лабораторные работы и практические занятия"_s;
    for (const int rotation : {0, 90, 180, 270}) {
        for (const bool clipped : {false, true}) {
            QTest::newRow(qPrintable(
                    u"turned %1%2"_s.arg(rotation).arg(clipped ? u", clipped"_s : QString())))
                    << u"Arial"_s << (clipped ? longText : shortText) << rotation << clipped;
        }
    }
    // Drawn with a font found for the characters the report's font lacks (DejaVu Sans).
    QTest::newRow("characters the font lacks") << u"Arial"_s << u"Меню ☰ 12"_s << 0 << false;
    QTest::newRow("characters the font lacks, turned 90")
            << u"Arial"_s << u"Меню ☰ 12"_s << 90 << false;
}

// Turned texts and texts cut off at their cell's edge come out of the PDF as the painter draws
// them: the same picture, the same text as printing through QPainter gives, and no ink of a
// clipped text outside its cell.
void TestReportEngine::pdfTurnedAndClippedText()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(int, rotation);
    QFETCH(bool, clipped);
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty(),
             "pdftoppm is not installed (make deps installs poppler-utils)");
    PreparedPage page;
    page.orientation = QPageLayout::Landscape;
    PreparedObject cell;
    cell.name = u"Turned"_s;
    cell.rect = mmRect(60, 40, 25, 45);
    if (rotation == 0 || rotation == 180)
        cell.rect = mmRect(60, 40, 45, 25);
    cell.text = text;
    cell.wordWrap = !clipped;
    cell.font = ReportFont{.family = family, .pixelHeight = 16, .bold = false};
    cell.rotation = rotation;
    page.objects << cell;
    // A framed cell beside it, to see both land where they should.
    PreparedObject framed;
    framed.name = u"Framed"_s;
    framed.rect = mmRect(150, 40, 40, 10);
    framed.text = u"Итого 143,3"_s;
    framed.font = font(13);
    framed.frame = FrameSide::Left | FrameSide::Right | FrameSide::Top | FrameSide::Bottom;
    page.objects << framed;
    const PreparedPages pages{page};
    TextLayouter layouter;
    QCOMPARE(layouter.layout(cell).overflows, clipped);

    const QString pdf = m_dir.filePath(u"turned.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, pdf, u"Поворот"_s, &error), qPrintable(error));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = m_dir.filePath(u"turned-printed.pdf"_s);
    printer.setOutputFileName(printed);
    QVERIFY(PagePrinter::print(printer, pages, 0, 0, false));
    const PdfText pdfText = readPdf(pdf);
    QVERIFY2(pdfText.error.isEmpty(), qPrintable(pdfText.error));
    QCOMPARE(pdfText.pages, readPdf(printed).pages);
    const QString shown = withoutBlanks(pdfText.pages.join(QString()));
    QVERIFY2(shown.contains(u"Итого143,3"_s), qPrintable(shown));
    if (!clipped)
        QVERIFY2(shown.contains(withoutBlanks(text)), qPrintable(shown));

    const QImage painted = PagePainter().render(page, 96);
    const QImage drawn = renderPdfPage(pdf, 0, 96, &error);
    QVERIFY2(!drawn.isNull(), qPrintable(error));
    const InkDifference difference = inkDifference(painted, drawn);
    QVERIFY(difference.inked > 400);
    QVERIFY2(difference.differing <= 4,
             qPrintable(u"%1 of %2 inked pixels differ"_s.arg(difference.differing)
                                .arg(difference.inked)));
    // The turned cell's ink stays in the cell.
    const QRect inside = cell.rect.toAlignedRect().adjusted(-1, -1, 1, 1);
    const QRect around = inside.adjusted(-40, -40, 40, 40);
    int inkInside = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (qGray(drawn.pixel(x, y)) >= 128)
                continue;
            QVERIFY2(inside.contains(x, y), qPrintable(u"ink at %1,%2"_s.arg(x).arg(y)));
            ++inkInside;
        }
    }
    QVERIFY(inkInside > 50);
}

void TestReportEngine::pdfFontKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("searchable");
    QTest::addColumn<QString>("fontFile"); // the descriptor's entry of the embedded program
    // Cut down to the glyphs used.
    QTest::newRow("TrueType")
            << u"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"_s << true
            << u"FontFile2"_s;
    // CFF outlines, cut down too (fonts-urw-base35).
    QTest::newRow("OpenType with CFF outlines")
            << u"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"_s << true
            << u"FontFile3"_s;
    // No font tables to embed: the outlines are drawn, the text is lost.
    QTest::newRow("Type 1") << u"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"_s << false
                            << QString();
}

// Glyphs of every kind of font Qt draws with end up in the PDF looking as QPainter draws them,
// with their text where the font can be embedded; the program embedded holds the outlines of the
// glyphs drawn (composite ones with their components) and no others.
void TestReportEngine::pdfFontKinds()
{
    QFETCH(QString, file);
    QFETCH(bool, searchable);
    QFETCH(QString, fontFile);
    QVERIFY2(QFile::exists(file), qPrintable(file + u" is missing (make deps installs it)"_s));
    const QRawFont font(file, 24);
    QVERIFY(font.isValid());
    // ё and й are made of other glyphs in many fonts.
    const QString text = u"Учёный совет кафедры 2026, Mathematik"_s;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    QCOMPARE(glyphs.size(), text.size());
    QVERIFY(!glyphs.contains(0u));
    QList<QPointF> positions;
    QPointF pen(40, 80);
    for (const QPointF &advance : font.advancesForGlyphIndexes(glyphs)) {
        positions << pen;
        pen += advance;
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfDocument document(buffer, u"Шрифты"_s, u"test"_s);
    // 640 x 160 units of 1/96 inch.
    PdfDocument::Page &page = document.begin(QSizeF(480, 120), 96);
    page.drawGlyphs(font, glyphs, positions, text);
    QVERIFY(document.end());
    QVERIFY(document.finish());
    const QString pdf = m_dir.filePath(u"font.pdf"_s);
    QFile out(pdf);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(buffer.data()), buffer.data().size());
    out.close();

    QProcess check;
    check.start(u"qpdf"_s, {u"--check"_s, pdf});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, qPrintable(QString::fromUtf8(check.readAllStandardOutput())));
    const PdfText read = readPdf(pdf);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.pages.size(), 1);
    QCOMPARE(read.pages.first().simplified() == text, searchable);

    QImage painted(640, 160, QImage::Format_RGB32);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::Antialiasing);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(), run);
    painter.end();
    QString error;
    const QImage drawn = renderPdfPage(pdf, 0, 96, &error);
    QVERIFY2(!drawn.isNull(), qPrintable(error));
    const InkDifference difference = inkDifference(painted, drawn);
    QVERIFY(difference.inked > 1000);
    QVERIFY2(difference.differing <= 4,
             qPrintable(u"%1 of %2 inked pixels differ"_s.arg(difference.differing)
                                .arg(difference.inked)));

    const int programObject = fontFile.isEmpty() ? 0 : pdfReference(buffer.data(), fontFile);
    QCOMPARE(programObject != 0, !fontFile.isEmpty());
    if (programObject == 0)
        return;
    const QByteArray program = pdfStream(pdf, programObject);
    QVERIFY2(program.size() > 0 && program.size() * 4 < QFileInfo(file).size(),
             qPrintable(u"a program of %1 bytes from a font file of %2"_s.arg(program.size())
                                .arg(QFileInfo(file).size())));
    if (fontFile == u"FontFile3"_s)
        QVERIFY(buffer.data().contains("/Subtype /OpenType"));
    const QRawFont embedded(program, 24);
    QVERIFY(embedded.isValid());
    // The program's glyph of each glyph drawn, through the document's glyph numbers in the page's
    // text and the map from them to the program's, when there is one.
    const QByteArray content = pdfStream(pdf, pdfReference(buffer.data(), u"Contents"_s));
    const int mapObject = pdfReference(buffer.data(), u"CIDToGIDMap"_s);
    const QByteArray map = mapObject != 0 ? pdfStream(pdf, mapObject) : QByteArray();
    QVERIFY(mapObject == 0 || !map.isEmpty());
    QList<quint32> programGlyphs;
    QRegularExpressionMatchIterator shown
            = QRegularExpression(u"<([0-9A-F]{4})> Tj"_s).globalMatch(QString::fromLatin1(content));
    while (shown.hasNext()) {
        const int cid = shown.next().captured(1).toInt(nullptr, 16);
        QVERIFY(mapObject == 0 || cid * 2 + 1 < map.size());
        programGlyphs << (mapObject != 0 ? (uchar(map[cid * 2]) << 8) | uchar(map[cid * 2 + 1])
                                         : quint32(cid));
    }
    QCOMPARE(programGlyphs.size(), glyphs.size());
    QSet<quint32> drawnOutlined;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPainterPath original = font.pathForGlyph(glyphs.at(i));
        QVERIFY2(sameOutline(embedded.pathForGlyph(programGlyphs.at(i)), original),
                 qPrintable(u"glyph %1 of \"%2\""_s.arg(i).arg(text)));
        if (!original.isEmpty())
            drawnOutlined << programGlyphs.at(i);
    }
    // The glyphs kept besides those drawn: .notdef and the components of composite glyphs.
    const QByteArray maxp = embedded.fontTable("maxp");
    QVERIFY(maxp.size() >= 6);
    const int count = (uchar(maxp[4]) << 8) | uchar(maxp[5]);
    QSet<quint32> outlined;
    for (int glyph = 1; glyph < count; ++glyph) {
        if (!embedded.pathForGlyph(glyph).isEmpty())
            outlined << glyph;
    }
    QVERIFY(drawnOutlined.size() > 10);
    QVERIFY(outlined.contains(drawnOutlined));
    QVERIFY2(outlined.size() <= drawnOutlined.size() + 10,
             qPrintable(u"%1 glyphs with outlines for %2 drawn"_s.arg(outlined.size())
                                .arg(drawnOutlined.size())));
}

// A write the device refuses stops the document: the pages after it are refused, nothing more
// is written, and the reason is told.
void TestReportEngine::pdfWriterStopsAtFailedWrite()
{
    FakeReportSource source = makeSource(rows(60));
    const PreparedPages pages = prepare(listTemplate(Geometry{}), source);
    QVERIFY(pages.size() >= 3);

    class RefusingDevice : public QIODevice
    {
    public:
        explicit RefusingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
        qint64 written = 0;

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64 size) override
        {
            if (written + size > m_room) {
                setErrorString(u"сбой записи сектора"_s);
                return -1;
            }
            written += size;
            return size;
        }

    private:
        qint64 m_room;
    };
    // Room for the start of the document and part of the first page.
    RefusingDevice device(600);
    PdfExport::Writer writer(device, u"Список"_s);
    QVERIFY(!writer.addPage(pages.at(0)));
    const qint64 written = device.written;
    QVERIFY(written > 0);
    QVERIFY(!writer.addPage(pages.at(1)));
    QVERIFY(!writer.finish());
    QCOMPARE(device.written, written);
    QVERIFY2(writer.error().contains(u"сбой записи сектора"_s), qPrintable(writer.error()));
}

void TestReportEngine::printing()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed (make deps installs poppler-utils)");
    // The printer path: pages of mixed layouts, each on its own paper.
    FakeReportSource source = makeSource(rows(3));
    ReportTemplate portrait = listTemplate(Geometry{});
    portrait.page.orientation = QPageLayout::Portrait;
    Report report(listTemplate(Geometry{}));
    report.addDataSource(&source);
    QVERIFY(report.prepare());
    report.setReportTemplate(portrait);
    QVERIFY(report.prepare());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(file);
    QVERIFY(PagePrinter::print(printer, report.preparedPages(), 0, 1, false));
    const QString text = runTool(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    QCOMPARE(text.count(u"Список преподавателей"_s), 2);
    QVERIFY(text.contains(u"Преподаватель 3"_s));
    const QString info = runTool(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, file});
    if (!info.isEmpty()) {
        QVERIFY2(info.contains(QRegularExpression(u"Page\\s+1 size:\\s+84[12](\\.\\d+)? x 595"_s)),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(u"Page\\s+2 size:\\s+595(\\.\\d+)? x 84[12]"_s)),
                 qPrintable(info));
    }
}

void TestReportEngine::fontSizes_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("points");

    // The sizes of the templates: the point sizes their designer chose.
    QTest::newRow("11 px") << 11 << 8.0;
    QTest::newRow("13 px") << 13 << 10.0;
    QTest::newRow("19 px") << 19 << 14.0;
    QTest::newRow("21 px") << 21 << 16.0;
    // Heights that are exact in points stay exact.
    QTest::newRow("12 px") << 12 << 9.0;
    QTest::newRow("10 px, a half point") << 10 << 7.5;
}

// A text prints at the size in points that its height in pixels stands for, the same in the PDF,
// on the printer and in the RTF, bold or not.
void TestReportEngine::fontSizes()
{
    QFETCH(int, pixels);
    QFETCH(double, points);
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed (make deps installs poppler-utils)");

    PreparedPage page;
    page.orientation = QPageLayout::Landscape;
    for (const bool bold : {false, true}) {
        PreparedObject cell;
        cell.name = bold ? u"Bold"_s : u"Regular"_s;
        cell.rect = mmRect(20, bold ? 40 : 20, 150, 15);
        cell.text = u"Фамилия Имя Отчество 123"_s;
        cell.font = font(pixels, bold);
        QCOMPARE(cell.font.halfPoints(), qRound(points * 2));
        page.objects << cell;
    }
    const PreparedPages pages{page};

    const QString pdf = m_dir.filePath(u"sizes.pdf"_s);
    QString error;
    QVERIFY2(PdfExport::write(pages, pdf, u"Размеры"_s, &error), qPrintable(error));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = m_dir.filePath(u"sizes-printed.pdf"_s);
    printer.setOutputFileName(printed);
    QVERIFY(PagePrinter::print(printer, pages, 0, 0, false));
    for (const QString &file : {pdf, printed}) {
        const PdfFontSizes sizes = readPdfFontSizes(file);
        QVERIFY2(sizes.error.isEmpty(), qPrintable(sizes.error));
        QCOMPARE(sizes.sizes.size(), 2);
        for (const double size : sizes.sizes)
            QVERIFY2(qAbs(size - points) < 0.001, qPrintable(u"%1 pt in %2"_s.arg(size).arg(file)));
        // And the glyphs are that big: a line of the text is as high as its font's box at that
        // size (pdftotext takes the height from the font).
        const PdfWords words = readPdfWords(file);
        QVERIFY2(words.error.isEmpty(), qPrintable(words.error));
        QVERIFY(!words.words.isEmpty());
        const QRawFont raw = QRawFont::fromFont(TextLayouter().font(font(pixels)));
        const double emHeight = (raw.ascent() + raw.descent()) / raw.pixelSize();
        for (const PdfWord &word : words.words)
            QVERIFY2(qAbs(word.box.height() - points * emHeight) < 0.05 * points,
                     qPrintable(u"%1: %2"_s.arg(word.text).arg(word.box.height())));
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(buffer, pages, u"Размеры"_s));
    const RtfDocument doc = parseRtf(buffer.data());
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QList<int> halfPoints;
    for (const RtfDocument::Word &w : doc.find("fs")) {
        // The tiny paragraphs that close tables are 1 pt.
        if (w.parameter != 2)
            halfPoints << w.parameter;
    }
    QCOMPARE(halfPoints, (QList<int>{qRound(points * 2), qRound(points * 2)}));
}

void TestReportEngine::rtfStructure()
{
    FakeReportSource source = makeSource(rows(25));
    ReportTemplate t = listTemplate(Geometry{.footer = 7, .pageFooter = 6});
    t.band(u"PageHeader1"_s)->texts[3].rotation = 90;
    t.band(u"PageHeader1"_s)->texts[1].frame = FrameSide::Bottom;
    t.band(u"MasterData1"_s)->texts[1].text = u"{[frxDBList.\"Name\"]}\\"_s;
    // Too long for its cell and not wrapped: the cell cuts it off, in print and in RTF alike.
    ReportText &signature = t.band(u"PageFooter1"_s)->texts[0];
    signature.text = u"Директор "_s + QString(80, u'_');
    signature.wordWrap = false;
    const PreparedPages pages = prepare(t, source);
    QCOMPARE(pages.size(), 2);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<int> progress;
    QVERIFY(RtfExport::write(buffer, pages, u"Список"_s, [&](int done, int total) {
        progress << done;
        return total == 2;
    }));
    QCOMPARE(progress, (QList<int>{1, 2}));
    const QByteArray rtf = buffer.data();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    for (const char c : rtf)
        QVERIFY2(uchar(c) < 0x80, "not ASCII");

    const RtfDocument doc = parseRtf(rtf);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    using Part = RtfDocument::Part;
    // A4 landscape, margins of 10 mm, one section per page.
    QCOMPARE(doc.find("paperw").first().parameter, 16838);
    QCOMPARE(doc.find("paperh").first().parameter, 11906);
    QCOMPARE(doc.find("landscape").size(), 1);
    QCOMPARE(doc.find("sectd").size(), 2);
    QCOMPARE(doc.find("sect").size(), 1);
    QCOMPARE(doc.find("lndscpsxn").size(), 2);
    QCOMPARE(doc.find("marglsxn").first().parameter, 567);
    QCOMPARE(doc.find("headery").first().parameter, 567);
    // The second page's heading differs from the first's, which holds the title: it has a header
    // of its own. Its signature is the first's: it shows the first page's footer.
    QCOMPARE(doc.find("header").size(), 2);
    QCOMPARE(doc.find("footer").size(), 1);
    QVERIFY(doc.sections.at(1).ownHeader);
    QVERIFY(!doc.sections.at(1).ownFooter);

    // Title and column titles in the header, the signature in the footer, rows in the body.
    QCOMPARE(doc.sections.size(), 2);
    const QString header = doc.text(Part::Header);
    const QString body = doc.text(Part::Body);
    const QString footer = doc.text(Part::Footer);
    QCOMPARE(header.count(u"Список преподавателей"_s), 1);
    QCOMPARE(header.count(u"Фамилия Имя Отчество"_s), 2);
    QCOMPARE(footer.count(u"Директор ____________"_s), 2);
    TextLayouter layouter;
    const PreparedObject *printed = findObject(pages.first(), u"Memo15"_s);
    const QString shown = layouter.visibleText(*printed);
    QVERIFY(shown.size() > 20 && shown.size() < printed->text.size());
    QVERIFY(printed->text.startsWith(shown));
    QCOMPARE(footer.count(shown + u'\t'), 2);
    // The rest is kept, hidden.
    QCOMPARE(doc.hiddenText().count(printed->text.mid(shown.size())), 2);
    QVERIFY(!body.contains(u"Фамилия"_s));
    QVERIFY(body.contains(u"{Преподаватель 1}\\"_s));
    QVERIFY(body.contains(u"{Преподаватель 25}\\"_s));
    QVERIFY(body.contains(u" Преподаватель 25 Итог"_s));
    QVERIFY(body.contains(u"0,50"_s));

    // The turned column title reads upwards; the name title has only a bottom border, so the
    // header rows hold one top border less than the titles (four) on each of the two pages.
    QCOMPARE(doc.find("cltxbtlr", Part::Header).size(), 2);
    QCOMPARE(doc.find("clbrdrb", Part::Header).size(), 8);
    QCOMPARE(doc.find("clbrdrt", Part::Header).size(), 6);
    QCOMPARE(doc.find("clbrdrl", Part::Header).size(), 6);
    // Exact row heights: the body's rows are 11 mm, 623.6 twips, and the footer's 7 mm. A row
    // like the one before it takes that one's definition: each page's table defines its first
    // row and the footer's.
    const QList<RtfDocument::Row> bodyRows = doc.rows(Part::Body);
    QCOMPARE(bodyRows.size(), 25 + 1);
    for (qsizetype i = 0; i < bodyRows.size(); ++i) {
        const int expected = i + 1 < bodyRows.size() ? 623 : 396;
        QVERIFY2(qAbs(-bodyRows.at(i).height - expected) <= 1,
                 qPrintable(QString::number(bodyRows.at(i).height)));
    }
    QCOMPARE(doc.find("trowd", Part::Body).size(), 2 + 1);

    QCOMPARE(RtfExport::escapeText(u"Да {x}\n"_s), QByteArray("\\u1044?\\u1072? \\{x\\}\\line "));
}

void TestReportEngine::rtfFillsPagesExactly()
{
    // When the rows fill a page exactly, header, body and footer must still fit the paper, with
    // room for the tiny paragraphs that close each story (1 pt each, four may push the body),
    // or word processors add blank pages. Header and footer fill their margins exactly, so that
    // they meet the body where they do on paper.
    FakeReportSource source = makeSource(rows(29));
    const PreparedPages pages
            = prepare(listTemplate(Geometry{
                              .title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6}),
                      source);
    QCOMPARE(pages.size(), 3);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(buffer, pages, u"План"_s));
    const RtfDocument doc = parseRtf(buffer.data());
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));

    int section = -1;
    QList<int> bodyHeight(3, 0), headerHeight(3, 0), footerHeight(3, 0), margt(3), margb(3),
            headery(3), footery(3), bodyRows(3, 0);
    for (const RtfDocument::Word &w : doc.words) {
        if (w.word == "sectd")
            ++section;
        if (section < 0)
            continue;
        if (w.word == "margtsxn")
            margt[section] = w.parameter;
        if (w.word == "margbsxn")
            margb[section] = w.parameter;
        if (w.word == "headery")
            headery[section] = w.parameter;
        if (w.word == "footery")
            footery[section] = w.parameter;
    }
    QCOMPARE(section, 2);
    QCOMPARE(doc.sections.size(), 3);
    // The rows each page shows: its own header's and footer's, or those it takes from the page
    // before it.
    for (int s = 0; s < 3; ++s) {
        const RtfDocument::Section &part = doc.sections.at(s);
        for (const RtfDocument::Row &row : part.headerRows)
            headerHeight[s] += -row.height;
        for (const RtfDocument::Row &row : part.footerRows)
            footerHeight[s] += -row.height;
        for (const RtfDocument::Row &row : part.bodyRows)
            bodyHeight[s] += -row.height;
        bodyRows[s] = int(part.bodyRows.size());
    }
    QCOMPARE(bodyRows, (QList<int>{14, 15, 1}));
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(headery[s] + headerHeight[s], margt[s]);
        QCOMPARE(footery[s] + footerHeight[s], margb[s]);
        const int available = 11906 - margt[s] - margb[s];
        QVERIFY2(bodyHeight[s] + 4 * 20 <= available,
                 qPrintable(
                         u"page %1: body %2 of %3"_s.arg(s + 1).arg(bodyHeight[s]).arg(available)));
    }
    // The first page's header holds the title (10 mm) and the column titles (34 mm); the full
    // pages' rows give up only the room needed, a few twips a row.
    QVERIFY(qAbs(headerHeight[0] - mm(44) * 15) <= 1);
    QVERIFY(qAbs(headerHeight[1] - mm(34) * 15) <= 1);
    QVERIFY(bodyHeight[0] >= mm(140) * 15 - 4 * 20 - 1);
    for (const RtfDocument::Row &row : doc.rows(RtfDocument::Part::Body)) {
        if (-row.height < 500)
            QVERIFY2(-row.height >= 396 - 1, "a 7 mm row cut");
        if (-row.height >= 500)
            QVERIFY2(-row.height >= 567 - 7, qPrintable(QString::number(row.height)));
    }
}

// What every page repeats is written once: a page whose heading or signatures are those of the
// page before it shows that page's (RTF headers and footers carry on into the sections that have
// none), a row like the one above it keeps that row's definition. A page without a heading after
// one with it gets an empty header, not the one before.
void TestReportEngine::rtfWritesRepeatsOnce()
{
    FakeReportSource source = makeSource(rows(60));
    PreparedPages pages
            = prepare(listTemplate(Geometry{
                              .title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6}),
                      source);
    QCOMPARE(pages.size(), 5);
    // The last page without its heading.
    PreparedPage &last = pages.last();
    last.objects.removeIf(
            [](const PreparedObject &o) { return o.bandKind == BandKind::PageHeader; });
    last.bands.removeIf([](const PreparedBand &b) { return b.kind == BandKind::PageHeader; });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(buffer, pages, u"План"_s));
    const RtfDocument doc = parseRtf(buffer.data());
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.sections.size(), 5);

    using Part = RtfDocument::Part;
    // Headers: the title with the heading, the heading, none.
    QCOMPARE(doc.find("header").size(), 3);
    QCOMPARE(doc.find("footer").size(), 1);
    const QList<bool> ownHeaders{true, true, false, false, true};
    for (int s = 0; s < 5; ++s) {
        const RtfDocument::Section &section = doc.sections.at(s);
        QCOMPARE(section.ownHeader, ownHeaders.at(s));
        QCOMPARE(section.header.count(u"Список преподавателей"_s), s == 0 ? 1 : 0);
        QCOMPARE(section.header.count(u"Фамилия Имя Отчество"_s), s < 4 ? 1 : 0);
        QCOMPARE(section.footer.count(u"Директор ____________"_s), 1);
    }
    // Each page's table defines its first row; the rest take it, and the footer of the rows
    // has one of its own. The last page's body starts with an empty row where its heading was.
    QCOMPARE(doc.find("trowd", Part::Body).size(), 5 + 1 + 1);
    const QList<RtfDocument::Row> bodyRows = doc.rows(Part::Body);
    QCOMPARE(bodyRows.size(), 60 + 1 + 1);
    // Every row of teachers has its four framed cells and the empty one to the page's edge,
    // whether it defines them or takes them from the row above.
    const QByteArray framed
            = "clvertalc clbrdrt brdrs brdrw15 brdrcf1 clbrdrl brdrs brdrw15 brdrcf1 "
              "clbrdrb brdrs brdrw15 brdrcf1 clbrdrr brdrs brdrw15 brdrcf1 cellx";
    int teacherRows = 0;
    for (const RtfDocument::Row &row : bodyRows) {
        if (row.cells == 1)
            continue; // the empty row
        // Four framed cells and the rest of the width; the totals' row starts with an empty
        // cell under the number and has a fifth one.
        QVERIFY(row.cells == 5 || row.cells == 6);
        const QByteArrayList cells = row.cellWords.split('\n');
        const int firstFramed = row.cells == 6 ? 1 : 0;
        QCOMPARE(cells.at(0).startsWith("cellx"), firstFramed == 1);
        for (int c = firstFramed; c < firstFramed + 4; ++c)
            QVERIFY2(cells.at(c).startsWith(framed), cells.at(c).constData());
        QVERIFY(cells.at(row.cells - 1).startsWith("cellx"));
        ++teacherRows;
    }
    QCOMPARE(teacherRows, 60 + 1);
    for (int i = 1; i <= 60; ++i)
        QVERIFY(doc.text(Part::Body).contains(u"Преподаватель %1\t"_s.arg(i)));
}

// A turned title down the side of the rows of each record, beside four lines of text: the rows
// in the middle, alike, take the definition of the row above them, and keep the merge with the
// title's cell, its turned text and its side borders; the last one closes the title's frame.
void TestReportEngine::rtfReusedRowsKeepMergesAndTurns()
{
    ReportTemplate t = listTemplate(Geometry{.title = 0, .header = 0, .row = 12});
    ReportBand &master = *t.band(u"MasterData1"_s);
    ReportText title = master.texts.at(0);
    title.rect = mmRect(0, 0, 10, 12);
    title.rotation = 90;
    ReportText line = master.texts.at(1);
    master.texts = {title};
    for (int i = 0; i < 4; ++i) {
        line.name = u"Line%1"_s.arg(i);
        line.rect = mmRect(10, 3 * i, 60, 3);
        master.texts << line;
    }
    FakeReportSource source = makeSource(rows(3));
    const PreparedPages pages = prepare(t, source);
    QCOMPARE(pages.size(), 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(RtfExport::write(buffer, pages, u"План"_s));
    const RtfDocument doc = parseRtf(buffer.data());
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));

    const QList<RtfDocument::Row> rows = doc.rows(RtfDocument::Part::Body);
    QCOMPARE(rows.size(), 3 * 4);
    // Written: the first row of each record, the one after it, and the last; the third takes
    // the second's.
    QCOMPARE(doc.find("trowd", RtfDocument::Part::Body).size(), 3 * 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QByteArray side = rows.at(i).cellWords.split('\n').first();
        const int lineOfRecord = int(i % 4);
        QVERIFY2(side.contains(lineOfRecord == 0 ? "clvmgf" : "clvmrg"), side.constData());
        QVERIFY2(side.contains("cltxbtlr"), side.constData());
        QVERIFY2(side.contains("clbrdrl") && side.contains("clbrdrr"), side.constData());
        QCOMPARE(side.contains("clbrdrt"), lineOfRecord == 0);
        QCOMPARE(side.contains("clbrdrb"), lineOfRecord == 3);
        QVERIFY(rows.at(i).cellWords.split('\n').at(1).contains("clbrdrt"));
    }
    QCOMPARE(rows.at(2), rows.at(1));
}

void TestReportEngine::rtfInLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // make deps installs both (libreoffice-writer-nogui, poppler-utils).
    QVERIFY2(!soffice.isEmpty(), "soffice is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is not installed");
    FakeReportSource source = makeSource(rows(29));
    ReportTemplate t = listTemplate(
            Geometry{.title = 10, .header = 34, .row = 10, .footer = 7, .pageFooter = 6});
    t.band(u"PageHeader1"_s)->texts[3].rotation = 90;
    const PreparedPages pages = prepare(t, source);
    const QString rtf = m_dir.filePath(u"plan.rtf"_s);
    QString error;
    QVERIFY2(RtfExport::write(pages, rtf, u"План"_s, &error), qPrintable(error));

    QProcess process;
    process.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_dir.path());
        return env;
    }());
    process.start(soffice,
                  {u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, m_dir.path(), rtf});
    QVERIFY(process.waitForFinished(120000));
    const QString pdf = m_dir.filePath(u"plan.pdf"_s);
    QVERIFY(QFile::exists(pdf));
    const QString info = runTool(u"pdfinfo"_s, {pdf});
    QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+3\\b"_s)), qPrintable(info));
    const QString text = runTool(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QCOMPARE(text.count(u"Список преподавателей"_s), 1);
    QCOMPARE(text.count(u"Фамилия Имя Отчество"_s), 3);
    QCOMPARE(text.count(u"Директор ____________"_s), 3);
    QVERIFY(text.contains(u"Преподаватель 29 Итог"_s));
}

void TestReportEngine::savedReportRoundTrip()
{
    FakeReportSource source = makeSource(rows(20));
    ReportTemplate t = listTemplate(Geometry{.footer = 7, .pageFooter = 6});
    t.band(u"PageHeader1"_s)->texts[3].rotation = 90;
    t.band(u"PageHeader1"_s)->texts[1].frame = FrameSide::Bottom | FrameSide::Left;
    t.pageLines << ReportLine{.name = u"Line1"_s, .line = QLineF(1, 2, 300, 2), .width = 2};
    const PreparedPages pages = prepare(t, source);
    const QString file = m_dir.filePath(u"saved.orp"_s);
    QString error;
    QVERIFY2(ReportFile::save(pages, file, &error), qPrintable(error));

    PreparedPages opened;
    QVERIFY2(ReportFile::open(file, &opened, &error), qPrintable(error));
    QCOMPARE(opened, pages);
    QCOMPARE(Reports::dumpPages(opened), Reports::dumpPages(pages));
}

void TestReportEngine::openDamaged_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    FakeReportSource source = makeSource(rows(5));
    const QByteArray good = ReportFile::serialize(prepare(listTemplate(Geometry{}), source));
    QByteArray flipped = good;
    flipped[good.size() - 20] = char(flipped.at(good.size() - 20) ^ 0x5a);
    QByteArray newer = good;
    newer[9] = 2; // version, big-endian after the 8 magic bytes
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QByteArray noiseWithMagic = good.left(10) + noise;
    QByteArray hugeCount = good.left(10);
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly | QIODevice::Append);
        QByteArray payload;
        QDataStream(&payload, QIODevice::WriteOnly) << quint32(4000000000u);
        out << qCompress(payload);
    }

    const QString notReport = u"Файл не является сохраненным отчетом"_s,
                  damaged = u"Файл отчета поврежден"_s;
    QTest::newRow("empty") << QByteArray() << notReport;
    QTest::newRow("foreign file") << QByteArray("%PDF-1.4\n%...") << notReport;
    QTest::newRow("random bytes") << noise << notReport;
    QTest::newRow("magic only") << good.left(8) << damaged;
    QTest::newRow("truncated") << good.left(good.size() / 2) << damaged;
    QTest::newRow("byte changed") << flipped << damaged;
    QTest::newRow("newer version") << newer << u"Отчет сохранен более новой версией программы"_s;
    QTest::newRow("magic and noise") << noiseWithMagic << damaged;
    QTest::newRow("impossible page count") << hugeCount << damaged;
}

void TestReportEngine::openDamaged()
{
    QFETCH(QByteArray, data);
    const QString file = m_dir.filePath(u"damaged.orp"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
    }
    PreparedPages pages{PreparedPage{}};
    QString error;
    QVERIFY(!ReportFile::open(file, &pages, &error));
    QTEST(error, "message");
    QCOMPARE(pages.size(), 1); // untouched
    QVERIFY(!ReportFile::open(m_dir.filePath(u"missing.orp"_s), &pages, &error));
}

void TestReportEngine::dumpMatchesReference()
{
    // The layout and values of a small report, line by line, against a reviewed reference.
    FakeReportSource source = makeSource({row(u"Иванов Иван Иванович"_s, 36, 0.5),
                                          row(u"Петрова \"Анна\""_s, QVariant(), 0.04),
                                          row(u"Сидоров"_s, 72, 1.0 / 3.0)});
    ReportTemplate t = listTemplate(
            Geometry{.title = 10, .header = 10, .row = 10, .footer = 7, .pageFooter = 6});
    t.band(u"PageHeader1"_s)->texts[3].rotation = 90;
    t.band(u"PageHeader1"_s)->texts[3].text = u"Кол-во\nставок"_s;
    t.pageLines << ReportLine{
            .name = u"Line1"_s, .line = QLineF(mm(10), mm(31), mm(29), mm(31)), .width = 2};
    const QString dump = Reports::dumpPages(prepare(t, source));
    compareWithReference(dump, u"report_engine"_s);
}

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
