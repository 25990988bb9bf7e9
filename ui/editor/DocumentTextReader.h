// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QTextDocument;

// Reads a document's text from its start, in order, a stretch at a time,
// straight from the runs Qt holds it in. A cursor's selectedText() gives the
// same characters but works out the position of every run it copies, which on
// a document of many short lines costs more than writing them to disk; this
// walks the runs once. The document must not change while it is read.
class DocumentTextReader {
public:
    explicit DocumentTextReader(const QTextDocument& document);
    ~DocumentTextReader();
    DocumentTextReader(const DocumentTextReader&) = delete;
    DocumentTextReader& operator=(const DocumentTextReader&) = delete;

    // The next `count` characters, or what is left when fewer are, as a
    // cursor's selectedText() gives them: a paragraph break is U+2029, and the
    // paragraph break that ends the document is read too. They replace what
    // `text` held, in its room: a long read in pieces takes no fresh memory
    // for each.
    void take(int count, QString& text);

private:
    struct Walk;
    std::unique_ptr<Walk> m_walk;
};
