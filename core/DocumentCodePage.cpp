#include "DocumentCodePage.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace DocumentCodePage {
namespace {

struct CodeTables {
    std::array<char16_t, 256> toUnicode{};
    // Only U+0080..U+FFFF outside Latin-1's printable half needs a search; the
    // 27 characters Windows-1252 places in 0x80..0x9F are kept here.
    std::array<char16_t, 32> high{};
};

CodeTables buildTables()
{
    CodeTables tables;
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    QStringDecoder decoder("windows-1252");
    const QString decoded = decoder.isValid() ? decoder.decode(all) : QString();
    for (int b = 0; b < 256; ++b) {
        char16_t unicode = static_cast<char16_t>(b);
        if (decoded.size() == 256 && decoded.at(b) != QChar::ReplacementCharacter)
            unicode = decoded.at(b).unicode();
        tables.toUnicode[static_cast<std::size_t>(b)] = unicode;
    }
    for (int b = 0x80; b < 0xA0; ++b)
        tables.high[static_cast<std::size_t>(b - 0x80)] = tables.toUnicode[static_cast<std::size_t>(b)];
    return tables;
}

const CodeTables& tables()
{
    static const CodeTables instance = buildTables();
    return instance;
}

constexpr char Unmappable = '?';

char encodeOne(char16_t c, const CodeTables& t)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < t.high.size(); ++i) {
        if (t.high[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return Unmappable;
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

template <bool ConvertLineBreaks> QByteArray encodeText(QStringView text)
{
    const CodeTables& t = tables();
    const auto* src = text.utf16();
    const qsizetype n = text.size();
    qsizetype breaks = 0;
    if constexpr (ConvertLineBreaks) {
        for (qsizetype i = 0; i < n; ++i)
            breaks += isLineBreak(src[i]);
    }
    QByteArray out(n + breaks, Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 && c != u'\n') {
            *dst++ = static_cast<char>(c);
        } else if (ConvertLineBreaks && isLineBreak(c)) {
            *dst++ = '\r';
            *dst++ = '\n';
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            *dst++ = Unmappable;
            ++i;
        } else {
            *dst++ = encodeOne(c, t);
        }
    }
    out.truncate(dst - out.data());
    return out;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    const CodeTables& t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = t.toUnicode[src[i]];
    return out;
}

QByteArray encode(QStringView text)
{
    return encodeText<false>(text);
}

QString toEditorText(QByteArrayView document)
{
    const CodeTables& t = tables();
    QString out(document.size(), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const std::uint8_t*>(document.data());
    const qsizetype n = document.size();
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t b = src[i];
        if (b == '\r') {
            *dst++ = u'\n';
            if (i + 1 < n && src[i + 1] == '\n')
                ++i;
        } else {
            *dst++ = t.toUnicode[b];
        }
    }
    out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QByteArray fromEditorText(QStringView editor)
{
    return encodeText<true>(editor);
}

} // namespace DocumentCodePage
