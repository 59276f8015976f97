#include "curriculum/CurriculumWindow.h"
#include "ui_CurriculumWindow.h"

#include "common/Messages.h"
#include "controls/FieldEditorDelegate.h"
#include "controls/Guard.h"
#include "controls/YearChooser.h"
#include "curriculum/CurriculumFilterBar.h"
#include "curriculum/CurriculumGridArea.h"
#include "curriculum/CurriculumRowActions.h"
#include "curriculum/LoadNormsDialog.h"
#include "curriculum/NextYearCopyDialog.h"
#include "curriculum/OtherLoadPanel.h"
#include "curriculum/PlanImportDialog.h"
#include "curriculum/SplitRowDialog.h"
#include "curriculum/StreamDialog.h"
#include "curriculum/TeacherLoadPanel.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/LoadNorms.h"
#include "department/LoadSplit.h"
#include "department/PlanQueries.h"
#include "department/TeachingLoad.h"
#include "exporting/DatasetSheet.h"

#include <QAction>
#include <QButtonGroup>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>

namespace {

// Sort orders of the selector's items, by item index.
constexpr const char16_t *SortOrders[]
        = {u"Semestr ASC", u"ID_spec ASC", u"ID_grupi ASC", u"ID_discip ASC"};
// The grid's column of each item of the selector, by item index.
constexpr const char16_t *SortColumns[] = {u"Semestr", u"Spec", u"Grupa", u"Discip"};
// The columns the totals line sums: the hours and the load derived from them.
constexpr const char16_t *SummedColumns[] = {u"Lekcii",       u"Praktika",     u"Lab_rab",
                                             u"Samost_rab",   u"Konsult",      u"Zachet",
                                             u"ZachetOc",     u"Ekzamen",      u"Kursovaya",
                                             u"KursProekt",   u"KontrRabota",  u"Raschet",
                                             u"VKR",          u"GEK",          u"Aspirantura",
                                             u"Magistratura", u"Uch_praktika", u"Proizv_praktika",
                                             u"AuditItogo",   u"Itogo",        u"KolvoStavok"};

// The grid's columns after those of the editor row: the stream, the subgroups, the further
// kinds beside their hours, the hand corrections and the load they feed, the classroom total,
// the total and the rates; titled by their fields. The derived ones are read-only.
struct FurtherColumn
{
    const char16_t *field;
    Qt::Alignment alignment = Qt::AlignRight;
};
constexpr FurtherColumn FurtherColumns[] = {
        {u"Potok", Qt::AlignLeft},
        {u"Podgrupp"},
        {u"Podgrupp_vsego"},
        {u"Konsult"},
        {u"Zachet"},
        {u"ZachetOc"},
        {u"Ekzamen"},
        {u"Kursovaya"},
        {u"Kurs_proekt", Qt::AlignLeft},
        {u"KursProekt"},
        {u"Kontr_rab", Qt::AlignLeft},
        {u"KontrRabota"},
        {u"RGR", Qt::AlignLeft},
        {u"Raschet"},
        {u"VKR_studs"},
        {u"VKR"},
        {u"GEK_studs"},
        {u"GEK"},
        {u"Aspiranty"},
        {u"Aspirantura"},
        {u"Magistranty"},
        {u"Magistratura"},
        {u"Uch_praktika"},
        {u"Proizv_praktika"},
        {u"Konsult_hand"},
        {u"Ekzamen_hand"},
        {u"Zachet_hand"},
        {u"AuditItogo"},
        {u"Itogo"},
        {u"KolvoStavok"},
};

// The desktop theme's icon is preferred; the bundled image serves where the theme has none by that
// name.
QIcon buttonIcon(const QString &themeName, const QString &fallback)
{
    return QIcon::fromTheme(themeName, QIcon(fallback));
}

} // namespace

