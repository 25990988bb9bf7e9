#pragma once

#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// Answers the next modal window from inside its event loop: polls for it,
// hands it to `answer`, and closes it itself if the answer does not, so that
// a test fails rather than hangs.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> answer, int deadlineMs = 5000)
        : m_answer(std::move(answer))
        , m_deadlineMs(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool answered() const { return m_answered; }
    bool timedOut() const { return m_timedOut; }
    QString seenClass() const { return m_seenClass; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && !m_answered) {
            m_answered = true;
            m_seenClass = QString::fromLatin1(modal->metaObject()->className());
            m_answer(modal);
            m_clock.restart();
            return;
        }
        if (modal != nullptr && m_clock.elapsed() > m_deadlineMs) {
            m_timedOut = true;
            modal->close();
        }
        if (modal == nullptr && m_clock.elapsed() > m_deadlineMs)
            m_timer.stop();
    }

    std::function<void(QWidget*)> m_answer;
    int m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_answered = false;
    bool m_timedOut = false;
    QString m_seenClass;
};
