#include "editors/AddGroupsDialog.h"
#include "ui_AddGroupsDialog.h"

#include "controls/Guard.h"
#include "department/DataModule.h"

AddGroupsDialog::AddGroupsDialog(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::AddGroupsDialog), m_module(module)
{
    ui->setupUi(this);
    finishSetup(ui->closeButton);

    ui->nameEdit->setDataSource(m_module.groups.source);
    ui->studentCountEdit->setDataSource(m_module.groups.source);

    connectHandler(ui->addButton, &QPushButton::clicked, this, &AddGroupsDialog::addGroup);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &AddGroupsDialog::closeWindow);
}

AddGroupsDialog::~AddGroupsDialog() = default;

void AddGroupsDialog::addGroup()
{
    if (!ui->nameEdit->isFilled() || !ui->studentCountEdit->isFilled()) {
        warnNotFilled();
        return;
    }
    if (!commitEditors({ui->nameEdit, ui->studentCountEdit}))
        return;
    // Posted whether or not modified; a refused group stays on screen (post throws first).
    m_module.groups.dataset->post();
    m_module.groups.dataset->append();
}

void AddGroupsDialog::closeWindow()
{
    close();
}

void AddGroupsDialog::aboutToClose()
{
    m_module.groups.dataset->cancel();
}
