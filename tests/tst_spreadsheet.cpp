// Spreadsheets: tab names made valid for Excel, numbers shown as the program shows them, CSV
// checked byte by byte, XLSX read back with openpyxl (values, types, number formats, merged and
// turned heading cells, frozen heading, page set-up); an inconsistent table or a folder that is
// not there writes nothing.

#include "ReportReadBack.h"
#include "XlsxReadBack.h"
#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace Spreadsheet;

namespace {

// A number as a workbook holds it: libxlsxwriter writes 16 significant digits (Excel computes
// with 15).
double stored(double value)
{
    // Tests compare doubles exactly, so an expected value has to go through the same rounding:
    // 143.3 / 900 becomes the double nearest to 0.1592222222222222, which may not be the one that
    // was computed.
    return QString::number(value, 'g', 16).toDouble();
}

QByteArray fileBytes(const QString &path)
{
    // Gives empty bytes for a file that cannot be opened, so a missing file shows up as a
    // difference in the comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    // Hidden entries are included so that a temporary file left by a writer is noticed, and the
    // order by name lets the result be compared with a fixed list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

Column column(const QString &title, Kind kind, int decimals = -1, double width = 10)
{
    // Decimals of -1 mean as many digits as the value needs, up to 15; 0 or more fixes their
    // number.
    Column c;
    c.title = title;
    c.kind = kind;
    c.decimals = decimals;
    c.width = width;
    return c;
}

// A list as a window shows it: one row of titles, every kind of value.
Sheet listSheet()
{
    // The sheet has no heading cells, so the writers make a single heading row from the column
    // titles.
    Sheet sheet;
    sheet.name = u"Учебный план"_s;
    sheet.columns = {column(u"Семестр"_s, Kind::Integer, -1, 12),
                     column(u"Дисциплина"_s, Kind::Text, -1, 24),
                     column(u"Консультация"_s, Kind::Number),
                     column(u"Кол-во ставок"_s, Kind::Number, 2, 4),
                     column(u"Дата"_s, Kind::Date),
                     column(u"Курсовая работа"_s, Kind::Boolean, -1, 9)};
    // Values picked for their edges: 36 * 0.05 + 2 is a hair above 3.8, the date of 1898 is too
    // early for Excel, the text with a semicolon needs quotes in CSV, and the last row holds a
    // 64-bit integer followed by blanks.
    sheet.rows = {
            {1, u"Базы данных"_s, 36 * 0.05 + 2, 143.3 / 900, QDate(1970, 3, 15), true},
            {2, u"Программирование; «ООП»"_s, 1.5, 0.5, QDate(1898, 1, 1), false},
            {qint64(10), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    return sheet;
}

// The shape of the individual plan: a title line, a three-storey heading with merged and turned
// cells, rows, a totals line and the signatures as closing lines and in the footer.
Sheet planSheet()
{
    Sheet sheet;
    sheet.name = u"Иванов И. И."_s;
    sheet.titleLines = {u"Индивидуальный план преподавателя кафедры информатики"_s};
    sheet.columns = {
            column(u"Дисциплина"_s, Kind::Text, -1, 30), column(u"Лекции"_s, Kind::Integer, -1, 6),
            column(u"Консультация"_s, Kind::Number, -1, 6), column(u"ИТОГО"_s, Kind::Number, -1, 8),
            column(u"Кол-во ставок"_s, Kind::Number, 2, 6)};
    // Applies to the whole column below the heading: xlsxPlan expects D5 and D7 bold while C7 is
    // not.
    sheet.columns[3].bold = true;
    // Each cell gives its top row and left column, counted from 0 within the heading, then how
    // many rows and columns it covers, its text, whether it is turned and whether it is bold. {0,
    // 1, 1, 3} thus covers columns 1 to 3 of the first row. Nothing covers row 1, column 2, which
    // is left so for the check of C3.
    sheet.heading = {
            {0, 0, 3, 1, u"Наименование\nдисциплины"_s, false, false},
            {0, 1, 1, 3, u"Всего часов"_s, false, false},
            {1, 1, 1, 1, u"Аудиторные"_s, false, false},
            {1, 3, 1, 1, u"ИТОГ"_s, false, true},
            {2, 1, 1, 1, u"Лекции"_s, true, false},
            {2, 2, 1, 1, u"Консультация"_s, true, false},
            {2, 3, 1, 1, u"ИТОГО"_s, true, true},
            {0, 4, 3, 1, u"Кол-во ставок"_s, true, false},
    };
    sheet.headingRowHeights = {15, 15, 70};
    sheet.rows = {{u" Базы данных"_s, 36, 3.8000000000000003, 143.3, 143.3 / 900},
                  {u" Сети"_s, 10, 1.5, 124.5, 124.5 / 900}};
    // Totals are given, not computed by the sheet, and agree with the rows: 36 + 10 = 46, 3.8 +
    // 1.5 = 5.3, 143.3 + 124.5 = 267.8.
    sheet.totals = {u"Итого"_s, 46, 5.3, 267.8, 267.8 / 900};
    sheet.closingLines = {u"Зав. кафедрой ____________"_s};
    sheet.page.footerLeft = u"Директор НОРВИЛ ____________"_s;
    // An ampersand starts a control code in an Excel footer, so the writer has to escape it for
    // the text to read back with one "&".
    sheet.page.footerCenter = u"Зав. кафедрой & Ко"_s;
    sheet.page.footerRight = u"Преподаватель ____________"_s;
    return sheet;
}

// Rows given one at a time, as a dataset's are, and a totals line made as they went by: the sum
// of each numeric column (with one value too many, for a fault).
class ListedRows : public RowSource
{
public:
    // None gives an empty line, Sums one value for each column seen, and TooWide one more value
    // than that, for a writer to refuse.
    enum class Totals { None, Sums, TooWide };

    explicit ListedRows(QList<QVariantList> rows, Totals totals = Totals::None)
        : m_rows(std::move(rows)), m_kind(totals)
    { }

    bool next(QVariantList &values) override
    {
        // The end is reported again on each later call. There is no way back to the first row, so
        // a source serves one writing and the next needs a new object.
        if (m_next >= m_rows.size())
            return false;
        values = m_rows.at(m_next++);
        // The line of sums grows to the widest row seen. Values of type double alone are added, an
        // invalid sum counting as 0 at first; integers, dates and texts leave their column blank.
        for (qsizetype c = 0; c < values.size(); ++c) {
            if (m_totals.size() <= c)
                m_totals.append(QVariant());
            if (values.at(c).typeId() == QMetaType::Double)
                m_totals[c] = m_totals.at(c).toDouble() + values.at(c).toDouble();
        }
        return true;
    }

    QVariantList totals() override
    {
        // To be called after the rows have gone by, as the sums are complete only then. With
        // totals wanted, at least one row with a value must have passed, or there is no first
        // element to take the label.
        if (m_kind == Totals::None)
            return {};
        QVariantList line = m_totals;
        line[0] = u"Итого"_s;
        if (m_kind == Totals::TooWide)
            line.append(1.0);
        return line;
    }

private:
    QList<QVariantList> m_rows;
    Totals m_kind;
    // Index of the row to give next; it equals the number of rows already given.
    qsizetype m_next = 0;
    QVariantList m_totals;
};

// The text of a number as the program always made it: formatted to 15 digits, read back, and
// formatted again.
QString qtNumberText(double value, int decimals)
{
    // Infinities and NaN have no digits to round and keep Qt's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    // Adding 0.0 turns a negative zero into a positive one and changes no other value.
    const double shown = QString::number(value, 'g', 15).toDouble() + 0.0;
    // A fixed number of decimals is made from the value itself, not from the one rounded to 15
    // digits, so that it is rounded once.
    QString text = decimals < 0 ? QString::number(shown, 'f', QLocale::FloatingPointShortest)
                                : QString::number(value, 'f', decimals);
    // A small negative number can round to zeros with a minus, as -0.001 does to "-0.00" with two
    // decimals; the minus goes if no digit but 0 is left.
    if (text.startsWith(u'-')) {
        bool zero = true;
        for (const QChar c : text)
            zero = zero && (c == u'-' || c == u'.' || c == u'0');
        if (zero)
            text.remove(0, 1);
    }
    return text.replace(u'.', u',');
}

} // namespace

// Covers the helpers for tab names and number texts, then the CSV and XLSX writers. The slots take
// their tables from listSheet and planSheet, change them where a case needs it and write into a
// temporary folder of their own, so they can run in any order. CSV is compared as bytes; a
// workbook is read back as JSON, where cell addresses count the title line and the heading rows.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void sheetNames_data();
    void sheetNames();
    void numberText_data();
    void numberText();
    void numbersAsTheyWereShown();
    void csvBytes();
    void streamedRowsAsListed();
    void csvHeadingRows();
    void csvFileReplacedWhole();
    void xlsxList();
    void xlsxPlan();
    void xlsxHeadingOfSingleCells();
    void xlsxSheetNames();
    void xlsxPrinted();
    void refusals_data();
    void refusals();
};

void TestSpreadsheet::sheetNames_data()
{
    QTest::addColumn<QStringList>("wished");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("kept") << QStringList{u"Преподаватели"_s} << QStringList{u"Преподаватели"_s};
    // One underscore stands for each forbidden character, so "]:" becomes two and the length does
    // not change.
    QTest::newRow("forbidden characters")
            << QStringList{u"План [1]: 2024/25 *?\\"_s} << QStringList{u"План _1__ 2024_25 ___"_s};
    QTest::newRow("control characters") << QStringList{u"a\tb\nc"_s} << QStringList{u"a_b_c"_s};
    // Apostrophes are dropped at the ends, while the one inside the name stays.
    QTest::newRow("apostrophes at the ends")
            << QStringList{u"'О'Брайен'"_s} << QStringList{u"О'Брайен"_s};
    QTest::newRow("31 characters") << QStringList{u"Константинопольский Александр Вячеславович"_s}
                                   << QStringList{u"Константинопольский Александр В"_s};
    // Lengths count UTF-16 units: 30 letters and an emoji of two units make 32. A cut at 31 would
    // leave half of the emoji, so it goes whole and 30 units remain.
    QTest::newRow("cut before a surrogate pair")
            << QStringList{QString(30, u'я') + u"😀"_s} << QStringList{QString(30, u'я')};
    // The letter would fit as the 31st unit but its accent would not, and the two are dropped
    // together.
    QTest::newRow("cut before a letter's combining accent")
            << QStringList{QString(30, u'я') + u"и\u0306"_s} << QStringList{QString(30, u'я')};
    // The emoji and its tone take two units each. The emoji alone would fit after 29 letters, but
    // it would lose its tone, so both go; in the next case 27 + 4 is exactly 31 and both stay.
    QTest::newRow("cut before an emoji with its skin tone")
            << QStringList{QString(29, u'я') + u"👍🏽"_s} << QStringList{QString(29, u'я')};
    QTest::newRow("an emoji with its skin tone kept")
            << QStringList{QString(27, u'я') + u"👍🏽"_s}
            << QStringList{QString(27, u'я') + u"👍🏽"_s};
    // A surrogate without its partner is not a character and is replaced like a forbidden one, at
    // the end of a word or at the start of a name.
    QTest::newRow("half of a surrogate pair")
            << QStringList{u"Смайлов "_s + QChar(0xd83d) + u". П."_s, QChar(0xde00) + u"Смайлов"_s}
            << QStringList{u"Смайлов _. П."_s, u"_Смайлов"_s};
    // Names that are empty, blank or nothing but an apostrophe get a name from their position in
    // the list, counted from 1.
    QTest::newRow("empty") << QStringList{u""_s, u"  "_s, u"'"_s}
                           << QStringList{u"Лист 1"_s, u"Лист 2"_s, u"Лист 3"_s};
    // Excel keeps this name for itself whatever its case, so it is treated as one already taken.
    QTest::newRow("reserved") << QStringList{u"history"_s} << QStringList{u"history (2)"_s};
    // The third name finds both the plain form and "(2)" taken when case is ignored, so it gets
    // "(3)"; the case of each name is kept as wished.
    QTest::newRow("same ignoring case, Cyrillic")
            << QStringList{u"Иванов И. И."_s, u"ИВАНОВ И. И."_s, u"иванов и. и."_s}
            << QStringList{u"Иванов И. И."_s, u"ИВАНОВ И. И. (2)"_s, u"иванов и. и. (3)"_s};
    // The suffix has to fit into the limit too: the second name is cut to 27 characters to make
    // room for the four of " (2)".
    QTest::newRow("same after cutting")
            << QStringList{u"Константинопольский Александр Вячеславович"_s,
                           u"Константинопольский Александр Викторович"_s}
            << QStringList{u"Константинопольский Александр В"_s,
                           u"Константинопольский Алексан (2)"_s};
    // The number of a suffix is the first free one, not a count of equal names: "(2)" was wished
    // by another sheet.
    QTest::newRow("a suffix taken already") << QStringList{u"Лист"_s, u"Лист (2)"_s, u"Лист"_s}
                                            << QStringList{u"Лист"_s, u"Лист (2)"_s, u"Лист (3)"_s};
}

void TestSpreadsheet::sheetNames()
{
    QFETCH(QStringList, wished);
    QFETCH(QStringList, names);
    // Qualified because inside the class the plain name means this slot.
    const QStringList made = Spreadsheet::sheetNames(wished);
    QCOMPARE(made, names);
    for (const QString &name : made)
        QVERIFY(name.size() <= 31);
}

void TestSpreadsheet::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // 36 × 0.05 + 2 is 3.8000000000000003 in binary64: shown with 15 digits it is 3.8.
    QTest::newRow("15 significant digits") << 3.8000000000000003 << -1 << u"3,8"_s;
    // 0.159222... has its 15 digits counted from the first one that is not zero; the next row
    // shows the same with two zeros after the comma, giving 17 decimals.
    QTest::newRow("staff rates") << 143.3 / 900 << -1 << u"0,159222222222222"_s;
    QTest::newRow("small, no exponent") << 2.0 / 900 << -1 << u"0,00222222222222222"_s;
    QTest::newRow("whole") << 12.0 << -1 << u"12"_s;
    QTest::newRow("large, no grouping") << 1234567.5 << -1 << u"1234567,5"_s;
    QTest::newRow("two decimals") << 450.0 / 900 << 2 << u"0,50"_s;
    QTest::newRow("rounded to two") << 143.3 / 900 << 2 << u"0,16"_s;
    QTest::newRow("negative") << -4.55 << -1 << u"-4,55"_s;
    // Rounds to "-0.00", from which the minus is taken away.
    QTest::newRow("no negative zero") << -0.001 << 2 << u"0,00"_s;
}

void TestSpreadsheet::numberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Spreadsheet::numberText(value, decimals), text);
}

