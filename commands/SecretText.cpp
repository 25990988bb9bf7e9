// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretText.h"

#include <sodium.h>

namespace SecretText {

void wipe(QByteArray& bytes)
{
    // Calling data() on a shared buffer would first detach it, so the zeros would land in a fresh
    // copy; dropping this reference avoids making another copy.
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes = QByteArray();
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text = QString();
    if (!text.isEmpty())
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace SecretText
