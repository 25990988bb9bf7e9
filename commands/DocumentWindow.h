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

    // The editor's text takes "\n" line breaks and gives each line break back
    // as "\n" or as a paragraph or line separator (U+2029, U+2028), as
    // DocumentCodePage::fromEditorText reads them; conversion to the
    // document's form is the caller's.
    virtual QString editorText() const = 0;
    virtual void setEditorText(QString text) = 0;

    virtual void enableSave() = 0;
    virtual OpenFileDialog& Comm() = 0;

    // The save panel: the directory list's current path, the name box's text.
    virtual QString directoryPath() const = 0;
    virtual QString nameText() const = 0;
    virtual void setOuterHeight(int twips) = 0;

    // Shows the wait cursor during a long read or write; calls nest.
    virtual void setBusy(bool busy) = 0;
};
