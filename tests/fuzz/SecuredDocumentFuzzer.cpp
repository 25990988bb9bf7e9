// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "FuzzSupport.h"

// Any file read as a secured document: fewer than 2 bytes fail, anything else
// gives its first n - 2 bytes unscrambled by the position rule and its last two
// as they are on disk; the text taken through the editor's form and written
// with them gives the whole file back, and written without them the same file
// with its stored line end made plain.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const QString source = workFile(QStringLiteral("input.sec"));
    writeRaw(source, input);

    const ReadResult read = DocumentFiles::readSecuredDocument(source);
    if (size < 2) {
        require(!read.ok, "a file under 2 bytes does not read");
        require(read.error.kind == FileError::Kind::TooShort, "it fails as too short");
        require(read.bytes.isEmpty(), "a failed read gives no text");
        return 0;
    }
    require(read.ok, "a file of 2 bytes or more reads");
    require(read.bytes.size() == input.size() - 2, "the text is n - 2 bytes");
    // The format's rule written out here, independently of the scrambler's pad.
    for (qsizetype j = 0; j < read.bytes.size(); ++j) {
        const int position = static_cast<int>((j + 1) % 251);
        const auto expected = static_cast<char>(data[j] ^ (251 - position) ^ 0xA5);
        require(read.bytes[j] == expected, "each byte is unscrambled by its position");
    }

    const DocumentFiles::SecuredDocument whole =
        DocumentFiles::readSecuredDocumentWithLineEnd(source);
    require(whole.text.ok && whole.text.bytes == read.bytes,
            "the same file reads with its line end to the same text");
    const QByteArray lineEnd = whole.lineEnd;
    require(lineEnd == input.right(2), "the stored line end is the last two bytes on disk");

    const QString copy = workFile(QStringLiteral("copy.sec"));
    // Load then Save: through the editor's text, and back with the file's own line end.
    const QByteArray saved =
        DocumentCodePage::fromEditorText(DocumentCodePage::toEditorText(read.bytes));
    require(DocumentFiles::writeSecuredDocument(copy, saved, lineEnd).ok,
            "the text read can be written again with its own line end");
    require(readRaw(copy) == input, "Load then Save gives the whole file back");
    require(DocumentFiles::writeSecuredDocument(copy, read.bytes).ok,
            "the text read can be written again");
    require(readRaw(copy) == input.left(input.size() - 2) + "\r\n",
            "writing it again gives the same scrambled bytes and a plain CR LF");
    return 0;
}
