/*
 * Runs the life of an editing window: it measures the layout and fixes the window's size, wires
 * the shared keys to grids and buttons, and settles pending rows before closing. Derived windows
 * feed it through setters, and the lists, datasets and buttons given there are what the key,
 * export, import, reread and save paths work on. Handlers started from shortcuts, menus and timers
 * go through runGuarded(), so the methods below can throw DataError and leave the reporting to it.
 * Changes from other clients gather in m_changedElsewhere and wait for a visible window without a
 * pending row. Closing funnels into done(), which asks about unsaved edits first.
 */
#include "controls/EditingWindow.h"

#include "common/AccessibleNames.h"
#include "common/Layouts.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "common/WindowPlacement.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldEdit.h"
#include "controls/GridExport.h"
#include "controls/Guard.h"
#include "controls/HintDisplay.h"
#include "controls/SheetImportDialog.h"
#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/sql/DataError.h"
#include "department/PlanQueries.h"
#include "exporting/DatasetSheet.h"
#include "importing/SheetImport.h"
#include "spreadsheet/SheetReader.h"
#include "text/Plural.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a button does, for the sentences that name its keys: its accessible name, else its
// caption, else the title of its hint.
QString buttonName(const QAbstractButton *button)
{
    if (!button->accessibleName().isEmpty())
        return button->accessibleName();
    if (!button->text().trimmed().isEmpty())
        return button->text().trimmed();
    return button->property(HintDisplay::TitleProperty).toString();
}

QString lowerFirst(const QString &text)
{
    // Makes a button caption fit after a key in a tool tip line: "Удалить" becomes "удалить". Only
    // the first character changes, so capitals later in the caption survive.
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

// A button with an office-style hint shows its keys in the hint; the others in their tool tip.
void stateKeys(QAbstractButton *button, const QString &keys)
{
    // property() gives an invalid QVariant when the title was never set, so a title that is set
    // but empty still counts as a hint here.
    if (button->property(HintDisplay::TitleProperty).isValid()) {
        button->setProperty(HintDisplay::KeysProperty, QString(QStringLiteral("Клавиши: ") + keys));
        return;
    }
    // The tool tip is replaced, not extended, and buttonName() does not read it. Stating the keys
    // again therefore gives the same text instead of adding a second "(…)".
    button->setToolTip(buttonName(button) + QStringLiteral(" (") + keys + u')');
}

} // namespace

// CustomizeWindowHint turns off the default title bar controls, leaving the ones listed here;
// finishSetup() adds the maximize box for windows that can grow.
EditingWindow::EditingWindow(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);
}

EditingWindow::~EditingWindow() = default;

void EditingWindow::aboutToClose() { }

// The order matters: the status line takes its height from the font, and the measured size has to
// include both. The window must already have its layout, which is dereferenced without a check.
void EditingWindow::finishSetup(QAbstractButton *closeButton)
{
    // The layouts were made for Tahoma 8 pt at 96 dpi, that is 11 px: in pixels the text keeps
    // its size whatever the screen's dpi.
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    addStatusLine();
    // Laid out now, in that font: the laid-out size is the least the layout needs.
    layout()->activate();
    m_designSize = minimumSizeHint();
    // A layout reports an expanding direction when something in it wants more room than its size
    // hint. None at all means extra space would be useless, and the window gets a fixed size.
    m_resizable = layout()->expandingDirections() != Qt::Orientations();
    if (!m_resizable) {
        setFixedSize(m_designSize);
    } else {
        setMinimumSize(m_designSize);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(m_designSize);
        // Changing a window flag hides a widget that is already shown, so this has to happen
        // before the first show.
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    }
    // Every control stands at its place from now on, not only once the window is shown.
    layout()->invalidate();
    layOutNow(this);
    nameChoosersByTheirLabels(this);
    // Enter belongs to the focused control: no button of these windows presses itself on it.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    // findChildren() finds the buttons that exist now. A push button created later keeps the
    // autoDefault that QDialog gives it and could react to Enter.
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);
    m_closeButton = closeButton;
    describeKeys();
}

