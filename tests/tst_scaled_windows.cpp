// The editing windows on a display scaled twice (QT_SCALE_FACTOR=2, set in main() below) whose
// screen holds every one of them: 3840 x 2160 device pixels, 1920 x 1080 of the program's. Each
// opens at its laid-out size, not scrolled; no caption is wider than its control and every control
// lies inside the window; made larger and maximised, the window's grid takes the room and every
// control stays inside; a window without a grid keeps its size; none becomes smaller than laid
// out.

#include "MainWindowFixture.h"
#include "TestUtil.h"

#include "common/Fonts.h"
#include "common/WindowPlacement.h"
#include "controls/DatasetGrid.h"
#include "controls/EditingWindow.h"
#include "curriculum/CurriculumWindow.h"
#include "curriculum/LoadNormsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString describe(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The controls shown in window, its own (not those of a window it owns).
QList<QWidget *> shownControls(QWidget *window)
{
    QList<QWidget *> shown;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && widget->isVisibleTo(window))
            shown.append(widget);
    }
    return shown;
}

// The controls whose text does not fit them, and those that lie (partly) outside the window.
QStringList faults(QWidget *window)
{
    QStringList found;
    for (QWidget *widget : shownControls(window)) {
        const QString name = widget->objectName();
        const QRect inWindow(widget->mapTo(window, QPoint()), widget->size());
        if (!window->rect().contains(inWindow))
            found.append(u"%1 at %2 outside %3"_s.arg(name, describe(inWindow),
                                                      describe(window->rect())));
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The caption and the icon within the frame the style draws them in.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                               &option, button);
            int needed = button->fontMetrics().horizontalAdvance(button->text());
            if (!button->icon().isNull())
                needed += button->iconSize().width() + (button->text().isEmpty() ? 0 : 4);
            const int height = qMax(button->fontMetrics().height(),
                                    button->icon().isNull() ? 0 : button->iconSize().height());
            if (needed > room.width() || height > room.height())
                found.append(u"%1 \"%2\" needs %3x%4 in %5x%6"_s.arg(name, button->text())
                                     .arg(needed)
                                     .arg(height)
                                     .arg(room.width())
                                     .arg(room.height()));
        } else if (qobject_cast<QLabel *>(widget) || qobject_cast<QCheckBox *>(widget)
                   || qobject_cast<QRadioButton *>(widget)) {
            // A one-line text: its least size is the whole of it.
            if (widget->minimumSizeHint().width() > widget->width())
                found.append(u"%1 needs %2 in %3"_s.arg(name)
                                     .arg(widget->minimumSizeHint().width())
                                     .arg(widget->width()));
        }
    }
    return found;
}

} // namespace

// Fails naming every control that does not fit or lies outside.
#define VERIFY_FITS(window)                                                                        \
    do {                                                                                           \
        const QStringList found = faults(window);                                                  \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s)));                                \
    } while (false)

class TestScaledWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOutAtScale_data();
    void laidOutAtScale();
    void curriculumFurtherKindsAtScale();
    void centredOnTheMainWindow_data();
    void centredOnTheMainWindow();
};

void TestScaledWindows::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installFontSubstitutions();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    QCOMPARE(screen->geometry().size(), QSize(1920, 1080));
}

void TestScaledWindows::laidOutAtScale_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size"); // as laid out
    QTest::addColumn<QString>(
            "grid"); // the one that takes the room; none: the window keeps its size

    QTest::newRow("faculties") << u"FacultiesWindow"_s << QSize(330, 266) << u"namesGrid"_s;
    QTest::newRow("disciplines") << u"DisciplinesWindow"_s << QSize(329, 283) << u"namesGrid"_s;
    QTest::newRow("departments") << u"DepartmentsWindow"_s << QSize(379, 275)
                                 << u"departmentsGrid"_s;
    QTest::newRow("specialties") << u"SpecialtiesWindow"_s << QSize(530, 299)
                                 << u"specialtiesGrid"_s;
    QTest::newRow("add group") << u"AddGroupsDialog"_s << QSize(266, 105) << QString();
    QTest::newRow("teachers") << u"TeacherListWindow"_s << QSize(698, 409) << u"teachersGrid"_s;
    QTest::newRow("teacher card") << u"TeacherCardDialog"_s << QSize(537, 633) << QString();
    QTest::newRow("curriculum") << u"CurriculumWindow"_s << QSize(713, 549) << u"curriculumGrid"_s;
    QTest::newRow("load norms") << u"LoadNormsDialog"_s << QSize(856, 597) << QString();
}

