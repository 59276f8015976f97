#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DataModule;
class QButtonGroup;

namespace Ui {
class CurriculumWindow;
}

// The curriculum window: a row of editors over the current Uch_plan record, the sort selector and
// the grid of all rows. It owns no data and never replaces the query of Uch_plan; the main window
// reopens it before showing this window.
//
// Closing by any means (the button, Esc, the close box) cancels a pending insert or edit; the
// dataset keeps its current row and its sort order afterwards.
class CurriculumWindow : public EditingWindow
{
    Q_OBJECT

public:
    explicit CurriculumWindow(DataModule &module, QWidget *parent = nullptr);
    ~CurriculumWindow() override;

    // Handlers, as the window names them.
    void FormShow();
    void aboutToClose() override;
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

    std::unique_ptr<Ui::CurriculumWindow> ui;
    DataModule &m_module;
    QButtonGroup *m_sortGroup;
};