CurriculumWindow::CurriculumWindow(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::CurriculumWindow), m_module(module),
      m_sortGroup(new QButtonGroup(this)), m_yearChooser(nullptr), m_normsDialog(nullptr),
      m_rowActions(nullptr), m_otherLoad(nullptr), m_gridArea(nullptr)
{
    ui->setupUi(this);
    // The row's teacher's year against their rates, under the choosers; its chooser of the row's
    // employment after the teacher's.
    auto *loadPanel = new TeacherLoadPanel(m_module, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->horizontalLayout) + 1,
                                     loadPanel);
    setTabOrder(ui->teacherChooser, loadPanel->employmentChooser);
    addOtherLoad();
    // The filter bar and the totals line, before the window's size is taken from its layout.
    QStringList selectorColumns;
    for (const char16_t *name : SortColumns)
        selectorColumns.append(QString::fromUtf16(name));
    m_gridArea = new CurriculumGridArea(m_module, ui->curriculumGrid, ui->verticalLayout,
                                        m_sortGroup, selectorColumns, this);
    finishSetup(ui->closeButton);

    m_sortGroup->addButton(ui->sortBySemesterButton, 0);
    m_sortGroup->addButton(ui->sortBySpecialtyButton, 1);
    m_sortGroup->addButton(ui->sortByGroupButton, 2);
    m_sortGroup->addButton(ui->sortByDisciplineButton, 3);

    ui->addButton->setIcon(buttonIcon(u"list-add"_qs, u":/curriculum/images/add.svg"_qs));
    ui->applyButton->setIcon(buttonIcon(u"document-save"_qs, u":/curriculum/images/apply.svg"_qs));
    ui->deleteButton->setIcon(buttonIcon(u"edit-delete"_qs, u":/curriculum/images/delete.svg"_qs));
    ui->closeButton->setIcon(buttonIcon(u"window-close"_qs, u":/curriculum/images/close.svg"_qs));

    DatasetGrid *grid = ui->curriculumGrid;
    grid->addColumn(u"Semestr"_qs, 55, Qt::AlignRight);
    grid->addColumn(u"Spec"_qs, 145);
    grid->addColumn(u"Grupa"_qs, 75);
    grid->addColumn(u"Discip"_qs, 110);
    grid->addColumn(u"Prepod"_qs, 180);
    grid->addColumn(u"Lekcii"_qs, 50, Qt::AlignRight);
    grid->addColumn(u"Praktika"_qs, 60, Qt::AlignRight);
    grid->addColumn(u"Lab_rab"_qs, 70, Qt::AlignRight);
    grid->addColumn(u"Samost_rab"_qs, 90, Qt::AlignRight);
    grid->addColumn(u"Forma_kontr"_qs, 100);
    grid->addColumn(u"Kurs_rab"_qs, 98);
    grid->addColumn(u"Forma_obuch"_qs, 100);
    for (const FurtherColumn &column : FurtherColumns) {
        const QString field = QString::fromUtf16(column.field);
        grid->addColumn(field, 50, column.alignment,
                        DatasetSheet::fieldTitle(*m_module.curriculum.dataset, field));
    }
    markHandCorrections();

    QStringList summed;
    for (const char16_t *name : SummedColumns)
        summed.append(QString::fromUtf16(name));
    m_gridArea->columnsAdded(summed);
    // Tab goes through the filter before the grid it filters.
    QWidget *previous = ui->closeButton;
    for (QWidget *editor : m_gridArea->filterBar()->editors())
        setTabOrder(std::exchange(previous, editor), editor);
    setTabOrder(previous, grid);

    bindData();
    // The cells of the editors' fields are edited with those editors' kinds; the derived ones
    // are read-only.
    auto *cells = new FieldEditorDelegate(grid, [this] { saveChanges(); });
    const std::pair<const char16_t *, QWidget *> cellEditors[]
            = {{u"Semestr", ui->semesterChooser},
               {u"Spec", ui->specialtyChooser},
               {u"Grupa", ui->groupChooser},
               {u"Discip", ui->disciplineChooser},
               {u"Prepod", ui->teacherChooser},
               {u"Lekcii", ui->lecturesEdit},
               {u"Praktika", ui->practicalsEdit},
               {u"Lab_rab", ui->labsEdit},
               {u"Samost_rab", ui->independentWorkEdit},
               {u"Forma_kontr", ui->assessmentFormChooser},
               {u"Kurs_rab", ui->courseworkCheckBox},
               {u"Forma_obuch", ui->studyFormChooser}};
    for (const auto &[name, editor] : cellEditors)
        cells->setEditorOf(QString::fromUtf16(name), editor);
    grid->setCellEditing(cells);
    const CurriculumTable &plan = m_module.curriculum;
    setEditedDatasets({plan.dataset});
    setApplyButton(ui->applyButton);
    // In the order of the editor row. The teacher may stay empty: such a row is load still to be
    // given out (an imported plan's rows start so).
    requireFields(plan.dataset,
                  {required(plan.semester, ui->semesterChooser),
                   required(plan.specialtyId, ui->specialtyChooser),
                   required(plan.groupId, ui->groupChooser),
                   required(plan.disciplineId, ui->disciplineChooser),
                   required(plan.lectures, ui->lecturesEdit),
                   required(plan.practicals, ui->practicalsEdit), required(plan.labs, ui->labsEdit),
                   required(plan.independentWork, ui->independentWorkEdit),
                   required(plan.assessmentForm, ui->assessmentFormChooser),
                   required(plan.hasCoursework, ui->courseworkCheckBox),
                   required(plan.studyForm, ui->studyFormChooser)});
    // ... and then that the row does not take an assessment another share takes.
    const Dataset::RowCheck requiredFields = plan.dataset->rowCheck();
    // The check outlives the window with the dataset: it holds the module, not the window.
    plan.dataset->setRowCheck([requiredFields, module = &m_module] {
        const QString empty = requiredFields();
        return empty.isEmpty() ? module->secondAssessmentRefusal() : empty;
    });
    // An exported list names its year, the sheet and the file proposed: "Учебный план —
    // 2026-2027" (file and sheet names take no slash).
    addListKeys(ui->curriculumGrid, ui->addButton, ui->deleteButton, [this] {
        QString year = m_module.yearName();
        return year.isEmpty() ? windowTitle()
                              : windowTitle() + u" — "_qs + year.replace(u'/', u'-');
    });
    m_rowActions = new CurriculumRowActions(m_module, *this,
                                            {ui->curriculumGrid, ui->semesterChooser,
                                             ui->assessmentFormChooser, ui->studyFormChooser,
                                             ui->horizontalLayout_6, ui->deleteButton});
    // The choosers' lists before the rows that look into them.
    setRereadDatasets({m_module.specialties.dataset, m_module.groups.dataset,
                       m_module.disciplines.dataset, m_module.teacherChoices.dataset,
                       m_module.curriculum.dataset});

    connectHandler(m_sortGroup, &QButtonGroup::idClicked, this,
                   &CurriculumWindow::sortBySelectedField);
    connectHandler(ui->addButton, &QPushButton::clicked, this, &CurriculumWindow::addRow);
    connectHandler(ui->applyButton, &QPushButton::clicked, this, &CurriculumWindow::applyChanges);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &CurriculumWindow::closeWindow);
    connectHandler(ui->deleteButton, &QPushButton::clicked, this, &CurriculumWindow::deleteRow);

    m_yearChooser = new YearChooser(ui->yearChooser, m_module, this);
    m_normsDialog = new LoadNormsDialog(m_module, this);
    connectHandler(ui->copyYearButton, &QPushButton::clicked, this,
                   &CurriculumWindow::copyPlanToNextYear);
    connectHandler(ui->normsButton, &QPushButton::clicked, this, &CurriculumWindow::editNorms);
    connectHandler(ui->streamButton, &QPushButton::clicked, this, &CurriculumWindow::editStream);
    // Splitting a row and importing a plan are actions on rows: in the menu of "Правка" and in
    // the grid's context menu, so that the row of buttons keeps the window's width.
    QMenu *editMenu = m_rowActions->editMenu();
    editMenu->addSeparator();
    for (const auto &[name, text, tip, handler] :
         {std::tuple{u"splitAction"_qs, u"Разделить…"_qs,
                     u"Передать часть строки другому преподавателю"_qs,
                     &CurriculumWindow::splitRow},
          std::tuple{u"importPlanAction"_qs, u"Импорт учебного плана…"_qs,
                     u"Импорт учебного плана из файла .plx"_qs, &CurriculumWindow::importPlan}}) {
        auto *action = new QAction(text, grid);
        action->setObjectName(name);
        action->setToolTip(tip);
        connectHandler(action, &QAction::triggered, this, handler);
        editMenu->addAction(action);
        grid->addAction(action);
    }
    // The stream's label follows the current row and its derived values.
    DataSource *source = m_module.curriculum.source;
    for (auto signal : {&DataSource::activeChanged, &DataSource::dataSetChanged,
                        &DataSource::scrolled, &DataSource::stateChanged})
        connect(source, signal, this, &CurriculumWindow::showStream);
    connect(source, &DataSource::recordChanged, this, &CurriculumWindow::showStream);
    showStream();
    // The shares follow the current row and the rows held (after a post, a reopen, a sort).
    for (auto signal : {&DataSource::activeChanged, &DataSource::dataSetChanged,
                        &DataSource::scrolled, &DataSource::stateChanged})
        connect(source, signal, this, [this] { runGuarded(this, [this] { showShares(); }); });
    showShares();
    // Another year's rows are read anew: they keep the order the selector shows.
    connect(&m_module, &DataModule::yearChanged, this,
            [this] { runGuarded(this, [this] { sortBySelectedField(); }); });

    // Ctrl+F goes to the search box; Enter there posts nothing.
    setSearchBox(m_gridArea->filterBar()->searchBox());
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete Ui
// class, which the header only declares.
CurriculumWindow::~CurriculumWindow() = default;

