// Spreadsheets read back: our own XLSX and CSV, a workbook LibreOffice wrote from a CSV, hand-made
// workbooks with shared and inline strings, date styles and gaps, and damaged files refused with
// their reason.

#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SheetReader.h"
#include "spreadsheet/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace Spreadsheet;

// Writes or builds workbooks and CSV files in a temporary folder, reads them with SheetReader and
// compares the table or the error text. Qt Test calls the private slots in declaration order,
// initTestCase first, and runs a slot once for each row its _data partner adds. initTestCase fills
// m_sheet, which ourXlsx and ourCsv write and read back; damagedXlsx starts from the our.xlsx that
// ourXlsx leaves in the folder, or writes it itself when run alone.
class TestSheetReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ourXlsx();
    void ourCsv();
    void handMadeXlsx();
    void libreOfficeXlsx();
    void csvDialect_data();
    void csvDialect();
    void damagedXlsx_data();
    void damagedXlsx();
    void refusedCsv_data();
    void refusedCsv();
    void cellNames();

private:
    // Lives as long as the test object, so a file written by one slot is still there for the next;
    // the folder is removed with the object.
    QTemporaryDir m_dir;
    Sheet m_sheet;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

namespace {

// A failed check marks the running test as failed but returns from this helper alone, so the
// caller goes on. The file is closed, and so flushed, on return, before a reader opens it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives empty bytes for a file that cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip of the given parts (name -> text), written by Python's zipfile, deflated.
bool writeZip(const QString &path, const QList<std::pair<QString, QString>> &parts)
{
    QString script = u"import sys, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"_s;
    // The empty second argument holds the place of the script, which is complete only after the
    // loop. Under "python -c" sys.argv[0] is "-c", so the path is sys.argv[1].
    QStringList arguments{u"-c"_s, QString(), path};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Names and texts travel as arguments, not inside the script, so quotes and line breaks in
        // the XML need no escaping. Part 0 is argv[2] and argv[3], part 1 is argv[4] and argv[5].
        script += u"z.writestr(sys.argv[%1], sys.argv[%2].encode('utf-8'))\n"_s.arg(2 + 2 * i).arg(
                3 + 2 * i);
        arguments << parts.at(i).first << parts.at(i).second;
    }
    script += u"z.close()\n"_s;
    arguments[1] = script;
    // execute() gives a negative number when Python cannot be started or crashes, and its exit
    // code otherwise, so 0 means the script ran to its end. ORVENTA_PYTHON3 must expand to a
    // string literal.
    return QProcess::execute(QStringLiteral(ORVENTA_PYTHON3), arguments) == 0;
}

// The sheet is found by its r:id through Relations, not by its number: sheetId is 1, the relation
// is rId7 and the part is called first.xml, so a reader that guessed "sheet1.xml" would fail.
const QString Workbook = uR"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Группы" sheetId="1" r:id="rId7"/></sheets></workbook>)"_s;
// The target is relative to the xl folder, hence the part name xl/worksheets/first.xml in the
// archives built below.
const QString Relations = uR"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="worksheet" Target="worksheets/first.xml"/></Relationships>)"_s;
// Style 0 general, 1 a built-in date (14), 2 a custom date, 3 a custom number with a quoted
// "d" that is no date.
const QString Styles = uR"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="DD.MM.YYYY"/>
<numFmt numFmtId="165" formatCode="0.00&quot; ед&quot;"/></numFmts>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>
</cellXfs></styleSheet>)"_s;
// Cells refer to these entries by position from 0. Entry 1 is two runs that must be joined as
// "ПИ-" + "11 " with the last space kept; entry 2 carries a phonetic run whose text must not get
// into the value.
const QString Strings = uR"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>Название</t></si><si><r><t>ПИ-</t></r><r><t xml:space="preserve">11 </t></r></si>
<si><t>Кол-во</t><rPh><t>фонетика</t></rPh></si></sst>)"_s;
// Shared, rich and inline strings, numbers, dates by style, a boolean, a formula's text, cells
// left out (B2, row 3) and written empty.
const QString Worksheet = uR"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="C2"><v>23</v></c><c r="D2" s="1"><v>26420</v></c>
<c r="E2" s="2"><v>45000.75</v></c><c r="F2" s="3"><v>2.5</v></c><c r="G2" t="b"><v>1</v></c>
<c r="H2" t="inlineStr"><is><t>Вписано</t></is></c><c r="I2" t="str"><f>A1</f><v>Формула</v></c>
<c r="J2"/></row>
<row r="4"><c r="B4" t="inlineStr"><is><t></t></is></c><c r="C4"><v>-1.25E2</v></c></row>
</sheetData></worksheet>)"_s;

} // namespace

void TestSheetReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sheet.name = u"Преподаватели"_s;
    m_sheet.columns = {{u"ФИО"_s},
                       {u"Код"_s, 10, Kind::Integer},
                       {u"Ставка"_s, 10, Kind::Number},
                       {u"Дата рождения"_s, 10, Kind::Date},
                       {u"Штатный"_s, 10, Kind::Boolean}};
    // The first text holds a separator, quotes and a line break, so CSV has to quote it. "0512"
    // would lose its zero if taken for a number. The third row is empty and the last one is a
    // value short of the columns.
    m_sheet.rows = {{u"Иванова; \"Анна\"\nПетровна"_s, 1, 0.25, QDate(1972, 5, 1), true},
                    {u" пробелы "_s, QVariant(), 1234567.125, QVariant(), false},
                    {},
                    {u"0512"_s, -7, QVariant(), QDate(1900, 1, 1)}};
}

void TestSheetReader::ourXlsx()
{
    QString error;
    QVERIFY2(XlsxWriter::write({m_sheet}, path(u"our.xlsx"_s), &error), qPrintable(error));
    SheetReader::Table table;
    QVERIFY2(SheetReader::readXlsx(path(u"our.xlsx"_s), &table, &error), qPrintable(error));
    QCOMPARE(table.name, u"Преподаватели"_s);
    // The titles come back as an ordinary first row. Integers return as doubles, the one number
    // type of a workbook, booleans as the words the writer puts in the cells, and the short last
    // row is not padded to five values.
    const QList<QVariantList> expected{
            {u"ФИО"_s, u"Код"_s, u"Ставка"_s, u"Дата рождения"_s, u"Штатный"_s},
            {u"Иванова; \"Анна\"\nПетровна"_s, 1.0, 0.25, QDate(1972, 5, 1), u"Да"_s},
            {u" пробелы "_s, QVariant(), 1234567.125, QVariant(), u"Нет"_s},
            {},
            {u"0512"_s, -7.0, QVariant(), QDate(1900, 1, 1)}};
    QCOMPARE(table.rows, expected);
}

void TestSheetReader::ourCsv()
{
    QString error;
    QVERIFY2(CsvWriter::write(m_sheet, path(u"our.csv"_s), &error), qPrintable(error));
    SheetReader::Table table;
    QVERIFY2(SheetReader::readCsv(path(u"our.csv"_s), &table, &error), qPrintable(error));
    // The format has no place for a sheet name, so the table takes the file's name without its
    // extension, not "Преподаватели".
    QCOMPARE(table.name, u"our"_s);
    // A CSV has texts only: the import parses them by the field they go to.
    const QList<QVariantList> expected{
            {u"ФИО"_s, u"Код"_s, u"Ставка"_s, u"Дата рождения"_s, u"Штатный"_s},
            {u"Иванова; \"Анна\"\nПетровна"_s, u"1"_s, u"0,25"_s, u"01.05.1972"_s, u"Да"_s},
            {u" пробелы "_s, QVariant(), u"1234567,125"_s, QVariant(), u"Нет"_s},
            {},
            {u"0512"_s, u"-7"_s, QVariant(), u"01.01.1900"_s}};
    QCOMPARE(table.rows, expected);
}

