/*
 * Builds the main window in two stages and turns clicks in it into windows, reports and signals.
 * The constructor sets up fonts, layout, pictures, keys and connections with no database at hand;
 * openWindows() then takes the DataModule and ReportSet, creates the editing windows and restores
 * the year and choices remembered for that database. The link and report handlers use those
 * pointers untested, so openWindows() has to run before a user can reach them. m_databaseFile, an
 * absolute path or a server's text, ties remembered settings to the open database. Report handlers
 * check the choosers, then hand showReport() a filled report or a callback that prepares it.
 * Opening another database and showing the manual are left to signals.
 */
#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include "app/LinkLabel.h"
#include "common/AccessibleNames.h"
#include "common/Layouts.h"
#include "common/Settings.h"
#include "common/WindowPlacement.h"
#include "controls/Guard.h"
#include "controls/HintDisplay.h"
#include "controls/HintPopup.h" // HintDisplay::popup() needs the complete type
#include "controls/LookupComboBox.h"
#include "controls/YearChooser.h"
#include "curriculum/CurriculumWindow.h"
#include "data/datasets/LookupTable.h"
#include "data/schema/UnreadableCells.h"
#include "data/sql/DatabaseLocation.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/DepartmentQueries.h"
#include "department/PlanQueries.h"
#include "editors/AddGroupsDialog.h"
#include "editors/DepartmentsWindow.h"
#include "editors/DisciplinesWindow.h"
#include "editors/FacultiesWindow.h"
#include "editors/SpecialtiesWindow.h"
#include "reporting/DepartmentLoadReport.h"
#include "reporting/DistributedLoad.h"
#include "reporting/DistributedLoadReport.h"
#include "reporting/IndividualPlans.h"
#include "reporting/LoadChart.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"
#include "teachers/LoadChartWindow.h"
#include "teachers/TeacherCardDialog.h"
#include "teachers/TeacherListWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgRenderer>
#include <QUrl>

namespace {

// The name of a server database, for the database button: the database of the location, else the
// whole location.
QString serverDatabaseName(const QString &location)
{
    if (location.contains(u"://")) {
        const QString path = QUrl(location).path().mid(1);
        return path.isEmpty() ? location : path;
    }
    // The other form is a list of key=value pairs. The value is either quoted, where a backslash
    // escapes the next character, or a run without blanks. Being static, the pattern is compiled
    // once.
    static const QRegularExpression dbname(
            QStringLiteral("\\bdbname\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S+)"));
    const QRegularExpressionMatch match = dbname.match(location);
    if (!match.hasMatch())
        return location;
    // The capture still has its quotes, so they are cut off before the escapes are undone:
    // 'my\'db' becomes my'db. A bare value is returned as it stands.
    QString name = match.captured(1);
    if (name.startsWith(u'\''))
        name = name.mid(1, name.size() - 2)
                       .replace(u"\\'"_qs, u"'"_qs)
                       .replace(u"\\\\"_qs, u"\\"_qs);
    return name;
}

// In pixels, not points, so that the text keeps its proportion to the pixel layout whatever the
// screen's DPI.
constexpr int WindowFontPixels = 11;

// Qt Designer keeps point sizes only; the layout is in pixels, so the .ui gives each label that
// needs another size a "pixelSize" property.
void applyPixelSizes(QWidget *root)
{
    // The search goes through all levels below root but leaves out root itself, whose font the
    // constructor sets separately. Widgets without the property go on inheriting the window's
    // font.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QVariant size = widget->property("pixelSize");
        if (!size.isValid())
            continue;
        // Starting from the widget's present font keeps its family and weight; the size alone is
        // replaced. Set explicitly, it is no longer overridden by the font of a parent.
        QFont font = widget->font();
        font.setPixelSize(size.toInt());
        widget->setFont(font);
    }
}

// Draws an SVG at the screen's real resolution. Callers give the size in layout units and get back
// a pixmap that takes up just that room.
QPixmap renderSvg(const QString &file, const QSize &size, qreal devicePixelRatio)
{
    // The buffer is in device pixels: 48x48 at a ratio of 2 allocates 96x96. With the ratio set on
    // the pixmap, the painter below still works in 48x48 coordinates, which is why the target
    // rectangle uses the unscaled size.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so without this the parts the drawing leaves open would
    // show garbage instead of the background.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// Turns a bare name into its resource path: u"logo" gives ":/main/images/main/logo.svg".
QString picture(const char16_t *name)
{
    return u":/main/images/main/"_qs + QString::fromUtf16(name) + u".svg"_qs;
}

// The desktop theme's icon where the theme has one, else the built-in picture, so the icon does
// not depend on which theme is installed.
QIcon themedIcon(const QString &themeName, const char16_t *fallback)
{
    return QIcon::fromTheme(themeName, QIcon(picture(fallback)));
}

// A glyph only where it fits beside the caption within the button's width as laid out: the
// substitute for Tahoma is wider, and a button is better without its picture than made wider.
void setGlyph(QPushButton *button, const QIcon &icon)
{
    // The icon has to be set before measuring, since sizeHint() counts it only then. The limit is
    // the minimum width given by the layout, not the current width; a button that would need more
    // gets its empty icon back.
    button->setIcon(icon);
    if (button->sizeHint().width() > button->minimumWidth())
        button->setIcon(QIcon());
}

} // namespace

