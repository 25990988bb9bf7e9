// SPDX-License-Identifier: GPL-3.0-or-later
#include "PieceHandoff.h"

#include <algorithm>
#include <utility>

// Hands strings between two threads through a bounded queue, and passes emptied ones back through
// a second. One mutex guards both queues and both flags; give() and take() sleep on the same
// condition variable, so changes that can end a wait notify all. A limit of 0 becomes 1, or give()
// would wait until stop().
PieceHandoff::PieceHandoff(std::size_t mostWaiting)
    : m_mostWaiting(std::max<std::size_t>(mostWaiting, 1))
{
}

bool PieceHandoff::give(QString piece)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_waiting.size() < m_mostWaiting; });
    if (m_stopped)
        return false;
    m_waiting.push_back(std::move(piece));
    m_changed.notify_all();
    return true;
}

void PieceHandoff::finish()
{
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

std::optional<QString> PieceHandoff::take()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_finished || !m_waiting.empty(); });
    // Woken without a stop, an empty queue means finish() was called: pieces queued before it
    // still come out first.
    if (m_stopped || m_waiting.empty())
        return std::nullopt;
    QString piece = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_changed.notify_all();
    return piece;
}

QString PieceHandoff::spare()
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return QString();
    QString room = std::move(m_spare.front());
    m_spare.pop_front();
    return room;
}

void PieceHandoff::giveBack(QString spent)
{
    // Unlike clear(), resize(0) keeps an unshared string's allocation, which is what spare() hands
    // on.
    spent.resize(0);
    const std::lock_guard lock(m_mutex);
    // As many as can be in use at once: one being filled, the others waiting.
    if (m_spare.size() <= m_mostWaiting)
        m_spare.push_back(std::move(spent));
}

void PieceHandoff::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_waiting.clear();
    m_changed.notify_all();
}
