/*
 * Enters groups one after another into the pending row of Grups, which the caller appends before
 * opening the dialog. Adding checks both editors, commits their text, posts the row and appends
 * the next. Closing cancels the row still pending.
 */
#include "editors/Grups.h"
#include "ui_Grups.h"

#include "common/Guard.h"
#include "data/DataModule.h"

TfrmAddGrups *frmAddGrups = nullptr;

TfrmAddGrups::TfrmAddGrups(QWidget *parent) : FormDialog(parent), ui(new Ui::TfrmAddGrups)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAddGrups"));
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(DataModule1->GrupsSource);
    ui->DBEdit2->setDataSource(DataModule1->GrupsSource);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &TfrmAddGrups::btnAddClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &TfrmAddGrups::btnCloseClick);
}

TfrmAddGrups::~TfrmAddGrups()
{
    if (frmAddGrups == this)
        frmAddGrups = nullptr;
}

void TfrmAddGrups::btnAddClick()
{
    if (!ui->DBEdit1->isFilled() || !ui->DBEdit2->isFilled()) {
        warnNotFilled();
        return;
    }
    // A filled editor can still refuse its text; stopping here leaves the row pending and
    // unposted.
    if (!commitEditors({ui->DBEdit1, ui->DBEdit2}))
        return;
    // Posted whether or not modified; a refused group stays on screen (post throws first).
    DataModule1->Grups->post();
    DataModule1->Grups->append();
}

void TfrmAddGrups::btnCloseClick()
{
    close();
}

void TfrmAddGrups::FormClose()
{
    DataModule1->Grups->cancel();
}
