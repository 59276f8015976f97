// The full integrity check of a database file, which finds the damage that the check at every
// open (quick_check) does not: an index whose entries name other rows than its table holds, made
// here by flipping a bit of an index cell (quick_check passes it, integrity_check does not).
//  - The check names the damaged index; writes are refused once the file is found damaged.
//  - REINDEX mends it, a byte-for-byte copy of the damaged file kept first.
//  - orventa-cli check and repair.
//  - The program: the check runs beside the main window; damage is told, writes are refused, and
//    the mending is offered; agreed, the file is mended and opened again.

#include "CliRun.h"
#include "TestUtil.h"
#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/Workspace.h"
#include "common/Settings.h"
#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/engines/IntegrityCheck.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DamagedIndex = u"idx_Uch_plan_ID_prepoda"_s;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first column of every row of a statement over the file.
QStringList texts(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows.append(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// Flips the lowest bit of the first entry of the index, the last byte of its record: the row
// number it points to. The index is one leaf page in the demo file (dbstat says so).
void damageIndex(const QString &file, const QString &index)
{
    QCOMPARE(texts(file, u"SELECT pagetype FROM dbstat WHERE name = '%1'"_s.arg(index)),
             QStringList{u"leaf"_s});
    const qint64 pageSize = texts(file, u"PRAGMA page_size"_s).value(0).toLongLong();
    const qint64 root
            = texts(file, u"SELECT rootpage FROM sqlite_schema WHERE name = '%1'"_s.arg(index))
                      .value(0)
                      .toLongLong();
    QVERIFY(pageSize > 0 && root > 1);
    QByteArray bytes = fileBytes(file);
    const qint64 page = (root - 1) * pageSize;
    QCOMPARE(quint8(bytes.at(page)), quint8(0x0a)); // a leaf page of an index
    const qint64 cell = page + (quint8(bytes.at(page + 8)) << 8 | quint8(bytes.at(page + 9)));
    const int payload = quint8(bytes.at(cell));
    QVERIFY(payload < 0x80); // its length in one byte
    bytes[cell + payload] = char(bytes.at(cell + payload) ^ 1);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

} // namespace

class TestIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void damageQuickCheckMisses();
    void soundFile();
    void writesRefused();
    void reindexMends();
    void cli();
    void programTellsAndMends_data();
    void programTellsAndMends();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QByteArray m_damaged;
};

void TestIntegrity::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(u"DataBase.mdb"_s);
    const DemoSizes sizes;
    createDatabaseFile(m_file, &sizes);
    damageIndex(m_file, DamagedIndex);
    m_damaged = fileBytes(m_file);
}

void TestIntegrity::damageQuickCheckMisses()
{
    QCOMPARE(texts(m_file, u"PRAGMA quick_check"_s), QStringList{u"ok"_s});
    QVERIFY(texts(m_file, u"PRAGMA integrity_check"_s).value(0).contains(DamagedIndex));
    // The file opens as before: quick_check at every open passes it.
    DataModule module(m_file);
    QVERIFY(module.connection->mayWrite(u"Prepods"_s));

    const IntegrityCheck::Report report = IntegrityCheck::check(m_file);
    QVERIFY(report.damaged());
    QVERIFY(report.onlyIndexes());
    QCOMPARE(report.indexes, QStringList{DamagedIndex});
    QVERIFY2(report.problems.value(0).contains(u"missing from index"_s),
             qPrintable(report.problems.join(u'\n')));
    const QString message = IntegrityCheck::damageMessage(m_file, report);
    QVERIFY2(message.startsWith(u"Файл базы данных «%1» повреждён: "_s.arg(m_file)),
             qPrintable(message));
    QVERIFY2(message.contains(u"Повреждены только индексы (%1)"_s.arg(DamagedIndex)),
             qPrintable(message));
    QCOMPARE(fileBytes(m_file), m_damaged);
}

void TestIntegrity::soundFile()
{
    const QString sound = m_dir->filePath(u"sound.mdb"_s);
    const DemoSizes sizes;
    createDatabaseFile(sound, &sizes);
    const IntegrityCheck::Report report = IntegrityCheck::check(sound);
    QVERIFY(!report.damaged());
    QVERIFY(!report.onlyIndexes());
    QVERIFY_THROWS_EXCEPTION(DataError, IntegrityCheck::repairIndexes(sound));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{u"DataBase.mdb"_s, u"sound.mdb"_s}));
}

// Once refused, no write reaches the file: not a dataset's, not a statement's of its own.
void TestIntegrity::writesRefused()
{
    DataModule module(m_file);
    const QString refusal = u"Файл базы данных повреждён."_s;
    module.connection->refuseWrites(refusal);
    QVERIFY(!module.connection->mayWrite(u"Prepods"_s));
    try {
        module.teachers.dataset->edit();
        QFAIL("the edit was allowed");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), refusal);
        QCOMPARE(error.kind(), DataError::Kind::ReadOnly);
    }
    QVERIFY_THROWS_EXCEPTION(DataError,
                             module.connection->database().exec(
                                     u"UPDATE Prepods SET FIO = 'x' WHERE ID_prepoda = 1"_s));
    module.connection->close();
    QCOMPARE(fileBytes(m_file), m_damaged);
}

