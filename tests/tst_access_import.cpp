// Moving an Access database of the older program into a database of ours.
//  - The importer, fed by a reader of our own with the seven tables as the older program's file
//    holds them: every row with its key, Cyrillic texts, dates and yes/no in our stored forms,
//    the program opening the result; each refusal names what is wrong and leaves nothing behind;
//    --keep-dangling moves dangling references as they are; a failure while writing leaves
//    nothing either.
//  - The mdbtools reader over real files made by Access: a Jet 4 file and an ACE file, their rows
//    compared with what mdb-export (Debian mdbtools) prints at run time, and with dates checked by
//    hand where mdb-export cannot print them; Cyrillic texts in a Jet 4 page; files that are not
//    Access files; the old file never written.
//  - orventa-cli import-access: its refusals with a message and status 1, writing nothing.
//  - The helper process that reads Access files for the program and orventa-cli: the same
//    tables, columns and rows as MdbReader, every value type through its pipe, the same refusals;
//    damaged files (truncated, header bytes overwritten), on which libmdb loops, takes memory
//    without end or gives up, and a stand-in helper that crashes, hangs, spins, takes memory,
//    sends garbage, dies half-way or tries to write a file: each a message naming the damaged
//    file within seconds, nothing written, orventa-cli ending with status 1.

#include "AccessFixture.h"
#include "CliRun.h"
#include "TestUtil.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/NewDatabase.h"
#include "importing/AccessImport.h"
#include "importing/AccessReader.h"
#include "importing/IsolatedAccessReader.h"
#include "importing/MdbReader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <sqlite3.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using T = AccessType;

// The rows of a table of a database file, ordered by key, with the columns of our schema.
QList<QVariantList> storedRows(const QString &path, const QString &table)
{
    // Reads with SQLite's own C interface and not through the program's classes, so that a mistake
    // there cannot hide itself. The values of a row stand in the order in which the Schema
    // declares the columns, and the tests compare by these positions.
    QList<QVariantList> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it has to be closed too;
        // closing a null one does nothing. The empty list then fails the caller's comparison.
        sqlite3_close(db);
        return rows;
    }
    // The table has to be one that the Schema declares, as the declaration is used at once for the
    // column list and the sort key.
    const TableDecl *decl = Schema::table(table);
    QStringList columns;
    // Naming the columns, and not writing *, ties the order of the values to the declaration and
    // makes a column missing from the file an error of the statement, which leaves the result
    // empty.
    for (const ColumnDecl &column : decl->columns)
        columns.append(u'"' + column.name + u'"');
    const QByteArray sql = u"SELECT %1 FROM \"%2\" ORDER BY \"%3\""_s
                                   .arg(columns.join(u", "_s), table, decl->keyColumn())
                                   .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // SQLite types each value and not the column, so the kind is asked for per cell.
                // Null becomes an invalid QVariant, an integer a qint64 that compares equal to the
                // int literals of the tests, and the rest is taken as text.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL:
                    row.append(QVariant());
                    break;
                case SQLITE_INTEGER:
                    row.append(qint64(sqlite3_column_int64(stmt, c)));
                    break;
                default:
                    row.append(QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
                }
            }
            rows.append(row);
        }
    }
    // The statement is finalized before the connection is closed, because SQLite refuses to close
    // a connection that still has statements. After a failed prepare it is null, which finalize
    // accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QStringList entries(const QString &dir)
{
    // Hidden files are included so that a temporary file with a leading dot would be noticed, and
    // the order by name lets tests compare with a written-out list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array, so a test that must tell them
    // apart also looks at entries().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Without its input file a test would say nothing, so a failed or partial write ends the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void createEmpty(const QString &fileName)
{
    // Has the form of the callback by which AccessImport::run() gets its new file made, so tests
    // can pass it directly or wrap it to count calls or to fail.
    createDatabaseFile(fileName, nullptr);
}

QString fixture(const char *name)
{
    return QStringLiteral(ORVENTA_FIXTURES "/") + QLatin1String(name);
}

// What mdb-export prints of a table, dates as "yyyy-MM-dd hh:mm:ss"; the first record is the
// column names.
QList<QStringList> mdbExport(const QString &file, const QString &table)
{
    QProcess process;
    // Both options get the same format, so that columns of dates and columns of dates with times
    // print alike and exportText() needs one form for them.
    process.start(QStringLiteral(ORVENTA_MDB_EXPORT),
                  {u"-D"_s, u"%Y-%m-%d %H:%M:%S"_s, u"-T"_s, u"%Y-%m-%d %H:%M:%S"_s, file, table});
    // The empty list of a failed export cannot pass for an empty table: the callers expect one
    // record more than the rows read, and here there is not even the column names.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return parseCsv(QString::fromUtf8(process.readAllStandardOutput()), u',', u"\n"_s);
}

// One table as a reader delivers it; the value at position c of a row belongs to the column at
// position c.
struct ReadTable
{
    QList<AccessColumn> columns;
    QList<QVariantList> rows;
};

ReadTable readAll(AccessReader &reader, const QString &table)
{
    ReadTable read;
    // The columns are fetched first, then the rows arrive one by one through the callback and are
    // collected, so that tests can compare by index.
    read.columns = reader.columns(table);
    reader.readRows(table, [&](const QVariantList &values) { read.rows.append(values); });
    return read;
}

// A value as mdb-export prints it.
QString exportText(const QVariant &value, AccessType type)
{
    // A null is printed by mdb-export as nothing between the separators, which parseCsv() returns
    // as an empty field.
    if (!value.isValid())
        return {};
    switch (type) {
    case T::DateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    // Currency is printed with four decimals, so 1995.5 has to become "1995.5000" to match.
    case T::Currency:
        return QString::number(value.toDouble(), 'f', 4);
    default:
        return value.toString();
    }
}

// The limits of the helper in the tests: short, so that a hang costs a second.
IsolatedAccessReader::Limits testLimits()
{
    IsolatedAccessReader::Limits limits;
    // The wall clock ends a helper that sleeps, the processor limit one that spins. The memory
    // limit is 256 << 20 = 268435456 bytes, the 256 МиБ that one of the expected messages names.
    limits.wallTime = std::chrono::milliseconds(1000);
    limits.processorSeconds = 1;
    limits.memoryBytes = qint64(256) << 20;
    return limits;
}

// Helper is the real program that reads Access files, StandIn the one that serves prepared tables
// or misbehaves on request; both paths are fixed when the tests are built.
const QString Helper = QStringLiteral(ORVENTA_ACCESS_READER);
const QString StandIn = QStringLiteral(ORVENTA_TEST_ACCESS_READER);

std::unique_ptr<AccessReader> openReader(bool isolated, const QString &file)
{
    // Both readers are handed out through the same interface, so a test can run one set of checks
    // on either. They open the file in their constructors, so a refusal is thrown from here.
    if (isolated)
        return std::make_unique<IsolatedAccessReader>(file, Helper, testLimits());
    return std::make_unique<MdbReader>(file);
}

// The stand-in helper misbehaves as `fault` says while the guard lives.
class StandInFault
{
public:
    // Sets the variable in this process, whose environment a child inherits when it starts. The
    // guard therefore has to exist before the reader that starts the helper.
    explicit StandInFault(const QByteArray &fault) { qputenv(Variable, fault); }
    ~StandInFault() { qunsetenv(Variable); }
    // A copy would unset the variable at its own end, while the first guard still counts on it.
    StandInFault(const StandInFault &) = delete;
    StandInFault &operator=(const StandInFault &) = delete;

private:
    static constexpr const char *Variable = "ORVENTA_TEST_READER_FAULT";
};

// The start of the message for a file the helper could not read.
QString damagedMessage(const QString &file)
{
    // The file name appears as it was passed to the reader: a full path in the tests here, a bare
    // "old.mdb" for orventa-cli started in the folder.
    return u"Файл «%1» поврежден или не является базой данных Access: "_s.arg(file);
}

// The mutants of the fixtures, and what this mdbtools does on them (only the first part of the
// message is asserted: another mdbtools may fail another way on the same bytes).
struct Mutant
{
    // A name in the fixtures folder, which mutantBytes() resolves through fixture().
    const char *fixture;
    qsizetype truncatedTo = -1; // -1: the whole file
    qsizetype overwriteAt = 0;
    // Empty by default; with nothing to overwrite the replacement changes nothing, so a row of the
    // tests may give a truncation alone.
    QByteArray overwriteWith;
};

QByteArray mutantBytes(const Mutant &mutant)
{
    QByteArray bytes = fileBytes(fixture(mutant.fixture));
    // The cut comes first and the overwriting second. As many bytes are replaced as are put in, so
    // the bytes behind them keep their offsets.
    if (mutant.truncatedTo >= 0)
        bytes.truncate(mutant.truncatedTo);
    bytes.replace(mutant.overwriteAt, mutant.overwriteWith.size(), mutant.overwriteWith);
    return bytes;
}

} // namespace

