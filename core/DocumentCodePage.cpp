// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#define CLORVANE_X86_64 1
#endif

namespace DocumentCodePage {
namespace {

constexpr char Unmappable = '?';
// What the encoding tables give a surrogate, so that the block loops learn
// from the one look-up they make anyway that a pair may follow. No character
// those loops look up has the byte 0 (U+0000 narrows as it is).
constexpr char SurrogateInTable = '\0';
constexpr char16_t LoneLf = QChar::LineSeparator;

// The characters of bytes 0x80 to 0x9F; every other byte is the Latin-1
// character of the same number. The five bytes the page leaves unassigned
// keep their number, so that every byte has a character.
constexpr std::array<char16_t, 32> C1Characters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CodeTables {
    std::array<char16_t, 256> toUnicode{};
    // The same with the editor's form of a lone LF; the CR of a CR LF pair is
    // the decoders' own business.
    std::array<char16_t, 256> toEditor{};
    // Every character of the Basic Multilingual Plane, so that encoding is one
    // look-up whatever the character: one table for the code page alone, one
    // for text from the editor. The encoders write CR LF for "\n" and U+2029
    // themselves; the table gives the CR.
    std::array<char, 0x10000> fromUnicode{};
    std::array<char, 0x10000> fromEditor{};
    // The characters of bytes 0x80 to 0x9F, split into their low and high
    // bytes, sixteen to a row, for byte shuffles.
    alignas(16) std::uint8_t c1Low[2][16]{};
    alignas(16) std::uint8_t c1High[2][16]{};
};

CodeTables buildTables()
{
    CodeTables tables;
    tables.fromUnicode.fill(Unmappable);
    for (int b = 0; b < 256; ++b) {
        const char16_t unicode =
            b >= 0x80 && b < 0xA0 ? C1Characters[std::size_t(b - 0x80)] : static_cast<char16_t>(b);
        tables.toUnicode[static_cast<std::size_t>(b)] = unicode;
        tables.fromUnicode[unicode] = static_cast<char>(b);
        if (b >= 0x80 && b < 0xA0) {
            tables.c1Low[(b >> 4) & 1][b & 15] = static_cast<std::uint8_t>(unicode & 0xFF);
            tables.c1High[(b >> 4) & 1][b & 15] = static_cast<std::uint8_t>(unicode >> 8);
        }
    }
    tables.toEditor = tables.toUnicode;
    tables.toEditor['\n'] = LoneLf;
    for (char16_t c = 0xD800; c <= 0xDFFF; ++c)
        tables.fromUnicode[c] = SurrogateInTable;
    tables.fromEditor = tables.fromUnicode;
    tables.fromEditor[u'\n'] = '\r';
    tables.fromEditor[QChar::ParagraphSeparator] = '\r';
    tables.fromEditor[LoneLf] = '\n';
    return tables;
}

const CodeTables& tables()
{
    static const CodeTables instance = buildTables();
    return instance;
}

Kernel widestKernel()
{
#if defined(CLORVANE_X86_64)
    return __builtin_cpu_supports("avx2") ? Kernel::Avx2 : Kernel::Sse2;
#else
    return Kernel::Portable;
#endif
}

std::atomic<Kernel>& chosenKernel()
{
    static std::atomic<Kernel> kernel{widestKernel()};
    return kernel;
}

struct Cursor {
    qsizetype i;   // next unit of the source
    qsizetype out; // next unit of the result
};

// Decoding. Outside 0x80..0x9F the page agrees with Latin-1, so nearly every
// byte crosses by widening alone: the kernels widen a block of bytes at once,
// together with a bit for each byte that needs more. A CR LF gives one
// character, so the result never runs ahead of the source.

// One byte, or one CR LF pair, from src[at.i] on.
template <bool Lines>
Cursor decodeOne(const CodeTables& t, const std::uint8_t* src, qsizetype n, char16_t* dst,
                 Cursor at)
{
    const std::uint8_t b = src[at.i++];
    if (Lines && b == '\r' && at.i < n && src[at.i] == '\n') {
        ++at.i;
        dst[at.out++] = u'\n';
    } else {
        dst[at.out++] = Lines ? t.toEditor[b] : t.toUnicode[b];
    }
    return at;
}

#if defined(CLORVANE_X86_64)

__attribute__((target("avx2"))) inline __m256i bothHalves(const std::uint8_t* row)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
}

// 33 zero bytes, then 32 of 0xFF: the 32 bytes from 33 - k on mark the lanes
// from k on.
constexpr std::array<std::uint8_t, 65> fromLaneTable = [] {
    std::array<std::uint8_t, 65> table{};
    for (std::size_t k = 33; k < 65; ++k)
        table[k] = 0xFF;
    return table;
}();

// The lanes from lane k on of a block, as a byte mask; none for k = 32 or 33.
__attribute__((target("avx2"), always_inline)) inline __m256i lanesFrom(int k)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fromLaneTable.data() + 33 - k));
}

__attribute__((always_inline)) inline int firstLane(std::uint32_t lanes)
{
    return std::countr_zero(std::uint64_t{lanes} | (std::uint64_t{1} << 32));
}

