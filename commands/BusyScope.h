// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentWindow.h"

// Shows the wait cursor for the lifetime of the scope: around a read, a write
// or a password hash, never around a dialog.
class BusyScope {
public:
    explicit BusyScope(DocumentWindow& window)
        : m_window(window)
    {
        m_window.setBusy(true);
    }
    ~BusyScope() { m_window.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DocumentWindow& m_window;
};
