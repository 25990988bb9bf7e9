// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentFiles.h"
#include "editor/LongLines.h"

#include <QString>
#include <QTextFormat>

#include <vector>

class QPlainTextEdit;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// The line end of a paragraph of the editor, kept in its block format; the
// last paragraph's is the one Enter types there. Join: none, a long line goes
// on in the next paragraph.
enum class LineEnd { CrLf = 0, Lf = 1, Cr = 2, Join = 3 };

// How the editor's document holds a text: one paragraph per line, each saying
// its line end in its block format, and a line longer than the policy allows
// (LongLines) in several paragraphs, each but the last ending in a join. The
// joins are nothing to the user: the text, the offsets a screen reader counts
// and a copy leave them out.
//
// After every edit, undo and redo: no paragraph is longer than
// longLines().longest(), and no join has an empty paragraph on either side.
// An edit keeps to it by calling settle() before its edit block ends, so that
// the cuts are in its undo step and are made before anything lays the
// paragraphs out; undo and redo then only go back and forth between states
// that keep to it.
class EditorLines {
public:
    static constexpr int Property = QTextFormat::UserProperty + 1;

    EditorLines(QPlainTextEdit& editor, LongLines longLines);

    const LongLines& longLines() const { return m_longLines; }

    // A character the editor takes for a line break: LF, CR, U+2028 or U+2029.
    static bool isLineBreak(char16_t c)
    {
        return c <= u'\r' ? (c == u'\n' || c == u'\r')
                          : (c == QChar::LineSeparator || c == QChar::ParagraphSeparator);
    }

    static LineEnd lineEndOf(const QTextBlock& block);
    // True when the paragraph goes on in the next one (its line end is a join).
    static bool endsInJoin(const QTextBlock& block);
    // The line end of the whole line the paragraph is part of, past its joins.
    static LineEnd lineEndOfLine(QTextBlock block);
    // True when the paragraph starts with a mark, or the second half of a
    // pair: a piece that starts there has cut a character in two.
    static bool startsInsideACharacter(const QTextBlock& block);
    // Sets the line end of the cursor's paragraph, in the edit going on.
    static void setLineEnd(QTextCursor& cursor, LineEnd lineEnd);

    // The whole text in and out (EditorTextCodec); a text set has no undo step.
    void setText(QString text);
    QString text() const;
    // The same a piece at a time: the text `pieces` gives goes into the
    // editor's document, which must be new and empty (false, with what came
    // before in it, when the source gives up); the text comes out in pieces.
    bool setTextInPieces(const DocumentFiles::EditorTextSource& pieces);
    bool textPieces(const DocumentFiles::TextPiece& piece) const;
    // The editor was given back a document it held before, whose text had
    // the joins and other line ends given.
    void documentRestored(bool joins, bool otherLineEnds)
    {
        m_joins = joins;
        m_otherLineEnds = otherLineEnds;
        m_joinsFresh = false;
    }
    bool joins() const { return m_joins; }
    bool otherLineEnds() const { return m_otherLineEnds; }

    // The text of the cursor's selection with the joins left out; every other
    // paragraph break is U+2029, as QTextCursor::selectedText() gives it.
    static QString selectedText(const QTextCursor& cursor);
    // selectedText() with each line break as "\n", as a copy gives it out.
    static QString copiedText(const QTextCursor& cursor);

    // Removes from the text the characters at the positions given (ascending).
    static void removeAt(QString& text, const std::vector<qsizetype>& positions);

    // True when every position from `a` to `b` (either way round) is the
    // break of a join: a move or a selection over them has covered nothing.
    bool onlyJoinsBetween(int a, int b) const;

    // Offsets count the characters alone, line breaks included, joins not.
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    int characterCount() const;
    // The characters between two offsets, as copiedText gives them.
    QString textBetween(int startOffset, int endOffset) const;

    // A line end other than CR LF was typed: the text is read paragraph by paragraph.
    void noteOtherLineEnds() { m_otherLineEnds = true; }

    // Cuts every paragraph from the one holding `from` to the one holding `to`
    // that is longer than the policy allows, and takes away the joins next to
    // an empty paragraph there (and at the paragraph before), in the edit
    // block going on.
    void settle(int from, int to);

    // A change of the document, as the text interface counts it: at `offset`,
    // `removed` characters gone and `inserted` put in.
    struct TextChange {
        int offset = 0;
        int removed = 0;
        QString inserted;
    };
    // The change the document reports (positions), in offsets. Call it for
    // every change, before anything else asks for an offset.
    TextChange changed(int from, int charsRemoved, int charsAdded);
    // A change that is not translated: the offsets are found again when asked.
    void changedUnseen() { m_joinsFresh = false; }

private:
    void refreshJoins() const;

    // The editor's document, the one it holds now.
    QTextDocument& document() const;

    QPlainTextEdit& m_editor;
    LongLines m_longLines;
    // Whether the document has, or had since its text was set, a join or a
    // line end other than CR LF. Without either the text is read whole and
    // offsets are positions.
    bool m_joins = false;
    bool m_otherLineEnds = false;

    // The document position of each join, and the offset it is at, for the
    // document as it was when `m_joinsFresh` was last set.
    mutable bool m_joinsFresh = false;
    mutable std::vector<int> m_joinPositions;
    mutable std::vector<int> m_joinOffsets;
};