void TestSpreadsheet::numbersAsTheyWereShown()
{
    // Each number is formatted once now: the texts and values must be those of formatting it to
    // 15 digits, reading it back and formatting it again, at every magnitude.
    QList<double> values{0.0,
                         -0.0,
                         0.1 + 0.2,
                         3.8000000000000003,
                         999999999999999.0,
                         999999999999999.9,
                         1e15,
                         -1e15 - 2,
                         123456789012345678.0,
                         9.9999999999999995e-5,
                         0.000999999999999999999,
                         1e-300,
                         9.99999999999999e-301,
                         2.2250738585072014e-308,
                         4.9e-324,
                         1.7976931348623157e308,
                         1e300,
                         1.0000000000000001e300,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed, so that a failure comes back with the same numbers on the next run.
    QRandomGenerator random(20240901);
    for (int i = 0; i < 20000; ++i) {
        // Every binary exponent, and numbers of a few decimals as hours and loads are.
        const quint64 bits = random.generate64() & ~(quint64(0x7ff) << 52);
        double value = 0;
        // From 1 to 2046. The exponents 0 and 2047 are left out, as they mean zero or a subnormal
        // number and infinity or NaN; the list above has examples of these.
        const quint64 exponent = random.bounded(2046) + 1;
        const quint64 made = bits | (exponent << 52);
        // Copying the bytes is the defined way to take an integer's bits as a double; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&value, &made, sizeof value);
        values << value << random.bounded(100000) / 100.0 << random.bounded(1000) / 900.0;
    }
    for (const double value : std::as_const(values)) {
        for (int decimals : {-1, 0, 2}) {
            const QString expected = qtNumberText(value, decimals);
            const QString made = Spreadsheet::numberText(value, decimals);
            QVERIFY2(made == expected,
                     qPrintable(u"%1 with %2 decimals: %3, not %4"_s
                                        .arg(QString::number(value, 'g', 17))
                                        .arg(decimals)
                                        .arg(made, expected)));
        }
        // The largest double rounds to 1.79769313486232e308 with 15 digits, which is out of range
        // and reads back as infinity. Such values are left to the text comparison above, and
        // shownNumber is checked where the result is finite.
        const double shown = QString::number(value, 'g', 15).toDouble() + 0.0;
        // NaN is not equal to itself, so it needs a check of its own. The sign bit is compared
        // below because 0.0 == -0.0 is true and would hide a negative zero.
        if (std::isnan(value))
            QVERIFY(std::isnan(shownNumber(value)));
        else if (std::isfinite(shown))
            QVERIFY2(std::signbit(shownNumber(value)) == std::signbit(shown)
                             && shownNumber(value) == shown,
                     qPrintable(QString::number(value, 'g', 17)));
    }
}

void TestSpreadsheet::streamedRowsAsListed()
{
    // A sheet whose rows come from a source, its totals made as they went by, is written as the
    // same rows listed with the same totals.
    Sheet listed = listSheet();
    // A row shorter than the columns, with a line break and quotes in its text, goes through both
    // ways of writing as well.
    listed.rows.append({4, u"Строка 1\r\nСтрока 2 \"в кавычках\""_s, 0.25});
    // The additions stand in the order in which ListedRows makes them, so both sums are the same
    // double to the last bit.
    listed.totals = {u"Итого"_s, QVariant(), 3.8000000000000003 + 1.5 + 0.25, 143.3 / 900 + 0.5};
    Sheet streamed = listed;
    streamed.rowSource = std::make_shared<ListedRows>(listed.rows, ListedRows::Totals::Sums);
    // Rows and totals are cleared so that the source alone can supply them.
    streamed.rows.clear();
    streamed.totals.clear();
    QCOMPARE(CsvWriter::bytes(streamed), CsvWriter::bytes(listed));

    QTemporaryDir dir;
    const QString listedFile = dir.filePath(u"listed.xlsx"_s);
    const QString streamedFile = dir.filePath(u"streamed.xlsx"_s);
    QString error;
    QVERIFY2(XlsxWriter::write({listed}, listedFile, &error), qPrintable(error));
    // The source made above was used up by CsvWriter::bytes, so the workbook needs a new one.
    streamed.rowSource = std::make_shared<ListedRows>(listed.rows, ListedRows::Totals::Sums);
    QVERIFY2(XlsxWriter::write({streamed}, streamedFile, &error), qPrintable(error));
    const XlsxBook expected = readXlsx(listedFile);
    const XlsxBook read = readXlsx(streamedFile);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.sheets, expected.sheets);
    // Row 1 holds the titles and rows 2 to 5 the four data rows, so the totals stand in row 6.
    QCOMPARE(xlsxCell(read.sheet(0), u"C6"_s).value(u"value"_s).toDouble(),
             stored(3.8000000000000003 + 1.5 + 0.25));
    // Nothing else is left beside them: the library's folder goes with the book.
    QCOMPARE(entries(dir.path()), (QStringList{u"listed.xlsx"_s, u"streamed.xlsx"_s}));
}

