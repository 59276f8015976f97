// The settings file: what one Settings object writes, a new one (a later run) reads back; the
// recent files list; the Reports page's choices; nothing outside the file it is pointed at.

#include "TestUtil.h"

#include "common/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void emptyAtFirst();
    void roundTrip();
    void recentFiles_data();
    void recentFiles();
    void reportChoicesWithoutKeys();
    void exportFolder_data();
    void exportFolder();
    void fileIsNamedAfterTheProgram();
};

void TestSettings::emptyAtFirst()
{
    SettingsSandbox sandbox;
    const Settings settings;
    QCOMPARE(settings.windowGeometry(u"MainWindow"_s), QByteArray());
    QCOMPARE(settings.lastDatabase(), QString());
    QCOMPARE(settings.recentDatabases(), QStringList());
    QCOMPARE(settings.lastReportFolder(), QString());
    const Settings::ReportChoices choices = settings.reportChoices();
    QCOMPARE(choices.database, QString());
    QVERIFY(!choices.specialty.isValid() && !choices.group.isValid() && !choices.teacher.isValid());
}

// Written by one object, read by the next, as by the next run of the program; relative names
// are kept absolute.
void TestSettings::roundTrip()
{
    SettingsSandbox sandbox;
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    {
        Settings settings;
        settings.rememberDatabase(u"DataBase.mdb"_s);
        settings.rememberReportFolder(u"."_s);
        settings.rememberReportChoices({u"DataBase.mdb"_s, u"7"_s, 2, 3, 14, true});
        settings.rememberWindowGeometry(u"CurriculumWindow"_s, QByteArray("\x01\xd9\xd0\xcb", 4));
        settings.rememberWindowGeometry(u"MainWindow"_s, QByteArray("main"));
        // Nothing to remember, or no window to remember it for: the earlier stays.
        settings.rememberWindowGeometry(u"MainWindow"_s, QByteArray());
        settings.rememberWindowGeometry(QString(), QByteArray("nameless"));
    }
    QDir::setCurrent(previous);

    const Settings next;
    const QString database = QFileInfo(dir.filePath(u"DataBase.mdb"_s)).absoluteFilePath();
    QCOMPARE(next.lastDatabase(), database);
    QCOMPARE(next.recentDatabases(), QStringList{database});
    QCOMPARE(next.lastReportFolder(), QFileInfo(dir.path()).absoluteFilePath());
    const Settings::ReportChoices choices = next.reportChoices();
    QCOMPARE(choices.database, database);
    QCOMPARE(choices.semester, u"7"_s);
    // Keys come back as the integers the ID columns hold.
    QCOMPARE(choices.specialty, QVariant(2));
    QCOMPARE(choices.group, QVariant(3));
    QCOMPARE(choices.teacher, QVariant(14));
    QVERIFY(choices.allTeachers);
    // Each window's geometry by its name, the bytes as they were.
    QCOMPARE(next.windowGeometry(u"CurriculumWindow"_s), QByteArray("\x01\xd9\xd0\xcb", 4));
    QCOMPARE(next.windowGeometry(u"MainWindow"_s), QByteArray("main"));
    QCOMPARE(next.windowGeometry(u"TeacherCardDialog"_s), QByteArray());
    QCOMPARE(next.windowGeometry(QString()), QByteArray());
}

void TestSettings::recentFiles_data()
{
    QTest::addColumn<QStringList>("opened"); // in order
    QTest::addColumn<QStringList>("recent"); // the last first
    QTest::newRow("one") << QStringList{u"/a.mdb"_s} << QStringList{u"/a.mdb"_s};
    QTest::newRow("the last first")
            << QStringList{u"/a.mdb"_s, u"/b.mdb"_s} << QStringList{u"/b.mdb"_s, u"/a.mdb"_s};
    QTest::newRow("opened again: moves to the front, once")
            << QStringList{u"/a.mdb"_s, u"/b.mdb"_s, u"/a.mdb"_s}
            << QStringList{u"/a.mdb"_s, u"/b.mdb"_s};
    QStringList many;
    QStringList kept;
    for (int i = 1; i <= 10; ++i)
        many << u"/f%1.mdb"_s.arg(i);
    for (int i = 10; i > 10 - Settings::MaxRecentDatabases; --i)
        kept << u"/f%1.mdb"_s.arg(i);
    QTest::newRow("at most eight, the oldest dropped") << many << kept;
    QTest::newRow("an empty name is not remembered")
            << QStringList{u"/a.mdb"_s, QString()} << QStringList{u"/a.mdb"_s};
}

