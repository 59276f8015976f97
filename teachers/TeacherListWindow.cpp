/*
 * Fills the teachers list from the shared teachers dataset and turns button clicks, menu choices
 * and typed text into operations on that dataset or on the teacher card. The constructor does the
 * wiring in order: widgets are created, grid columns are added, and handlers are connected last.
 * Searching, sorting and counting change the dataset itself rather than a filter of the grid, so
 * the card and the report follow them. The card is given no teacher: it works on the dataset's
 * current record, which the grid selects.
 */
#include "teachers/TeacherListWindow.h"
#include "ui_TeacherListWindow.h"

#include "common/Messages.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/Guard.h"
#include "controls/LookupComboBox.h"
#include "department/DataModule.h"
#include "department/TeacherQueries.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"
#include "teachers/TeacherCardDialog.h"

#include <QColor>
#include <QMenu>

namespace {

// The office look of the tool bar: a light gradient strip whose flat buttons glow when the mouse
// rests on them.
const QString ToolBarStyle = QStringLiteral(
        "QFrame#toolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #fbfdff, stop:1 #dce8f5); border-bottom: 1px solid #a9c2de; }"
        "QToolButton { border: 1px solid transparent; border-radius: 3px;"
        " background: transparent; }"
        "QToolButton:hover { border-color: #e3b64f; background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 #fffbe6, stop:0.5 #ffe79a, stop:1 #ffd666); }"
        "QToolButton:pressed, QToolButton:open { border-color: #c28a2a; background:"
        " qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9c765, stop:1 #fde3a1); }"
        "QToolButton::menu-indicator { image: none; width: 0; }");

// Counting passes: the degree each one counts.
const QString Candidate = QStringLiteral("Кандидат наук");
const QString Doctor = QStringLiteral("Доктор наук");
// A degree value like the two above, passed to the query the same way; it is a stored word and not
// a test for an empty field.
const QString NoDegree = QStringLiteral("Нет");

} // namespace

