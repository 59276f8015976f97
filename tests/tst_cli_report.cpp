// orventa-cli report: each report written to PDF, RTF or XLSX from the database in the current
// directory or --database, every teacher's plan to a file of its own in a folder, read back; bad
// arguments and unknown ids refused with a message, a non-zero status and nothing written.

#include "CliRun.h"
#include "FileFaults.h"
#include "ReportReadBack.h"
#include "TestDatabase.h"
#include "XlsxReadBack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The environment of a user with this system locale and no platform set (the program picks one).
QProcessEnvironment userEnvironment(const QString &locale = u"ru_RU.UTF-8"_s)
{
    // Starting from the test's own environment keeps such things as PATH, which the child still
    // needs; only the variables that would decide the outcome are then removed or replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // LC_ALL outranks LANG and the separate LC_ variables, so setting it alone fixes the locale's
    // formats. LANGUAGE is a list of its own that the choice of a translation may consult besides
    // LC_ALL, so a developer's setting has to be removed or the messages compared below could come
    // out in another language.
    environment.remove(u"LANG"_s);
    environment.remove(u"LANGUAGE"_s);
    environment.insert(u"LC_ALL"_s, locale);
    return environment;
}

// Runs orventa-cli with a Russian system locale (or the one given) and no platform set.
CliResult runCli(const QStringList &arguments, const QString &workingDirectory,
                 const QString &locale = u"ru_RU.UTF-8"_s,
                 const std::function<void()> &childSetup = {})
{
    return runCliProgram(arguments, workingDirectory, userEnvironment(locale), childSetup);
}

// Gives a marker text instead of an empty array when the file cannot be opened, so that a missing
// or locked file fails a comparison with the expected bytes and shows up by name in the test's
// output.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Compares whole files by a digest, which keeps a failed QCOMPARE from printing an entire
// database. A file that cannot be opened gives an empty array, which differs from any real digest
// because SHA-256 always has 32 bytes.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Each data row works on a database of its own: Qt Test runs init() before and cleanup() after
// every row of a test. The _data functions run outside that pair, so they may not touch m_db. What
// a row needs from the database's folder has to be written as a placeholder and filled in by the
// test, as failures() does with <dir>. A teacher that a row refers to may likewise be inserted
// only by the test itself.
class TestCliReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void followsSystemLocale_data();
    void followsSystemLocale();
    void writesPdf_data();
    void writesPdf();
    void writesRtf();
    void everyIndividualPlanInOneFile();
    void everyIndividualPlanInAFolder_data();
    void everyIndividualPlanInAFolder();
    void writesXlsx_data();
    void writesXlsx();
    void namesOfWholeCharacters();
    void databaseOption();
    void badArguments_data();
    void badArguments();
    void failures_data();
    void failures();
    void unreadableValuesAreNotedAndReportWritten_data();
    void unreadableValuesAreNotedAndReportWritten();
    void allReadsOnlyThePlansRows();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void faultyDisk_data();
    void faultyDisk();
    void folderWithoutWritePermission();

private:
    // Null outside a running test: init() creates it and cleanup() releases it. Its folder serves
    // as the program's working directory in most tests, so relative output names land next to
    // DataBase.mdb.
    std::unique_ptr<TestDatabase> m_db;
};

void TestCliReport::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->fillReferenceData();
}

void TestCliReport::cleanup()
{
    // Qt Test calls this even when a failed QVERIFY or QCOMPARE has returned early from the test,
    // so a database changed by one row does not reach the next.
    m_db.reset();
}

void TestCliReport::followsSystemLocale_data()
{
    // The two expected texts go to two different reports: the first, a date, is looked for in the
    // teacher's card and the second, a number with a decimal fraction, in the individual plan.
    // Their order in the list therefore matters.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Russian") << u"ru_RU.UTF-8"_s << QStringList{u"30 января 1965 г."_s, u"316,4"_s};
    // The C locale stands for a system where no language was configured. The expected texts are
    // those of the Russian row, so the program has to fall back to Russian here instead of using
    // the C locale's decimal point.
    QTest::newRow("none configured: Russian")
            << u"C"_s << QStringList{u"30 января 1965 г."_s, u"316,4"_s};
    QTest::newRow("English") << u"en_US.UTF-8"_s << QStringList{u"January 30, 1965"_s, u"316.4"_s};
}

void TestCliReport::followsSystemLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    const QString card = QDir(m_db->dir()).filePath(u"card.pdf"_s);
    const QString plan = QDir(m_db->dir()).filePath(u"plan.pdf"_s);
    // Two runs are needed because the date is checked in the card of teacher 3 and the fractional
    // total in the plan of teacher 1. With en_US.UTF-8 the same total has to read 316.4 instead of
    // 316,4.
    CliResult r = runCli({u"report"_s, u"teacher-card"_s, u"--teacher"_s, u"3"_s, u"--pdf"_s, card},
                         m_db->dir(), locale);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    r = runCli({u"report"_s, u"individual-plan"_s, u"--teacher"_s, u"1"_s, u"--pdf"_s, plan},
               m_db->dir(), locale);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString cardText = readPdf(card).pages.join(u'\n');
    const QString planText = readPdf(plan).pages.join(u'\n');
    QVERIFY2(cardText.contains(expected.at(0)), qPrintable(cardText));
    QVERIFY2(planText.contains(expected.at(1)), qPrintable(planText));
}

