// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Pieces of text passed from the thread that reads them to the one that
// writes them, a few at most waiting, so that the two work side by side and
// the memory in hand stays a few pieces whatever the text's length. The
// strings the writer is done with come back to the reader, whose next pieces
// go into memory already in use rather than into fresh pages.
class PieceHandoff {
public:
    explicit PieceHandoff(std::size_t mostWaiting = 1);

    // The reader's side. Waits while `mostWaiting` pieces wait already; false,
    // and the piece dropped, once the writer has stopped.
    bool give(QString piece);
    // No piece will follow: the writer takes what waits, then is told the end.
    void finish();
    // An empty string, with the room of one the writer gave back if there is one.
    QString spare();

    // The writer's side: the next piece, waiting for it, or none at the end or
    // once stopped.
    std::optional<QString> take();
    // A piece written, whose room the reader may use again.
    void giveBack(QString spent);
    // Either side: no more pieces are written, and those waiting are dropped.
    void stop();

private:
    const std::size_t m_mostWaiting;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_waiting;
    std::deque<QString> m_spare;
    bool m_finished = false;
    bool m_stopped = false;
};
