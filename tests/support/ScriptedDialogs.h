// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDialogs.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

// A user who answers from a script. Every box or prompt must be the next one
// the script expects, word for word; an unexpected one fails the test and is
// answered with Cancel so that no loop under test can run forever.
class ScriptedDialogs : public UserDialogs {
public:
    struct Step {
        enum class Kind { Message, Prompt };
        Kind kind;
        QString text;         // the expected prompt
        bool partial = false; // text need only appear in the prompt
        Answer answer = Answer::Ok;
        PromptResult reply;
        Echo echo = Echo::Masked;
        std::function<void()> onShown; // runs while the box is up
    };

    ScriptedDialogs& message(const QString& text, Answer answer = Answer::Ok,
                             std::function<void()> onShown = {})
    {
        m_steps.push_back(
            {Step::Kind::Message, text, false, answer, {}, Echo::Masked, std::move(onShown)});
        return *this;
    }
    // A message whose text is only known in part (it names a path or a reason).
    ScriptedDialogs& messageContaining(const QString& part, Answer answer = Answer::Ok)
    {
        m_steps.push_back({Step::Kind::Message, part, true, answer, {}, Echo::Masked, {}});
        return *this;
    }
    ScriptedDialogs& type(const QString& prompt, const QString& typed,
                          std::function<void()> onShown = {})
    {
        m_steps.push_back({Step::Kind::Prompt,
                           prompt,
                           false,
                           Answer::Ok,
                           {true, typed},
                           Echo::Masked,
                           std::move(onShown)});
        return *this;
    }
    ScriptedDialogs& cancelPrompt(const QString& prompt)
    {
        m_steps.push_back(
            {Step::Kind::Prompt, prompt, false, Answer::Cancel, {false, {}}, Echo::Masked, {}});
        return *this;
    }

    Answer messageBox(const QString& prompt, Buttons buttons, Icon icon) override
    {
        shown << prompt;
        lastButtons = buttons;
        lastIcon = icon;
        if (m_steps.empty() || m_steps.front().kind != Step::Kind::Message) {
            ADD_FAILURE() << "unexpected message: " << prompt.toStdString();
            return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        }
        Step step = take();
        if (step.partial) {
            EXPECT_TRUE(prompt.contains(step.text))
                << prompt.toStdString() << " lacks " << step.text.toStdString();
        } else {
            EXPECT_EQ(prompt.toStdString(), step.text.toStdString());
        }
        if (step.onShown)
            step.onShown();
        return step.answer;
    }

    PromptResult inputPrompt(const QString& prompt, Echo echo) override
    {
        shown << prompt;
        if (m_steps.empty() || m_steps.front().kind != Step::Kind::Prompt) {
            ADD_FAILURE() << "unexpected prompt: " << prompt.toStdString();
            return {};
        }
        Step step = take();
        EXPECT_EQ(prompt.toStdString(), step.text.toStdString());
        EXPECT_EQ(echo, step.echo) << "a password prompt must hide what is typed";
        if (step.onShown)
            step.onShown();
        return step.reply;
    }

    void pumpEvents() override { ++pumps; }

    bool finished() const { return m_steps.empty(); }

    QStringList shown;
    Buttons lastButtons = Buttons::Ok;
    Icon lastIcon = Icon::None;
    int pumps = 0;

private:
    Step take()
    {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step;
    }

    std::deque<Step> m_steps;
};
