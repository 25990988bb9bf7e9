// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/SystemRegistry.h"

#include <QString>

// Reads the text value SubKeyRef of the key KeyName under KeyRoot into KeyVal.
// Returns false, with KeyVal empty, when the key or the value is missing, the
// value does not fit the 1024-byte buffer, or the value is not text.
bool GetKeyValue(SystemRegistry& registry, SystemRegistry::Root KeyRoot, const QString& KeyName,
                 const QString& SubKeyRef, QString& KeyVal);
