#pragma once

#include "controls/FormDialog.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class TfrmUch_plan;
}

// The curriculum window: a row of editors over the current Uch_plan record, the sort selector and
// the grid of all rows. It owns no data and never replaces the query of Uch_plan; the main window
// reopens it before showing this window.
//
// Closing by any means (the button, Esc, the close box) cancels a pending insert or edit; the
// dataset keeps its current row and its sort order afterwards.
class TfrmUch_plan : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmUch_plan(QWidget *parent = nullptr);
    ~TfrmUch_plan() override;

    // Handlers, as the window names them.
    void FormShow();
    void FormClose() override;
    void AdvOfficeRadioGroup1Click();
    void PngBitBtn1Click();
    void PngBitBtn2Click();
    void PngBitBtn3Click();
    void PngBitBtn4Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindData();
    bool allFieldsFilled() const;

    std::unique_ptr<Ui::TfrmUch_plan> ui;
    QButtonGroup *m_sortGroup;
};

extern TfrmUch_plan *frmUch_plan;
