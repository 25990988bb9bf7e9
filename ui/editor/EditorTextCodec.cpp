// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorTextCodec.h"

#include "editor/EditorLines.h"
#include "editor/LongLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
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

EditorTextCodec::Shape EditorTextCodec::write(QPlainTextEdit& editor, QString text,
                                              const LongLines& longLines)
{
    Shape shape;
    shape.otherLineEnds = text.contains(QChar::LineSeparator) || text.contains(u'\r');
    const std::vector<qsizetype> cuts = longLines.cuts(text);
    shape.joins = !cuts.empty();
    if (!shape.otherLineEnds && !shape.joins) {
        editor.setPlainText(text);
        return shape;
    }
    // Every line break becomes a paragraph break, and a long line is cut into
    // paragraphs joined by joins; the text goes in a run of breaks of one kind
    // at a time, and the paragraphs a run makes take the block format the
    // cursor has when it goes in.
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
        chars[i] = QChar::ParagraphSeparator;
        if (!runs.empty() && runs.back().lineEnd == lineEnd)
            runs.back().end = i + 1;
        else
            runs.push_back({i + 1, lineEnd});
    }
    editor.setPlainText(QString());
    QTextDocument* doc = editor.document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    qsizetype from = 0;
    cut = cuts.begin();
    LineEnd lastLineEnd = LineEnd::CrLf;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        QTextBlockFormat format;
        format.setProperty(EditorLines::Property, int(runs[r].lineEnd));
        cursor.setBlockFormat(format);
        // A join has no character of its own: each piece goes in, then a break.
        if (runs[r].lineEnd == LineEnd::Join) {
            for (; cut != cuts.end() && *cut <= runs[r].end; ++cut) {
                cursor.insertText(text.sliced(from, *cut - from));
                cursor.insertBlock();
                from = *cut;
            }
        } else {
            lastLineEnd = runs[r].lineEnd;
        }
        // The last line has no line end of its own: it goes in with the last run.
        const qsizetype end = r + 1 < runs.size() ? runs[r].end : text.size();
        if (end > from)
            cursor.insertText(from == 0 && end == text.size() ? text
                                                              : text.sliced(from, end - from));
        from = std::max(from, end);
    }
    // The last paragraph says the line end of the line before it, as Enter there
    // would give, never a join.
    if (!runs.empty() && runs.back().lineEnd == LineEnd::Join) {
        QTextBlockFormat format;
        format.setProperty(EditorLines::Property, int(lastLineEnd));
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    return shape;
}

QString EditorTextCodec::read(const QTextDocument& document, bool byParagraph)
{
    // toPlainText() would turn a no-break space into a plain one; the raw text
    // keeps every character, and gives each paragraph break as U+2029.
    QString text = document.toRawText();
    if (!byParagraph)
        return text;
    std::vector<qsizetype> joins;
    // Blocks share their formats, so each format is read once.
    std::vector<int> lineEndOfFormat;
    for (QTextBlock block = document.begin(); block.isValid() && block.next().isValid();
         block = block.next()) {
        const auto index = static_cast<std::size_t>(block.blockFormatIndex());
        if (index >= lineEndOfFormat.size())
            lineEndOfFormat.resize(index + 1, -1);
        if (lineEndOfFormat[index] < 0)
            lineEndOfFormat[index] = block.blockFormat().intProperty(EditorLines::Property);
        const auto lineEnd = LineEnd(lineEndOfFormat[index]);
        if (lineEnd == LineEnd::Join)
            joins.push_back(block.position() + block.length() - 1);
        else if (lineEnd != LineEnd::CrLf)
            text[block.position() + block.length() - 1] =
                lineEnd == LineEnd::Lf ? QChar(QChar::LineSeparator) : QChar(u'\r');
    }
    EditorLines::removeAt(text, joins);
    return text;
}
