#include "DocumentCodePage.h"

#include <array>
#include <bit>
#include <cstdint>
#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DocumentCodePage {
namespace {

constexpr char Unmappable = '?';

struct CodeTables {
    std::array<char16_t, 256> toUnicode{};
    // Every character of the Basic Multilingual Plane, so that encoding is one
    // look-up whatever the character.
    std::array<char, 0x10000> fromUnicode{};
};

CodeTables buildTables()
{
    CodeTables tables;
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    QStringDecoder decoder("windows-1252");
    const QString decoded = decoder.isValid() ? decoder.decode(all) : QString();
    tables.fromUnicode.fill(Unmappable);
    for (int b = 0; b < 256; ++b) {
        char16_t unicode = static_cast<char16_t>(b);
        if (decoded.size() == 256 && decoded.at(b) != QChar::ReplacementCharacter)
            unicode = decoded.at(b).unicode();
        tables.toUnicode[static_cast<std::size_t>(b)] = unicode;
        tables.fromUnicode[unicode] = static_cast<char>(b);
    }
    return tables;
}

const CodeTables& tables()
{
    static const CodeTables instance = buildTables();
    return instance;
}

// Outside 0x80..0x9F the page agrees with Latin-1, so nearly every byte and
// character crosses by widening or narrowing alone. Text goes sixteen lanes at a
// time: all sixteen are widened or narrowed at once, together with a bit for
// each lane that needs more than that; the lanes before the first such one are
// kept and only that one goes through the tables. On x86-64 this is a handful
// of SSE2 instructions; elsewhere a plain loop computes the same.
constexpr int Lanes = 16;

template <bool ConvertLineBreaks> bool widensAsIs(std::uint8_t b)
{
    return (b & 0xE0) != 0x80 && !(ConvertLineBreaks && b == '\r');
}

template <bool ConvertLineBreaks> bool narrowsAsIs(char16_t c)
{
    return c < 0x100 && (c & 0xE0) != 0x80 && !(ConvertLineBreaks && c == u'\n');
}

#if defined(__SSE2__)

template <bool ConvertLineBreaks> unsigned widenLanes(char16_t* dst, const std::uint8_t* src)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i marks =
        _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0x80)));
    if constexpr (ConvertLineBreaks)
        marks = _mm_or_si128(marks, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
}

template <bool ConvertLineBreaks> __m128i charactersNeedingTables(__m128i characters)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i beyondLatin1 = _mm_andnot_si128(
        _mm_cmpeq_epi16(_mm_and_si128(characters, _mm_set1_epi16(short(0xFF00))), zero),
        _mm_set1_epi16(-1));
    __m128i marks =
        _mm_or_si128(beyondLatin1, _mm_cmpeq_epi16(_mm_and_si128(characters, _mm_set1_epi16(0xE0)),
                                                   _mm_set1_epi16(0x80)));
    if constexpr (ConvertLineBreaks)
        marks = _mm_or_si128(marks, _mm_cmpeq_epi16(characters, _mm_set1_epi16('\n')));
    return marks;
}

template <bool ConvertLineBreaks> unsigned narrowLanes(char* dst, const char16_t* src)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    // Characters beyond 0xFF saturate to 0xFF here, but they are marked.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(first, second));
    const __m128i marks = _mm_packs_epi16(charactersNeedingTables<ConvertLineBreaks>(first),
                                          charactersNeedingTables<ConvertLineBreaks>(second));
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
}

#else

template <bool ConvertLineBreaks> unsigned widenLanes(char16_t* dst, const std::uint8_t* src)
{
    unsigned marks = 0;
    for (int k = 0; k < Lanes; ++k) {
        dst[k] = src[k];
        marks |= unsigned(!widensAsIs<ConvertLineBreaks>(src[k])) << k;
    }
    return marks;
}

template <bool ConvertLineBreaks> unsigned narrowLanes(char* dst, const char16_t* src)
{
    unsigned marks = 0;
    for (int k = 0; k < Lanes; ++k) {
        dst[k] = static_cast<char>(src[k]);
        marks |= unsigned(!narrowsAsIs<ConvertLineBreaks>(src[k])) << k;
    }
    return marks;
}

#endif

template <bool ConvertLineBreaks> QString decodeText(QByteArrayView bytes)
{
    const CodeTables& t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= Lanes) {
            // The output never runs ahead of the input, so there is room for
            // all sixteen lanes even when only the first few are kept. A byte
            // that only needs the table is put right in its lane; a CR changes
            // the length of what follows, so the lanes after it are taken again.
            unsigned marks = widenLanes<ConvertLineBreaks>(dst, src + i);
            int kept = Lanes;
            for (; marks != 0; marks &= marks - 1) {
                const int k = std::countr_zero(marks);
                if (ConvertLineBreaks && src[i + k] == '\r') {
                    kept = k;
                    break;
                }
                dst[k] = t.toUnicode[src[i + k]];
            }
            dst += kept;
            i += kept;
            if (kept == Lanes)
                continue;
        }
        const std::uint8_t b = src[i++];
        if (ConvertLineBreaks && b == '\r') {
            *dst++ = u'\n';
            if (i < n && src[i] == '\n')
                ++i;
        } else {
            *dst++ = t.toUnicode[b];
        }
    }
    out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
    return out;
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
    // A line break takes two bytes, any other character one. Room for the
    // longest result saves a counting pass over the text: the pages past the
    // end of the actual result are never touched, so they take no memory.
    QByteArray out(ConvertLineBreaks ? 2 * n : n, Qt::Uninitialized);
    char* dst = out.data();
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= Lanes) {
            // As in decoding: line breaks and surrogate pairs change the length
            // of what follows, any other character is looked up in its lane.
            unsigned marks = narrowLanes<ConvertLineBreaks>(dst, src + i);
            int kept = Lanes;
            for (; marks != 0; marks &= marks - 1) {
                const int k = std::countr_zero(marks);
                const char16_t c = src[i + k];
                if ((ConvertLineBreaks && isLineBreak(c)) || QChar::isSurrogate(c)) {
                    kept = k;
                    break;
                }
                dst[k] = t.fromUnicode[c];
            }
            dst += kept;
            i += kept;
            if (kept == Lanes)
                continue;
        }
        const char16_t c = src[i++];
        if (ConvertLineBreaks && isLineBreak(c)) {
            *dst++ = '\r';
            *dst++ = '\n';
        } else if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(src[i])) {
            *dst++ = Unmappable;
            ++i;
        } else {
            *dst++ = t.fromUnicode[c];
        }
    }
    out.truncate(dst - out.data());
    return out;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    return decodeText<false>(bytes);
}

QByteArray encode(QStringView text)
{
    return encodeText<false>(text);
}

QString toEditorText(QByteArrayView document)
{
    return decodeText<true>(document);
}

QByteArray fromEditorText(QStringView editor)
{
    return encodeText<true>(editor);
}

} // namespace DocumentCodePage
