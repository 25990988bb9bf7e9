// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A home of this process's own for a test or benchmark program: HOME and the
// XDG config, data, cache, state and runtime folders all point into one
// temporary folder that goes away with this object. Whatever Qt or the code
// under test keeps "in the user's home" (the file dialog's history and last
// folder, a default store) lands there instead of in the real home. Make it
// first in main(), before the application object reads those variables.
//
// A program started by another that already gave it a private home (the
// CLORVANE_PRIVATE_HOME marker equals HOME) keeps that home.
class PrivateHome {
public:
    PrivateHome();

    // False when no temporary folder could be made; error() says why.
    bool ready() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    static const char* const Marker;

private:
    std::optional<QTemporaryDir> m_dir; // made only when no home was given
    QString m_home;
    QString m_error;
};