void EditingWindow::setVisible(bool visible)
{
    // The reread is queued, so it runs after the QDialog::setVisible() below has made the window
    // visible. Called directly, it would stop at its own isVisible() check.
    if (visible)
        scheduleRereadChangedElsewhere();
    // The screen is known now. Scaled displays can be smaller than the window.
    if (visible && !m_shownOnce) {
        // Checked on the first show only: scrollContents() moves the layout into a scroll area,
        // and a second run would wrap that scroll area in another one. The design size is still
        // empty if finishSetup() has not run, and then nothing is measured against the screen.
        m_shownOnce = true;
        if (!m_designSize.isEmpty() && !WindowPlacement::fits(this, m_designSize))
            scrollContents();
    }
    QDialog::setVisible(visible);
}

void EditingWindow::scrollContents()
{
    // Moving the controls to another parent takes the focus from them, so the focused one is
    // remembered here and focused again at the end.
    QWidget *focus = focusWidget();
    // The layout takes its controls along to the scrolled widget.
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrolledContents"));
    // Also leaves this window without a layout, which the QVBoxLayout created below needs: a
    // widget holds one layout at a time. From here on layout() is that outer frame and no longer
    // the form's own layout.
    contents->setLayout(layout());
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(contents);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scrollArea);

    // Taken per dimension: a design size of 800 by 600 gives a minimum of 240 by 160, one of 200
    // by 500 gives 200 by 160. The earlier minimum was the full design size and would have kept
    // the window larger than the screen.
    setMinimumSize(m_designSize.boundedTo(QSize(240, 160)));
    setMaximumSize(m_resizable ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : m_designSize);
    // Shrinks to the room available but not below the new minimum: a 900 by 700 window with room
    // for 800 by 560 becomes 800 by 560.
    resize(size().boundedTo(WindowPlacement::roomFor(this)).expandedTo(minimumSize()));
    if (focus)
        focus->setFocus();
}

void EditingWindow::addListKeys(DatasetGrid *grid, QAbstractButton *addButton,
                                QAbstractButton *deleteButton, std::function<QString()> listName)
{
    m_lists.append({grid, addButton, deleteButton, std::move(listName)});
    // The handlers below keep this index and not a reference to the entry: appending a further
    // list may reallocate m_lists, which would leave a reference dangling.
    const int index = m_lists.size() - 1;
    grid->setHeaderSort(true);
    grid->setExtendedSelection(true);
    // Del and Ctrl+C in a grid only: in an editor they delete and copy characters.
    auto *remove = new QShortcut(QKeySequence(Qt::Key_Delete), grid);
    remove->setContext(Qt::WidgetShortcut);
    // Going through click() keeps one path for key and mouse, and a disabled button ignores the
    // key as well.
    connect(remove, &QShortcut::activated, deleteButton, &QAbstractButton::click);
    auto *copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), grid);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this,
            [this, grid] { runGuarded(this, [this, grid] { copyRows(grid); }); });

    // The menu names the keys; the keys themselves are the shortcuts above and below.
    auto *copyAction = new QAction(QStringLiteral("Копировать строку\tCtrl+C"), grid);
    copyAction->setObjectName(QStringLiteral("copyRowsAction"));
    connect(copyAction, &QAction::triggered, this,
            [this, grid] { runGuarded(this, [this, grid] { copyRows(grid); }); });
    auto *exportAction = new QAction(QStringLiteral("Экспорт в Excel…\tCtrl+E"), grid);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    connect(exportAction, &QAction::triggered, this,
            [this, index] { runGuarded(this, [this, index] { exportList(m_lists.at(index)); }); });
    auto *importAction = new QAction(QStringLiteral("Импорт из Excel…"), grid);
    importAction->setObjectName(QStringLiteral("importAction"));
    connect(importAction, &QAction::triggered, this,
            [this, index] { runGuarded(this, [this, index] { importList(m_lists.at(index)); }); });
    grid->addActions({copyAction, exportAction, importAction});
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    // These keys cover the whole window and are made once, with the first list; a second set would
    // be ambiguous. Which list they act on is decided at the key press by focusedList(), so later
    // lists need no window keys of their own.
    if (m_lists.size() == 1) {
        auto *add = new QShortcut(this);
        add->setKeys({QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)});
        connect(add, &QShortcut::activated, this, &EditingWindow::pressAddButton);
        auto *reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
        connect(reread, &QShortcut::activated, this,
                [this] { runGuarded(this, [this] { rereadData(); }); });
        auto *exportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
        connect(exportKey, &QShortcut::activated, this,
                [this] { runGuarded(this, [this] { exportList(focusedList()); }); });
    }
    describeKeys();
}

