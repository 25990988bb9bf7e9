// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

// Answers, in order, the modal dialogs that the code under test opens. It polls
// for QApplication::activeModalWidget() instead of queueing one callback per
// dialog: a pump that runs before a dialog's exec() would fire such a callback
// while no dialog is shown yet. A dialog that comes when no step is left is
// recorded and rejected, and one still open long after its answer is recorded
// and closed, so that a wrong flow fails instead of hanging.
class ModalDriver : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString kind;    // QMessageBox, QInputDialog, QFileDialog, or the class name
        QString caption; // the window title
        QString text;    // message, prompt label, or the file dialog's name filters
        bool masked = false;
        QString initialText;     // an input prompt's text when it appeared
        QStringList buttonTexts; // of a message box or an input prompt
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    using Step = std::function<void(QWidget* dialog)>;

    explicit ModalDriver(std::chrono::milliseconds deadline = std::chrono::seconds(10));

    ModalDriver& then(Step step);

    static Step click(QMessageBox::StandardButton button);
    // Types `text` key by key into the prompt and presses Return.
    static Step type(const QString& text);
    static Step cancel();
    // Puts the absolute path in the file name box and presses Return.
    static Step chooseFile(const QString& path);

    const QList<Seen>& seen() const { return m_seen; }
    QStringList texts() const;
    bool finished() const { return m_steps.empty(); }
    // Empty when every step ran on a dialog, each answer closed its dialog and
    // no dialog came unasked.
    QString problems() const { return m_problems.join(QLatin1Char('\n')); }

    static QStringList buttonTextsOf(QWidget* dialog);

    // Types `text` into `widget` key by key; "\n" is the Return key. Characters
    // outside ASCII go as key events carrying their text, since
    // QTest::keyClicks stops the process on them.
    static void typeText(QWidget* widget, const QString& text);

private:
    void poll();

    std::deque<Step> m_steps;
    QList<Seen> m_seen;
    QStringList m_problems;
    QPointer<QWidget> m_lastAnswered;
    QTimer m_timer;
    std::chrono::milliseconds m_deadline;
    std::chrono::steady_clock::time_point m_waitingSince;
    bool m_polling = false;
};
