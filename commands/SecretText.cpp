// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretText.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace SecretText {

void wipe(QByteArray& bytes)
{
    // On a shared buffer data() would detach first, and the zeros would land in a fresh copy.
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes = QByteArray();
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipeAndRelease(QByteArray& bytes, qsizetype from, qsizetype to)
{
    // The range must lie within the buffer; only its order is checked here.
    if (from >= to || !bytes.isDetached())
        return;
    char* data = bytes.data();
    sodium_memzero(data + from, static_cast<size_t>(to - from));
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down, so neighbours on the edge pages survive: with
    // 4096-byte pages, addresses 5000 to 13000 give back only 8192 to 12288.
    const auto first = (reinterpret_cast<std::uintptr_t>(data + from) + page - 1) & ~(page - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(data + to) & ~(page - 1);
    // Anonymous memory given back reads as zeros: the wipe holds.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text = QString();
    // size() counts two-byte UTF-16 units, so 8 of them clear 16 bytes.
    if (!text.isEmpty())
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace SecretText