void TestIntegrity::reindexMends()
{
    // Read through the index, a row of teacher 1 is another row than the table holds.
    const QString rows = u"SELECT ID || ' ' || ID_prepoda FROM Uch_plan %1 ORDER BY ID"_s;
    const QString table = rows.arg(u"NOT INDEXED"_s);
    const QString index = rows.arg(u"INDEXED BY "_s + DamagedIndex);
    const QStringList stored = texts(m_file, table);
    QVERIFY(texts(m_file, index) != stored);

    const QString copy = IntegrityCheck::repairIndexes(m_file);
    QCOMPARE(copy, QFileInfo(m_file).absoluteFilePath() + u".bak-damaged"_s);
    QCOMPARE(fileBytes(copy), m_damaged);
    QVERIFY(!IntegrityCheck::check(m_file).damaged());
    QCOMPARE(texts(m_file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    QCOMPARE(texts(m_file, table), stored);
    QCOMPARE(texts(m_file, index), stored);

    // A second copy does not take the first one's name.
    damageIndex(m_file, DamagedIndex);
    QCOMPARE(IntegrityCheck::repairIndexes(m_file), copy + u".2"_s);
    QCOMPARE(fileBytes(copy), m_damaged);
}

void TestIntegrity::cli()
{
    const QStringList file{u"DataBase.mdb"_s};
    CliResult run = runCliProgram(QStringList{u"check"_s} + file, m_dir->path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"повреждён: row"_s) && run.err.contains(DamagedIndex),
             qPrintable(run.err));
    QCOMPARE(fileBytes(m_file), m_damaged);

    run = runCliProgram(QStringList{u"repair"_s} + file, m_dir->path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u"Индексы построены заново (%1)"_s.arg(DamagedIndex)),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(u"DataBase.mdb.bak-damaged"_s), qPrintable(run.out));
    QCOMPARE(fileBytes(m_dir->filePath(u"DataBase.mdb.bak-damaged"_s)), m_damaged);

    run = runCliProgram(QStringList{u"check"_s} + file, m_dir->path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Файл «DataBase.mdb» не повреждён.\n"_s);
    run = runCliProgram(QStringList{u"repair"_s} + file, m_dir->path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u"исправлять нечего"_s), qPrintable(run.out));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{u"DataBase.mdb"_s, u"DataBase.mdb.bak-damaged"_s}));

    run = runCliProgram({u"repair"_s, u"none.mdb"_s}, m_dir->path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"файла «none.mdb» нет"_s), qPrintable(run.err));
    run = runCliProgram({u"check"_s}, m_dir->path());
    QCOMPARE(run.status, 2);
}

void TestIntegrity::programTellsAndMends_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("mending declined") << false;
    QTest::newRow("mended") << true;
}

void TestIntegrity::programTellsAndMends()
{
    QFETCH(bool, agree);
    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings,
                        [](const QString &file, bool) { createDatabaseFile(file, nullptr); });
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    Workspace workspace(settings, files, help);
    workspace.open(m_file);
    workspace.mainWindow()->show();
    MessageRecorder messages({agree});
    workspace.checkIntegrity();
    // The window is not held up: the check runs in its own thread.
    QTRY_VERIFY(!workspace.isCheckingIntegrity());
    QTRY_VERIFY(messages.count() >= (agree ? 2 : 1));
    const Messages::Request question = messages.requests().first();
    QCOMPARE(question.kind, Messages::Kind::Confirmation);
    QVERIFY2(question.text.contains(DamagedIndex), qPrintable(question.text));
    QVERIFY2(question.text.contains(u"Построить индексы заново"_s), qPrintable(question.text));
    if (!agree) {
        QCOMPARE(messages.count(), 1);
        QVERIFY(!workspace.dataModule()->connection->mayWrite(u"Uch_plan"_s));
        try {
            workspace.dataModule()->curriculum.dataset->edit();
            QFAIL("the edit was allowed");
        } catch (const DataError &error) {
            QVERIFY2(error.message().contains(u"повреждён"_s), qPrintable(error.message()));
        }
        workspace.dataModule()->connection->close();
        QCOMPARE(fileBytes(m_file), m_damaged);
        QVERIFY(!QFileInfo::exists(m_file + u".bak-damaged"_s));
        return;
    }
    QCOMPARE(messages.requests().at(1).kind, Messages::Kind::Information);
    QVERIFY2(messages.requests().at(1).text.contains(u".bak-damaged"_s),
             qPrintable(messages.requests().at(1).text));
    QCOMPARE(fileBytes(m_file + u".bak-damaged"_s), m_damaged);
    // Opened again, mended: writes are allowed, and its own check finds nothing.
    QVERIFY(workspace.dataModule()->connection->mayWrite(u"Uch_plan"_s));
    QTRY_VERIFY(!workspace.isCheckingIntegrity());
    QTest::qWait(50);
    QCOMPARE(messages.count(), 2);
    QVERIFY(!IntegrityCheck::check(m_file).damaged());
}

QTEST_MAIN(TestIntegrity)
#include "tst_integrity.moc"
