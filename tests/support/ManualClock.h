// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock/Clock.h"

#include <vector>

// A clock that stands still until the test moves it on. Its countdowns run out inside advance,
// each at its own moment, in the order they fall due, as the event loop would run them.
class ManualClock final : public Clock {
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    qint64 now() const override { return m_now; }
    std::unique_ptr<Countdown> countdown(std::function<void()> ranOut) override;

    // Moves the clock on by `milliseconds`, running out every countdown due on the way; one a
    // handler starts meanwhile runs out on the way too, when it falls due in time.
    void advance(qint64 milliseconds);

private:
    class ManualCountdown;
    friend class ManualCountdown;

    qint64 m_now = 0;
    std::vector<ManualCountdown*> m_countdowns;
};
