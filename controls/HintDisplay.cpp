/*
 * Replaces tooltips with a popup for widgets that carry hint properties, by filtering the events
 * of the whole application. A tooltip event looks for a hint carrier, fills the popup and starts
 * the hide timer; leaving, hiding, input or the timeout leads to hideHint(). The popup is created
 * at the first hint and reused after that.
 */
#include "controls/HintDisplay.h"

#include "controls/HintPopup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>

HintDisplay::HintDisplay(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(HideAfterMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &HintDisplay::hideHint);
    // The filter sits on qApp, so the application object must exist before an instance is created.
    qApp->installEventFilter(this);
}

HintDisplay::~HintDisplay()
{
    qApp->removeEventFilter(this);
    // The popup is created without a parent, so it is deleted here; the QPointer is null if it was
    // never made or is already gone.
    delete m_popup;
}

void HintDisplay::hideHint()
{
    m_hideTimer.stop();
    m_target = nullptr;
    if (m_popup)
        m_popup->hide();
}

bool HintDisplay::showHintFor(QWidget *widget)
{
    // The widget under the mouse, or the nearest of its parents in the same window, that carries
    // a hint.
    QWidget *carrier = widget;
    // Validity of the title property decides, so a title set to an empty string still marks a
    // carrier. The search ends at the window, whose own property is tested first.
    while (carrier && !carrier->property(TitleProperty).isValid()) {
        if (carrier->isWindow())
            return false;
        carrier = carrier->parentWidget();
    }
    if (!carrier)
        return false;

    QIcon icon = carrier->property(IconProperty).value<QIcon>();
    if (icon.isNull()) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(carrier))
            icon = button->icon();
    }
    if (!m_popup)
        m_popup = new HintPopup;
    m_popup->setContent(carrier->property(TitleProperty).toString(),
                        carrier->property(NoteProperty).toString(), icon,
                        carrier->property(KeysProperty).toString());
    m_target = carrier;
    m_popup->showUnder(carrier);
    // Starting a running timer restarts it, so a hint that follows another gets its full 10
    // seconds.
    m_hideTimer.start();
    return true;
}

bool HintDisplay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            // Returning true consumes the event and keeps Qt's own tooltip away; without a carrier
            // the event goes on and the ordinary tooltip appears.
            if (showHintFor(widget))
                return true;
        }
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // The filter sees these events for every object, so only those of the widget whose hint is
        // shown may close it.
        if (m_target && watched == m_target)
            hideHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // The event is not consumed: the click or key that closes the hint still reaches its
        // target.
        if (m_popup && m_popup->isVisible())
            hideHint();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

HintPopup *HintDisplay::popup() const
{
    return m_popup;
}
