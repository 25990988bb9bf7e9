// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a password's characters before its buffer is released, so that it
// does not linger in freed memory. Only a buffer this code owns alone is wiped;
// a shared one is left to its other owners.
namespace SecretText {
void wipe(QByteArray& bytes);
void wipe(QString& text);
} // namespace SecretText