void TestSpreadsheet::csvBytes()
{
    Sheet sheet = listSheet();
    sheet.rows.append({3, u"  с пробелами "_s, 2.0, 1.0, QDate(2024, 12, 31), true});
    sheet.rows.append({4, u"Строка 1\r\nСтрока 2 \"в кавычках\""_s});
    sheet.totals = {u"Итого"_s, QVariant(), 3.8000000000000003 + 1.5, 143.3 / 900 + 0.5};
    // Leading or trailing spaces are quoted like separators, quotes and line breaks. Short and
    // blank rows are padded to six fields, five separators in all. The totals follow their
    // column's decimals: 0.659... is written as 0,66.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Семестр;Дисциплина;Консультация;Кол-во ставок;Дата;Курсовая "
                                "работа\r\n"
                                "1;Базы данных;3,8;0,16;15.03.1970;Да\r\n"
                                "2;\"Программирование; «ООП»\";1,5;0,50;01.01.1898;Нет\r\n"
                                "10;;;;;\r\n"
                                "3;\"  с пробелами \";2;1,00;31.12.2024;Да\r\n"
                                "4;\"Строка 1\r\nСтрока 2 \"\"в кавычках\"\"\";;;;\r\n"
                                "Итого;;5,3;0,66;;\r\n";
    QCOMPARE(CsvWriter::bytes(sheet), expected);
}