// Lets a Mutant travel in a QVariant, which is how QTest carries the columns of a data function to
// QFETCH.
Q_DECLARE_METATYPE(Mutant)

class TestAccessImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function, and before each data row of one, so no row
    // sees files of another. The slots ending in _data supply the rows of the slot of the same
    // name.
    void init();

    void movesEveryRow();
    void programOpensTheMovedFile();
    void curriculumGoesIntoTheNamedYear();
    void longTextsMoveWhole_data();
    void longTextsMoveWhole();
    void refusals_data();
    void refusals();
    void keepDangling();
    void danglingAsked_data();
    void danglingAsked();
    void failureWhileWriting_data();
    void failureWhileWriting();

    void formatOf_data();
    void formatOf();
    void dateTimeOf_data();
    void dateTimeOf();
    void readsJet4File();
    void readsAceFile();
    void readsCyrillicText();
    void refusesOtherFiles_data();
    void refusesOtherFiles();
    void neverWritesTheOldFile();

    void helperReadsAsMdbReader_data();
    void helperReadsAsMdbReader();
    void movesEveryRowThroughTheHelper();
    void damagedFiles_data();
    void damagedFiles();
    void helperFaults_data();
    void helperFaults();
    void cliSurvivesTheHelper_data();
    void cliSurvivesTheHelper();

    void cliRefusals_data();
    void cliRefusals();

private:
    // Held by pointer so that init() can replace it: the former folder is deleted with everything
    // in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The path that the tests pass as the new file. It names nothing at first, since an import
    // refuses a target that exists.
    QString m_new;
};

void TestAccessImport::init()
{
    // A fresh folder lets the tests compare its whole listing and so notice any file left behind.
    m_dir = std::make_unique<QTemporaryDir>();
    m_new = m_dir->filePath(u"DataBase.mdb"_s);
}

void TestAccessImport::movesEveryRow()
{
    // The reader serves tables from memory, so the importer is tested here without mdbtools or a
    // real Access file.
    FakeReader reader = oldProgramFile();
    const AccessImport::Result result
            = AccessImport::run(reader, u"DataBase.mdb"_s, m_new, {}, &createEmpty);

    const QList<QPair<QString, qsizetype>> counts{
            {u"Fakultets"_s, 2},  {u"Kafedri"_s, 2}, {u"Specials"_s, 3}, {u"Grups"_s, 4},
            {u"Disciplins"_s, 3}, {u"Prepods"_s, 4}, {u"Uch_plan"_s, 4}};
    // Compares the order of the tables too, not just the numbers. They add up to 2 + 2 + 3 + 4 + 3
    // + 4 + 4 = 22, the total expected in the summary below.
    QCOMPARE(result.rowsPerTable, counts);
    QCOMPARE(result.leftOutColumns, QStringList{u"Prepods.Photo"_s});
    QCOMPARE(result.leftOutTables, QStringList{u"Switchboard Items"_s});
    QVERIFY(result.keptDangling.isEmpty());
    // The listing shows that no temporary file or journal stays beside the new database.
    QCOMPARE(entries(m_dir->path()), QStringList{u"DataBase.mdb"_s});

    using L = QVariantList;
    const QVariant null;
    // The keys 1, 5 and 7 keep their gaps. Numbering the rows anew would break the references of
    // the curriculum, which names disciplines by these keys.
    QCOMPARE(storedRows(m_new, u"Disciplins"_s),
             (QList<L>{
                     {1, u"Базы данных"_s}, {5, u"Программирование"_s}, {7, u"Микроэкономика"_s}}));
    // The row's own key is the second value here: the first one repeats (1, 1, 2) and so is a
    // reference, while the second runs 1, 2, 3 and gives the order.
    QCOMPARE(storedRows(m_new, u"Specials"_s),
             (QList<L>{{1, 1, u"09.03.02"_s, u"Информационные системы"_s},
                       {1, 2, u"09.03.03"_s, u"Прикладная информатика"_s},
                       {2, 3, u"38.03.01"_s, u"Экономика"_s}}));
    QCOMPARE(storedRows(m_new, u"Grups"_s).at(3), (L{4, u"ЭК-21"_s, 18, 3}));
    const QList<L> teachers = storedRows(m_new, u"Prepods"_s);
    QCOMPARE(teachers.size(), 4);
    // All 19 stored columns of a fully filled teacher are spelled out; the photo of the old file
    // has no place among them.
    QCOMPARE(teachers.at(0),
             (L{1, u"Иванов Иван Иванович"_s, u"1970-03-15"_s, u"Кандидат наук"_s, u"Доцент"_s,
                u"Доцент"_s, u"Муж."_s, u"РФ"_s, u"Высшее"_s, u"Женат (замужем)"_s,
                u"ул. Садовая, 1"_s, u"11-22-33"_s, u"4501"_s, u"123456"_s, u"ОВД района"_s,
                u"2015-06-01"_s, u"123-456-789-01"_s, u"123456789012"_s, 1}));
    // The time of day is dropped; an empty text is stored as the program stores an emptied field.
    QCOMPARE(teachers.at(1).at(2), QVariant(u"1982-11-02"_s));
    QCOMPARE(teachers.at(1).at(11), null);
    // The passport's integers as digits, padded with zeros to the usual widths.
    QCOMPARE(teachers.at(1).at(12), QVariant(u"0512"_s));
    // The number 12345 has lost its leading zero in the old file and becomes six digits again; in
    // the same way the series 512 above becomes "0512".
    QCOMPARE(teachers.at(1).at(13), QVariant(u"012345"_s));
    // 1899-12-30 is day 0 of Access, a stored value of zero. It has to arrive as a date and not be
    // taken for an empty field.
    QCOMPARE(teachers.at(1).at(15), QVariant(u"1899-12-30"_s));
    // Nineteen invalid values, that is nulls, of which just the key and the name are then filled:
    // a teacher without further details must not gain empty texts, zeros or dates.
    L nothing(19);
    nothing[0] = 4;
    nothing[1] = u"Ёлкин Семён"_s;
    QCOMPARE(teachers.at(3), nothing);
    // The columns the older program had; the later ones are empty, and each row's stream is its
    // group.
    QList<L> plan = storedRows(m_new, u"Uch_plan"_s);
    // Values from index 15 on are checked to be null and then cut off, so that the rows can be
    // compared below with lists of the 15 older columns.
    for (L &row : plan) {
        for (qsizetype c = 15; c < row.size(); ++c)
            QCOMPARE(row.at(c), null);
        row.resize(15);
    }
    // The last value repeats the fourth one of the curriculum row that the second value names: row
    // 4 has group 4 and gives {4, 4, 4}, rows 1 and 2 share group 1.
    QCOMPARE(storedRows(m_new, u"Uch_plan_grups"_s),
             (QList<L>{{1, 1, 1}, {2, 2, 1}, {3, 3, 3}, {4, 4, 4}}));
    QCOMPARE(plan,
             (QList<L>{{1, 1, 1, 1, 1, 1, 36, 18, 18, 30, u"Экзамен"_s, 1, u"Очная"_s, 1, 0},
                       {2, 1, 1, 1, 5, 2, 10, 8, 0, 100, u"Зачет"_s, 0, u"Заочная"_s, 1, 0},
                       {3, 2, 2, 3, 1, 1, 72, 36, 0, 54, u"Зачет"_s, 0, u"Очная"_s, 1, 0},
                       {4, 2, 3, 4, 7, 3, 17, 0, 0, 0, u"Экзамен"_s, 1, u"Заочная"_s, 1, 0}}));
    // ... all in the academic year the new file starts with, the current one.
    QCOMPARE(storedRows(m_new, u"AcademicYears"_s).size(), 1);
    // The second column holds the year's name. It is compared with the result, not with a literal,
    // because the current academic year changes with the calendar.
    QCOMPARE(storedRows(m_new, u"AcademicYears"_s).at(0).at(1).toString(), result.year);

    const QString summary = AccessImport::summary(result, m_new);
    QVERIFY2(summary.contains(u"  Disciplins (Дисциплины): 3\n"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"  Uch_plan (Учебный план): 4\n"_s), qPrintable(summary));
    // Twenty-two is the sum of the seven counts checked above; rows that the importer itself adds,
    // such as the year and the streams, are not part of it.
    QVERIFY2(summary.contains(u"Всего строк: 22\n"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"Prepods.Photo"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"Switchboard Items"_s), qPrintable(summary));
}

