// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock/Clock.h"

#include <optional>

// When the error report of a failing timer tick may open. A tick that fails on every interval
// must not lock the user out of Off: no report opens while another tick's report is open, nor
// sooner than a quiet time after the last one closed (on `clock`). The ticks in between still
// run and fail.
class TickReports {
public:
    static constexpr int kQuietMs = 5000;

    explicit TickReports(const Clock& clock = Clock::host(), int quietMs = kQuietMs)
        : m_clock(clock), m_quietMs(quietMs)
    {
    }

    bool isOpen() const { return m_open; }
    bool mayOpen() const;
    void opened() { m_open = true; }
    void closed();

private:
    const Clock& m_clock;
    const int m_quietMs;
    bool m_open = false;
    std::optional<qint64> m_lastClosed; // when the last report closed
};