void TestScaledWindows::laidOutAtScale()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(QString, grid);

    MainWindowFixture f;
    EditingWindow *w = window == u"LoadNormsDialog"
            ? f.curriculumWindow().findChild<LoadNormsDialog *>()
            : child<EditingWindow>(*f.window, window);
    QVERIFY(w);
    QVERIFY(showActive(*w));
    QCOMPARE(w->devicePixelRatio(), 2.0);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->designSize(), size);
    QCOMPARE(w->minimumSize(), size);
    QVERIFY2(!w->findChild<QScrollArea *>(u"scrollArea"_s), "scrolled on a screen that holds it");
    VERIFY_FITS(w);
    saveRendering(*w, window + u"-scale-2"_s);

    auto *taking = grid.isEmpty() ? nullptr : child<DatasetGrid>(w, grid);
    const QSize gridSize = taking ? taking->size() : QSize();
    const QSize larger = size + QSize(300, 200);
    w->resize(larger);
    QCoreApplication::processEvents();
    if (grid.isEmpty()) {
        QVERIFY(!w->isResizable());
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w->size(), size);
        VERIFY_FITS(w);
        return;
    }
    QVERIFY(w->isResizable());
    QTRY_COMPARE(w->size(), larger);
    QTRY_COMPARE(taking->size(), gridSize + QSize(300, 200));
    VERIFY_FITS(w);

    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    QTRY_COMPARE(w->frameGeometry().size(), w->screen()->availableGeometry().size());
    QTRY_COMPARE(taking->size(), gridSize + (w->size() - size));
    VERIFY_FITS(w);
    saveRendering(*w, window + u"-scale-2-maximised"_s);

    w->showNormal();
    w->resize(size - QSize(100, 100));
    QTRY_COMPARE(w->size(), size);
    QCOMPARE(taking->size(), gridSize);
    VERIFY_FITS(w);
}

// The curriculum window's further kinds folded out: every caption fits and every control lies
// inside the window, which has grown by their height and goes back to its size when folded in.
void TestScaledWindows::curriculumFurtherKindsAtScale()
{
    MainWindowFixture f;
    CurriculumWindow &w = f.curriculumWindow();
    QVERIFY(showActive(w));
    const QSize size = w.size();
    auto *grid = child<DatasetGrid>(&w, "curriculumGrid");
    const int gridHeight = grid->height();
    QTest::mouseClick(child<QWidget>(&w, "otherLoadButton"), Qt::LeftButton);
    QTRY_VERIFY(child<QWidget>(&w, "creditByHandEdit")->isVisible());
    QTRY_COMPARE(grid->height(), gridHeight);
    QCOMPARE(w.width(), size.width());
    VERIFY_FITS(&w);
    saveRendering(w, u"CurriculumWindow-other-load-scale-2"_s);
    QTest::mouseClick(child<QWidget>(&w, "otherLoadButton"), Qt::LeftButton);
    QTRY_COMPARE(w.size(), size);
    VERIFY_FITS(&w);
}

// A window put elsewhere is centred again on the main window, client area on client area, with the
// frames the window system has, wherever the main window is; its frame within the free area.
void TestScaledWindows::centredOnTheMainWindow_data()
{
    QTest::addColumn<QPoint>("mainWindowAt");
    QTest::newRow("mid-screen") << QPoint(500, 300);
    QTest::newRow("bottom right") << QPoint(1900, 1000); // kept on the screen
    QTest::newRow("top left") << QPoint(-300, -200);
}

void TestScaledWindows::centredOnTheMainWindow()
{
    QFETCH(QPoint, mainWindowAt);
    MainWindowFixture f;
    f.window->move(mainWindowAt);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *w = child<EditingWindow>(*f.window, "DepartmentsWindow");
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(!w->windowHandle()->frameMargins().isNull());
    const QRect area = w->screen()->availableGeometry();
    w->move(area.topLeft() + QPoint(3, 5));
    const QPoint misplaced = w->geometry().center();

    WindowPlacement::centreOnParent(w);
    const QRect frame = w->windowHandle()->frameGeometry();
    const auto describe = [](const QRect &r) {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(area.contains(frame), qPrintable(describe(frame)));
    const QPoint off = w->geometry().center() - f.window->geometry().center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
             qPrintable(describe(w->geometry()) + u" over "_s + describe(f.window->geometry())));
    QVERIFY(w->geometry().center() != misplaced);
}

// Scaled twice, on a screen that holds every window at that scale: the environment is set before
// the application reads it.
int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" ORVENTA_SOURCE_DIR
            "/tests/data/offscreen-3840x2160-framed.json");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestScaledWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled_windows.moc"
