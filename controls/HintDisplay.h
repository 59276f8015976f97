#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class HintPopup;
class QWidget;

// The application-wide office-style hint display. While an instance exists, any widget that
// carries the dynamic properties "hintTitle" and "hintNote" shows, when the mouse rests on it,
// a hint window with its picture, the title in bold and the note, instead of Qt's plain tooltip;
// the keys that do the same ("hintKeys") follow on a line of their own. The picture is the widget's
// "hintIcon" property (a QIcon), else a button's own icon. Widgets without the properties keep
// their ordinary tooltips.
//
// The hint goes away when the mouse leaves the widget, on any click, key or wheel, when the
// widget is hidden, and after HideAfterMs. Create one instance (the main window owns it); it
// installs itself as an event filter of the application and removes itself when destroyed.
class HintDisplay : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *TitleProperty = "hintTitle";
    static constexpr const char *NoteProperty = "hintNote";
    static constexpr const char *IconProperty = "hintIcon";
    static constexpr const char *KeysProperty = "hintKeys";
    static constexpr int HideAfterMs = 10000;

    explicit HintDisplay(QObject *parent = nullptr);
    ~HintDisplay() override;

    // The hint window; null until a hint was first shown.
    HintPopup *popup() const;
    QWidget *target() const { return m_target; }
    void hideHint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showHintFor(QWidget *widget);

    QPointer<HintPopup> m_popup;
    QPointer<QWidget> m_target;
    QTimer m_hideTimer;
};
