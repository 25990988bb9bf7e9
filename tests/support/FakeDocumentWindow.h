// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandTexts.h"
#include "DocumentWindow.h"
#include "OpenFileDialog.h"

#include <deque>
#include <optional>
#include <QString>

// The shared open dialog with the user's choices queued in advance: a path is
// chosen, std::nullopt is a cancel.
class FakeOpenFileDialog : public OpenFileDialog {
public:
    // Choices are used in the order queued, one for each showing.
    void choose(std::optional<QString> path) { m_choices.push_back(std::move(path)); }

    bool showOpen() override
    {
        // Counted before the queue is looked at, so cancelled and unscripted showings count too.
        ++shows;
        // With nothing queued the dialog acts as cancelled, and the file name keeps its earlier
        // value.
        if (m_choices.empty())
            return false;
        // Copied out first, because the pop destroys the front element. A queued cancel is used up
        // as well.
        std::optional<QString> choice = m_choices.front();
        m_choices.pop_front();
        if (!choice)
            return false;
        setFileName(*choice);
        return true;
    }

    int shows = 0;

private:
    std::deque<std::optional<QString>> m_choices;
};

class FakeDocumentWindow : public DocumentWindow {
public:
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override { m_title = title; }
    // A copy of its own, as the editor's text is: taking it out needs memory.
    QString editorText() const override { return QString(text.constData(), text.size()); }
    void setEditorText(QString newText) override
    {
        text = std::move(newText);
        // Counts every call, even one that sets the same text, so a reload can be told from no
        // change.
        ++textSets;
    }
    void textSaved() override { ++savedTexts; }
    void enableSave() override { saveEnabled = true; }
    OpenFileDialog& Comm() override { return comm; }
    QString directoryPath() const override { return directory; }
    QString nameText() const override { return name; }
    void setOuterHeight(int twips) override { height = twips; }
    void setBusy(bool busy) override
    {
        // Nested calls balance: on, on, off, off runs 1, 2, 1, 0. CommandsFixture checks for 0 in
        // TearDown, while busyCount keeps the number of starts.
        busyDepth += busy ? 1 : -1;
        if (busy)
            ++busyCount;
    }

    FakeOpenFileDialog comm;
    QString text;
    int textSets = 0;
    int savedTexts = 0;
    bool saveEnabled = false;
    QString directory;
    QString name;
    int height = PanelShownHeight;
    int busyDepth = 0;
    int busyCount = 0;

private:
    QString m_title = CommandTexts::ApplicationTitle;
};
