// orventa-cli: `init` writes the declared schema, never overwrites a file, and `--demo` fills a
// data set whose every value-set column holds only the listed values; bad arguments do nothing.

#include "CliRun.h"
#include "FileFaults.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read-only look into a database file, independent of the program's data layer.
class Reader
{
public:
    // Opens read-only, so a missing file is a failed open and is not created. The path goes
    // through QFile::encodeName because SQLite takes bytes, and Cyrillic names have to reach it in
    // the encoding the file system uses. The result is kept for ok(); ask it before trusting what
    // the queries return.
    explicit Reader(const QString &path)
    {
        m_ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                               nullptr)
                == SQLITE_OK;
    }
    // Closing needs no test of m_ok: SQLite may hand out a handle even when opening fails, and
    // that handle must be closed too, while closing a null one does nothing.
    ~Reader() { sqlite3_close(m_db); }
    bool ok() const { return m_ok; }

    // Runs one statement and returns its rows, each cell as a null, a qint64, a double or a
    // QString. A statement that does not prepare prints a warning and gives an empty list, the
    // same result as a query that finds nothing, so look for the warning when a count is
    // unexpectedly 0.
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> result;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            qWarning("%s: %s", utf8.constData(), sqlite3_errmsg(m_db));
            return result;
        }
        // Stepping ends at the first result that is not a row, whether that is the end of the data
        // or an error. The cells collected before it are returned.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // SQLite types each value and not the column, so the switch asks about every cell
                // anew: one column may give an integer in one row and text in the next.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL:
                    row.append(QVariant());
                    break;
                case SQLITE_INTEGER:
                    row.append(qint64(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(stmt, i));
                    break;
                default:
                    row.append(QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
                }
            }
            result.append(row);
        }
        sqlite3_finalize(stmt);
        return result;
    }

    qint64 count(const QString &sql) { return rows(sql).value(0).value(0).toLongLong(); }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

// Names in a folder, sorted, so the result can be compared with a literal list. Hidden entries are
// included because some temporary files of the program begin with a dot; without them a leftover
// would go unseen by the checks for an empty folder.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened gives an empty array, just as an empty file does; where the
// difference matters, check the folder's entries as well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of every table, in key order, as text: two equal dumps mean equal data.
QString dump(Reader &db)
{
    // One line per row, the table name first and then the cells after bars: a row with key 1, text
    // A and a null becomes "Name|1|A|NULL". Sorting by key keeps the text independent of the order
    // in which the rows happen to be stored.
    QString text;
    for (const TableDecl &table : Schema::tables()) {
        for (const QVariantList &row :
             db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"")
                             .arg(table.name, table.keyColumn()))) {
            text += table.name;
            for (const QVariant &v : row)
                text += u'|' + (v.isNull() ? QStringLiteral("NULL") : v.toString());
            text += u'\n';
        }
    }
    return text;
}

// Keys have the form Table.Column and are split at the dot by checkDataSet. The texts are compared
// exactly, with case and full stops, so a change to a listed value in the generator has to be
// repeated here.
const QHash<QString, QStringList> &valueSets()
{
    static const QHash<QString, QStringList> sets{
            {QStringLiteral("Uch_plan.Forma_kontr"),
             {QStringLiteral("Зачет"), QStringLiteral("Экзамен")}},
            {QStringLiteral("Uch_plan.Forma_obuch"),
             {QStringLiteral("Очная"), QStringLiteral("Заочная")}},
            {QStringLiteral("Prepods.Uch_stepen"),
             {QStringLiteral("Кандидат наук"), QStringLiteral("Доктор наук"),
              QStringLiteral("Нет")}},
            {QStringLiteral("Prepods.Uch_zvanie"),
             {QStringLiteral("Доцент"), QStringLiteral("Профессор"), QStringLiteral("Академик"),
              QStringLiteral("Нет")}},
            {QStringLiteral("Prepods.Doljnost"),
             {QStringLiteral("Ассистент"), QStringLiteral("Преподаватель"),
              QStringLiteral("Ст. преподаватель"), QStringLiteral("Доцент"),
              QStringLiteral("Профессор")}},
            {QStringLiteral("Prepods.Sex"), {QStringLiteral("Муж."), QStringLiteral("Жен.")}},
            {QStringLiteral("Stavki.Vid_zanyatosti"),
             {QStringLiteral("Штатный"), QStringLiteral("Внутренний совместитель"),
              QStringLiteral("Почасовик")}},
            {QStringLiteral("Prepods.Obrazovanie"),
             {QStringLiteral("Среднее"), QStringLiteral("Среднеспециальное"),
              QStringLiteral("Высшее")}},
            {QStringLiteral("Prepods.Sem_poloj"),
             {QStringLiteral("Женат (замужем)"), QStringLiteral("Холост (Не замужем)")}},
    };
    return sets;
}

