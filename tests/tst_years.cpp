// Academic years: the schema version and the upgrade of older files, the years and their names,
// copying a year's plan into another, the load norms of each year; and the orventa-cli commands
// over them (upgrade, copy-year, report and export --year).

#include "CliRun.h"
#include "FileFaults.h"
#include "TestDatabase.h"

#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/Employments.h"
#include "department/LoadNorms.h"
#include "department/NextYearGroups.h"
#include "department/PlanQueries.h"
#include "department/SchemaUpgrade.h"
#include "reporting/ReportSet.h"
#include "reports/PreparedPage.h"
#include "reports/Report.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads the file as it lies on disk, so that a test can prove that not one byte changed. A file
// that cannot be opened gives an empty array, just as an empty file does.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every row of a table as text, by key, with each cell's storage class: what "kept" compares. A
// column of digits (integers before version 2, text after) is compared by its number.
QStringList rowsOf(SqliteDatabase &db, const TableDecl &table, int version)
{
    QStringList columns;
    for (const ColumnDecl &column : table.columns)
        if (column.digits > 0)
            columns.append(u"quote(CAST(\"%1\" AS INTEGER))"_s.arg(column.name));
        else if (column.since <= version)
            columns.append(u"quote(\"%1\") || ':' || typeof(\"%1\")"_s.arg(column.name));
    SqliteStatement query(db,
                          u"SELECT %1 FROM \"%2\" ORDER BY \"%3\""_s.arg(
                                  columns.join(u" || '|' || "_s), table.name, table.keyColumn()));
    QStringList rows;
    while (query.step())
        rows.append(query.text(0));
    return rows;
}

// The rows of every table a version had, in its columns of that version, by table name.
QHash<QString, QStringList> rowsOfVersion(const QString &path, int version)
{
    SqliteDatabase db;
    db.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
    QHash<QString, QStringList> all;
    for (const TableDecl &table : Schema::tables())
        if (table.since <= version)
            all.insert(table.name, rowsOf(db, table, version));
    return all;
}

// The curriculum of the file at path exported as CSV: its heading and 180 rows, each row in the
// columns of the older program's export expectedCsv, cell for cell; columns added since are not
// compared.
void comparePlanExport(const QString &path, const QString &expectedCsv)
{
    QTemporaryDir dir;
    CliResult r = runCliProgram(
            {u"export"_s, u"Uch_plan"_s, u"--csv"_s, u"plan.csv"_s, u"--database"_s, path},
            dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList expected
            = QString::fromUtf8(fileBytes(expectedCsv)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QStringList exported = QString::fromUtf8(fileBytes(dir.filePath(u"plan.csv"_s)))
                                         .split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(exported.size(), 181);
    QCOMPARE(exported.size(), expected.size());
    const qsizetype columns = expected.at(0).split(u';').size();
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(exported.at(i).split(u';').mid(0, columns), expected.at(i).split(u';'));
}

QString scalar(const QString &path, const QString &sql)
{
    SqliteDatabase db;
    db.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
    SqliteStatement query(db, sql);
    return query.step() ? query.text(0) : QString();
}

// A file of version 0 as the program wrote it before academic years: the seven tables of then,
// their indexes, no version stamp.
void writeVersionZeroFile(const QString &path, const QString &rowsSql)
{
    SqliteDatabase db;
    db.open(path, SqliteDatabase::OpenMode::Create);
    for (const TableDecl &table : Schema::tables()) {
        if (table.since > 0)
            continue;
        TableDecl old = table;
        old.columns.removeIf([](const ColumnDecl &c) { return c.since > 0; });
        for (ColumnDecl &column : old.columns)
            if (column.digits > 0)
                column.type = ColumnType::Integer;
        db.exec(Schema::createTableStatement(old));
    }
    db.exec(u"PRAGMA foreign_keys = OFF"_s);
    db.exec(rowsSql);
}

// The reference data of TestDatabase in the layout of version 0, plus a curriculum row whose
// group and teacher are gone.
const QString ReferenceRowsOfVersionZero
        = u"INSERT INTO Fakultets VALUES (1, 'ФИТ'), (2, 'Экономический');"
          "INSERT INTO Kafedri VALUES (1, 'Кафедра ИС', 1), (2, 'Кафедра экономики', 2);"
          "INSERT INTO Specials VALUES (1, 1, '09.03.02', 'Информационные системы'),"
          " (2, 3, '38.03.01', 'Экономика');"
          "INSERT INTO Grups VALUES (1, 'ИС-21', 25, 1), (2, 'ЭК-21', 18, 3);"
          "INSERT INTO Disciplins VALUES (1, 'Базы данных'), (2, 'Микроэкономика');"
          "INSERT INTO Prepods (ID_prepoda, FIO, Date_rojd, Seriya, ID_kafedri) VALUES"
          " (1, 'Иванов Иван Иванович', '1970-03-15', 4501, 1), (2, 'Петрова Анна', NULL, NULL, 2);"
          "INSERT INTO Uch_plan VALUES (1, 1, 1, 1, 1, 1, 36, 18, 18, 30, 'Экзамен', 1, 'Очная'),"
          " (2, 2, 2, 2, 2, 2, 10, 8, 0, 100, 'Зачет', 0, 'Заочная'),"
          " (7, 3, 1, 99, 1, 98, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
          " (9, 3, 1, 1, 1, 1, 'сорок', 0, 0, 0, 'Зачет', 0, 'Очная');"_s;

// Beside the fixture's groups (ИС-21, ИС-22, ПИ-21, ЭК-21): senior groups of ИС and one named off
// the rule; row 1 a stream of ИС-21, ПИ-21 and ИС-22; a row of the last course (semester 7) and
// one of the group off the rule, whose stream of ИС-21 and ИС-31 meets in ИС-31 next year.
const QString SeniorGroupsAndRows
        = u"INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) VALUES"
          " (5, 'ИС-31', 24, 1), (6, 'ИС-41', 15, 1), (7, 'Аспиранты', 3, 1);"
          "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
          " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year,"
          " Needs_review) VALUES (5, 7, 1, 6, 1, 1, 20, 0, 0, 0, 'Зачет', 0, 'Очная', 1, 0),"
          " (6, 3, 1, 7, 2, 1, 30, 0, 0, 0, 'Зачет', 0, 'Очная', 1, 0);"
          "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 3), (1, 2),"
          " (6, 7), (6, 1), (6, 5)"_s;

// The rows of a year by key: "semester group [stream groups] review", groups by name.
QStringList movedRows(Database &db, int year)
{
    const std::unique_ptr<Query> rows = db.prepare(
            u"SELECT u.ID, u.Semestr, g.Name_grupi, u.Needs_review FROM Uch_plan u"
            " LEFT JOIN Grups g ON g.ID_grupi = u.ID_grupi WHERE u.ID_year = :year ORDER BY u.ID"_s);
    rows->bind(u"year"_s, year);
    const std::unique_ptr<Query> stream = db.prepare(
            u"SELECT g.Name_grupi FROM Uch_plan_grups l JOIN Grups g ON g.ID_grupi = l.ID_grupi"
            " WHERE l.ID_plan = :row ORDER BY l.ID_link"_s);
    QStringList all;
    while (rows->step()) {
        QStringList groups;
        stream->bind(u"row"_s, rows->int64(0));
        while (stream->step())
            groups.append(stream->text(0));
        stream->reset();
        all.append(u"%1 %2 [%3] %4"_s.arg(rows->text(1), rows->text(2), groups.join(u','),
                                          rows->int64(3) ? u"проверить"_s : u"-"_s));
    }
    return all;
}

// The path is built from the source directory given at compile time, so it does not depend on
// where the test is started. The tests work on a copy of this file and must not write to it.
QString demoFixture()
{
    return QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/schema/version0-demo.mdb");
}

// Two curriculum rows of the fixture's year 1: the first two worked examples of the teaching load.
void fillTwoWorkedExamples(TestDatabase &db)
{
    db.fillReferenceData();
    // Rows 1 and 2 stay, with their keys, because the load tests look them up by ID.
    db.exec(u"DELETE FROM Uch_plan WHERE ID > 2"_s);
}

// The seven calculated values of the current curriculum row as the user sees them, separated by
// blanks. The order here must match the order of the "load" column in
// normChangesExactlyItsValues_data, since the two are compared as one string.
QString shownLoad(DataModule &module)
{
    const CurriculumTable &c = module.curriculum;
    QStringList values;
    for (const Field *field : {c.consultations, c.creditTests, c.examinations, c.coursework,
                               c.classroomTotal, c.total, c.staffRates})
        values.append(field->displayText());
    return values.join(u' ');
}

} // namespace

class TestYears : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The expected texts have a decimal comma, such as 143,3, and
    // displayText() would not give it under another default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void yearNames_data();
    void yearNames();
    void currentYear_data();
    void currentYear();

    void upgradeKeepsEveryRow_data();
    void upgradeKeepsEveryRow();
    void upgradedFileOpensOnItsYear();
    void backupHoldsRowsStillInTheWriteAheadLog();
    void backupNeverReplacesAnEarlierOne();
    void newerFileRefusedUntouched();
    void olderFileRefusedAtOpenUntouched();
    void failedUpgradeLeavesFileAsItWas_data();
    void failedUpgradeLeavesFileAsItWas();
    void failedBackupIsToldInRussian();
    void currentFileNotUpgraded();
    void upgradeOfEitherEngine();
    void passportDigitsKeptOnUpgrade();
    void versionOneUpgradeKeepsEveryDerivedValue();
    void versionThreeUpgradeKeepsEveryDerivedValue();

    void twoYearsGiveTwoIndependentPlans();
    void aPlanIsFoundThroughItsGroupOrTeacher_data();
    void aPlanIsFoundThroughItsGroupOrTeacher();
    void copiedYearPrintsTheSamePlans();
    void copyRefusedChangesNothing_data();
    void copyRefusedChangesNothing();
    void copyAddsToRowsOnPurpose();
    void copyCarriesStreamsAndEveryColumn();
    void copyMarksRowsWhoseGroupOrTeacherIsGone();
    void copyFailureRollsBack();
    void nextGroupName_data();
    void nextGroupName();
    void nextYearGroupsProposed();
    void copyMovesRowsOnIntoTheNextYear_data();
    void copyMovesRowsOnIntoTheNextYear();
    void copyMovingRowsOnIsOneTransaction();

    void parseNorm_data();
    void parseNorm();
    void defaultNormTextsAreTheOldConstants();
    void normChangesExactlyItsValues_data();
    void normChangesExactlyItsValues();
    void badNormRefusedChangesNothing();

    void cliUpgrade();
    void cliUpgradeOnAFullDisk_data();
    void cliUpgradeOnAFullDisk();
    void cliCopyYear();
    void cliCopyYearMovesRowsOn();
    void cliReportAndExportByYear();
};