void CurriculumWindow::markHandCorrections()
{
    const CurriculumTable &plan = m_module.curriculum;
    // A correction in force is a number of hours; the credit's is the graded one's for a graded
    // credit, else the plain one's.
    const auto byHand = [&plan](const Field *correction, int onlyGraded) {
        return [&plan, correction, onlyGraded](int row) {
            const QString text = plan.dataset->valueAt(row, correction).toString();
            if (text.trimmed().isEmpty() || !Norms::parseHours(text))
                return QString();
            if (onlyGraded >= 0) {
                const bool graded = plan.dataset->valueAt(row, plan.assessmentForm).toString()
                        == QStringView(AssessmentForms::GradedTest);
                if (graded != bool(onlyGraded))
                    return QString();
            }
            return u"задано вручную"_qs;
        };
    };
    DatasetGrid *grid = ui->curriculumGrid;
    grid->markCells(plan.consultations->fieldName(), byHand(plan.consultationsByHand, -1));
    grid->markCells(plan.examinations->fieldName(), byHand(plan.examinationsByHand, -1));
    grid->markCells(plan.creditTests->fieldName(), byHand(plan.creditByHand, 0));
    grid->markCells(plan.gradedCredit->fieldName(), byHand(plan.creditByHand, 1));
}

void CurriculumWindow::addOtherLoad()
{
    // Laid out in the window's font, the grid gives up the height the panel and the note take,
    // so that the window keeps the size it was designed at.
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    layout()->activate();
    const int before = minimumSizeHint().height();

    m_otherLoad = new OtherLoadPanel(m_module.curriculum, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->horizontalLayout_2) + 1,
                                     m_otherLoad);
    auto *labsNote = new QLabel(u"всего"_qs, this);
    labsNote->setObjectName(u"labsNote"_qs);
    labsNote->setToolTip(u"Лабораторные часы — всего по строке, не на одну подгруппу"_qs);
    labsNote->setAccessibleName(labsNote->toolTip());
    ui->verticalLayout_8->addWidget(labsNote);
    // The editors of the row stay on their line, the note hanging under its editor.
    for (int i = 0; i < ui->horizontalLayout_2->count(); ++i) {
        if (QLayout *column = ui->horizontalLayout_2->itemAt(i)->layout())
            ui->horizontalLayout_2->setAlignment(column, Qt::AlignTop);
    }
    // The panel's controls come after the editor row's in the tab order.
    QWidget *previous = ui->studyFormChooser;
    for (QWidget *control : m_otherLoad->tabOrder()) {
        setTabOrder(previous, control);
        previous = control;
    }

    // As wide as the editor row, where the grid's width makes the window grow.
    m_otherLoad->setFixedWidth(ui->curriculumGrid->minimumWidth());
    layout()->activate();
    DatasetGrid *grid = ui->curriculumGrid;
    grid->setMinimumHeight(grid->minimumHeight() - (minimumSizeHint().height() - before));
}

