// Start-up: the real program in temporary folders (each failure of the database file ends it with
// status 1 and leaves the file as it was; a good file gets to the main window and status 0), and
// the splash window on its own (layout, timer, the fade in one tick).

#include "AccessFixture.h"
#include "TestUtil.h"

#include "app/AccessConversion.h"
#include "app/DatabaseFiles.h"
#include "app/SplashScreen.h"
#include "app/StartDialog.h"
#include "app/Startup.h"
#include "common/Fonts.h"
#include "common/Settings.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "importing/IsolatedAccessReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the program once per case in its own temporary folders and compares output, exit status,
// settings and files with what the case expects. initTestCase prepares the long runs and launches
// them without waiting; they sit in m_runs under the case name, and the matching test methods
// later fetch their run by that name, wait for it and check it. The case lists are functions
// called both when launching and when building data rows, so the names agree. The other tests stay
// in this process: they drive Startup with lambdas in place of opening and asking, or click
// through the start dialog and the splash.
const QString DatabaseName = QStringLiteral("DataBase.mdb");
// Used as a lower bound for runs that pass the splash, as an upper bound for runs that must end
// before it, and as the interval the splash timer must have.
constexpr int SplashMs = 5000;

// Writes a database from the declared schema, changed on the way by `tweak`, which may drop
// columns or tables or change declared types.
void writeSqlite(const QString &path, const std::function<void(QList<TableDecl> &)> &tweak,
                 QHash<QString, QString> typeOverrides = {})
{
    // This is a local copy, so a tweak changes only the file being written and not the schema the
    // program compares it with.
    QList<TableDecl> tables = Schema::tables();
    if (tweak)
        tweak(tables);
    sqlite3 *db = nullptr;
    // A failed check here returns from this helper only. The code that goes on to use the file has
    // to look at QTest::currentTestFailed(), as initTestCase does.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    for (const TableDecl &table : tables) {
        QStringList columns;
        for (const ColumnDecl &column : table.columns) {
            // Overrides are looked up as table.column: with "Grups.Kolvo_studs" mapped to TEXT
            // that one column is declared TEXT, and a column without an entry keeps the type the
            // schema gives it.
            const QString key = table.name + u'.' + column.name;
            columns.append(u'"' + column.name + QStringLiteral("\" ")
                           + typeOverrides.value(key, Schema::sqlType(column.type)));
        }
        // Only names and types are written, without keys or constraints, so these files serve for
        // checks of the structure and not as working databases.
        const QByteArray sql = QStringLiteral("CREATE TABLE \"%1\" (%2)")
                                       .arg(table.name, columns.join(QStringLiteral(", ")))
                                       .toUtf8();
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A file of this program's version, whatever its tables.
    const QByteArray stamp
            = SchemaVersion::stampStatements(Database::Engine::Sqlite, SchemaVersion::Current)
                      .first()
                      .toUtf8();
    QCOMPARE(sqlite3_exec(db, stamp.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// WriteOnly truncates, so an existing file is replaced and an empty array gives a file of zero
// length, which the "empty file" case relies on. The file is closed when the function returns, so
// the whole content is on disk before a run starts.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An xorshift generator with a constant start value: each call yields the same sequence, so a
// failing case fails again with the same bytes. A longer result begins with the bytes of a shorter
// one.
QByteArray pseudoRandomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        // The three steps depend on their order and on 32-bit unsigned arithmetic dropping the
        // bits shifted out. A state of 0 would stay 0 for ever, so the start value must not be 0.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    return bytes;
}

// Builds a first page of 4096 bytes that is Access only in its signature. For "Standard Jet DB"
// that is 4 leading bytes, 15 of signature and a closing zero, 20 in all, followed by 4096 - 20 =
// 4076 filler bytes.
QByteArray accessHeader(const char *signature)
{
    // The length is given because the literal starts with a zero byte; taken as a C string it
    // would be empty.
    QByteArray bytes("\x00\x01\x00\x00", 4);
    bytes += signature;
    bytes += '\0';
    bytes += pseudoRandomBytes(4096 - int(bytes.size()));
    return bytes;
}

// The name is the tag of the data row and also the key in m_runs, so it has to be unique: a second
// case of the same name would replace the first one's run. `make` is called before the program
// starts, with the full path of DataBase.mdb in the run's folder.
struct FailureCase
{
    QString name;
    std::function<void(const QString &path)> make; // empty: no file at all
    QString expectedText; // part of the message that says what is wrong
};

// The cases go from no file at all, through files that are not SQLite, to SQLite files with the
// wrong structure and finally one whose structure is right but whose rows are not. Where the
// structure is wrong, the expected text is the name of a table or column, so the message has to
// say which one.
QList<FailureCase> failureCases()
{
    return {
            {QStringLiteral("no file"), {}, QStringLiteral("не найден")},
            {QStringLiteral("empty file"), [](const QString &p) { writeBytes(p, {}); },
             QStringLiteral("не является базой данных")},
            {QStringLiteral("random bytes"),
             [](const QString &p) { writeBytes(p, pseudoRandomBytes(8192)); },
             QStringLiteral("не является базой данных")},
            {QStringLiteral("Access (Jet) file"),
             [](const QString &p) { writeBytes(p, accessHeader("Standard Jet DB")); },
             QStringLiteral("база данных Microsoft Access от прежней версии программы. Эта версия "
                            "работает с базой данных SQLite: перенесите данные в новый файл")},
            {QStringLiteral("Access (ACE) file"),
             [](const QString &p) { writeBytes(p, accessHeader("Standard ACE DB")); },
             QStringLiteral("Microsoft Access")},
            {QStringLiteral("SQLite, other tables"),
             [](const QString &p) {
                 // The whole list is replaced, so the file is a valid SQLite database with none of
                 // the declared tables in it.
                 writeSqlite(p, [](QList<TableDecl> &t) {
                     t = {{QStringLiteral("Notes"),
                           QString(),
                           {{QStringLiteral("Text"), ColumnType::Text}}}};
                 });
             },
             QStringLiteral("Fakultets")},
            {QStringLiteral("SQLite, table missing"),
             [](const QString &p) {
                 writeSqlite(p, [](QList<TableDecl> &t) {
                     // One table goes and the rest stay, so the message must name exactly the one
                     // that is gone.
                     t.removeIf([](const TableDecl &d) { return d.name == u"Disciplins"; });
                 });
             },
             QStringLiteral("Disciplins")},
            {QStringLiteral("SQLite, column missing"),
             [](const QString &p) {
                 writeSqlite(p, [](QList<TableDecl> &t) {
                     for (TableDecl &d : t)
                         if (d.name == u"Prepods")
                             d.columns.removeIf(
                                     [](const ColumnDecl &c) { return c.name == u"INN"; });
                 });
             },
             QStringLiteral("INN")},
            {QStringLiteral("SQLite, wrong column type"),
             [](const QString &p) {
                 // No tweak is passed: each table and column is present, and the declared type of
                 // one column is the only difference.
                 writeSqlite(p, {},
                             {{QStringLiteral("Grups.Kolvo_studs"), QStringLiteral("TEXT")}});
             },
             QStringLiteral("Kolvo_studs")},
            {QStringLiteral("SQLite, damaged pages"),
             [](const QString &p) {
                 DemoSizes sizes;
                 // A complete database made by the program's own writer, so the damage done next
                 // is the one thing wrong with it.
                 createDatabaseFile(p, &sizes);
                 QFile file(p);
                 QVERIFY(file.open(QIODevice::ReadWrite));
                 // The schema page stays readable; the pages of the rows do not.
                 QVERIFY(file.seek(3 * 4096));
                 // The filler runs from offset 3 * 4096 = 12288 to the old end, so the file keeps
                 // its size and the damage shows only in the content of the pages.
                 file.write(pseudoRandomBytes(int(file.size()) - 3 * 4096));
             },
             QStringLiteral("повреждён")},
    };
}

// One run of the program in a folder of its own, started at once so that the runs (five seconds
// of splash each) overlap.
struct Run
{
    // Members are destroyed in reverse order, so `process` goes before the two folders: its
    // destructor kills a program that is still running, and only then are the folders removed.
    QTemporaryDir dir;
    QTemporaryDir config; // XDG_CONFIG_HOME: the run's own settings, never the user's
    QProcess process;
    QElapsedTimer clock;
    // This and the next two are the state of the folder just before the launch, taken by start()
    // and compared after the end of the run.
    bool hadFile = false;
    QByteArray fileBefore;
    QStringList entriesBefore;
    // Stays -1 until finish() has been called.
    qint64 elapsedMs = -1;

    QString database() const { return dir.filePath(DatabaseName); }
    // Hidden entries are listed as well, so a leftover such as a journal beside the database is
    // noticed. Sorting by name makes the lists from before and after comparable.
    QStringList entries() const
    {
        return QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Takes the snapshot, sets up the environment and launches, in that order. The file and the
    // settings of the run must be complete before the call, or the snapshot would not describe
    // what the program found.
    void start(const QProcessEnvironment &extra, const QStringList &arguments = {})
    {
        hadFile = QFile::exists(database());
        if (hadFile) {
            QFile file(database());
            if (file.open(QIODevice::ReadOnly))
                fileBefore = file.readAll();
        }
        entriesBefore = entries();
        // The system's environment is the base, because the program may need its paths; the
        // entries below then replace the ones that would show windows, wait for a user or reach
        // the user's settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVENTA_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // Inserted last, so a value passed by the caller wins over the ones set above.
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        // The default DataBase.mdb and relative arguments such as sub/x.mdb are resolved against
        // this folder.
        process.setWorkingDirectory(dir.path());
        clock.start();
        // Returns without waiting for the program, which is what lets the runs overlap. A program
        // that could not be started is noticed in finish(), which then returns false.
        process.start(QStringLiteral(ORVENTA_PROGRAM), arguments);
    }

    // Waits up to a minute. elapsedMs is the time from start() to the return of this wait, so it
    // is never less than the life of the program. Call it once per run: waitForFinished() also
    // returns false for a process already known to have ended.
    bool finish()
    {
        const bool done = process.waitForFinished(60000);
        elapsedMs = clock.elapsed();
        return done;
    }

    // The database file that the run's settings remember; empty when none.
    QString rememberedDatabase() const
    {
        // The path below the configuration folder has to be the one the program writes to. When
        // the run has saved nothing, the file or the key is missing and value() gives an empty
        // string.
        const QSettings settings(config.filePath(QStringLiteral("orventa/orventa.ini")),
                                 QSettings::IniFormat);
        return settings.value(QStringLiteral("database/last")).toString();
    }

    // Writes the run's settings as a run over `database` would have left them.
    void remember(const QString &database)
    {
        // QSettings writes its changes out at the latest in its destructor, at the end of this
        // function, so the file is there when start() is called afterwards.
        QSettings settings(config.filePath(QStringLiteral("orventa/orventa.ini")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/last"), database);
        settings.setValue(QStringLiteral("database/recent"), QStringList{database});
    }
};

// Ten curriculum rows are enough where only the choice of file matters. A DataError is turned into
// a test failure here, since an exception must not leave a test method; the caller still carries
// on and has to check for the failure.
void writeDemoDatabase(const QString &path)
{
    try {
        DemoSizes sizes;
        sizes.curriculumRows = 10;
        createDatabaseFile(path, &sizes);
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.message()));
    }
}

// The line the program prints about its main window. The trailing line break is part of it, so a
// search for it matches the whole path and not a longer one that merely begins the same way.
QString smokeLine(const QString &database)
{
    return QStringLiteral("main window: visible=1 title=Подсистема \"Орвента\" size=690x465 "
                          "database=")
            + database + u'\n';
}

// A real run over a database file found another way than DataBase.mdb in the current folder, or
// refused. `prepare` lays out the run's folders and settings and returns the arguments; the run
// then opens `expected` (an absolute path), or fails with `failureText`.
struct ChoiceCase
{
    // The key of both the run and its second folder, in m_runs and m_elsewhere.
    QString name;
    std::function<QStringList(Run &run, QTemporaryDir &elsewhere)> prepare;
    // Left empty in the cases that fail. databaseChoice() returns before calling it there, because
    // calling an empty std::function throws.
    std::function<QString(const Run &run, const QTemporaryDir &elsewhere)> expected;
    QString failureText; // set: status 1 with this text, nothing opened
};

// Together the cases fix the order of preference: the file given, then the remembered one, then
// DataBase.mdb in the current folder. A file that was given but is missing or bad ends the run; it
// is not passed over for the next candidate.
QList<ChoiceCase> choiceCases()
{
    // The lambdas below capture this helper by value, since they are called after this function
    // has returned.
    const auto other = [](const QTemporaryDir &elsewhere) {
        return elsewhere.filePath(QStringLiteral("Кафедра.mdb"));
    };
    return {
            {QStringLiteral("file given, from another folder"),
             [other](Run &, QTemporaryDir &elsewhere) {
                 writeDemoDatabase(other(elsewhere));
                 return QStringList{other(elsewhere)};
             },
             [other](const Run &, const QTemporaryDir &elsewhere) { return other(elsewhere); },
             {}},
            {QStringLiteral("file given, before the current folder's and the remembered"),
             [other](Run &run, QTemporaryDir &elsewhere) {
                 // Each candidate in this case is a good database, so the order of preference
                 // alone decides which is opened and a wrong order shows up as another path.
                 writeDemoDatabase(other(elsewhere));
                 writeDemoDatabase(run.database());
                 writeDemoDatabase(elsewhere.filePath(QStringLiteral("remembered.mdb")));
                 run.remember(elsewhere.filePath(QStringLiteral("remembered.mdb")));
                 // QFile::copy() does not create folders, so the target's folder has to be made
                 // first.
                 QDir(run.dir.path()).mkdir(QStringLiteral("sub"));
                 QFile::copy(other(elsewhere), run.dir.filePath(QStringLiteral("sub/x.mdb")));
                 return QStringList{QStringLiteral("sub/x.mdb")}; // relative to the current folder
             },
             [](const Run &run, const QTemporaryDir &) {
                 return run.dir.filePath(QStringLiteral("sub/x.mdb"));
             },
             {}},
            {QStringLiteral("remembered file, before the current folder's"),
             [other](Run &run, QTemporaryDir &elsewhere) {
                 writeDemoDatabase(other(elsewhere));
                 // A second good file in the current folder: if the remembered one were ignored,
                 // the run would still succeed, but with this path in its output.
                 writeDemoDatabase(run.database());
                 run.remember(other(elsewhere));
                 return QStringList{};
             },
             [other](const Run &, const QTemporaryDir &elsewhere) { return other(elsewhere); },
             {}},
            {QStringLiteral("remembered file gone, the current folder's"),
             [other](Run &run, QTemporaryDir &elsewhere) {
                 writeDemoDatabase(run.database());
                 // The path is remembered, but no file is written there.
                 run.remember(other(elsewhere));
                 return QStringList{};
             },
             [](const Run &run, const QTemporaryDir &) { return run.database(); },
             {}},
            {QStringLiteral("file given is missing"),
             [other](Run &run, QTemporaryDir &elsewhere) {
                 // A good file in the current folder, there so that falling back to it would show
                 // up as a main window and status 0 instead of the expected failure.
                 writeDemoDatabase(run.database());
                 return QStringList{other(elsewhere)};
             },
             {},
             QStringLiteral("не найден")},
            {QStringLiteral("file given is not a database"),
             [other](Run &run, QTemporaryDir &elsewhere) {
                 writeDemoDatabase(run.database());
                 // The file given exists this time, so the failure comes from its content and not
                 // from a failed lookup.
                 writeBytes(other(elsewhere), pseudoRandomBytes(8192));
                 return QStringList{other(elsewhere)};
             },
             {},
             QStringLiteral("не является базой данных")},
    };
}

// A run that ends before the splash: help, version and wrong arguments.
struct CommandLineCase
{
    // `out` and `err` list fragments, each of which must appear; an empty list checks nothing
    // about that stream.
    QString name;
    QStringList arguments;
    int status;
    QStringList out; // each in standard output
    QStringList err; // each in standard error
};

// Each of these runs has a good DataBase.mdb in its folder, so the arguments alone are what ends
// it. Help and version end with status 0 on standard output, wrong arguments with status 1 on
// standard error.
QList<CommandLineCase> commandLineCases()
{
    return {
            {QStringLiteral("--help"),
             {QStringLiteral("--help")},
             0,
             {QStringLiteral("Использование:"), QStringLiteral("[параметры] [ФАЙЛ]"),
              QStringLiteral("Параметры:"), QStringLiteral("Аргументы:"),
              QStringLiteral("файл базы данных (или база данных на сервере)"),
              QStringLiteral("postgresql://сервер/база"),
              QStringLiteral("Вывод справки по параметрам командной строки."),
              QStringLiteral("Показать сведения о версии."), QStringLiteral("--version"),
              QStringLiteral("DataBase.mdb в текущей папке")},
             {}},
            {QStringLiteral("-h"),
             {QStringLiteral("-h")},
             0,
             {QStringLiteral("Использование:")},
             {}},
            {QStringLiteral("--version"),
             {QStringLiteral("--version")},
             0,
             {QStringLiteral("Подсистема \"Орвента\" " ORVENTA_VERSION "\n")},
             {}},
            {QStringLiteral("unknown option"),
             {QStringLiteral("-x"), QStringLiteral("DataBase.mdb")},
             1,
             {},
             {QStringLiteral("Неизвестный параметр «x».")}},
            {QStringLiteral("two files"),
             {QStringLiteral("a.mdb"), QStringLiteral("b.mdb")},
             1,
             {},
             {QStringLiteral("укажите не больше одного файла базы данных")}},
    };
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first, and calls a
// slot once for each row of the slot with the same name and the ending _data. If initTestCase
// fails, the tests are not run.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void databaseFailureEndsStartup_data();
    void databaseFailureEndsStartup();
    void goodDatabaseReachesMainWindow();
    void unreadableValuesAreToldOnce();
    void databaseChoice_data();
    void databaseChoice();
    void commandLine_data();
    void commandLine();

    void startupChoices_data();
    void startupChoices();
    void accessFileIsMoved_data();
    void accessFileIsMoved();
    void startDialog();
    void startDialogEnds_data();
    void startDialogEnds();
    void startDialogOpensAFile();
    void startDialogCreatesAFile_data();
    void startDialogCreatesAFile();
    void startDialogRefusesAnExistingFile();

    void splashWindow();
    void splashElements_data();
    void splashElements();
    void splashTextsClearOfThePicture();
    void splashFadesOutInOneTick();
    void splashClosesAtOnce_data();
    void splashClosesAtOnce();

private:
    // std::map accepts values that can only be moved, which Qt's containers do not, and a QProcess
    // can be neither copied nor moved, hence the pointers. The runs are members because they go on
    // after initTestCase has returned.
    std::map<QString, std::unique_ptr<Run>> m_runs;
    // A QTemporaryDir deletes its folder when it is destroyed, so it must be kept for as long as
    // the run that uses the files in it.
    std::map<QString, std::unique_ptr<QTemporaryDir>> m_elsewhere;
    // These two share m_runs with the case lists, so no case may use either name.
    const QString GoodRun = QStringLiteral("good database");
    const QString UnreadableRun = QStringLiteral("unreadable values");
};

// Writes the files of each run one after the other and launches it before preparing the next.
// Nothing here waits for a program to end; that is left to the test that checks it.
void tst_Startup::initTestCase()
{
    installFontSubstitutions();
    // Without the program each later test would fail in its own confusing way; this stops
    // everything with the path that was looked for.
    QVERIFY2(QFile::exists(QStringLiteral(ORVENTA_PROGRAM)), ORVENTA_PROGRAM);

    for (const FailureCase &c : failureCases()) {
        auto run = std::make_unique<Run>();
        QVERIFY(run->dir.isValid());
        if (c.make)
            c.make(run->database());
        // A check that failed inside `make` has only left that function, so the failure must be
        // picked up here, before a run is started over a half-written file.
        if (QTest::currentTestFailed())
            return;
        // No time to quit is passed: these runs have to end by themselves, because of the failure.
        run->start({});
        m_runs[c.name] = std::move(run);
    }

    auto good = std::make_unique<Run>();
    QVERIFY(good->dir.isValid());
    try {
        DemoSizes sizes;
        createDatabaseFile(good->database(), &sizes);
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QProcessEnvironment extra;
    // A run that gets to its main window would otherwise stay open until finish() gives up. The
    // test of the good run adds these 300 ms to the splash and expects at least 5300 ms.
    extra.insert(QStringLiteral("ORVENTA_QUIT_AFTER_MS"), QStringLiteral("300"));
    good->start(extra);
    m_runs[GoodRun] = std::move(good);

    // Values another tool wrote that the program cannot read.
    auto unreadable = std::make_unique<Run>();
    QVERIFY(unreadable->dir.isValid());
    try {
        DemoSizes sizes;
        createDatabaseFile(unreadable->database(), &sizes);
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.message()));
    }
    // SQLite accepts text or a blob in a column declared as another type when it cannot convert
    // the value, so plain updates are enough to put these cells there. Each of the four reappears
    // as one line in unreadableValuesAreToldOnce().
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(unreadable->database()).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
                                "UPDATE Grups SET Kolvo_studs = 'двадцать' WHERE ID_grupi = 2;"
                                "UPDATE Grups SET Kolvo_studs = X'00' WHERE ID_grupi = 3;"
                                "UPDATE Uch_plan SET Kurs_rab = 'да' WHERE ID = 1;"
                                "UPDATE Prepods SET Date_rojd = '06.05.1970' WHERE ID_prepoda = 1",
                                nullptr, nullptr, nullptr);
    // Closed before the result is checked, so the connection does not stay open on a failure, and
    // before start() reads the file, so the snapshot already holds the altered cells.
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
    unreadable->start(extra);
    m_runs[UnreadableRun] = std::move(unreadable);
    for (const ChoiceCase &c : choiceCases()) {
        auto run = std::make_unique<Run>();
        auto elsewhere = std::make_unique<QTemporaryDir>();
        QVERIFY(run->dir.isValid() && elsewhere->isValid());
        // Writes the files and, in some cases, the remembered path, so it has to come before
        // start().
        const QStringList arguments = c.prepare(*run, *elsewhere);
        if (QTest::currentTestFailed())
            return;
        // The time to quit is passed to the failing cases too; they are expected to end with
        // status 1 before it could matter.
        run->start(extra, arguments);
        m_runs[c.name] = std::move(run);
        m_elsewhere[c.name] = std::move(elsewhere);
    }
}

void tst_Startup::databaseFailureEndsStartup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedText");
    for (const FailureCase &c : failureCases())
        QTest::newRow(qPrintable(c.name)) << c.name << c.expectedText;
}

