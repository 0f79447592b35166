// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// One countdown on a clock: when it runs out it calls the handler it was made with, once, on the
// thread that started it. Starting it again drops the countdown that runs.
class Countdown {
public:
    virtual ~Countdown() = default;

    // False when the host refuses the countdown; none runs then.
    virtual bool start(qint64 milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Milliseconds left of the running countdown; -1 when none runs.
    virtual qint64 remaining() const = 0;
};

// Time as the program's waits and measures see it: a monotonic count of milliseconds, and
// countdowns that run out on it. The program runs on the host's clock. A test hands its own
// clock to the code it drives and moves it on by hand, so no test sleeps while real time
// passes, and a loaded machine changes no outcome.
class Clock {
public:
    virtual ~Clock() = default;

    // The host's monotonic clock; its countdowns run on the thread's event loop, to the
    // millisecond.
    static Clock& host();

    virtual qint64 now() const = 0;
    virtual std::unique_ptr<Countdown> countdown(std::function<void()> ranOut) = 0;
};