void TestCliReport::writesPdf_data()
{
    // The arguments are put between "report" and "--pdf" with the file name. The page count is
    // checked twice, in the program's message and in the file read back, and the expected texts
    // may stand on any page.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("semester-plan")
            << QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s, u"--group"_s, u"1"_s} << 1
            << QStringList{
                       u"ИС-21"_s,       u"Информационные системы"_s, u"1 семестр"_s,
                       u"Базы данных"_s, u"Программирование"_s,       u"Петрова Анна Сергеевна"_s};
    // The option is joined to its value with an equals sign here, while the other rows pass them
    // as two arguments, so both spellings are exercised by a report that has to succeed.
    QTest::newRow("individual-plan") << QStringList{u"individual-plan"_s, u"--teacher=1"_s} << 1
                                     << QStringList{u"Индивидуальный план преподавателя кафедры"_s,
                                                    u"Всего часов"_s,
                                                    u"Иванов Иван Иванович Итог"_s,
                                                    u"316,4"_s,
                                                    u"0,35"_s,
                                                    u"Доцент"_s,
                                                    u"Директор НОРВИЛ"_s};
    QTest::newRow("teacher-card") << QStringList{u"teacher-card"_s, u"--teacher"_s, u"3"_s} << 1
                                  << QStringList{u"Карточка преподавателя"_s,
                                                 u"Сидоров Пётр Алексеевич"_s,
                                                 u"Кафедра экономики"_s, u"111-222-333-44"_s};
    QTest::newRow("teachers") << QStringList{u"teachers"_s} << 1
                              << QStringList{u"Список преподавателей"_s, u"Иванов Иван Иванович"_s,
                                             u"Петрова Анна Сергеевна"_s,
                                             u"Сидоров Пётр Алексеевич"_s};
    // The reference data holds no employments: the rows' total, no plan.
    QTest::newRow("distributed-load")
            << QStringList{u"distributed-load"_s, u"--teacher"_s, u"1"_s} << 1
            << QStringList{u"Индивидуальная распределенная нагрузка на 2026/2027"_s,
                           u"Иванов Иван Иванович, Доцент, Кандидат наук"_s, u"Итого без ставки"_s,
                           u"316,4"_s, u"Плановая нагрузка: ставка не"_s};
    // Teacher 5 is not in the reference data; writesPdf() inserts him before it runs the program.
    // With no rows he still gets a distributed load when asked for by code, unlike the individual
    // plan, which failures() expects to be refused for such a teacher.
    QTest::newRow("distributed-load without rows")
            << QStringList{u"distributed-load"_s, u"--teacher"_s, u"5"_s} << 1
            << QStringList{u"Абрамов Олег"_s, u"Итого за год"_s, u"Плановая нагрузка: ставка не"_s};
    // The page count stays at three although writesPdf() has added teacher 5, who has no rows:
    // with --all he is not given a page.
    QTest::newRow("distributed-load --all")
            << QStringList{u"distributed-load"_s, u"--all"_s} << 3
            << QStringList{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                           u"Сидоров Пётр Алексеевич"_s};
    QTest::newRow("department-load")
            << QStringList{u"department-load"_s, u"--department"_s, u"2"_s} << 1
            << QStringList{u"Распределение учебной нагрузки кафедры экономики на 2026/2027"_s,
                           u"Сидоров Пётр Алексеевич"_s, u"Итого по кафедре за год"_s,
                           u"Лекции, прочитанные докторами наук: 17 ч из 17 (100 %)"_s};
    // Without --department the report covers the departments one after another, here two of them
    // on two pages. The row above, with the code 2, gets a single page.
    QTest::newRow("department-load of every department")
            << QStringList{u"department-load"_s} << 2
            << QStringList{u"кафедры информационных систем и технологий"_s, u"кафедры экономики"_s};
}

// Each report from DataBase.mdb in the current directory, with the system's decimal separator.
void TestCliReport::writesPdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QStringList, expected);
    // A teacher without curriculum rows.
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (5, 'Абрамов Олег', 1)"_s);
    // The absolute path is also what the program has to print. The message shows it with the
    // platform's separators, hence the conversion before the comparison.
    const QString file = QDir(m_db->dir()).filePath(u"out.pdf"_s);
    const CliResult r = runCli(QStringList{u"report"_s} + arguments + QStringList{u"--pdf"_s, file},
                               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QDir::toNativeSeparators(file)));
    // The count the program announces and the count in the file are compared with the same number,
    // so a message that disagrees with the file written fails one of the two checks.
    QVERIFY(r.out.contains(u"страниц: %1"_s.arg(pages)));

    const PdfText pdf = readPdf(file);
    // The read-back error is checked before the pages, so that a broken file is reported with its
    // reason and not as a wrong page count.
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
    for (const QString &text : expected)
        QVERIFY2(pdf.pages.join(u'\n').contains(text), qPrintable(text));
}

