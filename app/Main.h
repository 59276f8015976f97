#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TfrmMain;
}

// The main window: the first window created at start-up and the one whose closing ends the
// program.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

private:
    std::unique_ptr<Ui::TfrmMain> ui;
};

extern TfrmMain *frmMain;