void TestSpreadsheet::csvHeadingRows()
{
    Sheet sheet = planSheet();
    const QList<QByteArray> lines = CsvWriter::bytes(sheet).split('\n');
    QCOMPARE(lines.at(0), "\xEF\xBB\xBF\"Наименование");
    // A cell that spans several columns puts its text in the first and leaves the others empty:
    // "Всего часов" is followed by two blank fields before the last title.
    QCOMPARE(lines.at(1), "дисциплины\";Всего часов;;;Кол-во ставок\r");
    QCOMPARE(lines.at(2), ";Аудиторные;;ИТОГ;\r");
    QCOMPARE(lines.at(3), ";Лекции;Консультация;ИТОГО;\r");
    QCOMPARE(lines.at(4), "\" Базы данных\";36;3,8;143,3;0,16\r");
    QCOMPARE(lines.at(6), "Итого;46;5,3;267,8;0,30\r");
    QCOMPARE(lines.size(), 8); // the closing line is not written
}

void TestSpreadsheet::csvFileReplacedWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.csv"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the new contents, so a writer that wrote over the old bytes without cutting the
    // file would leave a tail of x.
    old.write(QByteArray(10000, 'x'));
    old.close();

    QString error;
    QVERIFY2(CsvWriter::write(listSheet(), path, &error), qPrintable(error));
    QCOMPARE(fileBytes(path), CsvWriter::bytes(listSheet()));
    // A temporary file used on the way to replacing the old one must be gone.
    QCOMPARE(entries(dir.path()), QStringList{u"list.csv"_s});
}

