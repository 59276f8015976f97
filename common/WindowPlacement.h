#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;
class Settings;

// Windows on the screen they are shown on, whatever its size and scale: with QT_SCALE_FACTOR=2 a
// 1280 x 800 screen is 640 x 400 pixels of the program's own, smaller than its main window.
namespace WindowPlacement {

// The free area (without the desktop's panels) of the screen the window is, or will be, shown on.
QRect screenArea(const QWidget *window);

// The margins of the window's frame: its own once the window system has framed it, else those of
// another framed window of the program (the frames of one desktop look alike), else those of a
// common title bar and border. None for a window without a frame.
QMargins frameMargins(const QWidget *window);

// The largest client area the window can have with its frame inside the free area.
QSize roomFor(const QWidget *window);

// Whether a client area of this size fits the free area, frame included.
bool fits(const QWidget *window, const QSize &size);

// Makes the window smaller where it is larger than the free area (down to its minimum size) and
// moves it, if it was given a place, so that its frame lies within the free area. A window without
// a place of its own yet is left where its dialog or the window system puts it (centred on its
// parent, or where the window system finds room); so is a maximised or full-screen one.
void keepOnScreen(QWidget *window);

// Centres the window's client area on that of the window it belongs to, its frame within the free
// area, as QDialog does, but with the frames the window system reports now: QDialog takes them
// from the widgets, which learn a frame only as they are moved or resized, so that a window framed
// after that (a busy window manager answers late) leaves QDialog with none or a wrong one and the
// dialog a title bar away from the centre. Nothing for a parent not on the screen or not framed
// yet, nor for a maximised or full-screen window.
void centreOnParent(QWidget *window);

} // namespace WindowPlacement

// Keeps every window of the program on its screen as it is shown (the event filter of the
// application, installed by start-up): message boxes, file and print dialogs, the help window and
// the report preview included. Menus, drop-down lists and hints place themselves.
class ScreenKeeper : public QObject
{
    Q_OBJECT

public:
    explicit ScreenKeeper(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Remembers where one window was and how large, and whether it was maximised, in the settings
// under the window's object name: written each time the window is hidden (every way of closing
// it), given back to the window as this object is made, before it is first shown. A place on a
// screen that is gone or smaller now is brought back within the free area. Made a child of the
// window, it lives as long as the window.
class WindowMemory : public QObject
{
    Q_OBJECT

public:
    // The settings must outlive the window.
    WindowMemory(QWidget *window, Settings &settings);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Settings &m_settings;
};