void TestSheetReader::handMadeXlsx()
{
    const QString file = path(u"hand.xlsx"_s);
    QVERIFY(writeZip(file,
                     {{u"xl/workbook.xml"_s, Workbook},
                      {u"xl/_rels/workbook.xml.rels"_s, Relations},
                      {u"xl/styles.xml"_s, Styles},
                      {u"xl/sharedStrings.xml"_s, Strings},
                      {u"xl/worksheets/first.xml"_s, Worksheet}}));
    SheetReader::Table table;
    QString error;
    QVERIFY2(SheetReader::readXlsx(file, &table, &error), qPrintable(error));
    QCOMPARE(table.name, u"Группы"_s);
    // The sheet has three row elements, but the last says r="4": the row left out counts, as an
    // empty list, so that positions in the table match row numbers in the workbook.
    QCOMPARE(table.rows.size(), 4);
    QCOMPARE(table.rows.at(0), (QVariantList{u"Название"_s, QVariant(), u"Кол-во"_s}));
    // Day 26420 is 1 May 1972, as day 25569 is 1 January 1970 and 851 days follow. In 45000.75 the
    // fraction is a time of day and is dropped. F2 stays 2.5 because the "д" in its format is
    // quoted text. The empty J2 at the end adds no value, so the row has nine.
    QCOMPARE(table.rows.at(1),
             (QVariantList{u"ПИ-11 "_s, QVariant(), 23.0, QDate(1972, 5, 1), QDate(2023, 3, 15),
                           2.5, true, u"Вписано"_s, u"Формула"_s}));
    QCOMPARE(table.rows.at(2), QVariantList());
    // A4 is left out and B4 holds an empty inline string; both read as an invalid QVariant.
    QCOMPARE(table.rows.at(3), (QVariantList{QVariant(), QVariant(), -125.0}));
}

void TestSheetReader::libreOfficeXlsx()
{
    // LibreOffice's workbook of a CSV in a Russian locale: shared strings, a date in a date
    // style, a number with a decimal comma, a gap.
    const QString csv = path(u"office.csv"_s);
    // The second data row ends in two empty fields and the third begins with one, so the result
    // shows a gap dropped at the end of a row but kept at its start.
    writeBytes(csv, u"Название;Кол-во;Дата\nПИ-11;23;01.05.1972\nПМ-21;;\n;2,5;\n"_s.toUtf8());
    QProcess office;
    office.setWorkingDirectory(m_dir.path());
    office.start(u"soffice"_s,
                 {u"-env:UserInstallation=file://"_s + path(u"profile"_s), u"--headless"_s,
                  u"--infilter=CSV:59,34,76,1,,1049"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s,
                  m_dir.path(), csv});
    // The limit is generous because the first start has to create the profile. If soffice cannot
    // be started the wait returns false and the test fails here.
    QVERIFY(office.waitForFinished(120000));
    QCOMPARE(office.exitCode(), 0);
    SheetReader::Table table;
    QString error;
    QVERIFY2(SheetReader::readXlsx(path(u"office.xlsx"_s), &table, &error), qPrintable(error));
    const QList<QVariantList> expected{{u"Название"_s, u"Кол-во"_s, u"Дата"_s},
                                       {u"ПИ-11"_s, 23.0, QDate(1972, 5, 1)},
                                       {u"ПМ-21"_s},
                                       {QVariant(), 2.5}};
    QCOMPARE(table.rows, expected);
}

