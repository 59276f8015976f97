#include "MainWindowFixture.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/LinkLabel.h"
#include "app/MainWindow.h"
#include "app/ServerDialog.h"
#include "app/SplashScreen.h"
#include "app/StartDialog.h"
#include "app/Workspace.h"
#include "common/Fonts.h"
#include "controls/HintDisplay.h"
#include "controls/HintPopup.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"
#include "department/NewDatabase.h"
#include "department/PlanQueries.h"
#include "reporting/ReportSet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The main window over the reference data, with the curriculum window it opens.
using Fixture = MainWindowFixture;

// The widgets that Tab visits inside root, from its first one on.
QStringList tabChain(QWidget *root, QWidget *start)
{
    QStringList chain;
    QWidget *widget = start;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && root->isAncestorOf(widget))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() < 100);
    return chain;
}

// Receives what the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

QString describe(const QWidget *widget, const QRect &r)
{
    return u"%1 at %2,%3 %4x%5"_qs.arg(widget->objectName())
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
}

// Nothing of root is cut: every widget shown lies within it, every layout has at least its
// minimum size, every button is as large as its caption and glyph need (the database button
// shortens its file's name to its width), every label as wide as its text, or as tall as its
// wrapped lines. Empty when so, else what is cut.
QStringList cutWidgets(QWidget *root)
{
    QStringList cut;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != root->window()
            || widget->objectName().startsWith(u"qt_"))
            continue;
        const QRect at(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (!root->rect().contains(at))
            cut << u"outside: "_qs + describe(widget, at);
        if (widget->layout()) {
            const QSize least = widget->layout()->minimumSize();
            if (widget->width() < least.width() || widget->height() < least.height())
                cut << u"squeezed: "_qs + describe(widget, at);
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            const bool fits = button->objectName() == u"databaseButton"
                    ? button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 8
                    : button->width() >= button->sizeHint().width()
                            && button->height() >= button->sizeHint().height();
            if (!fits)
                cut << u"caption cut: "_qs + describe(widget, at);
        } else if (auto *label = qobject_cast<QLabel *>(widget);
                   label && !label->text().isEmpty()) {
            const bool fits = label->wordWrap()
                    ? label->height() >= label->heightForWidth(label->width())
                    : label->width() >= label->sizeHint().width();
            if (!fits)
                cut << u"text cut: "_qs + describe(widget, at);
        }
    }
    return cut;
}

} // namespace

// The main window: its pages and links, the curriculum link, the Reports page's choosers, the
// manual button and the hint display.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void windowAndPager();
    void manageRows_data();
    void manageRows();
    void linkHover();
    void curriculumLinkShowsAllRows();
    void curriculumLinkReopenFailure();
    void curriculumLinkReadsOnlyWhatChanged_data();
    void curriculumLinkReadsOnlyWhatChanged();
    void reportsPage();
    void reportsPageCountsRowsWithoutTeacher();
    void manualButtonAsksForTheHelpWindow();
    void databaseButtonShowsTheFile();
    void databaseMenu();
    void recentFileReplacesTheMainWindow();
    void reportChoicesSurviveARestart();
    void hintServesTheWholeApplication();
    void nothingIsCut_data();
    void nothingIsCut();
    void reportsPageChoosersClearOfItsEdge_data();
    void reportsPageChoosersClearOfItsEdge();
};