// The old file knows no years: its curriculum goes into the year named, which the new file gets.
void TestAccessImport::curriculumGoesIntoTheNamedYear()
{
    FakeReader reader = oldProgramFile();
    AccessImport::Options options;
    options.year = u"2024/2025"_s;
    // The year is given explicitly, so unlike in movesEveryRow() the expected text can be written
    // out.
    const AccessImport::Result result
            = AccessImport::run(reader, u"DataBase.mdb"_s, m_new, options, &createEmpty);
    QCOMPARE(result.year, u"2024/2025"_s);
    QVERIFY(AccessImport::summary(result, m_new)
                    .contains(u"Строки учебного плана отнесены к учебному году 2024/2025\n"_s));
    DataModule module(m_new);
    // The module is set to the year before the rows are counted: all four have to be found under
    // it, and the row's own year name has to agree.
    module.setYear(u"2024/2025"_s);
    QCOMPARE(module.curriculum.dataset->recordCount(), 4);
    QCOMPARE(module.curriculum.yearName->asString(), u"2024/2025"_s);

    // A single year is not the form "2024/2025". The refusal has to come before the new file is
    // made, which the check for its absence confirms; the other path is needed because the first
    // one is taken by now.
    options.year = u"2024"_s;
    const QString other = m_dir->filePath(u"other.mdb"_s);
    QVERIFY_THROWS_EXCEPTION(
            DataError, AccessImport::run(reader, u"DataBase.mdb"_s, other, options, &createEmpty));
    QVERIFY(!QFile::exists(other));
}

void TestAccessImport::longTextsMoveWhole_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Counted from 0 in the order of the source table, which is not the key: row 1 of Disciplins
    // is the second one there.
    QTest::addColumn<int>("row"); // of the old file's table
    QTest::addColumn<int>("length");

    // The longest discipline name of a department's real sheet has 85 characters.
    QTest::newRow("a discipline of 85") << u"Disciplins"_s << u"Name_discip"_s << 0 << 85;
    // 255 is the most that a text column holds, so this row and the address below test the limit
    // itself, the others lengths within it.
    QTest::newRow("a discipline of 255") << u"Disciplins"_s << u"Name_discip"_s << 1 << 255;
    QTest::newRow("a specialty of 120") << u"Specials"_s << u"Name_spec"_s << 0 << 120;
    QTest::newRow("a department of 200") << u"Kafedri"_s << u"Name_kafedri"_s << 1 << 200;
    QTest::newRow("a teacher's address of 255") << u"Prepods"_s << u"Dom_adress"_s << 0 << 255;
}

// Texts of more than the 50 characters of the first files move whole, up to the 255 a text
// column holds, and the program shows them whole.
void TestAccessImport::longTextsMoveWhole()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(int, length);

    FakeReader reader = oldProgramFile();
    const QString head = u"Информационные технологии в профессиональной деятельности, "_s;
    // The beginning has 59 characters, so a length of 85 adds 26 letters "ё". That letter takes
    // two bytes in UTF-8, so a limit counted in bytes instead of characters would cut the text and
    // show up here.
    QString text = head;
    while (text.size() < length)
        text += u"ё"_s;
    text.truncate(length);
    // Changes one cell of the fixture; the rest of the old file stays as in the other tests, so
    // the references still hold.
    reader.set(table, row, column, text);
    AccessImport::run(reader, u"DataBase.mdb"_s, m_new, {}, &createEmpty);

    const TableDecl *decl = Schema::table(table);
    // column() returns a pointer into the list of columns, so subtracting the list's start gives
    // the index at which storedRows() puts the value. An undeclared name gives -1.
    const auto indexOf = [decl](const QString &name) {
        const ColumnDecl *declared = decl->column(name);
        return declared ? int(declared - decl->columns.constData()) : -1;
    };
    const FakeTable &source = reader.find(table);
    // The key is read from the source row, since storedRows() sorts by key and the position there
    // need not be the one in the old file.
    const QVariant key = source.rows.at(row).at(source.column(decl->keyColumn()));
    bool found = false;
    for (const QVariantList &values : storedRows(m_new, table)) {
        if (values.at(indexOf(decl->keyColumn())) == key) {
            QCOMPARE(values.at(indexOf(column)).toString(), text);
            found = true;
        }
    }
    // Without this check a row lost on the way would let the loop above end without comparing
    // anything.
    QVERIFY(found);

    DataModule module(m_new);
    Dataset *dataset = nullptr;
    // The data rows name tables, so the dataset is searched by its table's name; a table outside
    // these four would leave the pointer null and fail the next check.
    for (Dataset *d : {module.disciplines.dataset, module.specialties.dataset,
                       module.departments.dataset, module.teachers.dataset})
        if (d->name() == table)
            dataset = d;
    QVERIFY(dataset);
    QVERIFY(dataset->locate(dataset->keyField()->fieldName(), key));
    QCOMPARE(dataset->fieldByName(column)->asString(), text);
    // The program must also report no cell that it could not read, besides showing this one whole.
    QVERIFY(module.connection->unreadableCells().isEmpty());
}

void TestAccessImport::programOpensTheMovedFile()
{
    FakeReader reader = oldProgramFile();
    AccessImport::run(reader, u"DataBase.mdb"_s, m_new, {}, &createEmpty);

    DataModule module(m_new);
    CurriculumTable &plan = module.curriculum;
    // Curriculum row 4 refers to a teacher, a discipline and a group. The names and the number of
    // students below are looked up in those tables, so they prove that the moved references lead
    // to the right rows.
    QVERIFY(plan.dataset->locate(u"ID"_s, 4));
    QCOMPARE(plan.teacherName->asString(), u"Сидоров Пётр Алексеевич"_s);
    QCOMPARE(plan.disciplineName->asString(), u"Микроэкономика"_s);
    QCOMPARE(plan.studentCount->asInteger(), 18);
    QVERIFY(plan.hasCoursework->asBoolean());
    // In numbers 2.55 + 2 + 17 + 9 + 18 = 48.55. QCOMPARE allows for rounding when it compares
    // floating-point values.
    QCOMPARE(plan.total->asFloat(), 48.55); // 17 × 0.15 + 2 + 17 + 18 × 0.5 + 18
    QVERIFY(module.teachers.dataset->locate(u"ID_prepoda"_s, 2));
    QCOMPARE(module.teachers.birthDate->asDate(), QDate(1982, 11, 2));
    QCOMPARE(module.teachers.departmentName->asString(), u"Кафедра информационных систем"_s);

    // New rows continue after the largest key moved.
    module.disciplines.dataset->append();
    module.disciplines.name->setAsString(u"Сети"_s);
    module.disciplines.dataset->post();
    // The largest key moved is 7, so the next is 8. A counter starting at 1 would collide with the
    // moved rows.
    QCOMPARE(module.disciplines.id->asInteger(), 8);
}

void TestAccessImport::refusals_data()
{
    // Selects the case of the switch in refusals() that spoils the old file, the target or the
    // folder; the numbers have to be kept in step with it.
    QTest::addColumn<int>("fault");
    // Parts of one message, and each has to occur in it, so the wording in between may change
    // freely.
    QTest::addColumn<QStringList>("message");

    QTest::newRow("no table") << 0
                              << QStringList{u"нет таблицы Grups (Группы)"_s,
                                             u"Таблицы файла: Fakultets, Kafedri"_s};
    QTest::newRow("no column") << 1
                               << QStringList{
                                          u"в таблице Prepods (Преподаватели) нет столбца INN"_s};
    QTest::newRow("wrong type") << 2
                                << QStringList{u"в таблице Uch_plan (Учебный план) столбец "
                                               "Kurs_rab имеет тип «Текстовый», а нужен тип для "
                                               "значений «логическое (да/нет)»"_s};
    QTest::newRow("a number for an integer")
            << 3 << QStringList{u"столбец Kolvo_studs имеет тип «Двойное с плавающей точкой»"_s};
    QTest::newRow("dangling reference")
            << 4
            << QStringList{u"есть ссылки на строки, которых нет (1)"_s,
                           u"Uch_plan (Учебный план), строка ID = 2: ID_prepoda = 99 — в таблице "
                           "Prepods (Преподаватели) нет строки с ID_prepoda = 99"_s,
                           u"--keep-dangling"_s};
    QTest::newRow("key twice") << 5
                               << QStringList{u"Disciplins (Дисциплины), строка ID_discip = 1: "
                                              "этот ключ уже встречался в таблице"_s};
    QTest::newRow("no key") << 6
                            << QStringList{u"Kafedri (Кафедры), строка 2 по порядку: нет ключа "
                                           "ID_kafedri"_s};
    QTest::newRow("integer beyond 32 bits")
            << 7
            << QStringList{u"Grups (Группы), строка ID_grupi = 1: Kolvo_studs — число 5000000000 "
                           "больше, чем помещается в 32 бита"_s};
    QTest::newRow("no date") << 8
                             << QStringList{u"Prepods (Преподаватели), строка ID_prepoda = 1: "
                                            "Date_rojd — не дата"_s};
    QTest::newRow("new file exists") << 9 << QStringList{u"уже существует"_s};
    QTest::newRow("no folder for the new file") << 10 << QStringList{u"Каталога"_s};
}

