// Start-up: title, splash, then the main window, the data module and the other windows, created
// once each in a fixed order, and the event loop until the main window is closed.

#include "app/Main.h"
#include "app/SplashScreen.h"
#include "common/Fonts.h"
#include "common/Messages.h"
#include "curriculum/Uch_plan.h"
#include "data/DataError.h"
#include "data/DataModule.h"
#include "data/Locale.h"
#include "editors/Disciplins.h"
#include "editors/Fakultets.h"
#include "editors/Grups.h"
#include "editors/Kafedri.h"
#include "editors/Specials.h"
#include "teachers/Prepods.h"
#include "teachers/Prepods2.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// For automated smoke runs only: ORVENTA_QUIT_AFTER_MS=N closes the main window N ms after the
// event loop has shown it, so that a script can check the whole start-up and the exit status.
void scheduleSmokeRunQuit()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVENTA_QUIT_AFTER_MS", &ok);
    if (!ok || ms < 0)
        return;
    QTimer::singleShot(ms, frmMain, [] {
        std::fprintf(stdout, "main window: visible=%d title=%s size=%dx%d\n",
                     frmMain->isVisible() ? 1 : 0, frmMain->windowTitle().toUtf8().constData(),
                     frmMain->width(), frmMain->height());
        std::fflush(stdout);
        frmMain->close();
    });
}

void destroyAll()
{
    // Windows first, then the data module, so that no control outlives the data it shows.
    delete frmMain;
    frmMain = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
    delete frmSplashScreen;
    frmSplashScreen = nullptr;
}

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

    frmSplashScreen = new TfrmSplashScreen(nullptr); // its timer runs from here
    frmSplashScreen->exec(); // returns when the first tick has faded it out

    try {
        frmMain = new TfrmMain();
        DataModule1 = new TDataModule1();
        frmMain->bindData();

        // The other windows, hidden, once each, in this order; each lives until the program ends.
        frmDisciplins = new TfrmDisciplins(frmMain);
        frmAddGrups = new TfrmAddGrups(frmMain);
        frmFakultets = new TfrmFakultets(frmMain);
        frmKafedri = new TfrmKafedri(frmMain);
        frmSpecials = new TfrmSpecials(frmMain);
        frmPrepods = new TfrmPrepods(frmMain);
        frmPrepods2 = new TfrmPrepods2(frmMain);
        frmUch_plan = new TfrmUch_plan(frmMain);
    } catch (const DataError &error) {
        Messages::fatalError(error.message());
        destroyAll();
        return 1;
    }

    frmMain->show();
    scheduleSmokeRunQuit();
    const int status = app.exec();
    destroyAll();
    return status;
}
