#include "editors/SpecialtiesWindow.h"
#include "ui_SpecialtiesWindow.h"

#include "common/Guard.h"
#include "data/DataModule.h"
#include "editors/AddGroupsDialog.h"

SpecialtiesWindow::SpecialtiesWindow(DataModule &module, AddGroupsDialog &addGroupsDialog,
                                     QWidget *parent)
    : EditingWindow(parent), ui(new Ui::SpecialtiesWindow), m_module(module),
      m_addGroupsDialog(addGroupsDialog)
{
    ui->setupUi(this);
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(m_module.specialties.source);
    ui->DBEdit2->setDataSource(m_module.specialties.source);
    ui->DBLookupComboBox1->setListSource(m_module.departments.source);
    ui->DBLookupComboBox1->setDataSource(m_module.specialties.source);
    ui->DBAdvGrid1->setDataSource(m_module.specialties.source);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Shifr_spec"), 60);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Name_spec"), 160);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Kafedra"), 105);
    ui->DBAdvGrid2->setDataSource(m_module.groups.source);
    ui->DBAdvGrid2->addColumn(QStringLiteral("Name_grupi"), 80);
    ui->DBAdvGrid2->addColumn(QStringLiteral("Kolvo_studs"), 75, Qt::AlignRight);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &SpecialtiesWindow::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this,
                   &SpecialtiesWindow::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &SpecialtiesWindow::btnDelClick);
    connectHandler(ui->btnAddGrup, &QPushButton::clicked, this,
                   &SpecialtiesWindow::btnAddGrupClick);
    connectHandler(ui->btnDelGrup, &QPushButton::clicked, this,
                   &SpecialtiesWindow::btnDelGrupClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &SpecialtiesWindow::btnCloseClick);
}

SpecialtiesWindow::~SpecialtiesWindow() = default;

bool SpecialtiesWindow::applySpecial()
{
    if (!ui->DBEdit1->isFilled() || !ui->DBEdit2->isFilled()
        || !ui->DBLookupComboBox1->isChosen()) {
        warnNotFilled();
        return false;
    }
    return postIfModified(m_module.specialties.dataset, {ui->DBEdit1, ui->DBEdit2});
}

void SpecialtiesWindow::btnAddClick()
{
    m_module.specialties.dataset->append();
}

void SpecialtiesWindow::PngBitBtn1Click()
{
    applySpecial();
}

void SpecialtiesWindow::btnDelClick()
{
    confirmDelete(m_module.specialties.dataset);
}

void SpecialtiesWindow::btnAddGrupClick()
{
    if (!applySpecial())
        return;
    // The new group takes the saved specialty's key from the detail link.
    m_module.groups.dataset->append();
    m_addGroupsDialog.exec();
}

void SpecialtiesWindow::btnDelGrupClick()
{
    confirmDelete(m_module.groups.dataset);
}

void SpecialtiesWindow::btnCloseClick()
{
    close();
}

void SpecialtiesWindow::aboutToClose()
{
    m_module.specialties.dataset->cancel();
}