void tst_Startup::databaseFailureEndsStartup()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedText);
    // at() throws for an unknown name, where operator[] would add an empty pointer and this line
    // would dereference it.
    Run &run = *m_runs.at(name);
    QVERIFY2(run.finish(), "the program did not end");
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput());

    // Checked before the exit code, which has a meaning only when the program ended normally and
    // did not crash.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);
    // The fatal box (answered on standard error in scripted runs) names what is wrong.
    QVERIFY2(err.contains(QStringLiteral("Подсистема \"Орвента\": ")), qPrintable(err));
    QVERIFY2(err.contains(expectedText), qPrintable(err));
    // The main window never showed up, and nothing is remembered.
    QVERIFY2(!out.contains(QStringLiteral("main window")), qPrintable(out));
    QCOMPARE(run.rememberedDatabase(), QString());
    // The failure comes after the splash, never instead of it.
    QVERIFY2(run.elapsedMs >= SplashMs, qPrintable(QString::number(run.elapsedMs)));

    // The folder and the file are exactly as they were: nothing created, nothing written.
    QCOMPARE(run.entries(), run.entriesBefore);
    QCOMPARE(QFile::exists(run.database()), run.hadFile);
    if (run.hadFile) {
        QFile file(run.database());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == run.fileBefore, "the database file was changed");
    }
}