void TestYears::yearNames_data()
{
    // The rows stand on both sides of the boundary: a year runs from 1 September to 31 August, so
    // 2026-08-31 is still 2025/2026 while 2026-09-01 is already 2026/2027. New Year's Day does not
    // start a new academic year.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    QTest::newRow("first day") << QDate(2026, 9, 1) << u"2026/2027"_s;
    QTest::newRow("last day") << QDate(2027, 8, 31) << u"2026/2027"_s;
    QTest::newRow("new year's day") << QDate(2027, 1, 1) << u"2026/2027"_s;
    QTest::newRow("day before") << QDate(2026, 8, 31) << u"2025/2026"_s;
}

// A day's year, and the names a year may have.
void TestYears::yearNames()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(AcademicYears::nameOf(day), name);
    // value() throws if the name just produced is not accepted back, so this line also checks that
    // nameOf and startOf agree.
    const int start = AcademicYears::startOf(name).value();
    QCOMPARE(AcademicYears::firstDayOf(start), QDate(start, 9, 1));
    // The day must lie in a half-open interval: for 2027-08-31 the start is 2026, and 2026-09-01
    // <= day < 2027-09-01. Neighbouring years therefore neither overlap nor leave a gap.
    QVERIFY(AcademicYears::firstDayOf(start) <= day);
    QVERIFY(day < AcademicYears::firstDayOf(start + 1));
    QVERIFY(AcademicYears::nameError(name).isEmpty());

    // One kind of mistake each: a second year that does not follow the first, a wrong separator, a
    // trailing blank, two-digit years, the years reversed, and nothing at all. Nothing is trimmed
    // or corrected.
    for (const QString &bad :
         {u"2026/2028"_s, u"2026-2027"_s, u"2026/2027 "_s, u"26/27"_s, u"2027/2026"_s, QString()}) {
        QVERIFY2(!AcademicYears::startOf(bad), qPrintable(bad));
        QVERIFY2(AcademicYears::nameError(bad).contains(u"не учебный год"_s), qPrintable(bad));
    }
    QCOMPARE(AcademicYears::next(u"2026/2027"_s), u"2027/2028"_s);
    // A name that is not a year has no next one, and the answer is an empty string rather than an
    // exception.
    QCOMPARE(AcademicYears::next(u"2026/2028"_s), QString());
}

// The stored years have a gap on purpose: 2026/2027 is missing. For 2026-10-01 the choice falls
// back to 2025/2026, the latest year already begun, and not to the nearer-looking 2027/2028. A day
// before all of them takes the earliest, and an empty list gives no year.
void TestYears::currentYear_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("current");
    const QStringList three{u"2024/2025"_s, u"2025/2026"_s, u"2027/2028"_s};
    QTest::newRow("its own year") << three << QDate(2025, 10, 1) << u"2025/2026"_s;
    QTest::newRow("its year missing: the latest begun")
            << three << QDate(2026, 10, 1) << u"2025/2026"_s;
    QTest::newRow("all in the future: the earliest")
            << three << QDate(2020, 1, 1) << u"2024/2025"_s;
    QTest::newRow("after all: the last") << three << QDate(2031, 1, 1) << u"2027/2028"_s;
    QTest::newRow("none") << QStringList() << QDate(2026, 1, 1) << QString();
}

void TestYears::currentYear()
{
    QFETCH(QStringList, stored);
    QFETCH(QDate, day);
    QFETCH(QString, current);
    QList<AcademicYear> years;
    // The keys run from 1, because size() is read before the element is added. The list is built
    // in order of the first day, as the test data gives it.
    for (const QString &name : std::as_const(stored))
        years.append({years.size() + 1, name,
                      AcademicYears::firstDayOf(AcademicYears::startOf(name).value())});
    const std::optional<AcademicYear> found = AcademicYears::current(years, day);
    // No year found is compared as an empty name, which is what the "none" row expects.
    QCOMPARE(found ? found->name : QString(), current);
}

void TestYears::upgradeKeepsEveryRow_data()
{
    QTest::addColumn<QString>("source"); // a fixture file, or empty for the reference rows
    QTest::addColumn<qint64>("curriculumRows");
    // The cast to qint64 is needed: Qt Test requires the type of a value to match the type
    // declared for its column, and a plain 180 is an int.
    QTest::newRow("demo data of version 0") << demoFixture() << qint64(180);
    QTest::newRow("reference rows, dangling and unreadable cells") << QString() << qint64(4);
}

// Every row of every table is kept, cell for cell in its storage class, and every curriculum row
// goes into the year of the upgrade date; the copy beside the file is the file as it was.
void TestYears::upgradeKeepsEveryRow()
{
    QFETCH(QString, source);
    QFETCH(qint64, curriculumRows);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    if (source.isEmpty())
        writeVersionZeroFile(path, ReferenceRowsOfVersionZero);
    else
        QVERIFY(QFile::copy(source, path));
    const QByteArray before = fileBytes(path);
    const QHash<QString, QStringList> rowsBefore = rowsOfVersion(path, 0);
    QCOMPARE(rowsBefore.value(u"Uch_plan"_s).size(), curriculumRows);
    QCOMPARE(SchemaUpgrade::fileVersion(path), 0);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(path, QDate(2026, 8, 31));
    QCOMPARE(result.fromVersion, 0);
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QCOMPARE(result.backupFile, dir.filePath(u"DataBase.mdb.bak-0"_s));
    QCOMPARE(result.yearName, u"2025/2026"_s);
    QCOMPARE(result.rowsMoved, curriculumRows);
    QCOMPARE(fileBytes(result.backupFile), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{u"DataBase.mdb"_s, u"DataBase.mdb.bak-0"_s}));

    QCOMPARE(SchemaUpgrade::fileVersion(path), SchemaVersion::Current);
    QCOMPARE(rowsOfVersion(path, 0), rowsBefore);
    QCOMPARE(scalar(path, u"SELECT Name_year || ' ' || First_day FROM AcademicYears"_s),
             u"2025/2026 2025-09-01"_s);
    QCOMPARE(scalar(path, u"SELECT COUNT(*) FROM AcademicYears"_s), u"1"_s);
    QCOMPARE(scalar(path,
                    u"SELECT COUNT(*) FROM Uch_plan u JOIN AcademicYears y ON y.ID_year = u.ID_year"
                    " WHERE Needs_review = 0"_s),
             QString::number(curriculumRows));
    QCOMPARE(scalar(path, u"SELECT COUNT(*) FROM LoadNorms"_s), u"0"_s); // the defaults
    QCOMPARE(scalar(path, u"PRAGMA integrity_check"_s), u"ok"_s);
    // The reference rows keep their dangling references as they were.
    const bool dangling = source.isEmpty();
    QCOMPARE(!scalar(path, u"PRAGMA foreign_key_check"_s).isEmpty(), dangling);
}

// The upgraded file opens as any file of this version, on its year, with all its rows.
void TestYears::upgradedFileOpensOnItsYear()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    // 21 December 2026 falls into 2026/2027, the year on which the module is then expected to open
    // without being told which one to take.
    SchemaUpgrade::upgradeFile(path, QDate(2026, 12, 21));
    DataModule module(path);
    QCOMPARE(module.yearName(), u"2026/2027"_s);
    QCOMPARE(module.curriculum.dataset->recordCount(), 180);
    // The year's name is also read through the field of the curriculum row, which proves that the
    // row itself is tied to the year, and not just the module's selection.
    QCOMPARE(module.curriculum.yearName->asString(), u"2026/2027"_s);
    QVERIFY(module.connection->unreadableCells().isEmpty());
}

// A file in WAL mode whose last committed changes are still in its -wal (another connection keeps
// it open, with no automatic checkpoint): the copy beside the file holds them, as does the file.
void TestYears::backupHoldsRowsStillInTheWriteAheadLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    writeVersionZeroFile(path, ReferenceRowsOfVersionZero);
    SqliteDatabase other;
    other.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
    {
        SqliteStatement mode(other, u"PRAGMA journal_mode = WAL"_s);
        QVERIFY(mode.step());
        QCOMPARE(mode.text(0), u"wal"_s);
    }
    other.exec(u"PRAGMA wal_autocheckpoint = 0"_s);
    other.exec(
            u"INSERT INTO Disciplins VALUES (3, 'Философия');"
            "INSERT INTO Uch_plan VALUES (10, 1, 1, 1, 3, 1, 36, 0, 0, 36, 'Экзамен', 0, 'Очная');"
            "UPDATE Prepods SET FIO = 'Петрова Анна Сергеевна' WHERE ID_prepoda = 2;"
            "DELETE FROM Uch_plan WHERE ID = 9"_s);
    const QHash<QString, QStringList> rowsBefore = rowsOfVersion(path, 0);
    QCOMPARE(rowsBefore.value(u"Disciplins"_s).size(), 3);
    QCOMPARE(rowsBefore.value(u"Uch_plan"_s).size(), 4);

    // The changes are in the -wal only: the file alone has none of them.
    QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);
    const QString fileAlone = dir.filePath(u"file-alone.mdb"_s);
    QVERIFY(QFile::copy(path, fileAlone));
    QCOMPARE(scalar(fileAlone, u"SELECT COUNT(*) FROM Disciplins"_s), u"2"_s);
    QCOMPARE(scalar(fileAlone, u"SELECT COUNT(*) FROM Uch_plan WHERE ID = 9"_s), u"1"_s);
    QCOMPARE(scalar(fileAlone, u"SELECT FIO FROM Prepods WHERE ID_prepoda = 2"_s),
             u"Петрова Анна"_s);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(path, QDate(2026, 8, 31));
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QCOMPARE(result.rowsMoved, 4);
    QCOMPARE(rowsOfVersion(result.backupFile, 0), rowsBefore);
    QCOMPARE(SchemaUpgrade::fileVersion(result.backupFile), 0);
    QCOMPARE(rowsOfVersion(path, 0), rowsBefore);
    other.close();
    QCOMPARE(rowsOfVersion(path, 0), rowsBefore);
    QCOMPARE(scalar(path, u"PRAGMA integrity_check"_s), u"ok"_s);
}

void TestYears::backupNeverReplacesAnEarlierOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    // Takes the name that the backup would normally get. The upgrade must then move on to .bak-0.2
    // and leave these bytes alone, because an earlier backup may be the only copy of older data.
    QFile earlier(path + u".bak-0"_s);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier copy");
    earlier.close();
    // No date is given, so the year depends on the day of the run; for that reason the test does
    // not look at the year.
    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(path);
    QCOMPARE(result.backupFile, path + u".bak-0.2"_s);
    QCOMPARE(fileBytes(path + u".bak-0"_s), QByteArray("an earlier copy"));
    QCOMPARE(fileBytes(result.backupFile), fileBytes(demoFixture()));
}

