// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/BackgroundWork.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace backgroundWork {

std::vector<std::exception_ptr> run(Dialogs* dialogs, const ProgressRequest& request,
                                    std::vector<Work> works)
{
    const size_t count = works.size();
    // A single work with no dialogs runs on the calling thread, but it still returns a one-entry
    // vector holding null or the thrown exception.
    if (count == 1 && !dialogs) { // nothing to show: no thread is needed
        Meter meter;
        try {
            works[0](meter);
        } catch (...) {
            return {std::current_exception()};
        }
        return {nullptr};
    }
    std::vector<Meter> meters(count);
    std::vector<std::exception_ptr> failures(count);
    std::mutex mutex;
    std::condition_variable changed;
    // This counts the threads that have not yet ended; it is read and written only under `mutex`.
    size_t running = count;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The lambda captures by reference, so every local here must outlive the threads; the
        // joins before the return ensure this.
        threads.emplace_back([&, i] {
            try {
                works[i](meters[i]);
            } catch (...) {
                failures[i] = std::current_exception();
            }
            // A work that ended without learning its total counts as 0, so it cannot hold the
            // joint total at -1 forever.
            meters[i].total = qMax<qint64>(meters[i].total, 0);
            const std::lock_guard lock(mutex);
            --running;
            changed.notify_all();
        });
    }

    std::unique_ptr<Progress> progress;
    std::unique_lock lock(mutex);
    while (running > 0) {
        // Waking at least every 20 ms refreshes the progress even while no thread ends.
        changed.wait_for(lock, std::chrono::milliseconds(20));
        if (running == 0)
            break;
        // The lock is released while summing and while the dialog repaints, so ending threads are
        // not blocked.
        lock.unlock();
        qint64 done = 0;
        qint64 total = 0;
        for (const Meter& meter : meters) {
            done += meter.done;
            // Any unknown total makes the sum unknown: totals 10, -1 and 5 give -1, and once the
            // second is known as 7, they give 22.
            total = total < 0 || meter.total < 0 ? -1 : total + meter.total;
        }
        // A known total is waited for, unless the request itself has no total.
        if (!progress && (total >= 0 || request.total < 0) && dialogs) {
            ProgressRequest joint = request;
            joint.total = total;
            progress = dialogs->beginProgress(joint);
        }
        if (progress) {
            progress->advance(done); // may let the window repaint
            if (progress->cancelled()) {
                for (Meter& meter : meters)
                    meter.cancelRequested = true;
            }
        }
        lock.lock();
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}

} // namespace backgroundWork