void tst_Startup::goodDatabaseReachesMainWindow()
{
    Run &run = *m_runs.at(GoodRun);
    QVERIFY2(run.finish(), "the program did not end");
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput());

    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.process.exitCode() == 0, qPrintable(err));
    // The title followed by a colon is how an error box appears on standard error, so its absence
    // means that no such box came up.
    QVERIFY2(!err.contains(QStringLiteral("Подсистема \"Орвента\": ")), qPrintable(err));
    QVERIFY2(out.contains(smokeLine(run.database())), qPrintable(out));
    // The main window comes only after the five seconds of the splash.
    QVERIFY2(run.elapsedMs >= SplashMs + 300, qPrintable(QString::number(run.elapsedMs)));
    QCOMPARE(run.entries(), run.entriesBefore);
    // The next run opens the same file wherever it starts.
    QCOMPARE(run.rememberedDatabase(), run.database());
}

void tst_Startup::databaseChoice_data()
{
    QTest::addColumn<QString>("name");
    for (const ChoiceCase &c : choiceCases())
        QTest::newRow(qPrintable(c.name)) << c.name;
}

// The data row carries just the name; the case itself holds functions, so it is looked up again in
// a fresh list.
void tst_Startup::databaseChoice()
{
    QFETCH(QString, name);
    ChoiceCase choice;
    for (const ChoiceCase &c : choiceCases())
        if (c.name == name)
            choice = c;
    Run &run = *m_runs.at(name);
    const QTemporaryDir &elsewhere = *m_elsewhere.at(name);
    QVERIFY2(run.finish(), "the program did not end");
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);

    if (!choice.failureText.isEmpty()) {
        QCOMPARE(run.process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("Подсистема \"Орвента\": ")), qPrintable(err));
        QVERIFY2(err.contains(choice.failureText), qPrintable(err));
        // Refused, not replaced by the current folder's good file.
        QVERIFY2(!out.contains(QStringLiteral("main window")), qPrintable(out));
        // Neither of the failing cases remembers a file beforehand, so a path found here could
        // only have been written by the failed run.
        QCOMPARE(run.rememberedDatabase(), QString());
        return;
    }
    QVERIFY2(run.process.exitCode() == 0, qPrintable(err));
    // Worked out now, from the folders of this very run, since their names are not known until
    // they are created.
    const QString expected = choice.expected(run, elsewhere);
    QVERIFY2(out.contains(smokeLine(expected)), qPrintable(out));
    QCOMPARE(run.rememberedDatabase(), expected);
}

