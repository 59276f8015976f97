/*
 * Edits departments through a grid, a name editor and a faculty chooser, all bound to the module's
 * departments dataset. The buttons append a row there, save it through applyRow(), or delete the
 * selected rows or the current one. Closing cancels what is still pending.
 */
#include "editors/DepartmentsWindow.h"
#include "ui_DepartmentsWindow.h"

#include "controls/Guard.h"
#include "department/DataModule.h"

DepartmentsWindow::DepartmentsWindow(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::DepartmentsWindow), m_module(module)
{
    ui->setupUi(this);
    finishSetup(ui->closeButton);

    ui->nameEdit->setDataSource(m_module.departments.source);
    // The chooser needs two sources: the rows it offers come from the faculties, while the value
    // it edits belongs to the current department.
    ui->facultyChooser->setListSource(m_module.faculties.source);
    ui->facultyChooser->setDataSource(m_module.departments.source);
    ui->departmentsGrid->setDataSource(m_module.departments.source);
    ui->departmentsGrid->addColumn(QStringLiteral("Name_kafedri"), 135);
    ui->departmentsGrid->addColumn(QStringLiteral("Fakultet"), 110);
    addListKeys(ui->departmentsGrid, ui->addButton, ui->deleteButton);
    // Faculties are reread as well because the chooser lists them, but only departments count as
    // edited here.
    setRereadDatasets({m_module.faculties.dataset, m_module.departments.dataset});
    setEditedDatasets({m_module.departments.dataset});
    setApplyButton(ui->applyButton);
    requireFields(m_module.departments.dataset,
                  {required(m_module.departments.name, ui->nameEdit),
                   required(m_module.departments.facultyId, ui->facultyChooser)});

    connectHandler(ui->addButton, &QPushButton::clicked, this, &DepartmentsWindow::addDepartment);
    connectHandler(ui->applyButton, &QPushButton::clicked, this, &DepartmentsWindow::applyChanges);
    connectHandler(ui->deleteButton, &QPushButton::clicked, this,
                   &DepartmentsWindow::deleteDepartment);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &DepartmentsWindow::closeWindow);
}

DepartmentsWindow::~DepartmentsWindow() = default;

void DepartmentsWindow::addDepartment()
{
    m_module.departments.dataset->append();
    ui->nameEdit->setFocus(Qt::OtherFocusReason);
}

void DepartmentsWindow::applyChanges()
{
    saveChanges();
}

bool DepartmentsWindow::saveChanges()
{
    // Only the name editor is handed over to have its typed text committed; the faculty chooser is
    // not in the list.
    return applyRow(m_module.departments.dataset, {ui->nameEdit});
}

void DepartmentsWindow::deleteDepartment()
{
    const DepartmentsTable &departments = m_module.departments;
    // A true result means the selection has been dealt with, so the question about the current row
    // is skipped. The three word forms follow Russian counting: 1 кафедру, 3 кафедры, 5 кафедр.
    // The callback reads each name by row number, not from the current row.
    if (confirmDeleteSelected(ui->departmentsGrid, {u"кафедру", u"кафедры", u"кафедр"},
                              [&departments](int row) {
                                  return departments.dataset->displayTextAt(row, departments.name);
                              }))
        return;
    // Reached when the selection did not settle the matter. The first text takes the department's
    // name in place of %1, the second serves a row that has no name yet.
    confirmDelete(m_module.departments.dataset, QStringLiteral("Удалить кафедру «%1»?"),
                  QStringLiteral("Удалить кафедру без названия?"),
                  [this] { return m_module.departments.name->asString(); });
}

void DepartmentsWindow::closeWindow()
{
    close();
}

void DepartmentsWindow::aboutToClose()
{
    m_module.departments.dataset->cancel();
}
