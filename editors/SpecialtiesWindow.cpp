/*
 * Ties one window to the module's shared specialties and groups datasets. Editors and grids bound
 * to the same source work on the same current row, so the window keeps no copy of the data. The
 * constructor does the binding and states the required fields; the button handlers then act on the
 * datasets. Saving goes from master to detail, the specialty before its group, and dropping
 * changes goes the other way, because the groups follow whichever specialty is current.
 */
#include "editors/SpecialtiesWindow.h"
#include "ui_SpecialtiesWindow.h"

#include "controls/Guard.h"
#include "department/DataModule.h"
#include "editors/AddGroupsDialog.h"

SpecialtiesWindow::SpecialtiesWindow(DataModule &module, AddGroupsDialog &addGroupsDialog,
                                     QWidget *parent)
    : EditingWindow(parent), ui(new Ui::SpecialtiesWindow), m_module(module),
      m_addGroupsDialog(addGroupsDialog)
{
    // Creates the widgets, so it has to come before every line below that uses ui.
    ui->setupUi(this);
    finishSetup(ui->closeButton);

    ui->codeEdit->setDataSource(m_module.specialties.source);
    ui->nameEdit->setDataSource(m_module.specialties.source);
    ui->departmentChooser->setListSource(m_module.departments.source);
    ui->departmentChooser->setDataSource(m_module.specialties.source);
    ui->specialtiesGrid->setDataSource(m_module.specialties.source);
    ui->specialtiesGrid->addColumn(QStringLiteral("Shifr_spec"), 60);
    ui->specialtiesGrid->addColumn(QStringLiteral("Name_spec"), 160);
    ui->specialtiesGrid->addColumn(QStringLiteral("Kafedra"), 105);
    ui->groupNameEdit->setDataSource(m_module.groups.source);
    ui->studentCountEdit->setDataSource(m_module.groups.source);
    ui->groupsGrid->setDataSource(m_module.groups.source);
    // Titled short, so that both titles show whole in the narrow grid under its heading.
    ui->groupsGrid->addColumn(QStringLiteral("Name_grupi"), 70, Qt::AlignLeft,
                              QStringLiteral("Группа"));
    ui->groupsGrid->addColumn(QStringLiteral("Kolvo_studs"), 85, Qt::AlignRight);
    addListKeys(ui->specialtiesGrid, ui->addButton, ui->deleteButton);
    // The groups are exported under their specialty's code and name.
    addListKeys(ui->groupsGrid, ui->addGroupButton, ui->deleteGroupButton, [this] {
        // The title is put together when the function is called, from the specialty current at
        // that moment. The outer trim handles missing parts: a code "A1" without a name joins to
        // "A1 " and becomes "A1", while two empty parts join to a single space, which trims to
        // nothing and selects the plain title.
        const SpecialtiesTable &specialties = m_module.specialties;
        const QString specialty = QStringList{specialties.code->asString().trimmed(),
                                              specialties.name->asString().trimmed()}
                                          .join(u' ')
                                          .trimmed();
        return specialty.isEmpty() ? QStringLiteral("Группы")
                                   : QStringLiteral("Группы — ") + specialty;
    });
    setRereadDatasets(
            {m_module.departments.dataset, m_module.specialties.dataset, m_module.groups.dataset});
    setEditedDatasets({m_module.specialties.dataset, m_module.groups.dataset});
    setApplyButton(ui->applyButton);
    requireFields(m_module.specialties.dataset,
                  {required(m_module.specialties.code, ui->codeEdit),
                   required(m_module.specialties.name, ui->nameEdit),
                   required(m_module.specialties.departmentId, ui->departmentChooser)});
    // The names the add-groups dialog gives them.
    requireFields(m_module.groups.dataset,
                  {{m_module.groups.name, QStringLiteral("Название группы")},
                   {m_module.groups.studentCount, QStringLiteral("Кол-во студентов")}});

    connectHandler(ui->addButton, &QPushButton::clicked, this, &SpecialtiesWindow::addSpecialty);
    connectHandler(ui->applyButton, &QPushButton::clicked, this, &SpecialtiesWindow::applyChanges);
    connectHandler(ui->deleteButton, &QPushButton::clicked, this,
                   &SpecialtiesWindow::deleteSpecialty);
    connectHandler(ui->addGroupButton, &QPushButton::clicked, this, &SpecialtiesWindow::addGroups);
    connectHandler(ui->deleteGroupButton, &QPushButton::clicked, this,
                   &SpecialtiesWindow::deleteGroup);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &SpecialtiesWindow::closeWindow);
}

