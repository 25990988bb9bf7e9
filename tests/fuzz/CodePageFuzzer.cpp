#include "DocumentCodePage.h"
#include "FuzzSupport.h"

#include <cstring>

using namespace DocumentCodePage;

namespace {

// Each CR LF, lone CR and lone LF of a document as one CR LF.
QByteArray withCrLfLineEnds(const QByteArray& bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out.append("\r\n");
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (bytes[i] == '\n') {
            out.append("\r\n");
        } else {
            out.append(bytes[i]);
        }
    }
    return out;
}

bool isEditorLineBreak(char32_t c)
{
    return c == U'\n' || c == 0x2028 || c == 0x2029;
}

void checkDocumentBytes(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    require(text.size() == bytes.size(), "decoding gives one character per byte");
    require(encode(text) == bytes, "every byte comes back through the code page");

    const QString editor = toEditorText(bytes);
    require(!editor.contains(QLatin1Char('\r')), "the editor never sees a CR");
    require(fromEditorText(editor) == withCrLfLineEnds(bytes),
            "a document comes back from the editor with only its line ends made CR LF");
}

// Any UTF-16, unpaired surrogates included, as the editor might hand it over.
void checkEditorText(const QString& editor)
{
    const QByteArray document = fromEditorText(editor);
    const QByteArray plain = encode(editor);

    qsizetype characters = 0;
    qsizetype lineBreaks = 0;
    QString expectedBack;
    for (qsizetype i = 0; i < editor.size(); ++i) {
        char32_t c = editor.at(i).unicode();
        qsizetype units = 1;
        if (editor.at(i).isHighSurrogate() && i + 1 < editor.size() &&
            editor.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(editor.at(i), editor.at(i + 1));
            units = 2;
        }
        const QString one = editor.mid(i, units);
        i += units - 1;
        ++characters;
        const QByteArray single = encode(one);
        require(single.size() == 1, "each character encodes to one byte");
        require(single == "?" || decode(single) == one,
                "a character either keeps its code or becomes \"?\"");
        if (isEditorLineBreak(c) || c == U'\r') {
            lineBreaks += isEditorLineBreak(c);
            expectedBack.append(QLatin1Char('\n'));
        } else {
            expectedBack.append(decode(single));
        }
    }
    require(plain.size() == characters, "encoding gives one byte per character");
    require(document.size() == characters + lineBreaks, "each line break grows by one byte");
    for (qsizetype i = 0; i < document.size(); ++i) {
        if (document[i] == '\n')
            require(i > 0 && document[i - 1] == '\r', "no LF without its CR");
    }
    require(toEditorText(document) == expectedBack,
            "the document reads back as the editor text, line breaks and unmappable "
            "characters aside");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkDocumentBytes(bytesOf(data, size));

    QString editor(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(editor.data(), data, (size / 2) * 2);
    checkEditorText(editor);
    return 0;
}
