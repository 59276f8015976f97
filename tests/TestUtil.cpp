/*
 * Lets a test act on widgets as a user would: it sends key and mouse events, waits until windows
 * are shown or active, and deals with modal windows that would otherwise block the test.
 * SettingsSandbox and MessageRecorder work through process-wide state, the QSettings path and the
 * Messages responder, so one must live as long as the code it covers runs, and the end of one also
 * ends the effect of another of its kind. ModalRunner polls from a timer instead, because the
 * timer still fires inside the nested event loop of the window it waits for.
 */
#include "TestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <QtTest>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters are those of the capitals, and for digits the
        // characters themselves: 'a' becomes 0x41, which is Qt::Key_A, and '7' stays 0x37. A
        // Cyrillic letter gets Key_unknown and arrives through the event's text alone.
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber()
                ? Qt::Key(c.toUpper().unicode())
                : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void missingChild(const QWidget *window, const char *type, const QString &name)
{
    // A null window cannot give its name, so it gets a message of its own before the code below
    // dereferences it.
    if (!window)
        qFatal("no window to look for the %s %s in", type, qPrintable(name));
    const QString windowName = window->objectName().isEmpty()
            ? QStringLiteral("unnamed ") + QString::fromLatin1(window->metaObject()->className())
            : window->objectName();
    qFatal("%s has no %s named %s", qPrintable(windowName), type, qPrintable(name));
}

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool pickFromList(QComboBox *box, int index)
{
    // Also catches the -1 that findText() returns for a missing text in the overload below.
    if (index < 0 || index >= box->count())
        return false;
    box->showPopup();
    QAbstractItemView *view = box->view();
    // The list of an open combo box lies in a popup window of its own, so that window has to be
    // exposed before the mouse events can hit an item.
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const QModelIndex item = view->model()->index(index, box->modelColumn());
    view->scrollTo(item);
    // The list ignores a release right after it opened unless the mouse moved over it first.
    // Near the left end of the item: items may be wider than the list.
    const QPoint where(8, view->visualRect(item).center().y());
    QTest::mouseMove(view->viewport(), where);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    // Choosing an item closes the popup; a popup still visible means that the click was not taken
    // as a choice.
    return !view->window()->isVisible();
}

bool pickFromList(QComboBox *box, const QString &text)
{
    return pickFromList(box, box->findText(text));
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

void saveRendering(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVENTA_RENDER_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

namespace {

// Where the settings go while no sandbox lives: a folder of the test process, removed at its end.
QString unusedSettingsPath()
{
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace

SettingsSandbox::SettingsSandbox()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsSandbox::~SettingsSandbox()
{
    // QSettings cannot be asked for its former path, so it cannot be put back; an empty folder
    // takes its place, not the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, unusedSettingsPath());
}

MessageRecorder::MessageRecorder(QList<bool> answers)
    : MessageRecorder(std::initializer_list<Messages::Answer>{})
{
    for (bool ok : answers)
        queueAnswer(ok);
}

MessageRecorder::MessageRecorder(std::initializer_list<Messages::Answer> answers)
    : m_answers(answers)
{
    // The responder holds this object's address, which is why a recorder cannot be copied and why
    // its destructor takes the responder away.
    Messages::setResponder([this](const Messages::Request &request) {
        m_requests.append(request);
        return m_answers.isEmpty() ? Messages::Answer::Yes : m_answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    Messages::setResponder(nullptr);
}

QStringList MessageRecorder::texts() const
{
    QStringList list;
    for (const Messages::Request &request : m_requests)
        list.append(request.text);
    return list;
}

ModalRunner::ModalRunner(Action action, int timeoutMs)
    : m_action(std::move(action)), m_timeoutMs(timeoutMs),
      m_before(QApplication::activeModalWidget())
{
    m_timer.setInterval(5);
    // The connection needs no context object: the timer is a member, so it dies with the runner
    // and cannot call poll() on a dead one.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_clock.start();
    m_timer.start();
}

ModalRunner::~ModalRunner() = default;

void ModalRunner::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_before) {
        // Stopped before anything else, since both the wait below and the action run event loops
        // in which the timer would enter poll() again and start the action twice.
        m_timer.stop();
        m_ran = true;
        // Focus goes only to the active window; on a busy machine the platform may not have
        // activated the new one yet.
        QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal, 2000))
            qWarning("the modal window %s did not become active", qPrintable(modal->objectName()));
        // The action may delete the window, for instance a card that deletes itself on closing;
        // the guarded pointer then turns null and the checks below are skipped.
        const QPointer<QWidget> guard(modal);
        m_action(modal);
        // An action that stopped half-way (a failed check) would leave the window open and the
        // test waiting for it forever: close it, the failure is already recorded.
        if (guard && guard->isVisible() && QApplication::activeModalWidget() == guard) {
            qWarning("the modal window %s was left open: closing it",
                     qPrintable(guard->objectName()));
            guard->close();
            // A window that asks before closing may refuse.
            if (guard && guard->isVisible())
                guard->hide();
        }
    } else if (m_clock.elapsed() > m_timeoutMs) {
        // Giving up just ends the polling: the action has not run and ran() stays false, which is
        // what the test checks.
        m_timer.stop();
    }
}

QList<QStringList> parseCsv(const QString &text, QChar separator, const QString &lineEnd)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a pair of quotes stands for one, so "a""b" yields a"b; the extra step
            // skips the second of the pair. A single quote falls to the next branch and closes the
            // text.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            record.append(field);
            field.clear();
        } else if (QStringView(text).sliced(i).startsWith(lineEnd)) {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            // The loop adds one more itself: for "\r\n" the index moves by 1 here and by 1 there,
            // past both characters.
            i += lineEnd.size() - 1;
        } else {
            field += c;
        }
    }
    // After a final line end both are empty and no extra record arises: "a,b\n" is one record.
    // Text ending in "a," still has "a" in the record, so its empty last field is kept.
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}
