/*
 * Works out where a window's frame may lie on its screen, and moves or shrinks the window to
 * match. Positions are computed for the frame, then converted back to the client area that
 * setGeometry takes, so both placing functions rest on frameMargins, which is a guess until the
 * window system has framed something. Two event filters call keepOnScreen as windows are shown;
 * the second also restores one window's geometry when it is constructed and stores it when the
 * window is hidden.
 */
#include "common/WindowPlacement.h"

#include "common/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

// Gives an empty rectangle when there is no screen at all; keepOnScreen and centreOnParent test
// for that and leave the window alone.
QRect screenArea(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameMargins(const QWidget *window)
{
    if (window && (window->windowFlags() & Qt::FramelessWindowHint))
        return {};
    // A widget has no window handle until its native window is created. Null margins therefore
    // mean "not known", and the callers of this lambda go on looking.
    const auto framed = [](const QWidget *widget) {
        const QWindow *handle = widget ? widget->windowHandle() : nullptr;
        return handle && handle->isVisible() ? handle->frameMargins() : QMargins();
    };
    QMargins margins = framed(window);
    if (!margins.isNull())
        return margins;
    // Not framed yet: the frame of another window, the largest, so that nothing is left out;
    // with none on the screen, a title bar and thin borders.
    bool found = false;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()
            || (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog))
            continue;
        const QMargins m = framed(other);
        if (m.isNull())
            continue;
        found = true;
        // Each side is taken by itself: frames of 4, 30, 4, 4 and 6, 28, 6, 6 give 6, 30, 6, 6.
        margins = QMargins(qMax(margins.left(), m.left()), qMax(margins.top(), m.top()),
                           qMax(margins.right(), m.right()), qMax(margins.bottom(), m.bottom()));
    }
    return found ? margins : QMargins(4, 30, 4, 4);
}

QSize roomFor(const QWidget *window)
{
    // With the fallback margins a free area of 1280 x 800 leaves 1272 x 766: 4 + 4 off the width,
    // 30 + 4 off the height.
    return screenArea(window).size().shrunkBy(frameMargins(window));
}

bool fits(const QWidget *window, const QSize &size)
{
    const QSize room = roomFor(window);
    return size.width() <= room.width() && size.height() <= room.height();
}

void keepOnScreen(QWidget *window)
{
    const QRect area = screenArea(window);
    if (area.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // In the client area's terms: before the window system has framed the window, its position
    // is the client area's (the frame is not known), and the frame is guessed around it.
    const QMargins margins = frameMargins(window);
    const QRect client = window->geometry();
    const QSize room = area.size().shrunkBy(margins);
    QSize size = client.size();
    // The minimum size is applied last and so wins over the room: such a window may still stick
    // out.
    if (size.width() > room.width() || size.height() > room.height())
        size = size.boundedTo(room).expandedTo(window->minimumSize());
    const QSize frame = size.grownBy(margins);
    const QPoint at = client.topLeft() - QPoint(margins.left(), margins.top());
    // right() is left() + width() - 1, hence the + 1. In an area from 0 to 1279 a frame 1000 wide
    // may start at 280 at most, so 400 becomes 280. For a frame wider than the area the inner qMax
    // keeps the upper bound from falling below the lower one, and the left and top edges stay
    // visible.
    const QPoint inside(
            qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - frame.width())),
            qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - frame.height())));
    // A window that was given no place yet is placed by its dialog (centred on the window it
    // belongs to) or by the window system, both within the screen: only its size is kept in.
    if (!window->testAttribute(Qt::WA_Moved)) {
        if (size != client.size())
            window->resize(size);
        return;
    }
    const QRect placed(inside + QPoint(margins.left(), margins.top()), size);
    if (placed != client)
        window->setGeometry(placed);
}

void centreOnParent(QWidget *window)
{
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QWindow *parentHandle = parent->windowHandle();
    const QRect area = screenArea(window);
    if (!parentHandle || parentHandle->frameMargins().isNull() || area.isEmpty())
        return;
    const QMargins margins = frameMargins(window);
    const QRect parentClient = parentHandle->geometry();
    const QSize size = window->size();
    const QSize frame = size.grownBy(margins);
    // A parent client area at 100, 100 of 800 x 600 and a dialog of 400 x 300 with margins 4 and
    // 30 put the frame at 296, 220; adding the margins back gives the client area 300, 250.
    const QPoint at(parentClient.x() + parentClient.width() / 2 - size.width() / 2 - margins.left(),
                    parentClient.y() + parentClient.height() / 2 - size.height() / 2
                            - margins.top());
    const QPoint inside(
            qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - frame.width())),
            qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - frame.height())));
    const QRect placed(inside + QPoint(margins.left(), margins.top()), size);
    if (placed != window->geometry())
        window->setGeometry(placed);
}

} // namespace WindowPlacement

ScreenKeeper::ScreenKeeper(QObject *parent) : QObject(parent) { }

bool ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, the filter sees events of objects that are no widgets too, so
    // the type is checked before the cast.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            WindowPlacement::keepOnScreen(widget);
    }
    return QObject::eventFilter(watched, event);
}

// The object name is the settings key and is read here, so it must be set before this object is
// made.
WindowMemory::WindowMemory(QWidget *window, Settings &settings)
    : QObject(window), m_window(window), m_settings(settings)
{
    const QByteArray geometry = m_settings.windowGeometry(window->objectName());
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    window->installEventFilter(this);
}

bool WindowMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            WindowPlacement::keepOnScreen(m_window);
        else if (event->type() == QEvent::Hide && !m_window->isMinimized())
            m_settings.rememberWindowGeometry(m_window->objectName(), m_window->saveGeometry());
    }
    return QObject::eventFilter(watched, event);
}