// Checks what every demo data set must satisfy, whatever its size.
void checkDataSet(Reader &db)
{
    // Every column of every row holds a value of its declared kind: no nulls, no empty texts,
    // texts within 50 characters, dates as valid YYYY-MM-DD, yes/no as 0 or 1. The hand
    // corrections of the load are null: a value there would replace a derived one.
    for (const TableDecl &table : Schema::tables()) {
        // Three kinds of column are told apart: the rate and hours of Stavki, where exactly one is
        // null, the hand corrections, which are all null, and the rest, which must be filled and
        // match their declared type.
        for (const ColumnDecl &column : table.columns) {
            // A почасовик has hours and no rate, any other employment a rate and no hours.
            if (table.name == u"Stavki" && (column.name == u"Stavka" || column.name == u"Chasy")) {
                // Counts the rows where "is null" and "should be null" disagree. For Stavka the
                // second test is Vid_zanyatosti = 'Почасовик': such a row with a null rate gives 1
                // <> 1 and is not counted, with a rate of 0.5 it gives 0 <> 1 and is. For Chasy
                // the operator is turned round.
                QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Stavki WHERE (\"%1\" IS "
                                                 "NULL) <> (Vid_zanyatosti %2 'Почасовик')")
                                          .arg(column.name,
                                               column.name == u"Stavka" ? u"=" : u"<>")),
                         0);
                continue;
            }
            // The suffix of the name alone marks a hand correction, so a column named this way is
            // exempt from the type checks below and must be null in each row.
            if (column.name.endsWith(u"_hand")) {
                QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" IS "
                                                 "NOT NULL")
                                          .arg(table.name, column.name)),
                         0);
                continue;
            }
            const QString where = table.name + u'.' + column.name;
            // The declared type of a column does not bind what SQLite stores in it, so typeof is
            // asked for each value along with the value itself.
            const auto values = db.rows(QStringLiteral("SELECT \"%1\", typeof(\"%1\") FROM \"%2\"")
                                                .arg(column.name, table.name));
            // An empty table fails here; the loop below would otherwise pass without having looked
            // at anything.
            QVERIFY2(!values.isEmpty(), qPrintable(where));
            for (const QVariantList &row : values) {
                const QString type = row.at(1).toString();
                const QString text = row.at(0).toString();
                switch (column.type) {
                case ColumnType::AutoNumber:
                case ColumnType::Integer:
                    QVERIFY2(type == u"integer", qPrintable(where + u' ' + type));
                    break;
                case ColumnType::Boolean:
                    // SQLite has no yes/no type: a boolean is an integer, and the text form is
                    // compared to rule out values such as 2 or -1.
                    QVERIFY2(type == u"integer" && (text == u"0" || text == u"1"),
                             qPrintable(where + u' ' + text));
                    break;
                case ColumnType::Date:
                    // Both tests are needed: the pattern fixes the shape with its leading zeros,
                    // and QDate rejects a date that has the shape but does not exist, such as
                    // 2023-02-30.
                    QVERIFY2(type == u"text"
                                     && QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"))
                                                .match(text)
                                                .hasMatch()
                                     && QDate::fromString(text, Qt::ISODate).isValid(),
                             qPrintable(where + u' ' + text));
                    break;
                case ColumnType::Text:
                    // The length is taken from the QString, so a Cyrillic letter counts as one
                    // character although it takes two bytes in the file.
                    QVERIFY2(type == u"text" && !text.isEmpty() && text.size() <= 50,
                             qPrintable(where + u' ' + text));
                    break;
                }
            }
        }
    }

    // The value sets, exactly.
    for (auto it = valueSets().cbegin(); it != valueSets().cend(); ++it) {
        // "Prepods.Sex" gives the table "Prepods" from section 0 and the column "Sex" from section
        // 1.
        const QString table = it.key().section(u'.', 0, 0);
        const QString column = it.key().section(u'.', 1, 1);
        for (const QVariantList &row :
             db.rows(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(column, table)))
            QVERIFY2(it.value().contains(row.at(0).toString()),
                     qPrintable(it.key() + QStringLiteral(": ") + row.at(0).toString()));
    }
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Uch_plan WHERE Semestr NOT BETWEEN 1 "
                                     "AND 10")),
             0);

    // Formats of the teacher's card.
    for (const QVariantList &row : db.rows(QStringLiteral(
                 "SELECT GPS, INN, Seriya, N_pasporta, Date_rojd, Date_vidan, FIO FROM Prepods"))) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{3}-\\d{3}-\\d{3}-\\d{2}$"))
                         .match(row.at(0).toString())
                         .hasMatch(),
                 qPrintable(row.at(0).toString()));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{12}$"))
                         .match(row.at(1).toString())
                         .hasMatch(),
                 qPrintable(row.at(1).toString()));
        // The two ranges mean exactly four digits for the series and six for the number, neither
        // with a leading zero, which an integer could not keep.
        QVERIFY(row.at(2).toLongLong() >= 1000 && row.at(2).toLongLong() <= 9999);
        QVERIFY(row.at(3).toLongLong() >= 100000 && row.at(3).toLongLong() <= 999999);
        // Comparing the dates as text is enough: year, month and day stand in that order at fixed
        // width, so "2001-05-03" sorts after "1980-12-31". The date of issue must be later than
        // the date of birth.
        QVERIFY2(row.at(5).toString() > row.at(4).toString(), qPrintable(row.at(6).toString()));
        // Splitting at single spaces also catches a doubled or trailing space: it would produce an
        // empty fourth part.
        QCOMPARE(row.at(6).toString().split(u' ').size(), 3); // surname, name, patronymic
    }
    // A teacher's sex agrees with the patronymic.
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Prepods WHERE (Sex = 'Муж.') <> "
                                     "(FIO LIKE '%ич')")),
             0);

    // Every reference finds its row, and a curriculum row's group belongs to its specialty.
    for (const ReferenceDecl &ref : Schema::references()) {
        // The key column of the referenced table comes from the schema, so a reference added there
        // is checked here with no change to this loop.
        const TableDecl *target = Schema::table(ref.referencedTable);
        // The null test stands apart because NULL NOT IN (...) is itself null in SQL, and WHERE
        // would drop such a row from the count. With it, a missing reference is counted just like
        // one that points nowhere.
        QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" IS NULL OR "
                                         "\"%2\" NOT IN (SELECT \"%4\" FROM \"%3\")")
                                  .arg(ref.table, ref.column, ref.referencedTable,
                                       target->keyColumn())),
                 0);
    }
    // The curriculum row and its group each carry a specialty, so the two can disagree even when
    // both references are valid. The join pairs them and counts the disagreements.
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Uch_plan u JOIN Grups g USING "
                                     "(ID_grupi) WHERE g.ID_spec <> u.ID_spec")),
             0);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Grups WHERE Kolvo_studs <= 0")), 0);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot whose name it extends. Each test works in a temporary folder of its own, so none
// depends on what another left. Most start the real program; where sizes must be chosen,
// createDatabaseFile is called directly.
class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    void initWritesTheDeclaredSchema();
    void initDefaultsToDataBaseMdbInTheCurrentFolder();
    void initRefusesAnExistingFile_data();
    void initRefusesAnExistingFile();
    void initReportsAnUnwritablePlace();
    void initInAFolderWithoutWritePermission();
    void initOnAFaultyDisk_data();
    void initOnAFaultyDisk();
    void killedInitLeavesNoDatabase_data();
    void killedInitLeavesNoDatabase();
    void initKeepsAFileThatAppearsMeanwhile();
    void killedFolderRunLeavesNothingForTheNext_data();
    void killedFolderRunLeavesNothingForTheNext();
    void killedUpgradeLeavesOnlyItsCopy_data();
    void killedUpgradeLeavesOnlyItsCopy();
    void everyFileTakesTheModeOfTheUmask_data();
    void everyFileTakesTheModeOfTheUmask();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void demoDataSet();
    void demoDataSetIsReproducible();
    void demoDataSetScales();
    void failedInitLeavesNoFile();
    void badArguments_data();
    void badArguments();
    void help_data();
    void help();
    void version_data();
    void version();
    void noLoginSessionAddsNothingToStandardError_data();
    void noLoginSessionAddsNothingToStandardError();
};

