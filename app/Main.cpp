#include "app/Main.h"
#include "ui_Main.h"

#include <QGuiApplication>
#include <QScreen>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent), ui(new Ui::TfrmMain)
{
    ui->setupUi(this);
    setFixedSize(690, 465);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

TfrmMain::~TfrmMain() = default;
