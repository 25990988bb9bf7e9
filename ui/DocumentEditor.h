// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentFiles.h"
#include "LineEndEditing.h"

#include <QPlainTextEdit>
#include <QStringView>
#include <QTextCursor>

#include <optional>

class LongLines;
class QKeyEvent;

// The editor `Text1`. A document may hold three kinds of line end (CR LF, a
// lone LF, a lone CR) and must come back byte for byte, but Qt's text document
// makes every line break a paragraph break. Each line therefore stays one
// paragraph, which keeps even very long files quick to edit, and a paragraph
// that ends with a lone LF or a lone CR says so in its block format. The text
// goes in and out in the form DocumentCodePage gives and takes: "\n" or U+2029
// for CR LF, U+2028 for a lone LF, "\r" for a lone CR.
//
// Enter and a pasted line break end the line with the line end of the line
// they are typed in (CR LF in a new text), so a file keeps its own kind of
// line end; Shift+Enter ends it with a lone LF. Removals take away exactly
// what they cover (LineEndEditing), and a copy keeps every character. A long
// line is held in several paragraphs (LongLines).
//
// It takes its font from the form it is on, laid out without shaping, and its
// text can be made larger or smaller: Ctrl+plus (or Ctrl+=), Ctrl+minus and
// Ctrl+0 work from anywhere in its window, Ctrl with the wheel over the text;
// Ctrl+0 is taken by its key, so that it works where the key gives another
// character. Ctrl+Y redoes as Ctrl+Shift+Z does.
class DocumentEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentEditor(QWidget* parent = nullptr);

    void setDocumentText(QString text);
    QString documentText() const;
    // The same, a piece at a time. The text set is built apart and takes the
    // earlier one's place once whole; a source that gives up leaves the
    // earlier text (false). The pieces read give the text in pieces of about
    // TextPieceSize characters, without a copy of the whole.
    static constexpr int TextPieceSize = 1 << 19;
    bool setDocumentTextInPieces(const DocumentFiles::EditorTextSource& pieces);
    bool documentTextPieces(const DocumentFiles::TextPiece& piece) const;
    // At least the number of characters documentText() gives.
    qint64 documentTextSize() const;

    // Makes the text `points` larger, or smaller when negative, within the
    // sizes a text is still read at.
    void zoomBy(int points);
    // Back to the form's size.
    void resetZoom();

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TextAppender;

    // The edits the text document would make with line ends of its own
    // choosing: Enter, Shift+Enter, Cut, a removal that joins lines, a text
    // typed over more than one line. False for any other key.
    bool editKeepingLineEnds(QKeyEvent* event);
    // What a removal key takes away, selected; nullopt for other keys.
    std::optional<QTextCursor> removalBy(QKeyEvent* event) const;
    static bool typesText(const QKeyEvent* event);
    void typeIn(QTextCursor& cursor, QStringView text);
    void cutSelection();
    void removeSelected();

    // While a text dragged within the editor is dropped: where it was taken
    // from, and the line end of the last line it reached.
    struct Dragged {
        QTextCursor from;
        LineEnd lineEnd;
    };
    std::optional<Dragged> m_dragged;

    void addZoomKeys();
    // Ctrl and the key where 0 is, in a control of this window, whatever
    // character it gives (a Ctrl+0 that gives 0 is the shortcut's).
    bool isTopRowZero(QObject* receiver, const QKeyEvent& key) const;

    int m_wheelZoom = 0; // eighths of a degree not yet turned into a zoom step
    // Lines longer than a few thousand characters are held in pieces; it also
    // knows whether any paragraph has a join or a line end other than CR LF.
    LongLines* m_longLines;
};