// The 32 bytes of v without those of the lanes marked in `from`, each marked
// lane taking the byte of the lane after it; lane 31 then holds nothing.
__attribute__((target("avx2"), always_inline)) inline __m256i closeUp(__m256i v, __m256i from)
{
    const __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
    return _mm256_blendv_epi8(v, next, from);
}

// Blocks start 32 bytes apart whatever they hold, so the loads of one block do
// not wait for the block before it. Each block is worked out in two vectors,
// the low and the high bytes of its characters, and stored in one go: the
// page's characters for 0x80..0x9F are looked up sixteen at a time, a lone LF
// becomes U+2028 (the byte before the block tells whether an LF at its start
// is lone), and the LF of a CR LF stays, as the "\n" of the pair, while the
// CR is taken out of the vectors by moving the lanes after it down by one.
// Most blocks hold one CR LF at most, and that one is taken out whether it is
// there or not (lane 32 when not), which spares the mispredicted branch at the
// end of a loop over a varying number. A block reads the byte after it.
// The loop is one function, long as it is, so that every vector of a block
// stays in a register: split into calls, the compiler spills them.
template <bool Lines>
__attribute__((target("avx2"))) Cursor decodeAvx2(const CodeTables& t, const std::uint8_t* src,
                                                  qsizetype n, char16_t* dst, Cursor at)
{
    constexpr int Lanes = 32;
    const __m256i low0 = bothHalves(t.c1Low[0]);
    const __m256i low1 = bothHalves(t.c1Low[1]);
    const __m256i high0 = bothHalves(t.c1High[0]);
    const __m256i high1 = bothHalves(t.c1High[1]);
    if (Lines && at.i == 0 && n > 0)
        at = decodeOne<Lines>(t, src, n, dst, at);
    qsizetype i = at.i;
    char16_t* out = dst + at.out;
    while (n - i > (Lines ? Lanes : Lanes - 1)) {
        _mm_prefetch(reinterpret_cast<const char*>(src + i + 2048), _MM_HINT_T0);
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // 0x80..0x9F are the bytes below 0xA0 taken as signed. The shuffles
        // take the low four bits of the index; bit 4, moved up to bit 7 of its
        // byte, picks the row.
        const __m256i c1 = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xA0)), bytes);
        const __m256i index = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
        const __m256i row = _mm256_slli_epi16(bytes, 3);
        __m256i low = _mm256_blendv_epi8(bytes,
                                         _mm256_blendv_epi8(_mm256_shuffle_epi8(low0, index),
                                                            _mm256_shuffle_epi8(low1, index), row),
                                         c1);
        __m256i high = _mm256_and_si256(_mm256_blendv_epi8(_mm256_shuffle_epi8(high0, index),
                                                           _mm256_shuffle_epi8(high1, index), row),
                                        c1);
        std::uint32_t pairs = 0;
        if constexpr (Lines) {
            const __m256i before =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 1));
            const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 1));
            const __m256i lone =
                _mm256_andnot_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8('\r')),
                                    _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
            low = _mm256_blendv_epi8(low, _mm256_set1_epi8(char(LoneLf & 0xFF)), lone);
            high =
                _mm256_or_si256(high, _mm256_and_si256(lone, _mm256_set1_epi8(char(LoneLf >> 8))));
            pairs = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                 _mm256_cmpeq_epi8(after, _mm256_set1_epi8('\n')))));
            __m256i from = lanesFrom(firstLane(pairs));
            low = closeUp(low, from);
            high = closeUp(high, from);
            // Each CR taken out moves the later ones down by one.
            int gone = 1;
            for (std::uint32_t more = pairs & (pairs - 1); more != 0; more &= more - 1) {
                from = lanesFrom(std::countr_zero(more) - gone++);
                low = closeUp(low, from);
                high = closeUp(high, from);
            }
        }
        // The unpacks work within each half: bytes 0-7 and 16-23, then 8-15
        // and 24-31.
        const __m256i first = _mm256_unpacklo_epi8(low, high);
        const __m256i second = _mm256_unpackhi_epi8(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                            _mm256_permute2x128_si256(first, second, 0x31));
        out += Lanes - std::popcount(pairs);
        i += Lanes;
    }
    // A CR LF across the end of the last block: its CR is out, its LF is
    // still to come as the pair's "\n".
    if (Lines && i > 0 && i < n && src[i] == '\n' && src[i - 1] == '\r') {
        *out++ = u'\n';
        ++i;
    }
    return {i, out - dst};
}

#endif

#if defined(CLORVANE_X86_64)