void TestSpreadsheet::xlsxList()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.xlsx"_s);
    QString error;
    QVERIFY2(XlsxWriter::write({listSheet()}, path, &error), qPrintable(error));
    QCOMPARE(entries(dir.path()), QStringList{u"list.xlsx"_s});

    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const QJsonObject sheet = book.sheet(0);
    QCOMPARE(sheet.value(u"name"_s).toString(), u"Учебный план"_s);
    // One row of titles and three of data; nothing is written below them.
    QCOMPARE(sheet.value(u"maxRow"_s).toInt(), 4);

    const QJsonObject title = xlsxCell(sheet, u"C1"_s);
    QCOMPARE(title.value(u"value"_s).toString(), u"Консультация"_s);
    QVERIFY(title.value(u"bold"_s).toBool());
    QVERIFY(title.value(u"framed"_s).toBool());

    struct Expected
    {
        const char16_t *address;
        QJsonValue value;
        const char *type;
        const char16_t *format;
    };
    // Blank cells are written too, so that they carry a frame; being without a value, they read
    // back as number cells of the General format. Booleans are stored as words, and a date Excel
    // cannot hold as text.
    const Expected cells[] = {
            {u"A2", 1, "n", u"0"},
            {u"B2", u"Базы данных"_s, "s", u"@"},
            {u"C2", 3.8, "n", u"General"}, // the value as the program shows it
            {u"D2", stored(143.3 / 900), "n", u"0.00"}, // the value, shown with two decimals
            {u"E2", u"1970-03-15T00:00:00"_s, "d", u"dd.mm.yyyy"},
            {u"F2", u"Да"_s, "s", u"@"},
            {u"B3", u"Программирование; «ООП»"_s, "s", u"@"},
            {u"E3", u"01.01.1898"_s, "s", u"@"}, // before 1900: Excel holds no such date
            {u"F3", u"Нет"_s, "s", u"@"},
            {u"A4", 10, "n", u"0"},
            {u"B4", QJsonValue::Null, "n", u"General"},
    };
    for (const Expected &e : cells) {
        const QJsonObject cell = xlsxCell(sheet, QString::fromUtf16(e.address));
        const QByteArray where = QString::fromUtf16(e.address).toUtf8();
        QVERIFY2(cell.value(u"value"_s) == e.value, where.constData());
        QVERIFY2(cell.value(u"type"_s).toString() == QLatin1String(e.type), where.constData());
        QVERIFY2(cell.value(u"format"_s).toString() == QString::fromUtf16(e.format),
                 where.constData());
        QVERIFY2(cell.value(u"framed"_s).toBool(), where.constData());
    }

    // The first cell that scrolls, so row 1 stays in view.
    QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A2"_s);
    QCOMPARE(sheet.value(u"merged"_s).toArray().size(), 0);
    // The titles wrap: "Кол-во ставок" takes four lines of a column four characters wide.
    QCOMPARE(sheet.value(u"heights"_s).toObject(), (QJsonObject{{u"1"_s, 60}}));
    // Excel adds the padding of its cells to a width in characters.
    const QJsonObject widths = sheet.value(u"widths"_s).toObject();
    QCOMPARE(qRound(widths.value(u"A"_s).toDouble()), 13);
    QCOMPARE(qRound(widths.value(u"B"_s).toDouble()), 25);
    QCOMPARE(qRound(widths.value(u"D"_s).toDouble()), 5);
    QCOMPARE(sheet.value(u"orientation"_s).toString(), u"landscape"_s);
    QCOMPARE(sheet.value(u"paperSize"_s).toInt(), 9);
    QVERIFY(sheet.value(u"fitToPage"_s).toBool());
    // Zero leaves the number of pages down the sheet open, while the width is still fitted.
    QCOMPARE(sheet.value(u"fitToHeight"_s).toInt(), 0);
    QCOMPARE(sheet.value(u"printTitleRows"_s).toString(), u"$1:$1"_s);
    const QJsonArray margins = sheet.value(u"margins"_s).toArray();
    // Margins are stored in inches; times 25.4 they must come to 10 millimetres.
    for (const QJsonValue &margin : margins)
        QCOMPARE(qRound(margin.toDouble() * 25.4), 10);
}

