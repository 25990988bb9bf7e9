// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LineEndEditing.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTextFormat>

#include <functional>
#include <vector>

class QKeyEvent;
class QPlainTextEdit;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// Qt lays a paragraph out whole, and a line with no break opportunity (a run of
// digits, of one letter, a hex dump) in a time that grows with the square of its
// length: a line of 1 MB took seconds, one of 10 MB minutes, and every key typed
// in it laid it all out again. A line longer than Longest characters is
// therefore held as several paragraphs of about Piece characters, each but the
// last ending in a join, which the text read back leaves out: each piece is
// laid out and wrapped on its own, only when it comes into sight.
//
// For the user the joins are nothing: a copy leaves them out, Left and Right
// cross one as they cross nothing, Backspace and Delete next to one take the
// character beyond it, a removal across one leaves the joined paragraph with
// the line end of the last (LineEndEditing), and Enter in a piece ends the
// line with the line end of the whole line. Home and End go to the start and
// end of the line on screen, a piece's last one included, as in any wrapped
// line. A piece that a key or a typed-in text makes longer than Longest is
// split again in the same undo step (after any other edit, in one of its own).
class LongLines : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype Longest = 4096;
    static constexpr qsizetype Piece = 2048;

    explicit LongLines(QPlainTextEdit* editor);

    // Follows the edits of `document`, which the editor has just taken.
    void watch(QTextDocument* document);

    // Where joins go in an editor text (a join before each position given):
    // every line longer than Longest is cut into pieces of about Piece
    // characters, after a space where there is one near the cut.
    static std::vector<qsizetype> cuts(QStringView text);

    // The text of the cursor's selection with the joins left out; every other
    // paragraph break is U+2029, as QTextCursor::selectedText() gives it.
    static QString selectedText(const QTextCursor& cursor);
    // selectedText() with each line break as "\n", as a copy gives it out.
    static QString copiedText(const QTextCursor& cursor);

    // Backspace with no modifier but Shift.
    static bool isBackspace(const QKeyEvent& event);

    // Removes from the text the characters at the positions given (ascending).
    static void removeAt(QString& text, const std::vector<qsizetype>& positions);

    // LineEndEditing::insertTyped, with a long line of the text in pieces, in
    // the same undo step.
    void insertTyped(QTextCursor& cursor, QStringView text);

    // True once the document has or had a join or a line end other than CR LF,
    // so that its text must be read paragraph by paragraph; false, no paragraph
    // has either. Set here for the joins and for what insertTyped types, by the
    // editor for a text it sets and a line end it types itself.
    bool readByParagraph() const { return m_readByParagraph; }
    void setReadByParagraph(bool read) { m_readByParagraph = read; }

    // Handles the keys that must see the joins as nothing; `pass` hands the
    // key to the editor. False when the key is none of them.
    bool keyPress(QKeyEvent* event, const std::function<void()>& pass);

private:
    void splitLongBlocks();
    void splitBlocks(int from, int to);

    QPlainTextEdit* m_editor;
    QMetaObject::Connection m_watched;
    bool m_readByParagraph = false;
    // True while LongLines makes an edit that it splits itself: the change the
    // text document reports when that edit ends needs no split after it.
    bool m_splitting = false;
    bool m_splitQueued = false;
    int m_changedFrom = 0;
    int m_changedTo = 0;
};
