// The help window over the manual's pages, F1 on the page of the window that has the focus (also
// inside modal windows, where the help window must still take clicks), and the manual button.

#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/Workspace.h"
#include "common/Fonts.h"
#include "common/Settings.h"
#include "department/NewDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the help window and the F1 key through real widgets and compares where they lead with the
// manual's source pages in this directory. Most tests build a Program, which wires the main
// window, the help window and the F1 filter together, then send clicks and keys and read
// currentPage(). Where a dialog opens, a ModalRunner callback acts inside it and stores what it
// saw in local strings, which are compared once the dialog has closed. Placement beside a dialog
// is also tested as plain arithmetic on rectangles. The path ends in a slash, so a page name can
// be appended directly.
const QString ManualSource = QStringLiteral(ORVENTA_SOURCE_DIR "/manual/");

// Whether the manual has the page, and the anchor when one is named.
bool manualHas(const QString &page)
{
    // Splits at the first '#': "teachers.html#card" gives the file "teachers.html" and the anchor
    // "card". A name without '#' gives an empty anchor, and then the file being readable is
    // enough.
    const QString file = page.section(u'#', 0, 0);
    const QString anchor = page.section(u'#', 1);
    QFile source(ManualSource + file);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The anchor is searched for as the literal text id="card", so it counts only when written as
    // an id attribute in double quotes.
    return anchor.isEmpty()
            || QString::fromUtf8(source.readAll()).contains(u"id=\""_s + anchor + u'"');
}

// The program over the reference data, as start-up makes it, with F1 installed.
struct Program
{
    // The members are already built when this body runs. The reference data goes in before the
    // workspace opens the database, and the filter is installed before the window can receive a
    // key. Without an active window the focus and F1 steps mean nothing, so the whole run is
    // aborted instead of failing later with a misleading page mismatch.
    Program()
    {
        db.fillReferenceData();
        // A filter on the application object sees the events of all its widgets, so F1 is caught
        // in dialogs that do not exist yet.
        qApp->installEventFilter(&help);
        workspace.open(db.path());
        window()->show();
        if (!QTest::qWaitForWindowActive(window()))
            qFatal("the main window is not active");
    }
    // The destructor body runs before any member is destroyed, so the filter is off while the
    // workspace and its windows are torn down.
    ~Program() { qApp->removeEventFilter(&help); }

    MainWindow *window() const { return workspace.mainWindow(); }
    QWidget *helpButton(const char *name) const { return child(helpWindow, name); }

    // Declaration order is construction order, and it matters here: settings goes into files,
    // helpWindow into help, and all of settings, files and help into workspace. Destruction runs
    // in reverse, so the workspace goes before the objects it was given.
    SettingsSandbox sandbox;
    Settings settings;
    // New databases are made without demo sizes (nullptr), and the flag passed as the second
    // argument is ignored.
    DatabaseFiles files{settings,
                        [](const QString &file, bool) { createDatabaseFile(file, nullptr); }};
    HelpWindow helpWindow;
    ContextHelp help{helpWindow};
    TestDatabase db;
    Workspace workspace{settings, files, help};
    MessageRecorder messages;
};

// A click on the help window as the window system delivers it, which a modal window blocks for
// every window but its own.
void clickThroughWindowSystem(QWidget *button)
{
    // The click goes to the QWindow and not to the widget: QTest's widget overload hands the event
    // straight to the widget and would succeed even under a modal block. The handle exists only
    // once the native window has been created, so the help window must have been shown before.
    QWindow *handle = button->window()->windowHandle();
    // The position has to be in the window's coordinates, so the button's centre is mapped from
    // the button to its top-level window.
    QTest::mouseClick(handle, Qt::LeftButton, {},
                      button->mapTo(button->window(), button->rect().center()));
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table from which the slot of the same name is run once per row.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default locale applies to QLocale objects created afterwards, so it is set before
        // the first window is built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void helpWindowBrowsesTheManual();
    void contentsFollowManualHhc();
    void manualButtonOpensTheContents();
    void f1OnMainWindowPages_data();
    void f1OnMainWindowPages();
    void f1InModalWindows_data();
    void f1InModalWindows();
    void f1InNestedModalWindow();
    void f1InTheNormsDialog();
    void f1InTheCurriculumDialogs_data();
    void f1InTheCurriculumDialogs();
    void helpPlacedBesideADialog_data();
    void helpPlacedBesideADialog();
};