void EditingWindow::setSearchBox(QLineEdit *box)
{
    m_searchBox = box;
    // Each call creates another shortcut, and two for Ctrl+F in one window would be ambiguous, so
    // the search box is to be set once.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &EditingWindow::focusSearchBox);
    describeKeys();
}

void EditingWindow::setRereadDatasets(const QList<Dataset *> &datasets)
{
    m_rereadDatasets = datasets;
    for (Dataset *dataset : datasets) {
        // Several datasets can share one connection. UniqueConnection keeps that to a single
        // notice per change, and allows the same datasets to be given again.
        connect(dataset->connection(), &Connection::tableChangedElsewhere, this,
                &EditingWindow::noteChangedElsewhere, Qt::UniqueConnection);
        // The pending row settled: the reread that waited for it is due.
        connect(dataset, &Dataset::stateChanged, this,
                &EditingWindow::scheduleRereadChangedElsewhere, Qt::UniqueConnection);
    }
}

void EditingWindow::noteChangedElsewhere(const QString &table)
{
    // Lower case here and in rereadChangedElsewhere(), so that a table matches whatever the case
    // of its name on either side.
    m_changedElsewhere.insert(table.toLower());
    scheduleRereadChangedElsewhere();
}

// Called on a change notice, on a dataset's state change and on showing the window. The flag folds
// a burst of such calls into one queued reread, and with no changed table noted the call costs
// nothing.
void EditingWindow::scheduleRereadChangedElsewhere()
{
    if (m_changedElsewhere.isEmpty() || m_rereadScheduled)
        return;
    m_rereadScheduled = true;
    // After the handler or the post that is running: never inside a dataset's own signal.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a change reported during the reread can queue the next one.
        m_rereadScheduled = false;
        runGuarded(this, [this] { rereadChangedElsewhere(); });
    });
}

bool EditingWindow::holdsPendingRow() const
{
    return std::any_of(m_rereadDatasets.cbegin(), m_rereadDatasets.cend(),
                       [](const Dataset *dataset) { return dataset->isEditing(); });
}

void EditingWindow::rereadChangedElsewhere()
{
    // Returning here keeps the noted tables. The next state change of a dataset or the next show
    // schedules another attempt.
    if (m_changedElsewhere.isEmpty() || !isVisible() || holdsPendingRow())
        return;
    // Each dataset's rows are those of the table it writes to.
    QList<Dataset *> changed;
    for (Dataset *dataset : std::as_const(m_rereadDatasets)) {
        if (dataset->isActive() && m_changedElsewhere.contains(dataset->updateTable().toLower()))
            changed.append(dataset);
    }
    // Emptied before rereading: closing and opening datasets can signal state changes, which come
    // back to scheduleRereadChangedElsewhere() and must find nothing due, or the reread would
    // queue itself again. Tables that no dataset here writes to are dropped as well.
    m_changedElsewhere.clear();
    if (!changed.isEmpty())
        reread(changed);
}

// Needs at least one list, as constFirst() has no answer for an empty one: pressAddButton() tests
// for that, and the Ctrl+E shortcut exists only once a list was added. The result refers into
// m_lists, so it is not to be kept across addListKeys().
const EditingWindow::ListKeys &EditingWindow::focusedList() const
{
    const QWidget *focus = focusWidget();
    for (const ListKeys &list : m_lists) {
        // The focus may sit on a child of the grid, such as an open cell editor, which still
        // counts as that grid.
        if (focus && (focus == list.grid || list.grid->isAncestorOf(focus)))
            return list;
    }
    return m_lists.constFirst();
}

void EditingWindow::pressAddButton()
{
    if (!m_lists.isEmpty())
        focusedList().addButton->click();
}

void EditingWindow::copyRows(const DatasetGrid *grid)
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows() follows the order of selection, not of the rows; sorting makes the copied
    // text run from top to bottom as the grid does.
    std::sort(rows.begin(), rows.end());
    // Without a selected row the current one is copied. Without either, the clipboard keeps what
    // it holds.
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows.append(grid->currentIndex().row());
    if (rows.isEmpty())
        return;
    QApplication::clipboard()->setText(GridExport::rowsText(*grid, rows));
}