void tst_Startup::commandLine_data()
{
    QTest::addColumn<int>("index");
    const QList<CommandLineCase> cases = commandLineCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i).name)) << i;
}

void tst_Startup::commandLine()
{
    QFETCH(int, index);
    const CommandLineCase c = commandLineCases().at(index);
    // A run of its own, started and awaited right here: it ends before the splash, so there is
    // nothing to gain from overlapping it with others.
    Run run;
    // With a good database present, a run that ignored its arguments would go on to the splash and
    // the main window instead of ending early.
    writeDemoDatabase(run.database());
    run.start({}, c.arguments);
    QVERIFY2(run.finish(), "the program did not end");
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), c.status);
    for (const QString &text : c.out)
        QVERIFY2(out.contains(text), qPrintable(text + u"\n---\n"_s + out));
    for (const QString &text : c.err)
        QVERIFY2(err.contains(text), qPrintable(text + u"\n---\n"_s + err));
    // Before the splash: no window, no file opened, nothing remembered.
    QVERIFY2(run.elapsedMs < SplashMs, qPrintable(QString::number(run.elapsedMs)));
    QVERIFY(!out.contains(QStringLiteral("main window")));
    QCOMPARE(run.rememberedDatabase(), QString());
}

// The program starts over a file with cells it cannot read, and says once which they are.
void tst_Startup::unreadableValuesAreToldOnce()
{
    Run &run = *m_runs.at(UnreadableRun);
    QVERIFY2(run.finish(), "the program did not end");
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput());

    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.process.exitCode() == 0, qPrintable(err));
    QVERIFY2(out.contains(QStringLiteral("main window: visible=1")), qPrintable(out));
    // One warning box (answered on standard error in scripted runs), no error box.
    QCOMPARE(err.count(QStringLiteral("Внимание: ")), 1);
    QVERIFY2(!err.contains(QStringLiteral("Подсистема \"Орвента\": ")), qPrintable(err));
    QCOMPARE(err.count(QStringLiteral("не может прочитать")), 1);
    // One line for each cell altered in initTestCase. Each names the table, the column, the record
    // and the value; the blob X'00' is told by its length of 1 byte because it has no text to
    // show.
    for (const QString &line :
         {QStringLiteral("Группы (Grups), столбец Kolvo_studs, запись с кодом 2: «двадцать» — "
                         "не целое число"),
          QStringLiteral("Группы (Grups), столбец Kolvo_studs, запись с кодом 3: двоичные данные "
                         "(1 байт) — не целое число"),
          QStringLiteral("Преподаватели (Prepods), столбец Date_rojd, запись с кодом 1: "
                         "«06.05.1970» — не дата в виде ГГГГ-ММ-ДД"),
          QStringLiteral("Учебный план (Uch_plan), столбец Kurs_rab, запись с кодом 1: «да» — не "
                         "логическое значение (1 или 0)")})
        QVERIFY2(err.contains(line), qPrintable(err));
    // Reading changes nothing in the file.
    QFile file(run.database());
    // fileBefore was read after the cells were altered, so equality means that the program neither
    // repaired nor cleared them.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll() == run.fileBefore, "the database file was changed");
}

