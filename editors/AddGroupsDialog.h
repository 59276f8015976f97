#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DataModule;

namespace Ui {
class AddGroupsDialog;
}

// The add-group dialog, opened by the specialties editor on a group it has just appended.
// "Добавить" (and Enter) saves the group once its name and student count are filled (the groups'
// row check, which the specialties window sets) and appends the next one at once, so groups are
// entered one after another; closing asks about the last one when something was entered into it.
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
    bool saveChanges() override;

protected:
    // Each group is typed from its name on.
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::AddGroupsDialog> ui;
    DataModule &m_module;
};
