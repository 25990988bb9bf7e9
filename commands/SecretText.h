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
// Wipes bytes [from, to) of a buffer of this code's alone that is never read
// there again, and gives the whole pages among them back to the system, so
// that a large buffer read from its start takes less memory as it goes.
void wipeAndRelease(QByteArray& bytes, qsizetype from, qsizetype to);
} // namespace SecretText
