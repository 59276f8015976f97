#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DataModule;

namespace Ui {
class DepartmentsWindow;
}

// The departments editor: each department's name and faculty. A row is saved only with both
// filled, by whatever posts it. "Добавить" starts a new row with the focus in its name.
class DepartmentsWindow : public EditingWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets; the module must outlive the window.
    DepartmentsWindow(DataModule &module, QWidget *parent = nullptr);
    ~DepartmentsWindow() override;

    void addDepartment();
    void applyChanges();
    void deleteDepartment();
    void closeWindow();
    void aboutToClose() override;
    bool saveChanges() override;

private:
    std::unique_ptr<Ui::DepartmentsWindow> ui;
    DataModule &m_module;
};