// The module, the reports and the card are kept as references, so they must outlive this window.
TeacherListWindow::TeacherListWindow(DataModule &module, ReportSet &reports,
                                     TeacherCardDialog &card, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::TeacherListWindow), m_module(module), m_reports(reports),
      m_card(card)
{
    // Creates the widgets, so it has to precede every use of a ui pointer below.
    ui->setupUi(this);
    finishSetup(ui->closeButton);

    ui->toolBar->setStyleSheet(ToolBarStyle);
    ui->searchIcon->setPixmap(QIcon(QStringLiteral(":/teachers/images/search.svg")).pixmap(24, 24));

    // The public pointers are second names for the widgets of the form. They own nothing; the
    // form's widgets are deleted through their Qt parents.
    addButton = ui->addButton;
    editButton = ui->editButton;
    deleteButton = ui->deleteButton;
    cardButton = ui->cardButton;
    sortButton = ui->sortButton;
    reportButton = ui->reportButton;
    sortByNameAction = ui->sortByNameAction;
    sortByEducationAction = ui->sortByEducationAction;
    sortByDegreeAction = ui->sortByDegreeAction;
    sortByPositionAction = ui->sortByPositionAction;
    searchEdit = ui->searchEdit;
    departmentChooser = ui->departmentChooser;
    countButton = ui->countButton;
    candidateCountLabel = ui->candidateCountLabel;
    doctorCountLabel = ui->doctorCountLabel;
    noDegreeCountLabel = ui->noDegreeCountLabel;
    teachersGrid = ui->teachersGrid;
    closeButton = ui->closeButton;

    // The window is the menu's parent and deletes it, because QToolButton::setMenu() below doesn't
    // take ownership.
    sortMenu = new QMenu(this);
    sortMenu->setObjectName(QStringLiteral("sortMenu"));
    // The form's actions are only shown in the menu and keep their own parent, while the actions
    // made below by addAction(text) belong to the menu.
    sortMenu->addActions(
            {sortByNameAction, sortByEducationAction, sortByDegreeAction, sortByPositionAction});
    // The load's sorts, the largest first.
    sortByLoadAction = sortMenu->addAction(QStringLiteral("По нагрузке"));
    sortByLoadAction->setObjectName(QStringLiteral("sortByLoadAction"));
    sortByPlannedHoursAction = sortMenu->addAction(QStringLiteral("По часам ставок"));
    sortByPlannedHoursAction->setObjectName(QStringLiteral("sortByPlannedHoursAction"));
    sortByDifferenceAction = sortMenu->addAction(QStringLiteral("По разнице"));
    sortByDifferenceAction->setObjectName(QStringLiteral("sortByDifferenceAction"));
    connectHandler(sortByLoadAction, &QAction::triggered, this, &TeacherListWindow::sortByLoad);
    connectHandler(sortByPlannedHoursAction, &QAction::triggered, this,
                   &TeacherListWindow::sortByPlannedHours);
    connectHandler(sortByDifferenceAction, &QAction::triggered, this,
                   &TeacherListWindow::sortByDifference);
    sortButton->setMenu(sortMenu);

    departmentChooser->setListSource(m_module.departments.source);

    teachersGrid->setDataSource(m_module.teachers.source);
    // One row per grid column: the dataset field it shows, its width and its alignment. The field
    // names are UTF-16 literals, which QString::fromUtf16() turns into strings in the loop below.
    struct Column
    {
        const char16_t *field;
        int width;
        Qt::Alignment alignment;
    };
    const Column columns[] = {
            {u"FIO", 180, Qt::AlignLeft},
            // The load of the curriculum's year against the planned hours.
            {u"Nagruzka", 80, Qt::AlignRight},
            {u"Plan_chasov", 90, Qt::AlignRight},
            {u"Raznica", 80, Qt::AlignRight},
            {u"Date_rojd", 110, Qt::AlignLeft},
            {u"Sex", 45, Qt::AlignLeft},
            {u"Grajdanstvo", 100, Qt::AlignLeft},
            {u"Telephone", 80, Qt::AlignLeft},
            {u"Dom_adress", 115, Qt::AlignLeft},
            {u"Sem_poloj", 120, Qt::AlignLeft},
            {u"Obrazovanie", 100, Qt::AlignLeft},
            {u"Uch_stepen", 120, Qt::AlignLeft},
            {u"Doljnost", 90, Qt::AlignLeft},
            {u"Uch_zvanie", 100, Qt::AlignLeft},
            {u"Kafedra", 100, Qt::AlignLeft},
            {u"Seriya", 115, Qt::AlignRight},
            {u"N_pasporta", 120, Qt::AlignRight},
            {u"Vidan", 110, Qt::AlignLeft},
            {u"Date_vidan", 100, Qt::AlignLeft},
            {u"GPS", 100, Qt::AlignLeft},
            {u"INN", 90, Qt::AlignLeft},
    };
    for (const Column &column : columns)
        teachersGrid->addColumn(QString::fromUtf16(column.field), column.width, column.alignment);
    showLoadColumns();
    teachersGrid->setFocus(); // the grid has the focus when the window first opens
    addListKeys(teachersGrid, addButton, deleteButton);
    setSearchBox(searchEdit);
    setRereadDatasets({m_module.departments.dataset, m_module.teachers.dataset});

    connectHandler(addButton, &QToolButton::clicked, this, &TeacherListWindow::addTeacher);
    connectHandler(editButton, &QToolButton::clicked, this, &TeacherListWindow::editTeacher);
    connectHandler(deleteButton, &QToolButton::clicked, this, &TeacherListWindow::deleteTeacher);
    connectHandler(cardButton, &QToolButton::clicked, this, &TeacherListWindow::showTeacherCard);
    connectHandler(reportButton, &QToolButton::clicked, this, &TeacherListWindow::printTeacherList);
    connectHandler(sortByNameAction, &QAction::triggered, this, &TeacherListWindow::sortByName);
    connectHandler(sortByEducationAction, &QAction::triggered, this,
                   &TeacherListWindow::sortByEducation);
    connectHandler(sortByDegreeAction, &QAction::triggered, this, &TeacherListWindow::sortByDegree);
    connectHandler(sortByPositionAction, &QAction::triggered, this,
                   &TeacherListWindow::sortByPosition);
    // textChanged comes with each change of the text, whether typed or set by code, so the query
    // is opened again at every keystroke.
    connectHandler(searchEdit, &QLineEdit::textChanged, this, &TeacherListWindow::searchByName);
    connectHandler(countButton, &QPushButton::clicked, this, &TeacherListWindow::countByDegree);
    connectHandler(closeButton, &QPushButton::clicked, this, &TeacherListWindow::closeWindow);
}

