// The windows on a real desktop: an X server of its own (Xvfb, 1280 x 800) with the openbox window
// manager, the windows shown through the xcb platform as the program shows them. Every window
// lies within the screen, also with QT_SCALE_FACTOR=2 (ctest runs this once more so, see
// tests/CMakeLists.txt), and scrolls where the screen is too small for it; the curriculum window
// is maximised by a double click on its title bar, as a user does it, and its grid then shows more
// rows; the window manager keeps it from becoming smaller than it was laid out; a window without
// a grid cannot be maximised.
//
// The session is started before QApplication connects to it (main() below).

#include "MainWindowFixture.h"
#include "TestUtil.h"

#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/StartDialog.h"
#include "common/Fonts.h"
#include "common/WindowPlacement.h"
#include "controls/DatasetGrid.h"
#include "controls/EditingWindow.h"
#include "reports/ReportPreview.h"

#include <QAbstractButton>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// How long Xvfb, openbox and xdotool may take to answer: on a loaded machine their replies come
// late, and a check made before them sees a window not placed yet. Every wait on them ends after
// this with a message of its own, well within the test's timeout.
constexpr int WindowManagerPatience = 20000;

// Xvfb on a display number it picks itself, and openbox on it; DISPLAY names it while this
// lives. Both are ended with it.
class DesktopSession
{
public:
    // A display that another X server, ending as ours starts, takes away (its socket removed
    // with that server's) leaves openbox ended at once: the session is started again, on a
    // display picked anew, all within the window manager's patience.
    bool start(std::string *error)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(WindowManagerPatience);
        const auto left = [&deadline] {
            return int(std::max<long long>(
                    0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                            .count()));
        };
        for (int attempt = 1;; ++attempt) {
            bool again = false;
            if (startOnce(left, &again, error))
                return true;
            stop();
            if (!again || attempt == 3 || left() == 0)
                return false;
            std::fprintf(stderr, "%s; starting the session again\n", error->c_str());
        }
    }

    ~DesktopSession() { stop(); }

private:
    template<typename Left>
    bool startOnce(const Left &left, bool *again, std::string *error)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return fail(error, "no pipe");
        const std::string displayFd = std::to_string(fds[1]);
        const char *xvfb[] = {"Xvfb",      "-displayfd", displayFd.c_str(),
                              "-screen",   "0",          "1280x800x24",
                              "-nolisten", "tcp",        nullptr};
        if (!spawn(xvfb, &m_xvfb))
            return fail(error, "Xvfb did not start (make deps installs it)");
        close(fds[1]);
        // Xvfb writes the display's number once it takes connections.
        std::string display;
        char c = 0;
        pollfd readable{fds[0], POLLIN, 0};
        while (c != '\n' && poll(&readable, 1, left()) == 1 && read(fds[0], &c, 1) == 1) {
            if (c != '\n')
                display += c;
        }
        close(fds[0]);
        if (c != '\n' || display.empty())
            return fail(error, "Xvfb gave no display within 20 s");
        setenv("DISPLAY", (":" + display).c_str(), 1);
        const char *openbox[] = {"openbox", nullptr};
        if (!spawn(openbox, &m_windowManager))
            return fail(error, "openbox did not start (make deps installs it)");
        // The window manager has taken the screen when it names itself on the root window.
        while (left() > 0) {
            if (waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                *again = true;
                return fail(error, "openbox ended before it took the screen");
            }
            if (FILE *xprop
                = popen("timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r")) {
                char line[256] = {};
                const bool named = fgets(line, sizeof line, xprop) && strstr(line, "window id");
                pclose(xprop);
                if (named)
                    return true;
            }
            usleep(100 * 1000);
        }
        return fail(error, "openbox took no hold of the screen within 20 s");
    }

    void stop()
    {
        for (pid_t *pid : {&m_windowManager, &m_xvfb}) {
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
                *pid = -1;
            }
        }
    }

    static bool fail(std::string *error, const char *text)
    {
        *error = text;
        return false;
    }
    static bool spawn(const char *const argv[], pid_t *pid)
    {
        return posix_spawnp(pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv),
                            environ)
                == 0;
    }

    pid_t m_xvfb = -1;
    pid_t m_windowManager = -1;
};