// A file of a version this program does not know yet: neither upgraded nor opened, not a byte
// changed, no copy made.
void TestYears::newerFileRefusedUntouched()
{
    TestDatabase db;
    // Only the stamp is changed; the tables are those of the current version. The refusal
    // therefore has to come from the version number and not from a missing table or column.
    db.exec(SchemaVersion::stampStatements(Database::Engine::Sqlite, SchemaVersion::Current + 1)
                    .first());
    const QByteArray before = fileBytes(db.path());
    try {
        SchemaUpgrade::upgradeFile(db.path());
        // Reached only when nothing was thrown, so silence counts as a failure. The same pattern
        // is used in the other tests of refusals that also look at the message.
        QFAIL("a newer file was upgraded");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"более новой версией программы"_s),
                 qPrintable(error.message()));
        QVERIFY(error.message().contains(u"не изменена"_s));
    }
    try {
        db.openModule();
        QFAIL("a newer file was opened");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"более новой версией программы"_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(fileBytes(db.path()), before);
    // A refused file must not get a backup either, so the directory holds the database alone.
    QCOMPARE(QDir(db.dir()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
}

// Opening a file of version 0 says how to upgrade it and does not touch it.
void TestYears::olderFileRefusedAtOpenUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    // Opening must be refused before anything is written: the bytes are compared after the failed
    // constructor, and the message has to name the command that does the upgrade.
    const QByteArray before = fileBytes(path);
    try {
        DataModule module(path);
        QFAIL("a file of version 0 was opened");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"прежней версией программы"_s),
                 qPrintable(error.message()));
        QVERIFY(error.message().contains(u"orventa-cli upgrade"_s));
    }
    QCOMPARE(fileBytes(path), before);
}

void TestYears::failedUpgradeLeavesFileAsItWas_data()
{
    QTest::addColumn<int>("failingStep"); // 0: a trigger of the file refuses the move of rows
    // How many steps an upgrade of version 0 has.
    QTemporaryDir dir;
    // The number of steps is found by running one upgrade on a throwaway copy and keeping the last
    // number passed to the callback. A step added to the upgrade is then covered without a change
    // here.
    const QString path = dir.filePath(u"count.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    int steps = 0;
    SchemaUpgrade::upgradeFile(path, QDate(2026, 12, 21), [&](int step) { steps = step; });
    // A lower bound, so that an upgrade that stopped reporting its steps would fail here instead
    // of quietly leaving almost nothing to test.
    QVERIFY(steps >= 8);
    QTest::newRow("trigger refuses") << 0;
    // One data row for each step: the upgrade is interrupted at 1, 2 and so on up to the last one,
    // where nearly all the work is already done and has to be undone.
    for (int step = 1; step <= steps; ++step)
        QTest::addRow("step %d of %d", step, steps) << step;
}

// Interrupted anywhere, the upgrade leaves the file byte for byte as it was, and no copy nor
// journal beside it.
void TestYears::failedUpgradeLeavesFileAsItWas()
{
    QFETCH(int, failingStep);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    // QFile::copy takes over the permissions of the source. If the fixture is read-only, so is its
    // copy, and the upgrade would fail for a reason that this test does not mean.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    if (failingStep == 0) {
        // The block ends the connection before the bytes are read below. The trigger is stored in
        // the file and so acts on the upgrade's own connection, which makes the database engine
        // itself report the failure midway.
        SqliteDatabase db;
        db.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
        db.exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON Uch_plan"
                " BEGIN SELECT RAISE(ABORT, 'изменять строки плана запрещено'); END"_s);
    }
    // Taken after the trigger was created, since the trigger is part of the state to which the
    // file must return.
    const QByteArray before = fileBytes(path);
    try {
        // The callback throws at the chosen step, which stands for a failure at that point. The
        // steps count from 1, so with 0 it does not throw and the trigger has to cause the
        // failure.
        SchemaUpgrade::upgradeFile(path, QDate(2026, 12, 21), [&](int step) {
            if (step == failingStep)
                throw DataError(u"сбой на шаге %1"_s.arg(step));
        });
        QFAIL("the upgrade did not fail");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"Файл не изменён"_s), qPrintable(error.message()));
        // The reason must survive in the message: the text of the trigger, or the text thrown by
        // the callback, has to reach the user together with the statement that the file is
        // unchanged.
        QVERIFY2(error.message().contains(failingStep == 0 ? u"запрещено"_s : u"сбой на шаге"_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
    // The file must still count as version 0, so that the upgrade can simply be tried again.
    QCOMPARE(SchemaUpgrade::fileVersion(path), 0);
}

// A backup that cannot be written stops the upgrade before it begins, told in the system's
// words in Russian: the file as it was, no copy left beside it.
void TestYears::failedBackupIsToldInRussian()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    const QByteArray before = fileBytes(path);
    QVERIFY(before.size() > 8192);
    QString message;
    {
        const FileSizeLimit limit(8192);
        try {
            SchemaUpgrade::upgradeFile(path, QDate(2026, 12, 21));
        } catch (const DataError &error) {
            message = error.message();
        }
    }
    QCOMPARE(message,
             u"Не удалось записать резервную копию «%1»: файл больше допустимого размера. Файл "
             "не изменён."_s.arg(QDir::toNativeSeparators(path + u".bak-0"_s)));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
    QCOMPARE(SchemaUpgrade::fileVersion(path), 0);
}

void TestYears::currentFileNotUpgraded()
{
    TestDatabase db;
    const QByteArray before = fileBytes(db.path());
    // A database already at the current version is a normal result and not an error: both versions
    // are equal, no backup is made, and describe() says that there is nothing to do.
    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(db.path());
    QCOMPARE(result.fromVersion, SchemaVersion::Current);
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QVERIFY(result.backupFile.isEmpty());
    QCOMPARE(fileBytes(db.path()), before);
    QCOMPARE(QDir(db.dir()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
    QVERIFY(SchemaUpgrade::describe(result).contains(u"обновлять нечего"_s));
}

// The rows of the seven tables of version 0, through the program's own statements.
QStringList versionZeroRowsOf(Database &db)
{
    // Goes through Database and Query rather than SQLite's own functions, so it works on either
    // engine. It compares texts and NULLs but, unlike rowsOf, not storage classes.
    QStringList rows;
    for (const TableDecl &table : Schema::tables()) {
        if (table.since > 0)
            continue;
        QStringList columns;
        for (const ColumnDecl &column : table.columns)
            if (column.since == 0)
                columns.append(column.name);
        const std::unique_ptr<Query> query = db.prepare(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(
                columns.join(u", "_s), table.name, table.keyColumn()));
        while (query->step()) {
            QStringList cells;
            // NULL is written as a word so that it differs from an empty text.
            for (int c = 0; c < columns.size(); ++c)
                cells.append(query->isNull(c) ? u"NULL"_s : query->text(c));
            // The table's name in front lets the caller pick out one table: filtering by
            // "Uch_plan: " gives the number of curriculum rows.
            rows.append(table.name + u": "_s + cells.join(u'|'));
        }
    }
    return rows;
}

// A database of version 0 of the engine under test (a file, or a database on the server as the
// server's init of before wrote it) upgrades with every row kept, in the year of the upgrade
// date, and opens on it; a second upgrade finds nothing to do.
void TestYears::upgradeOfEitherEngine()
{
    TestDatabase db;
    QTemporaryDir dir;
    DatabaseLocation location;
    std::unique_ptr<Database> check;
    if (db.isServer()) {
        db.fillReferenceData();
        db.backToServerVersionZero();
        location = db.location();
        check = db.openAnother();
    } else {
        const QString path = dir.filePath(u"DataBase.mdb"_s);
        writeVersionZeroFile(path, ReferenceRowsOfVersionZero);
        location = DatabaseLocation::file(path);
        auto file = std::make_unique<SqliteDatabase>();
        file->open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
        check = std::move(file);
    }
    QCOMPARE(SchemaUpgrade::version(location), 0);
    const QStringList before = versionZeroRowsOf(*check);
    QVERIFY(before.filter(u"Uch_plan: "_s).size() >= 4);
    try {
        DataModule refused(location);
        QFAIL("a database of version 0 was opened");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"прежней версией программы"_s),
                 qPrintable(error.message()));
    }

    // Interrupted midway, it leaves the database as it was.
    QVERIFY_THROWS_EXCEPTION(DataError,
                             SchemaUpgrade::upgrade(location, QDate(2027, 3, 1), [](int step) {
                                 if (step == 4)
                                     throw DataError(u"сбой"_s);
                             }));
    QCOMPARE(SchemaUpgrade::version(location), 0);
    QCOMPARE(versionZeroRowsOf(*check), before);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgrade(location, QDate(2027, 3, 1));
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QCOMPARE(result.yearName, u"2026/2027"_s);
    QCOMPARE(result.rowsMoved, qint64(before.filter(u"Uch_plan: "_s).size()));
    QCOMPARE(result.backupFile.isEmpty(), db.isServer());
    QCOMPARE(SchemaUpgrade::version(location), SchemaVersion::Current);
    QCOMPARE(versionZeroRowsOf(*check), before);

    DataModule module(location);
    QCOMPARE(module.yearName(), u"2026/2027"_s);
    QCOMPARE(module.curriculum.dataset->recordCount(), result.rowsMoved);
    QVERIFY(module.curriculum.dataset->locate(u"ID"_s, 1));
    QCOMPARE(module.curriculum.total->displayText(), u"143,3"_s);
    // The new year's plan works as any: copied into the next one.
    QCOMPARE(module.copyYear(u"2026/2027"_s, u"2027/2028"_s, false).copied, result.rowsMoved);
    QCOMPARE(SchemaUpgrade::upgrade(location).fromVersion, SchemaVersion::Current);
}

