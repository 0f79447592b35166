// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ManualClock.h"

#include <algorithm>

class ManualClock::ManualCountdown final : public Countdown {
public:
    ManualCountdown(ManualClock& clock, std::function<void()> ranOut)
        : m_clock(clock), m_ranOut(std::move(ranOut))
    {
        m_clock.m_countdowns.push_back(this);
    }
    // Unregistering on destruction keeps advance() from reaching a countdown that has been freed.
    ~ManualCountdown() override { std::erase(m_clock.m_countdowns, this); }

    bool start(qint64 milliseconds) override
    {
        // A negative wait counts as zero, so the countdown runs out at the next advance(), even
        // advance(0).
        m_deadline = m_clock.m_now + std::max<qint64>(0, milliseconds);
        m_active = true;
        return true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    qint64 remaining() const override { return m_active ? m_deadline - m_clock.m_now : -1; }

    qint64 deadline() const { return m_deadline; }
    void runOut()
    {
        // The countdown is cleared before the callback so that the callback may start it again.
        m_active = false;
        m_ranOut();
    }

private:
    ManualClock& m_clock;
    std::function<void()> m_ranOut;
    qint64 m_deadline = 0;
    bool m_active = false;
};

std::unique_ptr<Countdown> ManualClock::countdown(std::function<void()> ranOut)
{
    return std::make_unique<ManualCountdown>(*this, std::move(ranOut));
}

void ManualClock::advance(qint64 milliseconds)
{
    const qint64 until = m_now + milliseconds;
    // Each pass fires only the earliest due countdown, and ties go to the one registered first.
    // Example: at 0 with deadlines 30 and 10, advance(50) fires 10 (now 10), then 30 (now 30),
    // then ends at 50. A callback that restarts within the window fires in the same call.
    for (;;) {
        ManualCountdown* next = nullptr;
        for (ManualCountdown* countdown : m_countdowns) {
            if (countdown->isActive() && countdown->deadline() <= until &&
                (!next || countdown->deadline() < next->deadline()))
                next = countdown;
        }
        if (!next)
            break;
        // The max keeps time from moving backwards.
        m_now = std::max(m_now, next->deadline());
        next->runOut();
    }
    m_now = std::max(m_now, until);
}
