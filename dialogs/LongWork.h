// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Long work (a read, a save, a generator) lets the program handle events now and then, to
// repaint and show its progress. Nothing that arrives meanwhile may run under it: commands (a
// timer tick) and the user's input wait in one queue, in the order they came, and start once the
// work has ended and the command that ran it has returned, as a frozen window's queued messages
// would be handled then.
namespace longWork {

// Some long work lives as long as a Work lives (each Progress holds one).
class Work {
public:
    Work();
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
};

// A way into the program's code (a command, a tick) lives as long as a Command lives. Input held
// during long work it ran waits until it has returned: a dialog it opens after the work gets
// only what the user gives it from then on.
class Command {
public:
    Command();
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
};

// The command under way keeps what waits in the queue waiting until it has returned, as one
// that ran long work does, while other events (repaints, ticks) go on: for a command that waits
// beside the window for something outside the program (see runWithWindowLive).
void holdQueueUntilCommandEnds();

// Whether long work is going on right now.
bool running();

// Whether input arriving now must wait its turn in the queue: long work is going on, or what
// arrived before it is still waiting there.
bool inputMustWait();

// Puts `task` at the end of the queue. Each task is started from the event loop on its own, so a
// task that opens a dialog lets the next ones reach that dialog. Tasks must not throw.
void defer(std::function<void()> task);
// The same, unless a task of this `kind` already waits: a kind that arrives many times during
// one piece of work (a timer tick) runs once after it.
void deferOnce(const void* kind, std::function<void()> task);

} // namespace longWork