void TestCliReport::writesRtf()
{
    const QString file = QDir(m_db->dir()).filePath(u"plan.rtf"_s);
    const CliResult r
            = runCli({u"report"_s, u"individual-plan"_s, u"--teacher"_s, u"1"_s, u"--rtf"_s, file},
                     m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The header, body and footer are looked at separately, because the text would also be found
    // if, say, the signature line had slipped from the footer into the body. One plan has to give
    // exactly one section.
    const RtfDocument rtf = parseRtf(in.readAll());
    QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
    QCOMPARE(rtf.sections.size(), 1);
    QVERIFY(rtf.sections.first().header.contains(
            u"Индивидуальный план преподавателя кафедры информационных систем"_s));
    QVERIFY(rtf.sections.first().body.contains(u"Иванов Иван Иванович Итог"_s));
    QVERIFY(rtf.sections.first().footer.contains(u"Преподаватель ____________"_s));
}

// --all: the plan of every teacher with rows, by name, each starting on a page of its own.
void TestCliReport::everyIndividualPlanInOneFile()
{
    // A teacher without rows gets no plan.
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (4, 'Абрамов Олег', 1)"_s);
    const QString file = QDir(m_db->dir()).filePath(u"all.pdf"_s);
    const CliResult r = runCli({u"report"_s, u"individual-plan"_s, u"--all"_s, u"--pdf"_s, file},
                               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const PdfText pdf = readPdf(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 3);
    const QStringList teachers = {u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                                  u"Сидоров Пётр Алексеевич"_s};
    // Runs parallel to the teachers above: page i has to hold teacher i and department i. The
    // first two share a department, and the third shows that the heading changes with the teacher.
    const QStringList departments
            = {u"кафедры информационных систем и технологий"_s,
               u"кафедры информационных систем и технологий"_s, u"кафедры экономики"_s};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(pdf.pages.at(i).contains(teachers.at(i)), qPrintable(pdf.pages.at(i)));
        QVERIFY(pdf.pages.at(i).contains(departments.at(i)));
    }
    QVERIFY(!pdf.pages.join(u'\n').contains(u"Абрамов"_s));
}

// --database names the file; the current directory then plays no part.
void TestCliReport::everyIndividualPlanInAFolder_data()
{
    QTest::addColumn<QString>("format"); // pdf or rtf
    QTest::addColumn<int>("fileSizeLimit"); // of the program's files; 0: none

    QTest::newRow("pdf") << u"pdf"_s << 0;
    QTest::newRow("rtf") << u"rtf"_s << 0;
    // 4096 bytes is less than the first teacher's PDF needs, so the run already fails on that
    // file. The second teacher's earlier file is then still waiting to be replaced, which lets the
    // test see that it was left alone.
    QTest::newRow("pdf, a file the disk cannot take") << u"pdf"_s << 4096;
}

// --all with a folder: a file per teacher with rows, named by the teacher as the preview names
// them, holding that teacher's plan; an earlier file of such a name replaced, other files left
// alone. A file that cannot be written is named, and the folder is left as it was.
void TestCliReport::everyIndividualPlanInAFolder()
{
    QFETCH(QString, format);
    QFETCH(int, fileSizeLimit);
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (4, 'Абрамов Олег', 1)"_s);
    // The test keeps the absolute path, while the program is given just "plans" and has to resolve
    // it against its working directory.
    const QDir folder(QDir(m_db->dir()).filePath(u"plans"_s));
    QVERIFY(QDir().mkdir(folder.path()));
    // The reports print the academic year as 2026/2027. A slash cannot stand in a file name, so
    // the file names carry 2026-2027.
    const QStringList names{u"Индивидуальный план — Иванов И. И., 2026-2027.%1"_s.arg(format),
                            u"Индивидуальный план — Петрова А. С., 2026-2027.%1"_s.arg(format),
                            u"Индивидуальный план — Сидоров П. А., 2026-2027.%1"_s.arg(format)};
    // Two files stand in the folder beforehand: one with the name of the second teacher's plan,
    // which a successful run has to replace, and one unrelated, which it has to keep. The same
    // content in both makes it easy to tell an untouched file from a replaced one.
    for (const QString &name : {names.at(1), u"notes.txt"_s}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // Taken after the two earlier files are in place. Hidden entries are listed too, so a
    // temporary file with a leading dot that a failed run left behind would show up as a
    // difference.
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QStringList arguments{u"report"_s, u"individual-plan"_s, u"--all"_s,
                                u"--%1-dir"_s.arg(format), u"plans"_s};
    // The limit is handed over as child setup, because it is meant for the program's process; the
    // test itself must stay free to read and write files. The value is captured by copy, so the
    // function does not depend on the local variable.
    const CliResult r = fileSizeLimit > 0
            ? runCli(arguments, m_db->dir(), u"ru_RU.UTF-8"_s,
                     [fileSizeLimit] { ChildSetup::limitFileSize(fileSizeLimit); })
            : runCli(arguments, m_db->dir());

    if (fileSizeLimit > 0) {
        QCOMPARE(r.status, 1);
        // Only the last line of standard error is compared, so anything printed before it does not
        // matter. The path in it is the one given on the command line, "plans/" and the name, not
        // the absolute one.
        QCOMPARE(r.err.trimmed().split(u'\n').last(),
                 u"orventa-cli report: не удалось записать файл «plans/%1»: файл больше "
                 "допустимого размера"_s.arg(names.first()));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        QCOMPARE(fileBytes(folder.filePath(names.at(1))), QByteArray("earlier"));
        // The checks below describe a finished run with three files, so the failing row has to
        // stop here.
        return;
    }
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // Just the beginning of the message is fixed, and more may follow it. The counts are three
    // files and three pages, since each plan fills one page; the folder is shown by its absolute
    // path.
    QVERIFY2(r.out.startsWith(
                     u"Отчеты записаны в папку %1, файлов: 3, страниц: 3"_s.arg(folder.path())),
             qPrintable(r.out));
    QStringList all = names;
    all << u"notes.txt"_s;
    // Sorting gives the order entryList() returns with QDir::Name, where notes.txt comes first
    // because Latin letters precede Cyrillic ones. The comparison also proves that no file was
    // made for the teacher without rows.
    all.sort();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), all);
    QCOMPARE(fileBytes(folder.filePath(u"notes.txt"_s)), QByteArray("earlier"));
    const QStringList teachers = {u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                                  u"Сидоров Пётр Алексеевич"_s};
    for (int i = 0; i < 3; ++i) {
        QString text;
        if (format == u"pdf") {
            const PdfText pdf = readPdf(folder.filePath(names.at(i)));
            QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
            QCOMPARE(pdf.pages.size(), 1);
            text = pdf.pages.first();
        } else {
            const RtfDocument rtf = parseRtf(fileBytes(folder.filePath(names.at(i))));
            QVERIFY2(rtf.error.isEmpty(), qPrintable(rtf.error));
            text = rtf.all();
        }
        // Compares in both directions: for the second file the results have to be false, true,
        // false. A file that held the right plan together with somebody else's would pass a plain
        // search for its own teacher but fails here.
        for (int k = 0; k < 3; ++k)
            QCOMPARE(text.contains(teachers.at(k)), k == i);
        QVERIFY(text.contains(u"Индивидуальный план преподавателя кафедры"_s));
    }
}