void tst_Cli::initWritesTheDeclaredSchema()
{
    QTemporaryDir dir;
    const CliResult r
            = runCliProgram({QStringLiteral("init"), QStringLiteral("new.mdb")}, dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("new.mdb")));
    // Comparing the whole listing, and not just looking for the file, also shows that no temporary
    // file or journal stays beside the database.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("new.mdb")});
    // These are the opening bytes of an SQLite 3 file. The extension .mdb says nothing about the
    // format.
    QVERIFY(fileBytes(dir.filePath(QStringLiteral("new.mdb"))).startsWith("SQLite format 3"));

    Reader db(dir.filePath(QStringLiteral("new.mdb")));
    QVERIFY(db.ok());
    // Gathered as sets, since the order of tables in sqlite_master does not matter. Names
    // beginning with sqlite_ are left out: SQLite makes such tables for itself, for instance to
    // keep the counters of autoincrement keys.
    QSet<QString> tables;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                "LIKE 'sqlite_%'")))
        tables.insert(row.at(0).toString());
    QSet<QString> declared;
    for (const TableDecl &table : Schema::tables())
        declared.insert(table.name);
    QCOMPARE(tables, declared);
    // The comparison above follows the schema wherever it goes; this number does not. Adding or
    // dropping a table means changing it here on purpose.
    QCOMPARE(tables.size(), 11);

    for (const TableDecl &table : Schema::tables()) {
        // Each row of table_info describes one column: cell 1 is its name, 2 its type and 5 its
        // place in the primary key, 0 when it is not part of it.
        const auto info = db.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
        // Equal numbers here, with each column of the file found in the declaration below, leave
        // no declared column missing.
        QCOMPARE(info.size(), table.columns.size());
        for (const QVariantList &column : info) {
            const ColumnDecl *decl = table.column(column.at(1).toString());
            QVERIFY2(decl, qPrintable(table.name + u'.' + column.at(1).toString()));
            QCOMPARE(decl->name, column.at(1).toString()); // spelled as declared
            QVERIFY2(Schema::typeMatches(decl->type, column.at(2).toString()),
                     qPrintable(decl->name + u' ' + column.at(2).toString()));
            // Holds in both directions: an AutoNumber column is the key, and a column of another
            // type is not.
            QCOMPARE(column.at(5).toLongLong() == 1, decl->type == ColumnType::AutoNumber); // key
        }
        // A new file has one row: its academic year, the current one.
        QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table.name)),
                 table.name == u"AcademicYears" ? 1 : 0);
    }
    // That year holds today: it began on the last 1 September and is named by its two years.
    const QList<QVariantList> year
            = db.rows(QStringLiteral("SELECT Name_year, First_day FROM AcademicYears"));
    const QDate firstDay = QDate::fromString(year.at(0).at(1).toString(), Qt::ISODate);
    // The year includes its first day and excludes the same day a year later. On 10 March 2024 the
    // first day must be 2023-09-01 and the name "2023/2024"; on 1 September 2024 itself the year
    // is already 2024/2025.
    QVERIFY(firstDay <= QDate::currentDate() && QDate::currentDate() < firstDay.addYears(1));
    QCOMPARE(firstDay.day(), 1);
    QCOMPARE(firstDay.month(), 9);
    QCOMPARE(year.at(0).at(0).toString(),
             u"%1/%2"_qs.arg(firstDay.year()).arg(firstDay.year() + 1));
    QCOMPARE(db.count(QStringLiteral("PRAGMA user_version")), SchemaVersion::Current);

    // The references are declared in the file, so the database refuses orphaning a row.
    int references = 0;
    for (const TableDecl &table : Schema::tables())
        references += int(
                db.rows(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(table.name)).size());
    QCOMPARE(references, int(Schema::references().size()));
}

void tst_Cli::initDefaultsToDataBaseMdbInTheCurrentFolder()
{
    QTemporaryDir dir;
    // No file name is given, so the name and the place come from the program: DataBase.mdb in the
    // folder it is started in.
    const CliResult r
            = runCliProgram({QStringLiteral("init"), QStringLiteral("--demo")}, dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("DataBase.mdb")});
    Reader db(dir.filePath(QStringLiteral("DataBase.mdb")));
    QVERIFY(db.count(QStringLiteral("SELECT COUNT(*) FROM Prepods")) > 0);
}

void tst_Cli::initRefusesAnExistingFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "<database>": a database made by init
    QTest::addColumn<bool>("demo");

    QTest::newRow("text file") << QByteArray("keep me\n") << false;
    // The empty file is a case of its own: SQLite would take a file of zero length for a new
    // database and fill it, so the refusal has to rest on the file's existence and not on its
    // content.
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("database, init") << QByteArray("<database>") << false;
    QTest::newRow("database, init --demo") << QByteArray("<database>") << true;
}

void tst_Cli::initRefusesAnExistingFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, demo);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DataBase.mdb"));
    if (content == "<database>") {
        // Three curriculum rows keep the prepared database small. It is made in this process, so
        // the program under test runs only once, for the refusal.
        DemoSizes sizes;
        sizes.curriculumRows = 3;
        createDatabaseFile(path, &sizes);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Taken after the preparation and before the run: the bytes show that the file was not
    // touched, the listing that nothing was put beside it.
    const QByteArray before = fileBytes(path);
    const QStringList entriesBefore = entries(dir.path());

    QStringList arguments{QStringLiteral("init")};
    if (demo)
        arguments << QStringLiteral("--demo");
    arguments << path;
    const CliResult r = runCliProgram(arguments, dir.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("уже существует")), qPrintable(r.err));
    QVERIFY(fileBytes(path) == before);
    QCOMPARE(entries(dir.path()), entriesBefore);
}

void tst_Cli::initReportsAnUnwritablePlace()
{
    QTemporaryDir dir;
    // A folder that does not exist, and a name that is a folder.
    const CliResult missing = runCliProgram(
            {QStringLiteral("init"), dir.filePath(QStringLiteral("no/x.mdb"))}, dir.path());
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("Не удалось создать файл")),
             qPrintable(missing.err));

    // A folder under the wanted name is refused as an existing file is, with the same message and
    // status, and nothing may be written into it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const CliResult folder
            = runCliProgram({QStringLiteral("init"), QStringLiteral("sub")}, dir.path());
    QCOMPARE(folder.status, 1);
    QVERIFY2(folder.err.contains(QStringLiteral("уже существует")), qPrintable(folder.err));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("sub")});
    QVERIFY(entries(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

void tst_Cli::initInAFolderWithoutWritePermission()
{
    QTemporaryDir dir;
    // QTemporaryDir gives access to its owner alone. When the program runs as nobody it must still
    // pass through this folder to reach the locked one, or the refusal would come from the wrong
    // folder.
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadOther | QFile::ExeOther));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // The owner loses the right to write too, so the refusal also comes when the tests run as an
    // ordinary user. Reading stays allowed, which the listing at the end needs.
    QVERIFY(QFile::setPermissions(
            locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Root writes anywhere: the program runs as nobody then.
    const CliResult r
            = runCliProgram({QStringLiteral("init"), QStringLiteral("locked/new.mdb")}, dir.path(),
                            QProcessEnvironment::systemEnvironment(), &ChildSetup::dropRoot);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Не удалось создать файл «locked/new.mdb»: нет прав на "
                                           "запись в папку «%1»")
                                    .arg(locked)),
             qPrintable(r.err));
    QVERIFY(entries(locked).isEmpty());
}

