// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandTexts.h"
#include "DocumentWindow.h"
#include "OpenFileDialog.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

// The shared open dialog with the user's choices queued in advance: a path is
// chosen, std::nullopt is a cancel.
class FakeOpenFileDialog : public OpenFileDialog {
public:
    void choose(std::optional<QString> path) { m_choices.push_back(std::move(path)); }

    bool showOpen() override
    {
        // Counted before the queue is looked at, so cancelled and unscripted calls count too.
        ++shows;
        // An empty queue acts as a cancel, and the file name set earlier stays as it was.
        if (m_choices.empty())
            return false;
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

// Stands in for the real window: tests set its public fields beforehand and read its counters
// afterwards to see what the commands did.
class FakeDocumentWindow : public DocumentWindow {
public:
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override { m_title = title; }
    void setEditorText(QString newText)
    {
        text = std::move(newText);
        ++textSets;
    }
    // The text in pieces of `pieceSize` characters.
    bool editorTextPieces(const DocumentFiles::TextPiece& piece) const override
    {
        // A text of 12 characters goes out as 5, 5 and 2; an empty one makes no call and still
        // succeeds. pieceSize must stay above zero or the loop would not advance.
        for (qsizetype at = 0; at < text.size(); at += pieceSize) {
            if (!piece(QStringView(text).sliced(at, std::min(pieceSize, text.size() - at))))
                return false;
        }
        return true;
    }
    qint64 editorTextSize() const override { return text.size(); }
    bool setEditorTextInPieces(const DocumentFiles::EditorTextSource& pieces) override
    {
        // The pieces are gathered aside, so a source that fails leaves text and textSets
        // untouched, though piecesSet keeps what it counted.
        QString built;
        if (!pieces([&](QStringView piece) {
                built += piece;
                ++piecesSet;
                return true;
            }))
            return false;
        setEditorText(std::move(built));
        return true;
    }
    void textSaved() override { ++savedTexts; }
    void enableSave() override { saveEnabled = true; }
    OpenFileDialog& Comm() override { return comm; }
    QString directoryPath() const override { return directory; }
    QString nameText() const override { return name; }
    void setOuterHeight(int twips) override { height = twips; }
    void setBusy(bool busy) override
    {
        // Returns to 0 only when each setBusy(true) is matched by a setBusy(false), while
        // busyCount counts just the former.
        busyDepth += busy ? 1 : -1;
        if (busy)
            ++busyCount;
    }

    // The user cancels a long work at its advance number `cancelAt` (from 1
    // on, over every work; 0, never).
    std::unique_ptr<WorkProgress> startWork(const QString& label) override
    {
        works.push_back(label);
        // The progress object keeps a reference to this window, so it must not be used after the
        // window is gone.
        return std::make_unique<Progress>(*this);
    }

    FakeOpenFileDialog comm;
    QString text;
    // Small, so that even short test texts are split over several pieces.
    qsizetype pieceSize = 5;
    int piecesSet = 0;
    int cancelAt = 0;
    int advances = 0;
    QStringList works;
    int textSets = 0;
    int savedTexts = 0;
    bool saveEnabled = false;
    QString directory;
    QString name;
    int height = PanelShownHeight;
    int busyDepth = 0;
    int busyCount = 0;

private:
    class Progress : public WorkProgress {
    public:
        explicit Progress(FakeDocumentWindow& window)
            : m_window(window)
        {
        }
        // The count is raised before it is compared, so a cancelAt of 0 is not met. With cancelAt
        // at 3, the first two advances return true, the third false, and a fourth would return
        // true again. The count lives in the window, so a new work carries on from the last one's
        // number.
        bool advance(qint64, qint64) override { return ++m_window.advances != m_window.cancelAt; }

    private:
        FakeDocumentWindow& m_window;
    };

    QString m_title = CommandTexts::ApplicationTitle;
};
