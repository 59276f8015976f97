/*
 * Runs an editor for one name column of one dataset, set up entirely by a NameListShape. The
 * constructor takes the dataset from the shape's source, looks up the name field and binds the
 * editor and grid to them; the buttons then act on that dataset. Closing cancels what is still
 * pending.
 */
#include "editors/NameListWindow.h"
#include "ui_NameListWindow.h"

#include "controls/Guard.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

#include <QLayout>

namespace {

// Shared by every window built on this class; the shape sets the grid's minimum height but not
// this width.
constexpr int NameColumnWidth = 195;

} // namespace

// The name field is looked up through m_dataset, so that member must be declared before
// m_nameField. The shape's source must already have its dataset.
NameListWindow::NameListWindow(const NameListShape &shape, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::NameListWindow), m_dataset(shape.source->dataset()),
      m_nameField(m_dataset->fieldByName(shape.fieldName)), m_deleteNamed(shape.deleteNamed),
      m_deleteUnnamed(shape.deleteUnnamed), m_deleteCount(shape.deleteCount)
{
    ui->setupUi(this);
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);
    // Has to follow setupUi(), which creates the layout that is changed here.
    layout()->setContentsMargins(shape.margins);
    ui->nameLabel->setText(shape.label);
    ui->namesGrid->setMinimumHeight(shape.gridHeight);
    ui->namesGrid->setAccessibleName(shape.gridName);
    finishSetup(ui->closeButton);
    addListKeys(ui->namesGrid, ui->addButton, ui->deleteButton);
    setRereadDatasets({m_dataset});
    setEditedDatasets({m_dataset});
    setApplyButton(ui->applyButton);

    ui->nameEdit->setDataField(shape.fieldName);
    ui->nameEdit->setDataSource(shape.source);
    ui->namesGrid->setDataSource(shape.source);
    ui->namesGrid->addColumn(shape.fieldName, NameColumnWidth);

    connectHandler(ui->addButton, &QPushButton::clicked, this, &NameListWindow::addRow);
    connectHandler(ui->applyButton, &QPushButton::clicked, this, &NameListWindow::applyChanges);
    connectHandler(ui->deleteButton, &QPushButton::clicked, this, &NameListWindow::deleteRow);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &NameListWindow::closeWindow);
}

NameListWindow::~NameListWindow() = default;

void NameListWindow::addRow()
{
    m_dataset->append();
    ui->nameEdit->setFocus(Qt::OtherFocusReason);
}

void NameListWindow::applyChanges()
{
    saveChanges();
}

bool NameListWindow::saveChanges()
{
    return applyRow(m_dataset, {ui->nameEdit});
}

void NameListWindow::deleteRow()
{
    // True means the selected rows have been handled, and the current row must not be asked about
    // again.
    if (confirmDeleteSelected(ui->namesGrid, m_deleteCount, [this](int row) {
            return m_dataset->displayTextAt(row, m_nameField);
        }))
        return;
    // The name is fetched through a callback, so it is read from the current row when
    // confirmDelete() asks for it.
    confirmDelete(m_dataset, m_deleteNamed, m_deleteUnnamed,
                  [this] { return m_nameField->asString(); });
}

void NameListWindow::closeWindow()
{
    close();
}

void NameListWindow::aboutToClose()
{
    m_dataset->cancel();
}