void TestCliReport::writesXlsx_data()
{
    QTest::addColumn<QStringList>("arguments"); // of the report, before --xlsx
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("cell"); // an address and the text it holds
    QTest::addColumn<QString>("text");

    // The cell is looked up in the first sheet only, so for a report with several sheets its text
    // belongs to the first teacher by name. The sheets have to match in name, number and order.
    QTest::newRow("semester plan")
            << QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s, u"--group"_s, u"1"_s}
            << QStringList{u"ИС-21, семестр 1"_s} << u"B5"_s << u"Базы данных"_s;
    QTest::newRow("every teacher's plan")
            << QStringList{u"individual-plan"_s, u"--all"_s}
            << QStringList{u"Иванов И. И."_s, u"Петрова А. С."_s, u"Сидоров П. А."_s} << u"P5"_s
            << u"Иванов Иван Иванович"_s;
    QTest::newRow("teachers list")
            << QStringList{u"teachers"_s} << QStringList{u"Список преподавателей"_s} << u"A3"_s
            << u"Иванов Иван Иванович"_s;
    QTest::newRow("teacher card") << QStringList{u"teacher-card"_s, u"--teacher"_s, u"3"_s}
                                  << QStringList{u"Сидоров П. А."_s} << u"B4"_s
                                  << u"Сидоров Пётр Алексеевич"_s;
    QTest::newRow("every teacher's distributed load")
            << QStringList{u"distributed-load"_s, u"--all"_s}
            << QStringList{u"Иванов И. И."_s, u"Петрова А. С."_s, u"Сидоров П. А."_s} << u"A7"_s
            << u"Базы данных"_s;
    QTest::newRow("department load")
            << QStringList{u"department-load"_s, u"--department"_s, u"2"_s}
            << QStringList{u"Кафедра экономики"_s} << u"A5"_s << u"Сидоров Пётр Алексеевич"_s;
}

// --xlsx: a workbook of the report, a sheet per plan, read back with openpyxl.
void TestCliReport::writesXlsx()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sheets);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    const QString file = QDir(m_db->dir()).filePath(u"report.xlsx"_s);
    // The output name is relative here, yet the message compared below holds the absolute path, so
    // the program has to resolve the name against its working directory before reporting it.
    const CliResult r = runCli(QStringList{u"report"_s} + arguments
                                       + QStringList{u"--xlsx"_s, u"report.xlsx"_s},
                               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The whole of standard output is compared, including the final line break. Any further line
    // would fail the test, and the sheet count comes from the number of names the row expects.
    QCOMPARE(r.out, u"Отчет записан в %1, листов: %2\n"_s.arg(file).arg(sheets.size()));
    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QStringList names;
    for (const QJsonValue &sheet : book.sheets)
        names << sheet.toObject().value(u"name"_s).toString();
    QCOMPARE(names, sheets);
    QCOMPARE(xlsxCell(book.sheet(0), cell).value(u"value"_s).toString(), text);
}

