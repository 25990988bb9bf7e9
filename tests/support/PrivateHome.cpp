// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateHome.h"

#include <QDir>
#include <QFile>

const char* const PrivateHome::Marker = "CLORVANE_PRIVATE_HOME";

PrivateHome::PrivateHome()
{
    const QByteArray given = qgetenv(Marker);
    // The marker counts only while it equals HOME, so one inherited beside a changed HOME is
    // ignored. On this path m_dir stays empty and the folder is left to the program that made it.
    if (!given.isEmpty() && given == qgetenv("HOME")) {
        m_home = QFile::decodeName(given);
        return;
    }
    m_dir.emplace(QDir::tempPath() + QStringLiteral("/clorvane-home-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no private home folder could be made: ") + m_dir->errorString();
        return;
    }
    m_home = m_dir->filePath(QStringLiteral("home"));
    // The runtime folder must be its owner's alone, or Qt refuses it.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const struct {
        const char* variable;
        QString folder;
    } folders[] = {
        {"HOME", m_home},
        {"XDG_CONFIG_HOME", m_home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", m_home + QStringLiteral("/.local/share")},
        {"XDG_STATE_HOME", m_home + QStringLiteral("/.local/state")},
        {"XDG_CACHE_HOME", m_home + QStringLiteral("/.cache")},
        {"XDG_RUNTIME_DIR", m_dir->filePath(QStringLiteral("runtime"))},
    };
    // Each variable is set only once its folder exists with the right mode. A failure stops here,
    // with the earlier variables already changed and ready() false.
    for (const auto& f : folders) {
        if (!QDir().mkpath(f.folder) || !QFile::setPermissions(f.folder, ownerOnly)) {
            m_error = QStringLiteral("could not make the private folder ") + f.folder;
            return;
        }
        qputenv(f.variable, QFile::encodeName(f.folder));
    }
    // Set last, when all folders are in place. A child process inherits it equal to HOME and so
    // takes the early return above.
    qputenv(Marker, QFile::encodeName(m_home));
}