void tst_Cli::initOnAFaultyDisk_data()
{
    QTest::addColumn<QString>("mountOptions");
    QTest::addColumn<QString>("message");

    // The demo database takes some 90 KB.
    QTest::newRow("full disk") << QStringLiteral("size=32k")
                               << QStringLiteral("Не удалось создать файл «disk/DataBase.mdb»: "
                                                 "на диске недостаточно места");
    QTest::newRow("read-only disk")
            << QStringLiteral("ro")
            << QStringLiteral("Не удалось создать файл «disk/DataBase.mdb»: папка «%1» на диске, "
                              "доступном только для чтения");
}

// A disk that refuses the new database: the message says why and nothing is left on it.
void tst_Cli::initOnAFaultyDisk()
{
    QFETCH(QString, mountOptions);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    // The read-only message names the folder by its full path, which is known only now that the
    // temporary folder exists. The message for a full disk has no placeholder and stays as it is.
    if (message.contains(QStringLiteral("%1")))
        message = message.arg(disk);
    QVERIFY(QDir().mkdir(disk));
    const QString listing = dir.filePath(QStringLiteral("listing"));
    // The tmpfs lives in the script's own mount namespace; its listing is written outside it.
    const ProcessResult r = runWithPrivateMounts(
            QStringLiteral("disk=$1; listing=$2; options=$3; shift 3\n"
                           "mount -t tmpfs -o \"$options\" tmpfs \"$disk\" || exit 90\n"
                           "\"$@\"; status=$?\n"
                           "ls -A \"$disk\" > \"$listing\"\n"
                           "exit $status\n"),
            {disk, listing, mountOptions, cliProgram(), QStringLiteral("init"),
             QStringLiteral("--demo"), QStringLiteral("disk/DataBase.mdb")},
            dir.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("orventa-cli init: ")) && r.err.contains(message),
             qPrintable(r.err));
    QFile list(listing);
    QVERIFY(list.open(QIODevice::ReadOnly));
    // An empty listing means that no database and no temporary file was left on the disk; ls -A
    // would show hidden names as well.
    QCOMPARE(list.readAll(), QByteArray());
}

namespace {

// Runs orventa-cli ARGUMENTS under strace in the folder; with killAt > 0 strace kills it at
// its killAt-th call of `syscall` (SQLite writes its pages with pwrite64, the other files are
// written with write), before that call is made. Returns how many such calls it made, or -1 when
// it did not end as told.
int runKilledAt(const QStringList &arguments, const QString &folder, const QString &syscall,
                int killAt)
{
    // The log goes into the parent of the folder, so it does not turn up when a test lists the
    // folder. The folder passed in must therefore lie inside the test's temporary folder and not
    // be that folder itself.
    const QString log = QDir(folder).filePath(QStringLiteral("../strace.log"));
    // With -f strace also follows threads and child processes and begins each line of the log with
    // a process number. The count at the end relies on the space after that number.
    QStringList traced{QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                       QStringLiteral("trace=") + syscall};
    if (killAt > 0)
        traced << QStringLiteral("-e")
               << QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(syscall).arg(killAt);
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("strace"), traced + QStringList{cliProgram()} + arguments);
    if (!process.waitForFinished(60000))
        return -1;
    // strace ends the way its program did, so a kill is seen either as a crash of strace itself or
    // as the status 137, which is 128 plus signal 9.
    const bool killed
            = process.exitStatus() == QProcess::CrashExit || process.exitCode() == 128 + 9;
    // The run must end as asked: a program that finishes although killAt is 5 gives -1, and so
    // does one that is killed or fails while killAt is 0. An end by kill is the success of a run
    // with killAt above 0.
    if (killed != (killAt > 0) || (killAt == 0 && process.exitCode() != 0)) {
        qWarning("strace: %s", process.readAllStandardError().constData());
        return -1;
    }
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The space before and the bracket after the name keep longer names apart and count a call
    // once even if strace splits it over two lines. A comma-separated list of calls matches no
    // line and gives 0, so the count means something for a single call only.
    return int(file.readAll().count(QByteArray(' ' + syscall.toLatin1() + '(')));
}

int runTracingWrites(const QStringList &arguments, const QString &folder, int killAt)
{
    return runKilledAt(arguments, folder, QStringLiteral("pwrite64"), killAt);
}

// Holds the lock of a temporary entry, as a live run of the program does while it writes it.
class HeldLock
{
public:
    // Opening for reading is enough for flock and works for a folder as well as for a file.
    // O_CLOEXEC matters: a program started from the test would otherwise inherit the descriptor
    // and share the lock.
    explicit HeldLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        // LOCK_NB makes a lock held elsewhere a failure instead of an endless wait. The
        // constructor cannot report it, so check held() before relying on the lock.
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the descriptor releases the lock, so the entry counts as live exactly as long as
    // this object exists.
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, and the first of the two to go would
    // already release the lock.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// The macro must expand to a string literal, as it is joined with the path at compile time. The
// tests only read or copy this file; an upgrade must run on a copy.
QString versionZeroFixture()
{
    return QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/schema/version0-demo.mdb");
}

} // namespace

void tst_Cli::killedInitLeavesNoDatabase_data()
{
    QTest::addColumn<int>("write"); // the write it is killed at: 1 first, 0 middle, -1 last
    QTest::newRow("first write") << 1;
    QTest::newRow("a write in the middle") << 0;
    QTest::newRow("last write") << -1;
}

