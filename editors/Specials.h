#pragma once

#include "controls/FormDialog.h"

#include <memory>

namespace Ui {
class TfrmSpecials;
}

// The specialties editor: code, name and department of each specialty, and beside them the groups
// of the current one (Grups follows Specials as its detail). Groups are entered in frmAddGrups.
//
// Only a saved specialty gets groups: it has no key before, and a group appended then would
// belong to no specialty. The plus button therefore applies the specialty first, check included.
class TfrmSpecials : public FormDialog
{
    Q_OBJECT

public:
    // Binds to DataModule1, which must exist.
    explicit TfrmSpecials(QWidget *parent = nullptr);
    ~TfrmSpecials() override;

    void btnAddClick();
    void PngBitBtn1Click();
    void btnDelClick();
    void btnAddGrupClick();
    void btnDelGrupClick();
    void btnCloseClick();
    // Drops a pending specialty or its unsaved changes; groups are saved one by one and stay.
    void FormClose() override;

private:
    // The check of "Применить" and the post of a modified specialty. False when the check failed
    // (after its warning) or an editor refused its text.
    bool applySpecial();

    std::unique_ptr<Ui::TfrmSpecials> ui;
};

extern TfrmSpecials *frmSpecials;
