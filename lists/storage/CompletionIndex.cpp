// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/CompletionIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Positions per block of the range-minimum table: a run's partial blocks are read one by one.
constexpr qsizetype kBlock = 64;
// Entries that share this many folded bytes are sorted by comparing their texts.
constexpr qsizetype kRadixDepth = 64;
// Folded bytes per sort key.
constexpr int kKeyBytes = 8;
// Runs this short are put in order by insertion.
constexpr qsizetype kInsertionRun = 24;
// Runs up to this long are sorted by comparing keys: cheaper than a pass over 256 buckets.
constexpr qsizetype kComparedRun = 384;
// How many entries a pass handles between two looks at whether the build should stop.
constexpr qsizetype kStopCheckEvery = qsizetype(1) << 16;

struct Stopped {};

// Packed: a sort pass moves a quarter fewer bytes.
struct __attribute__((packed)) Keyed {
    std::uint64_t
        key; // folded bytes from the sort's depth on, the first one highest, 0 past the end
    std::uint32_t position;
};

// Sorting buffers kept by a worker thread from one part to the next, so each part does not
// fault in fresh pages; let go once the thread has no more parts to sort.
struct SortBuffers {
    std::unique_ptr<Keyed[]> keyed, scratch;
    qsizetype size = 0;

    void reserve(qsizetype count)
    {
        if (count <= size)
            return;
        keyed.reset();
        scratch.reset();
        size = 0;
        keyed = std::make_unique_for_overwrite<Keyed[]>(size_t(count));
        scratch = std::make_unique_for_overwrite<Keyed[]>(size_t(count));
        size = count;
    }
};
thread_local SortBuffers t_buffers;

// Sorts positions by the folded text of their entries: each entry's next eight folded bytes are
// read once, in storage order, into a 64-bit key, and the keys sorted by radix, a byte at a time
// from the highest, without touching the texts again; entries equal in all eight bytes go on by
// the eight after them, and those that share a long beginning are compared text to text.
class Sorter {
public:
    Sorter(const ByteList::View& entries, const CompletionFold& fold, const std::atomic<bool>& stop)
        : m_entries(entries), m_fold(fold), m_stop(stop)
    {
    }

    void sort(std::uint32_t* positions, qsizetype count, qsizetype depth)
    {
        if (count < 2)
            return;
        if (depth >= kRadixDepth) {
            sortByComparison(positions, count);
            return;
        }
        // The thread's buffers serve the whole part; the few runs sorted further get their own.
        std::unique_ptr<Keyed[]> own, ownScratch;
        Keyed* keyed;
        Keyed* scratch;
        if (depth == 0) {
            t_buffers.reserve(count);
            keyed = t_buffers.keyed.get();
            scratch = t_buffers.scratch.get();
        } else {
            own = std::make_unique_for_overwrite<Keyed[]>(size_t(count));
            ownScratch = std::make_unique_for_overwrite<Keyed[]>(size_t(count));
            keyed = own.get();
            scratch = ownScratch.get();
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (i % kStopCheckEvery == kStopCheckEvery - 1)
                checkStop();
            keyed[i] = {keyAt(positions[i], depth), positions[i]};
        }
        radixSort(keyed, scratch, count, 56);
        for (qsizetype i = 0; i < count; ++i)
            positions[i] = keyed[i].position;
        // Entries equal in all eight bytes that go on past them are sorted by the bytes after.
        for (qsizetype run = 0; run < count;) {
            qsizetype runEnd = run + 1;
            while (runEnd < count && keyed[runEnd].key == keyed[run].key)
                ++runEnd;
            if (runEnd - run > 1 && (keyed[run].key & 0xFF) != 0)
                sort(positions + run, runEnd - run, depth + kKeyBytes);
            run = runEnd;
        }
    }

private:
    void checkStop() const
    {
        if (m_stop.load(std::memory_order_relaxed))
            throw Stopped();
    }

    std::uint64_t keyAt(std::uint32_t position, qsizetype depth) const
    {
        return m_fold.keyAt(m_entries.at(position), depth);
    }

