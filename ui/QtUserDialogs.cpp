// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtUserDialogs.h"

#include "CommandTexts.h"
#include "FrenchTranslation.h"
#include "UiTexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Turns the toolkit-free questions of UserDialogs into modal Qt dialogs and their outcome back
// into its own types. The helpers map icons, buttons and answers one way or the other; messageBox
// and inputPrompt build a dialog on the stack, set its texts, then block in exec() until the user
// closes it. Button texts are set by hand only when Qt's own translation does not supply them.
QMessageBox::Icon qtIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(UserDialogs::Buttons buttons)
{
    switch (buttons) {
    case UserDialogs::Buttons::YesNo:
    // Both kinds show the same two buttons; they differ only in the default that messageBox sets.
    case UserDialogs::Buttons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case UserDialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserDialogs::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A box closed from its title bar or with Escape answers Cancel where it has
// one, otherwise No, otherwise OK.
QMessageBox::StandardButton escapeButton(UserDialogs::Buttons buttons)
{
    switch (buttons) {
    case UserDialogs::Buttons::YesNo:
    case UserDialogs::Buttons::YesNoDefaultNo:
        return QMessageBox::No;
    case UserDialogs::Buttons::YesNoCancel:
        return QMessageBox::Cancel;
    case UserDialogs::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

UserDialogs::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return UserDialogs::Answer::Yes;
    case QMessageBox::No:
        return UserDialogs::Answer::No;
    case QMessageBox::Cancel:
        return UserDialogs::Answer::Cancel;
    // OK is the one button of qtButtons not named above, so it falls here.
    default:
        return UserDialogs::Answer::Ok;
    }
}

void setFrenchText(QAbstractButton* button, const QString& text)
{
    // button() gives null for a button the box does not have, so the callers can go through every
    // text whatever set is shown.
    if (button)
        button->setText(text);
}

void setFrenchTexts(QMessageBox& box)
{
    setFrenchText(box.button(QMessageBox::Yes), UiTexts::YesButton);
    setFrenchText(box.button(QMessageBox::No), UiTexts::NoButton);
    setFrenchText(box.button(QMessageBox::Cancel), UiTexts::CancelButton);
    setFrenchText(box.button(QMessageBox::Ok), UiTexts::OkButton);
}

void setFrenchTexts(QInputDialog& dialog)
{
    // QInputDialog builds its buttons only when it is first shown or asked for its size.
    dialog.ensurePolished();
    (void)dialog.sizeHint();
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        setFrenchText(box->button(QDialogButtonBox::Ok), UiTexts::OkButton);
        setFrenchText(box->button(QDialogButtonBox::Cancel), UiTexts::CancelButton);
    }
}

} // namespace

QtUserDialogs::QtUserDialogs(QWidget* parent)
    : m_parent(parent)
{
}

UserDialogs::Answer QtUserDialogs::messageBox(const QString& prompt, Buttons buttons, Icon icon)
{
    QMessageBox box(qtIcon(icon), CommandTexts::ApplicationTitle, prompt, qtButtons(buttons),
                    m_parent);
    // Enter answers Yes unless the question is YesNoDefaultNo, where it answers No; a box with
    // only OK defaults to that.
    box.setDefaultButton(buttons == Buttons::Ok               ? QMessageBox::Ok
                         : buttons == Buttons::YesNoDefaultNo ? QMessageBox::No
                                                              : QMessageBox::Yes);
    box.setEscapeButton(escapeButton(buttons));
    if (!FrenchTranslation::standardButtonsTranslated())
        setFrenchTexts(box);
    return answerOf(box.exec());
}

UserDialogs::PromptResult QtUserDialogs::inputPrompt(const QString& prompt, Echo echo)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(CommandTexts::ApplicationTitle);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    dialog.setTextEchoMode(echo == Echo::Masked ? QLineEdit::Password : QLineEdit::Normal);
    // This has to come before exec(), which returns only once the dialog is closed.
    if (!FrenchTranslation::standardButtonsTranslated())
        setFrenchTexts(dialog);
    PromptResult result;
    result.confirmed = dialog.exec() == QDialog::Accepted;
    // Text is filled in only on acceptance, so callers tell a cancelled prompt from an empty
    // answer by the confirmed flag.
    if (result.confirmed)
        result.text = dialog.textValue();
    // The answer must be taken out before the field is emptied, or the result would be empty too.
    dialog.setTextValue(QString());
    return result;
}

void QtUserDialogs::pumpEvents()
{
    // Lets pending work such as repaints run during a long command. Keys and clicks stay queued
    // for a later pass, so they cannot start another command in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
