#include "TestUtil.h"

#include <QApplication>
#include <QWidget>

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
        m_action(modal);
    } else if (m_clock.elapsed() > m_timeoutMs) {
        m_timer.stop();
    }
}