void EditingWindow::exportList(const ListKeys &list)
{
    // The name is asked for at each export, so a callback can answer for the state the window is
    // in now. It serves both as the proposed file name and as the name given to the writer.
    const QString name = (list.name ? list.name() : windowTitle()).trimmed();
    const QString xlsxFilter = QStringLiteral("Книга Excel (*.xlsx)");
    const QString csvFilter = QStringLiteral("Текст CSV, разделитель «;» (*.csv)");
    QString filter = xlsxFilter;
    const QString proposal
            = QDir(Settings().exportFolder()).filePath(GridExport::fileNameOf(name) + u".xlsx");
    QString fileName
            = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в Excel"), proposal,
                                           xlsxFilter + u";;" + csvFilter, &filter);
    if (fileName.isEmpty())
        return;
    // The name's own suffix decides; without one, the type chosen in the dialog.
    QString suffix = QFileInfo(fileName).suffix().toLower();
    // An ending other than these two counts as part of the name: "план.2024" has the suffix "2024"
    // and becomes "план.2024.xlsx", or "план.2024.csv" with the CSV type chosen.
    if (suffix != u"xlsx" && suffix != u"csv") {
        suffix = filter == csvFilter ? QStringLiteral("csv") : QStringLiteral("xlsx");
        fileName += u'.' + suffix;
    }
    QString error;
    if (!GridExport::write(*list.grid, name, fileName,
                           suffix == u"csv" ? GridExport::Format::Csv : GridExport::Format::Xlsx,
                           &error)) {
        Messages::warning(this, error);
        return;
    }
    Settings().rememberReportFolder(QFileInfo(fileName).absolutePath());
    showStatus(QStringLiteral("Список выгружен в «%1»").arg(QFileInfo(fileName).fileName()));
    // As the reports are, the file is written with what could be read, and the rest is named.
    if (const QString notice = unreadableCellsNotice(GridExport::unreadableCells(*list.grid));
        !notice.isEmpty())
        Messages::warning(this,
                          notice
                                  + QStringLiteral("\n\nВ файле «%1» эти значения пусты.")
                                            .arg(QDir::toNativeSeparators(fileName)));
}

// Nothing from the sheet is written until the preview is accepted: reading and prepare() come
// first, and apply() then carries out the same plan the preview showed.
void EditingWindow::importList(const ListKeys &list)
{
    const DatasetTableModel *model = list.grid->tableModel();
    Dataset *dataset = model->dataset();
    if (!dataset || !dataset->isActive())
        return;
    const QString xlsxFilter = QStringLiteral("Книга Excel (*.xlsx)");
    const QString csvFilter = QStringLiteral("Текст CSV, разделитель «;» (*.csv)");
    QString filter = xlsxFilter;
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("Импорт из Excel"),
                                                          Settings().exportFolder(),
                                                          xlsxFilter + u";;" + csvFilter, &filter);
    if (fileName.isEmpty())
        return;
    // A row being edited is settled first: the sheet is compared with what is stored. The sheet
    // is compared with the whole list, not with the rows a search or a filter leaves.
    dataset->checkBrowseMode();
    // The search and the filter stay cleared even when the file turns out unreadable or the
    // preview is declined.
    if (m_searchBox && !m_searchBox->text().isEmpty())
        m_searchBox->clear();
    if (dataset->isFiltered())
        dataset->setFilter(dataset->filterField(), {});
    SheetReader::Table sheet;
    QString error;
    // The file's suffix alone picks the reader, whatever type was chosen in the dialog: "csv" in
    // any case is read as CSV, everything else as XLSX.
    const bool csv = QFileInfo(fileName).suffix().compare(u"csv", Qt::CaseInsensitive) == 0;
    if (!(csv ? SheetReader::readCsv(fileName, &sheet, &error)
              : SheetReader::readXlsx(fileName, &sheet, &error))) {
        Messages::warning(this, error);
        return;
    }
    // The grid's own titles name its columns too: a sheet exported from it comes back.
    QList<DatasetSheet::ColumnChoice> titles;
    // Pairs each grid column's field name with the title shown on screen, so that prepare() can
    // match a sheet's headings against either.
    for (int column = 0; column < model->columnCount(); ++column)
        titles.append({model->columnFieldName(column),
                       model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()});
    SheetImport::Plan plan;
    try {
        plan = SheetImport::prepare(
                *dataset, sheet, titles,
                dataset->paramValue(QString::fromUtf16(PlanQueries::YearParameter)));
    } catch (const DataError &refusal) {
        // An incomplete sheet is something the user can correct, so it gets a plain warning here.
        // Other data errors go on to the runGuarded() around the menu action.
        if (refusal.kind() != DataError::Kind::Incomplete)
            throw;
        Messages::warning(this, refusal.message());
        return;
    }
    SheetImportDialog preview(plan, fileName, this);
    if (preview.exec() != QDialog::Accepted)
        return;
    SheetImport::apply(*dataset, plan);
    Settings().rememberReportFolder(QFileInfo(fileName).absolutePath());
    showStatus(QStringLiteral("Загружено из «%1»: добавлено строк %2, изменено %3")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(plan.count(SheetImport::Outcome::Added))
                       .arg(plan.count(SheetImport::Outcome::Changed)));
}