// Killed while it writes, init leaves at most its temporary file, never a DataBase.mdb that the
// program refuses and init will not replace; the next init makes the database.
void tst_Cli::killedInitLeavesNoDatabase()
{
    QFETCH(int, write);
    const QStringList init{QStringLiteral("init"), QStringLiteral("--demo")};
    QTemporaryDir dir;
    const QString counted = dir.filePath(QStringLiteral("counted"));
    const QString killed = dir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkdir(counted) && QDir().mkdir(killed));
    // A complete run, in a folder of its own, tells how many writes there are. The kill positions
    // assume that the second run makes the same writes in the same order.
    const int writes = runTracingWrites(init, counted, 0);
    QVERIFY2(writes > 10, qPrintable(QString::number(writes)));
    // With 40 writes the three rows kill at the 1st, the 20th and the 40th. The check for more
    // than 10 above keeps these positions apart.
    const int killAt = write == 1 ? 1 : write == 0 ? writes / 2 : writes;
    QVERIFY(runTracingWrites(init, killed, killAt) >= 0);

    const QStringList left = entries(killed);
    // Even the last write comes before the database takes its name, so DataBase.mdb must not be
    // here in any of the three cases. An empty folder is allowed too.
    QVERIFY2(left.size() <= 1, qPrintable(left.join(u' ')));
    for (const QString &name : left)
        QVERIFY2(name.startsWith(QStringLiteral("DataBase.mdb.init-")), qPrintable(name));

    const CliResult again = runCliProgram(init, killed);
    QVERIFY2(again.status == 0, qPrintable(again.err));
    // Only the presence of the database is asked for, not a folder with nothing else: the
    // temporary file of the killed run may still be there.
    QVERIFY(entries(killed).contains(QStringLiteral("DataBase.mdb")));
    Reader db(QDir(killed).filePath(QStringLiteral("DataBase.mdb")));
    QVERIFY(db.ok());
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Prepods")), 28);
    // The new database must equal the one from the undisturbed counting run, row for row. This
    // rests on the demo data being the same each time, which demoDataSetIsReproducible checks.
    QCOMPARE(dump(db), [&] {
        Reader complete(QDir(counted).filePath(QStringLiteral("DataBase.mdb")));
        return dump(complete);
    }());
}

// Another process creates the file while init builds its own: the rename does not replace it.
void tst_Cli::initKeepsAFileThatAppearsMeanwhile()
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // strace holds the rename back for 1.5 s; the other file appears meanwhile.
    process.start(
            QStringLiteral("strace"),
            {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
             QStringLiteral("-e"), QStringLiteral("trace=rename,renameat,renameat2,link,linkat"),
             QStringLiteral("-e"),
             QStringLiteral("inject=rename,renameat,renameat2,link,linkat:delay_enter=1500000"),
             cliProgram(), QStringLiteral("init"), QStringLiteral("--demo")});
    QVERIFY(process.waitForStarted());
    // True once the temporary entry of init is there and DataBase.mdb is still to be named: the
    // moment at which the other file has to appear.
    const auto building = [&] {
        return entries(dir.path()).filter(QStringLiteral("DataBase.mdb.init-")).size() == 1;
    };
    // Waiting for that entry is what makes the test about the rename. A file created earlier could
    // be met before init builds anything, and that is the case initRefusesAnExistingFile covers.
    QTRY_VERIFY_WITH_TIMEOUT(building(), 10000);
    const QString path = dir.filePath(QStringLiteral("DataBase.mdb"));
    {
        QFile other(path);
        // NewOnly makes the opening fail if DataBase.mdb already exists. Should init win the race
        // despite the delay, the test stops here and does not overwrite the database.
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        other.write("another program's file");
    }
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Файл «DataBase.mdb» уже существует")), qPrintable(err));
    QCOMPARE(fileBytes(path), QByteArray("another program's file"));
    // Besides keeping the other file, init must have removed its own temporary one.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("DataBase.mdb")});
}

void tst_Cli::killedFolderRunLeavesNothingForTheNext_data()
{
    QTest::addColumn<int>("write"); // the write it is killed at: 1 first, 0 middle, -1 last
    QTest::newRow("first write") << 1;
    QTest::newRow("a write in the middle") << 0;
    QTest::newRow("last write of a plan") << -1;
}

// A run of plans into a folder killed while it writes leaves its hidden work behind; the next run
// into that folder removes what killed runs left (of this program's and of earlier ones, whose
// files no one holds locked) and nothing that a live run holds.
void tst_Cli::killedFolderRunLeavesNothingForTheNext()
{
    QFETCH(int, write);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir plans(QDir(work).filePath(QStringLiteral("plans")));
    QVERIFY(QDir().mkpath(plans.path()));
    QCOMPARE(runCliProgram({QStringLiteral("init"), QStringLiteral("--demo")}, work).status, 0);
    const QStringList report{QStringLiteral("report"), QStringLiteral("individual-plan"),
                             QStringLiteral("--all"), QStringLiteral("--pdf-dir"),
                             QStringLiteral("plans")};
    // The last write is the report on standard output, after every file took its name.
    const int writes = runKilledAt(report, work, QStringLiteral("write"), 0);
    QVERIFY2(writes > 20, qPrintable(QString::number(writes)));
    const QStringList complete = entries(plans.path());
    // One plan for each of the 28 teachers of the demo data. The names are kept as the expected
    // result of the run after the kill.
    QCOMPARE(complete.size(), 28);
    // The counting run filled the folder; it is emptied so that whatever is found after the kill
    // comes from the killed run.
    QVERIFY(plans.removeRecursively() && QDir().mkdir(plans.path()));

    // With 100 writes the kill comes at the 1st, the 50th or the 99th. The 100th is left out since
    // the files have their final names by then and no hidden work would remain.
    const int killAt = write == 1 ? 1 : write == 0 ? writes / 2 : writes - 1;
    QVERIFY(runKilledAt(report, work, QStringLiteral("write"), killAt) >= 0);
    const QStringList killed
            = entries(plans.path())
                      .filter(QRegularExpression(QStringLiteral("^\\.orventa-.*\\.part$")));
    QVERIFY2(!killed.isEmpty(), qPrintable(entries(plans.path()).join(u' ')));

    // What an earlier version of the program left, and a live run's folder.
    const QString earlier = plans.filePath(QStringLiteral(".orventa-Ab12Cd.part"));
    // The temporary QFile closes at the end of the statement, leaving an empty file that no
    // process holds locked, so the next run has to remove it.
    QVERIFY(QFile(earlier).open(QIODevice::WriteOnly));
    const QString live = plans.filePath(QStringLiteral(".orventa-LiveRn.part"));
    QVERIFY(QDir().mkdir(live));
    QVERIFY(QFile(QDir(live).filePath(QStringLiteral("plan.pdf"))).open(QIODevice::WriteOnly));
    // Must outlive the second run: released earlier, the folder would look like the remains of a
    // killed run and be removed.
    const HeldLock lock(live);
    QVERIFY(lock.held());

    const CliResult again = runCliProgram(report, work);
    QVERIFY2(again.status == 0, qPrintable(again.err));
    // The live folder sorts first, then come the 28 plans. Neither the killed run's entries nor
    // the earlier file may appear.
    QCOMPARE(entries(plans.path()), QStringList{QStringLiteral(".orventa-LiveRn.part")} + complete);
    QCOMPARE(entries(live), QStringList{QStringLiteral("plan.pdf")});
}