// Without AVX2 a block ends after its first CR LF, whose CR becomes "\n", and
// the next block starts after the LF. A block reads one byte past itself.
template <bool Lines>
Cursor decodeSse2(const CodeTables& t, const std::uint8_t* src, qsizetype n, char16_t* dst,
                  Cursor at)
{
    constexpr int Lanes = 16;
    const auto& table = Lines ? t.toEditor : t.toUnicode;
    qsizetype i = at.i;
    char16_t* out = dst + at.out;
    while (n - i > Lanes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        __m128i marked = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(0xE0))),
                                        _mm_set1_epi8(char(0x80)));
        std::uint64_t pairs = 0;
        if constexpr (Lines) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
            const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                               _mm_cmpeq_epi8(next, _mm_set1_epi8('\n')));
            marked = _mm_or_si128(marked, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
            pairs = static_cast<std::uint32_t>(_mm_movemask_epi8(pair));
        }
        const int k = std::countr_zero(pairs | (std::uint64_t{1} << Lanes));
        // Only the lanes before the first pair are kept.
        auto marks =
            static_cast<std::uint32_t>(_mm_movemask_epi8(marked)) & ((std::uint32_t{1} << k) - 1);
        for (; marks != 0; marks &= marks - 1) {
            const int j = std::countr_zero(marks);
            out[j] = table[src[i + j]];
        }
        const bool paired = k < Lanes;
        out[k] = u'\n'; // the pair's CR; past the block when there is none
        out += paired ? k + 1 : Lanes;
        i += paired ? k + 2 : Lanes;
    }
    return {i, out - dst};
}

#endif

template <bool Lines> QString decodeText(QByteArrayView bytes)
{
    const CodeTables& t = tables();
    QString result(bytes.size(), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(result.data());
    const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    Cursor at{0, 0};
    switch (chosenKernel().load(std::memory_order_relaxed)) {
#if defined(CLORVANE_X86_64)
    case Kernel::Avx2:
        at = decodeAvx2<Lines>(t, src, n, dst, at);
        break;
    case Kernel::Sse2:
        at = decodeSse2<Lines>(t, src, n, dst, at);
        break;
#endif
    default:
        break;
    }
    while (at.i < n)
        at = decodeOne<Lines>(t, src, n, dst, at);
    result.truncate(at.out);
    return result;
}

// Encoding. The kernels narrow a block of characters at once, together with a
// bit for each character that is more than a Latin-1 character outside
// 0x80..0x9F; only those go through the table. A line break that takes two
// bytes puts the result one byte further ahead of the source.

// One character, or one surrogate pair, from src[at.i] on.
template <bool Lines>
Cursor encodeOne(const CodeTables& t, const char16_t* src, qsizetype n, char* dst, Cursor at)
{
    const char16_t c = src[at.i++];
    if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && at.i < n && QChar::isLowSurrogate(src[at.i]))
            ++at.i;
        dst[at.out++] = Unmappable;
    } else if (Lines && (c == u'\n' || c == QChar::ParagraphSeparator)) {
        dst[at.out++] = '\r';
        dst[at.out++] = '\n';
    } else {
        dst[at.out++] = Lines ? t.fromEditor[c] : t.fromUnicode[c];
    }
    return at;
}

// The table look-ups of a block: the marked lanes before `end`. Returns the
// lane of a surrogate, which ends the block there, or `end`.
template <bool Lines>
int lookUpMarked(const CodeTables& t, const char16_t* src, char* out, std::uint32_t marks, int end)
{
    const auto& table = Lines ? t.fromEditor : t.fromUnicode;
    for (; marks != 0; marks &= marks - 1) {
        const int j = std::countr_zero(marks);
        const char mapped = table[src[j]];
        if (mapped == SurrogateInTable)
            return j;
        out[j] = mapped;
    }
    return end;
}

#if defined(CLORVANE_X86_64)

// The AVX2 encoder finds the byte of each character of 0x80..0x9F in
// registers, with byte shuffles, which look up sixteen entries at a time.
// Sixteen of the characters are U+20xx and sixteen are not; each half is a row
// of sixteen slots, and a character's slot in its row comes from its low byte:
// SlotMix[low & 15] ^ (low >> 4). SlotMix was found by a search such that no
// two characters of a row share a slot.
constexpr std::array<std::uint8_t, 16> SlotMix = {2, 9, 15, 2, 13, 3,  12, 12,
                                                  9, 6, 5,  0, 8,  11, 14, 0};
constexpr std::uint8_t GeneralPunctuation = 0x20;

constexpr int slotOf(char16_t c)
{
    const auto low = static_cast<std::uint8_t>(c & 0xFF);
    return (SlotMix[low & 15] ^ (low >> 4)) & 15;
}

constexpr bool inSecondRow(char16_t c)
{
    return (c >> 8) == GeneralPunctuation;
}

constexpr bool slotsAreOneToOne()
{
    std::array<bool, 32> taken{};
    for (char16_t c : C1Characters) {
        const auto at = static_cast<std::size_t>(16 * inSecondRow(c) + slotOf(c));
        if (taken[at])
            return false;
        taken[at] = true;
    }
    return true;
}
static_assert(slotsAreOneToOne());

