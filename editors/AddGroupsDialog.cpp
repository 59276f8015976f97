#include "editors/AddGroupsDialog.h"
#include "ui_AddGroupsDialog.h"

#include "common/Guard.h"
#include "data/DataModule.h"

AddGroupsDialog::AddGroupsDialog(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::AddGroupsDialog), m_module(module)
{
    ui->setupUi(this);
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(m_module.groups.source);
    ui->DBEdit2->setDataSource(m_module.groups.source);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &AddGroupsDialog::btnAddClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &AddGroupsDialog::btnCloseClick);
}

AddGroupsDialog::~AddGroupsDialog() = default;

void AddGroupsDialog::btnAddClick()
{
    if (!ui->DBEdit1->isFilled() || !ui->DBEdit2->isFilled()) {
        warnNotFilled();
        return;
    }
    if (!commitEditors({ui->DBEdit1, ui->DBEdit2}))
        return;
    // Posted whether or not modified; a refused group stays on screen (post throws first).
    m_module.groups.dataset->post();
    m_module.groups.dataset->append();
}

void AddGroupsDialog::btnCloseClick()
{
    close();
}

void AddGroupsDialog::aboutToClose()
{
    m_module.groups.dataset->cancel();
}