// A database of version 1 of the engine under test, its passports' series and numbers integers:
// the upgrade turns them into text, an integer of fewer digits than the usual width padded with
// zeros, any other kept as its digits; every other cell is kept, and the card shows the digits.
void TestYears::passportDigitsKeptOnUpgrade()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Prepods (ID_prepoda, FIO, ID_kafedri) VALUES (4, 'Орлов Олег', 1),"
            " (5, 'Носов Пётр', 1), (6, 'Белов Иван', 1)"_s);
    // Back to version 1: the two columns integers again, holding what a user typed then, and
    // nothing of the versions after it.
    db.exec(u"DROP TABLE \"Uch_plan_grups\"; DROP INDEX \"idx_Uch_plan_ID_stavki\""_s);
    for (const QString table : {u"Uch_plan"_s, u"LoadNorms"_s})
        for (const ColumnDecl &column : Schema::table(table)->columns)
            if (column.since > 2)
                db.exec(u"ALTER TABLE \"%1\" DROP COLUMN \"%2\""_s.arg(table, column.name));
    db.exec(u"DROP TABLE \"Stavki\""_s);
    if (db.isServer()) {
        db.exec(u"ALTER TABLE \"Prepods\" ALTER COLUMN \"Seriya\" TYPE integer USING"
                " \"Seriya\"::integer; ALTER TABLE \"Prepods\" ALTER COLUMN \"N_pasporta\""
                " TYPE integer USING \"N_pasporta\"::integer; UPDATE \"SchemaVersion\" SET"
                " \"version\" = 1"_s);
    } else {
        for (const QString column : {u"Seriya"_s, u"N_pasporta"_s})
            db.exec(u"ALTER TABLE Prepods DROP COLUMN %1; ALTER TABLE Prepods ADD COLUMN %1"
                    " INTEGER"_s.arg(column));
        db.exec(u"PRAGMA user_version = 1"_s);
    }
    db.exec(u"UPDATE Prepods SET Seriya = 4501, N_pasporta = 123456 WHERE ID_prepoda = 1;"
            "UPDATE Prepods SET Seriya = 512, N_pasporta = 12345 WHERE ID_prepoda = 2;"
            "UPDATE Prepods SET Seriya = 7, N_pasporta = 0 WHERE ID_prepoda = 3;"
            "UPDATE Prepods SET Seriya = 45012, N_pasporta = 1234567 WHERE ID_prepoda = 4;"
            "UPDATE Prepods SET Seriya = -3, N_pasporta = NULL WHERE ID_prepoda = 5"_s);
    const std::unique_ptr<Database> check = db.openAnother();
    const auto cells = [&check](const QString &columns) {
        QStringList rows;
        const std::unique_ptr<Query> query = check->prepare(
                u"SELECT %1 FROM \"Prepods\" ORDER BY \"ID_prepoda\""_s.arg(columns));
        while (query->step()) {
            QStringList row;
            for (int c = 0; c < query->columnCount(); ++c)
                row.append(query->isNull(c) ? u"NULL"_s : query->text(c));
            rows.append(row.join(u'|'));
        }
        return rows;
    };
    const QString others = u"\"ID_prepoda\", \"FIO\", \"Date_rojd\", \"Vidan\", \"GPS\", \"INN\","
                           " \"ID_kafedri\""_s;
    const QStringList othersBefore = cells(others);
    QCOMPARE(SchemaUpgrade::version(db.location()), 1);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgrade(db.location(), QDate(2027, 3, 1));
    QCOMPARE(result.fromVersion, 1);
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QCOMPARE(result.rowsMoved, 0); // the years were there already
    QVERIFY(SchemaUpgrade::describe(result).contains(u"паспортов хранятся с ведущими нулями"_s));
    QCOMPARE(cells(u"\"Seriya\", \"N_pasporta\""_s),
             (QStringList{u"4501|123456"_s, u"0512|012345"_s, u"0007|000000"_s, u"45012|1234567"_s,
                          u"-3|NULL"_s, u"NULL|NULL"_s}));
    QCOMPARE(cells(others), othersBefore);

    DataModule module(db.location());
    QVERIFY(module.teachers.dataset->locate(u"ID_prepoda"_s, 2));
    QCOMPARE(module.teachers.passportSeries->displayText(), u"0512"_s);
    QCOMPARE(module.teachers.passportNumber->displayText(), u"012345"_s);
    // The text column takes what is typed as it is.
    module.teachers.dataset->edit();
    module.teachers.passportSeries->setText(u"0044"_s);
    module.teachers.dataset->post();
    QCOMPARE(cells(u"\"Seriya\""_s).at(1), u"0044"_s);
}

// The demo of version 1, with its curriculum exported by the program of version 1: upgraded, it
// keeps every row of every table, every row gets its group as its stream, and the export gives
// every cell, the derived load included, as it was.
void TestYears::versionOneUpgradeKeepsEveryDerivedValue()
{
    const QString fixtures = QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/schema/");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(fixtures + u"version1-demo.mdb"_s, path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(SchemaUpgrade::fileVersion(path), 1);
    const QHash<QString, QStringList> before = rowsOfVersion(path, 1);
    QCOMPARE(before.value(u"Uch_plan"_s).size(), 180);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(path);
    QCOMPARE(result.fromVersion, 1);
    QCOMPARE(result.toVersion, SchemaVersion::Current);
    QCOMPARE(result.backupFile, dir.filePath(u"DataBase.mdb.bak-1"_s));
    QVERIFY(result.yearName.isEmpty());
    QVERIFY(!SchemaUpgrade::describe(result).contains(u"учебному году"_s));
    QCOMPARE(rowsOfVersion(path, 1), before);
    QCOMPARE(scalar(path,
                    u"SELECT COUNT(*) FROM Uch_plan u JOIN Uch_plan_grups l ON l.ID_plan = u.ID"
                    " AND l.ID_grupi = u.ID_grupi"_s),
             u"180"_s);
    QCOMPARE(scalar(path, u"SELECT COUNT(*) FROM Uch_plan_grups"_s), u"180"_s);
    QCOMPARE(scalar(path, u"PRAGMA integrity_check"_s), u"ok"_s);
    QCOMPARE(scalar(path, u"PRAGMA foreign_key_check"_s), QString());

    // The export of version 1's program, cell for cell, in its columns.
    comparePlanExport(path, fixtures + u"version1-demo-Uch_plan.csv"_s);
}

// The demo of version 3, with its curriculum exported by the program of version 3: upgraded, it
// keeps every row of every table, no teacher has an employment, every norm of a rate or margin is
// its default, and the export gives every cell, the derived load included, as it was.
void TestYears::versionThreeUpgradeKeepsEveryDerivedValue()
{
    const QString fixtures = QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/schema/");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(fixtures + u"version3-demo.mdb"_s, path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(SchemaUpgrade::fileVersion(path), 3);
    const QHash<QString, QStringList> before = rowsOfVersion(path, 3);
    QCOMPARE(before.value(u"Uch_plan"_s).size(), 180);
    QCOMPARE(before.value(u"Uch_plan_grups"_s).size(), 180);

    const SchemaUpgrade::Result result = SchemaUpgrade::upgradeFile(path);
    QCOMPARE(result.fromVersion, 3);
    QCOMPARE(result.toVersion, 4);
    QCOMPARE(result.backupFile, dir.filePath(u"DataBase.mdb.bak-3"_s));
    QCOMPARE(rowsOfVersion(path, 3), before);
    {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
        QCOMPARE(Norms::fromTexts(Norms::textsOf(db, 1)), LoadNorms{});
        for (const TeacherLoad &load : Workload::teacherLoads(db, 1)) {
            QVERIFY(load.employments.isEmpty());
            QCOMPARE(load.withoutEmployment, load.total);
            QCOMPARE(int(load.balance.status), int(LoadStatus::NoPlan));
        }
    }
    QCOMPARE(scalar(path, u"SELECT COUNT(*) FROM Stavki"_s), u"0"_s);
    QCOMPARE(scalar(path, u"SELECT COUNT(*) FROM Uch_plan WHERE ID_stavki IS NOT NULL"_s), u"0"_s);
    QCOMPARE(scalar(path, u"PRAGMA integrity_check"_s), u"ok"_s);
    QCOMPARE(scalar(path, u"PRAGMA foreign_key_check"_s), QString());

    comparePlanExport(path, fixtures + u"version3-demo-Uch_plan.csv"_s);
}

// After a copy each year has its own rows: changing, adding or deleting in one leaves the other.
void TestYears::twoYearsGiveTwoIndependentPlans()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    const AcademicYears::CopyResult copied
            = module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false);
    QCOMPARE(copied.copied, 4);
    QVERIFY(copied.createdTarget);

    // The pointer is taken once and used across the changes of year: setYear refills the same
    // dataset and does not replace it.
    Dataset *plan = module->curriculum.dataset;
    module->setYear(u"2027/2028"_s);
    QCOMPARE(plan->recordCount(), 4);
    QVERIFY(plan->locate(u"Lekcii"_s, 36));
    // The source rows have keys 1 to 4. A key above 4 shows that the copy is a row of its own and
    // that the edit below cannot reach the source.
    QVERIFY(plan->findField(u"ID"_s)->asInteger() > 4); // a new key
    plan->edit();
    module->curriculum.lectures->setAsInteger(40);
    plan->post();
    QVERIFY(plan->locate(u"Lekcii"_s, 17));
    plan->deleteRecord();
    // The year is not set by hand here. The query after the post proves that an added row goes
    // into the year on show, 2027/2028.
    plan->append();
    module->curriculum.semester->setAsInteger(3);
    plan->post();
    QCOMPARE(db.scalar(u"SELECT y.Name_year FROM Uch_plan u JOIN AcademicYears y"
                       " ON y.ID_year = u.ID_year WHERE u.Semestr = 3"_s),
             u"2027/2028"_s);

    module->setYear(u"2026/2027"_s);
    // The source must still have its four rows, with 36 lectures in row 1, although its copy was
    // set to 40 and another copy was deleted.
    QCOMPARE(plan->recordCount(), 4);
    QVERIFY(plan->locate(u"ID"_s, 1));
    QCOMPARE(module->curriculum.lectures->asInteger(), 36);
    QVERIFY(plan->locate(u"ID"_s, 4));
    module->setYear(u"2027/2028"_s);
    // Again 4: four copied rows, one deleted, one added. The two checks that follow make sure that
    // it is the changed plan, since the number alone would also fit an untouched one.
    QCOMPARE(plan->recordCount(), 4);
    QVERIFY(!plan->locate(u"Lekcii"_s, 36));
    QVERIFY(!plan->locate(u"Lekcii"_s, 17));
}

// Both origins of a file are tried because their indexes come about in different ways: a new file
// is created with them, an upgraded one has to get them or keep them.
void TestYears::aPlanIsFoundThroughItsGroupOrTeacher_data()
{
    QTest::addColumn<bool>("upgraded"); // a file of version 0 upgraded, else a new one
    QTest::addColumn<bool>("teacher"); // one teacher's rows, else a group's semester
    QTest::addColumn<QString>("index");
    QTest::newRow("new file, a teacher") << false << true << u"idx_Uch_plan_ID_prepoda"_s;
    QTest::newRow("new file, a group") << false << false << u"idx_Uch_plan_ID_grupi"_s;
    QTest::newRow("upgraded file, a teacher") << true << true << u"idx_Uch_plan_ID_prepoda"_s;
    QTest::newRow("upgraded file, a group") << true << false << u"idx_Uch_plan_ID_grupi"_s;
}

// Every row of a year passes the year's condition: a plan found through the year's index would
// read the whole year, and printing every teacher's plan would read it once a teacher. A file
// keeps no statistics that would steer SQLite away from it.
void TestYears::aPlanIsFoundThroughItsGroupOrTeacher()
{
    QFETCH(bool, upgraded);
    QFETCH(bool, teacher);
    QFETCH(QString, index);
    QTemporaryDir dir;
    // SQLite is asked for by name, since EXPLAIN QUERY PLAN and the wording of its answer belong
    // to that engine.
    TestDatabase db(Database::Engine::Sqlite);
    QString path = db.path();
    if (upgraded) {
        path = dir.filePath(u"DataBase.mdb"_s);
        QVERIFY(QFile::copy(demoFixture(), path));
        SchemaUpgrade::upgradeFile(path, QDate(2026, 12, 21));
    } else {
        db.fillReferenceData();
    }
    DataModule module(path);
    Dataset *plan = module.curriculum.dataset;
    if (teacher)
        PlanQueries::openTeacher(plan, 1);
    else
        PlanQueries::openGroupSemester(plan, 1, 1);
    // The plan is opened on real rows first, so that the statement examined below is the one the
    // program runs and finds something with.
    QVERIFY(plan->recordCount() > 0);

    SqliteDatabase raw;
    raw.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
    // The statement is taken from the dataset and not written again here, so a change to the
    // program's query is examined too. EXPLAIN QUERY PLAN does not run it, it only describes how
    // it would be run.
    SqliteStatement query(raw, u"EXPLAIN QUERY PLAN "_s + plan->sql().join(u' '));
    QStringList steps;
    // Column 3 holds the readable description of a step, such as a search "USING INDEX" with the
    // name of the index.
    while (query.step())
        steps.append(query.text(3));
    QVERIFY2(steps.join(u' ').contains(u"USING INDEX "_s + index), qPrintable(steps.join(u"; ")));
    // The right index being used somewhere is not enough: no step may go through the index of the
    // year.
    QVERIFY2(!steps.join(u' ').contains(u"idx_Uch_plan_ID_year"_s), qPrintable(steps.join(u"; ")));
}