void EditingWindow::focusSearchBox()
{
    if (!m_searchBox)
        return;
    m_searchBox->setFocus(Qt::ShortcutFocusReason);
    m_searchBox->selectAll();
}

void EditingWindow::describeMoreKeys(const DatasetGrid *grid, const QStringList &lines)
{
    // The grid must have been given to addListKeys() before; for an unknown grid the lines are
    // dropped.
    for (ListKeys &list : m_lists)
        if (list.grid == grid)
            list.moreKeys.append(lines);
    describeKeys();
}

// Builds all the texts anew from the current members. The setters can therefore be called in any
// order, each one calling this again, and a search box set after the lists still shows up in their
// tool tips.
void EditingWindow::describeKeys()
{
    if (m_closeButton)
        stateKeys(m_closeButton, QStringLiteral("Esc"));
    if (m_searchBox) {
        const QString name = m_searchBox->accessibleName().isEmpty()
                ? QStringLiteral("Поиск")
                : m_searchBox->accessibleName();
        m_searchBox->setToolTip(name + QStringLiteral(" (Ctrl+F)"));
    }
    for (int i = 0; i < m_lists.size(); ++i) {
        const ListKeys &list = m_lists.at(i);
        stateKeys(list.deleteButton, QStringLiteral("Del в таблице"));
        // The first list's add keys work from anywhere in the window, because focusedList() falls
        // back to it. For the others the grid must have the focus, and the text says so.
        stateKeys(list.addButton,
                  i == 0 ? QStringLiteral("Ins, Ctrl+N") : QStringLiteral("Ins, Ctrl+N в таблице"));
        QStringList lines{QStringLiteral("Клавиши:"),
                          QStringLiteral("Del — ") + lowerFirst(buttonName(list.deleteButton)),
                          QStringLiteral("Ins, Ctrl+N — ") + lowerFirst(buttonName(list.addButton)),
                          QStringLiteral("F5 — перечитать данные из базы")};
        if (m_searchBox)
            lines.append(QStringLiteral("Ctrl+F — поиск"));
        lines.append(QStringLiteral("Ctrl+C — копировать строку"));
        lines.append(QStringLiteral("Ctrl+E — экспорт в Excel"));
        lines.append(list.moreKeys);
        lines.append(QStringLiteral("Esc — закрыть окно"));
        list.grid->setToolTip(lines.join(u'\n'));
    }
}

void EditingWindow::rereadData()
{
    // All pending rows are settled before the first dataset is closed. If one refuses by throwing,
    // nothing has been reread and the windows' rows stay as they were.
    for (Dataset *dataset : std::as_const(m_rereadDatasets)) {
        if (dataset->isActive())
            dataset->checkBrowseMode();
    }
    reread(m_rereadDatasets);
}

void EditingWindow::reread(const QList<Dataset *> &which)
{
    // The rows to come back to, all taken first: reading a master again moves its details.
    struct Place
    {
        Dataset *dataset;
        QVariant key;
        int row;
        QString sort;
        const Field *filterField;
        QStringList filterPatterns;
    };
    QList<Place> places;
    // Covers all active datasets, not just those in which: rereading a master can move a detail
    // that is not reread itself, and that detail needs its row back too.
    for (Dataset *dataset : std::as_const(m_rereadDatasets)) {
        if (!dataset->isActive())
            continue;
        const Field *key = dataset->keyField();
        // An invalid key marks a dataset with no key field or no rows; it is not repositioned
        // afterwards.
        places.append({dataset, key && !dataset->isEmpty() ? key->value() : QVariant(),
                       dataset->recNo(), dataset->sort(), dataset->filterField(),
                       dataset->filterPatterns()});
    }
    // Filter and sort are restored before the row is looked for, so that a fallback by position
    // counts in the final order. If the key is gone, the old position is limited to the rows left:
    // with recNo() 5 and five rows remaining, moveTo() gets 4.
    for (const Place &place : std::as_const(places)) {
        Dataset *dataset = place.dataset;
        if (which.contains(dataset)) {
            dataset->close();
            dataset->open();
            // Lookups into the table read it again.
            dataset->connection()->notifyTableChanged(dataset->updateTable());
            // The Field pointer was taken before close(), so the dataset has to keep its Field
            // objects across close() and open().
            if (place.filterField)
                dataset->setFilter(place.filterField, place.filterPatterns);
            if (!place.sort.isEmpty())
                dataset->setSort(place.sort);
        }
        // A row another client deleted: the one now at its place.
        if (place.key.isValid() && !dataset->locate(dataset->keyField()->fieldName(), place.key)
            && place.row > 0 && dataset->recordCount() > 0)
            dataset->moveTo(std::min(place.row, dataset->recordCount() - 1));
    }
}

