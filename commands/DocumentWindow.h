// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentFiles.h"
#include "OpenFileDialog.h"
#include "WorkProgress.h"

#include <QString>

#include <memory>

// What the commands need from the main window. Heights are the window's outer
// height in twips (15 to a pixel).
class DocumentWindow {
public:
    static constexpr int PanelHiddenHeight = 5475;
    static constexpr int PanelShownHeight = 7830;

    virtual ~DocumentWindow() = default;

    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;

    // The editor's text a piece at a time, in order, without a copy of the
    // whole (a DocumentFiles::EditorTextSource); false when `piece` returned
    // false. The text is in the form DocumentCodePage::toEditorText gives and
    // fromEditorText takes: each line end of a document keeps a form of its
    // own ("\n" or U+2029 for CR LF, U+2028 for a lone LF, "\r" for a lone CR),
    // so that a text set and read back unedited gives the document's bytes
    // again. Conversion to the document's bytes is the caller's.
    virtual bool editorTextPieces(const DocumentFiles::TextPiece& piece) const = 0;
    // At least as many characters as the pieces hold in all.
    virtual qint64 editorTextSize() const = 0;
    // Puts the text `pieces` gives in place of the editor's, a piece at a
    // time; a piece may end anywhere, in the middle of a line too. Nothing
    // changes, the earlier text stays, when the source gives up: then false.
    virtual bool setEditorTextInPieces(const DocumentFiles::EditorTextSource& pieces) = 0;
    // The editor's text as it is now has been written to a file: the window
    // holds no unsaved edits until the next one.
    virtual void textSaved() = 0;

    virtual void enableSave() = 0;
    virtual OpenFileDialog& Comm() = 0;

    // The save panel: the directory list's current path, the name box's text.
    virtual QString directoryPath() const = 0;
    virtual QString nameText() const = 0;
    virtual void setOuterHeight(int twips) = 0;

    // Shows the wait cursor during a long read or write; calls nest.
    virtual void setBusy(bool busy) = 0;
    // A long read or write, named by `label`, begins; it ends when the
    // progress is destroyed.
    virtual std::unique_ptr<WorkProgress> startWork(const QString& label) = 0;
};