// Runs xdotool to its end; false, with a warning, when it fails or does not end in time (--sync
// waits for the window system's answer, which a refused request never gets).
bool xdotool(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(u"xdotool"_s);
    if (program.isEmpty())
        qFatal("xdotool is not installed (make deps installs it)");
    QProcess run;
    run.start(program, arguments);
    if (!run.waitForFinished(WindowManagerPatience)) {
        run.kill();
        run.waitForFinished();
        qWarning("xdotool %s: no end within %d ms", qPrintable(arguments.join(u' ')),
                 WindowManagerPatience);
        return false;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        qWarning("xdotool %s: %s", qPrintable(arguments.join(u' ')),
                 run.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The window's frame as the window system has it now. QWidget::frameGeometry() holds the frame
// the widget learnt at its last move or resize, which is none or a wrong one when the window
// manager framed the window after that.
QRect frameOf(const QWidget &window)
{
    return window.windowHandle()->frameGeometry();
}

// Waits for the condition as long as the window manager may take, once: QTRY's macros wait three
// times as long before they fail, which a few waits in a row turn into the test's timeout.
#define WAIT_FOR(condition, message)                                                               \
    QVERIFY2(QTest::qWaitFor([&] { return bool(condition); }, WindowManagerPatience),              \
             qPrintable(message))

// Shown and framed by the window manager: its frame's extents are known.
bool showFramed(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, WindowManagerPatience))
        return false;
    return QTest::qWaitFor([&window] { return window.windowHandle()->frameMargins().top() > 0; },
                           WindowManagerPatience);
}

// A point of the window's title bar in the X server's pixels.
QPoint titleBar(const QWidget &window)
{
    const QRect frame = frameOf(window);
    const QPoint logical(frame.center().x(),
                         frame.top() + window.windowHandle()->frameMargins().top() / 2);
    return logical * window.devicePixelRatio();
}

bool doubleClick(const QPoint &at)
{
    return xdotool({u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()),
                    u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s});
}

QString describe(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

const QString ManyPlanRows
        = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 176)"
          " INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
          " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
          " SELECT 1 + i % 8, 1, 1, 1 + i % 3, 1, i, 0, 0, 0, 'Зачет', 0, 'Очная', 1 FROM n"_s;

} // namespace

class TestDesktopWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsStayWithinTheScreen_data();
    void windowsStayWithinTheScreen();
    void curriculumMaximisedFromItsTitleBar();
    void windowManagerKeepsTheLaidOutSize();
    void windowWithoutGridIsNotMaximised();

private:
    ScreenKeeper m_screenKeeper;
};

void TestDesktopWindows::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installFontSubstitutions();
    qApp->installEventFilter(&m_screenKeeper); // as start-up does
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    const QScreen *screen = QGuiApplication::primaryScreen();
    qInfo("screen %s, free area %s, scale %g", qPrintable(describe(screen->geometry())),
          qPrintable(describe(screen->availableGeometry())), screen->devicePixelRatio());
    QCOMPARE(screen->geometry().size() * screen->devicePixelRatio(), QSize(1280, 800));
}