// The constants of the loop below, as rows of 32 bytes (a row of sixteen
// shuffle entries twice, one for each half of a register). The loop needs more
// of them than there are registers, and a row read again costs one load, where
// a constant the compiler makes afresh costs two or three instructions.
struct EncoderRows {
    alignas(32) std::uint8_t lowBytes[32];
    alignas(32) std::uint8_t a0[32];
    alignas(32) std::uint8_t nibble[32];
    alignas(32) std::uint8_t slotMix[32];
    alignas(32) std::uint8_t punctuation[32];
    // What the slots hold: the character's low byte, its high byte (for the
    // first row; that of the second is 0x20), and its byte in the page.
    alignas(32) std::uint8_t slotLow[2][32];
    alignas(32) std::uint8_t slotHigh[32];
    alignas(32) std::uint8_t slotByte[2][32];
    alignas(32) std::uint8_t unmappable[32];
    alignas(32) std::uint8_t one[32];
    alignas(32) std::uint8_t paragraphLow[32];
    alignas(32) std::uint8_t lf[32];
    alignas(32) std::uint8_t f8[32];
    alignas(32) std::uint8_t d8[32];
    // One line break's bytes: 33 zero bytes, then 32 of 0xFF (from 33 - k on,
    // the lanes from k on); 32 zero bytes, then LF ^ CR (from 32 - j on, the
    // bytes that turn an LF at lane j into a CR).
    std::uint8_t fromLane[65];
    std::uint8_t crAtLane[64];
};

constexpr EncoderRows buildEncoderRows()
{
    EncoderRows rows{};
    for (std::size_t k = 0; k < 32; ++k) {
        rows.lowBytes[k] = k % 2 == 0 ? 0xFF : 0x00;
        rows.a0[k] = 0xA0;
        rows.nibble[k] = 0x0F;
        rows.slotMix[k] = SlotMix[k % 16];
        rows.punctuation[k] = GeneralPunctuation;
        rows.unmappable[k] = Unmappable;
        rows.one[k] = 1;
        rows.paragraphLow[k] = QChar::ParagraphSeparator & 0xFF;
        rows.lf[k] = '\n';
        rows.f8[k] = 0xF8;
        rows.d8[k] = 0xD8;
    }
    for (std::size_t b = 0; b < C1Characters.size(); ++b) {
        const char16_t c = C1Characters[b];
        const int row = inSecondRow(c);
        for (std::size_t half : {0, 16}) {
            const auto at = half + static_cast<std::size_t>(slotOf(c));
            rows.slotLow[row][at] = static_cast<std::uint8_t>(c & 0xFF);
            rows.slotByte[row][at] = static_cast<std::uint8_t>(0x80 + b);
            if (row == 0)
                rows.slotHigh[at] = static_cast<std::uint8_t>(c >> 8);
        }
    }
    for (std::size_t k = 33; k < 65; ++k)
        rows.fromLane[k] = 0xFF;
    rows.crAtLane[32] = '\n' ^ '\r';
    return rows;
}

constexpr EncoderRows encoderRows = buildEncoderRows();

__attribute__((target("avx2"), always_inline)) inline __m256i row(const std::uint8_t (&bytes)[32])
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

__attribute__((target("avx2"), always_inline)) inline __m256i rowAt(const std::uint8_t* bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// The entries of a two-row slot table for the slots of 32 lanes, the second
// row for the lanes marked in `second`.
__attribute__((target("avx2"), always_inline)) inline __m256i
inSlots(const std::uint8_t (&table)[2][32], __m256i slot, __m256i second)
{
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(row(table[0]), slot),
                              _mm256_shuffle_epi8(row(table[1]), slot), second);
}

// The first 32 bytes of a block with a CR LF at lane j, from the bytes of its
// characters with an LF at lane j: the lanes after j move up by one, lane j + 1
// taking the LF, and lane j becomes the CR; lane 32 leaves the bytes as they
// are. The byte moved out of lane 31 is the caller's business.
__attribute__((target("avx2"), always_inline)) inline __m256i withCrLfAt(const EncoderRows* rows,
                                                                         __m256i bytes, int j)
{
    const __m256i movedUp =
        _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(bytes, bytes, 0x08), 15);
    return _mm256_xor_si256(
        _mm256_blendv_epi8(bytes, movedUp, rowAt(rows->fromLane + 33 - (j + 1))),
        rowAt(rows->crAtLane + 32 - j));
}

// Characters 0-7 and 16-23 of a block, or 8-15 and 24-31, so that bytes
// packed from the two come in the order of the characters.
__attribute__((target("avx2"), always_inline)) inline __m256i quarters(const char16_t* src)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)), 1);
}

