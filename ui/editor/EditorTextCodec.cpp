// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorTextCodec.h"

#include "editor/DocumentTextReader.h"
#include "editor/EditorLines.h"
#include "editor/LongLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

LineEnd lineEndOf(char16_t c)
{
    if (c == QChar::LineSeparator)
        return LineEnd::Lf;
    return c == u'\r' ? LineEnd::Cr : LineEnd::CrLf;
}

// Where a run of line breaks of one kind ends, just after its last break.
struct Run {
    qsizetype end;
    LineEnd lineEnd;
};

} // namespace

// Builds a document's paragraphs from editor text that arrives a piece at a
// time, cut anywhere: every line break becomes a paragraph break, and a long
// line is cut into paragraphs joined by joins. The text goes in a run of
// breaks of one kind at a time, and the paragraphs a run makes take the block
// format the cursor has when it goes in. A line still open at the end of a
// piece goes on in the next one, or, when the two parts would make it longer
// than the policy allows, is joined to it.
class EditorTextCodec::Appender {
public:
    Appender(QTextDocument& document, const LongLines& longLines)
        : m_cursor(&document)
        , m_longLines(longLines)
    {
        m_cursor.beginEditBlock();
    }

    void append(QString text)
    {
        const std::vector<qsizetype> cuts = m_longLines.cuts(text);
        if (m_open > 0 && m_open + firstLineBreak(text) > m_longLines.longest())
            endParagraph(LineEnd::Join);
        std::vector<Run> runs;
        auto* chars = reinterpret_cast<char16_t*>(text.data());
        auto cut = cuts.begin();
        for (qsizetype i = 0; i < text.size(); ++i) {
            for (; cut != cuts.end() && *cut == i; ++cut) {
                if (!runs.empty() && runs.back().lineEnd == LineEnd::Join)
                    runs.back().end = i;
                else
                    runs.push_back({i, LineEnd::Join});
            }
            const char16_t c = chars[i];
            if (!EditorLines::isLineBreak(c))
                continue;
            const LineEnd lineEnd = lineEndOf(c);
            m_shape.otherLineEnds = m_shape.otherLineEnds || lineEnd != LineEnd::CrLf;
            chars[i] = QChar::ParagraphSeparator;
            if (!runs.empty() && runs.back().lineEnd == lineEnd)
                runs.back().end = i + 1;
            else
                runs.push_back({i + 1, lineEnd});
        }
        m_shape.joins = m_shape.joins || !cuts.empty();
        qsizetype from = 0;
        cut = cuts.begin();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            setLineEnd(runs[r].lineEnd);
            // A join has no character of its own: each piece goes in, then a break.
            if (runs[r].lineEnd == LineEnd::Join) {
                for (; cut != cuts.end() && *cut <= runs[r].end; ++cut) {
                    m_cursor.insertText(text.sliced(from, *cut - from));
                    m_cursor.insertBlock();
                    from = *cut;
                }
            } else {
                m_lastLineEnd = runs[r].lineEnd;
            }
            // The last line has no line end of its own: it goes in with the last run.
            const qsizetype end = r + 1 < runs.size() ? runs[r].end : text.size();
            if (end > from)
                m_cursor.insertText(
                    from == 0 && end == text.size() ? text : text.sliced(from, end - from));
            from = std::max(from, end);
        }
        if (runs.empty() && !text.isEmpty())
            m_cursor.insertText(text);
        m_open = m_cursor.block().length() - 1;
    }

    Shape finish()
    {
        // The last paragraph says the line end of the line before it, as
        // Enter there would give, never a join.
        if (EditorLines::lineEndOf(m_cursor.block()) == LineEnd::Join)
            setLineEnd(m_lastLineEnd);
        m_cursor.endEditBlock();
        return m_shape;
    }

private:
    static qsizetype firstLineBreak(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (EditorLines::isLineBreak(text[i].unicode()))
                return i;
        }
        return text.size();
    }

    void setLineEnd(LineEnd lineEnd)
    {
        QTextBlockFormat format;
        format.setProperty(EditorLines::Property, int(lineEnd));
        m_cursor.setBlockFormat(format);
    }

    void endParagraph(LineEnd lineEnd)
    {
        setLineEnd(lineEnd);
        m_shape.joins = true;
        m_cursor.insertBlock();
    }

    QTextCursor m_cursor;
    const LongLines& m_longLines;
    qsizetype m_open = 0; // characters of the line still open at the end
    LineEnd m_lastLineEnd = LineEnd::CrLf;
    Shape m_shape;
};

