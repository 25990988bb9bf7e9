// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditorLines.h"

#include <QPlainTextEdit>
#include <QStringView>
#include <QTextCursor>

#include <functional>
#include <optional>

class QKeyEvent;

// The editor `Text1`. A document may hold three kinds of line end (CR LF, a
// lone LF, a lone CR) and must come back byte for byte, but Qt's text document
// makes every line break a paragraph break. Each line therefore stays one
// paragraph, saying its line end in its block format, and a long line is held
// in several (EditorLines). The text goes in and out in the form
// DocumentCodePage gives and takes (EditorTextCodec).
//
// Enter and a pasted line break end the line with the line end of the line
// they are typed in (CR LF in a new text), so a file keeps its own kind of
// line end; Shift+Enter ends it with a lone LF. Removals take away exactly
// what they cover (LineEndEditing), and a copy keeps every character. For the
// user the joins of a long line are nothing: Left and Right cross one as they
// cross nothing, Backspace and Delete next to one take the character beyond
// it, a removal across one leaves the joined paragraph with the line end of
// the last, and Enter in a piece ends the line with the line end of the whole
// line. Home and End go to the start and end of the line on screen, a piece's
// last one included, as in any wrapped line.
//
// Every edit that could take a paragraph past its length, empty a piece or
// join lines is made here, in one undo step with the cuts it needs, before
// anything asks where the cursor is on screen; the others are left to the
// text document, which runs typed letters into one undo step.
//
// It takes its font from the form it is on, laid out without shaping, and its
// text can be made larger or smaller: Ctrl+plus (or Ctrl+=), Ctrl+minus and
// Ctrl+0 work from anywhere in its window, Ctrl with the wheel over the text;
// Ctrl+0 is taken by its key, so that it works where the key gives another
// character. Ctrl+Y redoes as Ctrl+Shift+Z does.
class DocumentEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentEditor(QWidget* parent = nullptr, LongLines longLines = LongLines());

    void setDocumentText(QString text);
    QString documentText() const;
    // The same, a piece at a time. The text set goes into a document of its
    // own, shown as it grows, which takes the earlier one's place once whole;
    // a source that gives up leaves the earlier document, edits and undo
    // included (false). The text read comes in pieces of about
    // EditorTextCodec::PieceSize characters, without a copy of the whole.
    bool setDocumentTextInPieces(const DocumentFiles::EditorTextSource& pieces);
    bool documentTextPieces(const DocumentFiles::TextPiece& piece) const;
    // At least the number of characters documentText() gives.
    qint64 documentTextSize() const;

    // How the document holds its lines.
    const EditorLines& lines() const { return m_lines; }

    // Replaces the selection of `cursor` with `text` as a paste does, in one
    // undo step, and puts the editor's cursor after it.
    void typeOver(QTextCursor cursor, QStringView text);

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
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the editor `document`, whose changes it follows from then on.
    void adopt(QTextDocument* document);
    // What a key does, decided once.
    enum class KeyKind {
        Redo,
        Move, // by a character or a word: a join is crossed as nothing
        Enter,
        LineBreak, // Shift+Enter
        Cut,
        Removal,
        Typing,
        Other, // the text document's own
    };
    struct KeyAction {
        KeyKind kind = KeyKind::Other;
        // Removal: what it takes away, selected. Typing: the text typed.
        QTextCursor removal;
        QString text;
        // The text document would make the edit as this editor does, within
        // one paragraph, leaving no paragraph too long and no piece empty.
        bool simple = false;
    };
    KeyAction classify(QKeyEvent* event) const;
    // What a removal key takes away, selected; nullopt for other keys.
    std::optional<QTextCursor> removalBy(QKeyEvent* event) const;
    static bool typesText(const QKeyEvent* event);
    void moveCrossingJoins(QKeyEvent* event);
    // A selection of joins alone becomes none.
    void dropSelectionOfJoins();
    bool m_crossing = false; // while a move goes on past the joins it crossed
    // True when the paragraph of `cursor`, its selection replaced by `inserted`
    // characters, stays as long as a paragraph may be and, in a long line,
    // not empty.
    bool staysWithinParagraph(const QTextCursor& cursor, qsizetype inserted) const;

    // Makes `change` on `cursor` and the cuts it needs, in one undo step, then
    // puts the editor's cursor where the change left `cursor`.
    void edit(QTextCursor cursor, const std::function<void(QTextCursor&)>& change);
    void cutSelection();
    void removeSelected();
    void contentsChanged(int from, int charsRemoved, int charsAdded);
    void keepChangesToItself();

    EditorLines m_lines;
    // True while edit() makes a change: it tells screen readers itself.
    bool m_editing = false;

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
};
