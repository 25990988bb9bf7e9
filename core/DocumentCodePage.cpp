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
// What the encoding tables give a surrogate, so that the fast path learns from
// the one look-up it makes anyway that a pair may follow. No character that
// path looks up has the byte 0 (U+0000 narrows as it is).
constexpr char SurrogateInTable = '\0';

struct CodeTables {
    std::array<char16_t, 256> toUnicode{};
    // Every character of the Basic Multilingual Plane, so that encoding is one
    // look-up whatever the character: one table for the code page alone, one
    // for text from the editor, where every line break gives the CR of CR LF.
    std::array<char, 0x10000> fromUnicode{};
    std::array<char, 0x10000> fromEditor{};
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
    for (char16_t c = 0xD800; c <= 0xDFFF; ++c)
        tables.fromUnicode[c] = SurrogateInTable;
    tables.fromEditor = tables.fromUnicode;
    for (char16_t c : {u'\n', u'\u2028', u'\u2029'})
        tables.fromEditor[c] = '\r';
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
// each lane that needs more than that, and only the marked lanes go through the
// tables. On x86-64 this is a handful of SSE2 instructions; elsewhere a plain
// loop computes the same.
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

template <bool ConvertLineBreaks> unsigned narrowLanes(char* dst, const char16_t* src)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    // Characters beyond 0xFF saturate to 0xFF or 0x00 here, but their high
    // bytes, packed alongside, mark them. The tests then run on sixteen bytes
    // at once rather than on eight characters twice.
    const __m128i low = _mm_packus_epi16(first, second);
    const __m128i high = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    __m128i inPageRange =
        _mm_cmpeq_epi8(_mm_and_si128(low, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0x80)));
    if constexpr (ConvertLineBreaks)
        inPageRange = _mm_or_si128(inPageRange, _mm_cmpeq_epi8(low, _mm_set1_epi8('\n')));
    const unsigned latin1 =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())));
    return (latin1 ^ 0xFFFFu) | static_cast<unsigned>(_mm_movemask_epi8(inPageRange));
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
    // U+2028 and U+2029 differ in their last bit only.
    return c == u'\n' || (c | 1) == QChar::ParagraphSeparator;
}

template <bool ConvertLineBreaks>
const std::array<char, 0x10000>& encodingTable(const CodeTables& t)
{
    return ConvertLineBreaks ? t.fromEditor : t.fromUnicode;
}

struct EncodeCursor {
    qsizetype i;
    char* dst;
};

// One character, or one surrogate pair, from src[at.i] on.
template <bool ConvertLineBreaks>
EncodeCursor encodeOne(const CodeTables& t, const char16_t* src, qsizetype n, EncodeCursor at)
{
    const char16_t c = src[at.i++];
    if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && at.i < n && QChar::isLowSurrogate(src[at.i]))
            ++at.i;
        *at.dst++ = Unmappable;
    } else if (ConvertLineBreaks && isLineBreak(c)) {
        *at.dst++ = '\r';
        *at.dst++ = '\n';
    } else {
        *at.dst++ = t.fromUnicode[c];
    }
    return at;
}

template <bool ConvertLineBreaks> QByteArray encodeText(QStringView text)
{
    const CodeTables& t = tables();
    const std::array<char, 0x10000>& table = encodingTable<ConvertLineBreaks>(t);
    const auto* src = text.utf16();
    const qsizetype n = text.size();
    // A line break takes two bytes, any other character one. Room for the
    // longest result saves a counting pass over the text: the pages past the
    // end of the actual result are never touched, so they take no memory.
    QByteArray out(ConvertLineBreaks ? 2 * n : n, Qt::Uninitialized);
    char* dst = out.data();
    // A line break pushes the rest of its block one byte further, and text has
    // one every few dozen characters: the lanes after it are narrowed again
    // from the source straight into their new place instead of ending the
    // block there. That reads up to a block past the block and writes as far
    // past its output, which the next block overwrites; hence the margin of a
    // whole block in both before the tail. Blocks of two groups halve the
    // mispredicted branches at the start and end of the loop over the marks.
    constexpr int Block = 2 * Lanes;
    const qsizetype lastBlock = n - (ConvertLineBreaks ? 2 * Block : Block);
    qsizetype i = 0;
    while (i <= lastBlock) {
        std::uint32_t marks = narrowLanes<ConvertLineBreaks>(dst, src + i) |
                              narrowLanes<ConvertLineBreaks>(dst + Lanes, src + i + Lanes) << Lanes;
        int grown = 0;
        int kept = Block;
        for (; marks != 0; marks &= marks - 1) {
            const int k = std::countr_zero(marks);
            const char mapped = table[src[i + k]];
            // A surrogate pair shrinks what follows; it is rare enough to end
            // the block and go through the one-character path below.
            if (mapped == SurrogateInTable) {
                kept = k;
                break;
            }
            dst[k + grown] = mapped;
            if constexpr (ConvertLineBreaks) {
                // Written without a branch on the kind of character: line
                // breaks and other marked characters come mixed in no order a
                // predictor could learn. For a character that is not a line
                // break the LF and the lanes after it are written again over
                // themselves.
                dst[k + grown + 1] = '\n';
                grown += mapped == '\r';
                char* const rest = dst + k + 1 + grown;
                narrowLanes<ConvertLineBreaks>(rest, src + i + k + 1);
                narrowLanes<ConvertLineBreaks>(rest + Lanes, src + i + k + 1 + Lanes);
            }
        }
        dst += kept + grown;
        i += kept;
        if (kept == Block)
            continue;
        const EncodeCursor next = encodeOne<ConvertLineBreaks>(t, src, n, {i, dst});
        i = next.i;
        dst = next.dst;
    }
    EncodeCursor at{i, dst};
    while (at.i < n)
        at = encodeOne<ConvertLineBreaks>(t, src, n, at);
    out.truncate(at.dst - out.data());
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
