#include "curriculum/CurriculumWindow.h"
#include "ui_CurriculumWindow.h"

#include "common/Messages.h"
#include "controls/Guard.h"
#include "controls/YearChooser.h"
#include "curriculum/LoadNormsDialog.h"
#include "curriculum/StreamDialog.h"
#include "curriculum/TeacherLoadPanel.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"

#include <QButtonGroup>
#include <QIcon>
#include <QShowEvent>

namespace {

// Sort orders of the selector's items, by item index.
constexpr const char16_t *SortOrders[]
        = {u"Semestr ASC", u"ID_spec ASC", u"ID_grupi ASC", u"ID_discip ASC"};

QIcon buttonIcon(const QString &themeName, const QString &fallback)
{
    return QIcon::fromTheme(themeName, QIcon(fallback));
}

} // namespace

CurriculumWindow::CurriculumWindow(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::CurriculumWindow), m_module(module),
      m_sortGroup(new QButtonGroup(this)), m_yearChooser(nullptr), m_normsDialog(nullptr)
{
    ui->setupUi(this);
    // The row's teacher's year against their rates, under the choosers; its chooser of the row's
    // employment after the teacher's.
    auto *loadPanel = new TeacherLoadPanel(m_module, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->horizontalLayout) + 1,
                                     loadPanel);
    setTabOrder(ui->teacherChooser, loadPanel->employmentChooser);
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

    bindData();
    const CurriculumTable &plan = m_module.curriculum;
    setEditedDatasets({plan.dataset});
    setApplyButton(ui->applyButton);
    // In the order of the editor row.
    requireFields(plan.dataset,
                  {required(plan.semester, ui->semesterChooser),
                   required(plan.specialtyId, ui->specialtyChooser),
                   required(plan.groupId, ui->groupChooser),
                   required(plan.disciplineId, ui->disciplineChooser),
                   required(plan.teacherId, ui->teacherChooser),
                   required(plan.lectures, ui->lecturesEdit),
                   required(plan.practicals, ui->practicalsEdit), required(plan.labs, ui->labsEdit),
                   required(plan.independentWork, ui->independentWorkEdit),
                   required(plan.assessmentForm, ui->assessmentFormChooser),
                   required(plan.hasCoursework, ui->courseworkCheckBox),
                   required(plan.studyForm, ui->studyFormChooser)});
    // An exported list names its year, the sheet and the file proposed: "Учебный план —
    // 2026-2027" (file and sheet names take no slash).
    addListKeys(ui->curriculumGrid, ui->addButton, ui->deleteButton, [this] {
        QString year = m_module.yearName();
        return year.isEmpty() ? windowTitle()
                              : windowTitle() + u" — "_qs + year.replace(u'/', u'-');
    });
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
    // The stream's label follows the current row and its derived values.
    DataSource *source = m_module.curriculum.source;
    for (auto signal : {&DataSource::activeChanged, &DataSource::dataSetChanged,
                        &DataSource::scrolled, &DataSource::stateChanged})
        connect(source, signal, this, &CurriculumWindow::showStream);
    connect(source, &DataSource::recordChanged, this, &CurriculumWindow::showStream);
    showStream();
    // Another year's rows are read anew: they keep the order the selector shows.
    connect(&m_module, &DataModule::yearChanged, this,
            [this] { runGuarded(this, [this] { sortBySelectedField(); }); });
}

CurriculumWindow::~CurriculumWindow() = default;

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
    ui->curriculumGrid->setDataSource(source);
}

void CurriculumWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(this, [this] { resetSortToSemester(); });
}

void CurriculumWindow::resetSortToSemester()
{
    // Checking the item does not run sortBySelectedField (only a user's click does).
    ui->sortBySemesterButton->setChecked(true);
    m_module.curriculum.dataset->setSort(u"Semestr ASC"_qs);
}

void CurriculumWindow::aboutToClose()
{
    m_module.curriculum.dataset->cancel();
}

void CurriculumWindow::sortBySelectedField()
{
    const int index = m_sortGroup->checkedId();
    if (index < 0 || index >= int(std::size(SortOrders)))
        return;
    m_module.curriculum.dataset->setSort(QString::fromUtf16(SortOrders[index]));
}

void CurriculumWindow::addRow()
{
    m_module.curriculum.dataset->append();
}

void CurriculumWindow::applyChanges()
{
    saveChanges();
}

bool CurriculumWindow::saveChanges()
{
    return applyRow(m_module.curriculum.dataset,
                    {ui->lecturesEdit, ui->practicalsEdit, ui->labsEdit, ui->independentWorkEdit});
}

void CurriculumWindow::closeWindow()
{
    close();
}

// A row is named by what tells it from the others: its semester, group, discipline and teacher.
void CurriculumWindow::deleteRow()
{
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
    if (!Messages::confirm(
                this,
                u"Скопировать учебный план %1 (строк: %2) на %3 учебный год?"_qs.arg(from)
                        .arg(rows)
                        .arg(to)))
        return;
    bool add = false;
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
    const AcademicYears::CopyResult result = m_module.copyYear(from, to, add);
    m_module.setYear(QVariant(result.to.id));
    Messages::information(this,
                          AcademicYears::describe(result)
                                  + u"Показан учебный план %1 учебного года."_qs.arg(to));
}

void CurriculumWindow::editNorms()
{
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
    m_module.setStreamGroups(plan.id->asInteger(), plan.groupId->asInteger(), dialog.otherGroups());
    showStream();
}
