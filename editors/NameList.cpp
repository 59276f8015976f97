/*
 * Runs a flat list of names whose texts, sizes, source and field all come from a shape, so one
 * layout can serve several lists. The editor and the grid share the shape's source, and the
 * buttons act on that source's dataset, so all of them work on the same rows. Closing cancels a
 * row that was not posted.
 */
#include "editors/NameList.h"
#include "ui_NameList.h"

#include "common/Guard.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

namespace {

constexpr int NameColumnWidth = 195;

} // namespace

// The dataset is read through shape.source before the body runs, so the source must not be null.
TNameListForm::TNameListForm(const NameListShape &shape, QWidget *parent)
    : FormDialog(parent), ui(new Ui::TNameListForm), m_dataset(shape.source->dataset())
{
    ui->setupUi(this);
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);
    resize(shape.clientSize);
    ui->Label1->setText(shape.label);
    // Only the height comes from the shape; the grid keeps the position and width of the layout.
    QRect grid = ui->DBAdvGrid1->geometry();
    grid.setHeight(shape.gridHeight);
    ui->DBAdvGrid1->setGeometry(grid);
    ui->btnClose->move(ui->btnClose->x(), shape.closeTop);
    finishSetup(ui->btnClose);

    ui->DBEdit1->setDataField(shape.fieldName);
    ui->DBEdit1->setDataSource(shape.source);
    ui->DBAdvGrid1->setDataSource(shape.source);
    ui->DBAdvGrid1->addColumn(shape.fieldName, NameColumnWidth);

    connectHandler(ui->btnAdd, &QPushButton::clicked, this, &TNameListForm::btnAddClick);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &TNameListForm::PngBitBtn1Click);
    connectHandler(ui->btnDel, &QPushButton::clicked, this, &TNameListForm::btnDelClick);
    connectHandler(ui->btnClose, &QPushButton::clicked, this, &TNameListForm::btnCloseClick);
}

TNameListForm::~TNameListForm() = default;

void TNameListForm::btnAddClick()
{
    m_dataset->append();
}

void TNameListForm::PngBitBtn1Click()
{
    postIfModified(m_dataset, {ui->DBEdit1});
}

void TNameListForm::btnDelClick()
{
    confirmDelete(m_dataset);
}

void TNameListForm::btnCloseClick()
{
    close();
}

void TNameListForm::FormClose()
{
    m_dataset->cancel();
}
