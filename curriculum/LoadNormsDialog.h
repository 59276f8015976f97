#pragma once

#include "controls/EditingWindow.h"

#include <QList>

#include <memory>

class DataModule;
class QLineEdit;

namespace Ui {
class LoadNormsDialog;
}

// "Нормы нагрузки": the constants of the teaching-load calculation of the academic year
// the curriculum works on, each a decimal number with a comma. "Применить" stores them all when
// every one is a positive number and the curriculum is calculated anew; otherwise it warns about
// the first that is not and stores nothing. Closing drops what was not applied; every showing
// reads the year's norms afresh.
class LoadNormsDialog : public EditingWindow
{
    Q_OBJECT

public:
    explicit LoadNormsDialog(DataModule &module, QWidget *parent = nullptr);
    ~LoadNormsDialog() override;

    // Handlers.
    void showNorms();
    void applyNorms();
    void closeWindow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::LoadNormsDialog> ui;
    DataModule &m_module;
    QList<QLineEdit *> m_edits; // by Norms::declarations()
};
