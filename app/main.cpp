// Start-up: names, translations and the command line; the splash; then the database file (the
// one given, the one of the last run, DataBase.mdb in the current folder, or the start dialog's;
// an Access database of the older program offered to be moved into a new file first) and over it
// the main window, the data module and the other windows, created once each in a fixed order; the
// event loop until the main window is closed.

#include "app/AccessConversion.h"
#include "app/CommandLine.h"
#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PasswordPrompt.h"
#include "app/SplashScreen.h"
#include "app/StartDialog.h"
#include "app/Startup.h"
#include "app/Workspace.h"
#include "common/Fonts.h"
#include "common/Settings.h"
#include "common/Translations.h"
#include "common/WindowPlacement.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "importing/IsolatedAccessReader.h"
#include "text/Locale.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

#include <cstdio>

namespace {

// The program's picture at the sizes window systems ask for, drawn here from its SVG so that
// no icon plugin is needed.
QIcon programIcon()
{
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/main/images/main/logo.svg"));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The names, the version and the Russian translation of Qt's own texts.
void nameApplication(QCoreApplication &app)
{
    installQtTranslations(app);
    // The name the desktop shows for the program. Not the display name: Qt would append that to
    // the caption of every other window. The settings file has a name of its own (Settings).
    QCoreApplication::setApplicationName(QStringLiteral("Подсистема \"Орвента\""));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVENTA_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("orventa"));
}

// --help and --version print their text without a window system, and end the process.
void answerTextRequests(int argc, char *argv[])
{
    if (!CommandLine::asksForTextOnly(argc, argv))
        return;
    QCoreApplication app(argc, argv);
    nameApplication(app);
    CommandLine::parse(QCoreApplication::arguments());
}

void setUpApplication(QApplication &app)
{
    nameApplication(app);
    installFontSubstitutions();
    useRussianLocaleWhenSystemHasNone();
    // The launcher entry orventa.desktop, which desktops match the windows with.
    QGuiApplication::setDesktopFileName(QStringLiteral("orventa"));
    QApplication::setWindowIcon(programIcon());
}

// With ORVENTA_NONINTERACTIVE=1 (scripted runs) nothing is asked: start-up ends where it would
// otherwise offer the start dialog.
bool isInteractive()
{
    return qEnvironmentVariableIntValue("ORVENTA_NONINTERACTIVE") != 1;
}

void createDatabase(const QString &fileName, bool withDemoData)
{
    const DemoSizes sizes;
    createDatabaseFile(fileName, withDemoData ? &sizes : nullptr);
}

// The new file an Access database of the older program is moved into: a save dialog that
// starts from the proposal and never offers to replace a file (the move refuses one).
QString askForNewFile(const QString &proposal)
{
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Перенос данных в новый файл"),
                                        proposal, QStringLiteral("Базы данных (*.mdb)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString askForDatabase(DatabaseFiles &files)
{
    StartDialog dialog(files);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenFile() : QString();
}

// For automated smoke runs only: ORVENTA_QUIT_AFTER_MS=N closes the main window N ms after the
// event loop has shown it, so that a script can check the whole start-up and the exit status.
void scheduleSmokeRunQuit(MainWindow &window)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVENTA_QUIT_AFTER_MS", &ok);
    if (!ok || ms < 0)
        return;
    QTimer::singleShot(ms, &window, [&window] {
        std::fprintf(stdout, "main window: visible=%d title=%s size=%dx%d database=%s\n",
                     window.isVisible() ? 1 : 0, window.windowTitle().toUtf8().constData(),
                     window.width(), window.height(), window.databaseFile().toUtf8().constData());
        std::fflush(stdout);
        window.close();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    answerTextRequests(argc, argv);
    // QApplication takes the toolkit's own arguments; the rest are the program's.
    QApplication app(argc, argv);
    setUpApplication(app);
    // Every window within its screen, scaled displays included.
    ScreenKeeper screenKeeper;
    app.installEventFilter(&screenKeeper);
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());

    // Destroyed last: declared first.
    SplashScreen splash(nullptr); // its timer runs from here
    splash.exec(); // returns when the first tick (or a click, or a key) has closed it

    Settings settings;
    DatabaseFiles files(settings, &createDatabase);
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    app.installEventFilter(&help);
    // Over the start dialog or the main window, whichever is active as the server asks.
    Workspace workspace(settings, files, help, [](const QString &database) {
        return askForPassword(QApplication::activeWindow(), database);
    });

    AccessConversion conversion(
            [](const QString &file) {
                return std::make_unique<IsolatedAccessReader>(
                        file, IsolatedAccessReader::installedHelper(),
                        IsolatedAccessReader::Limits::fromEnvironment());
            },
            [](const QString &file) { createDatabaseFile(file, nullptr); }, &askForNewFile);
    const QString opened = Startup::openDatabase(
            Startup::firstDatabase(commandLine.databaseFile, settings.lastDatabase()),
            isInteractive(), [&workspace](const QString &file) { workspace.open(file); },
            [&files] { return askForDatabase(files); },
            [&conversion](const QString &file) { return conversion.convert(file); });
    if (opened.isEmpty())
        return 1;

    workspace.mainWindow()->show();
    // Once the main window is on the screen, over it.
    QTimer::singleShot(0, workspace.mainWindow(), &MainWindow::tellAboutUnreadableValues);
    // The full check of the file, beside the window: it tells only when it finds damage.
    QTimer::singleShot(0, &workspace, &Workspace::checkIntegrity);
    scheduleSmokeRunQuit(*workspace.mainWindow());
    return app.exec();
}