// The plans of a copied year print as those of the source, but for the year in their titles.
void TestYears::copiedYearPrintsTheSamePlans()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false);
    const ReportSet reports(*module);

    // Prints the semester plan of group 1 and the individual plan of teacher 1 in the given year,
    // and returns both as text. The year is set first, because the plans are opened within the
    // year on show.
    const auto print = [&](const QString &year) {
        module->setYear(year);
        QStringList dumps;
        PlanQueries::openGroupSemester(module->curriculum.dataset, 1, 1);
        // The same report objects serve both years, so the pages of the earlier run are cleared
        // before new ones are prepared.
        reports.semesterPlan().clearPreparedPages();
        reports.semesterPlan().prepare();
        dumps << Reports::dumpPages(reports.semesterPlan().preparedPages());
        PlanQueries::openTeacher(module->curriculum.dataset, 1);
        // The individual plan needs the teachers' table on the same teacher as the rows; the
        // filter of the curriculum does not move it.
        module->teachers.dataset->locate(u"ID_prepoda"_s, 1);
        reports.individualPlan().clearPreparedPages();
        reports.individualPlan().prepare();
        dumps << Reports::dumpPages(reports.individualPlan().preparedPages());
        return dumps;
    };
    const QStringList source = print(u"2026/2027"_s);
    const QStringList copy = print(u"2027/2028"_s);
    QVERIFY(source.at(0).contains(u"\"1 семестр на 2026/2027 учебный год\""_s));
    QVERIFY(source.at(1).contains(u"технологий на 2026/2027 учебный год\""_s));
    QVERIFY(source.at(1).contains(u"\"143,3\""_s));
    // Only the whole phrase of the title is replaced. If the year, or a changed number, appeared
    // anywhere else in the copy, the comparison below would show it.
    QStringList expected = source;
    for (QString &dump : expected)
        dump.replace(u"на 2026/2027 учебный год"_s, u"на 2027/2028 учебный год"_s);
    // Comparing line by line makes a failure name the first line that differs. The loop ends with
    // the shorter text, so the number of lines has to be compared after it.
    for (int i = 0; i < 2; ++i) {
        const QStringList got = copy.at(i).split(u'\n'), want = expected.at(i).split(u'\n');
        for (qsizetype line = 0; line < std::min(got.size(), want.size()); ++line)
            QCOMPARE(got.at(line), want.at(line));
        QCOMPARE(got.size(), want.size());
    }
}

// Each row pairs a reason for refusal with its own message. The number in brackets, 1, is the
// single row that the test puts into 2025/2026.
void TestYears::copyRefusedChangesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("target has rows") << u"2026/2027"_s << u"2025/2026"_s
                                     << u"В учебном году 2025/2026 уже есть строки учебного "
                                        "плана (1). План не скопирован."_s;
    QTest::newRow("source not stored")
            << u"2020/2021"_s << u"2027/2028"_s << u"Учебного года 2020/2021 нет в базе."_s;
    QTest::newRow("source without rows") << u"2024/2025"_s << u"2027/2028"_s
                                         << u"В учебном году 2024/2025 нет строк учебного плана"_s;
    QTest::newRow("the same year") << u"2026/2027"_s << u"2026/2027"_s
                                   << u"План нельзя скопировать в тот же учебный год 2026/2027."_s;
    QTest::newRow("not a year's name")
            << u"2026/2027"_s << u"2027"_s << u"«2027» — не учебный год"_s;
}

void TestYears::copyRefusedChangesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TestDatabase db;
    db.fillReferenceData();
    // Sets up the two stored years that the data needs: year 2 with one curriculum row, so it
    // counts as filled, and year 3 with none. The reference data itself is in year 1, 2026/2027.
    db.exec(u"INSERT INTO AcademicYears VALUES (2, '2025/2026', '2025-09-01'),"
            " (3, '2024/2025', '2024-09-01');"
            "INSERT INTO Uch_plan (Semestr, ID_year) VALUES (5, 2)"_s);
    const QByteArray before = fileBytes(db.path());
    auto module = db.openModule();
    try {
        module->copyYear(from, to, false);
        QFAIL("the copy was not refused");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // The module is closed before the bytes are read, so that its connection holds nothing back.
    // Equal bytes also prove that a refused copy did not leave a newly created target year behind.
    module.reset();
    QCOMPARE(fileBytes(db.path()), before);
}

void TestYears::copyAddsToRowsOnPurpose()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO AcademicYears VALUES (2, '2027/2028', '2027-09-01');"
            "INSERT INTO Uch_plan (Semestr, ID_year) VALUES (5, 2)"_s);
    auto module = db.openModule();
    // The last argument, true, permits a target that already has rows; with false the same call is
    // refused. The year exists beforehand, so createdTarget must be false.
    const AcademicYears::CopyResult result = module->copyYear(u"2026/2027"_s, u"2027/2028"_s, true);
    QCOMPARE(result.copied, 4);
    QCOMPARE(result.rowsBefore, 1);
    QVERIFY(!result.createdTarget);
    // One row that was there plus four copied make 5, and the source still has its 4: rows are
    // added to the target, not moved or replaced.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 2"_s), u"5"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 1"_s), u"4"_s);
    QVERIFY(AcademicYears::describe(result).contains(u"добавлены к 1 строкам"_s));
}

// A row of a stream of three groups keeps its groups, under the copy's key, and so its load for
// the stream; every stored column but the key, the year and the review mark is copied as stored.
void TestYears::copyCarriesStreamsAndEveryColumn()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 3), (1, 2),"
            " (2, 1), (3, 3);"
            "UPDATE Uch_plan SET Podgrupp = 2, Podgrupp_vsego = 3, Kurs_proekt = 1, Kontr_rab = 0,"
            " RGR = 1, VKR_studs = 4, GEK_studs = 5, Aspiranty = 1, Magistranty = 2,"
            " Uch_praktika = 6, Proizv_praktika = 7, Zachet_hand = '1,5' WHERE ID = 1;"
            "UPDATE Uch_plan SET Konsult_hand = '3,25', Ekzamen_hand = '' WHERE ID = 4"_s);
    auto module = db.openModule();
    QCOMPARE(module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false).copied, 4);

    // The links of each year's rows, by the rows' order in their year.
    const auto links = [&](int year) {
        return db.scalar(
                u"SELECT group_concat(Cell) FROM (SELECT u.Semestr || ':'"
                " || l.ID_grupi AS Cell FROM Uch_plan u JOIN Uch_plan_grups l"
                " ON l.ID_plan = u.ID WHERE u.ID_year = %1 ORDER BY u.ID, l.ID_link) t"_s.arg(
                        year));
    };
    QCOMPARE(links(1), u"1:1,1:3,1:2,1:1,2:3"_s);
    QCOMPARE(links(2), links(1));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups l JOIN Uch_plan u ON u.ID = l.ID_plan"
                       " WHERE u.ID_year = 2"_s),
             u"5"_s);

    QStringList columns;
    for (const ColumnDecl &column : Schema::table(u"Uch_plan"_s)->columns)
        if (column.type != ColumnType::AutoNumber && column.name != u"ID_year"
            && column.name != u"Needs_review")
            columns.append(u"COALESCE(CAST(\"%1\" AS VARCHAR(255)), '(null)')"_s.arg(column.name));
    const auto rows = [&](int year) {
        return db.scalar(u"SELECT group_concat(Cells) FROM (SELECT %1 AS Cells FROM Uch_plan"
                         " WHERE ID_year = %2 ORDER BY ID) t"_s.arg(columns.join(u" || '|' || "_s))
                                 .arg(year));
    };
    QVERIFY(rows(1).contains(u"|2|3|"_s));
    QCOMPARE(rows(2), rows(1));

    // The stream's three groups (75 students) give the copy the stream's consultations and exam.
    for (const QString &year : {u"2026/2027"_s, u"2027/2028"_s}) {
        module->setYear(year);
        QVERIFY(module->curriculum.dataset->locate(u"Lekcii"_s, 36));
        QCOMPARE(module->curriculum.streamGroups->displayText(), u"ИС-21, ИС-22, ПИ-21"_s);
        QCOMPARE(module->curriculum.streamStudents->displayText(), u"75"_s);
        QCOMPARE(module->curriculum.consultations->displayText(), u"11,4"_s);
        QCOMPARE(module->curriculum.examinations->displayText(), u"37,5"_s);
        QCOMPARE(module->curriculum.creditTests->displayText(), u"1,5"_s);
    }
}

// Rows whose group or teacher no longer exists are copied as they are, keys included, and marked;
// the others are copied unmarked, every stored value the same.
void TestYears::copyMarksRowsWhoseGroupOrTeacherIsGone()
{
    TestDatabase db;
    db.fillReferenceData();
    // The rules are switched off only to plant the broken references: row 2 gets a missing group,
    // row 3 a missing teacher. Row 4 gets no group at all, which is a different case and must not
    // be marked.
    db.exec(u"PRAGMA foreign_keys = OFF;"
            "UPDATE Uch_plan SET ID_grupi = 99 WHERE ID = 2;"
            "UPDATE Uch_plan SET ID_prepoda = 98 WHERE ID = 3;"
            "UPDATE Uch_plan SET ID_grupi = NULL WHERE ID = 4;"
            "PRAGMA foreign_keys = ON"_s);
    auto module = db.openModule();
    const AcademicYears::CopyResult result
            = module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false);
    QCOMPARE(result.copied, 4);
    QCOMPARE(result.marked.size(), 2);
    QCOMPARE(result.marked.at(0).sourceId, 2);
    QVERIFY(result.marked.at(0).groupMissing && !result.marked.at(0).teacherMissing);
    // The missing key itself is reported, because there is no name left to show for it.
    QCOMPARE(result.marked.at(0).group, QVariant(qint64(99)));
    QCOMPARE(result.marked.at(1).sourceId, 3);
    QVERIFY(!result.marked.at(1).groupMissing && result.marked.at(1).teacherMissing);
    QCOMPARE(result.marked.at(1).discipline, u"Базы данных"_s);

    // The key, the year and the mark are left out, as those are the columns in which a copy has to
    // differ from its source.
    const QString columns = u"Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii, Praktika,"
                            " Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch"_s;
    // Reads the rows of one year in order of their keys. quote(ID_grupi) is added so that an empty
    // group shows as NULL; the plain text alone might not tell it from an empty string.
    const auto rows = [&](int year) {
        const std::unique_ptr<Query> query = module->connection->database().prepare(
                u"SELECT %1, quote(ID_grupi) FROM Uch_plan WHERE ID_year = %2 ORDER BY ID"_s
                        .arg(columns)
                        .arg(year));
        QStringList all;
        while (query->step()) {
            QStringList cells;
            for (int c = 0; c < query->columnCount(); ++c)
                cells.append(query->text(c));
            all.append(cells.join(u'|'));
        }
        return all;
    };
    // Since both lists are ordered by key, this also checks that the copies were given their new
    // keys in the order of the source rows.
    QCOMPARE(rows(2), rows(1));
    // The inner query fixes the order before the marks are joined. The result 0,1,1,0 reads as
    // rows 1 to 4: whole, group missing, teacher missing, and no group given.
    QCOMPARE(db.scalar(u"SELECT group_concat(Needs_review) FROM"
                       " (SELECT Needs_review FROM Uch_plan WHERE ID_year = 2 ORDER BY ID)"_s),
             u"0,1,1,0"_s);
    const QString text = AcademicYears::describe(result);
    QVERIFY2(text.contains(u"нет группы с кодом 99"_s), qPrintable(text));
    QVERIFY2(text.contains(u"нет преподавателя с кодом 98"_s), qPrintable(text));
    // The file's reference rules are back on for the connection.
    const std::unique_ptr<Query> keys
            = module->connection->database().prepare(u"PRAGMA foreign_keys"_s);
    QVERIFY(keys->step());
    // Copying a row with a dangling key needs the rules out of the way. Left off, they would let
    // later edits on the same connection store references to nothing.
    QCOMPARE(keys->int64(0), 1);
}

