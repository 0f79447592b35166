// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LongWork.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <utility>
#include <vector>

namespace longWork {
namespace {

struct Task {
    const void* kind; // null: may wait more than once
    std::function<void()> run;
};

// All of this lives on the GUI thread.
int g_works = 0;              // works alive
std::vector<bool> g_commands; // commands under way, innermost last: whether each ran work
std::deque<Task> g_queue;     // what waits, in the order it came
int g_starting = 0;           // tasks being started right now (one inside another's dialog)
bool g_stepPosted = false;

bool heldByCommand()
{
    for (const bool ranWork : g_commands) {
        if (ranWork)
            return true;
    }
    return false;
}

bool mayStart()
{
    return g_works == 0 && !heldByCommand();
}

void step();

// The next task starts from the event loop, never from inside the code that made it due.
void postStep()
{
    if (g_stepPosted || g_queue.empty())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    g_stepPosted = true;
    QMetaObject::invokeMethod(application, &step, Qt::QueuedConnection);
}

void step()
{
    g_stepPosted = false;
    if (!mayStart() || g_queue.empty())
        return;
    Task task = std::move(g_queue.front());
    g_queue.pop_front();
    // Posted before this task starts, so a dialog it opens gets the tasks queued after it.
    postStep();
    ++g_starting;
    task.run();
    --g_starting;
    postStep();
}

} // namespace

Work::Work()
{
    ++g_works;
    if (!g_commands.empty())
        g_commands.back() = true;
}

Work::~Work()
{
    if (--g_works == 0 && mayStart())
        postStep();
}

Command::Command()
{
    g_commands.push_back(false);
}

Command::~Command()
{
    const bool ranWork = g_commands.back();
    g_commands.pop_back();
    if (ranWork && mayStart())
        postStep();
}

void holdQueueUntilCommandEnds()
{
    if (!g_commands.empty())
        g_commands.back() = true;
}

bool running()
{
    return g_works > 0;
}

bool inputMustWait()
{
    if (g_works > 0)
        return true;
    // Input that arrives while earlier input waits goes behind it, unless the queue is held for a
    // command whose dialog needs it, or one of its tasks is being started (a dialog it opened).
    return !g_queue.empty() && g_starting == 0 && !heldByCommand();
}

void defer(std::function<void()> task)
{
    deferOnce(nullptr, std::move(task));
}

void deferOnce(const void* kind, std::function<void()> task)
{
    if (kind) {
        for (const Task& waiting : g_queue) {
            if (waiting.kind == kind)
                return;
        }
    }
    g_queue.push_back({kind, std::move(task)});
    if (mayStart())
        postStep();
}

} // namespace longWork