void TestSheetReader::csvDialect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QVariantList>>("rows");
    // The literal is split after the byte order mark because a hex escape takes as many hex digits
    // as follow: "\xBFa" would be read as one escape.
    QTest::newRow("bom, crlf") << "\xEF\xBB\xBF"
                                  "a;b\r\n1;2\r\n"_ba
                               << QList<QVariantList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    // The last line counts as a row without a break, and in the case above the final break does
    // not add an empty row.
    QTest::newRow("no bom, lf, no last break")
            << "a;b\n1;2"_ba << QList<QVariantList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    // Inside quotes a separator is text, a doubled quote is one quote, and a line break is kept as
    // the two characters CR LF.
    QTest::newRow("quoted separator, quotes and breaks")
            << "\"x;y\";\"say \"\"hi\"\"\";\"two\r\nlines\"\r\n"_ba
            << QList<QVariantList>{{u"x;y"_s, u"say \"hi\""_s, u"two\r\nlines"_s}};
    // Empty fields are dropped from the end of a row, so ";;c;;" gives three values and ";" gives
    // none. Empty rows stay between others but go at the end: the blank line after "d" leaves no
    // row.
    QTest::newRow("empty fields and rows")
            << ";;c;;\r\n\r\n;\r\nd\r\n\r\n"_ba
            << QList<QVariantList>{{QVariant(), QVariant(), u"c"_s}, {}, {}, {u"d"_s}};
    QTest::newRow("cyrillic") << "Группа;Студ.\nПИ-11;23\n"_ba
                              << QList<QVariantList>{{u"Группа"_s, u"Студ."_s},
                                                     {u"ПИ-11"_s, u"23"_s}};
}

void TestSheetReader::csvDialect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QVariantList>, rows);
    QCOMPARE(SheetReader::csvTable(bytes).rows, rows);
}

void TestSheetReader::damagedXlsx_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The name picks the damage made in damagedXlsx and must match a branch there; a name without
    // a branch falls to the last one, as nostring.xlsx does. The reason is a part of the message
    // expected.
    QTest::newRow("truncated") << u"truncated.xlsx"_s << u"не архив zip"_s;
    QTest::newRow("not a zip") << u"text.xlsx"_s << u"не архив zip"_s;
    QTest::newRow("no workbook") << u"noworkbook.xlsx"_s << u"нет книги"_s;
    QTest::newRow("no sheet part") << u"nosheet.xlsx"_s << u"нет листа «Группы»"_s;
    QTest::newRow("no sheet at all") << u"nosheets.xlsx"_s << u"нет ни одного листа"_s;
    QTest::newRow("damaged part") << u"crc.xlsx"_s << u"повреждена"_s;
    QTest::newRow("not xml") << u"notxml.xlsx"_s << u"не XML"_s;
    QTest::newRow("missing string") << u"nostring.xlsx"_s << u"строку, которой нет"_s;
}