void TestYears::copyFailureRollsBack()
{
    TestDatabase db;
    db.fillReferenceData();
    // The trigger refuses only the row with 72 lectures, so the failure can strike after other
    // rows, and the new year 2027/2028, were already written. All of that has to be rolled back.
    db.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON Uch_plan WHEN NEW.Lekcii = 72"
            " BEGIN SELECT RAISE(ABORT, 'строка отклонена'); END"_s);
    const QByteArray before = fileBytes(db.path());
    auto module = db.openModule();
    QVERIFY_THROWS_EXCEPTION(DataError, module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false));
    const std::unique_ptr<Query> keys
            = module->connection->database().prepare(u"PRAGMA foreign_keys"_s);
    QVERIFY(keys->step());
    // The reference rules must be on again after a failed copy as well, not only after a
    // successful one.
    QCOMPARE(keys->int64(0), 1);
    // Closes the connection before the file is read.
    module.reset();
    QCOMPARE(fileBytes(db.path()), before);
}

void TestYears::nextGroupName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("course"); // 0: none
    QTest::addColumn<QString>("next");
    QTest::newRow("first course") << u"ХМ-11"_s << 1 << u"ХМ-21"_s;
    QTest::newRow("fourth course: the rule alone goes on") << u"ИС-41"_s << 4 << u"ИС-51"_s;
    QTest::newRow("two-digit group number") << u"ИС-112"_s << 1 << u"ИС-212"_s;
    QTest::newRow("letter after the number") << u"ХМ-11а"_s << 1 << u"ХМ-21а"_s;
    QTest::newRow("only the first dash") << u"ЭК-2-1"_s << 2 << u"ЭК-3-1"_s;
    QTest::newRow("no digit") << u"Аспиранты"_s << 0 << QString();
    QTest::newRow("no dash") << u"ИС21"_s << 0 << QString();
    QTest::newRow("a letter after the dash") << u"ИС-М1"_s << 0 << QString();
    QTest::newRow("nothing after the dash") << u"ИС-"_s << 0 << QString();
    QTest::newRow("ninth course has no next") << u"ХМ-91"_s << 9 << QString();
}

void TestYears::nextGroupName()
{
    QFETCH(QString, name);
    QFETCH(int, course);
    QFETCH(QString, next);
    QCOMPARE(NextYearGroups::courseOf(name).value_or(0), course);
    QCOMPARE(NextYearGroups::nextName(name), next);
}

// The groups of a year's rows with their group of next year: the specialty's last semester is
// twice its highest course (or its highest semester), so its senior groups are proposed nothing.
void TestYears::nextYearGroupsProposed()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(SeniorGroupsAndRows);
    db.exec(u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_year) VALUES"
            " (5, 3, 4, 3, 1)"_s);
    const QHash<qint64, int> last = NextYearGroups::lastSemesters(db.database());
    // ИС: courses up to 4; ПИ: course 2; ЭК: course 2 but a row of semester 5.
    QCOMPARE(last, (QHash<qint64, int>{{1, 8}, {2, 4}, {3, 5}}));
    QStringList shown;
    for (const NextYearGroups::Proposal &p : NextYearGroups::propose(db.database(), 1, last))
        shown.append(u"%1 (%2) -> %3%4"_s.arg(p.name, p.specialty, p.target,
                                              p.lastCourse ? u" последний"_s : QString()));
    QCOMPARE(shown,
             (QStringList{u"Аспиранты (Информационные системы) -> "_s,
                          u"ИС-21 (Информационные системы) -> ИС-31"_s,
                          u"ИС-22 (Информационные системы) -> ИС-32"_s,
                          u"ИС-31 (Информационные системы) -> ИС-41"_s,
                          u"ИС-41 (Информационные системы) ->  последний"_s,
                          u"ПИ-21 (Прикладная информатика) ->  последний"_s,
                          u"ЭК-21 (Экономика) -> ЭК-31"_s}));
    // A year's groups only: those of another year's rows are not offered.
    QVERIFY(NextYearGroups::propose(db.database(), 2, last).isEmpty());
}

void TestYears::copyMovesRowsOnIntoTheNextYear_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QStringList>("rows"); // of the copy, as movedRows gives them
    QTest::addColumn<QStringList>("created"); // "name students specialty"

    QTest::newRow("missing groups created")
            << true
            << QStringList{u"3 ИС-31 [ИС-31,ПИ-31,ИС-32] -"_s, u"3 ИС-31 [] -"_s, u"4 ПИ-31 [] -"_s,
                           u"5 Аспиранты [Аспиранты,ИС-31] -"_s}
            << QStringList{u"ПИ-31 30 2"_s, u"ИС-32 20 1"_s};
    QTest::newRow("missing groups: rows marked")
            << false
            << QStringList{u"3 ИС-31 [ИС-31,ПИ-21,ИС-22] проверить"_s, u"3 ИС-31 [] -"_s,
                           u"4 ПИ-21 [] проверить"_s, u"5 Аспиранты [Аспиранты,ИС-31] -"_s}
            << QStringList{};
}

// Semesters shifted by 2 up to each specialty's last, each group and each stream's group moved on
// (two meeting in one group once); the groups not there yet created in the earlier group's
// specialty with its students, or the rows keeping the earlier group, marked.
void TestYears::copyMovesRowsOnIntoTheNextYear()
{
    QFETCH(bool, create);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, created);

    TestDatabase db;
    db.fillReferenceData();
    db.exec(SeniorGroupsAndRows);
    AcademicYears::CopyOptions options;
    options.shiftSemesters = true;
    // ЭК's row of semester 2 would be in semester 4, past its last.
    options.lastSemesters = {{1, 8}, {2, 8}, {3, 3}};
    options.groupNames = {{1, u"ИС-31"_s}, {2, u"ИС-32"_s}, {3, u" ПИ-31 "_s}, {6, u"ИС-51"_s}};
    options.createGroups = create;
    auto module = db.openModule();
    const qint64 groupsBefore = db.count(u"Grups"_s);
    const AcademicYears::CopyResult result
            = module->copyYear(u"2026/2027"_s, u"2027/2028"_s, options);

    QCOMPARE(movedRows(db.database(), 2), rows);
    QCOMPARE(result.copied, 4);
    QCOMPARE(result.dropped.size(), 2);
    QCOMPARE(result.dropped.at(0).sourceId, 4);
    QCOMPARE(result.dropped.at(0).group, u"ЭК-21"_s);
    QCOMPARE(result.dropped.at(1).sourceId, 5);
    QCOMPARE(result.dropped.at(1).semester, 7);
    QStringList made;
    for (const QString &name : result.createdGroups)
        made.append(db.scalar(u"SELECT Name_grupi || ' ' || Kolvo_studs || ' ' || ID_spec"
                              " FROM Grups WHERE Name_grupi = '%1'"_s.arg(name)));
    QCOMPARE(made, created);
    QCOMPARE(db.count(u"Grups"_s), groupsBefore + created.size());
    // The module reads the new groups: the copy's lookups and streams name them.
    module->setYear(u"2027/2028"_s);
    QVERIFY(module->curriculum.dataset->locate(u"Lekcii"_s, 72));
    QCOMPARE(module->curriculum.groupName->displayText(), create ? u"ПИ-31"_s : u"ПИ-21"_s);
    QVERIFY(module->curriculum.dataset->locate(u"Lekcii"_s, 36));
    QCOMPARE(module->curriculum.streamGroups->displayText(),
             create ? u"ИС-31, ИС-32, ПИ-31"_s : u"ИС-22, ИС-31, ПИ-21"_s);
    // The source year is as it was.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 1"_s), u"6"_s);
    QCOMPARE(movedRows(db.database(), 1).first(), u"1 ИС-21 [ИС-21,ПИ-21,ИС-22] -"_s);

    const QString text = AcademicYears::describe(result);
    QVERIFY2(text.contains(u"Не скопированы строки, семестр которых вышел за последний семестр "
                           "специальности (2):\n  строка 4, семестр 2, ЭК-21, Микроэкономика\n"
                           "  строка 5, семестр 7, ИС-41, Базы данных\n"_s),
             qPrintable(text));
    if (create) {
        QVERIFY(result.marked.isEmpty());
        QVERIFY2(text.contains(u"Созданы группы (2): ПИ-31, ИС-32."_s), qPrintable(text));
    } else {
        QCOMPARE(result.marked.size(), 2);
        QCOMPARE(result.marked.at(0).groupsNotFound, (QStringList{u"ПИ-31"_s, u"ИС-32"_s}));
        QCOMPARE(result.marked.at(0).semester, 3);
        QCOMPARE(result.marked.at(1).groupsNotFound, QStringList{u"ПИ-31"_s});
        QVERIFY2(text.contains(u"семестр 4, Базы данных: нет группы ПИ-31"_s), qPrintable(text));
    }
}