void TestAccessImport::refusals()
{
    QFETCH(int, fault);
    QFETCH(QStringList, message);
    FakeReader reader = oldProgramFile();
    QString target = m_new;
    switch (fault) {
    case 0:
        // Index 3 is Grups, the fourth table of the fixture, as the expected message says.
        reader.data.removeAt(3);
        break;
    case 1:
        reader.removeColumn(u"Prepods"_s, u"INN"_s);
        break;
    case 2:
        // Column 11 is Kurs_rab, a yes/no column; with a text type the importer has to refuse by
        // the declared type, whatever the values are.
        reader.find(u"Uch_plan"_s).columns[11].type = T::Text;
        break;
    case 3:
        // Column 2 is Kolvo_studs. A floating-point type is refused for an integer column even
        // though the values in it are whole, so that no fraction can get lost.
        reader.find(u"Grups"_s).columns[2].type = T::Double;
        break;
    case 4:
        // Index 1 is the row with ID = 2, and the fixture has no teacher 99. The message has to
        // name both ends of the broken reference.
        reader.set(u"Uch_plan"_s, 1, u"ID_prepoda"_s, 99);
        break;
    case 5:
        // Key 1 already belongs to another discipline, so a second row with it could not be
        // stored.
        reader.set(u"Disciplins"_s, 2, u"ID_discip"_s, 1);
        break;
    case 6:
        // A row without a key cannot be named by it, so the message counts: index 1 is "строка 2
        // по порядку".
        reader.set(u"Kafedri"_s, 1, u"ID_kafedri"_s, QVariant());
        break;
    case 7:
        // The largest signed 32-bit number is 2147483647, so this value would be cut without a
        // word if it were converted blindly.
        reader.set(u"Grups"_s, 0, u"Kolvo_studs"_s, qint64(5000000000));
        break;
    case 8:
        // A QVariant that holds an invalid QDateTime differs from an empty QVariant: the latter is
        // a null and would be moved as such, this one is a value that is no date.
        reader.set(u"Prepods"_s, 0, u"Date_rojd"_s, QDateTime());
        break;
    case 9:
        writeBytes(m_new, "a file of somebody else");
        break;
    case 10:
        // The missing part is the folder, so the importer has to check more than whether the
        // target file exists.
        target = m_dir->filePath(u"no-such-folder/DataBase.mdb"_s);
        break;
    }
    // Taken after the case was set up, because the case of an existing file has just written one.
    const QStringList before = entries(m_dir->path());
    int created = 0;
    try {
        // The wrapper counts how often the importer asks for a new file, which the listing alone
        // would not reveal if a file were made and removed again.
        AccessImport::run(reader, u"DataBase.mdb"_s, target, {}, [&](const QString &name) {
            ++created;
            createEmpty(name);
        });
        QFAIL("the import was not refused");
    } catch (const DataError &error) {
        for (const QString &part : message)
            QVERIFY2(error.message().contains(part), qPrintable(error.message()));
    }
    QCOMPARE(created, 0); // refused before anything was written
    QCOMPARE(entries(m_dir->path()), before);
    if (fault == 9)
        QCOMPARE(fileBytes(m_new), QByteArray("a file of somebody else"));
}

void TestAccessImport::keepDangling()
{
    FakeReader reader = oldProgramFile();
    // Two references in different tables are broken, to show that both are collected and moved,
    // not just the first one found.
    reader.set(u"Uch_plan"_s, 1, u"ID_prepoda"_s, 99);
    reader.set(u"Prepods"_s, 3, u"ID_kafedri"_s, 7);
    AccessImport::Options options;
    options.keepDangling = true;
    const AccessImport::Result result
            = AccessImport::run(reader, u"DataBase.mdb"_s, m_new, options, &createEmpty);
    QCOMPARE(result.keptDangling.size(), 2);
    // The teacher's reference comes first although the test broke it second: the list follows the
    // order of the tables, where Prepods stands before Uch_plan.
    QCOMPARE(AccessImport::describe(result.keptDangling.at(0)),
             u"Prepods (Преподаватели), строка ID_prepoda = 3: ID_kafedri = 7 — в таблице "
             "Kafedri (Кафедры) нет строки с ID_kafedri = 7"_s);
    const QString summary = AccessImport::summary(result, m_new);
    QVERIFY2(summary.contains(u"Перенесены как есть ссылки на строки, которых нет (2)"_s),
             qPrintable(summary));
    // Row 1, value 5 is the teacher of the curriculum row with ID = 2; the missing key 99 is
    // stored unchanged, neither emptied nor replaced.
    QCOMPARE(storedRows(m_new, u"Uch_plan"_s).at(1).at(5), QVariant(qint64(99)));

    // The program shows them as it shows any reference that finds nothing.
    DataModule module(m_new);
    QVERIFY(module.curriculum.dataset->locate(u"ID"_s, 2));
    // The stored number is still there, but the name looked up through it is null, so the user
    // sees an empty field instead of an error.
    QVERIFY(module.curriculum.teacherName->isNull());
    QVERIFY(module.teachers.dataset->locate(u"ID_prepoda"_s, 3));
    QVERIFY(module.teachers.departmentName->isNull());
}

void TestAccessImport::danglingAsked_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("keep"); // the answer
    QTest::newRow("kept") << true << true;
    QTest::newRow("refused") << true << false;
    QTest::newRow("nothing to ask") << false << false;
}

// The question instead of --keep-dangling: asked with the rows only when there are some; "no"
// is the refusal, writing nothing.
void TestAccessImport::danglingAsked()
{
    QFETCH(bool, dangling);
    QFETCH(bool, keep);
    FakeReader reader = oldProgramFile();
    if (dangling)
        reader.set(u"Uch_plan"_s, 1, u"ID_prepoda"_s, 99);
    // Holds one list per call of the callback, so its size tells how often the question was asked
    // and its elements what was shown.
    QList<QList<AccessImport::DanglingReference>> asked;
    AccessImport::Options options;
    options.keepDanglingWhenAsked = [&](const QList<AccessImport::DanglingReference> &rows) {
        asked << rows;
        return keep;
    };
    const QStringList before = entries(m_dir->path());
    try {
        const AccessImport::Result result
                = AccessImport::run(reader, u"DataBase.mdb"_s, m_new, options, &createEmpty);
        // An import may succeed if the answer was to keep the rows or if nothing dangled; the
        // handler below accepts exactly the remaining case, dangling and refused.
        QVERIFY(keep || !dangling);
        QCOMPARE(result.keptDangling.size(), dangling ? 1 : 0);
        QCOMPARE(storedRows(m_new, u"Uch_plan"_s).size(), 4);
    } catch (const DataError &error) {
        QVERIFY2(dangling && !keep, qPrintable(error.message()));
        QVERIFY(error.message().contains(u"ссылки на строки, которых нет (1)"_s));
        QCOMPARE(entries(m_dir->path()), before);
    }
    // One question for the whole import, whichever answer is given, and none when there is nothing
    // to ask about.
    QCOMPARE(asked.size(), dangling ? 1 : 0);
    if (dangling) {
        QCOMPARE(asked.first().size(), 1);
        QCOMPARE(asked.first().first().table, u"Uch_plan"_s);
        QCOMPARE(asked.first().first().value, 99);
    }
}

void TestAccessImport::failureWhileWriting_data()
{
    // Chooses what the callback in failureWhileWriting() does at the moment when the importer asks
    // for its new file.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("the new file cannot be made") << 0 << u"Диск заполнен"_s;
    QTest::newRow("a row cannot be written") << 1 << u"Name_discip"_s;
    QTest::newRow("a new file appears meanwhile") << 2 << u"уже существует"_s;
}

