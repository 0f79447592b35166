// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock/Clock.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <limits>

// The periodic timer of the window: ticks every `interval` milliseconds while it is enabled, its
// interval is not 0 and it has a tick handler. Setting a value it already holds does nothing;
// setting a new one drops the running countdown and, when the timer may then tick, starts a new
// countdown of the full interval. The interval is an unsigned 32-bit count; countdowns longer
// than the host timer takes are run as a chain of shorter ones, so a tick still comes one full
// interval after the last. The countdowns run on `clock`.
// The tick handler runs on the GUI thread and must not throw.
class TTimer : public QObject {
    Q_OBJECT
public:
    static constexpr char kNotEnoughTimers[] = "Not enough timers available";

    // `longestCountdown`: the longest single countdown the host timer is given, in
    // milliseconds (tests shorten it to see the chaining).
    explicit TTimer(QObject* parent = nullptr,
                    int longestCountdown = std::numeric_limits<int>::max(),
                    Clock& clock = Clock::host());

    // Setting a new value fails with EOutOfResources (kNotEnoughTimers) when the host refuses
    // the countdown; no ticks come then.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::uint32_t interval() const { return m_interval; }
    void setInterval(std::uint32_t milliseconds);
    void setOnTimer(std::function<void()> handler);
    // Drops the running countdown and starts a full one, when the timer may tick. A countdown
    // the host refuses means no ticks, as in the timer's own restarts after a tick.
    void restartCountdown();

    // Whether a countdown is running, and the milliseconds left of it (-1 when none runs).
    bool isCounting() const { return m_countdown->isActive(); }
    std::int64_t remainingTime() const;

private:
    void restart();
    bool mayTick() const { return m_enabled && m_interval != 0 && m_onTimer; }
    bool startPart();
    void partElapsed();

    std::unique_ptr<Countdown> m_countdown;
    const int m_longestCountdown;
    bool m_enabled = false;
    std::uint32_t m_interval = 1000;
    std::function<void()> m_onTimer;
    std::uint64_t m_remaining = 0; // of the running countdown, after its current part
};