void TestMainWindow::windowAndPager()
{
    Fixture f;
    MainWindow &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), u"Подсистема \"Орвента\""_qs);
    QCOMPARE(window.size(), QSize(690, 465));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(244, 249, 253));
    const QRect desktop = window.screen()->availableGeometry();
    // Within the window frame, which is not known before the window is first shown.
    const QPoint offCentre = window.frameGeometry().center() - desktop.center();
    QVERIFY2(offCentre.manhattanLength() <= 8,
             qPrintable(u"%1, %2"_qs.arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(child<QLabel>(window, "titleLabel")->text(), u"Подсистема \"Орвента\""_qs);
    QCOMPARE(child<QLabel>(window, "titleLabel")->font().pixelSize(), 24);

    // Tabs in a strip 130 pixels across, the first 6 pixels from the top, captions horizontal
    // under their pictures; pages of 559 x 388 in their own colour, the first shown at start.
    auto *pages = child<QStackedWidget>(window, "pageStack");
    QCOMPARE(pages->currentWidget()->objectName(), u"managePage"_qs);
    const char *tabs[] = {"manageTab", "reportsTab", "aboutTab"};
    const char *pageNames[] = {"managePage", "reportsPage", "aboutPage"};
    const QString captions[] = {u"Управление"_qs, u"Отчеты"_qs, u"О программе"_qs};
    QCOMPARE(child(window, tabs[0])->y(), 6);
    QCOMPARE(child(window, pageNames[0])->mapTo(&window, QPoint(0, 0)), QPoint(130, 75));
    const QString renderings[] = {u"main-manage"_qs, u"main-reports"_qs, u"main-about"_qs};
    for (int i = 0; i < 3; ++i) {
        auto *tab = child<QToolButton>(window, tabs[i]);
        QCOMPARE(tab->text(), captions[i]);
        QCOMPARE(tab->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(tab->iconSize(), QSize(48, 56));
        QVERIFY(tab->geometry().right() < 130);
        QVERIFY(!tab->icon().isNull());

        QTest::mouseClick(tab, Qt::LeftButton);
        QWidget *page = pages->currentWidget();
        QCOMPARE(page->objectName(), QString::fromLatin1(pageNames[i]));
        QCOMPARE(page->size(), QSize(559, 388));
        QCOMPARE(page->palette().color(QPalette::Window), QColor(233, 241, 250));
        saveRendering(window, renderings[i]);
    }
    QCOMPARE(child<QLabel>(window, "developersHeading")->text(), u"Разработчики программы:"_qs);
    QCOMPARE(child<QPushButton>(window, "manualButton")->text(), u"Руководство пользователя"_qs);
    QTest::mouseClick(child(window, tabs[0]), Qt::LeftButton);
    QCOMPARE(pages->currentWidget()->objectName(), u"managePage"_qs);

    for (const QPushButton *button : window.findChildren<QPushButton *>())
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
}

void TestMainWindow::manageRows_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    const auto row = [](const char *link, const QString &caption, const char *note,
                        const QString &text, bool wraps) {
        QTest::newRow(link) << QString::fromLatin1(link) << caption << QString::fromLatin1(note)
                            << text << wraps;
    };
    row("disciplinesLink", u"Дисциплины"_qs, "disciplinesNote",
        u"--  Просмотр и формирование списка дисциплин"_qs, false);
    row("facultiesLink", u"Факультеты"_qs, "facultiesNote",
        u"--  Просмотр и формирование списка факультетов"_qs, false);
    row("departmentsLink", u"Кафедры"_qs, "departmentsNote",
        u"--  Просмотр и формирование списка кафедр"_qs, false);
    row("specialtiesLink", u"Специальности"_qs, "specialtiesNote",
        u"--  Просмотр и формирование данных о специальностях,     а также закрепление групп"
        " за специальностями"_qs,
        true);
    row("teachersLink", u"Преподаватели"_qs, "teachersNote",
        u"--  Просмотр и формирование данных о преподавателях.      Формирование отчета"_qs, true);
    row("curriculumLink", u"Учебный план"_qs, "curriculumNote",
        u"--  Просмотр и формирование учебного плана"_qs, false);
}

// Six rows 48 pixels apart: icon, link, description.
void TestMainWindow::manageRows()
{
    QFETCH(QString, link);
    QFETCH(QString, caption);
    QFETCH(QString, note);
    QFETCH(QString, text);
    QFETCH(bool, wraps);

    Fixture f;
    const int index = int(QList<QByteArray>{"disciplinesLink", "facultiesLink", "departmentsLink",
                                            "specialtiesLink", "teachersLink", "curriculumLink"}
                                  .indexOf(QTest::currentDataTag()));
    const int top = 43 + 48 * index;

    auto *label = child<LinkLabel>(*f.window, link);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), QPoint(72, top));
    QVERIFY(label->width() >= label->sizeHint().width());
    QCOMPARE(label->font().pixelSize(), 13);
    QVERIFY(label->font().bold());
    QVERIFY(!label->font().underline());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(44, 108, 152));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);

    auto *description = child<QLabel>(*f.window, note);
    QCOMPARE(description->text(), text);
    QCOMPARE(description->pos(), QPoint(200, top));
    QCOMPARE(description->font().pixelSize(), 13);
    QVERIFY(!description->font().bold());
    QCOMPARE(description->wordWrap(), wraps);
    if (wraps) {
        // Two lines: the run of blanks breaks the text after its first clause.
        QCOMPARE(description->height(), 38);
        QVERIFY(description->width() >= 337);
        QVERIFY(description->heightForWidth(description->width())
                <= 2 * description->fontMetrics().lineSpacing() + 2);
    } else {
        QVERIFY(description->width() >= description->sizeHint().width());
    }

    const QWidget *page = child(*f.window, "managePage");
    const auto icons = page->findChildren<QLabel *>();
    const auto icon = std::find_if(icons.begin(), icons.end(), [&](const QLabel *l) {
        return l->geometry() == QRect(40, top - 3, 25, 25);
    });
    QVERIFY(icon != icons.end());
    QCOMPARE((*icon)->pixmap().deviceIndependentSize(), QSizeF(20, 20));
}

