// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A private temporary directory for one test: files, stores and documents are
// made under it, and nothing reaches the real home directory.
class TempDir {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString storePath() const { return file(QStringLiteral("config/Clorvane/clorvane.ini")); }

private:
    QTemporaryDir m_dir;
};
