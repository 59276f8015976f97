#pragma once

#include "controls/EditingWindow.h"

#include <QMargins>
#include <QString>

#include <memory>

class DataSource;
class Dataset;
class Field;

namespace Ui {
class NameListWindow;
}

// How one flat list of names differs from the others that share its window.
struct NameListShape
{
    QString objectName;
    QString caption;
    QMargins margins; // the window's, around its controls
    QString label; // above the editor
    DataSource *source; // the list's data source; the window edits its dataset
    QString fieldName; // the name field, of the editor and of the grid's one column
    int gridHeight; // as laid out; "Закрыть" lines up with its bottom
    QString gridName; // the grid's accessible name
    QString deleteNamed; // the delete question about a row with a name, %1 the name
    QString deleteUnnamed; // about a row whose name is empty
    EditingWindow::CountedNoun deleteCount; // in the question about several rows
};

// The window of a flat reference list: a name editor over the current row, a grid of all rows,
// and "Добавить" (a new row, the focus in its name), "Применить", "Удалить  ", "Закрыть". There is
// no required-field check:
// "Применить" posts a modified row, whatever its name; the database alone may refuse it. The
// grid takes the room when the window grows; the buttons beside it move with the right edge.
class NameListWindow : public EditingWindow
{
    Q_OBJECT

public:
    ~NameListWindow() override;

    void addRow();
    void applyChanges();
    void deleteRow();
    void closeWindow();
    void aboutToClose() override;
    bool saveChanges() override;

protected:
    NameListWindow(const NameListShape &shape, QWidget *parent);

    std::unique_ptr<Ui::NameListWindow> ui;

private:
    Dataset *m_dataset;
    Field *m_nameField;
    QString m_deleteNamed;
    QString m_deleteUnnamed;
    CountedNoun m_deleteCount;
};