// Under the mouse a link is bold and underlined; after it, bold without underline.
void TestMainWindow::linkHover()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const char *links[] = {"disciplinesLink", "facultiesLink", "departmentsLink",
                           "specialtiesLink", "teachersLink",  "curriculumLink"};
    const auto underlined = [&](const char *name) {
        return child<LinkLabel>(*f.window, name)->font().underline();
    };
    const auto bold
            = [&](const char *name) { return child<LinkLabel>(*f.window, name)->font().bold(); };

    QTest::mouseMove(f.window.get(), QPoint(5, 5));
    for (int i = 0; i < 6; ++i) {
        auto *label = child<LinkLabel>(*f.window, links[i]);
        // Straight from one link onto the next: the page between them is not crossed.
        QTest::mouseMove(label, QPoint(3, label->height() / 2));
        QVERIFY2(underlined(links[i]) && bold(links[i]), links[i]);
        if (i > 0)
            QVERIFY2(!underlined(links[i - 1]) && bold(links[i - 1]), links[i - 1]);
        for (int other = i + 1; other < 6; ++other)
            QVERIFY(!underlined(links[other]));
    }
    QTest::mouseMove(f.window.get(), QPoint(5, 5));
    QVERIFY(!underlined("curriculumLink"));
    QVERIFY(bold("curriculumLink"));
}

// "Учебный план" reopens Uch_plan on every row, whatever query a report left on it, then shows
// the curriculum window modally.
void TestMainWindow::curriculumLinkShowsAllRows()
{
    Fixture f;
    Dataset *plan = f.module->curriculum.dataset;
    plan->close();
    plan->setSql({u"SELECT * FROM Uch_plan WHERE ID_prepoda = :teacher"_qs});
    plan->setParamValue(u"teacher"_qs, 3);
    plan->open();
    QCOMPARE(plan->recordCount(), 1);

    f.window->show();
    MessageRecorder messages;
    int rowsShown = -1;
    bool modal = false;
    ModalRunner close([&](QWidget *window) {
        modal = window == &f.curriculumWindow() && window->isModal() && window->isVisible();
        rowsShown = plan->recordCount();
        window->close();
    });
    QTest::mouseClick(child(*f.window, "curriculumLink"), Qt::LeftButton);
    QVERIFY(close.ran());
    QVERIFY(modal);
    QCOMPARE(rowsShown, 4);
    QCOMPARE(plan->sql(),
             QStringList({u"SELECT *"_qs, u"FROM Uch_plan"_qs, u"WHERE ID_year = :ID_year"_qs}));
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(!f.curriculumWindow().isVisible());
    QCOMPARE(plan->recordCount(), 4);
}

// A reopen that fails shows the data layer's error and leaves the curriculum window closed; the
// link works again once the database is right.
void TestMainWindow::curriculumLinkReopenFailure()
{
    Fixture f;
    f.window->show();
    f.db.exec(u"ALTER TABLE Uch_plan RENAME TO Uch_plan_old"_qs);
    {
        MessageRecorder messages;
        ModalRunner close([](QWidget *window) { window->close(); }, 300);
        QTest::mouseClick(child(*f.window, "curriculumLink"), Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        QVERIFY(!messages.last().text.isEmpty());
        QVERIFY(!close.ran());
        QVERIFY(!f.curriculumWindow().isVisible());
    }

    f.db.exec(u"ALTER TABLE Uch_plan_old RENAME TO Uch_plan"_qs);
    MessageRecorder messages;
    ModalRunner close([](QWidget *window) { window->close(); });
    QTest::mouseClick(child(*f.window, "curriculumLink"), Qt::LeftButton);
    QVERIFY(close.ran());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(f.module->curriculum.dataset->recordCount(), 4);
}

void TestMainWindow::curriculumLinkReadsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change"); // what happens between two clicks on the link
    QTest::addColumn<bool>("read"); // whether the second click reads Uch_plan again
    QTest::addColumn<QString>("lectures"); // of curriculum row 2, as the window then shows it
    QTest::addColumn<QString>("teacher"); // of curriculum row 2
    QTest::newRow("nothing") << u"nothing"_qs << false << u"10"_qs << u"Петрова Анна Сергеевна"_qs;
    QTest::newRow("a row written through Uch_plan")
            << u"post"_qs << false << u"11"_qs << u"Петрова Анна Сергеевна"_qs;
    QTest::newRow("a teacher renamed through Prepods")
            << u"rename"_qs << false << u"10"_qs << u"Петрова Анна Ивановна"_qs;
    QTest::newRow("another process changed Uch_plan")
            << u"other process"_qs << true << u"12"_qs << u"Петрова Анна Сергеевна"_qs;
    QTest::newRow("a report request read a few rows")
            << u"report"_qs << true << u"10"_qs << u"Петрова Анна Сергеевна"_qs;
    QTest::newRow("a change of Uch_plan announced by another writer")
            << u"announced"_qs << true << u"13"_qs << u"Петрова Анна Сергеевна"_qs;
}