// Blocks start 32 characters apart whatever they hold, so the loads of one
// block do not wait for the block before it, and each block is worked out in
// registers and stored whole: a store at a place known late (a byte after a
// line break) holds up the loads behind it. The low and the high bytes of the
// characters are taken apart, the characters of 0x80..0x9F are found in their
// slots, and every other character beyond Latin-1 gives "?". A line break that
// takes two bytes moves the rest of its block one byte on; most blocks hold
// one at most, and that one is treated whether it is there or not (lane 32
// when not); a block with more goes through a loop. A block with a surrogate
// ends there, since a pair gives one byte for two characters, and the next
// block starts after it. A block writes a byte past its output, which the
// next one overwrites.
// Long for the decoder's reason: one function keeps a block in registers.
template <bool Lines>
__attribute__((target("avx2"))) Cursor encodeAvx2(const CodeTables& t, const char16_t* src,
                                                  qsizetype n, char* dst, Cursor at)
{
    constexpr int Lanes = 32;
    // Hidden from the optimiser, so that it reads the rows where they are
    // rather than making their values anew.
    const EncoderRows* c = &encoderRows;
    asm("" : "+r"(c));
    qsizetype i = at.i;
    char* out = dst + at.out;
    while (i <= n - Lanes) {
        // The hardware prefetcher alone leaves the loads waiting at times.
        _mm_prefetch(reinterpret_cast<const char*>(src + i + 2048), _MM_HINT_T0);
        const __m256i first = quarters(src + i);
        const __m256i second = quarters(src + i + 8);
        const __m256i low = _mm256_packus_epi16(_mm256_and_si256(first, row(c->lowBytes)),
                                                _mm256_and_si256(second, row(c->lowBytes)));
        const __m256i high =
            _mm256_packus_epi16(_mm256_srli_epi16(first, 8), _mm256_srli_epi16(second, 8));
        const __m256i latin1 = _mm256_cmpeq_epi8(high, _mm256_setzero_si256());
        // 0x80..0x9F are the bytes below 0xA0 taken as signed.
        const __m256i plain = _mm256_andnot_si256(_mm256_cmpgt_epi8(row(c->a0), low), latin1);
        const __m256i slot = _mm256_xor_si256(
            _mm256_shuffle_epi8(row(c->slotMix), _mm256_and_si256(low, row(c->nibble))),
            _mm256_and_si256(_mm256_srli_epi16(low, 4), row(c->nibble)));
        const __m256i punctuation = _mm256_cmpeq_epi8(high, row(c->punctuation));
        const __m256i found = _mm256_and_si256(
            _mm256_cmpeq_epi8(inSlots(c->slotLow, slot, punctuation), low),
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(row(c->slotHigh), slot), high),
                            punctuation));
        __m256i bytes = _mm256_blendv_epi8(
            _mm256_blendv_epi8(row(c->unmappable), inSlots(c->slotByte, slot, punctuation), found),
            low, plain);
        std::uint32_t grows = 0;
        if constexpr (Lines) {
            // U+2028 and U+2029 give an LF, U+2029 and "\n" a CR before it.
            const __m256i separator =
                _mm256_and_si256(punctuation, _mm256_cmpeq_epi8(_mm256_or_si256(low, row(c->one)),
                                                                row(c->paragraphLow)));
            const __m256i twoBytes = _mm256_or_si256(
                _mm256_and_si256(separator, _mm256_cmpeq_epi8(low, row(c->paragraphLow))),
                _mm256_and_si256(latin1, _mm256_cmpeq_epi8(low, row(c->lf))));
            bytes = _mm256_blendv_epi8(bytes, row(c->lf), separator);
            grows = static_cast<std::uint32_t>(_mm256_movemask_epi8(twoBytes));
        }
        const __m256i mapped = bytes;
        if constexpr (Lines) {
            // The bytes one further on first, for the one the line break moves
            // out of the block.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1), bytes);
            bytes = withCrLfAt(c, bytes, firstLane(grows));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        // Surrogates are among the characters from U+8000 on, which are rare
        // enough to be looked at closer only when the block holds one.
        const auto fromU8000 = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
        if (__builtin_expect((fromU8000 | (grows & (grows - 1))) == 0, true)) {
            out += Lanes + std::popcount(grows);
            i += Lanes;
            continue;
        }
        const std::uint32_t surrogates =
            fromU8000 == 0 ? 0
                           : static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                 _mm256_and_si256(high, row(c->f8)), row(c->d8))));
        // The block again, up to its first surrogate, with every line break
        // whose CR falls within its first 32 bytes; it ends at the first whose
        // CR does not. Every byte after the first 32 then follows all of the
        // CRs, so it is the byte of its character moved on by their number.
        const int surrogate = firstLane(surrogates);
        const std::uint32_t breaks =
            grows & static_cast<std::uint32_t>((std::uint64_t{1} << surrogate) - 1);
        int end = surrogate;
        int taken = 0;
        for (std::uint32_t more = breaks; more != 0; more &= more - 1) {
            const int j = std::countr_zero(more);
            if (j + taken >= Lanes) {
                end = j;
                break;
            }
            ++taken;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + taken), mapped);
        bytes = mapped;
        std::uint32_t more = breaks;
        for (int m = 0; m < taken; ++m, more &= more - 1)
            bytes = withCrLfAt(c, bytes, std::countr_zero(more) + m);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        out += end + taken;
        i += end;
        if (end == surrogate && surrogate < Lanes) {
            const Cursor next = encodeOne<Lines>(t, src, n, dst, {i, out - dst});
            i = next.i;
            out = dst + next.out;
        }
    }
    return {i, out - dst};
}

#endif

#if defined(CLORVANE_X86_64)

