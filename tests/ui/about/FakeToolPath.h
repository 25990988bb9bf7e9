// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Makes PATH a fresh temporary directory for the life of the object, and writes
// small shell scripts into it to stand in for desktop tools.
class FakeToolPath {
public:
    FakeToolPath()
        : m_savedPath(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~FakeToolPath() { qputenv("PATH", m_savedPath); }

    FakeToolPath(const FakeToolPath&) = delete;
    FakeToolPath& operator=(const FakeToolPath&) = delete;

    QString dir() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A script that creates the file `started`, waits, then creates `finished`,
    // so that a caller that waited for it would see both files on return.
    QString writeTool(const QString& relativePath, const QString& started,
                      const QString& finished = {}, bool executable = true) const
    {
        const QString path = file(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        QByteArray body =
            "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$#\" > '" + QFile::encodeName(started) + "'\n";
        if (!finished.isEmpty())
            body += "sleep 1\n: > '" + QFile::encodeName(finished) + "'\n";
        script.write(body);
        script.close();
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        script.setPermissions(mode);
        return path;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};
