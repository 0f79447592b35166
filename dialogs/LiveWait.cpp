// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LiveWait.h"

#include "dialogs/LongWork.h"

#include <QEventLoop>

#include <exception>
#include <thread>

void runWithWindowLive(const std::function<void()>& work)
{
    // Commands waiting in the queue stay there, and the user's input is held by the event loop:
    // nothing but ticks and repaints runs in between.
    longWork::holdQueueUntilCommandEnds();
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread thread([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: it ends the loop from the loop's own thread, even when it comes before exec.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the program is told to quit: the work is still waited for.
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