// Teachers' names with characters of two UTF-16 units and with combining accents: every plan
// gets its sheet and its file, named by whole characters.
void TestCliReport::namesOfWholeCharacters()
{
    // Each name is hard to shorten in its own way. The first given name starts with an emoji
    // stored as two UTF-16 units, the second with a letter followed by a separate combining breve,
    // the third with a small letter outside the basic plane that has a capital. Cutting after one
    // unit would leave half a character or lose the accent.
    m_db->exec(u"UPDATE Prepods SET FIO = 'Смайлов 😀Иван Петрович' WHERE ID_prepoda = 1;"
               "UPDATE Prepods SET FIO = 'Петрова и\u0306ва Сергеевна' WHERE ID_prepoda = 2;"
               "UPDATE Prepods SET FIO = 'Сидоров 𐐨ван' WHERE ID_prepoda = 3"_s);
    // The initials expected from those names. The emoji stays as it is because it has no capital,
    // the letter и becomes И and keeps its breve, and 𐐨 becomes 𐐀. The third teacher has no
    // patronymic and so gets one initial.
    const QStringList subjects{u"Смайлов 😀. П."_s, u"Петрова И\u0306. С."_s, u"Сидоров 𐐀."_s};

    const QString file = QDir(m_db->dir()).filePath(u"plans.xlsx"_s);
    CliResult r
            = runCli({u"report"_s, u"individual-plan"_s, u"--all"_s, u"--xlsx"_s, u"plans.xlsx"_s},
                     m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QStringList names;
    for (const QJsonValue &sheet : book.sheets)
        names << sheet.toObject().value(u"name"_s).toString();
    // Both lists are sorted before the comparison, so the test fixes which sheets exist but not
    // how the program orders such unusual names.
    names.sort();
    QStringList sheets = subjects;
    sheets.sort();
    QCOMPARE(names, sheets);

    const QDir folder(QDir(m_db->dir()).filePath(u"plans"_s));
    QVERIFY(QDir().mkdir(folder.path()));
    r = runCli({u"report"_s, u"individual-plan"_s, u"--all"_s, u"--pdf-dir"_s, u"plans"_s},
               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QStringList files;
    // The same shortened names have to appear in the file names, so the sheets of a workbook and
    // the files in a folder are checked against one list.
    for (const QString &subject : subjects)
        files << u"Индивидуальный план — %1, 2026-2027.pdf"_s.arg(subject);
    files.sort();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
}

void TestCliReport::databaseOption()
{
    // The program runs in an empty folder without a database, so a run that ignored --database
    // could not find the teachers.
    QTemporaryDir elsewhere;
    const QString file = QDir(elsewhere.path()).filePath(u"list.pdf"_s);
    const CliResult r
            = runCli({u"report"_s, u"teachers"_s, u"--database"_s, m_db->path(), u"--pdf"_s, file},
                     elsewhere.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // value(0) gives an empty text when the PDF has no pages or could not be read, so the check
    // fails normally instead of stopping the whole test program on an index out of range.
    QVERIFY(readPdf(file).pages.value(0).contains(u"Сидоров Пётр Алексеевич"_s));
    // Opening a database under its default name could create an empty file in the working
    // directory; none may appear when another path was given.
    QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(u"DataBase.mdb"_s)));
}

void TestCliReport::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Added to most rows so that the output is in order and the mistake named by the row is the
    // one left to complain about.
    const QStringList pdf{u"--pdf"_s, u"out.pdf"_s};
    QTest::newRow("no report") << QStringList{} << u"не указан отчет"_s;
    QTest::newRow("unknown report") << (QStringList{u"plan"_s} + pdf) << u"«plan»"_s;
    QTest::newRow("no output") << QStringList{u"teachers"_s}
                               << u"--pdf ФАЙЛ, --rtf ФАЙЛ или --xlsx ФАЙЛ"_s;
    QTest::newRow("two outputs") << (QStringList{u"teachers"_s, u"--rtf"_s, u"out.rtf"_s} + pdf)
                                 << u"один файл"_s;
    QTest::newRow("a workbook and a file")
            << (QStringList{u"teachers"_s, u"--xlsx"_s, u"out.xlsx"_s} + pdf) << u"один файл"_s;
    // The current folder exists, so the refusal has to come from the two options given together
    // and not from a missing folder.
    QTest::newRow("two folders") << QStringList{u"individual-plan"_s, u"--all"_s,
                                                u"--pdf-dir"_s,       u"."_s,
                                                u"--rtf-dir"_s,       u"."_s}
                                 << u"одну папку"_s;
    QTest::newRow("a folder for one report")
            << QStringList{u"teachers"_s, u"--pdf-dir"_s, u"."_s} << u"individual-plan --all"_s;
    QTest::newRow("a folder for one teacher's plan")
            << QStringList{u"individual-plan"_s, u"--teacher"_s, u"1"_s, u"--rtf-dir"_s, u"."_s}
            << u"individual-plan --all"_s;
    QTest::newRow("distributed load of no one")
            << (QStringList{u"distributed-load"_s} + pdf) << u"либо --teacher КОД, либо --all"_s;
    QTest::newRow("distributed load of one and all")
            << (QStringList{u"distributed-load"_s, u"--teacher"_s, u"1"_s, u"--all"_s} + pdf)
            << u"либо --teacher КОД, либо --all"_s;
    QTest::newRow("department not a number")
            << (QStringList{u"department-load"_s, u"--department"_s, u"ИС"_s} + pdf) << u"«ИС»"_s;
    QTest::newRow("department load of a teacher")
            << (QStringList{u"department-load"_s, u"--teacher"_s, u"1"_s} + pdf)
            << u"неизвестный параметр «--teacher»"_s;
    QTest::newRow("output without a name")
            << QStringList{u"teachers"_s, u"--pdf"_s} << u"после --pdf нужно значение"_s;
    // Differs from the row above: here a value is present but empty, while there the argument list
    // ends after the option. Each case has a message of its own.
    QTest::newRow("empty output name")
            << QStringList{u"teachers"_s, u"--pdf="_s} << u"пустое значение --pdf"_s;
    QTest::newRow("semester 0") << (QStringList{u"semester-plan"_s, u"--semester"_s, u"0"_s,
                                                u"--group"_s, u"1"_s}
                                    + pdf)
                                << u"целое положительное"_s;
    // Semesters run from 1 to 10, so 11 is the first number beyond the range. It is a valid
    // positive integer and gets the range message, whereas 0 in the row above is refused earlier
    // as not being a positive integer.
    QTest::newRow("semester 11") << (QStringList{u"semester-plan"_s, u"--semester"_s, u"11"_s,
                                                 u"--group"_s, u"1"_s}
                                     + pdf)
                                 << u"от 1 до 10"_s;
    QTest::newRow("group not a number")
            << (QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s, u"--group"_s, u"ИС-21"_s}
                + pdf)
            << u"«ИС-21»"_s;
    QTest::newRow("no group") << (QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s} + pdf)
                              << u"--group"_s;
    QTest::newRow("teacher and all")
            << (QStringList{u"individual-plan"_s, u"--teacher"_s, u"1"_s, u"--all"_s} + pdf)
            << u"либо --teacher КОД, либо --all"_s;
    QTest::newRow("neither teacher nor all")
            << (QStringList{u"individual-plan"_s} + pdf) << u"либо --teacher КОД, либо --all"_s;
    QTest::newRow("an option of another report")
            << (QStringList{u"teachers"_s, u"--semester"_s, u"1"_s} + pdf)
            << u"неизвестный параметр «--semester»"_s;
    QTest::newRow("twice") << (QStringList{u"teacher-card"_s, u"--teacher"_s, u"1"_s,
                                           u"--teacher"_s, u"2"_s}
                               + pdf)
                           << u"указан дважды"_s;
    QTest::newRow("a stray word") << (QStringList{u"teachers"_s, u"all"_s} + pdf)
                                  << u"лишний аргумент «all»"_s;
    // The output name is the default database's own name in the working directory. Besides the
    // message, the hash taken in badArguments() shows that the database was not overwritten.
    QTest::newRow("output onto the database")
            << QStringList{u"teachers"_s, u"--rtf"_s, u"DataBase.mdb"_s}
            << u"это файл базы данных"_s;
}

