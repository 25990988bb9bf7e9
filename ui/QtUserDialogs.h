// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDialogs.h"

class QWidget;

// The commands' questions and prompts as Qt's modal message boxes and input
// dialogs, all with the caption "Clorvane" and French button texts.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent);

    // For a window whose messages stand over it, when the dialogs are made
    // before the window they serve.
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer messageBox(const QString& prompt, Buttons buttons, Icon icon) override;
    PromptResult inputPrompt(const QString& prompt, Echo echo) override;
    void pumpEvents() override;

private:
    QWidget* m_parent;
};