// The flags leave out the maximize button, since the window has a fixed size or, on a small
// screen, an upper limit. Nothing here may touch m_module or m_reports: they arrive with
// openWindows().
MainWindow::MainWindow(Settings &settings, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      hints(new HintDisplay(this)), ui(new Ui::MainWindow), m_settings(settings),
      m_pagerTabs(new QButtonGroup(this)), m_databaseMenu(new QMenu(this))
{
    ui->setupUi(this);

    // The pager's style sheet first: it repolishes the pages, and the layout measures the labels
    // in their final fonts.
    setUpPager();

    // The window's font goes first because its children inherit it; applyPixelSizes() then
    // overrides the size for the labels that carry their own.
    QFont windowFont = font();
    windowFont.setPixelSize(WindowFontPixels);
    setFont(windowFont);
    applyPixelSizes(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);

    for (LinkLabel *link : {ui->disciplinesLink, ui->facultiesLink, ui->departmentsLink,
                            ui->specialtiesLink, ui->teachersLink, ui->curriculumLink}) {
        connect(link, &LinkLabel::mouseEntered, this, &MainWindow::highlightLink);
        connect(link, &LinkLabel::mouseLeft, this, &MainWindow::unhighlightLink);
    }
    // The run of blanks in each long description is where it breaks, after its first clause: the
    // box is never narrower than that clause (the substitute for Tahoma is a few pixels wider).
    for (QLabel *note : {ui->specialtiesNote, ui->teachersNote}) {
        // Five or more blanks in a row mark the break. A text without such a run comes back whole
        // and would then be kept on one line.
        const QString firstLine = note->text().split(QRegularExpression(u" {5,}"_qs)).constFirst();
        // Measured with the label's final font, hence after applyPixelSizes(). A clause 300 pixels
        // wide asks for 301; a label whose minimum is already 320 keeps it.
        const int needed = note->fontMetrics().horizontalAdvance(firstLine) + 1;
        note->setMinimumWidth(qMax(note->minimumWidth(), needed));
    }
    // As laid out, or larger where the contents need more than that (a wider font).
    setFixedSize(QSize(690, 465).expandedTo(minimumSizeHint()));
    // The steps below read real widget sizes: setUpPictures() the header's size,
    // showDatabaseFile() the button's width. The layout must therefore be settled before them.
    layOutNow(this);
    nameChoosersByTheirLabels(this);
    setUpPictures();
    setUpDatabaseMenu();
    // Needs the tab ids given in setUpPager(), as it fetches the tabs by page number and writes
    // their tool tips.
    setUpKeys();

    connectHandler(ui->disciplinesLink, &LinkLabel::clicked, this, &MainWindow::openDisciplines);
    connectHandler(ui->facultiesLink, &LinkLabel::clicked, this, &MainWindow::openFaculties);
    connectHandler(ui->departmentsLink, &LinkLabel::clicked, this, &MainWindow::openDepartments);
    connectHandler(ui->specialtiesLink, &LinkLabel::clicked, this, &MainWindow::openSpecialties);
    connectHandler(ui->teachersLink, &LinkLabel::clicked, this, &MainWindow::openTeachers);
    connectHandler(ui->curriculumLink, &LinkLabel::clicked, this, &MainWindow::openCurriculum);
    connectHandler(ui->semesterPlanButton, &QPushButton::clicked, this,
                   &MainWindow::printSemesterPlan);
    connectHandler(ui->individualPlanButton, &QPushButton::clicked, this,
                   &MainWindow::printIndividualPlan);
    connectHandler(ui->manualButton, &QPushButton::clicked, this, &MainWindow::openManual);
    auto *loadMenu = new QMenu(ui->loadButton);
    loadMenu->setObjectName(u"loadMenu"_qs);
    // Captures by reference, which holds because the helper is called in this constructor alone
    // and is not stored. Each action goes into the menu of loadButton with an object name of its
    // own.
    const auto addLoadAction = [&](const QString &text, const QString &name, auto handler) {
        QAction *action = loadMenu->addAction(text);
        action->setObjectName(name);
        connectHandler(action, &QAction::triggered, this, handler);
    };
    addLoadAction(u"Распределенная нагрузка преподавателя"_qs, u"distributedLoadAction"_qs,
                  &MainWindow::printDistributedLoad);
    addLoadAction(u"Распределение нагрузки кафедры"_qs, u"departmentLoadAction"_qs,
                  &MainWindow::printDepartmentLoad);
    addLoadAction(u"Диаграмма нагрузки"_qs, u"loadChartAction"_qs, &MainWindow::openLoadChart);
    ui->loadButton->setMenu(loadMenu);
    // activated is sent when the user picks an item, not when code sets one, so restoring the
    // semester does not trigger a save. For the choosers below, m_restoringChoices gives that
    // protection.
    connect(ui->semesterChooser, &QComboBox::activated, this, &MainWindow::rememberReportChoices);
    for (LookupComboBox *chooser : {ui->specialtyChooser, ui->groupChooser, ui->teacherChooser})
        connect(chooser, &LookupComboBox::keyChosen, this, &MainWindow::rememberReportChoices);

    // Comes after the fixed size is set, which it tests, and before the centring, which uses the
    // size that scrollContents() may have reduced.
    if (!WindowPlacement::fits(this, size()))
        scrollContents();
    // Centres the window in the area left free by panels and task bars. Without a screen it stays
    // where the window system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    new WindowMemory(this, m_settings);
}

// For a screen too small for the layout: the contents keep their designed size inside a scroll
// area, and the window around them may shrink.
void MainWindow::scrollContents()
{
    // Read before the contents are taken out, while the window still has the fixed size from the
    // constructor.
    const QSize designed = size();
    // The contents belong to nobody after this call, until setWidget() gives them to the scroll
    // area, which setCentralWidget() in turn gives to the window.
    QWidget *contents = takeCentralWidget();
    contents->setFixedSize(designed);
    auto *scrollArea = new QScrollArea;
    scrollArea->setObjectName(u"scrollArea"_qs);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(contents);
    setCentralWidget(scrollArea);
    // These two calls undo setFixedSize(), which had made both limits equal. A design of 690x465
    // may now vary between 320x200 and 690x465; the boundedTo() keeps the minimum from exceeding a
    // smaller design.
    setMinimumSize(designed.boundedTo(QSize(320, 200)));
    setMaximumSize(designed);
    // Takes the room the screen offers, up to the designed size; the minimum set above still
    // applies if there is less.
    resize(designed.boundedTo(WindowPlacement::roomFor(this)));
}

// Adds the keys that change pages and describes them in the tool tips. The shortcuts work while
// this window is active, so they do not act behind a modal window opened from it.
void MainWindow::setUpKeys()
{
    const auto shortcut = [this](const QList<QKeySequence> &keys, auto handler) {
        auto *keysShortcut = new QShortcut(this);
        keysShortcut->setKeys(keys);
        connect(keysShortcut, &QShortcut::activated, this, handler);
    };
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
             &MainWindow::showNextPage);
    // Shift+Tab arrives as Backtab.
    shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
              QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
             &MainWindow::showPreviousPage);
    // The position in this array is the page number, so Ctrl+1 shows page 0. Both loops below run
    // over its length: a digit without a matching tab in setUpPager() would make button() return
    // null in the tool tip loop.
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (int page = 0; page < int(std::size(digits)); ++page)
        shortcut({QKeySequence(Qt::CTRL | digits[page])}, [this, page] { showPage(page); });

    const QString strip = u"Ctrl+Tab, Ctrl+PgDn — следующая страница; Ctrl+Shift+Tab, "
                          "Ctrl+PgUp — предыдущая"_qs;
    for (int page = 0; page < int(std::size(digits)); ++page) {
        QAbstractButton *tab = m_pagerTabs->button(page);
        tab->setToolTip(u"%1 (Ctrl+%2)\n%3"_qs.arg(tab->text()).arg(page + 1).arg(strip));
    }
    for (LinkLabel *link : {ui->disciplinesLink, ui->facultiesLink, ui->departmentsLink,
                            ui->specialtiesLink, ui->teachersLink, ui->curriculumLink})
        link->setToolTip(u"Открыть окно «%1» (Tab — к ссылке, Enter или Пробел — открыть)"_qs.arg(
                link->text()));
}

