// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Module1.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Whole files as bytes, for tests that check exactly what reached the disk.
// The folder of `file` is made first if it is missing.
inline void writeBytes(const QString& file, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath())) << file.toStdString();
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

// The files in `folder` by name, hidden ones included: what a save or a store
// write left beside its target.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a secured document of `documentText` (Windows-1252, CR LF) holds on disk.
inline QByteArray securedBytes(const QByteArray& documentText)
{
    return Module1::CryptText(documentText) + QByteArray("\r\n");
}