// Defined here, where ui_TeacherListWindow.h makes Ui::TeacherListWindow a complete type; the
// unique_ptr in the header sees only a forward declaration and couldn't delete it.
TeacherListWindow::~TeacherListWindow() = default;

// Gives the grid's model a callback that is asked for one cell and one role at a time. It answers
// for the three load columns and returns an empty QVariant for the others. The callback captures
// this window, so it may not be called after the window is gone.
void TeacherListWindow::showLoadColumns()
{
    // Over- and under-load in colour, and in words for the tool tip and screen readers.
    teachersGrid->tableModel()->setCellRoles([this](int row, const Field *field,
                                                    int role) -> QVariant {
        const TeachersTable &t = m_module.teachers;
        if (field != t.load && field != t.plannedHours && field != t.loadDifference)
            return {};
        Dataset *dataset = t.dataset;
        // Read by the row being asked about and not from the current record, so each line gets the
        // colour of its own teacher.
        const QVariant status = dataset->valueAt(row, t.loadStatus);
        // Without this test toInt() would turn a missing status into 0, and the cell would be
        // marked with whichever LoadStatus has that value.
        if (!status.isValid())
            return {};
        const auto balance = LoadStatus(status.toInt());
        switch (role) {
        case Qt::BackgroundRole:
            if (balance == LoadStatus::Over)
                return QColor(255, 214, 214);
            if (balance == LoadStatus::Under)
                return QColor(255, 240, 196);
            // A balance that is neither over nor under keeps the ordinary background, but its tool
            // tip and accessible text are still given.
            return {};
        case Qt::ToolTipRole:
            return dataset->valueAt(row, t.loadBalance);
        case Qt::AccessibleTextRole:
            // The shown number comes first, then the balance in words, so a cell showing 120 is
            // read as "120: " and the words. Both texts go into a single arg() call, which keeps a
            // percent sign in the first from being taken for a place marker.
            return QStringLiteral("%1: %2").arg(dataset->displayTextAt(row, field),
                                                dataset->valueAt(row, t.loadBalance).toString());
        default:
            return {};
        }
    });
}

// The mode has to be set before exec(). If enterAddMode() throws DataError, exec() isn't reached
// and the card stays closed.
void TeacherListWindow::addTeacher()
{
    m_card.enterAddMode();
    m_card.exec();
}

void TeacherListWindow::editTeacher()
{
    m_card.enterEditMode();
    m_card.exec();
}

// Tries the grid's selection first and falls back to the current record. Both ways ask the user
// before deleting.
void TeacherListWindow::deleteTeacher()
{
    // A teacher named by curriculum rows is refused by the database; the error says so.
    const TeachersTable &teachers = m_module.teachers;
    // The three word forms are those Russian needs after numbers such as 1, 2 and 5. A true result
    // ends the method, so the question about the current record isn't asked as well.
    if (confirmDeleteSelected(teachersGrid,
                              {u"преподавателя", u"преподавателей", u"преподавателей"},
                              [&teachers](int row) {
                                  return teachers.dataset->displayTextAt(row, teachers.fullName);
                              }))
        return;
    // The first text takes the teacher's name in place of %1, the second is for a record without
    // one. The name is read from the current record through the function.
    confirmDelete(m_module.teachers.dataset, QStringLiteral("Удалить преподавателя «%1»?"),
                  QStringLiteral("Удалить преподавателя без ФИО?"),
                  [this] { return m_module.teachers.fullName->asString(); });
}