// Whatever fails once writing has begun, neither the new file nor a temporary one is left.
void TestAccessImport::failureWhileWriting()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    FakeReader reader = oldProgramFile();
    QStringList madeFiles;
    // The name passed in is that of the temporary file, which the checks below rely on. It is
    // recorded before anything can throw.
    auto create = [&](const QString &name) {
        madeFiles.append(name);
        switch (fault) {
        case 0:
            throw DataError(u"Диск заполнен"_s);
        case 1: {
            // A file whose Disciplins has no name column: the first discipline fails.
            createEmpty(name);
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(name).constData(), &db);
            // References are switched off for this connection, since otherwise dropping a table
            // that other tables refer to could fail. The new table has a key and no name, so the
            // first insert of a discipline fails after the file exists.
            sqlite3_exec(db,
                         "PRAGMA foreign_keys = OFF; DROP TABLE Disciplins; CREATE TABLE "
                         "Disciplins (ID_discip INTEGER PRIMARY KEY AUTOINCREMENT)",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
            break;
        }
        case 2:
            createEmpty(name);
            // The target did not exist when the import began and does now. The importer therefore
            // has to look again, or move in a way that cannot replace a file, when it puts its own
            // in place.
            writeBytes(m_new, "made by another program meanwhile");
            break;
        }
    };
    try {
        AccessImport::run(reader, u"DataBase.mdb"_s, m_new, {}, create);
        QFAIL("the import did not fail");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // One attempt and no retry: a second call would mean another temporary file to clean up.
    QCOMPARE(madeFiles.size(), 1);
    // The temporary file lay beside the new one.
    QCOMPARE(QFileInfo(madeFiles.first()).absolutePath(), QFileInfo(m_new).absolutePath());
    // The other program's file is the sole entry and has its own bytes, so nothing was overwritten
    // and the temporary file is gone. In the other two cases the folder has to be empty.
    if (fault == 2) {
        QCOMPARE(entries(m_dir->path()), QStringList{u"DataBase.mdb"_s});
        QCOMPARE(fileBytes(m_new), QByteArray("made by another program meanwhile"));
    } else {
        QCOMPARE(entries(m_dir->path()), QStringList());
    }
}

void TestAccessImport::formatOf_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("format");
    // Builds the first 64 bytes of a file: 4 bytes, the 15 characters of the signature and its
    // zero byte make 20, which is 0x14, where the version stands; 43 zeros follow. The padding
    // comes to 0x14 - 20 = 0 bytes for these signatures. Lengths are given explicitly because the
    // arrays contain zero bytes.
    auto header = [](const char *signature, char version) {
        QByteArray head("\x00\x01\x00\x00", 4);
        head += QByteArray(signature) + '\0';
        head += QByteArray("\x00\x00\x00\x00", 0x14 - head.size());
        head += version;
        head += QByteArray(43, '\0');
        return head;
    };
    QTest::newRow("Jet 3") << header("Standard Jet DB", 0) << int(MdbReader::Format::Jet3);
    QTest::newRow("Jet 4") << header("Standard Jet DB", 1) << int(MdbReader::Format::Jet4);
    QTest::newRow("ACE 12") << header("Standard ACE DB", 2) << int(MdbReader::Format::Ace);
    QTest::newRow("ACE 16") << header("Standard ACE DB", 5) << int(MdbReader::Format::Ace);
    // The length of 16 keeps the zero byte that ends SQLite's signature; without it the
    // constructor would stop before that byte.
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16) + QByteArray(48, '\0')
                            << int(MdbReader::Format::NotAccess);
    // The signature is right but stands at the start and not behind four bytes, and no version
    // follows, so the text alone must not be enough.
    QTest::newRow("signature alone")
            << QByteArray("Standard Jet DB") << int(MdbReader::Format::NotAccess);
    QTest::newRow("empty") << QByteArray() << int(MdbReader::Format::NotAccess);
    // Real files accompany the built headers, in case the lambda above and the reader share a
    // wrong idea of the layout.
    QTest::newRow("the real Jet 4 file")
            << fileBytes(fixture("jet4-datetest.mdb")).left(64) << int(MdbReader::Format::Jet4);
    QTest::newRow("the real ACE file")
            << fileBytes(fixture("ace12-asample.accdb")).left(64) << int(MdbReader::Format::Ace);
}

void TestAccessImport::formatOf()
{
    QFETCH(QByteArray, head);
    QFETCH(int, format);
    // Compared as numbers because the data column is an int; a failure then prints the values of
    // the enumeration.
    QCOMPARE(int(MdbReader::formatOf(head)), format);
}

void TestAccessImport::dateTimeOf_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("day 0") << 0.0 << at(1899, 12, 30);
    // Two whole days after 1899-12-30 is 1900-01-01, and half a day is 12 hours.
    QTest::newRow("noon") << 2.5 << at(1900, 1, 1, 12);
    QTest::newRow("a date of the Jet 4 file") << 44532.0 << at(2021, 12, 2);
    // The fraction 0.09375 of 24 hours is 2.25 hours, so 02:15.
    QTest::newRow("a quarter past two") << 44532.09375 << at(2021, 12, 2, 2, 15);
    // Before day 0 the whole days count backwards and the time of day forwards.
    QTest::newRow("before 1899-12-30") << -1.25 << at(1899, 12, 29, 6);
    // The value lies 0.0000000001 of a day, about 0.00000864 seconds, before midnight. Rounding
    // the time alone would give 24:00 on the old day, so the carry has to reach the date.
    QTest::newRow("rounded to the next day") << 44532.9999999999 << at(2021, 12, 3);
    QTest::newRow("the last day Access holds") << 2958465.0 << at(9999, 12, 31);
    QTest::newRow("the first day Access holds") << -657434.0 << at(100, 1, 1);
    // One day past the last value accepted above, and the next row one day before the first, so
    // both ends of the range are fixed exactly; outside it the result is an invalid QDateTime.
    QTest::newRow("after 9999") << 2958466.0 << QDateTime();
    QTest::newRow("before 100") << -657435.0 << QDateTime();
    // NaN fails every comparison, so a check for too small or too large alone would let it
    // through.
    QTest::newRow("not a number") << qQNaN() << QDateTime();
}

void TestAccessImport::dateTimeOf()
{
    QFETCH(double, days);
    QFETCH(QDateTime, expected);
    QCOMPARE(MdbReader::dateTimeOf(days), expected);
}

// The Jet 4 file's rows as mdb-export prints them. Where mdb-export prints day 00 of 1900 it has
// no text for the date (years before 1900 or far ahead); there the dates are the stored numbers
// of days checked by hand: 2958101 is 1.1.9999, -728 1.1.1898, -363 1.1.1899, -463126, -462760
// and -462395 are 1.1 of the years 632, 633 and 634.
void TestAccessImport::readsJet4File()
{
    const QString file = fixture("jet4-datetest.mdb");
    MdbReader reader(file);
    QCOMPARE(reader.format(), MdbReader::Format::Jet4);
    QCOMPARE(reader.tables(), QStringList{u"DateTest"_s});
    const ReadTable read = readAll(reader, u"DateTest"_s);
    QStringList names;
    QList<int> types;
    // Names and types are collected into lists so that one comparison each covers the number, the
    // order and the content of the columns.
    for (const AccessColumn &column : read.columns) {
        names.append(column.name);
        types.append(int(column.type));
    }
    QCOMPARE(names,
             (QStringList{u"IDCol"_s, u"DateTimeCol"_s, u"DateCol"_s, u"TimeCol"_s,
                          u"LongTextCol"_s, u"ShortTextCol"_s}));
    QCOMPARE(types,
             (QList<int>{int(T::LongInteger), int(T::DateTime), int(T::DateTime), int(T::DateTime),
                         int(T::Memo), int(T::Text)}));

    const QList<QStringList> exported = mdbExport(file, u"DateTest"_s);
    // value() returns an empty list if the export failed, so the test ends with a failed
    // comparison and not with an access out of range.
    QCOMPARE(exported.value(0), names);
    // The first exported record holds the column names, hence one less than the records.
    QCOMPARE(read.rows.size(), exported.size() - 1);
    QCOMPARE(read.rows.size(), 6);
    // The keys are row and column counted from 0: {2, 1} is the second column of the third row.
    const QHash<QPair<int, int>, QDate> byHand{
            {{1, 1}, QDate(9999, 1, 1)}, {{1, 2}, QDate(9999, 1, 1)}, {{1, 3}, QDate(9999, 1, 1)},
            {{2, 1}, QDate(1898, 1, 1)}, {{2, 2}, QDate(1899, 1, 1)}, {{3, 1}, QDate(632, 1, 1)},
            {{3, 2}, QDate(633, 1, 1)},  {{3, 3}, QDate(634, 1, 1)}};
    int checkedByHand = 0;
    for (int r = 0; r < read.rows.size(); ++r) {
        for (int c = 0; c < read.columns.size(); ++c) {
            const QVariant value = read.rows.at(r).at(c);
            const QString printed = exported.at(r + 1).at(c);
            const QByteArray where = u"row %1, %2"_s.arg(r + 1).arg(names.at(c)).toUtf8();
            // No real date has the day 00, so this beginning marks the cells that mdb-export could
            // not print. Such a cell has to be listed by hand; a new one fails here instead of
            // being skipped.
            if (printed.startsWith(u"1900-01-00")) {
                QVERIFY2(byHand.contains({r, c}), where.constData());
                QCOMPARE(value.toDateTime(),
                         QDateTime(byHand.value({r, c}), QTime(0, 0), QTimeZone::utc()));
                ++checkedByHand;
            } else {
                QVERIFY2(exportText(value, read.columns.at(c).type) == printed, where.constData());
            }
        }
    }
    // Every date given by hand has to have been used, otherwise an entry would claim a check that
    // did not take place.
    QCOMPARE(checkedByHand, byHand.size());
    QCOMPARE(read.rows.at(5).at(4).toString(),
             u"New line\r\nin field"_s); // as Windows breaks lines
    // A true 1 January 1900, which mdb-export prints properly and which therefore is not in the
    // list by hand: the neighbour of the unprintable "1900-01-00".
    QCOMPARE(read.rows.at(2).at(3).toDateTime(), at(1900, 1, 1));
}