// Walks one browsing history: teachers.html#card, then reference.html#names, back, forward, and
// finally index.html by the contents button. The page name and, at the first two stops, the
// selected contents entry must follow.
void TestHelp::helpWindowBrowsesTheManual()
{
    HelpWindow window;
    window.resize(900, 620);
    window.showPage(u"teachers.html#card"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.currentPage(), u"teachers.html#card"_s);
    QCOMPARE(window.windowTitle(), u"Руководство пользователя — Преподаватели"_s);
    auto *page = child<QTextBrowser>(window, "pageView");
    QVERIFY2(page->toPlainText().contains(u"Карточка преподавателя"_s), "the page is not shown");
    // Scrolled to its anchor, far down the page.
    QVERIFY(page->verticalScrollBar()->value() > 0);
    auto *tree = child<QTreeWidget>(window, "contentsTree");
    QCOMPARE(tree->currentItem()->text(0), u"Карточка преподавателя"_s);
    saveRendering(window, u"help-window"_s);

    // A link inside the page, then back and forward.
    QVERIFY(!child(window, "backButton")->isEnabled());
    // Changing the source of the text view stands in for following a link, since it bypasses
    // showPage(). The window must notice the move by itself to update the current page, the tree
    // and the back button.
    page->setSource(HelpWindow::pageUrl(u"reference.html#names"_s));
    QCOMPARE(window.currentPage(), u"reference.html#names"_s);
    QCOMPARE(tree->currentItem()->text(0), u"Факультеты и дисциплины"_s);
    QVERIFY(child(window, "backButton")->isEnabled());
    QTest::mouseClick(child(window, "backButton"), Qt::LeftButton);
    QCOMPARE(window.currentPage(), u"teachers.html#card"_s);
    QTest::mouseClick(child(window, "forwardButton"), Qt::LeftButton);
    QCOMPARE(window.currentPage(), u"reference.html#names"_s);
    QTest::mouseClick(child(window, "contentsButton"), Qt::LeftButton);
    QCOMPARE(window.currentPage(), u"index.html"_s);

    // The style sheet of the pages is found: headings in the manual's blue.
    QVERIFY(page->document()->toHtml().contains(u"#2c6c98"_s, Qt::CaseInsensitive));

    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// Every entry of the contents leads to a page and anchor that are there; a click shows it.
void TestHelp::contentsFollowManualHhc()
{
    HelpWindow window;
    auto *tree = child<QTreeWidget>(window, "contentsTree");
    QFile hhc(ManualSource + u"Manual.hhc"_s);
    QVERIFY(hhc.open(QIODevice::ReadOnly));
    // In the contents file an entry is an object of type text/sitemap, so counting that text gives
    // the number of items the tree must hold.
    const qsizetype entries = QString::fromUtf8(hhc.readAll()).count(u"text/sitemap"_s);
    int items = 0;
    // The iterator also descends into child items, so sections are counted along with their pages.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++items;
        // An item keeps its target, such as teachers.html#counts, as user data in column 0. It is
        // passed as the failure message, so a broken entry is named.
        const QString local = (*it)->data(0, Qt::UserRole).toString();
        QVERIFY2(manualHas(local), qPrintable(local));
    }
    QCOMPARE(items, int(entries));
    QVERIFY(tree->topLevelItemCount() >= 7);
    QCOMPARE(tree->topLevelItem(0)->text(0), u"Руководство пользователя"_s);
    // Sections are under their page.
    QTreeWidgetItem *start = tree->topLevelItem(1);
    QCOMPARE(start->text(0), u"Начало работы"_s);
    QVERIFY(start->childCount() >= 2);

    window.show();
    // The entry may lie below the top level, hence the recursive match. value(0) gives a null
    // pointer for an empty result, which the next check turns into an ordinary failure.
    QTreeWidgetItem *teachers = tree->findItems(u"Количество преподавателей кафедры"_s,
                                                Qt::MatchExactly | Qt::MatchRecursive)
                                        .value(0);
    QVERIFY(teachers);
    // The item must lie inside the visible area to be clicked. Its rectangle is relative to the
    // viewport, which is why the viewport and not the tree gets the click.
    tree->scrollToItem(teachers);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(teachers).center());
    QCOMPARE(window.currentPage(), u"teachers.html#counts"_s);
}