// A row refused after a group was created takes the group back with it: nothing is written.
void TestYears::copyMovingRowsOnIsOneTransaction()
{
    TestDatabase db;
    db.fillReferenceData();
    if (db.isServer())
        db.exec(u"CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN IF NEW.\"Lekcii\" = 72 THEN RAISE EXCEPTION 'строка отклонена'; END IF;"
                " RETURN NEW; END $$;"
                "CREATE TRIGGER refuse BEFORE INSERT ON \"Uch_plan\" FOR EACH ROW"
                " EXECUTE FUNCTION refuse_row()"_s);
    else
        db.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON Uch_plan WHEN NEW.Lekcii = 72"
                " BEGIN SELECT RAISE(ABORT, 'строка отклонена'); END"_s);
    auto module = db.openModule();
    AcademicYears::CopyOptions options;
    options.shiftSemesters = true;
    options.groupNames = {{1, u"ИС-31"_s}, {3, u"ПИ-31"_s}};
    options.createGroups = true;
    QVERIFY_THROWS_EXCEPTION(DataError, module->copyYear(u"2026/2027"_s, u"2027/2028"_s, options));
    QCOMPARE(db.count(u"Grups"_s), 4);
    QCOMPARE(db.count(u"AcademicYears"_s), 1);
    QCOMPARE(db.count(u"Uch_plan"_s), 4);
}

void TestYears::parseNorm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // 0: refused
    QTest::addColumn<QString>("reason"); // of a refusal
    QTest::newRow("comma") << u"0,05"_s << 0.05 << QString();
    QTest::newRow("point") << u"0.15"_s << 0.15 << QString();
    QTest::newRow("blanks around") << u" 2 "_s << 2.0 << QString();
    QTest::newRow("trailing zeros") << u"0,050"_s << 0.05 << QString();
    QTest::newRow("many digits") << u"0,1000000000000000055511151231257827"_s << 0.1 << QString();
    QTest::newRow("whole") << u"900"_s << 900.0 << QString();
    for (const QString &none : {u""_s, u"   "_s})
        QTest::addRow("refused «%s»", qPrintable(none)) << none << 0.0 << u"значение не указано"_s;
    for (const QString &zero : {u"0"_s, u"0,0"_s, u" 0,000 "_s})
        QTest::addRow("refused «%s»", qPrintable(zero))
                << zero << 0.0 << u"«%1» — норма должна быть больше нуля"_s.arg(zero.trimmed());
    for (const QString &bad :
         {u"-1"_s, u"+1"_s, u"abc"_s, u"1e3"_s, u"1,2,3"_s, u",5"_s, u"5,"_s, u"1 000"_s})
        QTest::addRow("refused «%s»", qPrintable(bad))
                << bad << 0.0
                << u"«%1» — не число; введите десятичное число с запятой, например 0,05"_s.arg(bad);
    // Over fifty characters: named by its first twenty.
    QTest::newRow("refused: too long") << u"0,"_s + QString(49, u'1') << 0.0
                                       << u"«0,111111111111111111…» — слишком длинное число"_s;
}

// A norm is the nearest binary64 value of the decimal typed, or refused with a reason.
void TestYears::parseNorm()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QString error;
    const std::optional<double> parsed = Norms::parse(text, &error);
    if (value == 0) {
        QVERIFY(!parsed);
        QTEST(error, "reason");
        return;
    }
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(std::memcmp(&*parsed, &value, sizeof value), 0);
}

// The stored defaults read back as the constants the calculation always used, bit for bit.
void TestYears::defaultNormTextsAreTheOldConstants()
{
    QStringList unreadable;
    const LoadNorms norms = Norms::fromTexts(Norms::defaultTexts(), &unreadable);
    QVERIFY(unreadable.isEmpty());
    const double constants[] = {0.05, 0.15, 2, 0.25, 0.5, 1, 900};
    const QList<NormDecl> &all = Norms::declarations();
    // The first seven; the norms of the later kinds follow them.
    QVERIFY(all.size() > 7);
    for (qsizetype i = 0; i < 7; ++i)
        QCOMPARE(std::memcmp(&(norms.*all.at(i).value), &constants[i], sizeof(double)), 0);
    QVERIFY(norms == LoadNorms{});
}

// With the defaults, row 1 gives consultations 36 × 0,05 + 2 = 3,8, examination 25 × 0,5 = 12,5,
// coursework 25 × 1 = 25 and classroom total 36 + 18 + 18 + 3,8 = 75,8. The total adds 30 hours of
// independent work and makes 143,3; divided by 900 it is 0,1592 of a rate.
void TestYears::normChangesExactlyItsValues_data()
{
    QTest::addColumn<int>("row"); // 1: full-time exam with coursework, 2: extramural test
    QTest::addColumn<int>("norm"); // of Norms::declarations(), -1: none changed
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("load"); // Konsult Zachet Ekzamen Kursovaya AuditItogo Itogo Stavki

    // Row 1: 36 lectures, 18 practice, 18 labs, 30 independent, 25 students.
    QTest::newRow("1 defaults") << 1 << -1 << QString()
                                << u"3,8 0 12,5 25 75,8 143,3 0,159222222222222"_s;
    // Lectures at 0,1 give 3,6 + 2 = 5,6 of consultations. The 1,8 hours gained run on through the
    // classroom total, the total and the rates.
    QTest::newRow("1 full-time rate")
            << 1 << 0 << u"0,1"_s << u"5,6 0 12,5 25 77,6 145,1 0,161222222222222"_s;
    QTest::newRow("1 other rate does not apply")
            << 1 << 1 << u"0,2"_s << u"3,8 0 12,5 25 75,8 143,3 0,159222222222222"_s;
    QTest::newRow("1 exam consultation")
            << 1 << 2 << u"3"_s << u"4,8 0 12,5 25 76,8 144,3 0,160333333333333"_s;
    QTest::newRow("1 test hours do not apply")
            << 1 << 3 << u"1"_s << u"3,8 0 12,5 25 75,8 143,3 0,159222222222222"_s;
    QTest::newRow("1 exam hours") << 1 << 4 << u"1"_s
                                  << u"3,8 0 25 25 75,8 155,8 0,173111111111111"_s;
    // The total equals that of the "exam hours" case, 155,8, although a different norm was
    // changed. Only the separate columns, 37,5 here against 25 there, tell the two apart.
    QTest::newRow("1 coursework hours")
            << 1 << 5 << u"1,5"_s << u"3,8 0 12,5 37,5 75,8 155,8 0,173111111111111"_s;
    // Hours per rate enter the last value alone: 143,3 / 720 = 0,19903, with all the hours
    // unchanged.
    QTest::newRow("1 hours per rate")
            << 1 << 6 << u"720"_s << u"3,8 0 12,5 25 75,8 143,3 0,199027777777778"_s;
    // Row 2: 10 lectures, 8 practice, 100 independent, a test, 25 students (of the fixture's
    // group).
    QTest::newRow("2 defaults") << 2 << -1 << QString()
                                << u"1,5 6,25 0 0 19,5 125,75 0,139722222222222"_s;
    // 10 lectures × 0,2 = 2 of consultations, without the 2 hours for an examination because the
    // row ends in a test. Classroom hours are 10 + 8 + 2 = 20, and the total is 20 + 6,25 + 100 =
    // 126,25.
    QTest::newRow("2 other rate") << 2 << 1 << u"0,2"_s
                                  << u"2 6,25 0 0 20 126,25 0,140277777777778"_s;
    QTest::newRow("2 exam consultation does not apply")
            << 2 << 2 << u"3"_s << u"1,5 6,25 0 0 19,5 125,75 0,139722222222222"_s;
    // 25 students × 0,5 = 12,5 hours instead of 6,25; the test is not part of the classroom hours,
    // so these stay at 19,5 and the total becomes 132.
    QTest::newRow("2 test hours") << 2 << 3 << u"0,5"_s
                                  << u"1,5 12,5 0 0 19,5 132 0,146666666666667"_s;
    QTest::newRow("2 coursework does not apply")
            << 2 << 5 << u"3"_s << u"1,5 6,25 0 0 19,5 125,75 0,139722222222222"_s;
}

// Changing one norm of a year changes exactly the values that norm enters, against values
// worked out by hand; the rows of another year keep the defaults.
void TestYears::normChangesExactlyItsValues()
{
    QFETCH(int, row);
    QFETCH(int, norm);
    QFETCH(QString, text);
    QFETCH(QString, load);
    TestDatabase db;
    fillTwoWorkedExamples(db);
    auto module = db.openModule();
    // The copy is made before the norm is changed, so both years hold the same rows and differ
    // only in the norms set below for the year on show.
    module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false);
    if (norm >= 0) {
        QStringList texts = Norms::defaultTexts();
        texts[norm] = text;
        module->setNorms(module->year(), texts);
    }
    // The row is looked up after the norms were stored, and its values must already follow them
    // without the module being opened again.
    QVERIFY(module->curriculum.dataset->locate(u"ID"_s, row));
    QCOMPARE(shownLoad(*module), load);

    // The same row in the other year, with the default norms.
    module->setYear(u"2027/2028"_s);
    // The copies have new keys, so the row is found by its lectures instead: 36 for row 1, 10 for
    // row 2.
    QVERIFY(module->curriculum.dataset->locate(u"Lekcii"_s, row == 1 ? 36 : 10));
    QCOMPARE(shownLoad(*module),
             row == 1 ? u"3,8 0 12,5 25 75,8 143,3 0,159222222222222"_s
                      : u"1,5 6,25 0 0 19,5 125,75 0,139722222222222"_s);
}

void TestYears::badNormRefusedChangesNothing()
{
    TestDatabase db;
    fillTwoWorkedExamples(db);
    auto module = db.openModule();
    QStringList texts = Norms::defaultTexts();
    // A value other than the default is stored first. Otherwise "unchanged" could not be told from
    // "reset to the defaults".
    texts[0] = u"0,1"_s;
    module->setNorms(module->year(), texts);
    const QByteArray before = fileBytes(db.path());
    // This text is valid on its own and comes before the bad one. It must not be stored either:
    // the norms of a year are accepted together or not at all.
    texts[0] = u"0,2"_s;
    texts[6] = u"-900"_s;
    try {
        module->setNorms(module->year(), texts);
        QFAIL("a negative norm was stored");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(u"Часов на ставку"_s), qPrintable(error.message()));
        QVERIFY(error.message().contains(u"Нормы не изменены"_s));
    }
    QCOMPARE(fileBytes(db.path()), before);
    QVERIFY(module->curriculum.dataset->locate(u"ID"_s, 1));
    // 36 × 0,1 + 2 = 5,6 belongs to the norm stored earlier. The refused 0,2 would give 9,2, and
    // the default 0,05 would give 3,8.
    QCOMPARE(module->curriculum.consultations->displayText(), u"5,6"_s);
    QCOMPARE(Norms::textsOf(module->connection->database(), 1).at(0), u"0,1"_s);
}