void EditingWindow::confirmDelete(Dataset *dataset, const QString &named, const QString &unnamed,
                                  const std::function<QString()> &name)
{
    // A reading role, and a row that other rows refer to, are told so before anything is asked.
    if (dataset->isActive()) {
        // Throws when writing is not allowed, which ends the method before the user sees a
        // question.
        dataset->connection()->checkMayWrite(dataset->updateTable());
        if (const QString refusal = dataset->deleteRefusal(); !refusal.isEmpty())
            throw DataError(refusal, DataError::Kind::Reference);
    }
    QString question = QStringLiteral("Удалить запись?");
    // name() is called only when there is a current row to name.
    if (dataset->isActive() && !dataset->isEmpty()) {
        const QString text = name().trimmed();
        question = text.isEmpty() ? unnamed : named.arg(text);
    }
    if (!Messages::confirm(this, question))
        return;
    dataset->deleteRecord();
}

// True means the request has been dealt with, also when the user declined; a caller that went on
// to confirmDelete() then would ask a second time. Rows are remembered by key, because positions
// can shift between the selection and the deletion.
bool EditingWindow::confirmDeleteSelected(DatasetGrid *grid, const CountedNoun &noun,
                                          const std::function<QString(int row)> &rowName)
{
    const DatasetTableModel *model = grid->tableModel();
    Dataset *dataset = model->dataset();
    if (!dataset || !dataset->isActive())
        return false;
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    // Taken before the pending row is settled, which may move the rows.
    QList<QVariant> keys;
    QStringList names;
    for (int row : std::as_const(rows)) {
        const QVariant key = model->recordKey(row);
        // A row without a key value cannot be deleted by key, and does not count towards the two
        // needed below.
        if (!key.isValid() || key.isNull())
            continue;
        keys.append(key);
        names.append(rowName(row).trimmed());
    }
    if (keys.size() < 2)
        return false;
    // The pending row is settled before the references are checked, so that the check and the
    // deletion see the stored rows.
    dataset->checkBrowseMode();
    dataset->connection()->checkMayWrite(dataset->updateTable());
    QStringList refused;
    // Goes through all the keys before refusing, so one message covers every obstacle. Keys and
    // names are filled in step, which lets the same index serve both.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QStringList tables = dataset->referringTables(keys.at(i));
        if (tables.isEmpty())
            continue;
        const QString name = names.at(i).isEmpty() ? QStringLiteral("без названия")
                                                   : QStringLiteral("«%1»").arg(names.at(i));
        refused.append(QStringLiteral("%1 — в таблице %2").arg(name, tables.join(u", ")));
    }
    if (!refused.isEmpty()) {
        // Keeps the message readable: of 13 refused rows, 10 are listed and the last line says "…
        // и ещё 3".
        constexpr qsizetype NamedAtMost = 10;
        QString text = QStringLiteral("Выбранные записи не удалены: на %1 из %2 ссылаются записи "
                                      "других таблиц.\n")
                               .arg(refused.size())
                               .arg(keys.size())
                + refused.mid(0, NamedAtMost).join(u'\n');
        if (refused.size() > NamedAtMost)
            text += QStringLiteral("\n… и ещё %1").arg(refused.size() - NamedAtMost);
        text += QStringLiteral("\n\nСначала удалите или измените записи, которые на них "
                               "ссылаются, или снимите с них выбор.");
        throw DataError(text, DataError::Kind::Reference);
    }
    if (!Messages::confirm(this,
                           QStringLiteral("Удалить %1?")
                                   .arg(countOf(keys.size(), noun.one, noun.few, noun.many))))
        return true;
    // The status line reports the number the dataset returns, not the number of rows selected.
    const int deleted = dataset->deleteRecords(keys);
    showStatus(QStringLiteral("Удалено: ") + countOf(deleted, noun.one, noun.few, noun.many));
    return true;
}

