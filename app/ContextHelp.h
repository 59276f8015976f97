#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class HelpWindow;
class QWidget;

// F1 anywhere in the program opens the help window on the manual's page about the window that
// has the focus (the page of the main window's tab shown, the section of the teacher card, ...).
// Installed on the application as an event filter; the help window is shown above a modal window
// that is open and can be used while that window stays open, beside it rather than over it.
class ContextHelp : public QObject
{
    Q_OBJECT

public:
    // The help window must outlive this object.
    explicit ContextHelp(HelpWindow &window, QObject *parent = nullptr);

    // The manual's page ("teachers.html#card") about the widget's window: the first of the widget
    // and its ancestors whose class or object name has a page; the first page of the manual when
    // none has.
    static QString pageFor(const QWidget *widget);

    // Shows the page about the widget (the focus widget of the active window when null).
    void showHelpFor(QWidget *widget);
    // The manual from its first page.
    void showContents();

    HelpWindow &window() const { return m_window; }

    // The narrowest the help window is made to stand beside a dialog.
    static constexpr int MinimumWidth = 360;
    // Where the help window's frame goes beside a dialog's frame on the screen's free area: at
    // the dialog's side with more room, its top level with the dialog's, as wide as it is or as
    // that room is (not below MinimumWidth, overlapping the dialog only then), within the screen.
    static QRect placeFor(const QRect &help, const QRect &dialog, const QRect &screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPageAbove(const QString &page);
    // Moves the help window out of the dialog's way, unless it is out of it already.
    void placeBeside(const QWidget &dialog);

    HelpWindow &m_window;
};