void TestDesktopWindows::windowsStayWithinTheScreen_data()
{
    QTest::addColumn<QString>("window");
    for (const char *name :
         {"MainWindow", "DisciplinesWindow", "FacultiesWindow", "DepartmentsWindow",
          "SpecialtiesWindow", "AddGroupsDialog", "TeacherCardDialog", "TeacherListWindow",
          "CurriculumWindow", "HelpWindow", "ReportPreview", "StartDialog"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The frame within the screen's free area; a window laid out larger than that scrolls, and its
// farthest control can be scrolled into view.
void TestDesktopWindows::windowsStayWithinTheScreen()
{
    QFETCH(QString, window);

    MainWindowFixture f;
    DatabaseFiles files(f.settings, [](const QString &, bool) {});
    std::unique_ptr<QWidget> own;
    QWidget *w = nullptr;
    if (window == u"MainWindow") {
        w = f.window.get();
    } else if (window == u"HelpWindow") {
        own = std::make_unique<HelpWindow>();
        w = own.get();
    } else if (window == u"ReportPreview") {
        own = std::make_unique<ReportPreview>(f.reports->teachersList(), f.window.get());
        w = own.get();
    } else if (window == u"StartDialog") {
        own = std::make_unique<StartDialog>(files);
        w = own.get();
    } else {
        if (window != u"AddGroupsDialog" && window != u"TeacherCardDialog")
            QVERIFY(showFramed(*f.window)); // a window of the program is on the screen first
        w = child(*f.window, window);
    }
    QVERIFY(showFramed(*w));
    // Scaled, the frame's odd device pixels are rounded to a pixel of the program's.
    const int rounding = w->devicePixelRatio() > 1 ? 1 : 0;
    const QRect area = w->screen()->availableGeometry();
    WAIT_FOR(area.adjusted(-rounding, -rounding, rounding, rounding).contains(frameOf(*w)),
             describe(frameOf(*w)) + u" on "_s + describe(area));
    qInfo("%s: %s on %s", qPrintable(window), qPrintable(describe(frameOf(*w))),
          qPrintable(describe(area)));

    auto *editing = qobject_cast<EditingWindow *>(w);
    QSize design;
    if (editing)
        design = editing->designSize();
    else if (window == u"MainWindow")
        design = QSize(690, 465);
    else
        return; // laid out to grow and shrink: within the screen is all
    const QSize room = area.size().shrunkBy(w->windowHandle()->frameMargins());
    const bool fits = design.width() <= room.width() && design.height() <= room.height();
    auto *scrollArea = w->findChild<QScrollArea *>(u"scrollArea"_s, Qt::FindDirectChildrenOnly);
    if (!scrollArea && window == u"MainWindow")
        scrollArea = qobject_cast<QScrollArea *>(f.window->centralWidget());
    if (fits && !(w->windowState() & Qt::WindowMaximized)) {
        QCOMPARE(w->size(), design);
        QVERIFY(!scrollArea);
        // A dialog that fits there is centred on the main window (Qt centres the client areas:
        // the frames differ by as much as a title bar).
        if (editing && f.window->isVisible()) {
            const auto centredOnMainWindow = [&] {
                QRect centred(QPoint(), frameOf(*w).size());
                centred.moveCenter(frameOf(*f.window).center());
                if (!area.contains(centred))
                    return true;
                const QPoint off = frameOf(*w).center() - centred.center();
                const int titleBar = w->windowHandle()->frameMargins().top();
                return qAbs(off.x()) <= 2 && qAbs(off.y()) <= titleBar;
            };
            WAIT_FOR(centredOnMainWindow(),
                     describe(frameOf(*w)) + u" over "_s + describe(frameOf(*f.window)));
        }
        return;
    }
    // Too small a screen: the controls at their places, scrolled.
    QVERIFY2(scrollArea, "no scrolled contents");
    QCOMPARE(scrollArea->widget()->size().expandedTo(design), scrollArea->widget()->size());
    // The window's own button, in its scrolled contents: not one of a dialog it owns.
    auto *close = scrollArea->widget()->findChild<QAbstractButton *>(
            window == u"MainWindow" ? u"manualButton"_s : u"closeButton"_s);
    QVERIFY(close);
    if (window == u"MainWindow")
        QTest::mouseClick(child<QAbstractButton>(*w, "aboutTab"), Qt::LeftButton);
    scrollArea->ensureWidgetVisible(close, 0, 0);
    const QRect seen(scrollArea->viewport()->mapToGlobal(QPoint(0, 0)),
                     scrollArea->viewport()->size());
    const QRect button(close->mapToGlobal(QPoint(0, 0)), close->size());
    QVERIFY2(seen.contains(button), qPrintable(describe(button) + u" in "_s + describe(seen)));
    saveRendering(*w, window + u"-scaled"_s);
}

// A double click on the title bar maximises the curriculum window: the grid takes the room and
// shows more of its 180 rows; another double click gives the window its size back.
void TestDesktopWindows::curriculumMaximisedFromItsTitleBar()
{
    MainWindowFixture f(ManyPlanRows);
    QVERIFY(showFramed(*f.window));
    CurriculumWindow &w = f.curriculumWindow();
    QVERIFY(showFramed(w));
    QVERIFY(QTest::qWaitForWindowActive(&w, WindowManagerPatience));
    auto *grid = child<DatasetGrid>(w, "curriculumGrid");
    const auto rowsShown
            = [grid] { return grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1; };
    const int before = rowsShown();
    QCOMPARE(w.size(), QSize(713, 549));

    QVERIFY(doubleClick(titleBar(w)));
    WAIT_FOR(w.isMaximized(), u"not maximised"_s);
    const QRect area = w.screen()->availableGeometry();
    WAIT_FOR(w.height() > 549 + 100, u"height %1"_s.arg(w.height()));
    WAIT_FOR(frameOf(w) == area, describe(frameOf(w)) + u" instead of "_s + describe(area));
    WAIT_FOR(rowsShown() > before + 10, u"%1 rows shown, %2 before"_s.arg(rowsShown()).arg(before));
    qInfo("rows shown: %d at 713x549, %d at %dx%d", before, rowsShown(), w.width(), w.height());
    saveRendering(w, u"curriculum-maximised-by-openbox"_s);

    QVERIFY(doubleClick(titleBar(w)));
    WAIT_FOR(!w.isMaximized(), u"still maximised"_s);
    WAIT_FOR(w.size() == QSize(713, 549), describe(w.geometry()) + u" instead of 713x549"_s);
    QCOMPARE(rowsShown(), before);
}

// Asked to make a list window smaller than laid out, the window manager keeps the laid-out size;
// larger, it gives the size asked for.
void TestDesktopWindows::windowManagerKeepsTheLaidOutSize()
{
    MainWindowFixture f;
    QVERIFY(showFramed(*f.window));
    auto *w = child<EditingWindow>(*f.window, "DepartmentsWindow");
    QVERIFY(showFramed(*w));
    const QString id = QString::number(w->winId());
    QVERIFY(xdotool({u"windowsize"_s, u"--sync"_s, id, u"600"_s, u"450"_s}));
    WAIT_FOR(w->size() == QSize(600, 450), describe(w->geometry()) + u" instead of 600x450"_s);
    QVERIFY(xdotool({u"windowsize"_s, id, u"200"_s, u"120"_s}));
    QTest::qWait(300);
    WAIT_FOR(w->size() == QSize(379, 275), describe(w->geometry()) + u" instead of 379x275"_s);
}

// The add-group dialog, fixed in size: the double click on its title bar changes nothing.
void TestDesktopWindows::windowWithoutGridIsNotMaximised()
{
    MainWindowFixture f;
    QVERIFY(showFramed(*f.window));
    auto *w = child<EditingWindow>(*f.window, "AddGroupsDialog");
    QVERIFY(showFramed(*w));
    QVERIFY(doubleClick(titleBar(*w)));
    QTest::qWait(300);
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->size(), QSize(266, 105));
}

int main(int argc, char *argv[])
{
    DesktopSession session;
    std::string error;
    if (!session.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestDesktopWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_windows.moc"
