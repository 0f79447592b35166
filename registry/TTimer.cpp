// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/TTimer.h"

#include "io/Exceptions.h"

#include <algorithm>

TTimer::TTimer(QObject* parent, int longestCountdown, Clock& clock)
    : QObject(parent), m_countdown(clock.countdown([this] { partElapsed(); })),
      m_longestCountdown(std::max(1, longestCountdown))
{
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void TTimer::setInterval(std::uint32_t milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

void TTimer::setOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    restart();
}

void TTimer::restart()
{
    restartCountdown();
    if (mayTick() && !m_countdown->isActive())
        throw EOutOfResources(QString::fromLatin1(kNotEnoughTimers));
}

void TTimer::restartCountdown()
{
    m_countdown->stop();
    // An interval of 0 never ticks (QTimer would fire on every pass of the event loop).
    if (!mayTick())
        return;
    m_remaining = m_interval;
    startPart();
}

bool TTimer::startPart()
{
    const auto part = int(std::min<std::uint64_t>(m_remaining, std::uint64_t(m_longestCountdown)));
    m_remaining -= std::uint64_t(part);
    return m_countdown->start(part);
}

void TTimer::partElapsed()
{
    // A host timer refused here can only mean no more ticks: there is no command to report to.
    if (m_remaining > 0) {
        startPart();
        return;
    }
    // The next countdown runs from now, whatever the handler does or how long it takes; the
    // handler may stop or change the timer itself.
    m_remaining = m_interval;
    startPart();
    m_onTimer();
}

std::int64_t TTimer::remainingTime() const
{
    if (!m_countdown->isActive())
        return -1;
    return std::int64_t(m_countdown->remaining()) + std::int64_t(m_remaining);
}