// Without AVX2 a block ends after its first line break that takes two bytes,
// and writes up to two bytes past itself.
template <bool Lines>
Cursor encodeSse2(const CodeTables& t, const char16_t* src, qsizetype n, char* dst, Cursor at)
{
    constexpr int Lanes = 16;
    qsizetype i = at.i;
    char* out = dst + at.out;
    while (n - i >= Lanes) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        const __m128i low = _mm_packus_epi16(first, second);
        const __m128i high = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
        __m128i marked = _mm_or_si128(
            _mm_cmpeq_epi8(_mm_and_si128(low, _mm_set1_epi8(char(0xE0))),
                           _mm_set1_epi8(char(0x80))),
            _mm_xor_si128(_mm_cmpeq_epi8(high, _mm_setzero_si128()), _mm_set1_epi8(char(0xFF))));
        std::uint64_t grows = 0;
        if constexpr (Lines) {
            const __m128i twoBytes = _mm_or_si128(
                _mm_cmpeq_epi8(low, _mm_set1_epi8('\n')),
                _mm_packs_epi16(
                    _mm_cmpeq_epi16(first, _mm_set1_epi16(QChar::ParagraphSeparator)),
                    _mm_cmpeq_epi16(second, _mm_set1_epi16(QChar::ParagraphSeparator))));
            marked = _mm_or_si128(marked, twoBytes);
            grows = static_cast<std::uint32_t>(_mm_movemask_epi8(twoBytes));
        }
        const int k = std::countr_zero(grows | (std::uint64_t{1} << Lanes));
        const auto marks = static_cast<std::uint32_t>(_mm_movemask_epi8(marked)) &
                           static_cast<std::uint32_t>((std::uint64_t{1} << k) - 1);
        const int surrogate = lookUpMarked<Lines>(t, src + i, out, marks, k);
        if (surrogate < k) {
            const Cursor next =
                encodeOne<Lines>(t, src, n, dst, {i + surrogate, out - dst + surrogate});
            i = next.i;
            out = dst + next.out;
            continue;
        }
        if constexpr (Lines) {
            out[k] = '\r';
            out[k + 1] = '\n';
        }
        const bool broken = k < Lanes;
        out += broken ? k + 2 : Lanes;
        i += broken ? k + 1 : Lanes;
    }
    return {i, out - dst};
}

#endif

// Encodes `text` into `dst`, which has room for two bytes a character (one
// without line breaks); returns how many it wrote.
template <bool Lines> qsizetype encodeInto(QStringView text, char* dst)
{
    const CodeTables& t = tables();
    const auto* src = text.utf16();
    const qsizetype n = text.size();
    Cursor at{0, 0};
    switch (chosenKernel().load(std::memory_order_relaxed)) {
#if defined(CLORVANE_X86_64)
    case Kernel::Avx2:
        at = encodeAvx2<Lines>(t, src, n, dst, at);
        break;
    case Kernel::Sse2:
        at = encodeSse2<Lines>(t, src, n, dst, at);
        break;
#endif
    default:
        break;
    }
    while (at.i < n)
        at = encodeOne<Lines>(t, src, n, dst, at);
    return at.out;
}

template <bool Lines> QByteArray encodeText(QStringView text)
{
    // A line break may take two bytes, any other character one. Room for the
    // longest result saves a counting pass over the text: the pages past the
    // end of the actual result are never touched, so they take no memory.
    QByteArray result(Lines ? 2 * text.size() : text.size(), Qt::Uninitialized);
    result.truncate(encodeInto<Lines>(text, result.data()));
    return result;
}

// Character sequences: a letter and the combining marks after it. Every
// combining mark has a code point from U+0300 on.
constexpr char16_t FirstMark = 0x0300;
// The marks of U+0300..U+036F, the only ones with which a letter makes a
// character of the page.
constexpr char16_t EndOfLetterMarks = 0x0370;

// For each mark of U+0300..U+036F and each ASCII letter, the character of the
// page they make together, or 0: found from the canonical decompositions of
// the page's own characters, each an ASCII letter and one mark, and of the
// marks.
using CompositeTable = std::array<std::array<char16_t, 0x80>, EndOfLetterMarks - FirstMark>;

CompositeTable buildComposites()
{
    CompositeTable composites{};
    for (const char16_t c : tables().toUnicode) {
        const QString parts = QString(QChar(c)).normalized(QString::NormalizationForm_D);
        if (parts.size() == 2 && parts[0].unicode() < 0x80 && parts[1].unicode() >= FirstMark &&
            parts[1].unicode() < EndOfLetterMarks)
            composites[parts[1].unicode() - FirstMark][parts[0].unicode()] = c;
    }
    // A mark that is another written differently (U+0340 is U+0300) makes what
    // that one makes.
    for (char16_t mark = FirstMark; mark < EndOfLetterMarks; ++mark) {
        const QString same = QString(QChar(mark)).normalized(QString::NormalizationForm_D);
        if (same.size() == 1 && same[0].unicode() != mark && same[0].unicode() >= FirstMark &&
            same[0].unicode() < EndOfLetterMarks)
            composites[mark - FirstMark] = composites[same[0].unicode() - FirstMark];
    }
    return composites;
}

const CompositeTable& composites()
{
    static const CompositeTable instance = buildComposites();
    return instance;
}

struct CodePoint {
    char32_t value;
    qsizetype units;
};

