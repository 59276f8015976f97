#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DataModule;

namespace Ui {
class DepartmentsWindow;
}

// The departments editor: each department's name and faculty. "Применить" saves a row only with
// both filled.
class DepartmentsWindow : public EditingWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets; the module must outlive the window.
    DepartmentsWindow(DataModule &module, QWidget *parent = nullptr);
    ~DepartmentsWindow() override;

    void btnAddClick();
    void PngBitBtn1Click();
    void btnDelClick();
    void btnCloseClick();
    void aboutToClose() override;

private:
    std::unique_ptr<Ui::DepartmentsWindow> ui;
    DataModule &m_module;
};