// The curriculum link reads Uch_plan again only when the rows held could differ from what a read
// would give; otherwise the window shows them as they are, the current row staying current.
void TestMainWindow::curriculumLinkReadsOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, read);
    QFETCH(QString, lectures);
    QFETCH(QString, teacher);
    Fixture f;
    CurriculumTable &plan = f.module->curriculum;
    f.window->show();
    int currentId = -1;
    auto openCurriculum = [&] {
        MessageRecorder messages;
        ModalRunner close([&](QWidget *window) {
            currentId = int(plan.id->asInteger());
            window->close();
        });
        QTest::mouseClick(child(*f.window, "curriculumLink"), Qt::LeftButton);
        QVERIFY(close.ran());
        QCOMPARE(messages.texts(), QStringList());
    };
    auto rowOf = [&](int id) {
        for (int row = 0; row < plan.dataset->rowCount(); ++row)
            if (plan.dataset->valueAt(row, plan.id).toInt() == id)
                return row;
        return -1;
    };
    // Uch_plan read on all rows at start-up: the first click reads nothing either.
    QStringList statements;
    Database &database = f.module->connection->database();
    database.setStatementObserver([&statements](const QString &sql) { statements.append(sql); });
    openCurriculum();
    plan.dataset->moveTo(rowOf(3));
    QCOMPARE(statements.filter(u"Uch_plan"_qs), QStringList());

    if (change == u"post") {
        plan.dataset->moveTo(rowOf(2));
        plan.dataset->edit();
        plan.lectures->setAsInteger(11);
        plan.dataset->post();
        plan.dataset->moveTo(rowOf(3));
    } else if (change == u"rename") {
        Dataset *teachers = f.module->teachers.dataset;
        QVERIFY(teachers->locate(u"ID_prepoda"_qs, 2));
        teachers->edit();
        f.module->teachers.fullName->setAsString(u"Петрова Анна Ивановна"_qs);
        teachers->post();
    } else if (change == u"other process") {
        f.db.exec(u"UPDATE Uch_plan SET Lekcii = 12 WHERE ID = 2"_qs);
    } else if (change == u"report") {
        PlanQueries::openTeacher(plan.dataset, 1);
    } else if (change == u"announced") {
        // Through the program's own connection, which SQLite's commit counter does not count:
        // the announcement alone must do.
        f.module->connection->database().exec(u"UPDATE Uch_plan SET Lekcii = 13 WHERE ID = 2"_qs);
        f.module->connection->notifyTableChanged(u"Uch_plan"_qs);
    }
    statements.clear();
    openCurriculum();
    database.setStatementObserver({});
    QCOMPARE(!statements.filter(u"Uch_plan"_qs).isEmpty(), read);
    QCOMPARE(plan.dataset->recordCount(), 4);
    QCOMPARE(plan.dataset->displayTextAt(rowOf(2), plan.lectures), lectures);
    QCOMPARE(plan.dataset->displayTextAt(rowOf(2), plan.teacherName), teacher);
    // Not read again, the window keeps the row the user was on.
    if (!read)
        QCOMPARE(currentId, 3);
}

// The Reports page: its choosers list the data module's rows, nothing is chosen at start, and
// choosing a specialty restricts the groups on offer.
void TestMainWindow::reportsPage()
{
    Fixture f;
    MainWindow &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child(window, "reportsTab"), Qt::LeftButton);

    QCOMPARE(child<QGroupBox>(window, "semesterPlanBox")->title(),
             u" Учебный план группы за семестр "_qs);
    QCOMPARE(child<QGroupBox>(window, "individualPlanBox")->title(),
             u" Индивидуальный план преподавателя "_qs);
    for (const char *name : {"semesterPlanButton", "individualPlanButton"})
        QCOMPARE(child<QPushButton>(window, name)->text(), u"Сформировать отчет"_qs);

    auto *semester = child<QComboBox>(window, "semesterChooser");
    QCOMPARE(items(semester),
             QStringList({u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs,
                          u"9"_qs, u"10"_qs}));
    QCOMPARE(semester->maxVisibleItems(), 10);
    QCOMPARE(semester->currentText(), QString());
    QVERIFY(!semester->isEditable());

    auto *specialty = child<LookupComboBox>(window, "specialtyChooser");
    auto *group = child<LookupComboBox>(window, "groupChooser");
    auto *teacher = child<LookupComboBox>(window, "teacherChooser");
    for (const LookupComboBox *chooser : {specialty, group, teacher}) {
        QVERIFY(!chooser->isBound());
        QVERIFY(!chooser->isChosen());
    }
    QCOMPARE(items(specialty),
             QStringList({u"Информационные системы"_qs, u"Прикладная информатика"_qs,
                          u"Экономика"_qs}));
    QCOMPARE(items(group), QStringList({u"ИС-21"_qs, u"ИС-22"_qs}));
    // The teachers after the choice of all of them.
    QCOMPARE(items(teacher),
             QStringList({u"Все преподаватели"_qs, u"Иванов Иван Иванович"_qs,
                          u"Петрова Анна Сергеевна"_qs, u"Сидоров Пётр Алексеевич"_qs}));

    QVERIFY(pickFromList(specialty, u"Экономика"_qs));
    QCOMPARE(f.module->specialties.id->asInteger(), 3);
    QCOMPARE(items(group), QStringList{u"ЭК-21"_qs});
    QVERIFY(pickFromList(teacher, u"Петрова Анна Сергеевна"_qs));
    QCOMPARE(f.module->teacherChoices.id->asInteger(), 2);
    QVERIFY(pickFromList(semester, u"4"_qs));
    QCOMPARE(semester->currentText(), u"4"_qs);

    // Tab order: the group first, then semester, specialty and the button; then the teacher box
    // with its plan's button and the load's; then the year of both.
    const QStringList chain = tabChain(child(window, "reportsPage"), group);
    QCOMPARE(chain,
             QStringList({u"groupChooser"_qs, u"semesterChooser"_qs, u"specialtyChooser"_qs,
                          u"semesterPlanButton"_qs, u"teacherChooser"_qs,
                          u"individualPlanButton"_qs, u"loadButton"_qs, u"reportYearChooser"_qs}));
}

