#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class SplashScreen;
}

// The splash window: frameless, white, shown modally at start-up. Its fadeTimer runs from the
// moment the window is created; the first tick fades the window out and closes it, which ends its
// modal loop. A click on it or a key closes it the same way at once.
class SplashScreen : public QDialog
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget *owner = nullptr);
    ~SplashScreen() override;

    QTimer *fadeTimer;

    // Tick of fadeTimer: stops it, then sets the window's opacity from 255 down to 0 one
    // step at a time, with no event processed in between, and closes the window at 0.
    void fadeOut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<Ui::SplashScreen> ui;
};
