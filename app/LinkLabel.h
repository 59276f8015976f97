#pragma once

#include <QLabel>

// A label used as a link: it tells when the mouse enters and leaves it, naming itself so that
// one handler can serve several links, and when it is clicked (left button pressed and released
// over it, or Enter or Space while it has the focus). Tab reaches it; a dotted frame shows that it
// has the focus.
//
// In a .ui file: promote a QLabel to LinkLabel, header "app/LinkLabel.h".
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

signals:
    void mouseEntered(LinkLabel *sender);
    void mouseLeft(LinkLabel *sender);
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressed = false;
};
