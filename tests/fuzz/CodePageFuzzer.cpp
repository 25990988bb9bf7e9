// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "FuzzSupport.h"

#include <cstring>

using namespace DocumentCodePage;

namespace {

// Feeds one fuzz input to the code page conversions in two forms, as document bytes and as UTF-16
// editor text, and stops through require() at the first property that fails. The entry point
// compares what each usable kernel gives with the portable results, then puts back the kernel it
// found and runs the three checks under it. The kernel in use is state that outlives a call, so
// that restore has to come before the checks.
const Kernel kernels[] = {Kernel::Portable, Kernel::Sse2, Kernel::Avx2};

bool isTwoByteBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator;
}

void checkDocumentBytes(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    require(text.size() == bytes.size(), "decoding gives one character per byte");
    require(encode(text) == bytes, "every byte comes back through the code page");

    const QString editor = toEditorText(bytes);
    require(fromEditorText(editor) == bytes, "every byte sequence comes back from the editor");
    // For example, "a\r\nb" is four bytes with one CR LF, so the editor gets three characters.
    require(editor.size() == bytes.size() - bytes.count("\r\n"),
            "each CR LF is one character, every other byte one");
    // U+2029 is saved as two bytes, so a byte that decoded to it could not come back as itself.
    require(!editor.contains(QChar::ParagraphSeparator), "no byte decodes to U+2029");
}

// Any UTF-16, unpaired surrogates included, as the editor might hand it over.
void checkEditorText(const QString& editor)
{
    const QByteArray document = fromEditorText(editor);
    const QByteArray plain = encode(editor);

    qsizetype characters = 0;
    qsizetype twoByteBreaks = 0;
    qsizetype marks = 0;
    for (qsizetype i = 0; i < editor.size(); ++i) {
        // A surrogate pair counts as one character of two units; an unpaired surrogate counts as
        // one character by itself.
        qsizetype units = 1;
        if (editor.at(i).isHighSurrogate() && i + 1 < editor.size() &&
            editor.at(i + 1).isLowSurrogate())
            units = 2;
        const QString one = editor.mid(i, units);
        ++characters;
        twoByteBreaks += isTwoByteBreak(editor.at(i));
        marks += QChar::combiningClass(units == 2 ? QChar::surrogateToUcs4(one[0], one[1])
                                                  : char32_t(one[0].unicode())) != 0;
        const QByteArray single = encode(one);
        require(single.size() == 1, "each character encodes to one byte");
        require(single == "?" || decode(single) == one,
                "a character either keeps its code or becomes \"?\"");
        i += units - 1;
    }
    require(plain.size() == characters, "encoding gives one byte per character");
    // A letter and a mark the page has one character for take one byte.
    const qsizetype composed = characters + twoByteBreaks - document.size();
    // With "e", U+0301 and "\n", characters is 3, twoByteBreaks 1 and marks 1. If the page has the
    // accented letter, the document takes 3 bytes and composed is 3 + 1 - 3 = 1, within the bound.
    require(composed >= 0 && composed <= marks,
            "\"\\n\" and U+2029 take two bytes, every other character one, but for the "
            "marks written together with their letter");
    // Question marks already in the text are subtracted, since they are kept characters and not
    // replacements.
    require(unkeptCharacters(editor).count == document.count('?') - editor.count(u'?'),
            "every \"?\" written is a character counted as unkept");
    // The comparison starts from the saved bytes, not from the editor text, because saving may
    // already have turned characters into "?" or composed them.
    require(fromEditorText(toEditorText(document)) == document,
            "what the editor text was saved as reads back and saves the same");
}

// The text written in two pieces, as a streamed save writes it: the first up
// to where its last sequence starts, the rest carried over to the second.
void checkPieces(const QString& editor, std::uint8_t cutByte)
{
    // The cut can fall anywhere from 0 to the full length, even inside a surrogate pair: with 10
    // units and a cut byte of 25, it is 25 % 11 = 3.
    const qsizetype cut = editor.isEmpty() ? 0 : cutByte % (editor.size() + 1);
    const QStringView first = QStringView(editor).first(cut);
    const qsizetype open = openSequenceStart(first);
    require(open <= cut && cut - open <= 2 * (MaxMarks + 1) + 1,
            "a piece holds back its last sequence only");
    // The held-back tail goes in front of the rest, so a sequence split by the cut is whole again
    // before it is encoded.
    const QString second =
        first.sliced(open).toString() + QStringView(editor).sliced(cut).toString();
    require(fromEditorText(first.first(open)) + fromEditorText(second) == fromEditorText(editor),
            "the pieces' bytes are those of the whole text");
    require(unkeptCharacters(first.first(open)).count + unkeptCharacters(second).count ==
                unkeptCharacters(editor).count,
            "the pieces' unkept characters are those of the whole text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // An odd last byte is left out of the editor text: 5 bytes give 2 units.
    QString editor(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(editor.data(), data, (size / 2) * 2);

    const Kernel widest = activeKernel();
    useKernel(Kernel::Portable);
    const QString portableEditor = toEditorText(bytes);
    const QString portableDecoded = decode(bytes);
    const QByteArray portableDocument = fromEditorText(editor);
    const QByteArray portableEncoded = encode(editor);
    for (Kernel kernel : kernels) {
        // A kernel that useKernel() turns down is skipped, so the run goes on with those it
        // accepts.
        if (!useKernel(kernel))
            continue;
        require(toEditorText(bytes) == portableEditor, "every kernel decodes alike");
        require(decode(bytes) == portableDecoded, "every kernel decodes alike");
        require(fromEditorText(editor) == portableDocument, "every kernel encodes alike");
        require(encode(editor) == portableEncoded, "every kernel encodes alike");
    }
    // Without this, the checks below and the next input would start from the last kernel the loop
    // selected.
    useKernel(widest);

    checkDocumentBytes(bytes);
    checkEditorText(editor);
    checkPieces(editor, size > 0 ? data[0] : 0);
    return 0;
}
