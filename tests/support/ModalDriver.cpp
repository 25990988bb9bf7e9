// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

namespace {

ModalDriver::Seen describe(QWidget* dialog)
{
    ModalDriver::Seen seen;
    seen.kind = QString::fromLatin1(dialog->metaObject()->className());
    seen.caption = dialog->windowTitle();
    seen.buttonTexts = ModalDriver::buttonTextsOf(dialog);
    // className() gives a subclass its own name, so the casts set the kind to the Qt base class
    // that tests compare with.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.kind = QStringLiteral("QMessageBox");
        seen.text = box->text();
        seen.icon = box->icon();
    } else if (auto* prompt = qobject_cast<QInputDialog*>(dialog)) {
        seen.kind = QStringLiteral("QInputDialog");
        seen.text = prompt->labelText();
        seen.masked = prompt->textEchoMode() == QLineEdit::Password;
        seen.initialText = prompt->textValue();
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        seen.kind = QStringLiteral("QFileDialog");
        seen.text = files->nameFilters().join(QLatin1Char('|'));
    }
    return seen;
}

} // namespace

ModalDriver::ModalDriver(std::chrono::milliseconds deadline)
    : m_deadline(deadline)
    , m_waitingSince(std::chrono::steady_clock::now())
{
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    // The timer also fires inside the event loop of a dialog's exec(), which is how a step reaches
    // a dialog while the code under test is blocked in it.
    m_timer.start(5);
}

ModalDriver& ModalDriver::then(Step step)
{
    // The wait starts with the first step put into an empty script; idle time before it would
    // otherwise count against the deadline. Further steps leave the clock alone.
    if (m_steps.empty())
        m_waitingSince = std::chrono::steady_clock::now();
    m_steps.push_back(std::move(step));
    return *this;
}

QStringList ModalDriver::texts() const
{
    QStringList all;
    for (const Seen& s : m_seen)
        all.append(s.text);
    return all;
}

QStringList ModalDriver::buttonTextsOf(QWidget* dialog)
{
    QStringList texts;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
    } else if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons())
            texts.append(button->text());
    }
    // Sorted so that comparisons do not depend on the order in which the platform's style lays the
    // buttons out.
    texts.sort();
    return texts;
}

void ModalDriver::poll()
{
    // A step may spin the event loop and let the timer fire again. Without this guard the next
    // step could be taken in the middle of the current one.
    if (m_polling)
        return;
    QWidget* dialog = QApplication::activeModalWidget();
    const bool late = std::chrono::steady_clock::now() - m_waitingSince > m_deadline;
    // This comes before the waiting branch below, which treats a dialog already answered as if
    // none were shown.
    if (dialog && dialog == m_lastAnswered && late) {
        // An answer that did not close its dialog would hold the test up for ever.
        m_problems.append(QStringLiteral("the dialog of step %1 stayed open").arg(m_seen.size()));
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->reject();
        else
            dialog->close();
        // Grants a full deadline again, so a dialog that survives the rejection is not recorded
        // anew at each 5 ms tick.
        m_waitingSince = std::chrono::steady_clock::now();
        return;
    }
    if (!dialog || dialog == m_lastAnswered) {
        // Lateness matters only while steps are left. With two dialogs seen, the problem names
        // step 3. Clearing the steps turns finished() true, so a test waiting on it goes on and
        // finds the problem.
        if (!m_steps.empty() && late) {
            m_problems.append(QStringLiteral("no dialog came for step %1").arg(m_seen.size() + 1));
            m_steps.clear();
        }
        return;
    }
    m_polling = true;
    // Described before the step runs, since the answer may change or destroy the dialog.
    m_seen.append(describe(dialog));
    // The QPointer becomes null when the dialog is destroyed, so a later dialog at the same
    // address still counts as new.
    m_lastAnswered = dialog;
    if (m_steps.empty()) {
        m_problems.append(QStringLiteral("unexpected dialog: ") + m_seen.constLast().text);
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->reject();
    } else {
        // Taken off the queue before it runs, so finished() is already true while the last step is
        // still answering.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }
    // Restarted after the step, so the time spent answering is not charged to the next dialog.
    m_waitingSince = std::chrono::steady_clock::now();
    m_polling = false;
}

void ModalDriver::typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

ModalDriver::Step ModalDriver::click(QMessageBox::StandardButton button)
{
    return [button](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A box without this button, or a dialog of another kind, is rejected so that the flow
        // goes on.
        QAbstractButton* target = box ? box->button(button) : nullptr;
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        else if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->reject();
    };
}

ModalDriver::Step ModalDriver::type(const QString& text)
{
    return [text](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        if (!edit) {
            if (auto* modal = qobject_cast<QDialog*>(dialog))
                modal->reject();
            return;
        }
        edit->setFocus();
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

ModalDriver::Step ModalDriver::cancel()
{
    return [](QWidget* dialog) {
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            QTest::keyClick(modal, Qt::Key_Escape);
    };
}

ModalDriver::Step ModalDriver::chooseFile(const QString& path)
{
    return [path](QWidget* dialog) {
        // This is the object name of the name box in Qt's own file dialog; a dialog without it is
        // rejected.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            if (auto* modal = qobject_cast<QDialog*>(dialog))
                modal->reject();
            return;
        }
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}
