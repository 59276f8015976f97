#pragma once

#include "common/Messages.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

class QComboBox;

// Types text as a keyboard would, one key event per character: QTest::keyClicks takes Latin-1
// only and drops Cyrillic. Letters and digits of ASCII carry their key code, the rest none.
void typeText(QWidget *widget, const QString &text);

// Shows a top-level window, activates it and waits until it is active (focus goes only to the
// active window).
bool showActive(QWidget &window);

// Ends the test run with a message naming the window, the widget type and the missing name.
[[noreturn]] void missingChild(const QWidget *window, const char *type, const QString &name);

// The child widget of type T with this object name; a missing one ends the test run, as every
// later step would fail for the same reason. Qt::FindDirectChildrenOnly looks at the window's
// own children only.
template<typename T = QWidget>
T *child(const QWidget &window, const QString &name,
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    T *widget = window.findChild<T *>(name, options);
    if (!widget)
        missingChild(&window, T::staticMetaObject.className(), name);
    return widget;
}

template<typename T = QWidget>
T *child(const QWidget &window, const char *name,
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return child<T>(window, QString::fromLatin1(name), options);
}

template<typename T = QWidget>
T *child(const QWidget *window, const QString &name,
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    if (!window)
        missingChild(window, T::staticMetaObject.className(), name);
    return child<T>(*window, name, options);
}

template<typename T = QWidget>
T *child(const QWidget *window, const char *name,
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return child<T>(window, QString::fromLatin1(name), options);
}

// Chooses an item of a drop-down list as a user does: opens the list and clicks the item. False
// when there is no such item or the list did not close.
bool pickFromList(QComboBox *box, int index);
bool pickFromList(QComboBox *box, const QString &text);

// The texts of a drop-down list's items, in order.
QStringList items(const QComboBox *box);

// Points the program's settings file (QSettings::IniFormat, user scope) at a temporary folder of
// its own while it lives, so that no test reads another's settings or the user's. Create it
// before the Settings objects that should use it.
class SettingsSandbox
{
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox &) = delete;
    SettingsSandbox &operator=(const SettingsSandbox &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// ORVENTA_RENDER_DIR=dir saves a picture of the widget there as name.png, to look at it beside
// the layout.
void saveRendering(QWidget &widget, const QString &name);

// Answers every message box of the program while it lives, without a screen, and records what
// was asked. Answers are taken from the queue in order (true = OK or Да, false = Отмена, or a
// Messages::Answer); when it runs out, OK (Да).
//
//     MessageRecorder messages({false});          // the first confirmation is cancelled
//     ... click "Удалить" ...
//     QCOMPARE(messages.texts(), QStringList{u"Удалить запись?"_s});
class MessageRecorder
{
public:
    explicit MessageRecorder(QList<bool> answers = {});
    MessageRecorder(std::initializer_list<Messages::Answer> answers);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void queueAnswer(bool ok)
    {
        m_answers.append(ok ? Messages::Answer::Yes : Messages::Answer::Cancel);
    }
    void queueAnswer(Messages::Answer answer) { m_answers.append(answer); }
    const QList<Messages::Request> &requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    QStringList texts() const;
    // The last request; only when count() > 0.
    const Messages::Request &last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    QList<Messages::Answer> m_answers;
    QList<Messages::Request> m_requests;
};

// Drives the next modal window (QDialog::exec, a real message box, a report preview) from a
// test: the action runs once that window's event loop is running and must close it. Create the
// runner before the call that opens the window:
//
//     ModalRunner close([](QWidget *card) { card->close(); });
//     QTest::mouseClick(window.addButton, Qt::LeftButton); // opens the card modally
//     QVERIFY(close.ran());
//
// It watches for a modal window other than the one active when it was created, for at most
// timeoutMs; nothing runs if none appears. The window is made active before the action runs, and
// closed after it if the action left it open (a failed check), so that a test never hangs.
class ModalRunner
{
public:
    using Action = std::function<void(QWidget *modal)>;

    explicit ModalRunner(Action action, int timeoutMs = 5000);
    ~ModalRunner();
    ModalRunner(const ModalRunner &) = delete;
    ModalRunner &operator=(const ModalRunner &) = delete;

    bool ran() const { return m_ran; }

private:
    void poll();

    Action m_action;
    int m_timeoutMs;
    QPointer<QWidget> m_before;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_ran = false;
};

// exec() of a dialog whose event loop first runs action(dialog), which must end the dialog
// (accept(), reject(), a click on its buttons).
template<typename Dialog, typename Fn>
int execWith(Dialog &dialog, Fn action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action] { action(dialog); });
    return dialog.exec();
}

// Splits CSV text into records: `separator` between fields, texts in double quotes with quotes
// doubled, line breaks inside quotes kept, each record ended by `lineEnd` ("\r\n" as RFC 4180
// has it, or "\n"); a last record without its line end is kept.
QList<QStringList> parseCsv(const QString &text, QChar separator, const QString &lineEnd);