void TestSpreadsheet::xlsxPlan()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"plan.xlsx"_s);
    QString error;
    QVERIFY2(XlsxWriter::write({planSheet()}, path, &error), qPrintable(error));
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const QJsonObject sheet = book.sheet(0);

    QStringList merged;
    for (const QJsonValue &range : sheet.value(u"merged"_s).toArray())
        merged.append(range.toString());
    // Row 1 is the title across all five columns, rows 2 to 4 the heading, 5 and 6 the data, 7 the
    // totals, 8 stays empty and 9 is the closing line. Heading cells of a single row and column
    // are not merged.
    QCOMPARE(merged, (QStringList{u"A1:E1"_s, u"A2:A4"_s, u"A9:E9"_s, u"B2:D2"_s, u"E2:E4"_s}));
    QCOMPARE(xlsxCell(sheet, u"A1"_s).value(u"value"_s).toString(),
             u"Индивидуальный план преподавателя кафедры информатики"_s);
    QCOMPARE(xlsxCell(sheet, u"A2"_s).value(u"value"_s).toString(), u"Наименование\nдисциплины"_s);
    QVERIFY(xlsxCell(sheet, u"A2"_s).value(u"wrap"_s).toBool());
    QCOMPARE(xlsxCell(sheet, u"B2"_s).value(u"value"_s).toString(), u"Всего часов"_s);
    QCOMPARE(xlsxCell(sheet, u"D3"_s).value(u"value"_s).toString(), u"ИТОГ"_s);
    QVERIFY(xlsxCell(sheet, u"D3"_s).value(u"bold"_s).toBool());
    QVERIFY(!xlsxCell(sheet, u"B2"_s).value(u"bold"_s).toBool());
    // The four cells marked as turned, E2 among them although it is merged over three rows; the
    // address goes into the failure text to tell which one was wrong.
    for (const char16_t *turned : {u"B4", u"C4", u"D4", u"E2"})
        QVERIFY2(xlsxCell(sheet, QString::fromUtf16(turned)).value(u"rotation"_s).toInt() == 90,
                 qPrintable(QString::fromUtf16(turned)));
    QCOMPARE(xlsxCell(sheet, u"B2"_s).value(u"rotation"_s).toInt(), 0);
    // A cell that no heading cell covers is still framed.
    QCOMPARE(xlsxCell(sheet, u"C3"_s).value(u"value"_s), QJsonValue(QJsonValue::Null));
    QVERIFY(xlsxCell(sheet, u"C3"_s).value(u"framed"_s).toBool());

    // Without fixed decimals the cell holds the value rounded to 15 digits, so 3.8000000000000003
    // is stored as 3.8. The last column has two decimals, and there the value is kept and the
    // number format does the rounding on screen.
    QCOMPARE(xlsxRow(sheet, 5),
             (QJsonArray{u" Базы данных"_s, 36, 3.8, 143.3, stored(143.3 / 900)}));
    QCOMPARE(xlsxRow(sheet, 7), (QJsonArray{u"Итого"_s, 46, 5.3, 267.8, stored(267.8 / 900)}));
    // Bold in the totals comes from the column, not from the line: D7 is bold, C7 is not.
    QVERIFY(xlsxCell(sheet, u"D7"_s).value(u"bold"_s).toBool());
    QVERIFY(xlsxCell(sheet, u"D5"_s).value(u"bold"_s).toBool());
    QVERIFY(!xlsxCell(sheet, u"C7"_s).value(u"bold"_s).toBool());
    QCOMPARE(xlsxCell(sheet, u"E7"_s).value(u"format"_s).toString(), u"0.00"_s);
    QCOMPARE(xlsxCell(sheet, u"A9"_s).value(u"value"_s).toString(),
             u"Зав. кафедрой ____________"_s);
    QVERIFY(!xlsxCell(sheet, u"A9"_s).value(u"framed"_s).toBool());

    // 15 points is the default height, which a workbook does not record.
    QCOMPARE(sheet.value(u"heights"_s).toObject(), (QJsonObject{{u"4"_s, 70}}));
    // The title stays above; the heading stays in view and is printed on every page.
    QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A5"_s);
    QCOMPARE(sheet.value(u"printTitleRows"_s).toString(), u"$2:$4"_s);
    QCOMPARE(sheet.value(u"footer"_s).toArray(),
             (QJsonArray{u"Директор НОРВИЛ ____________"_s, u"Зав. кафедрой & Ко"_s,
                         u"Преподаватель ____________"_s}));
}