    // Sorts by the key's bytes from the one at `shift` down; the bytes above it are equal.
    void radixSort(Keyed* keyed, Keyed* scratch, qsizetype count, int shift)
    {
        for (;;) {
            if (count <= kInsertionRun) {
                insertionSort(keyed, count);
                return;
            }
            if (count <= kComparedRun) {
                std::sort(keyed, keyed + count,
                          [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
                return;
            }
            if (count >= kStopCheckEvery)
                checkStop();
            std::array<qsizetype, 256> counts{};
            for (qsizetype i = 0; i < count; ++i)
                ++counts[(keyed[i].key >> shift) & 0xFF];
            const auto digit = [shift](const Keyed& k) { return (k.key >> shift) & 0xFF; };
            // All in one bucket: nothing to move at this byte.
            if (counts[digit(keyed[0])] == count) {
                // No folded byte is 0: a 0 is past the text's end, and so are the bytes after it.
                if (shift == 0 || digit(keyed[0]) == 0)
                    return;
                shift -= 8;
                continue;
            }
            std::array<qsizetype, 256> starts{};
            qsizetype next = 0;
            for (size_t d = 0; d < 256; ++d) {
                starts[d] = next;
                next += counts[d];
            }
            std::array<qsizetype, 256> ends = starts;
            for (qsizetype i = 0; i < count; ++i)
                scratch[ends[digit(keyed[i])]++] = keyed[i];
            std::memcpy(keyed, scratch, size_t(count) * sizeof(Keyed));
            if (shift == 0)
                return;
            // Texts that ended at this byte are equal from here on.
            for (size_t d = 1; d < 256; ++d) {
                if (counts[d] > 1)
                    radixSort(keyed + starts[d], scratch + starts[d], counts[d], shift - 8);
            }
            return;
        }
    }

    static void insertionSort(Keyed* keyed, qsizetype count)
    {
        for (qsizetype i = 1; i < count; ++i) {
            const Keyed moving = keyed[i];
            qsizetype j = i;
            for (; j > 0 && keyed[j - 1].key > moving.key; --j)
                keyed[j] = keyed[j - 1];
            keyed[j] = moving;
        }
    }

    void sortByComparison(std::uint32_t* positions, qsizetype count)
    {
        std::sort(positions, positions + count, [this](std::uint32_t a, std::uint32_t b) {
            checkStop();
            return m_fold.compare(m_entries.at(a), m_entries.at(b)) < 0;
        });
    }

    const ByteList::View& m_entries;
    const CompletionFold& m_fold;
    const std::atomic<bool>& m_stop;
};

} // namespace

CompletionIndex::CompletionIndex(const CompletionFold& fold, qsizetype begin, qsizetype size)
    : m_fold(fold), m_begin(begin), m_slots(size), m_live(size),
      m_sorted(std::make_unique_for_overwrite<std::uint32_t[]>(size_t(size)))
{
}

std::optional<CompletionIndex> CompletionIndex::build(const ByteList::View& entries,
                                                      qsizetype begin, qsizetype end,
                                                      const CompletionFold& fold,
                                                      const std::atomic<bool>& stop)
{
    try {
        CompletionIndex index(fold, begin, end - begin);
        for (qsizetype i = begin; i < end; ++i)
            index.m_sorted[size_t(i - begin)] = std::uint32_t(i);
        Sorter(entries, fold, stop).sort(index.m_sorted.get(), end - begin, 0);
        index.buildMinima();
        return index;
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

void CompletionIndex::releaseSortBuffers()
{
    t_buffers = SortBuffers();
}

void CompletionIndex::buildMinima()
{
    m_blocks = (m_slots + kBlock - 1) / kBlock;
    const int levels = m_blocks > 0 ? std::bit_width(size_t(m_blocks)) : 0;
    m_levelStarts.assign(size_t(levels), 0);
    size_t total = 0;
    for (int level = 0; level < levels; ++level) {
        m_levelStarts[size_t(level)] = total;
        total += size_t(m_blocks - (qsizetype(1) << level) + 1);
    }
    m_minima = std::make_unique_for_overwrite<std::uint32_t[]>(total);
    m_minimaSize = total;
    for (qsizetype block = 0; block < m_blocks; ++block)
        m_minima[size_t(block)] = blockMinimum(block);
    buildLevels();
}

std::uint32_t CompletionIndex::blockMinimum(qsizetype block) const
{
    const std::uint32_t* first = m_sorted.get() + block * kBlock;
    return *std::min_element(first, first + std::min(kBlock, m_slots - block * kBlock));
}

void CompletionIndex::buildLevels()
{
    for (size_t level = 1; level < m_levelStarts.size(); ++level) {
        const std::uint32_t* below = m_minima.get() + m_levelStarts[level - 1];
        std::uint32_t* here = m_minima.get() + m_levelStarts[level];
        const qsizetype half = qsizetype(1) << (level - 1);
        const qsizetype count = m_blocks - (qsizetype(1) << level) + 1;
        for (qsizetype i = 0; i < count; ++i)
            here[i] = std::min(below[i], below[i + half]);
    }
}

std::uint32_t CompletionIndex::smallestIn(qsizetype begin, qsizetype end) const
{
    const std::uint32_t* sorted = m_sorted.get();
    const qsizetype firstBlock = (begin + kBlock - 1) / kBlock;
    const qsizetype endBlock = end / kBlock;
    if (firstBlock >= endBlock)
        return *std::min_element(sorted + begin, sorted + end);
    std::uint32_t smallest = UINT32_MAX;
    if (begin < firstBlock * kBlock)
        smallest = *std::min_element(sorted + begin, sorted + firstBlock * kBlock);
    if (endBlock * kBlock < end)
        smallest = std::min(smallest, *std::min_element(sorted + endBlock * kBlock, sorted + end));
    const int level = std::bit_width(size_t(endBlock - firstBlock)) - 1;
    const std::uint32_t* minima = m_minima.get() + m_levelStarts[size_t(level)];
    return std::min({smallest, minima[firstBlock], minima[endBlock - (qsizetype(1) << level)]});
}

qsizetype CompletionIndex::find(const ByteList::View& entries, QByteArrayView foldedKey) const
{
    if (m_live == 0)
        return -1;
    const std::uint32_t* sorted = m_sorted.get();
    const auto order = [&](std::uint32_t position) {
        return m_fold.compareStart(entries.at(position), foldedKey);
    };
    const std::uint32_t* first = std::partition_point(
        sorted, sorted + m_slots, [&](std::uint32_t position) { return order(position) < 0; });
    if (first == sorted + m_slots || order(*first) != 0)
        return -1;
    const std::uint32_t* last = std::partition_point(
        first, sorted + m_slots, [&](std::uint32_t position) { return order(position) == 0; });
    return smallestIn(first - sorted, last - sorted);
}

void CompletionIndex::remove(qsizetype position)
{
    if (position < m_begin || position >= end() || m_live == 0)
        return;
    // The removed entry's slots (its own and copies of it) hold a copy of a neighbour instead,
    // which sorts the same and changes no smallest position of a run that holds it; so nothing
    // moves and the table is mended in place. No position changes: the entries stay stored.
    const auto gone = std::uint32_t(position);
    std::uint32_t* sorted = m_sorted.get();
    qsizetype first = m_slots, end = 0; // its slots lie next to each other
    for (qsizetype i = 0; i < m_slots; ++i) {
        if (sorted[i] == gone) {
            first = std::min(first, i);
            end = i + 1;
        }
    }
    if (end == 0)
        return;
    if (--m_live == 0)
        return; // nothing is found any more; the slots may keep what they hold
    std::fill(sorted + first, sorted + end, first > 0 ? sorted[first - 1] : sorted[end]);
    for (qsizetype block = first / kBlock; block <= (end - 1) / kBlock; ++block)
        m_minima[size_t(block)] = blockMinimum(block);
    buildLevels();
}

size_t CompletionIndex::memoryBytes() const
{
    return (size_t(m_slots) + m_minimaSize) * sizeof(std::uint32_t) +
           m_levelStarts.size() * sizeof(size_t);
}
