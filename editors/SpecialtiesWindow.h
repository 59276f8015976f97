#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class AddGroupsDialog;
class DataModule;

namespace Ui {
class SpecialtiesWindow;
}

// The specialties editor: code, name and department of each specialty, and beside them the groups
// of the current one (Grups follows Specials as its detail). Groups are entered in the add-groups
// dialog; the editors under the groups' grid change the current group's name and student count.
// "Применить" (and Enter) saves the specialty, then the group; each needs all of its fields.
// "Добавить" starts a new specialty with the focus in its code.
//
// Only a saved specialty gets groups: it has no key before, and a group appended then would
// belong to no specialty. The plus button therefore applies the specialty first, check included.
class SpecialtiesWindow : public EditingWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets and opens addGroupsDialog for new groups; both must outlive
    // the window.
    SpecialtiesWindow(DataModule &module, AddGroupsDialog &addGroupsDialog,
                      QWidget *parent = nullptr);
    ~SpecialtiesWindow() override;

    void addSpecialty();
    void applyChanges();
    void deleteSpecialty();
    void addGroups();
    void deleteGroup();
    void closeWindow();
    // Drops a pending specialty or group, or their unsaved changes (after the question about
    // saving them).
    void aboutToClose() override;
    bool saveChanges() override;

private:
    // The check and the post of a modified specialty. False when the check failed (after its
    // warning) or an editor refused its text.
    bool applySpecialty();

    std::unique_ptr<Ui::SpecialtiesWindow> ui;
    DataModule &m_module;
    AddGroupsDialog &m_addGroupsDialog;
};