// Under the year chooser: the year's rows without a teacher per semester, counted again when a
// row of the curriculum is given a teacher and when another year is chosen.
void TestMainWindow::reportsPageCountsRowsWithoutTeacher()
{
    // Rows 1 and 2 of semester 1, 3 of semester 2 without a teacher, and one of 2027/2028.
    Fixture f(u"UPDATE Uch_plan SET ID_prepoda = NULL WHERE ID IN (1, 3);"
              "INSERT INTO AcademicYears (ID_year, Name_year, First_day)"
              " VALUES (2, '2027/2028', '2027-09-01');"
              "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, Lekcii, Praktika,"
              " Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year, Needs_review)"
              " VALUES (5, 1, 1, 2, 2, 10, 0, 0, 0, 'Зачет', 0, 'Очная', 1, 0),"
              " (6, 3, 1, 1, 2, 10, 0, 0, 0, 'Зачет', 0, 'Очная', 2, 0)"_qs);
    MainWindow &window = *f.window;
    window.show();
    QTest::mouseClick(child(window, "reportsTab"), Qt::LeftButton);
    auto *label = child<QLabel>(window, "unassignedLabel");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), u"Без преподавателя: 1 сем. — 2 строки, 2 сем. — 1 строка"_qs);
    saveRendering(window, u"main-reports-unassigned"_qs);
    QCOMPARE(cutWidgets(&window), QStringList());

    const CurriculumTable &plan = f.module->curriculum;
    QVERIFY(plan.dataset->locate(u"ID"_qs, 3));
    plan.dataset->edit();
    plan.teacherId->setValue(2);
    plan.dataset->post();
    QCOMPARE(label->text(), u"Без преподавателя: 1 сем. — 2 строки"_qs);

    QVERIFY(pickFromList(child<QComboBox>(window, "reportYearChooser"), u"2027/2028"_qs));
    QCOMPARE(label->text(), u"Без преподавателя: 3 сем. — 1 строка"_qs);
    f.module->setYear(QVariant(qint64(1)));
    QVERIFY(plan.dataset->locate(u"ID"_qs, 1));
    plan.dataset->edit();
    plan.teacherId->setValue(1);
    plan.dataset->post();
    QVERIFY(plan.dataset->locate(u"ID"_qs, 5));
    plan.dataset->edit();
    plan.teacherId->setValue(1);
    plan.dataset->post();
    QCOMPARE(label->text(), u"Без преподавателя: нет строк"_qs);
}

// The manual is asked of the desktop by its path in the current directory; nothing is reported.
// The manual is the program's help window, which start-up shows; nothing is handed to the
// desktop.
void TestMainWindow::manualButtonAsksForTheHelpWindow()
{
    Fixture f;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_qs, &catcher, "open");
    QSignalSpy asked(f.window.get(), &MainWindow::manualRequested);
    MessageRecorder messages;

    f.window->show();
    QTest::mouseClick(child(*f.window, "aboutTab"), Qt::LeftButton);
    QTest::mouseClick(child(*f.window, "manualButton"), Qt::LeftButton);

    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(catcher.urls, QList<QUrl>());
    QCOMPARE(messages.count(), 0);
}

// Under the tabs: the file's name, its full path in the tool tip.
void TestMainWindow::databaseButtonShowsTheFile()
{
    Fixture f;
    f.window->show();
    auto *button = child<QToolButton>(*f.window, "databaseButton");
    const QString name = QFileInfo(f.db.path()).fileName();
    QCOMPARE(f.window->databaseFile(), QFileInfo(f.db.path()).absoluteFilePath());
    QCOMPARE(button->text(), name);
    QVERIFY2(button->toolTip().contains(QDir::toNativeSeparators(f.window->databaseFile())),
             qPrintable(button->toolTip()));
    QCOMPARE(child<QLabel>(*f.window, "databaseCaption")->text(), u"База данных:"_qs);
    // In the strip, below the tabs, inside the window.
    QVERIFY(button->geometry().top() > child(*f.window, "aboutTab")->geometry().bottom());
    QVERIFY(button->mapTo(f.window.get(), QPoint(0, button->height())).y() <= f.window->height());
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    saveRendering(*f.window, u"main-database"_qs);

    // A long name is shortened in the middle, not clipped.
    TestDatabase other;
    const QString longName
            = other.dir() + u"/База данных кафедры информационных систем 2024.mdb"_qs;
    QVERIFY(QFile::copy(f.db.path(), longName));
    MainWindow window(f.settings);
    DataModule module(longName);
    ReportSet reports(module);
    window.openWindows(module, reports);
    auto *longButton = child<QToolButton>(window, "databaseButton");
    QVERIFY2(longButton->text().contains(u'…'), qPrintable(longButton->text()));
    QVERIFY(longButton->fontMetrics().horizontalAdvance(longButton->text()) < longButton->width());
}