void tst_Startup::startupChoices_data()
{
    QTest::addColumn<bool>("argument"); // "given.mdb"
    // "" none, "kept" remembered.mdb exists, "gone", "server" a server database
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("inCurrentFolder"); // DataBase.mdb
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QStringList>("broken"); // files that fail to open
    QTest::addColumn<QStringList>("answers"); // the start dialog's, in order ("" quits)
    QTest::addColumn<QStringList>("tried"); // files tried, in order
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("messages"); // kinds of the boxes shown: "fatal", "error"

    // Each row gives the situation first and then what must follow from it. The files listed in
    // `broken` fail only in the test's opening lambda; their content plays no part.
    const QStringList none;
    const QString given = u"given.mdb"_s;
    const QString remembered = u"remembered.mdb"_s;
    const QString current = u"DataBase.mdb"_s;
    const QString chosen = u"chosen.mdb"_s;
    // given.mdb is never written, so this row also shows that an argument is tried without first
    // looking whether the file exists, unlike the remembered one.
    QTest::newRow("argument before the rest") << true << u"kept"_s << true << true << none << none
                                              << QStringList{given} << given << none;
    QTest::newRow("remembered before the current folder")
            << false << u"kept"_s << true << true << none << none << QStringList{remembered}
            << remembered << none;
    const QString server = u"postgresql://db.kafedra.local/orventa"_s;
    QTest::newRow("remembered server: tried, a server is not looked for as a file")
            << false << u"server"_s << true << true << none << none << QStringList{server} << server
            << none;
    // Opening the server address throws, an error is shown, the dialog answers chosen.mdb and that
    // opens: two attempts, one message. DataBase.mdb is present and still not tried.
    QTest::newRow("remembered server unreachable: message, then the start dialog")
            << false << u"server"_s << true << true << QStringList{server} << QStringList{chosen}
            << QStringList{server, chosen} << chosen << QStringList{u"error"_s};
    QTest::newRow("remembered gone: the current folder")
            << false << u"gone"_s << true << true << none << none << QStringList{current} << current
            << none;
    QTest::newRow("none: the start dialog at once, without a message")
            << false << u"gone"_s << false << true << none << QStringList{chosen}
            << QStringList{chosen} << chosen << none;
    QTest::newRow("none, quit in the start dialog")
            << false << QString() << false << true << none << QStringList{QString()} << none
            << QString() << none;
    QTest::newRow("bad argument: message, then the start dialog")
            << true << QString() << true << true << QStringList{given} << QStringList{chosen}
            << QStringList{given, chosen} << chosen << QStringList{u"error"_s};
    // The empty answer quits the dialog, so one attempt, one error and an empty result remain,
    // although DataBase.mdb lies in the current folder.
    QTest::newRow("bad remembered file: not replaced by the current folder's")
            << false << u"kept"_s << true << true << QStringList{remembered}
            << QStringList{QString()} << QStringList{remembered} << QString()
            << QStringList{u"error"_s};
    // Nothing is found, so the dialog comes first without a message. Its first answer fails with
    // an error, it is asked again and the second answer opens. DataBase.mdb need not exist for
    // that, as the opening is faked.
    QTest::newRow("the start dialog's file fails too: asked again")
            << false << QString() << false << true << QStringList{chosen}
            << QStringList{chosen, current} << QStringList{chosen, current} << current
            << QStringList{u"error"_s};
    // firstDatabase() gets the same input as in the row "none, quit in the start dialog" and is
    // not told whether a user is there. The different outcome therefore comes from openDatabase().
    QTest::newRow("not interactive, none: DataBase.mdb fails as before")
            << false << QString() << false << false << QStringList{current} << none
            << QStringList{current} << QString() << QStringList{u"fatal"_s};
    QTest::newRow("not interactive, bad argument: ends")
            << true << QString() << true << false << QStringList{given} << none
            << QStringList{given} << QString() << QStringList{u"fatal"_s};
    QTest::newRow("not interactive, good remembered file")
            << false << u"kept"_s << false << false << none << none << QStringList{remembered}
            << remembered << none;
}

// The order of the files tried, the messages and the start dialog, over fakes of opening and
// of the dialog, in a current folder of the test's own.
void tst_Startup::startupChoices()
{
    QFETCH(bool, argument);
    QFETCH(QString, remembered);
    QFETCH(bool, inCurrentFolder);
    QFETCH(bool, interactive);
    QFETCH(QStringList, broken);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, tried);
    QFETCH(QString, opened);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after `dir`, so it runs first on each way out, failed checks included: the process
    // leaves the temporary folder before that folder is removed, and the next row starts from the
    // old one.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    // For "gone" and "server" nothing is written; the name or address is passed on below all the
    // same.
    if (remembered == u"kept")
        writeBytes(u"remembered.mdb"_s, "x");
    if (inCurrentFolder)
        writeBytes(DatabaseName, "x");

    QStringList attempts;
    int asked = 0;
    MessageRecorder recorder;
    // "kept" and "gone" both pass remembered.mdb, and only the file on disk tells them apart.
    const QString first = Startup::firstDatabase(
            argument ? u"given.mdb"_s : QString(),
            remembered.isEmpty()              ? QString()
                    : remembered == u"server" ? u"postgresql://db.kafedra.local/orventa"_s
                                              : u"remembered.mdb"_s);
    const QString result = Startup::openDatabase(
            first, interactive,
            [&](const QString &file) {
                // Noted before the throw, so that failed attempts are counted as well.
                attempts << file;
                if (broken.contains(file))
                    throw DataError(u"Файл «%1» не открывается"_s.arg(file));
            },
            [&] {
                // Each question uses up one answer. When none is left the lambda answers as if the
                // user quit, so one question too many ends the loop; an answer left over is caught
                // by a check further down.
                ++asked;
                return answers.isEmpty() ? QString() : answers.takeFirst();
            });

    QCOMPARE(attempts, tried);
    QCOMPARE(result, opened);
    QStringList kinds;
    for (const Messages::Request &request : recorder.requests()) {
        kinds << (request.kind == Messages::Kind::FatalError ? u"fatal"_s : u"error"_s);
        QCOMPARE(request.caption, u"Подсистема \"Орвента\""_s);
        QVERIFY(request.text.contains(u"не открывается"_s));
        // No owner, because at this point there is no main window to put the message over.
        QCOMPARE(request.owner, nullptr);
    }
    QCOMPARE(kinds, messages);
    QVERIFY2(answers.isEmpty(), "the start dialog was asked fewer times than expected");
    // Without a user the dialog must never come up, even when no file can be opened.
    if (!interactive)
        QCOMPARE(asked, 0);
}

void tst_Startup::accessFileIsMoved_data()
{
    QTest::addColumn<QList<bool>>("answers"); // to the questions, in order
    QTest::addColumn<QString>("newName"); // typed in the save dialog; "-" cancels it
    QTest::addColumn<bool>("dangling"); // a curriculum row names a teacher who is not there
    // The program's reader (the helper) over a real Access file without our tables, or the
    // stand-in helper failing so ("crash", "hang"); empty: a reader of the test's own.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("opened"); // the file name opened; empty: the start dialog
    QTest::addColumn<QStringList>("kinds"); // of the message boxes shown
    QTest::addColumn<QString>("told"); // in the last message box, when the move failed

    const QString moved = u"DataBase (перенесено).mdb"_s;
    const QStringList confirmInfo{u"confirm"_s, u"information"_s};
    const QString fake;
    // With no name typed, the name proposed is taken: DataBase.mdb becomes "DataBase
    // (перенесено).mdb". The two messages are the question before the move and the report after
    // it.
    QTest::newRow("moved under the proposed name")
            << QList<bool>{true} << QString() << false << fake << moved << confirmInfo << QString();
    // The name is typed without a suffix and the conversion is expected to add .mdb.
    QTest::newRow("moved under a name typed") << QList<bool>{true} << u"Кафедра"_s << false << fake
                                              << u"Кафедра.mdb"_s << confirmInfo << QString();
    QTest::newRow("declined") << QList<bool>{false} << QString() << false << fake << QString()
                              << QStringList{u"confirm"_s} << QString();
    QTest::newRow("save dialog cancelled") << QList<bool>{true} << u"-"_s << false << fake
                                           << QString() << QStringList{u"confirm"_s} << QString();
    // Two questions: whether to move at all, then whether to move the rows that point to nobody.
    // The second "yes" leads to the same file as in the first row.
    QTest::newRow("dangling rows moved as they are")
            << QList<bool>{true, true} << QString() << true << fake << moved
            << QStringList{u"confirm"_s, u"confirm"_s, u"information"_s} << QString();
    QTest::newRow("dangling rows: nothing moved")
            << QList<bool>{true, false} << QString() << true << fake << QString()
            << QStringList{u"confirm"_s, u"confirm"_s} << QString();
    // The reader works here and the file is sound, but it belongs to something else; the error
    // names a table that was expected in it.
    QTest::newRow("a file without our tables")
            << QList<bool>{true} << QString() << false << u"helper"_s << QString()
            << QStringList{u"confirm"_s, u"error"_s} << u"Fakultets"_s;
    // The program lives on when the reader of the old file crashes or hangs.
    const QString damaged = u"поврежден или не является базой данных Access"_s;
    // A crash and a hang of the helper process are told to the user in the same words as a damaged
    // file, so both rows expect one text.
    QTest::newRow("the reader crashes")
            << QList<bool>{true} << QString() << false << u"crash"_s << QString()
            << QStringList{u"confirm"_s, u"error"_s} << damaged;
    QTest::newRow("the reader hangs")
            << QList<bool>{true} << QString() << false << u"hang"_s << QString()
            << QStringList{u"confirm"_s, u"error"_s} << damaged;
}