void tst_Cli::killedUpgradeLeavesOnlyItsCopy_data()
{
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("call"); // the call it is killed at: 0 the middle one, -1 the last
    QTest::addColumn<bool>("upgraded"); // the kill came after the commit

    // The copy is written with write(), the database with pwrite64(): first its journal, then
    // its pages; the copy takes its name after the commit.
    QTest::newRow("writing the copy") << QStringLiteral("write") << 2 << false;
    QTest::newRow("writing the journal") << QStringLiteral("pwrite64") << 1 << false;
    QTest::newRow("writing the file") << QStringLiteral("pwrite64") << 0 << false;
    QTest::newRow("writing the file's last page") << QStringLiteral("pwrite64") << -1 << false;
    // The list covers the variants of rename, whichever the C library uses. runKilledAt cannot
    // count the calls of a list, so such a row needs a fixed position and not 0 or -1.
    QTest::newRow("naming the copy") << QStringLiteral("rename,renameat,renameat2") << 1 << true;
}

// An upgrade killed anywhere leaves at most its copy under a name that says it is unfinished
// (FILE.bak-0.part); the next upgrade of the file removes it (the file kept its version) or
// names it (the upgrade had committed), and ends with the file upgraded and one copy beside it:
// the file as it was.
void tst_Cli::killedUpgradeLeavesOnlyItsCopy()
{
    QFETCH(QString, syscall);
    QFETCH(int, call);
    QFETCH(bool, upgraded);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkdir(work));
    const QString path = QDir(work).filePath(QStringLiteral("DataBase.mdb"));
    // The fixture is read before anything runs. The finished copy is compared with these bytes at
    // the end.
    const QByteArray before = fileBytes(versionZeroFixture());
    const QStringList upgrade{QStringLiteral("upgrade"), QStringLiteral("DataBase.mdb")};
    int killAt = call;
    // Only the middle and last positions need a counting run: with 30 calls they become 15 and 30.
    // A positive number is used as it stands.
    if (call <= 0) {
        QVERIFY(QFile::copy(versionZeroFixture(), path));
        const int calls = runKilledAt(upgrade, work, syscall, 0);
        QVERIFY2(calls > 10, qPrintable(QString::number(calls)));
        killAt = call == 0 ? calls / 2 : calls;
        // The counting run upgraded the file and left a copy beside it, so the folder is made anew
        // and the killed run starts from version 0.
        QVERIFY(QDir(work).removeRecursively() && QDir().mkdir(work));
    }
    QVERIFY(QFile::copy(versionZeroFixture(), path));
    QVERIFY(runKilledAt(upgrade, work, syscall, killAt) >= 0);
    // Only the copies are looked at, since a kill may also leave SQLite's journal. The one copy
    // must still carry its unfinished name, even in the row where the upgrade had committed.
    QCOMPARE(entries(work).filter(QStringLiteral(".bak-")),
             QStringList{QStringLiteral("DataBase.mdb.bak-0.part")});

    // Killed before its commit, the upgrade is made again; after it, there is nothing to do.
    const CliResult again = runCliProgram(upgrade, work);
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QVERIFY2(again.out.contains(upgraded ? QStringLiteral("обновлять нечего")
                                         : QStringLiteral("Файл обновлён с версии данных 0")),
             qPrintable(again.out));
    // The whole listing this time: neither an unfinished copy nor a journal may outlast the second
    // run.
    QCOMPARE(entries(work),
             (QStringList{QStringLiteral("DataBase.mdb"), QStringLiteral("DataBase.mdb.bak-0")}));
    // Equality with the fixture matters most where the kill came amid the page writes: the copy
    // must hold the file from before the first attempt, not a half-upgraded one.
    QCOMPARE(fileBytes(path + QStringLiteral(".bak-0")), before);
    Reader db(path);
    QVERIFY(db.ok());
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM AcademicYears")), 1);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Uch_plan")), 180);
}

void tst_Cli::everyFileTakesTheModeOfTheUmask_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // a file, or a folder whose every file is looked at
    QTest::addColumn<int>("databaseMode"); // of the version 0 file that upgrade is given
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");

    const QString db = QStringLiteral("--database=DataBase.mdb");
    const QString report = QStringLiteral("report");
    const QString teachers = QStringLiteral("teachers");
    const QString plans = QStringLiteral("individual-plan");
    const QString all = QStringLiteral("--all");
    for (const int mask : {022, 027}) {
        // Adds a row whose name carries the mask in octal, so the same case under 022 and 027 can
        // be told apart. It returns a pointer, hence the star before each use below.
        const auto row = [mask](const char *name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, umask %2")
                                                     .arg(QLatin1String(name))
                                                     .arg(mask, 3, 8, QLatin1Char('0'))));
        };
        // 0666 less 022 is 0644, and less 027 is 0640: the group keeps reading in both cases,
        // others only in the first.
        const int mode = 0666 & ~mask;
        *row("PDF") << QStringList{report, teachers, db, QStringLiteral("--pdf=out.pdf")}
                    << QStringLiteral("out.pdf") << 0 << mask << mode;
        *row("RTF") << QStringList{report, teachers, db, QStringLiteral("--rtf=out.rtf")}
                    << QStringLiteral("out.rtf") << 0 << mask << mode;
        *row("report to XLSX") << QStringList{report, teachers, db, QStringLiteral("--xlsx=r.xlsx")}
                               << QStringLiteral("r.xlsx") << 0 << mask << mode;
        *row("export to XLSX") << QStringList{QStringLiteral("export"), QStringLiteral("Prepods"),
                                              db, QStringLiteral("--xlsx=out.xlsx")}
                               << QStringLiteral("out.xlsx") << 0 << mask << mode;
        *row("export to CSV") << QStringList{QStringLiteral("export"), QStringLiteral("Prepods"),
                                             db, QStringLiteral("--csv=out.csv")}
                              << QStringLiteral("out.csv") << 0 << mask << mode;
        *row("PDF folder") << QStringList{report, plans, all, db, QStringLiteral("--pdf-dir=.")}
                           << QStringLiteral(".") << 0 << mask << mode;
        *row("RTF folder") << QStringList{report, plans, all, db, QStringLiteral("--rtf-dir=.")}
                           << QStringLiteral(".") << 0 << mask << mode;
        *row("new database") << QStringList{QStringLiteral("init"), QStringLiteral("new.mdb")}
                             << QStringLiteral("new.mdb") << 0 << mask << mode;
        *row("upgrade's copy") << QStringList{QStringLiteral("upgrade"), QStringLiteral("old.mdb")}
                               << QStringLiteral("old.mdb.bak-0") << 0666 << mask << mode;
    }
    // The copy of a file that only its owner may read is not readable by others either.
    QTest::newRow("upgrade's copy of a private file")
            << QStringList{QStringLiteral("upgrade"), QStringLiteral("old.mdb")}
            << QStringLiteral("old.mdb.bak-0") << 0600 << 022 << 0600;
}

