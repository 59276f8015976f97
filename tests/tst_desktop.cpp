// The program as a Debian desktop gets it: what `cmake --install` puts under a prefix (the two
// programs, the manual, the launcher entry, the icons), the Debian package of `make package`,
// and a session under Xvfb with the openbox window manager, driven with xdotool as a user would:
// the launcher entry starts the program in an empty folder, a click skips the splash, the start
// dialog creates a demo database with the keyboard, the main window carries the icon, F1 opens the
// help, and the next start opens the remembered file at once.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList IconSizes{u"16"_s, u"22"_s, u"24"_s,  u"32"_s,
                            u"48"_s, u"64"_s, u"128"_s, u"256"_s};

struct Result
{
    int status = -1;
    QString out;
    QString err;
};

Result run(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
           const QString &folder = QString(), int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.err = u"%1 did not finish"_s.arg(program);
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is not installed (make deps installs it)", qPrintable(name));
    return path;
}

// A top-level window of the program on the X display.
struct Window
{
    QString id;
    QString name;
    QSize size;
};

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void installedFiles_data();
    void installedFiles();
    void icons_data();
    void icons();
    void launcherEntry();
    void installedProgramsRun();
    void debianPackage();

    void launcherStartsTheProgramInAnEmptyFolder();
    void nextStartOpensTheRememberedFile();

private:
    QProcessEnvironment sessionEnvironment() const;
    Result x(const QStringList &arguments) const;
    QList<Window> programWindows() const;
    // The first of the program's visible windows that `match` accepts, waiting up to timeoutMs.
    Window waitForWindow(const std::function<bool(const Window &)> &match,
                         int timeoutMs = 15000) const;
    bool waitUntilNoWindow(int timeoutMs = 10000) const;
    void skipSplash() const;

    QTemporaryDir m_prefix;
    QTemporaryDir m_config; // the programs' settings, shared by the two starts
    QTemporaryDir m_firstFolder;
    QTemporaryDir m_secondFolder;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QString m_display;
};

void TestDesktop::initTestCase()
{
    const Result install
            = run(QStringLiteral(CMAKE_COMMAND),
                  {u"--install"_s, QStringLiteral(BUILD_DIR), u"--prefix"_s, m_prefix.path()});
    QVERIFY2(install.status == 0, qPrintable(install.out + install.err));

    // A display of its own: Xvfb picks a free number and writes it to its standard output.
    m_xvfb.start(tool(u"Xvfb"_s),
                 {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s,
                  u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!m_xvfb.canReadLine() && clock.elapsed() < 10000)
        m_xvfb.waitForReadyRead(100);
    m_display = u':' + QString::fromLatin1(m_xvfb.readLine()).trimmed();
    QVERIFY2(m_display.size() > 1, "Xvfb gave no display");

    m_windowManager.setProcessEnvironment(sessionEnvironment());
    m_windowManager.start(tool(u"openbox"_s), {});
    QVERIFY(m_windowManager.waitForStarted());
    // The window manager has taken the screen when it names itself on the root window.
    QElapsedTimer wait;
    wait.start();
    bool managed = false;
    while (!managed && wait.elapsed() < 20000) {
        managed = x({u"xprop"_s, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s})
                          .out.contains(u"window id"_s);
        if (!managed)
            QTest::qWait(200);
    }
    QVERIFY2(managed,
             qPrintable(u"display %1, openbox: %2 %3"_s.arg(
                     m_display, QString::fromLocal8Bit(m_windowManager.readAll()),
                     m_windowManager.state() == QProcess::Running ? u"running"_s : u"ended"_s)));
}

void TestDesktop::cleanupTestCase()
{
    for (QProcess *process : {&m_windowManager, &m_xvfb}) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
    }
}

QProcessEnvironment TestDesktop::sessionEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    env.remove(u"QT_QPA_PLATFORM"_s); // a real window system here
    env.remove(u"ORVENTA_NONINTERACTIVE"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, m_config.path());
    env.insert(u"PATH"_s, m_prefix.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    return env;
}

Result TestDesktop::x(const QStringList &arguments) const
{
    return run(tool(arguments.first()), arguments.mid(1), sessionEnvironment(), QString(), 10000);
}

QList<Window> TestDesktop::programWindows() const
{
    QList<Window> windows;
    const QStringList ids
            = x({u"xdotool"_s, u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"orventa"_s})
                      .out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        Window window;
        window.id = id;
        window.name = x({u"xdotool"_s, u"getwindowname"_s, id}).out.trimmed();
        const QString shell = x({u"xdotool"_s, u"getwindowgeometry"_s, u"--shell"_s, id}).out;
        static const QRegularExpression width(u"WIDTH=(\\d+)"_s);
        static const QRegularExpression height(u"HEIGHT=(\\d+)"_s);
        window.size = QSize(width.match(shell).captured(1).toInt(),
                            height.match(shell).captured(1).toInt());
        if (!window.size.isEmpty())
            windows << window;
    }
    return windows;
}