// A heading of two rows whose cells span nothing, listed bottom row first: the sheet has no merged
// cells and is written row by row, and every heading cell is still there.
void TestSpreadsheet::xlsxHeadingOfSingleCells()
{
    Sheet sheet = listSheet();
    // Puts the titles in the second heading row, turned, before the cells of the first row are
    // added. The writer therefore cannot rely on the list being in row order.
    for (int c = 0; c < sheet.columns.size(); ++c)
        sheet.heading.append({1, int(c), 1, 1, sheet.columns.at(c).title, true, false});
    sheet.heading.append({0, 2, 1, 1, u"Часы"_s, false, true});
    sheet.heading.append({0, 0, 1, 1, u"План"_s, false, true});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.xlsx"_s);
    QString error;
    QVERIFY2(XlsxWriter::write({sheet}, path, &error), qPrintable(error));
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const QJsonObject read = book.sheet(0);
    // Four columns of the first heading row have no cell and read as null, but they are still
    // framed, as B1 shows below.
    QCOMPARE(xlsxRow(read, 1),
             (QJsonArray{u"План"_s, QJsonValue::Null, u"Часы"_s, QJsonValue::Null, QJsonValue::Null,
                         QJsonValue::Null}));
    QCOMPARE(xlsxRow(read, 2),
             (QJsonArray{u"Семестр"_s, u"Дисциплина"_s, u"Консультация"_s, u"Кол-во ставок"_s,
                         u"Дата"_s, u"Курсовая работа"_s}));
    QCOMPARE(xlsxCell(read, u"D2"_s).value(u"rotation"_s).toInt(), 90);
    QVERIFY(xlsxCell(read, u"B1"_s).value(u"framed"_s).toBool());
    // Data start right under the two heading rows.
    QCOMPARE(xlsxRow(read, 3).at(1), QJsonValue(u"Базы данных"_s));
    QCOMPARE(read.value(u"freeze"_s).toString(), u"A3"_s);
    QCOMPARE(read.value(u"printTitleRows"_s).toString(), u"$1:$2"_s);
}

void TestSpreadsheet::xlsxSheetNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"all.xlsx"_s);
    Sheet first = listSheet();
    // Differs from the second name in case alone. Both colons become underscores first, and the
    // clash is found between the names so changed.
    first.name = u"Иванов: план"_s;
    Sheet second = listSheet();
    second.name = u"ИВАНОВ: ПЛАН"_s;
    Sheet third = planSheet();
    third.name = QString();
    QString error;
    QVERIFY2(XlsxWriter::write({first, second, third}, path, &error), qPrintable(error));
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QStringList names;
    for (const QJsonValue &sheet : book.sheets)
        names.append(sheet.toObject().value(u"name"_s).toString());
    QCOMPARE(names, (QStringList{u"Иванов_ план"_s, u"ИВАНОВ_ ПЛАН (2)"_s, u"Лист 3"_s}));
    // The title line shows that the third tab holds the third sheet, not merely its name.
    QCOMPARE(xlsxCell(book.sheet(2), u"A1"_s).value(u"value"_s).toString(),
             planSheet().titleLines.first());
}

