// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"
#include "lists/storage/CompletionFold.h"
#include "lists/storage/CompletionIndex.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The completion index of a list in parts, one for each stretch of 2M stored entries
// and one for the stretch after the last whole one. Each part is sorted on a worker thread as
// soon as its entries are stored, while the list goes on growing (its storage is pinned, so what
// is stored stays where it is), so a list being read or generated is indexed as it comes in and
// an append sorts only the parts it filled. A search asks each part in storage order.
//
// One thread at a time uses it (the one that appends to the list); the workers only sort.
class CompletionParts {
public:
    static constexpr qsizetype kPartEntries = qsizetype(1) << 21;

    // `partEntries` other than kPartEntries lets a test make many parts of a small list.
    explicit CompletionParts(const CompletionFold& fold, qsizetype partEntries = kPartEntries);
    qsizetype partEntries() const { return m_partEntries; }
    // Stops the workers (a sort under way gives up soon) and waits for them.
    ~CompletionParts();
    CompletionParts(const CompletionParts&) = delete;
    CompletionParts& operator=(const CompletionParts&) = delete;

    // Starts a part for every whole stretch the list's stored entries now fill that has none.
    // Costs one comparison when there is none.
    void grew(ByteList& entries)
    {
        if (entries.storedSize() >= m_nextWholeEnd)
            startWholeParts(entries);
    }
    // Also indexes the entries after the whole stretches, once there are at least `minimum`
    // (1 at least) not in a part.
    void indexTail(ByteList& entries, qsizetype minimum);

    // Stored entries from this on are in no part.
    qsizetype coveredEnd() const { return m_parts.empty() ? 0 : m_parts.back().end; }
    // Entries, not removed since, in parts whose sort is done.
    qsizetype readyEntries();
    size_t memoryBytes() const;

    // Storage position of the first entry, below coveredEnd(), that begins with the key folded
    // as `foldedKey`. A part whose sort is not done is searched by `scan(begin, end)`, which gives
    // the first position in that stretch or -1.
    template <typename Scan>
    qsizetype find(const ByteList::View& entries, QByteArrayView foldedKey, Scan&& scan)
    {
        collect();
        for (const Part& part : m_parts) {
            const qsizetype found =
                part.index ? part.index->find(entries, foldedKey) : scan(part.begin, part.end);
            if (found >= 0)
                return found;
        }
        return -1;
    }

    // The entry stored at `position` was taken out of the list; its text stays stored.
    void remove(qsizetype position);
    // Waits until every part is sorted, or until `*cancel` becomes true.
    void waitAll(const std::atomic<bool>* cancel = nullptr);

private:
    struct Job {
        qsizetype begin = 0;
        qsizetype end = 0;
        ByteList::View entries{};
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::optional<CompletionIndex> result;
    };
    struct Part {
        qsizetype begin = 0;
        qsizetype end = 0;
        std::optional<CompletionIndex> index;
        std::shared_ptr<Job> job;
        std::vector<qsizetype> removed; // while the sort runs
    };

    void startWholeParts(ByteList& entries);
    void startPart(ByteList& entries, qsizetype begin, qsizetype end);
    // Takes the index of every part whose sort is done.
    void collect();
    void work();

    CompletionFold m_fold;
    qsizetype m_partEntries;
    std::vector<Part> m_parts;
    qsizetype m_nextWholeEnd;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_quit = false;
    std::vector<std::thread> m_workers;
};