void TestAccessImport::readsAceFile()
{
    const QString file = fixture("ace12-asample.accdb");
    MdbReader reader(file);
    QCOMPARE(reader.format(), MdbReader::Format::Ace);
    QCOMPARE(reader.tables(), QStringList{u"Asset Items"_s});
    const ReadTable read = readAll(reader, u"Asset Items"_s);
    const QList<QStringList> exported = mdbExport(file, u"Asset Items"_s);
    // At least one row must have been exported, as the loops below would pass without a check on
    // an empty table.
    QVERIFY(exported.size() > 1);
    QCOMPARE(read.rows.size(), exported.size() - 1);
    QCOMPARE(read.columns.size(), 13);
    // The columns at 7, 8 and 9 are a date, a currency and an integer, so the comparison with the
    // export covers these conversions as well as texts.
    QCOMPARE(read.columns.at(7).name, u"Acquired"_s);
    QCOMPARE(read.columns.at(7).type, T::DateTime);
    QCOMPARE(read.columns.at(8).type, T::Currency);
    QCOMPARE(read.columns.at(9).type, T::LongInteger);
    for (int c = 0; c < read.columns.size(); ++c)
        QCOMPARE(read.columns.at(c).name, exported.at(0).at(c));
    for (int r = 0; r < read.rows.size(); ++r)
        for (int c = 0; c < read.columns.size(); ++c)
            QVERIFY2(exportText(read.rows.at(r).at(c), read.columns.at(c).type)
                             == exported.at(r + 1).at(c),
                     qPrintable(u"row %1, %2: %3"_s.arg(r + 1).arg(read.columns.at(c).name,
                                                                   exported.at(r + 1).at(c))));
    // Written-out values back up the comparison, since mdb-export belongs to the same mdbtools and
    // could share a mistake with the reader.
    QCOMPARE(read.rows.at(0).at(8).toDouble(), 1995.5);
    QCOMPARE(read.rows.at(0).at(9).toLongLong(), 12);
}

// Jet 4 keeps a text as UTF-16, compressed to one byte a character while the characters allow
// it. The file's "Hello" and "Year 9999" are replaced, byte for byte, by texts that switch the
// compression off ("\0") and carry Cyrillic letters as UTF-16.
void TestAccessImport::readsCyrillicText()
{
    QByteArray bytes = fileBytes(fixture("jet4-datetest.mdb"));
    const struct
    {
        QByteArray from;
        QString to;
    } patches[] = {{"Hello", u"Ёж"_s}, {"Year 9999", u"Годы"_s}, {"Year 1999", u"Лета"_s}};
    // The replacement has the length of the original, since nothing else in the page is adjusted:
    // one zero byte and two bytes a letter make 1 + 2 × 2 = 5 for "Ёж" as for "Hello", and 1 + 4 ×
    // 2 = 9 for "Годы" as for "Year 9999".
    for (const auto &patch : patches) {
        QByteArray cyrillic("\0", 1);
        // The low byte goes first, as in UTF-16 little-endian: "Ё" is U+0401 and is written as 01
        // 04.
        for (const QChar c : patch.to)
            cyrillic += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
        QCOMPARE(cyrillic.size(), patch.from.size());
        // These two bytes stand in front of a compressed text in the file. Searching with them
        // keeps the replacement away from the same letters elsewhere.
        const QByteArray marker("\xff\xfe");
        const QByteArray from = marker + patch.from;
        // Replacing something absent would change nothing and go unnoticed, and the later
        // comparison would blame the reader.
        QVERIFY(bytes.contains(from));
        // Replaces every occurrence, which is why "Ёж" is expected below in both text columns of
        // the first row.
        bytes.replace(from, QByteArray(marker + cyrillic));
    }
    const QString file = m_dir->filePath(u"cyrillic.mdb"_s);
    writeBytes(file, bytes);

    MdbReader reader(file);
    const ReadTable read = readAll(reader, u"DateTest"_s);
    QCOMPARE(read.rows.at(0).at(4).toString(), u"Ёж"_s);
    QCOMPARE(read.rows.at(0).at(5).toString(), u"Ёж"_s);
    QCOMPARE(read.rows.at(1).at(4).toString(), u"Годы"_s);
    QCOMPARE(read.rows.at(1).at(5).toString(), u"Лета"_s);
    // A text that was not replaced is still compressed and has to be read beside the new ones.
    QCOMPARE(read.rows.at(2).at(4).toString(), u"Pre-1900 years"_s);
    const QList<QStringList> exported = mdbExport(file, u"DateTest"_s);
    // Index 1 is the first row, behind the column names. The export confirms that the changed page
    // is valid to mdbtools as well.
    QCOMPARE(exported.value(1).value(4), u"Ёж"_s);
    QCOMPARE(exported.value(2).value(5), u"Лета"_s);
}

void TestAccessImport::refusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isolated");
    // Serves three rows below that start like a real Jet 4 file, so the refusal cannot come from
    // the signature and has to come from reading on; their message speaks of damage, not of a
    // foreign format.
    const QByteArray jet = fileBytes(fixture("jet4-datetest.mdb"));
    // In this process and through the helper, word for word the same.
    for (const bool isolated : {false, true}) {
        const char *where = isolated ? "helper" : "MdbReader";
        QTest::addRow("SQLite, %s", where)
                << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')
                << u"база данных SQLite"_s << isolated;
        QTest::addRow("text, %s", where)
                << QByteArray("ID;Name\n1;Базы данных\n")
                << u"не является базой данных Microsoft Access"_s << isolated;
        QTest::addRow("empty, %s", where)
                << QByteArray() << u"не является базой данных Microsoft Access"_s << isolated;
        QTest::addRow("the header alone, %s", where) << jet.left(64) << u"повреждён"_s << isolated;
        QTest::addRow("the header and zeros, %s", where)
                << jet.left(64) + QByteArray(20000, '\0') << u"повреждён"_s << isolated;
        QTest::addRow("the first page and noise, %s", where)
                << jet.left(4096) + QByteArray(50000, '\x5a') << u"повреждён"_s << isolated;
    }
}

void TestAccessImport::refusesOtherFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, isolated);
    const QString file = m_dir->filePath(u"old.mdb"_s);
    // The bytes are written under a fixed name, because the message has to mention it.
    writeBytes(file, bytes);
    try {
        // Opening alone has to throw; no table is asked for, and a reader that did open would be
        // destroyed at once.
        openReader(isolated, file);
        QFAIL("the file was read");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"old.mdb"_s), qPrintable(error.message()));
    }
    // The refused file must still hold the same bytes.
    QCOMPARE(fileBytes(file), bytes);
}

void TestAccessImport::neverWritesTheOldFile()
{
    const QString file = m_dir->filePath(u"old.mdb"_s);
    QVERIFY(QFile::copy(fixture("jet4-datetest.mdb"), file));
    // A copy takes over the permissions of the fixture, which may be read-only. With write
    // permission given, unchanged contents show that nobody wrote, not that nobody could.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = fileBytes(file);
    const QDateTime modified = QFileInfo(file).lastModified();
    {
        // The block destroys the reader before the file is examined, so that anything written on
        // closing would be found too.
        MdbReader reader(file);
        readAll(reader, u"DateTest"_s);
        // The import is refused because the file has none of the seven tables, just DateTest; the
        // refusal must not touch the old file either.
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 AccessImport::run(reader, file, m_new, {}, &createEmpty));
    }
    const CliResult run = runCliProgram({u"import-access"_s, file, m_new}, m_dir->path());
    QCOMPARE(run.status, 1);
    QCOMPARE(fileBytes(file), before);
    // The time of the last change is compared besides the contents, since writing back the same
    // bytes would leave those equal.
    QCOMPARE(QFileInfo(file).lastModified(), modified);
    QCOMPARE(entries(m_dir->path()), QStringList{u"old.mdb"_s});
}