void TeacherListWindow::showTeacherCard()
{
    m_card.enterViewMode();
    m_card.exec();
}

void TeacherListWindow::printTeacherList()
{
    // Counts the records of the query now open, so a search that finds nobody gives this message
    // even when the table holds teachers.
    if (m_module.teachers.dataset->recordCount() == 0) {
        Messages::information(this, QStringLiteral("Нет записей в таблице для отчета"));
        return;
    }
    showReport(m_reports.teachersList(), this);
}

// Takes field names with ASC or DESC, separated by commas, the first being the main key. The order
// is set on the shared dataset, so it also decides which teacher is next when the card steps.
void TeacherListWindow::sortBy(const QString &order)
{
    m_module.teachers.dataset->setSort(order);
}

void TeacherListWindow::sortByName()
{
    sortBy(QStringLiteral("FIO ASC"));
}

void TeacherListWindow::sortByEducation()
{
    sortBy(QStringLiteral("Obrazovanie ASC"));
}

// Orders by the words and not by rank: "Доктор наук" comes first, then "Кандидат наук", then
// "Нет".
void TeacherListWindow::sortByDegree()
{
    sortBy(QStringLiteral("Uch_stepen ASC"));
}

void TeacherListWindow::sortByPosition()
{
    sortBy(QStringLiteral("Doljnost ASC"));
}

// The name settles ties: two teachers with 120 hours each follow one another alphabetically.
void TeacherListWindow::sortByLoad()
{
    sortBy(QStringLiteral("Nagruzka DESC, FIO ASC"));
}

void TeacherListWindow::sortByPlannedHours()
{
    sortBy(QStringLiteral("Plan_chasov DESC, FIO ASC"));
}

void TeacherListWindow::sortByDifference()
{
    sortBy(QStringLiteral("Raznica DESC, FIO ASC"));
}

// Replaces the query of the dataset with one for the text exactly as it stands in the box.
void TeacherListWindow::searchByName()
{
    TeacherQueries::openByName(m_module.teachers.dataset, searchEdit->text());
}

// Counts by opening the shared dataset once per degree and reading its record count, so the grid's
// own query is replaced on the way. Without a chosen department it stops before touching the
// dataset or the labels.
void TeacherListWindow::countByDegree()
{
    if (!departmentChooser->isChosen()) {
        Messages::warning(this, QStringLiteral("Необходимо выбрать Кафедру"));
        return;
    }
    // Read once before the passes, so that all the counts are for the same department.
    const QVariant department = departmentChooser->keyValue();

    Dataset *teachers = m_module.teachers.dataset;
    // Pairs each degree with the label that shows its count. The strings are referred to and not
    // copied, which holds because they are constants of the whole file.
    const std::pair<const QString &, QLabel *> passes[] = {{Candidate, candidateCountLabel},
                                                           {Doctor, doctorCountLabel},
                                                           {NoDegree, noDegreeCountLabel}};
    // For a department with one "Кандидат наук" and one "Нет" the labels become 1, 0 and 1. The
    // count must be read before the next pass replaces the query.
    for (const auto &[degree, label] : passes) {
        TeacherQueries::openByDepartmentAndDegree(teachers, department, degree);
        label->setText(QString::number(teachers->recordCount()));
    }
    // Leaves the last pass's query, which would show only the teachers of one department without a
    // degree, and lists all teachers again.
    TeacherQueries::openAll(teachers);
}

void TeacherListWindow::closeWindow()
{
    close();
}