namespace {

// The actions of the database menu as the user sees it opened.
QList<QAction *> openedMenu(MainWindow &window)
{
    auto *menu = child<QToolButton>(window, "databaseButton")->menu();
    menu->popup(QPoint(0, 0)); // fills it
    QList<QAction *> actions = menu->actions();
    menu->close();
    return actions;
}

QStringList recentFiles(const QList<QAction *> &actions)
{
    QStringList files;
    for (const QAction *action : actions)
        if (action->objectName() == u"recentDatabaseAction")
            files << action->data().toString();
    return files;
}

} // namespace

// Open, create empty, create with demo data, then the files opened before, the last first,
// without the one in use and those that are gone; each asks through the window's signals.
void TestMainWindow::databaseMenu()
{
    Fixture f;
    TestDatabase first;
    TestDatabase second;
    f.settings.rememberDatabase(first.path());
    f.settings.rememberDatabase(first.dir() + u"/gone.mdb"_qs);
    f.settings.rememberDatabase(second.path());
    f.settings.rememberDatabase(f.db.path());

    const QList<QAction *> actions = openedMenu(*f.window);
    QCOMPARE(actions.at(0)->text(), u"Открыть другую базу данных…"_qs);
    QCOMPARE(actions.at(1)->text(), u"Создать пустую базу данных…"_qs);
    QCOMPARE(actions.at(2)->text(), u"Создать базу с демонстрационными данными…"_qs);
    QCOMPARE(actions.at(3)->text(), u"Подключиться к серверу…"_qs);
    QVERIFY(actions.at(4)->isSeparator());
    QCOMPARE(actions.at(4)->text(), u"Недавние базы данных"_qs);
    QCOMPARE(recentFiles(actions),
             QStringList({QFileInfo(second.path()).absoluteFilePath(),
                          QFileInfo(first.path()).absoluteFilePath()}));
    QVERIFY(actions.at(5)->text().startsWith(u"&1 "_qs));

    QSignalSpy chosen(f.window.get(), &MainWindow::databaseChosen);
    QSignalSpy open(f.window.get(), &MainWindow::openDatabaseRequested);
    QSignalSpy create(f.window.get(), &MainWindow::createDatabaseRequested);
    QSignalSpy server(f.window.get(), &MainWindow::serverDatabaseRequested);
    actions.at(6)->trigger();
    actions.at(0)->trigger();
    actions.at(1)->trigger();
    actions.at(2)->trigger();
    actions.at(3)->trigger();
    QCOMPARE(server.count(), 1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QFileInfo(first.path()).absoluteFilePath());
    QCOMPARE(open.count(), 1);
    QCOMPARE(create.count(), 2);
    QCOMPARE(create.at(0).at(0).toBool(), false);
    QCOMPARE(create.at(1).at(0).toBool(), true);

    // Nothing opened before: the four actions alone.
    Fixture fresh;
    QCOMPARE(openedMenu(*fresh.window).size(), 4);
}

// A file of the recent list opens in place of the current one: a new main window over it at the
// same place, the old one gone; a file that cannot be opened is refused and changes nothing.
void TestMainWindow::recentFileReplacesTheMainWindow()
{
    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings,
                        [](const QString &file, bool) { createDatabaseFile(file, nullptr); });
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    TestDatabase first;
    first.fillReferenceData();
    TestDatabase second;
    QFile broken(second.dir() + u"/broken.mdb"_qs);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();
    settings.rememberDatabase(broken.fileName());
    settings.rememberDatabase(second.path());

    Workspace workspace(settings, files, help);
    workspace.open(first.path());
    QCOMPARE(settings.lastDatabase(), QFileInfo(first.path()).absoluteFilePath());
    QPointer<MainWindow> old = workspace.mainWindow();
    old->show();
    old->move(40, 30);
    MessageRecorder messages;

    QList<QAction *> actions = openedMenu(*old);
    QCOMPARE(recentFiles(actions),
             QStringList({QFileInfo(second.path()).absoluteFilePath(),
                          QFileInfo(broken.fileName()).absoluteFilePath()}));
    actions.at(5)->trigger();
    QTRY_VERIFY(!old); // queued, then destroyed
    MainWindow *now = workspace.mainWindow();
    QVERIFY(now->isVisible());
    QCOMPARE(now->pos(), QPoint(40, 30));
    QCOMPARE(now->databaseFile(), QFileInfo(second.path()).absoluteFilePath());
    QCOMPARE(workspace.dataModule()->connection->fileName(), second.path());
    QCOMPARE(settings.lastDatabase(), QFileInfo(second.path()).absoluteFilePath());
    QCOMPARE(settings.recentDatabases().value(1), QFileInfo(first.path()).absoluteFilePath());
    QCOMPARE(messages.count(), 0);

    // The broken file: the data layer's message over the current window, which stays.
    old = now;
    actions = openedMenu(*now);
    const qsizetype brokenAt
            = recentFiles(actions).indexOf(QFileInfo(broken.fileName()).absoluteFilePath());
    QVERIFY(brokenAt >= 0);
    actions.at(5 + brokenAt)->trigger();
    QTRY_COMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(u"не является базой данных"_qs),
             qPrintable(messages.last().text));
    QCOMPARE(messages.last().owner, now);
    QVERIFY(old);
    QCOMPARE(workspace.mainWindow(), now);
    QCOMPARE(settings.lastDatabase(), QFileInfo(second.path()).absoluteFilePath());
}