void TestHelp::manualButtonOpensTheContents()
{
    Program program;
    QTest::mouseClick(child(program.window(), "aboutTab"), Qt::LeftButton);
    QTest::mouseClick(child(program.window(), "manualButton"), Qt::LeftButton);
    QVERIFY(program.helpWindow.isVisible());
    QCOMPARE(program.helpWindow.currentPage(), u"index.html"_s);
    // The recorder catches message boxes, so a count of zero shows that the manual opened without
    // an error being reported.
    QCOMPARE(program.messages.count(), 0);
}

void TestHelp::f1OnMainWindowPages_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("focus"); // empty: the tab itself
    QTest::addColumn<QString>("page");
    QTest::newRow("management, on its tab")
            << u"manageTab"_s << QString() << u"main.html#control"_s;
    QTest::newRow("reports, on a chooser")
            << u"reportsTab"_s << u"teacherChooser"_s << u"main.html#reports"_s;
    QTest::newRow("reports, on its tab") << u"reportsTab"_s << QString() << u"main.html#reports"_s;
    QTest::newRow("about, on the manual button")
            << u"aboutTab"_s << u"manualButton"_s << u"main.html#about"_s;
    QTest::newRow("database button")
            << u"manageTab"_s << u"databaseButton"_s << u"main.html#control"_s;
}

void TestHelp::f1OnMainWindowPages()
{
    QFETCH(QString, tab);
    QFETCH(QString, focus);
    QFETCH(QString, page);
    // Checked before the program is built, so a row naming a missing page or anchor fails as such
    // and not as a fault of F1.
    QVERIFY(manualHas(page));
    Program program;
    QTest::mouseClick(child(program.window(), tab), Qt::LeftButton);
    // With an empty focus column the tab button itself takes the focus; otherwise the named widget
    // on the opened page does.
    child(program.window(), focus.isEmpty() ? tab : focus)->setFocus();
    // Sent to the native window, the key reaches whichever widget has the focus, as a real key
    // press would.
    QTest::keyClick(program.window()->windowHandle(), Qt::Key_F1);
    QVERIFY(program.helpWindow.isVisible());
    QCOMPARE(program.helpWindow.currentPage(), page);
}

void TestHelp::f1InModalWindows_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::newRow("disciplines") << u"disciplinesLink"_s << u"DisciplinesWindow"_s
                                 << u"reference.html#names"_s;
    QTest::newRow("faculties") << u"facultiesLink"_s << u"FacultiesWindow"_s
                               << u"reference.html#names"_s;
    QTest::newRow("departments") << u"departmentsLink"_s << u"DepartmentsWindow"_s
                                 << u"reference.html#departments"_s;
    QTest::newRow("specialties") << u"specialtiesLink"_s << u"SpecialtiesWindow"_s
                                 << u"reference.html#specialties"_s;
    QTest::newRow("teachers") << u"teachersLink"_s << u"TeacherListWindow"_s << u"teachers.html"_s;
    QTest::newRow("curriculum") << u"curriculumLink"_s << u"CurriculumWindow"_s
                                << u"curriculum.html"_s;
}