void TestAccessImport::helperReadsAsMdbReader_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 4") << fixture("jet4-datetest.mdb");
    QTest::newRow("ACE") << fixture("ace12-asample.accdb");
}

// Texts, dates, currency, integers, yes/no and nulls come through the pipe as MdbReader reads
// them here.
void TestAccessImport::helperReadsAsMdbReader()
{
    QFETCH(QString, file);
    MdbReader direct(file);
    IsolatedAccessReader isolated(file, Helper, testLimits());
    // The list is compared as a whole, so the helper also has to keep the order of the tables.
    QCOMPARE(isolated.tables(), direct.tables());
    for (const QString &table : direct.tables()) {
        const ReadTable expected = readAll(direct, table);
        const ReadTable read = readAll(isolated, table);
        QCOMPARE(read.columns.size(), expected.columns.size());
        for (qsizetype c = 0; c < expected.columns.size(); ++c) {
            QCOMPARE(read.columns.at(c).name, expected.columns.at(c).name);
            QCOMPARE(read.columns.at(c).type, expected.columns.at(c).type);
        }
        // Two empty lists would be equal as well, so the table must have brought rows for the next
        // comparison to mean something.
        QVERIFY(!read.rows.isEmpty());
        QCOMPARE(read.rows, expected.rows);
    }
    // A table that does not exist has to arrive as a DataError in this process, not as an empty
    // list of columns.
    QVERIFY_THROWS_EXCEPTION(DataError, isolated.columns(u"Nothing"_s));
}

// The seven tables of the old program's file, served by the stand-in helper, land in the new file
// as the same tables read in this process do.
void TestAccessImport::movesEveryRowThroughTheHelper()
{
    // The import within this process gives the expected file; it goes under another name into the
    // same folder so that both can be read afterwards.
    FakeReader direct = oldProgramFile();
    const QString expected = m_dir->filePath(u"direct.mdb"_s);
    AccessImport::run(direct, u"old.mdb"_s, expected, {}, &createEmpty);
    // The stand-in reads no file: this one gives the size that bounds the rows.
    const QString old = m_dir->filePath(u"old.mdb"_s);
    QVERIFY(QFile::copy(fixture("jet4-datetest.mdb"), old));
    IsolatedAccessReader isolated(old, StandIn, testLimits());
    const AccessImport::Result result = AccessImport::run(isolated, old, m_new, {}, &createEmpty);
    // The columns and tables left out are known to the importer just from what the helper lists,
    // so they show that its description of the file came through whole.
    QCOMPARE(result.leftOutColumns, QStringList{u"Prepods.Photo"_s});
    QCOMPARE(result.leftOutTables, QStringList{u"Switchboard Items"_s});
    // Tables that a later schema version added have no source in the old file and are skipped; the
    // others must hold rows and be equal.
    for (const TableDecl &table : Schema::tables()) {
        if (table.since > 0)
            continue;
        QVERIFY(!storedRows(expected, table.name).isEmpty());
        QCOMPARE(storedRows(m_new, table.name), storedRows(expected, table.name));
    }
}

void TestAccessImport::damagedFiles_data()
{
    QTest::addColumn<Mutant>("mutant");
    QTest::addColumn<QString>("message");
    // This spelling, with "е", belongs to the message for a helper that ended or was stopped
    // without an answer; "повреждён" with "ё" comes from the reader itself when it refuses the
    // file. The rows thus tell which of the two has to happen.
    const QString damaged = u"поврежден или не является базой данных Access: "_s;
    // libmdb reads this one for ever, and this one until its memory is spent.
    QTest::newRow("Jet 4 truncated in its data, loops")
            << Mutant{"jet4-datetest.mdb", 151282} << damaged;
    QTest::newRow("Jet 4 truncated in its data, takes memory")
            << Mutant{"jet4-datetest.mdb", 151023} << damaged;
    QTest::newRow("ACE truncated in its data, loops")
            << Mutant{"ace12-asample.accdb", 440380} << damaged;
    // The cut at 8192 leaves two pages of 4096 bytes, so whatever the reader needs from the third
    // page on is gone.
    QTest::newRow("ACE truncated in its catalog")
            << Mutant{"ace12-asample.accdb", 8192} << u"повреждён"_s;
    QTest::newRow("Jet 4 header's key zeroed")
            << Mutant{"jet4-datetest.mdb", -1, 0x18, QByteArray(64, '\0')} << u"повреждён"_s;
    QTest::newRow("ACE header overwritten")
            << Mutant{"ace12-asample.accdb", -1, 0x40, QByteArray(64, '\xff')} << u"повреждён"_s;
    // 0x14 is the offset of the version, as in the headers of formatOf_data(); the rest of the
    // file is intact, so this one byte decides.
    QTest::newRow("Jet 4 version byte of no version")
            << Mutant{"jet4-datetest.mdb", -1, 0x14, QByteArray(1, '\x07')} << u"повреждён"_s;
    // 0x2000 is 2 × 4096, the start of the third page, which is emptied whole while the pages
    // around it keep their places.
    QTest::newRow("Jet 4 catalog page zeroed")
            << Mutant{"jet4-datetest.mdb", -1, 0x2000, QByteArray(4096, '\0')} << u"повреждён"_s;
}

// Whatever libmdb does on a damaged file, the import ends within seconds with a message naming
// the file and writes nothing; orventa-cli ends with status 1.
void TestAccessImport::damagedFiles()
{
    QFETCH(Mutant, mutant);
    QFETCH(QString, message);
    const QString file = m_dir->filePath(u"old.mdb"_s);
    writeBytes(file, mutantBytes(mutant));
    // orventa-cli meanwhile, on the same file.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives orventa-cli a limit as short as the one of testLimits(), so that both runs fit into
    // the 4000 ms checked below.
    environment.insert(u"ORVENTA_ACCESS_READ_TIMEOUT"_s, u"1"_s);
    QProcess cli;
    cli.setWorkingDirectory(m_dir->path());
    cli.setProcessEnvironment(environment);
    // start() returns at once, so the program works while the import below runs in this process.
    // It writes to a name of its own, new.mdb, and the two cannot meet at the target.
    cli.start(cliProgram(), {u"import-access"_s, u"old.mdb"_s, u"new.mdb"_s});
    QElapsedTimer timer;
    timer.start();
    try {
        // Depending on where the damage lies, the constructor or the import throws, so both stand
        // in the try block.
        IsolatedAccessReader reader(file, Helper, testLimits());
        AccessImport::run(reader, file, m_new, {}, &createEmpty);
        QFAIL("the damaged file was moved");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"old.mdb"_s), qPrintable(error.message()));
    }
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));

    QVERIFY(cli.waitForFinished(10000));
    // The same timer covers both runs, as they began together; one after the other they could take
    // twice as long.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    // Checked apart from the status: the helper may crash, but orventa-cli has to end by itself
    // with a message.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    // Neither target nor a temporary file of either run is left, just the input.
    QCOMPARE(entries(m_dir->path()), QStringList{u"old.mdb"_s});
}

void TestAccessImport::helperFaults_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("why");
    // How long the helper may run by the clock. It differs by row so that the limit under test is
    // the one reached first.
    QTest::addColumn<int>("wallMs");
    QTest::newRow("crash") << QByteArray("crash") << u"программа чтения завершилась аварийно"_s
                           << 1000;
    // A sleeping helper uses no processor time, so the clock has to end it, after 1000 ms.
    QTest::newRow("hang") << QByteArray("hang") << u"его чтение не закончилось за 1 с"_s << 1000;
    // The processor's limit, not the wall-clock's, ends it.
    QTest::newRow("spin") << QByteArray("spin")
                          << u"его чтение заняло больше 1 с времени процессора"_s << 3000;
    // With 3000 ms on the clock the memory limit of 256 MiB has time to be the cause, and the
    // message has to say so.
    QTest::newRow("memory without end")
            << QByteArray("allocate") << u"ей не хватило 256 МиБ памяти"_s << 3000;
    QTest::newRow("garbage") << QByteArray("garbage") << u"передала неверные данные"_s << 1000;
    QTest::newRow("a frame of the wrong kind")
            << QByteArray("wrong-answer") << u"передала неверные данные"_s << 1000;
    // The helper ends normally with status 0 but sends nothing, so a good status alone must not
    // count as success.
    QTest::newRow("no answer") << QByteArray("silent") << u"не передав ответа (код 0)"_s << 1000;
    QTest::newRow("a crash half-way through the rows")
            << QByteArray("crash-in-rows") << u"программа чтения завершилась аварийно"_s << 1000;
    // The attempt to write has to end the helper abnormally; the test then looks at the target
    // file as well.
    QTest::newRow("a file written") << QByteArray("write") << u"аварийно"_s << 1000;
}