// Defined here, where ui_SpecialtiesWindow.h makes Ui::SpecialtiesWindow complete; the unique_ptr
// in the header could not delete the forward-declared type.
SpecialtiesWindow::~SpecialtiesWindow() = default;

bool SpecialtiesWindow::applySpecialty()
{
    // Names the two text editors, whose input can be refused. The department chooser is not among
    // them; its field is covered by requireFields() in the constructor.
    return applyRow(m_module.specialties.dataset, {ui->codeEdit, ui->nameEdit});
}

bool SpecialtiesWindow::saveChanges()
{
    // The && keeps the order and stops at the first failure: when the specialty is refused, the
    // group is not posted and keeps its pending edit.
    return applySpecialty()
            && applyRow(m_module.groups.dataset, {ui->groupNameEdit, ui->studentCountEdit});
}

void SpecialtiesWindow::addSpecialty()
{
    m_module.specialties.dataset->append();
    ui->codeEdit->setFocus(Qt::OtherFocusReason);
}

void SpecialtiesWindow::applyChanges()
{
    // The result is dropped on purpose: nothing follows the save here, and the window stays open
    // whether or not it succeeded.
    saveChanges();
}

// A specialty is named by its code and its name, as the grid shows them.
void SpecialtiesWindow::deleteSpecialty()
{
    const SpecialtiesTable &specialties = m_module.specialties;
    // The three word forms follow Russian counting: 1 or 21 takes the first, 2 to 4 the second, 5
    // to 20 the third. When the call returns true the method ends, so the question about the
    // current row below is not asked as well.
    if (confirmDeleteSelected(
                ui->specialtiesGrid, {u"специальность", u"специальности", u"специальностей"},
                [&specialties](int row) {
                    // Reads the row it is given, not the current one, so each selected specialty
                    // can be named without moving the cursor.
                    return QStringList{
                            specialties.dataset->displayTextAt(row, specialties.code).trimmed(),
                            specialties.dataset->displayTextAt(row, specialties.name).trimmed()}
                            .join(u' ');
                }))
        return;
    confirmDelete(specialties.dataset, QStringLiteral("Удалить специальность «%1»?"),
                  QStringLiteral("Удалить специальность без шифра и названия?"), [&specialties] {
                      return QStringList{specialties.code->asString().trimmed(),
                                         specialties.name->asString().trimmed()}
                              .join(u' ');
                  });
}

void SpecialtiesWindow::addGroups()
{
    // Stops before anything is appended, so a refused specialty leaves no pending group behind and
    // the dialog does not open.
    if (!applySpecialty())
        return;
    // The new group takes the saved specialty's key from the detail link.
    m_module.groups.dataset->append();
    // The appended row is already pending in the shared groups dataset when the dialog opens, so
    // append() has to come first.
    m_addGroupsDialog.exec();
}

void SpecialtiesWindow::deleteGroup()
{
    const GroupsTable &groups = m_module.groups;
    if (confirmDeleteSelected(ui->groupsGrid, {u"группу", u"группы", u"групп"}, [&groups](int row) {
            return groups.dataset->displayTextAt(row, groups.name);
        }))
        return;
    confirmDelete(m_module.groups.dataset, QStringLiteral("Удалить группу «%1»?"),
                  QStringLiteral("Удалить группу без названия?"),
                  [this] { return m_module.groups.name->asString(); });
}

void SpecialtiesWindow::closeWindow()
{
    close();
}

void SpecialtiesWindow::aboutToClose()
{
    // The detail is cancelled before its master: dropping a new specialty changes which one is
    // current, and the groups follow it, so the pending group must be gone by then.
    m_module.groups.dataset->cancel();
    m_module.specialties.dataset->cancel();
}
