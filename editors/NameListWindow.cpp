#include "editors/NameListWindow.h"
#include "ui_NameListWindow.h"

#include "common/Guard.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

namespace {

constexpr int NameColumnWidth = 195;

} // namespace

NameListWindow::NameListWindow(const NameListShape &shape, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::NameListWindow), m_dataset(shape.source->dataset())
{
    ui->setupUi(this);
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);
    resize(shape.clientSize);
    ui->Label1->setText(shape.label);
    QRect grid = ui->DBAdvGrid1->geometry();
    grid.setHeight(shape.gridHeight);
    ui->DBAdvGrid1->setGeometry(grid);
    ui->btnClose->move(ui->btnClose->x(), shape.closeTop);
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataField(shape.fieldName);
    ui->DBEdit1->setDataSource(shape.source);
    ui->DBAdvGrid1->setDataSource(shape.source);
    ui->DBAdvGrid1->addColumn(shape.fieldName, NameColumnWidth);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &NameListWindow::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &NameListWindow::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &NameListWindow::btnDelClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &NameListWindow::btnCloseClick);
}

NameListWindow::~NameListWindow() = default;

void NameListWindow::btnAddClick()
{
    m_dataset->append();
}

void NameListWindow::PngBitBtn1Click()
{
    postIfModified(m_dataset, {ui->DBEdit1});
}

void NameListWindow::btnDelClick()
{
    confirmDelete(m_dataset);
}

void NameListWindow::btnCloseClick()
{
    close();
}

void NameListWindow::aboutToClose()
{
    m_dataset->cancel();
}
