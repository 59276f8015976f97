/*
 * Enters groups one after another through two editors bound to the module's groups dataset. Adding
 * commits the typed text, checks the row, posts it and appends the next one, so a fresh row is
 * ready when typing resumes. Closing cancels whatever is still pending.
 */
#include "editors/AddGroupsDialog.h"
#include "ui_AddGroupsDialog.h"

#include "common/Messages.h"
#include "controls/Guard.h"
#include "department/DataModule.h"

AddGroupsDialog::AddGroupsDialog(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::AddGroupsDialog), m_module(module)
{
    ui->setupUi(this);
    finishSetup(ui->closeButton);

    ui->nameEdit->setDataSource(m_module.groups.source);
    ui->studentCountEdit->setDataSource(m_module.groups.source);
    setEditedDatasets({m_module.groups.dataset});
    requireFields(m_module.groups.dataset,
                  {required(m_module.groups.name, ui->nameEdit),
                   required(m_module.groups.studentCount, ui->studentCountEdit)});
    setApplyButton(ui->addButton);

    connectHandler(ui->addButton, &QPushButton::clicked, this, &AddGroupsDialog::addGroup);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &AddGroupsDialog::closeWindow);
}

AddGroupsDialog::~AddGroupsDialog() = default;

void AddGroupsDialog::addGroup()
{
    // The typed text has to reach the fields before the row check below reads them; if an editor
    // refuses its text, nothing is checked or posted.
    if (!commitEditors({ui->nameEdit, ui->studentCountEdit}))
        return;
    Dataset *groups = m_module.groups.dataset;
    if (const QString refusal = groups->rowCheckRefusal(); !refusal.isEmpty()) {
        Messages::warning(this, refusal);
        return;
    }
    // Posted whether or not modified; a refused group stays on screen (post throws first).
    groups->post();
    // The name is read before append(), because afterwards the field belongs to the new, still
    // empty row.
    showStatus(QStringLiteral("Группа «%1» добавлена").arg(m_module.groups.name->asString()));
    groups->append();
    ui->nameEdit->setFocus(Qt::OtherFocusReason);
}

void AddGroupsDialog::showEvent(QShowEvent *event)
{
    EditingWindow::showEvent(event);
    ui->nameEdit->setFocus(Qt::OtherFocusReason);
}

bool AddGroupsDialog::saveChanges()
{
    return applyRow(m_module.groups.dataset, {ui->nameEdit, ui->studentCountEdit});
}

void AddGroupsDialog::closeWindow()
{
    close();
}

void AddGroupsDialog::aboutToClose()
{
    // This also drops the blank row that the last successful addGroup() left behind.
    m_module.groups.dataset->cancel();
}