// Status 2, the message and the usage on standard error, nothing written, the database as it was.
void TestCliReport::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QByteArray before = fileHash(m_db->path());
    const CliResult r = runCli(QStringList{u"report"_s} + arguments, m_db->dir());
    // Status 2 stands for a command line that is wrong in itself. A well-formed request that
    // cannot be carried out ends with status 1, as failures() expects.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.err.contains(u"report semester-plan --semester N --group КОД"_s));
    QVERIFY(r.out.isEmpty());
    // The database has to be the only file listed, so the out.pdf that most rows ask for must not
    // have been created before the arguments were refused.
    QCOMPARE(QDir(m_db->dir()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
    QCOMPARE(fileHash(m_db->path()), before);
}

void TestCliReport::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown group")
            << QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s, u"--group"_s, u"99"_s}
            << u"группа с кодом 99 не найдена"_s;
    // Semester 5 lies within the permitted range and group 1 exists, so the arguments are accepted
    // and the refusal comes from the empty result of the query.
    QTest::newRow("no rows for the semester")
            << QStringList{u"semester-plan"_s, u"--semester"_s, u"5"_s, u"--group"_s, u"1"_s}
            << u"Данные соответствующие запросу не найдены"_s;
    QTest::newRow("unknown teacher") << QStringList{u"individual-plan"_s, u"--teacher"_s, u"42"_s}
                                     << u"преподаватель с кодом 42 не найден"_s;
    // Teacher 5 exists only because failures() inserts him. Together with the row above this
    // separates two cases: code 42 is unknown, while code 5 is known but has nothing to report.
    QTest::newRow("teacher without rows")
            << QStringList{u"individual-plan"_s, u"--teacher"_s, u"5"_s}
            << u"Данные соответствующие запросу не найдены"_s;
    QTest::newRow("unknown teacher's distributed load")
            << QStringList{u"distributed-load"_s, u"--teacher"_s, u"42"_s}
            << u"преподаватель с кодом 42 не найден"_s;
    QTest::newRow("unknown department")
            << QStringList{u"department-load"_s, u"--department"_s, u"42"_s}
            << u"кафедра с кодом 42 не найдена"_s;
    QTest::newRow("unknown teacher's card")
            << QStringList{u"teacher-card"_s, u"--teacher"_s, u"42"_s}
            << u"преподаватель с кодом 42 не найден"_s;
    QTest::newRow("missing database")
            << QStringList{u"teachers"_s, u"--database"_s, u"missing.mdb"_s} << u"missing.mdb"_s;
    // <dir> stands for the database's folder, whose path is not known while the rows are being
    // built; failures() replaces it before comparing.
    QTest::newRow("no folder for the output")
            << QStringList{u"teachers"_s, u"--pdf"_s, u"no/such/folder/out.pdf"_s}
            << u"не удалось записать «no/such/folder/out.pdf»: папка «<dir>/no/such/folder» не "
               "существует"_s;
    QTest::newRow("output is a folder")
            << QStringList{u"teachers"_s, u"--pdf"_s, u"."_s}
            << u"не удалось записать «.»: «<dir>» — это папка, а не файл"_s;
}

// Status 1 and the message; an earlier output file stays as it was, no other file appears.
void TestCliReport::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    m_db->exec(
            u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (5, 'Абрамов Олег', 1)"_s);
    const QString old = QDir(m_db->dir()).filePath(u"out.pdf"_s);
    {
        // The inner block closes the file, which flushes its contents, before the program is
        // started. Otherwise the text could still sit in the test's buffer.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier report");
    }
    const QByteArray before = fileHash(m_db->path());
    // Rows without an output of their own are pointed at the earlier file, so the failure happens
    // while there is something to lose. Rows that bring their own --pdf leave out.pdf out of it,
    // and it still has to stay unchanged.
    if (!arguments.contains(u"--pdf"_s))
        arguments << u"--pdf"_s << u"out.pdf"_s;
    // The canonical path has symbolic links resolved, which is the form the message is expected to
    // use. It matters where the temporary folder is reached through a link.
    message.replace(u"<dir>"_s, QDir(m_db->dir()).canonicalPath());
    const CliResult r = runCli(QStringList{u"report"_s} + arguments, m_db->dir());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(fileHash(old), QCryptographicHash::hash("earlier report", QCryptographicHash::Sha256));
    QCOMPARE(QDir(m_db->dir()).entryList(QDir::Files),
             (QStringList{u"DataBase.mdb"_s, u"out.pdf"_s}));
    QCOMPARE(fileHash(m_db->path()), before);
}

void TestCliReport::unreadableValuesAreNotedAndReportWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent"); // what the cells would show cut or mis-read

    // 705032704 is what remains of 5000000000 when it is cut to 32 bits: 5000000000 - 4294967296.
    // U+FFFD is the character a decoder puts in place of invalid UTF-8. Either one on a page would
    // mean that an unreadable value was altered and printed instead of being left empty.
    const QStringList cutOrReplaced{u"705032704"_s, u"\uFFFD"_s};
    QTest::newRow("semester-plan")
            << QStringList{u"semester-plan"_s, u"--semester"_s, u"1"_s, u"--group"_s, u"1"_s} << 1
            << QStringList{u"ИС-21"_s, u"Базы данных"_s, u"Программирование"_s,
                           u"Петрова Анна Сергеевна"_s}
            << cutOrReplaced;
    QTest::newRow("individual-plan")
            << QStringList{u"individual-plan"_s, u"--teacher"_s, u"1"_s} << 1
            << QStringList{u"Иванов Иван Иванович Итог"_s, u"Базы данных"_s} << cutOrReplaced;
    QTest::newRow("individual-plan --all")
            << QStringList{u"individual-plan"_s, u"--all"_s} << 3
            << QStringList{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                           u"Сидоров Пётр Алексеевич"_s}
            << cutOrReplaced;
    // The date is stored as day, month and year with dots. The year must not appear on the card in
    // any form, neither copied as text nor as part of a date guessed from it.
    QTest::newRow("teacher-card with a date in another form")
            << QStringList{u"teacher-card"_s, u"--teacher"_s, u"3"_s} << 1
            << QStringList{u"Сидоров Пётр Алексеевич"_s, u"Кафедра экономики"_s}
            << QStringList{u"1970"_s};
    QTest::newRow("teacher-card with an address in invalid UTF-8")
            << QStringList{u"teacher-card"_s, u"--teacher"_s, u"2"_s} << 1
            << QStringList{u"Петрова Анна Сергеевна"_s, u"44-55-66"_s} << cutOrReplaced;
    QTest::newRow("teachers") << QStringList{u"teachers"_s} << 1
                              << QStringList{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                                             u"Сидоров Пётр Алексеевич"_s}
                              << cutOrReplaced;
}