void TestSettings::recentFiles()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, recent);
    SettingsSandbox sandbox;
    {
        Settings settings;
        for (const QString &file : opened)
            settings.rememberDatabase(file);
    }
    const Settings next;
    QCOMPARE(next.recentDatabases(), recent);
    QCOMPARE(next.lastDatabase(), recent.first());
}

// A choice cleared later is cleared in the file too, not left from before.
void TestSettings::reportChoicesWithoutKeys()
{
    SettingsSandbox sandbox;
    {
        Settings settings;
        settings.rememberReportChoices({u"/a.mdb"_s, u"1"_s, 1, 2, 3, true});
        settings.rememberReportChoices({u"/a.mdb"_s, QString(), QVariant(), 2, QVariant(), false});
    }
    const Settings::ReportChoices choices = Settings().reportChoices();
    QCOMPARE(choices.semester, QString());
    QVERIFY(!choices.specialty.isValid());
    QCOMPARE(choices.group, QVariant(2));
    QVERIFY(!choices.teacher.isValid());
    QVERIFY(!choices.allTeachers);
}

// orventa/orventa.ini under the folder it is pointed at, and nowhere else.
void TestSettings::exportFolder_data()
{
    QTest::addColumn<QString>("last"); // "kept", "removed" or none
    QTest::addColumn<bool>("documents"); // whether ~/Documents exists
    QTest::addColumn<QString>("expected"); // "last", "documents" or "home"

    QTest::newRow("the last folder") << u"kept"_s << true << u"last"_s;
    QTest::newRow("the last folder removed: documents") << u"removed"_s << true << u"documents"_s;
    QTest::newRow("the last folder removed, no documents") << u"removed"_s << false << u"home"_s;
    QTest::newRow("none yet: documents") << QString() << true << u"documents"_s;
    QTest::newRow("none yet, no documents") << QString() << false << u"home"_s;
}

// Where the export dialogs start, in a home folder of the test's own.
void TestSettings::exportFolder()
{
    QFETCH(QString, last);
    QFETCH(bool, documents);
    QFETCH(QString, expected);

    SettingsSandbox sandbox;
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", previousHome);
        qputenv("XDG_CONFIG_HOME", previousConfig);
    });
    if (documents)
        QVERIFY(QDir(home.path()).mkdir(u"Documents"_s));
    const QString lastFolder = home.filePath(u"exports"_s);
    QVERIFY(QDir(home.path()).mkdir(u"exports"_s));
    Settings settings;
    if (!last.isEmpty())
        settings.rememberReportFolder(lastFolder);
    if (last == u"removed")
        QVERIFY(QDir(lastFolder).removeRecursively());

    const QHash<QString, QString> folders{{u"last"_s, lastFolder},
                                          {u"documents"_s, home.filePath(u"Documents"_s)},
                                          {u"home"_s, home.path()}};
    QCOMPARE(QDir(settings.exportFolder()).absolutePath(),
             QDir(folders.value(expected)).absolutePath());
}

void TestSettings::fileIsNamedAfterTheProgram()
{
    SettingsSandbox sandbox;
    Settings settings;
    settings.rememberDatabase(u"/a.mdb"_s);
    QCOMPARE(QFileInfo(settings.fileName()).absoluteFilePath(),
             QFileInfo(sandbox.path() + u"/orventa/orventa.ini"_s).absoluteFilePath());
    QVERIFY(QFile::exists(settings.fileName()));
    QSettings raw(settings.fileName(), QSettings::IniFormat);
    QCOMPARE(raw.value(u"database/last"_s).toString(), u"/a.mdb"_s);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
