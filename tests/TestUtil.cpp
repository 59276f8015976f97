#include "TestUtil.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QtTest>

MessageRecorder::MessageRecorder(QList<bool> answers) : m_answers(std::move(answers))
{
    Messages::setResponder([this](const Messages::Request &request) {
        m_requests.append(request);
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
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
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_clock.start();
    m_timer.start();
}

ModalRunner::~ModalRunner() = default;

void ModalRunner::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_before) {
        m_timer.stop();
        m_ran = true;
        // Focus goes only to the active window; on a busy machine the platform may not have
        // activated the new one yet.
        QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal, 2000))
            qWarning("the modal window %s did not become active", qPrintable(modal->objectName()));
        const QPointer<QWidget> guard(modal);
        m_action(modal);
        // An action that stopped half-way (a failed check) would leave the window open and the
        // test waiting for it forever: close it, the failure is already recorded.
        if (guard && guard->isVisible() && QApplication::activeModalWidget() == guard) {
            qWarning("the modal window %s was left open: closing it", qPrintable(guard->objectName()));
            guard->close();
        }
    } else if (m_clock.elapsed() > m_timeoutMs) {
        m_timer.stop();
    }
}