bool EditingWindow::commitEditors(const QList<FieldEdit *> &editors)
{
    for (FieldEdit *editor : editors) {
        if (!editor->commit())
            return false;
    }
    return true;
}

bool EditingWindow::postIfModified(Dataset *dataset, const QList<FieldEdit *> &editors)
{
    // A typed text reaches its field only when the editor writes it, and only then does the
    // dataset count as modified.
    if (!commitEditors(editors))
        return false;
    // A row in edit without a change is not posted; it stays pending and the result is still true.
    if (dataset->isModified())
        dataset->post();
    return true;
}

void EditingWindow::setEditedDatasets(const QList<Dataset *> &datasets)
{
    m_editedDatasets = datasets;
}

void EditingWindow::setApplyButton(QAbstractButton *button)
{
    // A null button is accepted and takes the Enter action away again.
    m_applyButton = button;
    if (button)
        stateKeys(button, QStringLiteral("Enter"));
}

QString EditingWindow::notFilledMessage(const QStringList &names)
{
    return QStringLiteral("Необходимо заполнить поля: ") + names.join(QStringLiteral(", "));
}

void EditingWindow::requireFields(Dataset *dataset, const QList<RequiredField> &fields)
{
    // The list is captured by value because the check runs at later posts, long after this call
    // has returned. The Field pointers in it must stay valid for as long as the dataset keeps the
    // check.
    dataset->setRowCheck([fields] {
        QStringList empty;
        for (const RequiredField &required : fields) {
            const QVariant value = required.field->value();
            // Only null and the empty string count as missing: the number 0 and a text of blanks
            // both pass. An empty result tells the dataset that the row is in order.
            if (value.isNull()
                || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                empty.append(required.name);
        }
        return empty.isEmpty() ? QString() : notFilledMessage(empty);
    });
}

EditingWindow::RequiredField EditingWindow::required(const Field *field,
                                                     const QWidget *editor) const
{
    QString name;
    if (const auto *box = qobject_cast<const QAbstractButton *>(editor))
        name = box->text();
    // A label whose buddy is the editor overrides a button's own text. Buddies must be set by
    // then, so this belongs after the form is set up; with no name found on screen, the field's
    // display label is used.
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() == editor)
            name = label->text();
    }
    name = nameOfLabel(name);
    if (name.isEmpty() && field)
        name = field->displayLabel();
    return {field, name};
}

bool EditingWindow::applyRow(Dataset *dataset, const QList<FieldEdit *> &editors)
{
    if (!commitEditors(editors))
        return false;
    // Asked after the editors have written their text, since typed text reaches the dataset only
    // then.
    if (!dataset->isEditing())
        return true;
    // Run before post() so that a refusal is a warning and false, not an exception. It also
    // applies to a row in edit that has no changes, which is checked but not posted.
    if (const QString refusal = dataset->rowCheckRefusal(); !refusal.isEmpty()) {
        Messages::warning(this, refusal);
        return false;
    }
    if (dataset->isModified()) {
        dataset->post();
        showStatus(QStringLiteral("Запись сохранена"));
    }
    return true;
}

bool EditingWindow::saveChanges()
{
    // Stops at the first refusal. Datasets earlier in the list have been posted by then and stay
    // so.
    for (Dataset *dataset : std::as_const(m_editedDatasets)) {
        if (dataset->isActive() && dataset->isEditing() && !applyRow(dataset))
            return false;
    }
    return true;
}

bool EditingWindow::hasPendingEdit() const
{
    const QList<FieldEdit *> editors = findChildren<FieldEdit *>();
    return std::any_of(m_editedDatasets.cbegin(), m_editedDatasets.cend(), [&](Dataset *dataset) {
        if (!dataset->isActive() || !dataset->isEditing())
            return false;
        if (dataset->isModified())
            return true;
        // Text still sitting in an editor does not make the dataset modified, so the editors are
        // asked too. An editor without a field, or with a field of another dataset, is passed
        // over.
        return std::any_of(editors.cbegin(), editors.cend(), [dataset](const FieldEdit *editor) {
            return editor->isDirty() && editor->field() && editor->field()->dataset() == dataset;
        });
    });
}