// The code point at src[i]: a surrogate pair, or one unit (a lone surrogate as itself).
CodePoint codePointAt(const char16_t* src, qsizetype n, qsizetype i)
{
    const char16_t c = src[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
        return {QChar::surrogateToUcs4(c, src[i + 1]), 2};
    return {c, 1};
}

bool isMark(char32_t c)
{
    return c >= FirstMark && QChar::combiningClass(c) != 0;
}

// Whether a mark starts at src[i].
bool markAt(const char16_t* src, qsizetype n, qsizetype i)
{
    return i < n && src[i] >= FirstMark && isMark(codePointAt(src, n, i).value);
}

// The sequence that starts at src[at]: where it ends, and the mark written
// together with its letter, if one is.
struct Sequence {
    qsizetype end = 0;
    qsizetype composed = -1;
    char16_t composite = 0;
};

Sequence sequenceAt(const char16_t* src, qsizetype n, qsizetype at)
{
    const CodePoint first = codePointAt(src, n, at);
    const bool letter = first.value < 0x80;
    qsizetype i = isMark(first.value) ? at : at + first.units;
    Sequence sequence;
    std::bitset<256> classesSeen;
    int composedClass = 256;
    for (qsizetype marks = 0; marks < MaxMarks && markAt(src, n, i); ++marks) {
        const CodePoint mark = codePointAt(src, n, i);
        const int markClass = QChar::combiningClass(mark.value);
        // Of the marks no earlier one of the same class blocks, the first in
        // canonical order (the lowest class) that makes a character.
        if (letter && !classesSeen[markClass] && markClass < composedClass &&
            mark.value < EndOfLetterMarks) {
            if (const char16_t c = composites()[mark.value - FirstMark][first.value]) {
                sequence.composed = i;
                sequence.composite = c;
                composedClass = markClass;
            }
        }
        classesSeen.set(markClass);
        i += mark.units;
    }
    sequence.end = i;
    return sequence;
}

// The first mark from src[i] on, or n. Most characters of a text are below
// U+0100: those go by four at a time.
qsizetype firstMark(const char16_t* src, qsizetype n, qsizetype i)
{
    while (i < n) {
        if (i + 4 <= n) {
            std::uint64_t four;
            std::memcpy(&four, src + i, sizeof four);
            if ((four & 0xFF00FF00FF00FF00u) == 0) {
                i += 4;
                continue;
            }
        }
        if (markAt(src, n, i))
            return i;
        i += codePointAt(src, n, i).units;
    }
    return n;
}

// `text` with the letter and the mark of every sequence that makes a character
// of the page written as that character; nothing when no sequence does, so
// that the text is encoded as it is.
std::optional<QString> composedText(QStringView text)
{
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    QString composed;
    qsizetype copied = 0;
    // `from` is always where a sequence starts, so the character before a
    // mark found from there starts the mark's own sequence.
    for (qsizetype from = 0, mark; (mark = firstMark(src, n, from)) < n;) {
        qsizetype start = mark;
        if (mark > from)
            start = mark - (mark - 2 >= from && QChar::isLowSurrogate(src[mark - 1]) &&
                                    QChar::isHighSurrogate(src[mark - 2])
                                ? 2
                                : 1);
        const Sequence sequence = sequenceAt(src, n, start);
        if (sequence.composed >= 0) {
            if (composed.isEmpty())
                composed.reserve(n);
            composed.append(QStringView(src + copied, start - copied));
            composed.append(QChar(sequence.composite));
            composed.append(QStringView(src + start + 1, sequence.composed - start - 1));
            composed.append(
                QStringView(src + sequence.composed + 1, sequence.end - sequence.composed - 1));
            copied = sequence.end;
        }
        from = sequence.end;
    }
    if (copied == 0)
        return std::nullopt;
    composed.append(QStringView(src + copied, n - copied));
    return composed;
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

namespace {

// fromEditorText into `out`, which has room for two bytes a character; the
// count of bytes written.
qsizetype fromEditorTextInto(QStringView editor, char* out)
{
    // A piece at a time, each ending where a sequence does. A mark is a
    // character the page has no code for, so only a piece that was given a
    // "?" for one is looked through for marks, while it is still in the cache.
    constexpr qsizetype Piece = 16 * 1024;
    qsizetype written = 0;
    for (qsizetype at = 0; at < editor.size();) {
        QStringView piece = editor.sliced(at, std::min(Piece, editor.size() - at));
        if (at + piece.size() < editor.size())
            piece.truncate(openSequenceStart(piece));
        char* pieceOut = out + written;
        qsizetype bytes = encodeInto<true>(piece, pieceOut);
        if (std::memchr(pieceOut, Unmappable, std::size_t(bytes)) &&
            std::count(pieceOut, pieceOut + bytes, Unmappable) != piece.count(QChar(u'?'))) {
            if (const std::optional<QString> composed = composedText(piece))
                bytes = encodeInto<true>(*composed, pieceOut);
        }
        written += bytes;
        at += piece.size();
    }
    return written;
}

} // namespace

QByteArray fromEditorText(QStringView editor)
{
    QByteArray result(2 * editor.size(), Qt::Uninitialized);
    result.truncate(fromEditorTextInto(editor, result.data()));
    return result;
}

qsizetype openSequenceStart(QStringView text)
{
    const char16_t* src = text.utf16();
    // A high surrogate at the end may be the first half of a mark.
    const qsizetype n =
        !text.isEmpty() && text.back().isHighSurrogate() ? text.size() - 1 : text.size();
    // Back over the marks at the end to the character they follow, where a
    // sequence starts; the text's start is one as well.
    qsizetype i = n;
    while (i > 0) {
        const qsizetype before =
            i >= 2 && QChar::isLowSurrogate(src[i - 1]) && QChar::isHighSurrogate(src[i - 2])
                ? i - 2
                : i - 1;
        i = before;
        if (!markAt(src, n, i))
            break;
    }
    // From there on, the sequences as a reading from the start finds them.
    qsizetype last = i;
    for (qsizetype at = i; at < n; at = sequenceAt(src, n, at).end)
        last = at;
    return last;
}

Unkept unkeptCharacters(QStringView editor)
{
    const CodeTables& t = tables();
    const char16_t* src = editor.utf16();
    const qsizetype n = editor.size();
    Unkept unkept;
    const auto lose = [&unkept](char32_t c) {
        if (unkept.count++ == 0)
            unkept.first = c;
    };
    // One character, or surrogate pair, as fromEditorText writes it alone.
    const auto look = [&](CodePoint c) {
        if (c.value > 0xFFFF || QChar::isSurrogate(c.value) ||
            (t.fromEditor[c.value] == Unmappable && c.value != u'?'))
            lose(c.value);
    };
    qsizetype i = 0;
    while (i < n) {
        // Most of a text is ASCII, which the page keeps: four characters at a
        // time, unless a mark follows them, which may make one with the last.
        if (i + 4 <= n) {
            std::uint64_t four;
            std::memcpy(&four, src + i, sizeof four);
            if ((four & 0xFF80FF80FF80FF80u) == 0 && (i + 4 == n || src[i + 4] < FirstMark)) {
                i += 4;
                continue;
            }
        }
        const CodePoint c = codePointAt(src, n, i);
        if (!markAt(src, n, i) && !markAt(src, n, i + c.units)) {
            look(c);
            i += c.units;
            continue;
        }
        // A sequence: its first character, then every mark but the one
        // written together with it.
        const Sequence sequence = sequenceAt(src, n, i);
        if (!isMark(c.value)) {
            look(c);
            i += c.units;
        }
        while (i < sequence.end) {
            const CodePoint mark = codePointAt(src, n, i);
            if (i != sequence.composed)
                lose(mark.value);
            i += mark.units;
        }
    }
    return unkept;
}

bool kernelAvailable(Kernel kernel)
{
    return kernel <= widestKernel();
}

Kernel activeKernel()
{
    return chosenKernel().load(std::memory_order_relaxed);
}

bool useKernel(Kernel kernel)
{
    if (!kernelAvailable(kernel))
        return false;
    chosenKernel().store(kernel, std::memory_order_relaxed);
    return true;
}

bool toEditorTextInPieces(QByteArrayView document,
                          const std::function<bool(QStringView text, qsizetype decoded)>& piece,
                          qsizetype slice)
{
    slice = std::max<qsizetype>(slice, 2);
    for (qsizetype at = 0; at < document.size();) {
        qsizetype end = std::min(at + slice, document.size());
        if (end < document.size() && document[end - 1] == '\r' && document[end] == '\n')
            ++end;
        if (!piece(toEditorText(document.sliced(at, end - at)), end))
            return false;
        at = end;
    }
    return true;
}

void EditorTextEncoder::encode(QStringView piece, QByteArray& out)
{
    // The sequence left open by the pieces before goes on in this one, for at
    // most a sequence's length: it is ended, with the start of this piece,
    // and the rest of the piece is not copied.
    QString joined;
    if (!m_waiting.isEmpty()) {
        const qsizetype longest = 2 * (MaxMarks + 1);
        joined = m_waiting;
        joined += piece.first(std::min(piece.size(), longest));
        const qsizetype end =
            sequenceAt(reinterpret_cast<const char16_t*>(joined.constData()), joined.size(), 0).end;
        if (piece.size() > longest && end >= m_waiting.size()) {
            append(QStringView(joined).first(end), out);
            piece = piece.sliced(end - m_waiting.size());
        } else {
            // A short piece, or a character split between two pieces that
            // starts a sequence of its own: the whole piece goes on from it.
            joined += piece.sliced(joined.size() - m_waiting.size());
            piece = joined;
        }
    }
    const qsizetype open = openSequenceStart(piece);
    append(piece.first(open), out);
    m_waiting = piece.sliced(open).toString();
}

void EditorTextEncoder::finish(QByteArray& out)
{
    append(m_waiting, out);
    m_waiting.clear();
}

void EditorTextEncoder::append(QStringView text, QByteArray& out)
{
    if (text.isEmpty())
        return;
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    out.truncate(at + fromEditorTextInto(text, out.data() + at));
    // Every character the page cannot keep is written as "?": a text whose
    // bytes hold none has none, and most texts are not looked at again.
    if (!QByteArrayView(out).sliced(at).contains(Unmappable))
        return;
    const Unkept unkept = unkeptCharacters(text);
    if (unkept.count > 0 && m_unkept.count == 0)
        m_unkept.first = unkept.first;
    m_unkept.count += unkept.count;
}

} // namespace DocumentCodePage