Window TestDesktop::waitForWindow(const std::function<bool(const Window &)> &match,
                                  int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        for (const Window &window : programWindows())
            if (match(window))
                return window;
        QTest::qWait(100);
    } while (clock.elapsed() < timeoutMs);
    return {};
}

bool TestDesktop::waitUntilNoWindow(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (!programWindows().isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

// A click on the splash closes it at once.
void TestDesktop::skipSplash() const
{
    const Window splash = waitForWindow([](const Window &w) { return w.size == QSize(392, 216); });
    QVERIFY2(!splash.id.isEmpty(), "no splash");
    x({u"xdotool"_s, u"mousemove"_s, u"--window"_s, splash.id, u"200"_s, u"100"_s, u"click"_s,
       u"1"_s});
}

void TestDesktop::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("orventa") << u"bin/orventa"_s << true;
    QTest::newRow("orventa-cli") << u"bin/orventa-cli"_s << true;
    QTest::newRow("launcher entry") << u"share/applications/orventa.desktop"_s << false;
    QTest::newRow("manual") << u"share/doc/orventa/Manual.chm"_s << false;
    QTest::newRow("scalable icon") << u"share/icons/hicolor/scalable/apps/orventa.svg"_s << false;
    for (const QString &size : IconSizes)
        QTest::newRow(qPrintable(size + u"px icon"_s))
                << u"share/icons/hicolor/%1x%1/apps/orventa.png"_s.arg(size) << false;
}

void TestDesktop::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(m_prefix.filePath(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
}

void TestDesktop::icons_data()
{
    QTest::addColumn<int>("size");
    for (const QString &size : IconSizes)
        QTest::newRow(qPrintable(size)) << size.toInt();
}

// Real PNG pictures of their size: transparent corners, the picture in the middle.
void TestDesktop::icons()
{
    QFETCH(int, size);
    QImage image(m_prefix.filePath(u"share/icons/hicolor/%1x%1/apps/orventa.png"_s.arg(size)));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void TestDesktop::launcherEntry()
{
    const QString entry = m_prefix.filePath(u"share/applications/orventa.desktop"_s);
    const Result validate = run(tool(u"desktop-file-validate"_s), {entry});
    QVERIFY2(validate.status == 0, qPrintable(validate.out + validate.err));
    // Hints only (two main categories are meant): no error, no warning.
    QVERIFY2(!validate.out.contains(u"error"_s) && !validate.out.contains(u"warning"_s),
             qPrintable(validate.out));

    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    QCOMPARE(keys.value(u"Name"_s), u"Подсистема «Орвента»"_s);
    QCOMPARE(keys.value(u"Exec"_s), u"orventa %f"_s);
    QCOMPARE(keys.value(u"Icon"_s), u"orventa"_s);
    const QStringList categories = keys.value(u"Categories"_s).split(u';');
    QVERIFY2(categories.contains(u"Office"_s) && categories.contains(u"Education"_s),
             qPrintable(categories.join(u';')));
}

void TestDesktop::installedProgramsRun()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s); // the texts need no window system
    const Result program = run(m_prefix.filePath(u"bin/orventa"_s), {u"--version"_s}, env);
    QCOMPARE(program.status, 0);
    QCOMPARE(program.out, u"Подсистема \"Орвента\" " ORVENTA_VERSION "\n"_s);
    const Result cli = run(m_prefix.filePath(u"bin/orventa-cli"_s), {u"--version"_s}, env);
    QCOMPARE(cli.status, 0);
    QCOMPARE(cli.out, u"orventa-cli " ORVENTA_VERSION "\n"_s);
}

// make package: a .deb under /usr that declares the runtime packages it needs.
void TestDesktop::debianPackage()
{
    QTemporaryDir out;
    const Result cpack = run(
            QStringLiteral(CPACK_COMMAND),
            {u"--config"_s, QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), u"-B"_s, out.path()});
    QVERIFY2(cpack.status == 0, qPrintable(cpack.out + cpack.err));
    const QStringList debs = QDir(out.path()).entryList({u"orventa_*.deb"_s}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    QCOMPARE(debs.first(), u"orventa_" ORVENTA_VERSION "_amd64.deb"_s);
    const QString deb = out.filePath(debs.first());

    const Result info = run(tool(u"dpkg-deb"_s), {u"-f"_s, deb, u"Depends"_s});
    QCOMPARE(info.status, 0);
    for (const QString &package :
         {u"libqt6widgets6"_s, u"libqt6gui6"_s, u"libqt6core6"_s, u"libqt6printsupport6"_s,
          u"libqt6svg6"_s, u"libsqlite3-0"_s, u"qt6-translations-l10n"_s, u"fonts-liberation2"_s})
        QVERIFY2(info.out.contains(package), qPrintable(package + u": "_s + info.out));

    const Result contents = run(tool(u"dpkg-deb"_s), {u"-c"_s, deb});
    for (const QString &path :
         {u"./usr/bin/orventa"_s, u"./usr/bin/orventa-cli"_s,
          u"./usr/share/applications/orventa.desktop"_s, u"./usr/share/doc/orventa/Manual.chm"_s,
          u"./usr/share/icons/hicolor/48x48/apps/orventa.png"_s,
          u"./usr/share/icons/hicolor/scalable/apps/orventa.svg"_s})
        QVERIFY2(contents.out.contains(path), qPrintable(path));
    // Nothing of the build: no tests, no benchmarks.
    QVERIFY(!contents.out.contains(u"tst_"_s));
}

// The launcher entry, started as a desktop starts it, in an empty folder with no settings.
void TestDesktop::launcherStartsTheProgramInAnEmptyFolder()
{
    QProcess launcher;
    launcher.setProcessEnvironment(sessionEnvironment());
    launcher.setWorkingDirectory(m_firstFolder.path());
    // The program outlives the launcher and inherits its output: a file, not a pipe that closes.
    const QString log = m_config.filePath(u"launched.log"_s);
    launcher.setStandardOutputFile(log);
    launcher.setStandardErrorFile(log);
    launcher.start(tool(u"gio"_s),
                   {u"launch"_s, m_prefix.filePath(u"share/applications/orventa.desktop"_s)});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.exitCode(), 0);

    QElapsedTimer clock;
    clock.start();
    skipSplash();
    const auto startDialog = [](const Window &w) {
        return w.name == u"Подсистема \"Орвента\"" && w.size.width() == 420;
    };
    const Window dialog = waitForWindow(startDialog);
    QVERIFY2(!dialog.id.isEmpty(), "no start dialog");
    QVERIFY2(clock.elapsed() < 4500,
             qPrintable(QString::number(clock.elapsed()))); // splash skipped

    // Tab twice to "Создать базу с демонстрационными данными…", Space; in the file dialog the
    // name proposed, DataBase.mdb in the current folder: Enter.
    x({u"xdotool"_s, u"windowactivate"_s, u"--sync"_s, dialog.id});
    x({u"xdotool"_s, u"key"_s, u"--delay"_s, u"50"_s, u"Tab"_s, u"Tab"_s, u"space"_s});
    const Window save = waitForWindow(
            [](const Window &w) { return w.name == u"Новая база с демонстрационными данными"; });
    QVERIFY2(!save.id.isEmpty(), "no file dialog");
    x({u"xdotool"_s, u"key"_s, u"Return"_s});

    const Window main = waitForWindow([](const Window &w) { return w.size == QSize(690, 465); });
    QVERIFY2(!main.id.isEmpty(), "no main window");
    QCOMPARE(main.name, u"Подсистема \"Орвента\""_s);
    QVERIFY(QFileInfo(m_firstFolder.filePath(u"DataBase.mdb"_s)).size() > 0);
    // The window carries the program's icon.
    const Result icon = x({u"xprop"_s, u"-id"_s, main.id, u"_NET_WM_ICON"_s});
    QVERIFY2(icon.out.contains(u"Icon (16 x 16)"_s) || icon.out.contains(u"Icon (48 x 48)"_s),
             qPrintable(icon.out.left(200)));

    // F1: the help window on the page of the main window's first tab.
    x({u"xdotool"_s, u"windowactivate"_s, u"--sync"_s, main.id});
    x({u"xdotool"_s, u"key"_s, u"F1"_s});
    const Window help = waitForWindow(
            [](const Window &w) { return w.name == u"Руководство пользователя — Главное окно"; });
    QVERIFY2(!help.id.isEmpty(), "no help window");

    // Closing the main window ends the program, help window and all.
    x({u"xdotool"_s, u"windowactivate"_s, u"--sync"_s, main.id});
    x({u"xdotool"_s, u"key"_s, u"alt+F4"_s});
    QVERIFY2(waitUntilNoWindow(), "the program did not end with its main window");
}

// Started again elsewhere, without a file: the file of the last run opens, no dialog asked.
void TestDesktop::nextStartOpensTheRememberedFile()
{
    const QString remembered = m_firstFolder.filePath(u"DataBase.mdb"_s);
    QVERIFY2(QFile::exists(remembered), "the first start made no database");
    QProcess program;
    QProcessEnvironment env = sessionEnvironment();
    env.insert(u"ORVENTA_QUIT_AFTER_MS"_s, u"500"_s);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_secondFolder.path());
    program.start(m_prefix.filePath(u"bin/orventa"_s), {});
    QVERIFY(program.waitForStarted());
    skipSplash();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.contains(u"main window: visible=1"_s), qPrintable(out));
    QVERIFY2(out.contains(u"database="_s + QFileInfo(remembered).absoluteFilePath()),
             qPrintable(out));
    QVERIFY(QDir(m_secondFolder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
