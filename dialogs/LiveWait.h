// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Runs `work` on a thread of its own while the calling (GUI) thread waits for it with the
// window live: it repaints and its timers tick (a tick's command runs). The user's input
// meanwhile is held by the event loop and handled once the work is over, and commands waiting in
// the long-work queue stay there until the calling command has returned, so no other command
// starts in between. Unlike long work, ticks are not held: for a wait on something outside the
// program, which nothing a tick does can disturb. What `work` throws is thrown here. `work`
// must touch nothing the window uses meanwhile.
void runWithWindowLive(const std::function<void()>& work);
