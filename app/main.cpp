// Start-up: title, splash, then the main window, the data module and the other windows, created
// once each in a fixed order, and the event loop until the main window is closed.

#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "common/Fonts.h"
#include "common/Messages.h"
#include "data/DataError.h"
#include "data/DataModule.h"
#include "data/Locale.h"
#include "reporting/ReportSet.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// For automated smoke runs only: ORVENTA_QUIT_AFTER_MS=N closes the main window N ms after the
// event loop has shown it, so that a script can check the whole start-up and the exit status.
void scheduleSmokeRunQuit(MainWindow &window)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVENTA_QUIT_AFTER_MS", &ok);
    if (!ok || ms < 0)
        return;
    QTimer::singleShot(ms, &window, [&window] {
        std::fprintf(stdout, "main window: visible=%d title=%s size=%dx%d\n",
                     window.isVisible() ? 1 : 0, window.windowTitle().toUtf8().constData(),
                     window.width(), window.height());
        std::fflush(stdout);
        window.close();
    });
}

// What start-up creates, destroyed in the order that leaves no control without its data: the
// windows first, then the reports, then the data module, the splash last.
struct Program
{
    std::unique_ptr<SplashScreen> splash;
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<ReportSet> reports;
    std::unique_ptr<MainWindow> mainWindow;

    ~Program()
    {
        mainWindow.reset();
        reports.reset();
        dataModule.reset();
        splash.reset();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Command-line arguments are not the program's: QApplication takes the toolkit's own, the rest
    // is ignored.
    QApplication app(argc, argv);
    installFontSubstitutions();
    useRussianLocaleWhenSystemHasNone();

    // The name the desktop shows for the program. Not the display name: Qt would append that to
    // the caption of every other window.
    QApplication::setApplicationName(QStringLiteral("Подсистема \"Орвента\""));

    Program program;
    program.splash = std::make_unique<SplashScreen>(nullptr); // its timer runs from here
    program.splash->exec(); // returns when the first tick has faded it out

    try {
        program.mainWindow = std::make_unique<MainWindow>();
        program.dataModule = std::make_unique<DataModule>();
        program.reports = std::make_unique<ReportSet>(*program.dataModule);
        program.mainWindow->openWindows(*program.dataModule, *program.reports);
    } catch (const DataError &error) {
        Messages::fatalError(error.message());
        return 1;
    }

    program.mainWindow->show();
    // Once the main window is on the screen, over it.
    QTimer::singleShot(0, program.mainWindow.get(), &MainWindow::tellAboutUnreadableValues);
    scheduleSmokeRunQuit(*program.mainWindow);
    return app.exec();
}
