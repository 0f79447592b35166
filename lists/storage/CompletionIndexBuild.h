// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/CompletionIndex.h"

#include <atomic>
#include <optional>
#include <thread>

// Builds a completion index on a thread of its own, so a big list is indexed while the window
// goes on. The entries' storage must stay as it is until the build is taken or destroyed:
// destroying it stops the thread first.
class CompletionIndexBuild {
public:
    CompletionIndexBuild(const ByteList::View& entries, const CompletionFold& fold);
    ~CompletionIndexBuild();
    CompletionIndexBuild(const CompletionIndexBuild&) = delete;
    CompletionIndexBuild& operator=(const CompletionIndexBuild&) = delete;

    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    // Waits for the thread to end and gives its index.
    std::optional<CompletionIndex> take();

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::optional<CompletionIndex> m_index;
    std::thread m_thread;
};