// The Reports page's choices are chosen again in a new main window over the same file, not over
// another file; a choice whose row is gone stays unchosen.
void TestMainWindow::reportChoicesSurviveARestart()
{
    Fixture f;
    f.window->show();
    QTest::mouseClick(child(*f.window, "reportsTab"), Qt::LeftButton);
    QVERIFY(pickFromList(child<QComboBox>(*f.window, "semesterChooser"), u"3"_qs));
    QVERIFY(pickFromList(child<LookupComboBox>(*f.window, "specialtyChooser"),
                         u"Прикладная информатика"_qs));
    QVERIFY(pickFromList(child<LookupComboBox>(*f.window, "groupChooser"), u"ПИ-21"_qs));
    QVERIFY(pickFromList(child<LookupComboBox>(*f.window, "teacherChooser"),
                         u"Петрова Анна Сергеевна"_qs));
    f.destroyWindows();

    const auto reopen = [&f](const QString &file, auto check) {
        MainWindow window(f.settings);
        DataModule module(file);
        ReportSet reports(module);
        window.openWindows(module, reports);
        check(window, module);
    };
    reopen(f.db.path(), [](MainWindow &window, DataModule &module) {
        QCOMPARE(child<QComboBox>(window, "semesterChooser")->currentText(), u"3"_qs);
        auto *specialty = child<LookupComboBox>(window, "specialtyChooser");
        auto *group = child<LookupComboBox>(window, "groupChooser");
        auto *teacher = child<LookupComboBox>(window, "teacherChooser");
        QCOMPARE(specialty->keyValue(), QVariant(2));
        QCOMPARE(specialty->text(), u"Прикладная информатика"_qs);
        QCOMPARE(group->keyValue(), QVariant(3));
        QCOMPARE(group->text(), u"ПИ-21"_qs);
        QCOMPARE(items(group), QStringList{u"ПИ-21"_qs});
        QCOMPARE(teacher->keyValue(), QVariant(2));
        QCOMPARE(teacher->text(), u"Петрова Анна Сергеевна"_qs);
        QCOMPARE(module.teacherChoices.id->asInteger(), 2);
    });

    // Another file with the same rows: its choices are its own.
    TestDatabase other;
    other.fillReferenceData();
    reopen(other.path(), [](MainWindow &window, DataModule &) {
        QCOMPARE(child<QComboBox>(window, "semesterChooser")->currentText(), QString());
        for (const char *name : {"specialtyChooser", "groupChooser", "teacherChooser"})
            QVERIFY2(!child<LookupComboBox>(window, name)->isChosen(), name);
    });

    // The teacher deleted since: the rest is chosen again.
    f.db.exec(
            u"DELETE FROM Uch_plan WHERE ID_prepoda = 2; DELETE FROM Prepods WHERE ID_prepoda = 2"_qs);
    reopen(f.db.path(), [](MainWindow &window, DataModule &) {
        QVERIFY(!child<LookupComboBox>(window, "teacherChooser")->isChosen());
        QCOMPARE(child<LookupComboBox>(window, "groupChooser")->keyValue(), QVariant(3));
        // "Все преподаватели" is a choice that is remembered too.
        window.show();
        QTest::mouseClick(child(window, "reportsTab"), Qt::LeftButton);
        QVERIFY(pickFromList(child<LookupComboBox>(window, "teacherChooser"),
                             u"Все преподаватели"_qs));
    });
    reopen(f.db.path(), [](MainWindow &window, DataModule &) {
        auto *teacher = child<LookupComboBox>(window, "teacherChooser");
        QVERIFY(teacher->isAllRowsChosen());
        QCOMPARE(teacher->text(), u"Все преподаватели"_qs);
    });
}

// A control of another window that carries a hint title and note shows the office-style hint.
void TestMainWindow::hintServesTheWholeApplication()
{
    Fixture f;
    QWidget other;
    other.resize(200, 100);
    QPushButton button(u"Кнопка"_qs, &other);
    button.setProperty(HintDisplay::TitleProperty, u"Заголовок"_qs);
    button.setProperty(HintDisplay::NoteProperty, u"Пояснение"_qs);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &tip);
    QCOMPARE(f.window->hints->target(), &button);
    QVERIFY(f.window->hints->popup() && f.window->hints->popup()->isVisible());
}

