#include "editors/DepartmentsWindow.h"
#include "ui_DepartmentsWindow.h"

#include "common/Guard.h"
#include "data/DataModule.h"

DepartmentsWindow::DepartmentsWindow(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::DepartmentsWindow), m_module(module)
{
    ui->setupUi(this);
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataSource(m_module.departments.source);
    ui->DBLookupComboBox1->setListSource(m_module.faculties.source);
    ui->DBLookupComboBox1->setDataSource(m_module.departments.source);
    ui->DBAdvGrid1->setDataSource(m_module.departments.source);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Name_kafedri"), 135);
    ui->DBAdvGrid1->addColumn(QStringLiteral("Fakultet"), 110);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &DepartmentsWindow::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this,
                   &DepartmentsWindow::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &DepartmentsWindow::btnDelClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &DepartmentsWindow::btnCloseClick);
}

DepartmentsWindow::~DepartmentsWindow() = default;

void DepartmentsWindow::btnAddClick()
{
    m_module.departments.dataset->append();
}

void DepartmentsWindow::PngBitBtn1Click()
{
    if (!ui->DBEdit1->isFilled() || !ui->DBLookupComboBox1->isChosen()) {
        warnNotFilled();
        return;
    }
    postIfModified(m_module.departments.dataset, {ui->DBEdit1});
}

void DepartmentsWindow::btnDelClick()
{
    confirmDelete(m_module.departments.dataset);
}

void DepartmentsWindow::btnCloseClick()
{
    close();
}

void DepartmentsWindow::aboutToClose()
{
    m_module.departments.dataset->cancel();
}