// F1 inside each window the main window opens shows that window's page, and the help window
// takes clicks although the window stays modal; closing the window leaves the help usable.
void TestHelp::f1InModalWindows()
{
    QFETCH(QString, link);
    QFETCH(QString, window);
    QFETCH(QString, page);
    QVERIFY(manualHas(page));
    Program program;
    QString opened;
    QString shown;
    QString afterClick;
    // The runner is set up before the click that opens the window, because it has to act while
    // that window is open. The results go into outer strings, since a failed check inside the
    // lambda returns only from the lambda.
    ModalRunner run([&](QWidget *modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        QTest::keyClick(modal->windowHandle(), Qt::Key_F1);
        // An invisible help window yields an empty string, so a page it holds without showing it
        // cannot pass the comparison.
        shown = program.helpWindow.isVisible() ? program.helpWindow.currentPage() : QString();
        clickThroughWindowSystem(program.helpButton("contentsButton"));
        afterClick = program.helpWindow.currentPage();
        // The opened window must still be the active modal one, which proves that the help took
        // the click without ending or replacing its modality.
        QVERIFY(QApplication::activeModalWidget() == modal);
        modal->close();
    });
    QTest::mouseClick(child(program.window(), link), Qt::LeftButton);
    QVERIFY(run.ran());
    QCOMPARE(opened, window);
    QCOMPARE(shown, page);
    QCOMPARE(afterClick, u"index.html"_s);

    // The history is now the F1 page followed by index.html, so going back must return to the F1
    // page with the modal window gone.
    clickThroughWindowSystem(program.helpButton("backButton"));
    QCOMPARE(program.helpWindow.currentPage(), page);
    QCOMPARE(program.messages.count(), 0);
}

// The teacher card, opened modally from the modal teachers list.
void TestHelp::f1InNestedModalWindow()
{
    Program program;
    QString shown;
    // The inner runner is created inside the outer callback, just before the click that opens the
    // card. The card closes first, then the list, so both nested modal windows unwind in order.
    ModalRunner openCard([&](QWidget *list) {
        ModalRunner inCard([&](QWidget *card) {
            QTest::keyClick(card->windowHandle(), Qt::Key_F1);
            shown = program.helpWindow.currentPage();
            card->close();
        });
        QTest::mouseClick(child(list, "cardButton"), Qt::LeftButton);
        QVERIFY(inCard.ran());
        list->close();
    });
    QTest::mouseClick(child(program.window(), "teachersLink"), Qt::LeftButton);
    QVERIFY(openCard.ran());
    QCOMPARE(shown, u"teachers.html#card"_s);
    QVERIFY(manualHas(shown));
}

void TestHelp::f1InTheCurriculumDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("page");
    QTest::newRow("plan import") << u"importPlanAction"_s << u"curriculum.html#import"_s;
    QTest::newRow("splitting a row") << u"splitAction"_s << u"curriculum.html#split"_s;
}

// F1 in the plan import and in the split of a row shows the manual's section on each.
void TestHelp::f1InTheCurriculumDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, page);
    Program program;
    QString shown;
    ModalRunner inCurriculum([&](QWidget *curriculum) {
        ModalRunner inDialog([&](QWidget *dialog) {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
            shown = program.helpWindow.isVisible() ? program.helpWindow.currentPage() : QString();
            dialog->close();
        });
        // The action is triggered directly, so the test does not depend on the menu or toolbar
        // that offers it.
        child<QAction>(curriculum, action)->trigger();
        QVERIFY(inDialog.ran());
        curriculum->close();
    });
    QTest::mouseClick(child(program.window(), "curriculumLink"), Qt::LeftButton);
    QVERIFY(inCurriculum.ran());
    QCOMPARE(shown, page);
    QVERIFY(manualHas(shown));
}

