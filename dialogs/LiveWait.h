// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Runs `work` on a thread of its own while the calling (GUI) thread waits for it with the
// window live: it repaints and its timers tick. The user's input meanwhile is held by the event
// loop and handled once the work is over, so no command of the user's starts in between. What
// `work` throws is thrown here. `work` must touch nothing the window uses meanwhile.
void runWithWindowLive(const std::function<void()>& work);
