// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/CompletionParts.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

// Workers per list: a list read at start is sorted beside the other list's read and the reads.
size_t workersWanted()
{
    // Four hardware threads per worker, from 1 to 4: 16 threads give 4, 2 give 0 and so 1, 32 give
    // 8 and so 4; a count of 0, when the platform cannot tell, also gives 1.
    return std::clamp<size_t>(std::thread::hardware_concurrency() / 4, 1, 4);
}

} // namespace

// At least 1, so every whole stretch holds entries and m_nextWholeEnd moves on; the first whole
// part ends at m_partEntries.
CompletionParts::CompletionParts(const CompletionFold& fold, qsizetype partEntries)
    : m_fold(fold), m_partEntries(std::max<qsizetype>(partEntries, 1)),
      m_nextWholeEnd(m_partEntries)
{
}

CompletionParts::~CompletionParts()
{
    {
        // Quit and the stops are set under the lock, so no worker checks its wait between them and
        // sleeps on; a worker leaves at quit without taking the jobs still queued.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        for (const Part& part : m_parts) {
            if (part.job)
                part.job->stop.store(true, std::memory_order_relaxed);
        }
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CompletionParts::startWholeParts(ByteList& entries)
{
    // A part that covers the stretch after the whole ones is replaced by a whole one.
    if (!m_parts.empty() && m_parts.back().end - m_parts.back().begin < m_partEntries) {
        if (m_parts.back().job)
            m_parts.back().job->stop.store(true, std::memory_order_relaxed);
        m_parts.pop_back();
    }
    // With 4 entries a part, m_nextWholeEnd at 4 and 9 stored, this starts [0,4) and [4,8) and
    // leaves m_nextWholeEnd at 12.
    while (entries.storedSize() >= m_nextWholeEnd) {
        startPart(entries, m_nextWholeEnd - m_partEntries, m_nextWholeEnd);
        m_nextWholeEnd += m_partEntries;
    }
}

void CompletionParts::indexTail(ByteList& entries, qsizetype minimum)
{
    // Whole stretches get their own parts first, so only what lies past them is measured as the
    // tail.
    grew(entries);
    if (entries.storedSize() - coveredEnd() < std::max<qsizetype>(minimum, 1))
        return;
    const qsizetype begin = m_nextWholeEnd - m_partEntries;
    if (!m_parts.empty() && m_parts.back().begin == begin) {
        if (m_parts.back().job)
            m_parts.back().job->stop.store(true, std::memory_order_relaxed);
        m_parts.pop_back();
    }
    // A tail part already at `begin` was dropped above, so the new one reaches the current end.
    startPart(entries, begin, entries.storedSize());
}

void CompletionParts::startPart(ByteList& entries, qsizetype begin, qsizetype end)
{
    // A part that cannot be sorted (no address space to pin the storage, no memory, no thread)
    // stays without an index: searches scan it.
    try {
        // Pushed before anything that can fail, so coveredEnd counts the stretch even when it gets
        // no index.
        m_parts.push_back(Part{begin, end, std::nullopt, nullptr, {}});
        if (!entries.pinStorage())
            return;
        auto job = std::make_shared<Job>();
        job->begin = begin;
        job->end = end;
        job->entries = entries.view();
        // Removals made before the sort are kept and applied when its index is collected; those
        // made while it runs are added by remove().
        std::vector<qsizetype> removed = entries.removedPositions(begin, end);
        {
            const std::lock_guard lock(m_mutex);
            // Workers are started only as jobs come, up to workersWanted(), and all take from one
            // queue.
            if (m_workers.size() < workersWanted())
                m_workers.emplace_back([this] { work(); });
            m_queue.push_back(job);
        }
        // The job joins the part only once it is queued; if starting a worker fails, the part
        // keeps no job and is scanned.
        m_parts.back().job = std::move(job);
        m_parts.back().removed = std::move(removed);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    m_changed.notify_one();
}

void CompletionParts::work()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            // A worker that finds the queue empty lets go of its thread's sort buffers before
            // sleeping; while jobs keep coming it keeps them.
            if (m_queue.empty() && !m_quit) {
                lock.unlock();
                CompletionIndex::releaseSortBuffers();
                lock.lock();
            }
            m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            // Quit wins over jobs still queued.
            if (m_quit) {
                lock.unlock();
                CompletionIndex::releaseSortBuffers();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A job stopped while queued, its part dropped or replaced, is not built but is still
        // marked done.
        if (!job->stop.load(std::memory_order_relaxed)) {
            try {
                job->result =
                    CompletionIndex::build(job->entries, job->begin, job->end, m_fold, job->stop);
            } catch (const std::bad_alloc&) {
                // No index for this part: searches go on scanning it.
            }
        }
        // The release store pairs with the acquire loads in collect() and waitAll(), so a reader
        // that sees done also sees result.
        job->done.store(true, std::memory_order_release);
        // Done is set without the lock, so a waitAll() that checked just before may miss this; its
        // 20 ms timed wait covers that.
        m_changed.notify_all();
    }
}

void CompletionParts::collect()
{
    for (Part& part : m_parts) {
        if (!part.job || !part.job->done.load(std::memory_order_acquire))
            continue;
        // An empty result, a build stopped or out of memory, leaves the part to be scanned.
        part.index = std::move(part.job->result);
        part.job.reset();
        if (part.index) {
            for (qsizetype position : part.removed)
                part.index->remove(position);
        }
        part.removed = {};
    }
}

qsizetype CompletionParts::readyEntries()
{
    collect();
    qsizetype ready = 0;
    for (const Part& part : m_parts)
        ready += part.index ? part.index->liveEntries() : 0;
    return ready;
}

size_t CompletionParts::memoryBytes() const
{
    size_t bytes = 0;
    for (const Part& part : m_parts)
        bytes += part.index ? part.index->memoryBytes() : 0;
    return bytes;
}

void CompletionParts::remove(qsizetype position)
{
    // Parts lie in storage order without overlap, so this finds the first part ending after
    // `position`; one past coveredEnd() falls in no part.
    const auto part = std::partition_point(m_parts.begin(), m_parts.end(),
                                           [position](const Part& p) { return p.end <= position; });
    if (part == m_parts.end() || part->begin > position)
        return;
    if (part->index)
        part->index->remove(position);
    else if (part->job)
        part->removed.push_back(position);
}

void CompletionParts::waitAll(const std::atomic<bool>* cancel)
{
    std::unique_lock lock(m_mutex);
    for (const Part& part : m_parts) {
        // Parts are waited on in turn; the cancel flag is looked at after each wait of at most 20
        // ms.
        while (part.job && !part.job->done.load(std::memory_order_acquire)) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return;
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    lock.unlock();
    collect();
}