void TestSheetReader::damagedXlsx()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QString error;
    // ourXlsx has written this file when the whole suite runs; it is missing when this test is run
    // by itself.
    if (!QFile::exists(path(u"our.xlsx"_s)))
        QVERIFY(XlsxWriter::write({m_sheet}, path(u"our.xlsx"_s), &error));
    const QByteArray whole = fileBytes(path(u"our.xlsx"_s));
    const QString file = path(name);
    if (name == u"truncated.xlsx") {
        // A zip keeps its directory at the end, so the first half still begins like an archive but
        // cannot be opened as one.
        writeBytes(file, whole.left(whole.size() / 2));
    } else if (name == u"text.xlsx") {
        writeBytes(file, "Название;Кол-во\r\n"_ba);
    } else if (name == u"noworkbook.xlsx") {
        QVERIFY(writeZip(file, {{u"[Content_Types].xml"_s, u"<Types/>"_s}}));
    } else if (name == u"nosheet.xlsx") {
        QVERIFY(writeZip(
                file,
                {{u"xl/workbook.xml"_s, Workbook}, {u"xl/_rels/workbook.xml.rels"_s, Relations}}));
    } else if (name == u"nosheets.xlsx") {
        QVERIFY(writeZip(file, {{u"xl/workbook.xml"_s, u"<workbook><sheets/></workbook>"_s}}));
    } else if (name == u"crc.xlsx") {
        // One byte of the sheet's compressed data changed: zlib or the CRC finds it.
        QVERIFY(writeZip(file,
                         {{u"xl/workbook.xml"_s, Workbook},
                          {u"xl/_rels/workbook.xml.rels"_s, Relations},
                          {u"xl/worksheets/first.xml"_s, Worksheet}}));
        QByteArray bytes = fileBytes(file);
        // The first match is the name in the part's own header, since the archive's directory
        // comes after the parts. The name is 23 bytes long, and 20 more lead into the compressed
        // data.
        const qsizetype at = bytes.indexOf("xl/worksheets/first.xml") + 23 + 20;
        // XOR with a constant other than zero changes the byte whatever it was.
        bytes[at] = char(bytes.at(at) ^ 0x55);
        writeBytes(file, bytes);
    } else if (name == u"notxml.xlsx") {
        QVERIFY(writeZip(file,
                         {{u"xl/workbook.xml"_s, Workbook},
                          {u"xl/_rels/workbook.xml.rels"_s, Relations},
                          {u"xl/worksheets/first.xml"_s, u"<worksheet><sheetData><row>"_s}}));
    } else {
        // The cell asks for shared string 3 in an archive that has no part of shared strings.
        QVERIFY(writeZip(file,
                         {{u"xl/workbook.xml"_s, Workbook},
                          {u"xl/_rels/workbook.xml.rels"_s, Relations},
                          {u"xl/worksheets/first.xml"_s,
                           u"<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                           "t=\"s\"><v>3</v></c></row></sheetData></worksheet>"_s}}));
    }
    SheetReader::Table table;
    // A row put in beforehand shows that a failed read empties the table rather than leaving old
    // contents.
    table.rows = {{1}};
    QVERIFY(!SheetReader::readXlsx(file, &table, &error));
    QVERIFY(table.rows.isEmpty());
    QVERIFY2(error.startsWith(u"Файл «%1» поврежден или не является книгой Excel (XLSX): "_s.arg(
                     QDir::toNativeSeparators(file))),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestSheetReader::refusedCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // In UTF-8 the byte CF must be followed by one from 80 to BF; C8 is not, so the text cannot be
    // decoded.
    QTest::newRow("windows-1251") << "\xcf\xc8-11;23\r\n"_ba << u"текст не в кодировке UTF-8"_s;
    QTest::newRow("a workbook") << "PK\x03\x04rest"_ba << u"это архив zip"_s;
    // The length is given because a constructor without it would stop at the zero byte and see
    // just "a".
    QTest::newRow("binary") << QByteArray("a\0b", 3) << u"в нем есть нулевые байты"_s;
}

void TestSheetReader::refusedCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path(u"refused.csv"_s);
    writeBytes(file, bytes);
    SheetReader::Table table;
    QString error;
    QVERIFY(!SheetReader::readCsv(file, &table, &error));
    QVERIFY2(error.contains(u"не является таблицей CSV: "_s + reason), qPrintable(error));
    // A file that is not there gets a message about opening it, not one about its contents.
    QVERIFY(!SheetReader::readCsv(path(u"missing.csv"_s), &table, &error));
    QVERIFY2(error.startsWith(u"Не удалось открыть файл"_s), qPrintable(error));
}

void TestSheetReader::cellNames()
{
    // Row and column count from 0, row first. Letters have no zero digit: 26 single letters take
    // columns 0 to 25, the 676 pairs take 26 to 701, and 702 starts the triples.
    QCOMPARE(SheetReader::cellName(0, 0), u"A1"_s);
    QCOMPARE(SheetReader::cellName(9, 25), u"Z10"_s);
    QCOMPARE(SheetReader::cellName(1, 26), u"AA2"_s);
    QCOMPARE(SheetReader::cellName(0, 701), u"ZZ1"_s);
    QCOMPARE(SheetReader::cellName(0, 702), u"AAA1"_s);
}

// Runs under QCoreApplication, so no display is needed. The class is declared in this .cpp, which
// is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheet_reader.moc"