// Start-up meets an Access database of the older program: asked, it moves the data into a new
// file beside it and opens that; otherwise, or when the move fails, the start dialog follows.
// The old file is never written; a move that does not happen leaves no file.
void tst_Startup::accessFileIsMoved()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QString, newName);
    QFETCH(bool, dangling);
    QFETCH(QString, reader);
    QFETCH(QString, opened);
    QFETCH(QStringList, kinds);
    QFETCH(QString, told);
    const bool realReader = reader == u"helper";

    QTemporaryDir dir;
    const QString old = dir.filePath(DatabaseName);
    // The real reader needs a real Access file. In the other rows the first page alone has to be
    // enough for start-up to take the file for an Access database, since the content comes from
    // elsewhere.
    if (realReader)
        QVERIFY(QFile::copy(
                QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/access/jet4-datetest.mdb"), old));
    else
        writeBytes(old, accessHeader("Standard Jet DB"));
    const QByteArray before = [&] {
        QFile file(old);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A file of the first name proposed is there already: the next one is proposed.
    writeBytes(dir.filePath(u"Старая (перенесено).mdb"_s), "x");
    // "(перенесено)" is taken by the file just written, so the number 2 goes inside the brackets.
    QCOMPARE(AccessConversion::proposedName(dir.filePath(u"Старая.mdb"_s)),
             dir.filePath(u"Старая (перенесено 2).mdb"_s));
    // This file has the suffix .mdb but holds a single byte, so the suffix alone must not make it
    // an Access file.
    QVERIFY(!AccessConversion::isAccessFile(dir.filePath(u"Старая (перенесено).mdb"_s)));

    // The content of the old database as the test's own reader gives it; the bytes on disk are not
    // read for it.
    FakeReader fake = oldProgramFile();
    // One curriculum row now names teacher 99, who is not among the teachers. The question about
    // such rows must mention this number, which is checked near the end.
    if (dangling)
        fake.set(u"Uch_Plan"_s, 1, u"ID_prepoda"_s, 99);
    IsolatedAccessReader::Limits limits;
    // One second keeps the row with the hanging helper short; the limit is what ends that helper.
    limits.wallTime = std::chrono::milliseconds(1000);
    if (!realReader && !reader.isEmpty())
        qputenv("ORVENTA_TEST_READER_FAULT", reader.toLatin1());
    // The variable belongs to this whole process, so it is removed on each way out; otherwise
    // later rows would get the same fault.
    const auto noFault = qScopeGuard([] { qunsetenv("ORVENTA_TEST_READER_FAULT"); });
    QStringList proposals;
    // The conversion is given three functions: one that makes the reader for the old file, one
    // that creates the new database without demo rows, and one that asks for its name. An empty
    // name means that the user cancelled.
    AccessConversion conversion(
            [&](const QString &file) -> std::unique_ptr<AccessReader> {
                if (realReader)
                    return std::make_unique<IsolatedAccessReader>(
                            file, QStringLiteral(ORVENTA_ACCESS_READER), limits);
                if (!reader.isEmpty())
                    return std::make_unique<IsolatedAccessReader>(
                            file, QStringLiteral(ORVENTA_TEST_ACCESS_READER), limits);
                return std::make_unique<FakeReader>(fake);
            },
            [](const QString &file) { createDatabaseFile(file, nullptr); },
            [&](const QString &proposal) {
                proposals << proposal;
                if (newName == u"-")
                    return QString();
                return newName.isEmpty() ? proposal : dir.filePath(newName);
            });

    QStringList attempts;
    int asked = 0;
    MessageRecorder recorder(answers);
    // The opening lambda only takes notes and never throws. The old file must not appear in
    // `attempts`: an Access file goes to the conversion, and the path that comes back is what gets
    // opened.
    const QString result = Startup::openDatabase(
            old, true, [&](const QString &file) { attempts << file; },
            [&] {
                ++asked;
                return QString();
            },
            [&](const QString &file) { return conversion.convert(file); });

    QStringList shown;
    for (const Messages::Request &request : recorder.requests())
        shown << (request.kind == Messages::Kind::Confirmation          ? u"confirm"_s
                          : request.kind == Messages::Kind::Information ? u"information"_s
                                                                        : u"error"_s);
    QCOMPARE(shown, kinds);
    QVERIFY(recorder.requests().first().text.contains(u"Microsoft Access"_s));
    // More than one message means that the move was agreed to and got as far as asking for a name,
    // and it must have asked exactly once. With a single message the row was either declined or
    // cancelled, so nothing is claimed about the proposals.
    if (kinds.size() > 1)
        QCOMPARE(proposals, QStringList{dir.filePath(u"DataBase (перенесено).mdb"_s)});
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll() == before, "the old file was written");

    // No file to open: the start dialog is asked once, its empty answer quits, and the folder
    // holds only the two files the test put there, so a new file that was begun must be gone
    // again.
    if (opened.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(asked, 1);
        QVERIFY(attempts.isEmpty());
        QCOMPARE(files, (QStringList{DatabaseName, u"Старая (перенесено).mdb"_s}));
        QVERIFY2(recorder.last().text.contains(told), qPrintable(recorder.last().text));
        return;
    }
    const QString newFile = dir.filePath(opened);
    QCOMPARE(result, newFile);
    QCOMPARE(attempts, QStringList{newFile});
    QCOMPARE(asked, 0);
    // The rows each table received are told; the new file holds them, the dangling one too.
    QVERIFY2(recorder.last().text.contains(u"Uch_plan (Учебный план): 4"_s),
             qPrintable(recorder.last().text));
    if (dangling)
        QVERIFY(recorder.requests().at(1).text.contains(u"99"_s));
    // Opened with the program's own data module, so the result has to be a database the program
    // accepts. All 4 curriculum rows must be there even when one of them names a missing teacher.
    DataModule module(newFile);
    QCOMPARE(module.curriculum.dataset->recordCount(), 4);
    QCOMPARE(module.teachers.dataset->recordCount(), 4);
}

namespace {

// Types the name into the file dialog (none: keeps the name it proposes) and presses Enter, as a
// user does.
void answerFileDialog(QFileDialog *dialog, const QString &name)
{
    QVERIFY(dialog);
    // This is the object name of the input field in Qt's own file dialog. A native dialog has no
    // such child, so the test depends on Qt's version being shown.
    auto *edit = child<QLineEdit>(dialog, "fileNameEdit");
    if (!name.isEmpty())
        edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The start dialog over prompts that write real files, with its settings in a sandbox and the
// current folder of its own.
struct StartDialogFixture
{
    StartDialogFixture()
    {
        // The body runs after the members are made, so `dir` exists here. The destructor's body in
        // turn runs before they are destroyed, so the process has left the folder when it is
        // removed.
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~StartDialogFixture() { QDir::setCurrent(previous); }

    // Has to stay ahead of `settings`: members are made in the order of declaration, and the
    // sandbox must be in place before the settings are opened.
    SettingsSandbox sandbox;
    Settings settings;
    QStringList created; // "file demo|empty"
    // The lambda keeps a pointer to this fixture, so a fixture must not be copied or moved. It
    // notes each file asked for and then really writes it; the demo files get 5 curriculum rows,
    // which startDialogCreatesAFile() counts.
    DatabaseFiles files{settings, [this](const QString &file, bool demo) {
                            created << file + (demo ? u" demo"_s : u" empty"_s);
                            DemoSizes sizes;
                            sizes.curriculumRows = 5;
                            createDatabaseFile(file, demo ? &sizes : nullptr);
                        }};
    QTemporaryDir dir;
    QString previous;
    MessageRecorder messages;
};

} // namespace

void tst_Startup::startDialog()
{
    StartDialogFixture f;
    StartDialog dialog(f.files);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), u"Подсистема \"Орвента\""_s);
    const struct
    {
        const char *name;
        QString text;
    } buttons[] = {
            {"openButton", u"&Открыть файл базы данных…"_s},
            {"createEmptyButton", u"Создать &пустую базу данных…"_s},
            {"createDemoButton", u"Создать базу с &демонстрационными данными…"_s},
            {"quitButton", u"&Выход"_s},
    };
    for (const auto &button : buttons) {
        auto *widget = child<QPushButton>(dialog, button.name);
        QCOMPARE(widget->text(), button.text);
        // With neither property set on a button, pressing Enter elsewhere in the dialog does not
        // set one off.
        QVERIFY(!widget->isDefault() && !widget->autoDefault());
        // Nothing clipped.
        QVERIFY(widget->width() >= widget->sizeHint().width());
    }
    QCOMPARE(child<QLabel>(dialog, "folderLabel")->text(),
             u"Папка: "_s + QDir::toNativeSeparators(QDir::currentPath()));
    // Focus is given to a widget only once its window is active, which is why the test waited for
    // the window first.
    QCOMPARE(QApplication::focusWidget(), child(dialog, "openButton"));
    // Tab goes down the buttons in order.
    QTest::keyClick(&dialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child(dialog, "createEmptyButton"));
    saveRendering(dialog, u"start-dialog"_s);
}

void tst_Startup::startDialogEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Выход") << u"quit"_s;
    QTest::newRow("Esc") << u"escape"_s;
    QTest::newRow("window closed") << u"close"_s;
    QTest::newRow("open cancelled, then Выход") << u"cancel"_s;
}

