// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

// Long work done on threads of its own while the calling (GUI) thread shows its progress and
// keeps the window painted. The work must touch nothing the window uses meanwhile; no command
// runs until it is over (see Progress).
namespace backgroundWork {

// What a work tells the caller's thread, and what it is told.
struct Meter {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{-1}; // -1 until the work knows it
    std::atomic<bool> cancelRequested{false};
};

using Work = std::function<void(Meter&)>;

// Runs every work at once, each on a thread of its own, and returns when all have ended: per
// work, what it threw (null when it ended normally). Their joint progress, with the sum of their
// totals once each knows its own, goes to `dialogs` (none: nothing is shown); a request whose
// total is -1 (not known) has its progress at once, with what is done and no total. Where the
// request offers Cancel, the user's Cancel is passed to every work's meter.
std::vector<std::exception_ptr> run(Dialogs* dialogs, const ProgressRequest& request,
                                    std::vector<Work> works);

} // namespace backgroundWork