// Values another tool wrote that the program cannot read: every report is still written, with
// those cells empty, and a note on standard error names them once.
void TestCliReport::unreadableValuesAreNotedAndReportWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    // Five cells are spoiled, each in another way: a number too large for 32 bits, a word where a
    // number belongs, a fraction in a column of whole hours, a date in another form, and bytes
    // that are not UTF-8. In the last one C3 announces a two-byte character, but 28 cannot be its
    // second byte.
    m_db->exec(u"UPDATE Grups SET Kolvo_studs = 5000000000 WHERE ID_grupi = 1;"
               "UPDATE Uch_plan SET Kurs_rab = 'да' WHERE ID = 1;"
               "UPDATE Uch_plan SET Lekcii = 10.5 WHERE ID = 2;"
               "UPDATE Prepods SET Date_rojd = '06.05.1970' WHERE ID_prepoda = 3;"
               "UPDATE Prepods SET Dom_adress = CAST(X'C328' AS TEXT) WHERE ID_prepoda = 2"_s);
    const QString file = QDir(m_db->dir()).filePath(u"out.pdf"_s);
    const CliResult r = runCli(QStringList{u"report"_s} + arguments + QStringList{u"--pdf"_s, file},
                               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"страниц: %1"_s.arg(pages)), qPrintable(r.out));
    // The note has to appear once per run, even for --all, where three plans are prepared one
    // after another.
    QCOMPARE(r.err.count(u"не может прочитать"_s), 1);
    // The same five cells are expected for each data row, including reports that print none of
    // them. The fraction is shown with a decimal comma, in keeping with the Russian locale of the
    // run. The last text ends before any value, since those bytes cannot be shown as text.
    for (const QString &line :
         {u"Группы (Grups), столбец Kolvo_studs, запись с кодом 1: 5000000000"_s,
          u"Учебный план (Uch_plan), столбец Kurs_rab, запись с кодом 1: «да»"_s,
          u"Учебный план (Uch_plan), столбец Lekcii, запись с кодом 2: 10,5"_s,
          u"Преподаватели (Prepods), столбец Date_rojd, запись с кодом 3: «06.05.1970»"_s,
          u"Преподаватели (Prepods), столбец Dom_adress, запись с кодом 2"_s})
        QVERIFY2(r.err.contains(line), qPrintable(r.err));

    const PdfText pdf = readPdf(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
    const QString text = pdf.pages.join(u'\n');
    // On a failure the whole text of the PDF is printed after the missing part, so the cause can
    // be seen without opening the file.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + u"\n"_s + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part + u"\n"_s + text));
}

// --all reads the rows of one plan after another, never the whole curriculum at once: a row of
// no teacher is in no plan and never read, so its unreadable cell goes unmentioned, while one in
// a plan is named.
void TestCliReport::allReadsOnlyThePlansRows()
{
    // Row 2 belongs to a plan and serves as the control: its fraction has to be noted. Row 1000
    // has no teacher and holds a text in the same column. Without row 2, the absence of row 1000
    // from the note could also mean that no note was written.
    m_db->exec(u"UPDATE Uch_plan SET Lekcii = 10.5 WHERE ID = 2;"
               "INSERT INTO Uch_plan (ID, Semestr, ID_prepoda, Lekcii, ID_year)"
               " VALUES (1000, 1, NULL, 'x', 1)"_s);
    const QString file = QDir(m_db->dir()).filePath(u"out.pdf"_s);
    const CliResult r = runCli({u"report"_s, u"individual-plan"_s, u"--all"_s, u"--pdf"_s, file},
                               m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"страниц: 3"_s), qPrintable(r.out));
    QCOMPARE(r.err.count(u"не может прочитать"_s), 1);
    QVERIFY2(r.err.contains(u"Учебный план (Uch_plan), столбец Lekcii, запись с кодом 2: 10,5"_s),
             qPrintable(r.err));
    QVERIFY2(!r.err.contains(u"запись с кодом 1000"_s), qPrintable(r.err));
}

void TestCliReport::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("syncFails"); // else the last write fails
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("report");

    // Exceeding the size limit and a failing sync are different errors, and each has to reach the
    // user with its own reason; the rows pair them with the syncFails flag.
    const QString tooLarge = u"файл больше допустимого размера"_s;
    const QString ioError = u"ошибка ввода-вывода: диск неисправен или отключён"_s;
    const QStringList teachers{u"teachers"_s};
    // Every plan, written page by page as the plans are prepared.
    const QStringList all{u"individual-plan"_s, u"--all"_s};
    QTest::newRow("pdf, last write") << u"pdf"_s << false << tooLarge << teachers;
    QTest::newRow("rtf, last write") << u"rtf"_s << false << tooLarge << teachers;
    QTest::newRow("pdf, putting it on the disk") << u"pdf"_s << true << ioError << teachers;
    QTest::newRow("rtf, putting it on the disk") << u"rtf"_s << true << ioError << teachers;
    QTest::newRow("pdf, --all, last write") << u"pdf"_s << false << tooLarge << all;
    QTest::newRow("rtf, --all, last write") << u"rtf"_s << false << tooLarge << all;
    QTest::newRow("pdf, --all, putting it on the disk") << u"pdf"_s << true << ioError << all;
    QTest::newRow("rtf, --all, putting it on the disk") << u"rtf"_s << true << ioError << all;
}

