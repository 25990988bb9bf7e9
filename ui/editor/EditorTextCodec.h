// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentFiles.h"

#include <QString>

#include <optional>

class LongLines;
class QPlainTextEdit;
class QTextDocument;

// The editor's text in and out, in the form DocumentCodePage gives and takes:
// "\n" or U+2029 for CR LF, U+2028 for a lone LF, "\r" for a lone CR. In the
// document each line break is a paragraph break, the paragraph saying its line
// end in its block format (EditorLines::Property), and a line longer than the
// policy allows is held in pieces ended by joins, which the text read back
// leaves out.
class EditorTextCodec {
public:
    // What a text put in holds besides paragraphs ending in CR LF.
    struct Shape {
        bool joins = false;
        bool otherLineEnds = false;
    };

    // Replaces the editor's whole document with `text`, with no undo step.
    static Shape write(QPlainTextEdit& editor, QString text, const LongLines& longLines);

    // Builds `document`, empty, from the text `pieces` gives, a piece cut
    // anywhere, with no undo step; nothing when the source gave up midway
    // (the document then holds what came before).
    static std::optional<Shape> writeInPieces(QTextDocument& document,
                                              const DocumentFiles::EditorTextSource& pieces,
                                              const LongLines& longLines);

    // The document's text. `byParagraph` false: no paragraph has a join or a
    // line end other than CR LF, and the text is read whole.
    static QString read(const QTextDocument& document, bool byParagraph);
    // The same a piece at a time, in pieces of about PieceSize characters,
    // without a copy of the whole; false when `piece` returned false.
    static constexpr int PieceSize = 1 << 19;
    static bool readInPieces(const QTextDocument& document, bool byParagraph,
                             const DocumentFiles::TextPiece& piece);

private:
    class Appender;
};