// The stand-in helper does what libmdb did on damaged files, and worse: each is the message of a
// damaged file within seconds, nothing written, and the file the helper tried to write is as it
// was.
void TestAccessImport::helperFaults()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, why);
    QFETCH(int, wallMs);
    IsolatedAccessReader::Limits limits = testLimits();
    // Replaces the clock limit of testLimits() and leaves its limits on processor time and memory
    // as they are.
    limits.wallTime = std::chrono::milliseconds(wallMs);
    const QString target = m_dir->filePath(u"target.txt"_s);
    // The known contents make any change by the helper visible, including the file being emptied.
    writeBytes(target, "kept");
    // The stand-in reads no file: this one gives the size that bounds the rows.
    const QString old = m_dir->filePath(u"old.mdb"_s);
    QVERIFY(QFile::copy(fixture("jet4-datetest.mdb"), old));
    qputenv("ORVENTA_TEST_READER_TARGET", QFile::encodeName(target));
    const StandInFault misbehave(fault);
    QElapsedTimer timer;
    timer.start();
    try {
        IsolatedAccessReader reader(old, StandIn, limits);
        AccessImport::run(reader, old, m_new, {}, &createEmpty);
        QFAIL("the import succeeded");
    } catch (const DataError &error) {
        // The start names the file and the part checked next gives the cause, so the user learns
        // both from one message.
        QVERIFY2(error.message().startsWith(damagedMessage(old)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
    }
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(entries(m_dir->path()), (QStringList{u"old.mdb"_s, u"target.txt"_s}));
    QCOMPARE(fileBytes(target), QByteArray("kept"));
}

void TestAccessImport::cliSurvivesTheHelper_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("crash") << QByteArray("crash");
    QTest::newRow("hang") << QByteArray("hang");
    QTest::newRow("crash half-way") << QByteArray("crash-in-rows");
}

// orventa-cli finds its helper beside itself: a copy of it with the stand-in beside it.
void TestAccessImport::cliSurvivesTheHelper()
{
    QFETCH(QByteArray, fault);
    const QString bin = m_dir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString cli = bin + u"/orventa-cli"_s;
    const QString helper = bin + u"/orventa-access-reader"_s;
    // A hard link costs no space and puts a real entry into the folder, whereas a symbolic link
    // could lead a program back to the place of its target. Linking fails across file systems, and
    // then the file is copied.
    for (const auto &[from, to] : {std::pair{cliProgram(), cli}, std::pair{StandIn, helper}})
        QVERIFY(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
                || QFile::copy(from, to));
    // The databases get a folder apart from the programs, so that its listing at the end contains
    // nothing else.
    const QString work = m_dir->filePath(u"work"_s);
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QFile::copy(fixture("jet4-datetest.mdb"), work + u"/old.mdb"_s));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVENTA_ACCESS_READ_TIMEOUT"_s, u"1"_s);
    QProcess process;
    process.setWorkingDirectory(work);
    process.setProcessEnvironment(environment);
    // Without a fault the stand-in serves the old program's file: the import succeeds.
    process.start(cli, {u"import-access"_s, u"old.mdb"_s, u"good.mdb"_s});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QFileInfo::exists(work + u"/good.mdb"_s));

    environment.insert(u"ORVENTA_TEST_READER_FAULT"_s, QString::fromLatin1(fault));
    // QProcess took a copy of the environment before, so the added variable counts from here. It
    // goes to orventa-cli, whose helper inherits it; this process stays unaffected.
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    // Started after the good run, so that the limit applies to the faulty one alone.
    timer.start();
    process.start(cli, {u"import-access"_s, u"old.mdb"_s, u"new.mdb"_s});
    QVERIFY(process.waitForFinished(10000));
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The file is named as on the command line, relative to the working folder, behind the name of
    // the command.
    QVERIFY2(err.contains(u"orventa-cli import-access: "_s + damagedMessage(u"old.mdb"_s)),
             qPrintable(err));
    // good.mdb is from the first run; of new.mdb and of temporary files nothing may be left.
    QCOMPARE(entries(work), (QStringList{u"good.mdb"_s, u"old.mdb"_s}));
}

void TestAccessImport::cliRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    // In these rows 2 stands for wrong arguments, such as an unknown option, a missing file name
    // or a bad year, and 1 for an import that was refused.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("message");

    // The first and the last of the seven tables are both expected, so the message has to list
    // what is missing instead of stopping at the first.
    QTest::newRow("a Jet 4 file of another program")
            << QStringList{fixture("jet4-datetest.mdb"), u"DataBase.mdb"_s} << 1
            << QStringList{u"нет таблицы Fakultets (Факультеты)"_s,
                           u"нет таблицы Uch_plan (Учебный план)"_s, u"Таблицы файла: DateTest."_s,
                           u"Ничего не записано."_s};
    QTest::newRow("an ACE file of another program")
            << QStringList{fixture("ace12-asample.accdb"), u"DataBase.mdb"_s} << 1
            << QStringList{u"нет таблицы Prepods (Преподаватели)"_s,
                           u"Таблицы файла: Asset Items."_s};
    QTest::newRow("not a year") << QStringList{fixture("jet4-datetest.mdb"), u"DataBase.mdb"_s,
                                               u"--year"_s, u"2024"_s}
                                << 2 << QStringList{u"«2024» — не учебный год"_s};
    // ours.mdb and notes.txt are made by cliRefusals() in the folder where the program runs, so
    // the rows can name them without a path; none.mdb is never made.
    QTest::newRow("a database of ours") << QStringList{u"ours.mdb"_s, u"DataBase.mdb"_s} << 1
                                        << QStringList{u"база данных SQLite"_s};
    QTest::newRow("not an Access file") << QStringList{u"notes.txt"_s, u"DataBase.mdb"_s} << 1
                                        << QStringList{u"не является базой данных Microsoft "
                                                       "Access (формата Jet или ACE)"_s};
    QTest::newRow("no old file") << QStringList{u"none.mdb"_s, u"DataBase.mdb"_s} << 1
                                 << QStringList{u"Файла «none.mdb» нет."_s};
    // The source is a readable Access file, yet the message expected is about the target, which is
    // therefore checked on its own.
    QTest::newRow("the new file exists") << QStringList{fixture("jet4-datetest.mdb"), u"ours.mdb"_s}
                                         << 1 << QStringList{u"Файл «ours.mdb» уже существует"_s};
    QTest::newRow("no folder for the new file")
            << QStringList{fixture("jet4-datetest.mdb"), u"none/DataBase.mdb"_s} << 1
            << QStringList{u"Каталога"_s};
    QTest::newRow("one file") << QStringList{u"ours.mdb"_s} << 2
                              << QStringList{u"укажите старый и новый файлы"_s};
    QTest::newRow("unknown option") << QStringList{u"--force"_s, u"ours.mdb"_s, u"DataBase.mdb"_s}
                                    << 2 << QStringList{u"неизвестный параметр «--force»"_s};
}

void TestAccessImport::cliRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, message);
    createEmpty(m_dir->filePath(u"ours.mdb"_s));
    writeBytes(m_dir->filePath(u"notes.txt"_s), "Кафедры: 2\n");
    // Kept because ours.mdb serves as the source in one row and as an existing target in another;
    // in both it has to come through unchanged.
    const QByteArray ours = fileBytes(m_dir->filePath(u"ours.mdb"_s));
    const QStringList before = entries(m_dir->path());

    const CliResult run = runCliProgram(QStringList{u"import-access"_s} + arguments, m_dir->path());
    QCOMPARE(run.status, status);
    for (const QString &part : message)
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
    // The listing is compared with the one before the run, so neither DataBase.mdb nor a temporary
    // file may have appeared.
    QCOMPARE(entries(m_dir->path()), before);
    QCOMPARE(fileBytes(m_dir->filePath(u"ours.mdb"_s)), ours);
}

// Runs the tests with a core application and no windows, so no display is needed. The moc file is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_access_import.moc"
