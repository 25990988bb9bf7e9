// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the commands need from the user: modal questions, prompts and the event
// pump. The window layer implements it with Qt; tests script it.
class UserDialogs {
public:
    // YesNoDefaultNo: a question whose Yes writes over something or lets it
    // go, so that Enter pressed out of habit answers No, as Escape does.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo, YesNoCancel };
    enum class Icon { None, Question, Information, Warning };
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Echo { Normal, Masked };

    struct PromptResult {
        bool confirmed = false; // false when the user cancelled
        QString text;
    };

    virtual ~UserDialogs() = default;

    // Caption "Clorvane"; returns the button pressed (Cancel or No for a box
    // closed from its title bar, whichever the set has).
    virtual Answer messageBox(const QString& prompt, Buttons buttons, Icon icon) = 0;
    virtual PromptResult inputPrompt(const QString& prompt, Echo echo) = 0;

    // Handles pending repaints and timers but no user input, so that no click
    // can start a second command halfway through the current one.
    virtual void pumpEvents() = 0;
};