// Every file orventa-cli writes is made as a saved file is: readable and writable as the umask
// lets them be (0666 less the umask).
void tst_Cli::everyFileTakesTheModeOfTheUmask()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, databaseMode);
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QDir work(dir.filePath(QStringLiteral("work")));
    QVERIFY(QDir().mkdir(work.path()));
    // A mode other than 0 also marks the upgrade rows, which get a version 0 file. The remaining
    // rows, apart from init, need a demo database to read.
    if (databaseMode != 0) {
        const QString old = work.filePath(QStringLiteral("old.mdb"));
        QVERIFY(QFile::copy(versionZeroFixture(), old));
        // Set explicitly, because the mode QFile::copy gives depends on the fixture's own, and the
        // expected mode of the copy depends on this one.
        QCOMPARE(::chmod(QFile::encodeName(old).constData(), mode_t(databaseMode)), 0);
    } else if (arguments.first() != QStringLiteral("init")) {
        // The database is put one level above the working folder. In the rows that write into "."
        // it would otherwise be counted among the 28 results.
        QCOMPARE(runCliProgram({QStringLiteral("init"), QStringLiteral("--demo"),
                                QStringLiteral("../DataBase.mdb")},
                               work.path())
                         .status,
                 0);
        // Turns "--database=DataBase.mdb" into "--database=../DataBase.mdb" to match. The equals
        // sign in the pattern ties the replacement to an option's value.
        arguments.replaceInStrings(QStringLiteral("=DataBase.mdb"),
                                   QStringLiteral("=../DataBase.mdb"));
    }
    // The fetched variable umask hides the system function of that name, so the call inside the
    // lambda needs its leading colons.
    const CliResult r
            = runCliProgram(arguments, work.path(), QProcessEnvironment::systemEnvironment(),
                            [umask] { ::umask(mode_t(umask)); });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QStringList files{work.filePath(output)};
    // For a folder the files in it are checked, one plan per teacher. The count guards against a
    // loop over nothing.
    if (QFileInfo(files.first()).isDir()) {
        files.clear();
        for (const QString &name : entries(work.filePath(output)))
            files.append(work.filePath(name));
        QCOMPARE(files.size(), 28);
    }
    for (const QString &file : std::as_const(files)) {
        if (databaseMode != 0 && file.endsWith(QStringLiteral("old.mdb")))
            continue;
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        // st_mode also holds the type of the file; the mask 07777 leaves the permissions and the
        // special bits, so an unexpected setuid bit would fail too. Modes are printed in octal,
        // for example 0644.
        QVERIFY2(int(status.st_mode & 07777) == mode,
                 qPrintable(QStringLiteral("%1: %2, not %3")
                                    .arg(QFileInfo(file).fileName())
                                    .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
                                    .arg(mode, 4, 8, QLatin1Char('0'))));
    }
}

void tst_Cli::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{QStringLiteral("help")};
    QTest::newRow("init") << QStringList{QStringLiteral("init"), QStringLiteral("new.mdb")};
}

// Standard output on a full device: the report of what was done is lost, and the status says so.
void tst_Cli::outputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Writing to /dev/full fails with "no space left" on Linux while opening it succeeds, so the
    // error shows up only when output is actually written.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(cliProgram(), arguments);
    QVERIFY(process.waitForFinished(30000));
    // A crash would leave no meaningful exit code, so a normal end is checked before the status.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral(
                     "orventa-cli: не удалось вывести результат: на диске недостаточно места")),
             qPrintable(err));
}

void tst_Cli::demoDataSet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.mdb"));
    const CliResult r
            = runCliProgram({QStringLiteral("init"), QStringLiteral("--demo"), path}, dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));

    Reader db(path);
    QVERIFY(db.ok());
    struct Range
    {
        const char *table;
        int min, max;
    };
    // Both bounds are allowed values. The ranges leave the generator some freedom in its default
    // sizes; exact numbers are checked in demoDataSetScales, where the test sets them.
    for (const Range &range :
         {Range{"Fakultets", 3, 4}, Range{"Kafedri", 6, 8}, Range{"Specials", 6, 8},
          Range{"Grups", 15, 20}, Range{"Disciplins", 30, 40}, Range{"Prepods", 25, 30},
          Range{"Uch_plan", 150, 1000}}) {
        const qint64 n = db.count(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(range.table)));
        QVERIFY2(n >= range.min && n <= range.max,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(range.table)).arg(n)));
    }
    checkDataSet(db);
    // A failed check inside checkDataSet returns only from that function. Without this test the
    // slot would go on after the failure and add confusing messages.
    if (QTest::currentTestFailed())
        return;

    // A realistic spread: several semesters and both forms of assessment and study; specialty
    // codes like 09.03.01; every teacher's degree is one the teachers list counts.
    QVERIFY(db.count(QStringLiteral("SELECT COUNT(DISTINCT Semestr) FROM Uch_plan")) >= 4);
    // The value sets were checked above, so two distinct values here mean that both forms occur.
    // The same holds for the form of study and, with three, for the degrees.
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(DISTINCT Forma_kontr) FROM Uch_plan")), 2);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(DISTINCT Forma_obuch) FROM Uch_plan")), 2);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(DISTINCT Kurs_rab) FROM Uch_plan")), 2);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(DISTINCT Uch_stepen) FROM Prepods")), 3);
    for (const QVariantList &row : db.rows(QStringLiteral("SELECT Shifr_spec FROM Specials")))
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{2}$"))
                         .match(row.at(0).toString())
                         .hasMatch(),
                 qPrintable(row.at(0).toString()));
    // No two teachers share a full name.
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(DISTINCT FIO) FROM Prepods")),
             db.count(QStringLiteral("SELECT COUNT(*) FROM Prepods")));
}

void tst_Cli::demoDataSetIsReproducible()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mdb"));
    const QString b = dir.filePath(QStringLiteral("b.mdb"));
    QCOMPARE(
            runCliProgram({QStringLiteral("init"), QStringLiteral("--demo"), a}, dir.path()).status,
            0);
    QCOMPARE(
            runCliProgram({QStringLiteral("init"), QStringLiteral("--demo"), b}, dir.path()).status,
            0);
    Reader dbA(a), dbB(b);
    const QString dumpA = dump(dbA);
    // Two empty dumps would be equal as well, for instance if neither file could be read. The
    // minimum length rules that out.
    QVERIFY(dumpA.size() > 1000);
    QCOMPARE(dumpA, dump(dbB));
}

