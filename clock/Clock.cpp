// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/Clock.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

class HostCountdown final : public Countdown {
public:
    explicit HostCountdown(std::function<void()> ranOut)
    {
        // A coarse timer may run out up to 5 % early.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(ranOut));
    }

    bool start(qint64 milliseconds) override
    {
        // `QTimer::start` takes an `int`, so the wait is clamped: a negative value becomes 0, and
        // 3 000 000 000 ms becomes `INT_MAX` (about 24.8 days).
        m_timer.start(int(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max())));
        // The timer's own state is reported back, so a caller learns when the host refused to
        // start it.
        return m_timer.isActive();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    qint64 remaining() const override { return m_timer.remainingTime(); }

private:
    QTimer m_timer;
};

class HostClock final : public Clock {
public:
    qint64 now() const override
    {
        // The epoch of `steady_clock` is unspecified, so only differences between two `now()`
        // values mean anything.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::unique_ptr<Countdown> countdown(std::function<void()> ranOut) override
    {
        return std::make_unique<HostCountdown>(std::move(ranOut));
    }
};

} // namespace

Clock& Clock::host()
{
    // This function-local static is built on the first call, with thread-safe initialisation, and
    // lives until the program ends.
    static HostClock clock;
    return clock;
}
