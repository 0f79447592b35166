// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"
#include "lists/storage/CompletionFold.h"

#include <QByteArrayView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Finds the first entry, in storage order, of a stretch of a list that begins with a key ignoring
// case, in time that does not grow with the stretch: the entries' positions sorted by folded
// text, so the entries that begin with a key form one run found by binary search, and the
// smallest position in any run read off a range-minimum table (the smallest position of each
// block of the run, and of each power-of-two stretch of blocks). It takes 4 bytes per entry and
// at most 1.4 more for the table; building it takes 24 bytes per entry of the stretch while it
// runs (kept by the thread for its next build). Positions are those of the list's storage, which an
// entry keeps when others are removed.
class CompletionIndex {
public:
    // Builds the index of the stored entries [begin, end). Gives up, returning nothing, soon
    // after `stop` becomes true.
    static std::optional<CompletionIndex> build(const ByteList::View& entries, qsizetype begin,
                                                qsizetype end, const CompletionFold& fold,
                                                const std::atomic<bool>& stop);

    // Lets go of the buffers that builds on this thread keep for the next one.
    static void releaseSortBuffers();

    qsizetype begin() const { return m_begin; }
    qsizetype end() const { return m_begin + m_slots; }
    // Entries of the stretch not removed since.
    qsizetype liveEntries() const { return m_live; }
    // Storage position of the first entry of the stretch that begins with the key folded as
    // `foldedKey`; -1 when none does.
    qsizetype find(const ByteList::View& entries, QByteArrayView foldedKey) const;
    // The entry stored at `position` was taken out of the list (its text may stay stored).
    void remove(qsizetype position);
    size_t memoryBytes() const;

private:
    CompletionIndex(const CompletionFold& fold, qsizetype begin, qsizetype size);
    void buildMinima();
    std::uint32_t blockMinimum(qsizetype block) const;
    // Levels 1 and up of the table from level 0.
    void buildLevels();
    std::uint32_t smallestIn(qsizetype begin, qsizetype end) const;

    CompletionFold m_fold;
    qsizetype m_begin = 0;
    qsizetype m_slots = 0;
    qsizetype m_live = 0;
    // Positions in the order of their folded texts; a removed entry's slot holds a neighbour's.
    std::unique_ptr<std::uint32_t[]> m_sorted;
    // Level 0: the smallest position of each block of m_sorted; level k: of each run of 2^k
    // blocks starting at each block, stored one level after another.
    std::unique_ptr<std::uint32_t[]> m_minima;
    size_t m_minimaSize = 0;
    std::vector<size_t> m_levelStarts;
    qsizetype m_blocks = 0;
};