void tst_Cli::demoDataSetScales()
{
    // Sizes beyond the named rows, as benchmarks ask for: the same rules hold.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    // The command line shown by help offers no sizes, so the generator is called directly. Each
    // size and the seed is set explicitly here, and the counts below must follow them.
    DemoSizes sizes;
    sizes.faculties = 6;
    sizes.departments = 13;
    sizes.specialties = 11;
    sizes.groups = 45;
    sizes.disciplines = 80;
    sizes.teachers = 120;
    sizes.curriculumRows = 2000;
    sizes.seed = 7;
    // Catching DataError turns a refusal by the generator into an ordinary test failure with its
    // message; an exception leaving a test slot would end the whole run.
    try {
        createDatabaseFile(path, &sizes);
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.message()));
    }
    Reader db(path);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Fakultets")), 6);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Kafedri")), 13);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Specials")), 11);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Grups")), 45);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Disciplins")), 80);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Prepods")), 120);
    QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM Uch_plan")), 2000);
    checkDataSet(db);
}

void tst_Cli::failedInitLeavesNoFile()
{
    // A failure after the tables were created (here: sizes the generator refuses) removes the
    // half-written file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("half.mdb"));
    DemoSizes sizes;
    sizes.teachers = 0;
    // The flag makes a missing exception a failure; with a bare catch the test would pass even if
    // zero teachers were accepted.
    bool thrown = false;
    try {
        createDatabaseFile(path, &sizes);
    } catch (const DataError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The folder has to be completely empty: no half.mdb, and no temporary file or journal under
    // another name either.
    QCOMPARE(entries(dir.path()), QStringList());
}

void tst_Cli::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no command") << QStringList() << QStringLiteral("не указана команда");
    QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << QStringLiteral("неизвестная команда");
    QTest::newRow("unknown option")
            << QStringList{QStringLiteral("init"), QStringLiteral("--bogus")}
            << QStringLiteral("неизвестный параметр");
    QTest::newRow("short option") << QStringList{QStringLiteral("init"), QStringLiteral("-d"),
                                                 QStringLiteral("x.mdb")}
                                  << QStringLiteral("неизвестный параметр");
    QTest::newRow("two files") << QStringList{QStringLiteral("init"), QStringLiteral("a.mdb"),
                                              QStringLiteral("b.mdb")}
                               << QStringLiteral("не больше одного файла");
    // An empty name is an argument that was given, unlike a missing one, so it must not fall back
    // to DataBase.mdb.
    QTest::newRow("empty file name")
            << QStringList{QStringLiteral("init"), QString()} << QStringLiteral("пустое имя файла");
}

void tst_Cli::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const CliResult r = runCliProgram(arguments, dir.path());
    // Status 2 means the command line was not understood; a command that was understood but failed
    // gives 1, as in initRefusesAnExistingFile.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Использование: orventa-cli")), qPrintable(r.err));
    // Matters for the init rows: the arguments have to be checked in full before any file is made,
    // or "init --bogus" could leave a database behind.
    QVERIFY(entries(dir.path()).isEmpty());
}

void tst_Cli::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{QStringLiteral("help")};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
    // Asking for help wins over the command it stands with: init is not carried out, which the
    // empty folder confirms in the test.
    QTest::newRow("init --help") << QStringList{QStringLiteral("init"), QStringLiteral("--help")};
    QTest::newRow("init --demo -h")
            << QStringList{QStringLiteral("init"), QStringLiteral("--demo"), QStringLiteral("-h")};
}

void tst_Cli::help()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const CliResult r = runCliProgram(arguments, dir.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(QStringLiteral("init [--demo] [ФАЙЛ]")), qPrintable(r.out));
    QVERIFY(entries(dir.path()).isEmpty());
}

void tst_Cli::version_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--version") << QStringLiteral("--version");
    QTest::newRow("-v") << QStringLiteral("-v");
}

void tst_Cli::version()
{
    QFETCH(QString, option);
    QTemporaryDir dir;
    const CliResult r = runCliProgram({option}, dir.path());
    QCOMPARE(r.status, 0);
    // The version macro must be a string literal, as it is joined with its neighbours at compile
    // time. The output is compared whole, so an additional line would fail.
    QCOMPARE(r.out, QStringLiteral("orventa-cli " ORVENTA_VERSION "\n"));
    QVERIFY(entries(dir.path()).isEmpty());
}

void tst_Cli::noLoginSessionAddsNothingToStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // all of standard error

    QTest::newRow("help") << QStringList{QStringLiteral("help")} << 0 << QString();
    QTest::newRow("init") << QStringList{QStringLiteral("init"), QStringLiteral("new.mdb")} << 0
                          << QString();
    // A report paints its pages: the GUI application object is made.
    QTest::newRow("report") << QStringList{QStringLiteral("report"),     QStringLiteral("teachers"),
                                           QStringLiteral("--database"), QStringLiteral("db.mdb"),
                                           QStringLiteral("--pdf"),      QStringLiteral("t.pdf")}
                            << 0 << QString();
    // The name db.mdb is the one the test prepares beforehand, so this init fails by design. Its
    // message is given in full with the line break, since standard error is compared exactly.
    QTest::newRow("a failing command")
            << QStringList{QStringLiteral("init"), QStringLiteral("db.mdb")} << 1
            << QStringLiteral("orventa-cli init: Файл «db.mdb» уже существует. Команда init не "
                              "перезаписывает файлы: укажите другое имя или удалите этот файл.\n");
}

// Without a login session (as root, from cron, in CI) XDG_RUNTIME_DIR is unset: standard error
// carries the command's own messages and nothing else.
void tst_Cli::noLoginSessionAddsNothingToStandardError()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // Every row gets this database: the report reads it, the failing init runs into it, and the
    // others ignore it.
    QVERIFY(runCliProgram(
                    {QStringLiteral("init"), QStringLiteral("--demo"), QStringLiteral("db.mdb")},
                    dir.path())
                    .status
            == 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt programs may print a warning of their own when this variable is missing. Only it is
    // removed; the rest of the environment stays as the test has it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const CliResult r = runCliProgram(arguments, dir.path(), environment);
    QCOMPARE(r.status, status);
    // Equality and not a search for a part of the text: one additional line from a library is just
    // what this test is to catch.
    QCOMPARE(r.err, error);
}

// Makes a main with a core application only, so the tests need no display. The .moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
