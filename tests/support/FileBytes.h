#pragma once

#include "Module1.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Whole files as bytes, for fixtures that check exactly what reached the disk.
inline void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A missing file reads as a marker no document holds, so it never compares
// equal to an expected empty document.
inline QByteArray readBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

// What a secured document of `documentText` (Windows-1252, CR LF) holds on disk.
inline QByteArray securedBytes(const QByteArray& documentText)
{
    return Module1::CryptText(documentText) + QByteArray("\r\n");
}
