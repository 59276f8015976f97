/*
 * Edits specialties and, beside them, the groups of the current one. The inputs and the first grid
 * share SpecialsSource, while the second grid shows Grups, the detail of the current specialty.
 * Both applying and adding a group go through applySpecial, so a group is appended only once the
 * specialty has passed its check and been saved. Closing cancels the pending specialty.
 */
#include "editors/Specials.h"
#include "ui_Specials.h"

#include "common/Guard.h"
#include "data/DataModule.h"
#include "editors/Grups.h"

TfrmSpecials *frmSpecials = nullptr;

TfrmSpecials::TfrmSpecials(QWidget *parent) : FormDialog(parent), ui(new Ui::TfrmSpecials)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSpecials"));
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(DataModule1->SpecialsSource);
    ui->DBEdit2->setDataSource(DataModule1->SpecialsSource);
    // Departments fill the drop-down list; the choice itself goes to the specialty row bound on
    // the next line.
    ui->DBLookupComboBox1->setListSource(DataModule1->KafedriSource);
    ui->DBLookupComboBox1->setDataSource(DataModule1->SpecialsSource);
    ui->DBAdvGrid1->setDataSource(DataModule1->SpecialsSource);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Shifr_spec"), 60);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Name_spec"), 160);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Kafedra"), 105);
    ui->DBAdvGrid2->setDataSource(DataModule1->GrupsSource);
    ui->DBAdvGrid2->addColumn(QStringLiteral("Name_grupi"), 80);
    ui->DBAdvGrid2->addColumn(QStringLiteral("Kolvo_studs"), 75, Qt::AlignRight);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &TfrmSpecials::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &TfrmSpecials::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &TfrmSpecials::btnDelClick);
    connectHandler(ui->btnAddGrup, &QPushButton::clicked, this, &TfrmSpecials::btnAddGrupClick);
    connectHandler(ui->btnDelGrup, &QPushButton::clicked, this, &TfrmSpecials::btnDelGrupClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &TfrmSpecials::btnCloseClick);
}

TfrmSpecials::~TfrmSpecials()
{
    if (frmSpecials == this)
        frmSpecials = nullptr;
}

bool TfrmSpecials::applySpecial()
{
    // All three inputs are checked before anything is written, so a failed check leaves the typed
    // text in the editors and the dataset unposted.
    if (!ui->DBEdit1->isFilled() || !ui->DBEdit2->isFilled()
        || !ui->DBLookupComboBox1->isChosen()) {
        warnNotFilled();
        return false;
    }
    return postIfModified(DataModule1->Specials, {ui->DBEdit1, ui->DBEdit2});
}

void TfrmSpecials::btnAddClick()
{
    DataModule1->Specials->append();
}

void TfrmSpecials::PngBitBtn1Click()
{
    // The result is ignored because nothing follows here; btnAddGrupClick is the caller that
    // depends on it.
    applySpecial();
}

void TfrmSpecials::btnDelClick()
{
    confirmDelete(DataModule1->Specials);
}

void TfrmSpecials::btnAddGrupClick()
{
    if (!applySpecial())
        return;
    // The new group takes the saved specialty's key from the detail link.
    DataModule1->Grups->append();
    // The dialog edits the row appended just above and appends only the later ones itself, so that
    // append has to come first. frmAddGrups must already point to a dialog.
    frmAddGrups->exec();
}

void TfrmSpecials::btnDelGrupClick()
{
    confirmDelete(DataModule1->Grups);
}

void TfrmSpecials::btnCloseClick()
{
    close();
}

void TfrmSpecials::FormClose()
{
    DataModule1->Specials->cancel();
}