bool EditingWindow::settlePendingEdit()
{
    if (!hasPendingEdit())
        return true;
    switch (Messages::askToSave(this, QStringLiteral("Сохранить изменения?"))) {
    case Messages::Answer::Yes: {
        // Stays false when saveChanges() throws: runGuarded() reports the error, and the window
        // remains open with the row pending.
        bool saved = false;
        runGuarded(this, [&] { saved = saveChanges(); });
        return saved;
    }
    case Messages::Answer::No:
        return true;
    case Messages::Answer::Cancel:
        break;
    }
    return false;
}

void EditingWindow::addStatusLine()
{
    // The line takes the place of the bottom margin, so the window keeps its height where the
    // margin has room for it.
    auto *box = qobject_cast<QBoxLayout *>(layout());
    // Only a top-down box layout can take the line at its end. In other windows m_statusLine stays
    // null, showStatus() does nothing and statusText() is empty.
    if (!box || box->direction() != QBoxLayout::TopToBottom)
        return;
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setAccessibleName(QStringLiteral("Строка состояния"));
    // A status can contain a file name; as plain text, a "<" in it is not read as markup.
    m_statusLine->setTextFormat(Qt::PlainText);
    QPalette pal = m_statusLine->palette();
    pal.setColor(QPalette::WindowText, QColor(60, 80, 110));
    m_statusLine->setPalette(pal);
    const int height = QFontMetrics(font()).height() + 1;
    m_statusLine->setFixedHeight(height);
    m_statusLine->setMinimumWidth(0);
    // Ignored sideways, so a long message neither widens the window's minimum nor counts as
    // expanding, which would make a fixed window resizable in finishSetup().
    m_statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QMargins margins = box->contentsMargins();
    const int spacing = std::max(box->spacing(), 0);
    // The line costs its height plus one spacing. With a bottom margin of 20, spacing 3 and height
    // 14, a margin of 3 remains and the window keeps its height; with 9, 6 and 14 the result is
    // -11, so the margin becomes 0 and the window grows by 11.
    const int room = margins.bottom() - spacing - height;
    margins.setBottom(std::max(room, 0));
    box->setContentsMargins(margins);
    box->addWidget(m_statusLine);
}

void EditingWindow::showStatus(const QString &text)
{
    if (m_statusLine) {
        m_statusLine->setText(text);
        // The label may be narrower than its text, and the tool tip still shows the whole message.
        m_statusLine->setToolTip(text);
    }
}

QString EditingWindow::statusText() const
{
    return m_statusLine ? m_statusLine->text() : QString();
}

void EditingWindow::done(int result)
{
    // Every way of closing ends here once, while the window is still visible. A done() on a
    // window already hidden (a reject() from code) closes nothing and so runs nothing.
    if (isVisible()) {
        // Returning without QDialog::done() leaves the window visible, and QDialog then ignores
        // the close event of the close box too.
        if (!settlePendingEdit())
            return;
        runGuarded(this, [this] { aboutToClose(); });
    }
    QDialog::done(result);
}

void EditingWindow::showEvent(QShowEvent *event)
{
    // Read before the base call, which places the window itself. A spontaneous event comes from
    // the window system, for example on restoring a minimized window, and WA_Moved means that a
    // position was set explicitly; neither is to be overridden by centring.
    const bool placedByDialog = !event->spontaneous() && !testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    if (placedByDialog) {
        WindowPlacement::centreOnParent(this);
        setAttribute(Qt::WA_Moved, false); // centred again when next shown, as QDialog has it
    }
}

void EditingWindow::keyPressEvent(QKeyEvent *event)
{
    // Caught before QDialog, which would reject() on Esc without pressing the button. While the
    // close button is disabled, click() does nothing and Esc is still consumed.
    if (event->matches(QKeySequence::Cancel) && m_closeButton) {
        m_closeButton->click();
        event->accept();
        return;
    }
    // Enter reaches the window when the control with the focus has no use for it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QWidget *focus = focusWidget();
        if (m_applyButton && m_applyButton->isVisible() && m_applyButton->isEnabled()
            && !qobject_cast<const QPushButton *>(focus)
            && !qobject_cast<const QToolButton *>(focus) && focus != m_searchBox) {
            m_applyButton->click();
            event->accept();
            return;
        }
    }
    // QDialog would press a default push button on Enter. With autoDefault turned off in
    // finishSetup() there is none, unless a form marks one explicitly.
    QDialog::keyPressEvent(event);
}
