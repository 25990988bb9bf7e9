// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstring>
#include <QString>
#include <sodium.h>

// A verifier of `password` made by libsodium with the given algorithm and
// costs, as another build or library version might have written it; empty when
// libsodium refuses those costs.
inline QString argon2Verifier(const char* password, int algorithm, unsigned long long passes,
                              size_t memoryBytes)
{
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (sodium_init() < 0 || crypto_pwhash_str_alg(out.data(), password, std::strlen(password),
                                                   passes, memoryBytes, algorithm) != 0)
        return {};
    return QString::fromLatin1(out.data());
}
