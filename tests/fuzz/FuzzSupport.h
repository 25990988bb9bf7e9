// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A property that does not hold is a finding: abort, so that libFuzzer keeps
// the input that broke it.
void require(bool holds, const char* property);

QByteArray bytesOf(const std::uint8_t* data, std::size_t size);

// A private folder for the files a target writes, removed when the run ends.
QString workFile(const QString& name);

void writeRaw(const QString& path, const QByteArray& bytes);
QByteArray readRaw(const QString& path);
