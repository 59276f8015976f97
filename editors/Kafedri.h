#pragma once

#include "controls/FormDialog.h"

#include <memory>

namespace Ui {
class TfrmKafedri;
}

// The departments editor: each department's name and faculty. "Применить" saves a row only with
// both filled.
class TfrmKafedri : public FormDialog
{
    Q_OBJECT

public:
    // Binds to DataModule1, which must exist.
    explicit TfrmKafedri(QWidget *parent = nullptr);
    ~TfrmKafedri() override;

    void btnAddClick();
    void PngBitBtn1Click();
    void btnDelClick();
    void btnCloseClick();
    void FormClose() override;

private:
    std::unique_ptr<Ui::TfrmKafedri> ui;
};

extern TfrmKafedri *frmKafedri;
