// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Helpers that give a fuzz target its input as a byte array, keep its files in one temporary
// folder, and abort when a property, an open or a write fails.
void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property does not hold: %s\n", property);
    std::abort();
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString workFile(const QString& name)
{
    // Made at the first call and shared by later ones, so a reused name means the same file.
    static const QTemporaryDir dir;
    require(dir.isValid(), "a temporary folder can be made");
    return dir.filePath(name);
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncating keeps the tail of an earlier, longer input out of a reused file.
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written");
    require(file.write(bytes) == bytes.size(), "the whole input is written");
}

QByteArray readRaw(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "a written file can be read back");
    return file.readAll();
}
