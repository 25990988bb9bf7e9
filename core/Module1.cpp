// SPDX-License-Identifier: GPL-3.0-or-later
#include "Module1.h"

#include <algorithm>
#include <array>

namespace Module1 {
namespace {

// The pad holds many whole periods, so that a block of data always starts at
// phase 0 and the inner loop is a plain XOR of two arrays that the compiler turns
// into vector instructions; a per-byte modulo would run at a tiny fraction of
// memory speed.
constexpr std::size_t PeriodsPerPad = 64;
constexpr std::size_t PadSize = P * PeriodsPerPad;

constexpr std::array<std::uint8_t, PadSize> makePad()
{
    std::array<std::uint8_t, PadSize> pad{};
    for (std::size_t j = 0; j < PadSize; ++j)
        pad[j] = padByte(j);
    return pad;
}

alignas(64) constexpr std::array<std::uint8_t, PadSize> Pad = makePad();

// __restrict tells the compiler that the pad cannot alias the data; without it
// GCC keeps the loop scalar.
void xorBlock(std::uint8_t* __restrict data, const std::uint8_t* __restrict pad, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        data[i] ^= pad[i];
}

} // namespace

void CryptText(char* bytes, std::size_t size)
{
    CryptText(bytes, size, 0);
}

void CryptText(char* bytes, std::size_t size, std::size_t offset)
{
    auto* data = reinterpret_cast<std::uint8_t*>(bytes);
    // Up to the next whole period from the pad's middle, then from its start.
    const std::size_t phase = offset % P;
    if (phase != 0) {
        const std::size_t head = std::min(size, PadSize - phase);
        xorBlock(data, Pad.data() + phase, head);
        data += head;
        size -= head;
    }
    while (size >= PadSize) {
        xorBlock(data, Pad.data(), PadSize);
        data += PadSize;
        size -= PadSize;
    }
    xorBlock(data, Pad.data(), size);
}

QByteArray CryptText(QByteArray text)
{
    if (!text.isEmpty())
        CryptText(text.data(), static_cast<std::size_t>(text.size()));
    return text;
}

} // namespace Module1