void TestMainWindow::nothingIsCut_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("tahoma"); // the family that stands in for Tahoma
    for (const QString &family : {u"Liberation Sans"_qs, u"DejaVu Sans"_qs}) {
        for (const char *window : {"main window", "splash", "start dialog", "server dialog"}) {
            QTest::addRow("%s, %s", window, qPrintable(family))
                    << QString::fromLatin1(window) << family;
        }
    }
}

// Whatever the font and the scale (ctest runs this once more with QT_SCALE_FACTOR=2, see
// tests/CMakeLists.txt), the app's windows show every control whole inside them, on every page of
// the main window. In the font they were laid out in, the main window and the splash have their
// laid-out sizes; a wider font makes them larger where their contents need it. On a screen too
// small for it, the main window scrolls contents that are never smaller than they need.
void TestMainWindow::nothingIsCut()
{
    QFETCH(QString, window);
    QFETCH(QString, tahoma);

    QFont::removeSubstitutions(u"Tahoma"_qs);
    QFont::insertSubstitutions(u"Tahoma"_qs, {tahoma, u"DejaVu Sans"_qs});
    const auto restore = qScopeGuard([] { installFontSubstitutions(); });
    const bool wider = tahoma != u"Liberation Sans";
    const bool scaled = qApp->devicePixelRatio() > 1;

    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings, [](const QString &, bool) {});
    std::unique_ptr<Fixture> main;
    std::unique_ptr<QWidget> own;
    QSize design;
    if (window == u"main window") {
        main = std::make_unique<Fixture>();
        design = QSize(690, 465);
    } else if (window == u"splash") {
        auto splash = std::make_unique<SplashScreen>(nullptr);
        splash->fadeTimer->stop();
        own = std::move(splash);
        design = QSize(392, 216);
    } else if (window == u"start dialog") {
        own = std::make_unique<StartDialog>(files);
    } else {
        own = std::make_unique<ServerDialog>();
    }
    QWidget &w = main ? *main->window : *own;
    QVERIFY(showActive(w));

    QWidget *contents = &w;
    if (main) {
        if (auto *scrolled = qobject_cast<QScrollArea *>(main->window->centralWidget()))
            contents = scrolled->widget();
    }
    if (design.isValid()) {
        QCOMPARE(contents->size().expandedTo(design), contents->size());
        if (contents == &w && !scaled && !wider)
            QCOMPARE(w.size(), design);
    }
    const QStringList pages = main ? QStringList{u"manageTab"_qs, u"reportsTab"_qs, u"aboutTab"_qs}
                                   : QStringList{QString()};
    for (const QString &page : pages) {
        if (!page.isEmpty())
            QTest::mouseClick(child(w, page), Qt::LeftButton);
        const QStringList cut = cutWidgets(contents);
        QVERIFY2(cut.isEmpty(), qPrintable(page + u" "_qs + cut.join(u"; "_qs)));
    }
    saveRendering(w,
                  QString(window).replace(u' ', u'-') + u'-' + tahoma.section(u' ', 0, 0).toLower()
                          + (scaled ? u"-scaled"_qs : QString()));
}

void TestMainWindow::reportsPageChoosersClearOfItsEdge_data()
{
    QTest::addColumn<QString>("tahoma"); // the family that stands in for Tahoma
    QTest::newRow("Liberation Sans") << u"Liberation Sans"_qs;
    QTest::newRow("DejaVu Sans") << u"DejaVu Sans"_qs;
}

// Every chooser of the Reports page, the year's at its foot too, lies inside the page with room
// below it: the window's fixed size does not cut its frame at the bottom edge.
void TestMainWindow::reportsPageChoosersClearOfItsEdge()
{
    QFETCH(QString, tahoma);
    QFont::removeSubstitutions(u"Tahoma"_qs);
    QFont::insertSubstitutions(u"Tahoma"_qs, {tahoma, u"DejaVu Sans"_qs});
    const auto restore = qScopeGuard([] { installFontSubstitutions(); });

    Fixture f;
    QVERIFY(showActive(*f.window));
    QTest::mouseClick(child(*f.window, "reportsTab"), Qt::LeftButton);
    const QWidget *page = child(*f.window, "reportsPage");
    QVERIFY(page->isVisible());
    const QRect room = page->rect().adjusted(0, 0, 0, -6);
    const auto choosers = page->findChildren<QComboBox *>();
    QCOMPARE(choosers.size(), 5);
    for (const QComboBox *chooser : choosers) {
        const QRect at(chooser->mapTo(page, QPoint(0, 0)), chooser->size());
        QVERIFY2(room.contains(at), qPrintable(describe(chooser, at)));
        QCOMPARE(chooser->visibleRegion().boundingRect(), chooser->rect());
    }
    saveRendering(*f.window, u"main-reports-"_qs + tahoma.section(u' ', 0, 0).toLower());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