// Quitting in any way rejects the dialog (start-up then ends with status 1); a cancelled file
// dialog leaves the start dialog open.
void tst_Startup::startDialogEnds()
{
    QFETCH(QString, how);
    StartDialogFixture f;
    StartDialog dialog(f.files);
    // Set in the branch of the cancelled file dialog alone, so the check below expects it to be
    // true for that row and false for the others.
    bool stillOpen = false;
    const int result = execWith(dialog, [&](StartDialog &d) {
        if (how == u"quit") {
            QTest::mouseClick(child(d, "quitButton"), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(&d, Qt::Key_Escape);
        } else if (how == u"close") {
            d.close();
        } else {
            // Has to be set up before the click: the click does not return until the file dialog
            // has closed, so whatever closes it must already be waiting.
            ModalRunner cancel([](QWidget *fileDialog) {
                QVERIFY(qobject_cast<QFileDialog *>(fileDialog));
                qobject_cast<QFileDialog *>(fileDialog)->reject();
            });
            QTest::mouseClick(child(d, "openButton"), Qt::LeftButton);
            QVERIFY(cancel.ran());
            stillOpen = d.isVisible();
            // The dialog is still running after the cancelled choice, so it is ended here; without
            // this exec would not return.
            QTest::mouseClick(child(d, "quitButton"), Qt::LeftButton);
        }
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialog.chosenFile(), QString());
    QCOMPARE(stillOpen, how == u"cancel");
    QVERIFY(f.created.isEmpty());
    QCOMPARE(f.messages.count(), 0);
}

// The open dialog starts in the folder of the last file; the file chosen is the dialog's answer.
void tst_Startup::startDialogOpensAFile()
{
    StartDialogFixture f;
    QTemporaryDir other;
    const QString existing = other.filePath(u"Кафедра.mdb"_s);
    writeDemoDatabase(existing);
    // This file does not exist, so the folder alone can be what the open dialog takes from it. It
    // differs from the current folder, which would otherwise pass for the right answer.
    f.settings.rememberDatabase(other.filePath(u"gone.mdb"_s)); // its folder is still there
    StartDialog dialog(f.files);
    QString startFolder;
    const int result = execWith(dialog, [&](StartDialog &d) {
        ModalRunner choose([&](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(fileDialog);
            QCOMPARE(fileDialog->windowTitle(), u"Открыть базу данных"_s);
            startFolder = fileDialog->directory().absolutePath();
            // The full path is typed, so the answer does not depend on the folder the dialog
            // starts in; that folder is checked on its own.
            answerFileDialog(fileDialog, existing);
        });
        QTest::mouseClick(child(d, "openButton"), Qt::LeftButton);
        if (d.isVisible()) // a failed check: end the test, not wait for ever
            d.reject();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(startFolder, QDir(other.path()).absolutePath());
    QCOMPARE(dialog.chosenFile(), existing);
    QVERIFY(f.created.isEmpty());
}

void tst_Startup::startDialogCreatesAFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed"); // empty: the name proposed
    QTest::addColumn<QString>("file"); // in the current folder
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty, proposed name") << u"createEmptyButton"_s << QString() << DatabaseName
                                          << false << u"Новая пустая база данных"_s;
    QTest::newRow("demo, proposed name") << u"createDemoButton"_s << QString() << DatabaseName
                                         << true << u"Новая база с демонстрационными данными"_s;
    // The typed name has no suffix, so the file that is created and the answer of the dialog must
    // both carry the added .mdb.
    QTest::newRow("demo, a name without suffix")
            << u"createDemoButton"_s << u"Учебная"_s << u"Учебная.mdb"_s << true
            << u"Новая база с демонстрационными данными"_s;
}

// A new file is proposed as DataBase.mdb in the current folder, written, and is the dialog's
// answer; the demo file holds the demo data set and opens.
void tst_Startup::startDialogCreatesAFile()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(bool, demo);
    QFETCH(QString, title);
    StartDialogFixture f;
    StartDialog dialog(f.files);
    QString proposed;
    QString shownTitle;
    const int result = execWith(dialog, [&](StartDialog &d) {
        ModalRunner save([&](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(fileDialog);
            shownTitle = fileDialog->windowTitle();
            // Works for a bare name and for a full path, since filePath() leaves an absolute path
            // as it is; value(0) gives an empty string instead of failing when nothing is
            // selected.
            proposed = QDir(fileDialog->directory()).filePath(fileDialog->selectedFiles().value(0));
            answerFileDialog(fileDialog, typed);
        });
        QTest::mouseClick(child(d, button), Qt::LeftButton);
        if (d.isVisible()) // a failed check: end the test, not wait for ever
            d.reject();
    });
    QCOMPARE(shownTitle, title);
    QCOMPARE(QFileInfo(proposed).absoluteFilePath(),
             QFileInfo(f.dir.filePath(DatabaseName)).absoluteFilePath());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(QFileInfo(dialog.chosenFile()).absoluteFilePath(),
             QFileInfo(f.dir.filePath(file)).absoluteFilePath());
    QCOMPARE(f.created.size(), 1);
    QVERIFY(QFile::exists(f.dir.filePath(file)));
    try {
        DataModule module(dialog.chosenFile());
        // The demo file must have teachers and the empty one none. The curriculum count is exact:
        // 5 rows as set in the fixture, or 0.
        QCOMPARE(module.teachers.dataset->recordCount() > 0, demo);
        QCOMPARE(module.curriculum.dataset->recordCount(), demo ? 5 : 0);
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(f.messages.count(), 0);
}

// An existing file is never overwritten: a warning, the file as it was, the dialog still open.
void tst_Startup::startDialogRefusesAnExistingFile()
{
    StartDialogFixture f;
    // Sits under the very name the dialog proposes, so accepting the proposal is enough to run
    // into it.
    writeBytes(f.dir.filePath(DatabaseName), "keep me");
    StartDialog dialog(f.files);
    bool stillOpen = false;
    execWith(dialog, [&](StartDialog &d) {
        ModalRunner save([](QWidget *modal) {
            answerFileDialog(qobject_cast<QFileDialog *>(modal), QString());
        });
        QTest::mouseClick(child(d, "createDemoButton"), Qt::LeftButton);
        // If the file dialog had never appeared, the start dialog would also still be open, so
        // this has to be checked first.
        QVERIFY(save.ran());
        stillOpen = d.isVisible();
        d.reject();
    });
    QVERIFY(stillOpen);
    // The function that writes databases was never called, so the refusal comes before any writing
    // and not from a failed attempt.
    QVERIFY(f.created.isEmpty());
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.last().kind, Messages::Kind::Warning);
    QVERIFY2(f.messages.last().text.contains(u"уже существует"_s),
             qPrintable(f.messages.last().text));
    QFile kept(f.dir.filePath(DatabaseName));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
}

void tst_Startup::splashWindow()
{
    SplashScreen splash(nullptr);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.parentWidget(), nullptr);
    // Size, minimum and maximum are all equal, so the window cannot be resized and the fixed
    // positions of its elements hold.
    QCOMPARE(splash.size(), QSize(392, 216));
    QCOMPARE(splash.minimumSize(), QSize(392, 216));
    QCOMPARE(splash.maximumSize(), QSize(392, 216));
    QCOMPARE(splash.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(splash.windowOpacity(), 1.0);
    QCOMPARE(splash.frameGeometry().center(),
             QGuiApplication::primaryScreen()->geometry().center());

    // The timer runs from creation, before the window is shown.
    QVERIFY(splash.fadeTimer->isActive());
    QCOMPARE(splash.fadeTimer->interval(), SplashMs);
    QCOMPARE(splash.fadeTimer->timerType(), Qt::PreciseTimer);

    // The frame: white inside a 2-pixel black outline.
    splash.show();
    // The window is 392 by 216, so the last column is 391 and the last row 215. With an outline of
    // 2 pixels, columns 0, 1, 390 and 391 are black, and the white begins at 2 and ends at 389
    // across and 213 down.
    const QImage image = splash.grab().toImage();
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(1, 108)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(391, 215)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(390, 100)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(389, 213)), QColor(Qt::white));
    splash.hide();
}

