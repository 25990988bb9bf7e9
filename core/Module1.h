// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <QByteArray>

// The ".sec" scrambler. Both constants are part of the file format: a build that
// changes either one can no longer read the documents written by the others.
namespace Module1 {

inline constexpr int P = 251;
inline constexpr std::uint8_t K = 0xA5;

// What the byte at zero-based offset j of a document is XORed with.
constexpr std::uint8_t padByte(std::size_t j)
{
    return static_cast<std::uint8_t>((P - static_cast<int>((j + 1) % P)) ^ K);
}

// Scrambles (or unscrambles: the map is its own inverse) `size` bytes in place,
// each with the padByte of its offset.
void CryptText(char* bytes, std::size_t size);

// Same for `size` bytes that stand at zero-based offset `offset` of a
// document: a document scrambled a piece at a time, each piece at its own
// offset, is the document scrambled whole.
void CryptText(char* bytes, std::size_t size, std::size_t offset);

// Same, on a text taken by value: a caller that moves its buffer in gets it back
// scrambled without a second copy ever existing.
QByteArray CryptText(QByteArray text);

} // namespace Module1
