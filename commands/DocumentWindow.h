// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenFileDialog.h"

#include <QString>

// What the commands need from the main window. Heights are the window's outer
// height in twips (15 to a pixel).
class DocumentWindow {
public:
    static constexpr int PanelHiddenHeight = 5475;
    static constexpr int PanelShownHeight = 7830;

    virtual ~DocumentWindow() = default;

    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;

    // The editor's text, in the form DocumentCodePage::toEditorText gives and
    // fromEditorText takes: each line end of a document keeps a form of its
    // own ("\n" or U+2029 for CR LF, U+2028 for a lone LF, "\r" for a lone CR),
    // so that a text set and read back unedited gives the document's bytes
    // again. Conversion to the document's bytes is the caller's.
    virtual QString editorText() const = 0;
    virtual void setEditorText(QString text) = 0;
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
};
