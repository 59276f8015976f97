/*
 * Edits departments with a name editor, a faculty chooser and a grid, all bound to KafedriSource
 * and so to the same current row. Adding appends a row, applying checks both inputs before
 * posting, and closing cancels whatever was not posted.
 */
#include "editors/Kafedri.h"
#include "ui_Kafedri.h"

#include "common/Guard.h"
#include "data/DataModule.h"

TfrmKafedri *frmKafedri = nullptr;

TfrmKafedri::TfrmKafedri(QWidget *parent) : FormDialog(parent), ui(new Ui::TfrmKafedri)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmKafedri"));
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(DataModule1->KafedriSource);
    // The chooser needs two sources: this one lists the faculties on offer, the next is the
    // department row that takes the choice.
    ui->DBLookupComboBox1->setListSource(DataModule1->FakultetsSource);
    ui->DBLookupComboBox1->setDataSource(DataModule1->KafedriSource);
    ui->DBAdvGrid1->setDataSource(DataModule1->KafedriSource);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Name_kafedri"), 135);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Fakultet"), 110);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &TfrmKafedri::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &TfrmKafedri::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &TfrmKafedri::btnDelClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &TfrmKafedri::btnCloseClick);
}

TfrmKafedri::~TfrmKafedri()
{
    if (frmKafedri == this)
        frmKafedri = nullptr;
}

void TfrmKafedri::btnAddClick()
{
    DataModule1->Kafedri->append();
}

void TfrmKafedri::PngBitBtn1Click()
{
    if (!ui->DBEdit1->isFilled() || !ui->DBLookupComboBox1->isChosen()) {
        warnNotFilled();
        return;
    }
    // Only the name is typed text that must first be written to its field; the row is posted only
    // if it then counts as modified.
    postIfModified(DataModule1->Kafedri, {ui->DBEdit1});
}

void TfrmKafedri::btnDelClick()
{
    confirmDelete(DataModule1->Kafedri);
}

void TfrmKafedri::btnCloseClick()
{
    close();
}

void TfrmKafedri::FormClose()
{
    DataModule1->Kafedri->cancel();
}