// F1 in the norms of a year, opened from the curriculum window, shows the manual's section on
// the norms, in a help window beside the dialog: over it only where the screen has no room for
// the help window's least width on either side, and never over its middle. (ctest runs this once
// more on a 3840 x 2160 screen, where it has the room.)
void TestHelp::f1InTheNormsDialog()
{
    Program program;
    QString shown;
    QRect help, dialog, screen;
    ModalRunner inCurriculum([&](QWidget *curriculum) {
        ModalRunner inNorms([&](QWidget *norms) {
            QTest::keyClick(norms->windowHandle(), Qt::Key_F1);
            shown = program.helpWindow.isVisible() ? program.helpWindow.currentPage() : QString();
            // The rectangles are taken while both windows are still up. The frame is included
            // because the title bar and borders also cover the screen, and the available area
            // belongs to the screen the dialog is on.
            help = program.helpWindow.frameGeometry();
            dialog = norms->frameGeometry();
            screen = norms->screen()->availableGeometry();
            norms->close();
        });
        QTest::mouseClick(child(curriculum, "normsButton"), Qt::LeftButton);
        QVERIFY(inNorms.ran());
        curriculum->close();
    });
    QTest::mouseClick(child(program.window(), "curriculumLink"), Qt::LeftButton);
    QVERIFY(inCurriculum.ran());
    QCOMPARE(shown, u"curriculum.html#norms"_s);
    QVERIFY(manualHas(shown));
    qInfo("help %d,%d %dx%d beside the norms %d,%d %dx%d on %dx%d", help.x(), help.y(),
          help.width(), help.height(), dialog.x(), dialog.y(), dialog.width(), dialog.height(),
          screen.width(), screen.height());
    QVERIFY(screen.contains(help));
    QVERIFY(!help.contains(dialog.center()));
    // The wider of the free strips left and right of the dialog. QRect::right() is left + width -
    // 1, so the difference of two right edges is an exact number of pixels.
    const int room = std::max(dialog.left() - screen.left(), screen.right() - dialog.right());
    // Comparing the two booleans tests both directions: too little room must give an overlap, and
    // enough room must give none.
    QCOMPARE(help.intersects(dialog), room < ContextHelp::MinimumWidth);
    QCOMPARE(program.messages.count(), 0);
}

void TestHelp::helpPlacedBesideADialog_data()
{
    QTest::addColumn<QRect>("dialog");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("place"); // of the help window of 900 x 620

    const QRect fullHd(0, 0, 1920, 1040);
    // The dialog ends at 200 + 440 = 640, leaving 1280 on the right against 200 on the left. The
    // help starts at 640 in its full 900 and shares the dialog's top.
    QTest::newRow("more room on the right: there, whole")
            << QRect(200, 100, 440, 327) << fullHd << QRect(640, 100, 900, 620);
    // 1300 is free on the left and 180 on the right, so the help ends where the dialog begins:
    // 1300 - 900 = 400.
    QTest::newRow("more room on the left: there, whole")
            << QRect(1300, 100, 440, 327) << fullHd << QRect(400, 100, 900, 620);
    // The right side has 1920 - 1300 = 620, more than the 500 on the left but less than 900, so
    // the width shrinks to 620.
    QTest::newRow("narrower room: as wide as it")
            << QRect(500, 100, 800, 327) << fullHd << QRect(1300, 100, 620, 620);
    // From the dialog's top the help would reach 700 + 620 = 1320, below 1040, so it moves up to
    // 1040 - 620 = 420.
    QTest::newRow("near the bottom: raised to fit")
            << QRect(1300, 700, 440, 327) << fullHd << QRect(400, 420, 900, 620);
    // Both sides have only 180. The help takes 360 at the right edge, 800 - 360 = 440, which
    // covers part of the dialog but not its middle at about 400. Its height is cut from 620 to the
    // screen's 600, so it starts at 0.
    QTest::newRow("no room: the least width, over the dialog's edge")
            << QRect(180, 136, 440, 327) << QRect(0, 0, 800, 600) << QRect(440, 0, 360, 600);
    // The screen spans 1920 to 3840. Both sides have 740 free, and the tie goes to the right: x is
    // 2660 + 440 = 3100. Forgetting the screen's offset would give a different side or width.
    QTest::newRow("screen away from the origin")
            << QRect(2660, 350, 440, 327) << QRect(1920, 0, 1920, 1080)
            << QRect(3100, 350, 740, 620);
}

void TestHelp::helpPlacedBesideADialog()
{
    QFETCH(QRect, dialog);
    QFETCH(QRect, screen);
    QFETCH(QRect, place);
    // placeFor() works on rectangles alone, so these screens are tested whatever screen the test
    // runs on.
    QCOMPARE(ContextHelp::placeFor(QRect(0, 0, 900, 620), dialog, screen), place);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
