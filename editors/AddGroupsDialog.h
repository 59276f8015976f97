#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DataModule;

namespace Ui {
class AddGroupsDialog;
}

// The add-group dialog, opened by the specialties editor on a group it has just appended.
// "Добавить" saves the group once its name and student count are filled and appends the next one
// at once, so groups are entered one after another; closing drops the last, unsaved one.
class AddGroupsDialog : public EditingWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets; the module must outlive the window.
    AddGroupsDialog(DataModule &module, QWidget *parent = nullptr);
    ~AddGroupsDialog() override;

    void addGroup();
    void closeWindow();
    void aboutToClose() override;

private:
    std::unique_ptr<Ui::AddGroupsDialog> ui;
    DataModule &m_module;
};