void tst_Startup::splashElements_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // For the labels the width in `geometry` is a minimum, because the font in use may need more;
    // position and height must match exactly.
    QTest::addColumn<int>("pixelSize"); // 0: not a label

    QTest::newRow("outline") << QStringLiteral("outline") << QRect(0, 0, 392, 216) << 0;
    QTest::newRow("picture") << QStringLiteral("picture") << QRect(8, 8, 188, 200) << 0;
    QTest::newRow("subsystemLabel")
            << QStringLiteral("subsystemLabel") << QRect(204, 24, 104, 23) << 19;
    QTest::newRow("nameLabel") << QStringLiteral("nameLabel") << QRect(232, 48, 131, 33) << 27;
    QTest::newRow("developersLabel")
            << QStringLiteral("developersLabel") << QRect(208, 128, 165, 16) << 13;
    QTest::newRow("developersDepartmentLabel")
            << QStringLiteral("developersDepartmentLabel") << QRect(296, 144, 78, 16) << 13;
    QTest::newRow("versionLabel") << QStringLiteral("versionLabel") << QRect(272, 192, 105, 16)
                                  << 13;
}

// No text of the splash lies over its picture: "Подсистема" starts right of it.
void tst_Startup::splashTextsClearOfThePicture()
{
    SplashScreen splash(nullptr);
    const QRect picture = child(splash, QStringLiteral("picture"))->geometry();
    int texts = 0;
    for (const QLabel *label : splash.findChildren<QLabel *>()) {
        // The picture may itself be a label, but one without text, and must not be compared with
        // itself.
        if (label->text().isEmpty())
            continue;
        ++texts;
        QVERIFY2(!label->geometry().intersects(picture), qPrintable(label->objectName()));
    }
    // Makes sure that the loop really looked at the five labels listed in splashElements_data();
    // with empty texts it would pass without comparing anything.
    QCOMPARE(texts, 5);
}

void tst_Startup::splashElements()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);

    SplashScreen splash(nullptr);
    QWidget *element = child(splash, name);
    if (pixelSize == 0) {
        QCOMPARE(element->geometry(), geometry);
        // The picture's size is compared in layout units and not in device pixels, so the check
        // also holds on a screen with scaling.
        if (auto *image = qobject_cast<QLabel *>(element)) {
            QVERIFY(!image->pixmap().isNull());
            QCOMPARE(image->pixmap().deviceIndependentSize(), QSizeF(geometry.size()));
        }
        return;
    }

    auto *label = qobject_cast<QLabel *>(element);
    QVERIFY(label);
    // font() gives the family that was asked for, so this is Tahoma even when another font is
    // drawn in its place.
    QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QVERIFY(!label->text().isEmpty());
    QCOMPARE(label->pos(), geometry.topLeft());
    QCOMPARE(label->height(), geometry.height());
    // Labels fit their text: the width of the layout, or a little more where the substitute font
    // is wider than Tahoma; never clipped, and still inside the window.
    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    QVERIFY(label->width() >= geometry.width());
    // The version label may be 105 to 113 wide. At the widest its right edge is 272 + 113 - 1 =
    // 384, which still lies left of the outline at 392 - 2 = 390.
    QVERIFY2(label->width() <= geometry.width() + 8, qPrintable(QString::number(label->width())));
    QVERIFY(label->geometry().right() < splash.width() - 2);
}

void tst_Startup::splashFadesOutInOneTick()
{
    SplashScreen splash(nullptr);
    bool otherEventRan = false;
    bool tickReturned = false;
    double opacityAfterTick = -1;
    bool visibleAfterTick = true;

    // Stand in for the five-second tick; an event posted just before it must not run during it.
    QTimer::singleShot(0, &splash, [&] {
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.windowOpacity(), 1.0);
        // Due at once, so it would run as soon as fadeOut() let the event loop turn. Still being
        // false when fadeOut() returns shows that the whole fade happened within the one call.
        QTimer::singleShot(0, [&] { otherEventRan = true; });
        QCoreApplication::postEvent(&splash, new QEvent(QEvent::User));
        splash.fadeOut();
        tickReturned = !otherEventRan;
        opacityAfterTick = splash.windowOpacity();
        visibleAfterTick = splash.isVisible();
    });
    QElapsedTimer clock;
    clock.start();
    // Returns because the fade closes the splash; the lambda above runs inside this call, and its
    // results are checked only afterwards.
    splash.exec();

    QVERIFY2(tickReturned, "events were processed during the fade");
    QCOMPARE(opacityAfterTick, 0.0);
    QVERIFY(!visibleAfterTick);
    QVERIFY(!splash.fadeTimer->isActive());
    QVERIFY(clock.elapsed() < SplashMs);
}

void tst_Startup::splashClosesAtOnce_data()
{
    QTest::addColumn<int>("button"); // Qt::NoButton: a key instead
    QTest::addColumn<int>("key");
    QTest::newRow("click") << int(Qt::LeftButton) << 0;
    QTest::newRow("right click") << int(Qt::RightButton) << 0;
    QTest::newRow("Esc") << int(Qt::NoButton) << int(Qt::Key_Escape);
    QTest::newRow("Space") << int(Qt::NoButton) << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::NoButton) << int(Qt::Key_Return);
    QTest::newRow("a letter") << int(Qt::NoButton) << int(Qt::Key_A);
}

// A user who does not want to wait: the splash closes at once, as at the end of its five seconds.
void tst_Startup::splashClosesAtOnce()
{
    QFETCH(int, button);
    QFETCH(int, key);
    SplashScreen splash(nullptr);
    QTimer::singleShot(0, &splash, [&] {
        // The input goes to the native window, which has to be on screen before it can receive
        // any.
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        if (button != Qt::NoButton)
            QTest::mouseClick(splash.windowHandle(), Qt::MouseButton(button), {}, QPoint(200, 100));
        else
            QTest::keyClick(splash.windowHandle(), Qt::Key(key));
    });
    // The two times work together: a splash that ignores the input is closed here after 2000 ms,
    // which is over the 1500 allowed below, so the test fails instead of passing late.
    QTimer::singleShot(2000, &splash, &SplashScreen::close); // a failure must not wait 5 s
    QElapsedTimer clock;
    clock.start();
    splash.exec();
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.fadeTimer->isActive());
    // The same end state that fadeOut() leaves in splashFadesOutInOneTick(): hidden, timer stopped
    // and fully transparent, so a click or a key ends the splash the same way as the timer does.
    QCOMPARE(splash.windowOpacity(), 0.0);
}

// Creates the QApplication that the widgets need and runs the test class. The moc file is included
// because a class with Q_OBJECT is defined in a source file and its generated code has to see that
// definition.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