void TestYears::cliUpgrade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = fileBytes(path);

    CliResult r = runCliProgram({u"upgrade"_s, u"DataBase.mdb"_s}, dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"Данные будут обновлены до версии %1"_s.arg(SchemaVersion::Current)),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(
                     u"Файл обновлён с версии данных 0 до версии %1"_s.arg(SchemaVersion::Current)),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(dir.filePath(u"DataBase.mdb.bak-0"_s)), qPrintable(r.out));
    QVERIFY(r.out.contains(u"Строки учебного плана (180) отнесены к учебному году"_s));
    QCOMPARE(fileBytes(path + u".bak-0"_s), before);

    r = runCliProgram({u"upgrade"_s, u"DataBase.mdb"_s}, dir.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(u"обновлять нечего"_s), qPrintable(r.out));

    SqliteDatabase db;
    db.open(path, SqliteDatabase::OpenMode::ReadWriteExisting);
    db.exec(SchemaVersion::stampStatements(Database::Engine::Sqlite, 7).first());
    db.close();
    const QByteArray newer = fileBytes(path);
    r = runCliProgram({u"upgrade"_s, u"DataBase.mdb"_s}, dir.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"более новой версией программы (версия данных 7"_s),
             qPrintable(r.err));
    QCOMPARE(fileBytes(path), newer);

    r = runCliProgram({u"upgrade"_s}, dir.path());
    QCOMPARE(r.status, 2);
    r = runCliProgram({u"upgrade"_s, u"absent.mdb"_s}, dir.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"не найден"_s), qPrintable(r.err));
}

void TestYears::cliUpgradeOnAFullDisk_data()
{
    QTest::addColumn<QString>("limit"); // "disk": a small tmpfs; "file": RLIMIT_FSIZE
    QTest::addColumn<QString>("reason");
    // The copy (92 KB) fits on the disk beside the file, the upgrade's journal does not.
    QTest::newRow("the disk fills up") << u"disk"_s << u"на диске недостаточно места"_s;
    QTest::newRow("the file may not grow") << u"file"_s << u"файл больше допустимого размера"_s;
}

// A write of the upgrade that fails is told in the system's words, in Russian, the file left as
// it was and no copy beside it.
void TestYears::cliUpgradeOnAFullDisk()
{
    QFETCH(QString, limit);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
    QString err;
    int status = -1;
    QString after; // "same" when the file is as it was, then the folder's listing
    if (limit == u"disk") {
        const QString disk = dir.filePath(u"disk"_s);
        QVERIFY(QDir().mkdir(disk));
        const QString report = dir.filePath(u"report"_s);
        const ProcessResult r = runWithPrivateMounts(
                u"disk=$1; fixture=$2; report=$3; shift 3\n"
                "mount -t tmpfs -o size=200k tmpfs \"$disk\" || exit 90\n"
                "cp \"$fixture\" \"$disk/DataBase.mdb\" && cd \"$disk\" || exit 91\n"
                "\"$@\"; status=$?\n"
                "if cmp -s \"$fixture\" DataBase.mdb; then echo same; fi > \"$report\"\n"
                "ls -A >> \"$report\"\n"
                "exit $status\n"_s,
                {disk, demoFixture(), report, cliProgram(), u"upgrade"_s, u"DataBase.mdb"_s},
                dir.path(), environment);
        status = r.status;
        err = r.err;
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        after = QString::fromUtf8(file.readAll());
    } else {
        const QString path = dir.filePath(u"DataBase.mdb"_s);
        QVERIFY(QFile::copy(demoFixture(), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const CliResult r
                = runCliProgram({u"upgrade"_s, u"DataBase.mdb"_s}, dir.path(), environment,
                                [] { ChildSetup::limitFileSize(100 * 1024); });
        status = r.status;
        err = r.err;
        after = (fileBytes(path) == fileBytes(demoFixture()) ? u"same\n"_s : QString())
                + QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u'\n') + u'\n';
    }
    QCOMPARE(err,
             u"orventa-cli upgrade: Не удалось обновить файл «DataBase.mdb»: %1.\nФайл не "
             "изменён.\n"_s.arg(reason));
    QCOMPARE(status, 1);
    QCOMPARE(after, u"same\nDataBase.mdb\n"_s);
}

void TestYears::cliCopyYear()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(u"PRAGMA foreign_keys = OFF; UPDATE Uch_plan SET ID_grupi = 99 WHERE ID = 2"_s);
    // No database is named, so the program has to find it in its working directory; the --add call
    // further down names it with --database.
    const QStringList copy{u"copy-year"_s, u"2026/2027"_s, u"2027/2028"_s};

    // The year 2027/2028 is not stored yet and must be created by the copy. Row 2, whose group 99
    // is missing, is copied all the same and listed for checking.
    CliResult r = runCliProgram(copy, db.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"Скопировано строк учебного плана: 4, из 2026/2027 в 2027/2028 "
                            "(учебный год 2027/2028 создан)."_s),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(u"(копия строки 2), семестр 1, Программирование: нет группы с кодом "
                            "99"_s),
             qPrintable(r.out));

    const QByteArray before = fileBytes(db.path());
    // The same command again now meets the 4 rows it copied before, and must refuse rather than
    // double the plan.
    r = runCliProgram(copy, db.dir());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"уже есть строки учебного плана (4)"_s), qPrintable(r.err));
    QCOMPARE(fileBytes(db.path()), before);

    r = runCliProgram(copy + QStringList{u"--add"_s, u"--database"_s, u"DataBase.mdb"_s}, db.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // 4 rows from the first copy and 4 more added on request.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 2"_s), u"8"_s);

    // These are mistakes of the command line itself and end with 2: a missing year, a malformed
    // one, the same year twice, an unknown option. The refusal above depended on the contents of
    // the database and ended with 1.
    for (const QStringList &bad : {QStringList{u"copy-year"_s, u"2026/2027"_s},
                                   QStringList{u"copy-year"_s, u"2026"_s, u"2027/2028"_s},
                                   QStringList{u"copy-year"_s, u"2026/2027"_s, u"2026/2027"_s},
                                   copy + QStringList{u"--force"_s}}) {
        r = runCliProgram(bad, db.dir());
        QVERIFY2(r.status == 2, qPrintable(bad.join(u' ')));
    }
}

// The copy's moving on from the command line: the groups it moves are printed first, the names off
// the rule named; --group corrects one; a group the year does not have, or --create-groups
// without --move-groups, is refused.
void TestYears::cliCopyYearMovesRowsOn()
{
    TestDatabase db;
    db.fillReferenceData();
    db.exec(SeniorGroupsAndRows);
    const QStringList copy{u"copy-year"_s, u"2026/2027"_s, u"2027/2028"_s};

    for (const QStringList &bad : {copy + QStringList{u"--create-groups"_s},
                                   copy + QStringList{u"--group"_s, u"ИС-21=ИС-31"_s},
                                   copy + QStringList{u"--move-groups"_s, u"--group"_s, u"ИС-21"_s},
                                   copy + QStringList{u"--move-groups"_s, u"--group"_s}}) {
        const CliResult r = runCliProgram(bad, db.dir());
        QVERIFY2(r.status == 2, qPrintable(bad.join(u' ') + u": "_s + r.err));
    }
    const CliResult unknown = runCliProgram(
            copy + QStringList{u"--move-groups"_s, u"--group=ХМ-11=ХМ-21"_s}, db.dir());
    QCOMPARE(unknown.status, 1);
    QVERIFY2(unknown.err.contains(u"в учебном плане 2026/2027 нет групп: ХМ-11"_s),
             qPrintable(unknown.err));
    QCOMPARE(db.count(u"AcademicYears"_s), 1);

    const CliResult r = runCliProgram(copy
                                              + QStringList{u"--shift-semesters"_s,
                                                            u"--move-groups"_s, u"--group"_s,
                                                            u"ЭК-21=ЭК-22"_s, u"--create-groups"_s},
                                      db.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith(u"Группы следующего года:\n  ИС-21 -> ИС-31\n  ИС-22 -> ИС-32\n"
                              "  ИС-31 -> ИС-41\n  ЭК-21 -> ЭК-22\n"
                              "Названия не по правилу остаются как есть: Аспиранты\n"_s),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(u"Созданы группы (2): ИС-32, ЭК-22."_s), qPrintable(r.out));
    // ПИ-21 is of its specialty's last course (semester 4): its row of semester 2 goes on as it
    // is; ИС-41's row of semester 7 is not copied.
    QCOMPARE(movedRows(db.database(), 2),
             (QStringList{u"3 ИС-31 [ИС-31,ПИ-21,ИС-32] -"_s, u"3 ИС-31 [] -"_s, u"4 ПИ-21 [] -"_s,
                          u"4 ЭК-22 [] -"_s, u"5 Аспиранты [Аспиранты,ИС-31,ИС-41] -"_s}));
    QVERIFY2(r.out.contains(u"строка 5, семестр 7, ИС-41, Базы данных"_s), qPrintable(r.out));
}

void TestYears::cliReportAndExportByYear()
{
    TestDatabase db;
    db.fillReferenceData();
    auto module = db.openModule();
    module->copyYear(u"2026/2027"_s, u"2027/2028"_s, false);
    db.exec(u"DELETE FROM Uch_plan WHERE ID_year = 2 AND Lekcii = 36"_s);
    module.reset();

    CliResult r = runCliProgram({u"report"_s, u"individual-plan"_s, u"--teacher=1"_s, u"--year"_s,
                                 u"2027/2028"_s, u"--pdf"_s, u"plan.pdf"_s},
                                db.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {db.dir() + u"/plan.pdf"_s, u"-"_s});
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    QVERIFY2(text.contains(u"на 2027/2028 учебный год"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"143,3"_s), qPrintable(text)); // the row deleted in that year

    r = runCliProgram({u"report"_s, u"individual-plan"_s, u"--teacher=1"_s, u"--year=2030/2031"_s,
                       u"--pdf"_s, u"none.pdf"_s},
                      db.dir());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"Учебного года 2030/2031 нет в базе; в ней есть: 2026/2027, "
                            "2027/2028."_s),
             qPrintable(r.err));
    QVERIFY(!QFile::exists(db.dir() + u"/none.pdf"_s));
    r = runCliProgram({u"report"_s, u"teachers"_s, u"--year=2030"_s, u"--pdf"_s, u"x.pdf"_s},
                      db.dir());
    QCOMPARE(r.status, 2);

    r = runCliProgram(
            {u"export"_s, u"Uch_plan"_s, u"--year"_s, u"2027/2028"_s, u"--csv"_s, u"plan.csv"_s},
            db.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = QString::fromUtf8(fileBytes(db.dir() + u"/plan.csv"_s))
                                      .split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 3);
    // The year and the mark for review, then the columns of the streams and further kinds.
    const qsizetype yearColumn = lines.at(0).split(u';').indexOf(u"Учебный год"_s);
    QCOMPARE(lines.at(0).split(u';').at(yearColumn + 1), u"Проверить"_s);
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).split(u';').mid(yearColumn, 2)
                         == (QStringList{u"2027/2028"_s, u"Нет"_s}),
                 qPrintable(lines.at(i)));
    r = runCliProgram(
            {u"export"_s, u"Grups"_s, u"--year"_s, u"2027/2028"_s, u"--csv"_s, u"g.csv"_s},
            db.dir());
    QCOMPARE(r.status, 2);
}

// Supplies main(), which creates the application object and runs the tests. The include after it
// is needed because a class with Q_OBJECT is declared in a source file, where its generated code
// has to be compiled along with it.
QTEST_MAIN(TestYears)
#include "tst_years.moc"