EditorTextCodec::Shape EditorTextCodec::write(QPlainTextEdit& editor, QString text,
                                              const LongLines& longLines)
{
    Shape shape;
    shape.otherLineEnds = text.contains(QChar::LineSeparator) || text.contains(u'\r');
    shape.joins = !longLines.cuts(text).empty();
    if (!shape.otherLineEnds && !shape.joins) {
        editor.setPlainText(text);
        return shape;
    }
    editor.setPlainText(QString());
    QTextDocument* doc = editor.document();
    doc->setUndoRedoEnabled(false);
    Appender appender(*doc, longLines);
    appender.append(std::move(text));
    shape = appender.finish();
    doc->setUndoRedoEnabled(true);
    return shape;
}

std::optional<EditorTextCodec::Shape>
EditorTextCodec::writeInPieces(QTextDocument& document,
                               const DocumentFiles::EditorTextSource& pieces,
                               const LongLines& longLines)
{
    document.setUndoRedoEnabled(false);
    Appender appender(document, longLines);
    const bool whole = pieces([&](QStringView piece) {
        appender.append(piece.toString());
        return true;
    });
    const Shape shape = appender.finish();
    document.setUndoRedoEnabled(true);
    if (!whole)
        return std::nullopt;
    return shape;
}

QString EditorTextCodec::read(const QTextDocument& document, bool byParagraph)
{
    // toPlainText() would turn a no-break space into a plain one; the raw text
    // keeps every character, and gives each paragraph break as U+2029.
    if (!byParagraph)
        return document.toRawText();
    QString text;
    text.reserve(document.characterCount());
    readInPieces(document, byParagraph, [&text](QStringView piece) {
        text += piece;
        return true;
    });
    return text;
}

bool EditorTextCodec::readInPieces(const QTextDocument& document, bool byParagraph,
                                   const DocumentFiles::TextPiece& piece)
{
    // The paragraph break that ends the document is no part of its text.
    const int end = document.characterCount() - 1;
    DocumentTextReader reader(document);
    // One string holds each piece in turn.
    QString text;
    if (!byParagraph) {
        for (int from = 0; from < end; from += PieceSize) {
            reader.take(std::min(end - from, PieceSize), text);
            if (!piece(text))
                return false;
        }
        return true;
    }
    // Paragraphs are taken whole, several at a time; the walk adds up their
    // lengths rather than asking each its position.
    std::vector<int> lineEndOfFormat;
    std::vector<std::pair<int, LineEnd>> ends; // in the piece, the paragraphs that are no CR LF
    int from = 0;
    int position = 0;
    QTextBlock next;
    for (QTextBlock block = document.begin(); block.isValid(); block = next) {
        next = block.next();
        position += block.length();
        const bool last = !next.isValid();
        if (!last) {
            // Blocks share their formats, so each format is read once.
            const auto index = static_cast<std::size_t>(block.blockFormatIndex());
            if (index >= lineEndOfFormat.size())
                lineEndOfFormat.resize(index + 1, -1);
            if (lineEndOfFormat[index] < 0)
                lineEndOfFormat[index] = block.blockFormat().intProperty(EditorLines::Property);
            const auto lineEnd = LineEnd(lineEndOfFormat[index]);
            if (lineEnd != LineEnd::CrLf)
                ends.push_back({position - 1 - from, lineEnd});
        }
        if (!last && position - from < PieceSize)
            continue;
        const int to = last ? end : position;
        reader.take(to - from, text);
        std::vector<qsizetype> joins;
        for (const auto& [at, lineEnd] : ends) {
            if (lineEnd == LineEnd::Join)
                joins.push_back(at);
            else
                text[at] = lineEnd == LineEnd::Lf ? QChar(QChar::LineSeparator) : QChar(u'\r');
        }
        EditorLines::removeAt(text, joins);
        ends.clear();
        if (!text.isEmpty() && !piece(text))
            return false;
        from = to;
    }
    return true;
}