// The last write of the output fails (the file may not grow past all but its last byte; a full
// disk fails the same write with ENOSPC), or putting the file on the disk does (fsync, failed by
// strace as a network share or a failing disk fails it): status 1 with the reason, the earlier
// file as it was, no other file.
void TestCliReport::failedWriteKeepsEarlierFile()
{
    QFETCH(QString, format);
    QFETCH(bool, syncFails);
    QFETCH(QString, reason);
    QFETCH(QStringList, report);
    const QString name = u"out."_s + format;
    const QString file = QDir(m_db->dir()).filePath(name);
    const QStringList arguments
            = QStringList{u"report"_s} + report + QStringList{u"--"_s + format, name};
    // This first run has to succeed. It shows that the arguments are good, so that the later
    // failure comes from the disturbance alone, and it yields the length of the finished file,
    // from which the limit is worked out.
    CliResult r = runCli(arguments, m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const qint64 size = QFileInfo(file).size();
    {
        // Opening for writing truncates the finished report, so the short text replaces it
        // completely. The block closes the file before the second run begins.
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report");
    }
    if (syncFails) {
        // The program has to be started through strace, so runCli() is not used here. The working
        // directory and environment are set to the same values by hand, otherwise the relative
        // output name and the Russian messages would not match.
        QProcess strace;
        strace.setWorkingDirectory(m_db->dir());
        strace.setProcessEnvironment(userEnvironment());
        // -f follows the program's threads and child processes, so a sync made from any of them is
        // caught. The trace goes to /dev/null because strace writes it to standard error by
        // default, where it would mix with the message being checked. The injection makes fsync
        // and fdatasync return EIO.
        strace.start(u"strace"_s,
                     QStringList{u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                                 u"trace=fsync,fdatasync"_s, u"-e"_s,
                                 u"inject=fsync,fdatasync:error=EIO"_s, cliProgram()}
                             + arguments);
        // Returns false as well when strace could not be started, so a machine without it fails
        // the test here instead of passing unnoticed.
        QVERIFY(strace.waitForFinished(60000));
        // strace ends the way the program it runs ended: with the same exit code, or by the same
        // signal. The exit code is therefore meaningful only after a normal exit.
        QCOMPARE(strace.exitStatus(), QProcess::NormalExit);
        r.status = strace.exitCode();
        r.out = QString::fromUtf8(strace.readAllStandardOutput());
        r.err = QString::fromUtf8(strace.readAllStandardError());
    } else {
        // For a report of 20000 bytes the limit is 19999: everything but the last byte fits, so
        // the failure comes at the very end of the work. This relies on the second run producing a
        // file no shorter than the first.
        r = runCli(arguments, m_db->dir(), u"ru_RU.UTF-8"_s,
                   [size] { ChildSetup::limitFileSize(size - 1); });
    }
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err.trimmed().split(u'\n').last(),
             u"orventa-cli report: не удалось записать «%1»: %2"_s.arg(name, reason));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(fileBytes(file), QByteArray("earlier report"));
    // Hidden files are included, so a partly written temporary file left beside the output would
    // be found whatever its name.
    QCOMPARE(QDir(m_db->dir()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"DataBase.mdb"_s, name}));
}

void TestCliReport::faultyDisk_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason"); // %1: the folder

    QTest::newRow("full disk") << false << u"на диске недостаточно места"_s;
    QTest::newRow("read-only disk")
            << true << u"папка «%1» на диске, доступном только для чтения"_s;
}

// The output on a small tmpfs that fills up, or one mounted read-only, in a mount namespace of
// the run's own: the reason in Russian, the earlier file as it was, nothing else on the disk.
void TestCliReport::faultyDisk()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    const QString disk = QDir(m_db->dir()).filePath(u"disk"_s);
    QVERIFY(QDir().mkdir(disk));
    QTemporaryDir outside;
    // The listing and the copy are written outside the small disk. It is mounted in a namespace
    // private to the run, so the test cannot look into it after the script has ended.
    const QString listing = QDir(outside.path()).filePath(u"listing"_s);
    const QString kept = QDir(outside.path()).filePath(u"kept"_s);
    // The first four arguments are shifted away, which leaves the program and its arguments in
    // "$@". The earlier report is written before the remount, as it could not be afterwards. With
    // 4 KiB pages the 8 KiB disk has two, and that report takes one, leaving too little for the
    // PDF. Setup failures exit with 90 to 92, so they are not mistaken for the program's status 1.
    // The status is saved at once, because ls and cp would overwrite $?.
    const ProcessResult r = runWithPrivateMounts(
            u"disk=$1; listing=$2; kept=$3; readonly=$4; shift 4\n"
            "mount -t tmpfs -o size=8k tmpfs \"$disk\" || exit 90\n"
            "printf 'earlier report' > \"$disk/out.pdf\" || exit 91\n"
            "if [ \"$readonly\" = 1 ]; then mount -o remount,ro \"$disk\" || exit 92; fi\n"
            "\"$@\"; status=$?\n"
            "ls -A \"$disk\" > \"$listing\"\n"
            "cp \"$disk/out.pdf\" \"$kept\"\n"
            "exit $status\n"_s,
            {disk, listing, kept, readOnly ? u"1"_s : u"0"_s, cliProgram(), u"report"_s,
             u"teachers"_s, u"--pdf"_s, u"disk/out.pdf"_s},
            m_db->dir(), userEnvironment());
    QCOMPARE(r.status, 1);
    // The output is named as it was given, relative to the working directory, while the reason for
    // the read-only disk names its folder by the absolute path.
    QCOMPARE(r.err.trimmed().split(u'\n').last(),
             u"orventa-cli report: не удалось записать «disk/out.pdf»: "_s + reason.arg(disk));
    QVERIFY(r.out.isEmpty());
    // ls -A lists names with a leading dot as well, so exactly one line means that no temporary
    // file stayed on the disk, even after it had filled up.
    QCOMPARE(fileBytes(listing), QByteArray("out.pdf\n"));
    QCOMPARE(fileBytes(kept), QByteArray("earlier report"));
}

// A folder the user may not write into is named in the message.
void TestCliReport::folderWithoutWritePermission()
{
    const QString locked = QDir(m_db->dir()).filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(locked));
    // Root writes anywhere: the program runs as nobody, who may read the database.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup;
    // For a folder the execute bit is the right to enter it. Another user needs it on the
    // database's folder to reach either the database or the locked folder inside.
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeOther | QFile::ExeGroup;
    QVERIFY(QFile::setPermissions(m_db->dir(), readable | enterable | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(m_db->path(), readable | QFile::WriteOwner));
    // The modes come to 0755 for the database's folder, 0644 for the database and 0555 here. As
    // the owner has no write bit either, the folder also refuses an ordinary user who runs the
    // test without being root.
    QVERIFY(QFile::setPermissions(locked, readable | enterable));
    const CliResult r = runCli({u"report"_s, u"teachers"_s, u"--pdf"_s, u"locked/out.pdf"_s},
                               m_db->dir(), u"ru_RU.UTF-8"_s, &ChildSetup::dropRoot);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err.trimmed().split(u'\n').last(),
             u"orventa-cli report: не удалось записать «locked/out.pdf»: нет прав на запись в "
             "папку «%1»"_s.arg(locked));
    QVERIFY(QDir(locked).isEmpty());
}

// The test creates only a core application and needs no display; the PDF, RTF and XLSX files are
// made in the program's own process. The moc file has to be included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