void CurriculumWindow::bindData()
{
    DataModule *dm = &m_module;
    DataSource *source = dm->curriculum.source;

    // List sources first, so that binding a chooser moves its list to the current row at once;
    // the specialty chooser before the group chooser, so that Grups is restricted to the row's
    // specialty before the group is looked for in it.
    ui->specialtyChooser->setListSource(dm->specialties.source);
    ui->groupChooser->setListSource(dm->groups.source);
    ui->disciplineChooser->setListSource(dm->disciplines.source);
    ui->teacherChooser->setListSource(dm->teacherChoices.source);

    ui->semesterChooser->setDataSource(source);
    ui->specialtyChooser->setDataSource(source);
    ui->groupChooser->setDataSource(source);
    ui->disciplineChooser->setDataSource(source);
    ui->teacherChooser->setDataSource(source);
    ui->lecturesEdit->setDataSource(source);
    ui->practicalsEdit->setDataSource(source);
    ui->labsEdit->setDataSource(source);
    ui->independentWorkEdit->setDataSource(source);
    ui->assessmentFormChooser->setDataSource(source);
    ui->courseworkCheckBox->setDataSource(source);
    ui->studyFormChooser->setDataSource(source);
    m_otherLoad->setDataSource(source);
    ui->curriculumGrid->setDataSource(source);
}

void CurriculumWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_rowActions->windowShown();
        runGuarded(this, [this] {
            resetSortToSemester();
            m_gridArea->windowShown();
        });
    }
}

void CurriculumWindow::resetSortToSemester()
{
    // Checking the item does not run sortBySelectedField (only a user's click does).
    ui->sortBySemesterButton->setChecked(true);
    m_module.curriculum.dataset->setSort(u"Semestr ASC"_qs);
    m_gridArea->showSort(u"Semestr"_qs, false);
}

void CurriculumWindow::aboutToClose()
{
    m_module.curriculum.dataset->cancel();
    m_gridArea->windowClosing();
}

void CurriculumWindow::sortBySelectedField()
{
    const int index = m_sortGroup->checkedId();
    if (index < 0 || index >= int(std::size(SortOrders)))
        return;
    m_module.curriculum.dataset->setSort(QString::fromUtf16(SortOrders[index]));
    m_gridArea->showSort(QString::fromUtf16(SortColumns[index]), false);
}

void CurriculumWindow::addRow()
{
    const CurriculumTable &plan = m_module.curriculum;
    Dataset *dataset = plan.dataset;
    // What the current row holds, before the settle of a pending row: a new row starts with it,
    // unmodified, so that leaving it untouched drops it as before.
    const QList<Field *> carried
            = {plan.semester, plan.specialtyId, plan.groupId, plan.assessmentForm, plan.studyForm};
    QList<QVariant> values;
    const bool fromRow = dataset->isActive() && !dataset->isEmpty();
    for (Field *field : carried)
        values.append(fromRow ? field->value() : QVariant());
    for (qsizetype i = 0; i < carried.size(); ++i)
        dataset->setInsertValue(carried.at(i), values.at(i));
    struct DropInsertValues
    {
        Dataset *dataset;
        const QList<Field *> &fields;
        ~DropInsertValues()
        {
            for (Field *field : fields)
                dataset->setInsertValue(field, QVariant());
        }
    } drop{dataset, carried};
    dataset->append();
    // The first editor, in the editor row's order, that the new row leaves empty.
    const std::pair<const Field *, QWidget *> editors[]
            = {{plan.semester, ui->semesterChooser},
               {plan.specialtyId, ui->specialtyChooser},
               {plan.groupId, ui->groupChooser},
               {plan.disciplineId, ui->disciplineChooser},
               {plan.teacherId, ui->teacherChooser},
               {plan.lectures, ui->lecturesEdit},
               {plan.practicals, ui->practicalsEdit},
               {plan.labs, ui->labsEdit},
               {plan.independentWork, ui->independentWorkEdit},
               {plan.assessmentForm, ui->assessmentFormChooser},
               {plan.studyForm, ui->studyFormChooser}};
    for (const auto &[field, editor] : editors) {
        if (field->isNull()) {
            editor->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void CurriculumWindow::applyChanges()
{
    saveChanges();
}

bool CurriculumWindow::saveChanges()
{
    QList<FieldEdit *> editors{ui->lecturesEdit, ui->practicalsEdit, ui->labsEdit,
                               ui->independentWorkEdit};
    editors += m_otherLoad->editors();
    return applyRow(m_module.curriculum.dataset, editors);
}

void CurriculumWindow::closeWindow()
{
    close();
}

// A row is named by what tells it from the others: its semester, group, discipline and teacher.
void CurriculumWindow::deleteRow()
{
    if (m_rowActions->deleteSelectedRows())
        return;
    const CurriculumTable &plan = m_module.curriculum;
    confirmDelete(
            plan.dataset, u"Удалить строку учебного плана «%1»?"_qs,
            u"Удалить пустую строку учебного плана?"_qs, [&plan] {
                QStringList parts;
                if (!plan.semester->isNull())
                    parts.append(u"семестр "_qs + plan.semester->asString());
                for (const Field *name : {plan.groupName, plan.disciplineName, plan.teacherName}) {
                    const QString text = name->asString().trimmed();
                    if (!text.isEmpty())
                        parts.append(text);
                }
                return parts.join(u", "_qs);
            });
}

void CurriculumWindow::copyPlanToNextYear()
{
    Dataset *plan = m_module.curriculum.dataset;
    plan->checkBrowseMode();
    const QString from = m_module.yearName();
    const QString to = AcademicYears::next(from);
    if (to.isEmpty()) {
        Messages::warning(this, u"Не выбран учебный год, план которого нужно скопировать."_qs);
        return;
    }
    const qint64 rows = AcademicYears::rowCount(m_module.connection->database(),
                                                m_module.year().toLongLong());
    if (rows == 0) {
        Messages::warning(
                this,
                u"В учебном году %1 нет строк учебного плана: копировать нечего."_qs.arg(from));
        return;
    }
    // The offer to move the rows on into the next year asks the question as well.
    NextYearCopyDialog offer(m_module.connection->database(),
                             {m_module.year().toLongLong(), from, {}}, to, rows, this);
    if (offer.exec() != QDialog::Accepted)
        return;
    AcademicYears::CopyOptions options = offer.options();
    bool &add = options.addToRows;
    if (const std::optional<AcademicYear> target
        = AcademicYears::find(m_module.connection->database(), to)) {
        const qint64 there = AcademicYears::rowCount(m_module.connection->database(), target->id);
        if (there > 0) {
            if (!Messages::confirm(this,
                                   u"В учебном году %1 уже есть строки учебного плана "
                                   "(%2). Добавить к ним строки %3?"_qs.arg(to)
                                           .arg(there)
                                           .arg(from)))
                return;
            add = true;
        }
    }
    const AcademicYears::CopyResult result = m_module.copyYear(from, to, options);
    m_module.setYear(QVariant(result.to.id));
    Messages::information(this,
                          AcademicYears::describe(result)
                                  + u"Показан учебный план %1 учебного года."_qs.arg(to));
}

void CurriculumWindow::editNorms()
{
    // A pending row is dealt with before the dialog opens, so that the norms are not worked on
    // over a half-edited plan. The dialog is created once with the window and reused, and exec()
    // blocks this window until it is closed.
    m_module.curriculum.dataset->checkBrowseMode();
    m_normsDialog->exec();
}

void CurriculumWindow::showStream()
{
    const CurriculumTable &plan = m_module.curriculum;
    const bool stream = plan.dataset->isActive() && !plan.dataset->isEmpty()
            && plan.groupCount->asInteger() > 1;
    const QString text = stream ? u"Поток: "_qs + plan.streamGroups->asString() : QString();
    ui->streamLabel->setText(text);
    ui->streamLabel->setToolTip(text);
}

void CurriculumWindow::showShares()
{
    const OtherLoadPanel::SharesText text
            = OtherLoadPanel::describeShares(OtherLoadPanel::sharesHeld(m_module.curriculum));
    m_otherLoad->setSharesText(text.line, text.details);
}

void CurriculumWindow::editStream()
{
    const CurriculumTable &plan = m_module.curriculum;
    Dataset *dataset = plan.dataset;
    if (!dataset->isActive() || dataset->isEmpty()) {
        Messages::warning(this,
                          u"Нет строки учебного плана, группы потока которой нужно выбрать."_qs);
        return;
    }
    // A pending row without its group is posted first: the check names what is missing.
    if (dataset->isEditing() && plan.groupId->isNull() && !saveChanges())
        return;
    const qint64 planId = plan.id->isNull() ? 0 : plan.id->asInteger();
    StreamDialog dialog(m_module.streamChoices(planId, plan.groupId->asInteger(),
                                               plan.specialtyId->asInteger()),
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The stream is that of a stored row: a pending one is posted as «Применить» posts it.
    if (dataset->isEditing() && !saveChanges())
        return;
    m_rowActions->changes().setStream(plan.id->asInteger(), plan.groupId->asInteger(),
                                      dialog.otherGroups());
    showStream();
    showShares();
}

void CurriculumWindow::importPlan()
{
    m_module.curriculum.dataset->checkBrowseMode();
    PlanImportDialog dialog(m_module, this);
    dialog.exec();
}

void CurriculumWindow::splitRow()
{
    const CurriculumTable &plan = m_module.curriculum;
    Dataset *dataset = plan.dataset;
    if (!dataset->isActive() || dataset->isEmpty()) {
        Messages::warning(this, u"Нет строки учебного плана, часть которой нужно передать."_qs);
        return;
    }
    // The row split is the stored one: a pending row is posted as «Применить» posts it.
    if (dataset->isEditing() && !saveChanges())
        return;
    Database &db = m_module.connection->database();
    const qint64 planId = plan.id->asInteger();
    const LoadSplit::RowLoad row = LoadSplit::read(db, planId);
    QList<PlanQueries::Named> teachers = PlanQueries::teachersByName(db);
    teachers.removeIf([&row](const PlanQueries::Named &teacher) {
        return row.teacher.isValid() && teacher.id == row.teacher.toLongLong();
    });
    SplitRowDialog dialog(row, teachers, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_module.connection->checkMayWrite(u"Uch_plan"_qs);
        LoadSplit::apply(db, planId, dialog.teacher(), dialog.share());
    } catch (const DataError &error) {
        Messages::warning(this, u"Строка не разделена: "_qs + error.message());
        return;
    }
    m_module.rereadAfterWrite({u"Uch_plan"_qs, u"Uch_plan_grups"_qs});
}