// Shows a page and puts the focus on its first usable control, for keyboard use. A number without
// a tab does nothing.
void MainWindow::showPage(int page)
{
    QAbstractButton *tab = m_pagerTabs->button(page);
    if (!tab)
        return;
    // Checking the tab switches the page stack through the idToggled connection of setUpPager(),
    // before the focus search begins. If the tab is already checked no signal is sent, but the
    // focus still moves.
    tab->setChecked(true);
    // The first control of the page in the order Tab visits them, which starts at the tabs.
    QWidget *shown = ui->pageStack->widget(page);
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the tab. Controls of other pages are passed over.
    for (QWidget *w = tab->nextInFocusChain(); w != tab; w = w->nextInFocusChain()) {
        // TabFocus is tested as a bit because stronger policies include it. isVisibleTo() asks
        // whether the control would show once its page does, so the answer does not depend on the
        // window being on screen yet.
        if (shown->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(shown)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Reached when the page has no control that takes the focus by Tab.
    tab->setFocus(Qt::TabFocusReason);
}

void MainWindow::showNextPage()
{
    // Wraps round at the end: with three pages, page 2 is followed by (2 + 1) % 3 = 0.
    showPage((ui->pageStack->currentIndex() + 1) % ui->pageStack->count());
}

void MainWindow::showPreviousPage()
{
    const int count = ui->pageStack->count();
    // Adding count first keeps the number from going negative: from page 0 of three it is (0 + 3 -
    // 1) % 3 = 2, whereas -1 % 3 in C++ is -1.
    showPage((ui->pageStack->currentIndex() + count - 1) % count);
}

MainWindow::~MainWindow() = default;

// Asks the visible editing windows to close, one after another. close() returns false when a
// window refuses; the rest are then not asked, while those closed before it stay closed.
bool MainWindow::closeWindows()
{
    const QList<EditingWindow *> windows = findChildren<EditingWindow *>();
    for (EditingWindow *window : windows) {
        if (window->isVisible() && !window->close())
            return false;
    }
    return true;
}

// A refusal by an editing window keeps the main window open too, and with it the program.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!closeWindows()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::setUpPictures()
{
    const qreal ratio = devicePixelRatioF();
    // Drawn at the size the layout gave the label, so this has to follow layOutNow() in the
    // constructor.
    ui->headerPicture->setPixmap(renderSvg(picture(u"header"), ui->headerPicture->size(), ratio));
    ui->logoPicture->setPixmap(renderSvg(picture(u"logo"), QSize(48, 48), ratio));
    // The About page is laid out only as it is first shown; its picture has a fixed size.
    ui->aboutPicture->setPixmap(
            renderSvg(picture(u"about"), ui->aboutPicture->minimumSize(), ratio));

    // Label, name in the desktop theme, and the built-in picture used when the theme lacks that
    // name.
    const struct
    {
        QLabel *label;
        const char16_t *theme;
        const char16_t *fallback;
    } icons[] = {
            {ui->disciplinesIcon, u"accessories-dictionary", u"link_disciplines"},
            {ui->facultiesIcon, u"go-home", u"link_faculties"},
            {ui->departmentsIcon, u"system-users", u"link_departments"},
            {ui->specialtiesIcon, u"applications-science", u"link_specialties"},
            {ui->teachersIcon, u"avatar-default", u"link_teachers"},
            {ui->curriculumIcon, u"x-office-calendar", u"link_curriculum"},
    };
    for (const auto &icon : icons) {
        icon.label->setPixmap(
                themedIcon(QString::fromUtf16(icon.theme), icon.fallback).pixmap(QSize(20, 20)));
    }

    const QIcon report = themedIcon(u"document-print-preview"_qs, u"report");
    setGlyph(ui->semesterPlanButton, report);
    setGlyph(ui->individualPlanButton, report);
    setGlyph(ui->manualButton, themedIcon(u"help-contents"_qs, u"manual"));
}

// The page control: a strip of tabs, 130 pixels across, beside the stack of pages. Captions stay
// horizontal under their pictures, which QTabWidget's West position cannot do.
void MainWindow::setUpPager()
{
    // The order here is what links tabs to pages: the index becomes the button's id, and that id
    // is used as the index into pageStack. It must match the page order in the .ui and the digits
    // in setUpKeys().
    const struct
    {
        QToolButton *tab;
        const char16_t *picture;
    } tabs[] = {
            {ui->manageTab, u"tab_manage"},
            {ui->reportsTab, u"tab_reports"},
            {ui->aboutTab, u"tab_about"},
    };
    for (int page = 0; page < int(std::size(tabs)); ++page) {
        tabs[page].tab->setIcon(QIcon(picture(tabs[page].picture)));
        m_pagerTabs->addButton(tabs[page].tab, page);
    }
    m_pagerTabs->setExclusive(true);
    // A change of tab sends this twice, once for the tab released and once for the tab checked;
    // the page follows the second kind alone.
    connect(m_pagerTabs, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        if (checked)
            ui->pageStack->setCurrentIndex(page);
    });

    // The selectors go by object name and widget class, so renaming pager or pageStack in the .ui
    // would lose their part of the style.
    ui->pager->setStyleSheet(
            u"QFrame#pager { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
            " stop:0 #dde9f6, stop:1 #cbdcf0); }"
            "QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px;"
            " color: #1e395b; background: transparent; }"
            "QToolButton:hover { background: rgba(255, 255, 255, 120); border-color: #a9c4e4; }"
            "QToolButton:checked { background: rgb(233, 241, 250); border-color: #8db2e3; }"
            "QStackedWidget#pageStack { border: 1px solid #8db2e3; }"_qs);

    // Checking the tab normally switches the page by the signal. If the .ui has it checked
    // already, no signal comes, so the index is set as well.
    ui->manageTab->setChecked(true);
    ui->pageStack->setCurrentIndex(0);
}

// The second stage of set-up, run when the database is open. The window keeps plain pointers to
// both arguments, so they must stay alive as long as its handlers can run. It is meant for one
// call: another would create a second set of windows and double the connections.
void MainWindow::openWindows(DataModule &module, ReportSet &reports)
{
    m_module = &module;
    m_reports = &reports;
    // The choosers need their lists before restoreReportChoices() below can choose rows in them.
    ui->specialtyChooser->setListSource(module.specialties.source);
    ui->groupChooser->setListSource(module.groups.source);
    ui->teacherChooser->setListSource(module.teacherChoices.source);
    ui->teacherChooser->setAllRowsItem(u"Все преподаватели"_qs);

    // Order matters in two places: the specialties window takes a reference to addGroupsDialog,
    // and the teacher list one to teacherCard, so each dialog is created before its user. With
    // this window as parent, closeWindows() can find the editing windows among its children.
    m_disciplinesWindow = new DisciplinesWindow(module, this);
    auto *addGroupsDialog = new AddGroupsDialog(module, this);
    m_facultiesWindow = new FacultiesWindow(module, this);
    m_departmentsWindow = new DepartmentsWindow(module, this);
    m_specialtiesWindow = new SpecialtiesWindow(module, *addGroupsDialog, this);
    auto *teacherCard = new TeacherCardDialog(module, reports, this);
    m_teacherListWindow = new TeacherListWindow(module, reports, *teacherCard, this);
    m_curriculumWindow = new CurriculumWindow(module, this);
    for (QWidget *window : std::initializer_list<QWidget *>{
                 m_disciplinesWindow, addGroupsDialog, m_facultiesWindow, m_departmentsWindow,
                 m_specialtiesWindow, teacherCard, m_teacherListWindow, m_curriculumWindow})
        new WindowMemory(window, m_settings);

    const DatabaseLocation &location = module.connection->location();
    // An absolute path gives the same file the same key whatever directory the program was started
    // from. A server has no path, so its display text serves instead.
    m_databaseFile = location.isServer() ? location.displayText()
                                         : QFileInfo(location.fileName()).absoluteFilePath();
    // The button and both restoring calls go by m_databaseFile, so they follow its assignment.
    showDatabaseFile();
    restoreReportChoices();
    restoreAcademicYear();
    new YearChooser(ui->reportYearChooser, module, this);
    // Created before the connections below, because showUnassignedRows() writes to it without a
    // test.
    m_unassignedLabel = new QLabel(ui->reportsPage);
    m_unassignedLabel->setObjectName(u"unassignedLabel"_qs);
    m_unassignedLabel->setWordWrap(true);
    // Beside the year chooser, in the room its row leaves.
    const int afterChooser = ui->reportYearLayout->indexOf(ui->reportYearChooser) + 1;
    // The spacing takes the index right after the chooser, which moves the label to the next one.
    // The stretch of 1 gives the label the width left in the row.
    ui->reportYearLayout->insertSpacing(afterChooser, 12);
    ui->reportYearLayout->insertWidget(afterChooser + 1, m_unassignedLabel, 1);
    connect(&module, &DataModule::yearChanged, this, &MainWindow::showUnassignedRows);
    // Any change to the curriculum table can alter the count. The name is compared without regard
    // to case, so "UCH_PLAN" counts as well.
    connect(module.connection, &Connection::tableChanged, this, [this](const QString &table) {
        if (table.compare(u"Uch_plan", Qt::CaseInsensitive) == 0)
            showUnassignedRows();
    });
    showUnassignedRows();
    // The year chosen here or in the curriculum window is the one the file opens on next time.
    connect(&module, &DataModule::yearChanged, this, [this] {
        // Connected after restoreAcademicYear(), so restoring a year does not store it again.
        // Without an open database or a named year there is nothing to store.
        if (!m_databaseFile.isEmpty() && !m_module->yearName().isEmpty())
            m_settings.rememberAcademicYear(m_databaseFile, m_module->yearName());
    });
}

// Refreshes the note beside the year chooser. It runs once at set-up, then whenever the year or
// the curriculum table changes.
void MainWindow::showUnassignedRows()
{
    runGuarded(this, [this] {
        // With no valid year the note is emptied and the database is not asked.
        const QVariant year = m_module->year();
        m_unassignedLabel->setText(
                year.isValid() ? PlanQueries::describeUnassigned(
                        PlanQueries::unassignedBySemester(m_module->connection->database(), year))
                               : QString());
    });
}

// The year remembered for this file, while the file still has it.
void MainWindow::restoreAcademicYear()
{
    const QString year = m_settings.academicYear(m_databaseFile);
    runGuarded(this, [&] {
        // The tests run from cheap to dear: the database is searched only if a year is remembered
        // and differs from the current one. A year that is no longer there leaves the current one
        // in place.
        if (!year.isEmpty() && year != m_module->yearName()
            && AcademicYears::find(m_module->connection->database(), year))
            m_module->setYear(year);
    });
}

// The button under the tabs: the file's name, its full path in the tool tip, and a menu that is
// filled each time it opens, so that it lists what the settings hold then.
void MainWindow::setUpDatabaseMenu()
{
    m_databaseMenu->setObjectName(u"databaseMenu"_qs);
    ui->databaseButton->setIcon(QIcon(picture(u"database")));
    ui->databaseButton->setMenu(m_databaseMenu);
    connect(m_databaseMenu, &QMenu::aboutToShow, this, &MainWindow::fillDatabaseMenu);
    // Filled once here as well, so that the menu has its actions before it is first opened.
    // m_databaseFile is still empty at this point, and the button says that no database is open.
    fillDatabaseMenu();
    showDatabaseFile();
}

// Rebuilds the menu from the settings. Its entries do no work themselves but emit signals, so
// switching databases is up to whoever is connected to them.
void MainWindow::fillDatabaseMenu()
{
    // Also deletes the actions of the previous filling, which the menu owns; a pointer to one must
    // not be kept from one opening to the next.
    m_databaseMenu->clear();
    QAction *open = m_databaseMenu->addAction(u"Открыть другую базу данных…"_qs, this,
                                              &MainWindow::openDatabaseRequested);
    open->setObjectName(u"openDatabaseAction"_qs);
    QAction *empty = m_databaseMenu->addAction(u"Создать пустую базу данных…"_qs, this,
                                               [this] { emit createDatabaseRequested(false); });
    empty->setObjectName(u"createEmptyDatabaseAction"_qs);
    QAction *demo = m_databaseMenu->addAction(u"Создать базу с демонстрационными данными…"_qs, this,
                                              [this] { emit createDatabaseRequested(true); });
    demo->setObjectName(u"createDemoDatabaseAction"_qs);
    QAction *server = m_databaseMenu->addAction(u"Подключиться к серверу…"_qs, this,
                                                &MainWindow::serverDatabaseRequested);
    server->setObjectName(u"connectToServerAction"_qs);

    // The databases opened before, the last first, without the one in use and the files gone
    // since.
    QStringList recent = m_settings.recentDatabases();
    recent.removeAll(m_databaseFile);
    // Whether a server database still exists cannot be seen without connecting, so servers stay in
    // the list. This trims the local copy; the settings keep their entries.
    recent.removeIf([](const QString &database) {
        return !DatabaseLocation::parse(database).isServer() && !QFileInfo::exists(database);
    });
    if (recent.isEmpty())
        return;
    m_databaseMenu->addSection(u"Недавние базы данных"_qs);
    for (int i = 0; i < recent.size(); ++i) {
        const QString file = recent.at(i);
        QString text
                = DatabaseLocation::parse(file).isServer() ? file : QDir::toNativeSeparators(file);
        // A menu reads a single & as the mark of an access key, so those in a name are doubled.
        // This must come before the digit is added, or its own & would be doubled too: "R&D.db" in
        // second place becomes "&2 R&&D.db".
        text.replace(u'&', u"&&"_qs);
        // The digits 1 to 9 serve as access keys; from the tenth entry on, the name stands alone.
        if (i < 9)
            text = u'&' + QString::number(i + 1) + u' ' + text;
        // The lambda holds its own copy of the location, as the list is gone by the time of the
        // click. The location is also stored as the action's data, since the text has been altered
        // for display.
        QAction *action = m_databaseMenu->addAction(text, this,
                                                    [this, file] { emit databaseChosen(file); });
        action->setData(file);
        action->setObjectName(u"recentDatabaseAction"_qs);
    }
}

// Brings the database button up to date for its three states: nothing open, a server, a file. The
// caption is shortened to the button's width, so the layout must be settled; the accessible name
// and the tool tip are not shortened.
void MainWindow::showDatabaseFile()
{
    QToolButton *button = ui->databaseButton;
    if (m_databaseFile.isEmpty()) {
        button->setText(u"не открыта"_qs);
        button->setAccessibleName(u"Файл базы данных не открыт"_qs);
        button->setToolTip(u"Открыть или создать файл базы данных"_qs);
        return;
    }
    if (DatabaseLocation::parse(m_databaseFile).isServer()) {
        button->setText(button->fontMetrics().elidedText(
                u"сервер: "_qs + serverDatabaseName(m_databaseFile), Qt::ElideMiddle,
                button->width() - 8));
        button->setAccessibleName(u"База данных на сервере: "_qs + m_databaseFile);
        button->setToolTip(u"База данных на сервере: %1\nНажмите, чтобы открыть другую базу "
                           "данных или создать файл."_qs.arg(m_databaseFile));
        return;
    }
    const QString name = QFileInfo(m_databaseFile).fileName();
    button->setText(button->fontMetrics().elidedText(name, Qt::ElideMiddle, button->width() - 8));
    button->setAccessibleName(u"Файл базы данных: "_qs + name);
    button->setToolTip(u"Файл базы данных: %1\nНажмите, чтобы открыть другой файл или создать "
                       "новый."_qs.arg(QDir::toNativeSeparators(m_databaseFile)));
}

// Only the keys whose rows this file still holds are chosen again; the specialty first, since
// the group list shows the groups of the current specialty.
void MainWindow::restoreReportChoices()
{
    const Settings::ReportChoices choices = m_settings.reportChoices();
    // The keys remembered mean rows of one particular database; in another they could point to
    // unrelated rows.
    if (choices.database != m_databaseFile)
        return;
    // While this is set, rememberReportChoices() does nothing. Otherwise choosing the specialty
    // could save the choices with the group still empty, overwriting the ones being restored. The
    // old value comes back on leaving the function, also by an exception.
    const QScopedValueRollback<bool> restoring(m_restoringChoices, true);
    if (ui->semesterChooser->findText(choices.semester) >= 0)
        ui->semesterChooser->setCurrentText(choices.semester);
    const auto chooseAgain = [](LookupComboBox *chooser, const Field *key, const QVariant &value) {
        // locate() both tests that the row exists and moves the dataset to it. A key that was not
        // remembered, or whose row is gone, leaves the chooser as it is.
        if (value.isValid() && key->dataset()->locate(key->fieldName(), value))
            chooser->setKeyValue(value);
    };
    runGuarded(this, [&] {
        chooseAgain(ui->specialtyChooser, m_module->specialties.id, choices.specialty);
        chooseAgain(ui->groupChooser, m_module->groups.id, choices.group);
        // "All teachers" is remembered as a flag of its own, not as a key, so there is no row to
        // look for.
        if (choices.allTeachers)
            ui->teacherChooser->chooseAllRows();
        else
            chooseAgain(ui->teacherChooser, m_module->teacherChoices.id, choices.teacher);
    });
}

// Saves the state of all four choosers together whenever the user changes one of them. The
// database is stored along with them, for the comparison in restoreReportChoices().
void MainWindow::rememberReportChoices()
{
    if (m_restoringChoices || m_databaseFile.isEmpty())
        return;
    Settings::ReportChoices choices;
    choices.database = m_databaseFile;
    choices.semester = ui->semesterChooser->currentText();
    choices.specialty = ui->specialtyChooser->keyValue();
    choices.group = ui->groupChooser->keyValue();
    choices.teacher = ui->teacherChooser->keyValue();
    choices.allTeachers = ui->teacherChooser->isAllRowsChosen();
    m_settings.rememberReportChoices(choices);
}

// Warns about values in the database that could not be read. It stays silent before openWindows()
// has run and when there is nothing to report.
void MainWindow::tellAboutUnreadableValues()
{
    if (!m_module)
        return;
    const QString notice = unreadableCellsNotice(m_module->connection->unreadableCells());
    if (notice.isEmpty())
        return;
    Messages::warning(this,
                      notice
                              + QStringLiteral("\n\nТакие записи можно изменять и удалять: при "
                                               "сохранении в поле записывается введённое "
                                               "значение, остальные поля остаются как были."));
}

void MainWindow::highlightLink(LinkLabel *sender)
{
    QFont font = sender->font();
    font.setBold(true);
    font.setUnderline(true);
    sender->setFont(font);
}

// Bold is set here as on entering, so the two handlers differ in the underline alone and the text
// keeps its width when the mouse leaves.
void MainWindow::unhighlightLink(LinkLabel *sender)
{
    QFont font = sender->font();
    font.setBold(true);
    font.setUnderline(false);
    sender->setFont(font);
}

// The windows of the other units are opened from here once they exist.
void MainWindow::openDisciplines()
{
    // exec() returns when the window is closed. The window object itself stays and is used again
    // at the next click.
    m_disciplinesWindow->exec();
}

void MainWindow::openFaculties()
{
    m_facultiesWindow->exec();
}

void MainWindow::openDepartments()
{
    m_departmentsWindow->exec();
}

void MainWindow::openSpecialties()
{
    m_specialtiesWindow->exec();
}

void MainWindow::openTeachers()
{
    m_teacherListWindow->exec();
}

// A report request may have left Uch_plan on a few rows: the curriculum always starts on all.
// They are read again only when they could differ from what Uch_plan holds; otherwise the window
// shows the rows held, the cursor where it was. A failed reopen ends the handler before the window
// is shown.
void MainWindow::openCurriculum()
{
    PlanQueries::showAll(m_module->curriculum.dataset);
    m_curriculumWindow->exec();
}

// The group alone decides the rows; the specialty must still be chosen. Checked in this order:
// semester, group, specialty.
void MainWindow::printSemesterPlan()
{
    if (ui->semesterChooser->currentText().isEmpty() || !ui->groupChooser->isChosen()
        || !ui->specialtyChooser->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Семестр, Специальность и Группу"_qs);
        return;
    }
    // This dataset is shared with the curriculum window and the individual plan. The request
    // replaces the rows it holds, which is why openCurriculum() calls showAll() first.
    Dataset *plan = m_module->curriculum.dataset;
    // The semester is the chooser's text read as a number; a text that is not a number would be
    // passed on as 0.
    PlanQueries::openGroupSemester(plan, ui->semesterChooser->currentText().toInt(),
                                   ui->groupChooser->keyValue());
    if (plan->isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    showReport(m_reports->semesterPlan(), this);
}

// The chooser keeps its key when a later search leaves the teacher out of Prepods: the request
// still goes by that key.
void MainWindow::printIndividualPlan()
{
    // Handled before the test for a chosen teacher, because a request for all teachers needs no
    // key.
    if (ui->teacherChooser->isAllRowsChosen()) {
        printEveryIndividualPlan();
        return;
    }
    if (!ui->teacherChooser->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Преподавателя"_qs);
        return;
    }
    Dataset *plan = m_module->curriculum.dataset;
    PlanQueries::openTeacher(plan, ui->teacherChooser->keyValue());
    if (plan->isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    showReport(m_reports->individualPlan(), this);
}

// "Все преподаватели": the plans of every teacher with curriculum rows, one after another, each
// with its own title, rows and totals.
void MainWindow::printEveryIndividualPlan()
{
    // Asked beforehand so that a year without any rows ends in a message and not in an empty
    // preview.
    if (PlanQueries::teachersWithRows(m_module->connection->database(), m_module->year())
                .isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    Report &plans = m_reports->individualPlan();
    // The callback receives the progress object and fills the report one teacher at a time through
    // prepareAll(), instead of from rows opened here as for a single teacher.
    showReport(plans, this, [this, &plans](const ReportProgress &progress) {
        return IndividualPlans::prepareAll(*m_module, plans, progress);
    });
}

void MainWindow::printDistributedLoad()
{
    DistributedLoadReport &load = m_reports->distributedLoad();
    if (ui->teacherChooser->isAllRowsChosen()) {
        // Goes by the teachers of the year, not by curriculum rows as printEveryIndividualPlan()
        // does, so the two requests can differ in whether they find anything.
        if (DepartmentQueries::teachersOfYear(m_module->connection->database(), m_module->year())
                    .isEmpty()) {
            Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
            return;
        }
        showReport(load.report(), this,
                   [&load](const ReportProgress &progress) { return load.prepareAll(progress); });
        return;
    }
    if (!ui->teacherChooser->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Преподавателя"_qs);
        return;
    }
    // The key is read now and copied into the callback, so the report is for the teacher chosen at
    // the time of the click.
    const qint64 teacher = ui->teacherChooser->keyValue().toLongLong();
    showReport(load.report(), this, [&load, teacher](const ReportProgress &progress) {
        return load.prepareTeacher(teacher, progress);
    });
}

// Finds the department through the teacher chosen, as the page has no chooser for departments. An
// empty result means the user has already been told why, so callers just return without a message
// of their own.
std::optional<qint64> MainWindow::chosenTeachersDepartment()
{
    if (!ui->teacherChooser->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Преподавателя"_qs);
        return std::nullopt;
    }
    // Looks in Prepods for the row whose ID_prepoda is the chosen key and takes its ID_kafedri.
    const QVariant department
            = m_module->connection->lookupTable(u"Prepods"_qs)
                      .find(u"ID_prepoda"_qs, ui->teacherChooser->keyValue(), u"ID_kafedri"_qs);
    if (department.isNull() || !department.isValid()) {
        Messages::information(this, u"У преподавателя не указана кафедра"_qs);
        return std::nullopt;
    }
    return department.toLongLong();
}

// The chosen teacher stands for a whole department here: the report covers the department that
// teacher belongs to, or all of them when all teachers are chosen.
void MainWindow::printDepartmentLoad()
{
    DepartmentLoadReport &load = m_reports->departmentLoad();
    if (ui->teacherChooser->isAllRowsChosen()) {
        showReport(load.report(), this,
                   [&load](const ReportProgress &progress) { return load.prepareAll(progress); });
        return;
    }
    const std::optional<qint64> department = chosenTeachersDepartment();
    if (!department)
        return;
    // The optional is copied into the callback and was tested just above, so taking its value
    // there is valid.
    showReport(load.report(), this, [&load, department](const ReportProgress &progress) {
        return load.prepareDepartment(*department, progress);
    });
}

// Gathers the teachers first, by the same rule as printDepartmentLoad(): those of the whole year,
// or those of the chosen teacher's department. The chart is then computed from their loads and the
// norms of the same year.
void MainWindow::openLoadChart()
{
    Database &db = m_module->connection->database();
    QList<qint64> teachers;
    if (ui->teacherChooser->isAllRowsChosen()) {
        teachers = DepartmentQueries::teachersOfYear(db, m_module->year());
    } else {
        const std::optional<qint64> department = chosenTeachersDepartment();
        if (!department)
            return;
        // Passing the department narrows the year's teachers to it; the call above leaves it out
        // and gets them all.
        teachers = DepartmentQueries::teachersOfYear(db, m_module->year(), department);
    }
    if (teachers.isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    LoadChart::Chart chart = DepartmentLoadReport::chartOf(
            DistributedLoad::read(*m_module, teachers), m_module->normsOf(m_module->year()));
    chart.title += u", "_qs + m_module->yearName();
    // Unlike the editing windows, this one lives on the stack: it is built anew for each request
    // and destroyed when exec() returns.
    LoadChartWindow window(this);
    window.setObjectName(u"loadChartWindow"_qs);
    window.setChart(chart);
    window.exec();
}

// The help window is the program's, not this window's: start-up shows it.
void MainWindow::openManual()
{
    emit manualRequested();
}
