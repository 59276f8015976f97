#pragma once

#include "controls/FormDialog.h"

#include <memory>

namespace Ui {
class TfrmAddGrups;
}

// The add-group dialog, opened by the specialties editor on a group it has just appended.
// "Добавить" saves the group once its name and student count are filled and appends the next one
// at once, so groups are entered one after another; closing drops the last, unsaved one.
class TfrmAddGrups : public FormDialog
{
    Q_OBJECT

public:
    // Binds to DataModule1, which must exist.
    explicit TfrmAddGrups(QWidget *parent = nullptr);
    ~TfrmAddGrups() override;

    void btnAddClick();
    void btnCloseClick();
    void FormClose() override;

private:
    std::unique_ptr<Ui::TfrmAddGrups> ui;
};

extern TfrmAddGrups *frmAddGrups;