// Printing the sheet gives the table on A4 landscape pages, each headed by the heading and ended by
// the footer; the title only on the first page, the totals and the closing line on the last.
void TestSpreadsheet::xlsxPrinted()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // make deps installs both (libreoffice-calc-nogui, poppler-utils).
    QVERIFY2(!soffice.isEmpty(), "soffice is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty(), "pdfinfo is not installed");
    QTemporaryDir dir;
    Sheet sheet = planSheet();
    // Sixty more rows, copies of the two in turn, make the table too long for one page.
    for (int i = 0; i < 60; ++i)
        sheet.rows.append(sheet.rows.at(i % 2));
    const QString xlsx = dir.filePath(u"plan.xlsx"_s);
    QString error;
    QVERIFY2(XlsxWriter::write({sheet}, xlsx, &error), qPrintable(error));

    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LibreOffice keeps its profile under HOME, so the user's own settings and a running copy do
    // not matter.
    environment.insert(u"HOME"_s, dir.path()); // a profile of its own
    office.setProcessEnvironment(environment);
    office.start(soffice,
                 {u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, dir.path(), xlsx});
    QVERIFY(office.waitForFinished(120000));
    const QString pdf = dir.filePath(u"plan.pdf"_s);
    // Checked by the file itself, with the converter's error output as the message if it is
    // missing.
    QVERIFY2(QFile::exists(pdf), office.readAllStandardError().constData());

    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString details = QString::fromUtf8(info.readAllStandardOutput());
    // A4 on its side in points; the decimals are left open as the converter may round them its own
    // way.
    QVERIFY2(details.contains(QRegularExpression(u"Page size:\\s+841\\.\\d+ x 595\\.\\d+"_s)),
             qPrintable(details));

    const PdfText text = readPdf(pdf);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    // With a single page the checks of what is repeated and what is not would prove nothing.
    QVERIFY2(text.pages.size() >= 2, qPrintable(QString::number(text.pages.size())));
    for (qsizetype p = 0; p < text.pages.size(); ++p) {
        const QString &page = text.pages.at(p);
        QVERIFY2(page.contains(u"Всего часов"_s), qPrintable(page));
        QVERIFY2(page.contains(u"Директор НОРВИЛ ____________"_s), qPrintable(page));
        QVERIFY2(page.contains(u"Преподаватель ____________"_s), qPrintable(page));
        // The rows repeated in print begin below the title, so it must not appear after page one.
        QCOMPARE(page.contains(sheet.titleLines.first()), p == 0);
        // The comparison heeds case, so the heading "ИТОГО", which is on every page, does not
        // count as the totals line.
        QCOMPARE(page.contains(u"Итого"_s), p == text.pages.size() - 1);
    }
    // One original row and 30 copies, half of the 60 added: no row is lost or printed twice at a
    // page break.
    QCOMPARE(text.pages.join(QString()).count(u"Базы данных"_s), 31);
    QVERIFY(text.pages.last().contains(u"Зав. кафедрой ____________"_s));
}

void TestSpreadsheet::refusals_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");

    // The number selects the case in refusals and the message is a part of the error expected.
    // Rows in messages count from 1, so rows[1] is reported as row 2.
    QTest::newRow("overlapping heading cells") << 0 << u"перекрывает другую"_s;
    QTest::newRow("heading cell outside") << 1 << u"выходит за пределы таблицы"_s;
    QTest::newRow("row wider than the columns") << 2 << u"в строке 2 больше значений"_s;
    QTest::newRow("no columns") << 3 << u"нет столбцов"_s;
    QTest::newRow("no folder") << 4 << u"no-such-folder» не существует"_s;
    QTest::newRow("given row wider than the columns") << 5 << u"в строке 2 больше значений"_s;
    QTest::newRow("given totals wider than the columns")
            << 6 << u"в строке итогов больше значений"_s;
}

void TestSpreadsheet::refusals()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    Sheet sheet = planSheet();
    QTemporaryDir dir;
    QString path = dir.filePath(u"plan.xlsx"_s);
    switch (fault) {
    case 0:
        // Takes rows 1 and 2 of column 2. The upper place is free, but the lower one belongs to
        // "Консультация".
        sheet.heading.append({1, 2, 2, 1, u"лишняя"_s, false, false});
        break;
    case 1:
        // Covers columns 4 and 5, while the last of the five columns is 4.
        sheet.heading.append({3, 4, 1, 2, u"лишняя"_s, false, false});
        break;
    case 2:
        sheet.rows[1].append(u"лишнее"_s);
        break;
    case 3:
        sheet.columns.clear();
        break;
    case 4:
        path = dir.filePath(u"no-such-folder/plan.xlsx"_s);
        break;
    case 5:
    case 6:
        // Found only when the writer reaches them, with some of the file written.
        sheet.totals.clear();
        break;
    }
    // Called before each writing, as a source can be read once. For the other faults it leaves the
    // sheet alone.
    const auto giveRows = [&] {
        if (fault != 5 && fault != 6)
            return;
        // Taken from a new plan because sheet.rows is already empty on the second call.
        QList<QVariantList> rows = planSheet().rows;
        if (fault == 5) {
            rows[1].append(u"лишнее"_s);
            // Leaves 20000 rows after the one that is too wide, so the fault comes up while the
            // source is far from its end.
            for (int i = 0; i < 20000; ++i)
                rows.append(rows.at(0));
        }
        sheet.rowSource = std::make_shared<ListedRows>(
                rows, fault == 6 ? ListedRows::Totals::TooWide : ListedRows::Totals::Sums);
        sheet.rows.clear();
    };
    // An existing file stays as it was.
    const QString existing = dir.filePath(u"plan.xlsx"_s);
    // Stands in the way of the workbook in the same folder, so a refused writing that had already
    // replaced or emptied its target would show. With the missing folder the target is elsewhere,
    // and this file must be left alone all the same.
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    // Both writers must refuse the same faults with the same wording.
    for (const QString &suffix : {u".xlsx"_s, u".csv"_s}) {
        QString target = path;
        target.replace(u".xlsx"_s, suffix);
        giveRows();
        QString error;
        const bool written = suffix == u".xlsx" ? XlsxWriter::write({sheet}, target, &error)
                                                : CsvWriter::write(sheet, target, &error);
        QVERIFY(!written);
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(fileBytes(existing), QByteArray("earlier"));
        // Neither a half-written target nor a temporary file may remain, the .csv included.
        QCOMPARE(entries(dir.path()), QStringList{u"plan.xlsx"_s});
    }
}

// No window system is needed; QCoreApplication is enough for the external programs the tests
// start.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
