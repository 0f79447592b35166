// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/CompletionIndex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Positions per block of the range-minimum table: a run's partial blocks are read one by one.
constexpr qsizetype kBlock = 64;
// Runs this short are sorted by comparing texts; so are longer ones whose entries all share this
// many folded bytes.
constexpr qsizetype kSmallRun = 32;
constexpr qsizetype kRadixDepth = 64;
// Runs up to this long are sorted by the next eight folded bytes of each entry, read once into
// a table that sorts without touching the texts; longer ones are first split by one byte.
constexpr qsizetype kKeyedRun = qsizetype(1) << 20;
constexpr int kKeyBytes = 8;
// How many entries a pass handles between two looks at whether the build should stop.
constexpr qsizetype kStopCheckEvery = qsizetype(1) << 16;

struct Stopped {};

// Sorts positions by the folded text of their entries. A long run is split by the folded byte at
// its depth, keeping positions in list order within a byte, so each pass reads the texts in
// storage order; a shorter one by the next eight folded bytes, read in one pass in storage order,
// then by the bytes after them where those are equal; a short one by comparing texts.
class Sorter {
public:
    Sorter(const ByteList::View& entries, const CompletionFold& fold, const std::atomic<bool>& stop,
           std::uint32_t* sorted, qsizetype size)
        : m_entries(entries), m_fold(fold), m_stop(stop), m_sorted(sorted),
          m_scratch(std::make_unique_for_overwrite<std::uint32_t[]>(size_t(size))),
          m_digits(std::make_unique_for_overwrite<unsigned char[]>(size_t(size)))
    {
    }

    void sort(qsizetype begin, qsizetype end, qsizetype depth)
    {
        if (end - begin < 2)
            return;
        checkStop();
        if (end - begin <= kSmallRun || depth >= kRadixDepth) {
            sortByComparison(begin, end);
            return;
        }
        if (end - begin <= kKeyedRun) {
            sortByKeys(begin, end, depth);
            return;
        }
        std::array<qsizetype, 256> counts{};
        for (qsizetype i = begin; i < end; ++i) {
            if ((i - begin) % kStopCheckEvery == kStopCheckEvery - 1)
                checkStop();
            // No entry holds a NUL, so no folded byte is 0: 0 stands for the end of the text.
            const int byte = m_fold.byteAt(m_entries.at(m_sorted[i]), depth);
            const auto digit = static_cast<unsigned char>(byte < 0 ? 0 : byte);
            m_digits[size_t(i)] = digit;
            ++counts[digit];
        }
        std::array<qsizetype, 256> starts{};
        qsizetype next = begin;
        for (size_t digit = 0; digit < 256; ++digit) {
            starts[digit] = next;
            next += counts[digit];
        }
        std::array<qsizetype, 256> ends = starts;
        for (qsizetype i = begin; i < end; ++i) {
            if ((i - begin) % kStopCheckEvery == kStopCheckEvery - 1)
                checkStop();
            m_scratch[size_t(ends[m_digits[size_t(i)]]++)] = m_sorted[i];
        }
        std::memcpy(m_sorted + begin, m_scratch.get() + begin,
                    size_t(end - begin) * sizeof(std::uint32_t));
        // Texts that ended here are equal: their order does not matter.
        for (size_t digit = 1; digit < 256; ++digit)
            sort(starts[digit], ends[digit], depth + 1);
    }

private:
    void checkStop() const
    {
        if (m_stop.load(std::memory_order_relaxed))
            throw Stopped();
    }

    void sortByKeys(qsizetype begin, qsizetype end, qsizetype depth)
    {
        struct Keyed {
            std::uint64_t key; // the folded bytes, first one highest, 0 past the end of the text
            std::uint32_t position;
        };
        std::vector<Keyed> keyed(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            if ((i - begin) % kStopCheckEvery == kStopCheckEvery - 1)
                checkStop();
            unsigned char bytes[kKeyBytes] = {};
            m_fold.bytesAt(m_entries.at(m_sorted[i]), depth, bytes, kKeyBytes);
            std::uint64_t key = 0;
            for (unsigned char byte : bytes)
                key = key << 8 | byte;
            keyed[size_t(i - begin)] = {key, m_sorted[i]};
        }
        std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
            checkStop();
            return a.key != b.key ? a.key < b.key : a.position < b.position;
        });
        for (qsizetype i = begin; i < end; ++i)
            m_sorted[i] = keyed[size_t(i - begin)].position;
        // Entries equal in all eight bytes go on being sorted by the bytes after them.
        for (size_t run = 0; run < keyed.size();) {
            size_t runEnd = run + 1;
            while (runEnd < keyed.size() && keyed[runEnd].key == keyed[run].key)
                ++runEnd;
            if ((keyed[run].key & 0xFF) != 0)
                sort(begin + qsizetype(run), begin + qsizetype(runEnd), depth + kKeyBytes);
            run = runEnd;
        }
    }

    void sortByComparison(qsizetype begin, qsizetype end)
    {
        std::sort(m_sorted + begin, m_sorted + end, [this](std::uint32_t a, std::uint32_t b) {
            checkStop();
            return m_fold.compare(m_entries.at(a), m_entries.at(b)) < 0;
        });
    }

    const ByteList::View& m_entries;
    const CompletionFold& m_fold;
    const std::atomic<bool>& m_stop;
    std::uint32_t* m_sorted;
    std::unique_ptr<std::uint32_t[]> m_scratch;
    std::unique_ptr<unsigned char[]> m_digits;
};

} // namespace

CompletionIndex::CompletionIndex(const CompletionFold& fold, qsizetype size)
    : m_fold(fold), m_size(size), m_slots(size),
      m_sorted(std::make_unique_for_overwrite<std::uint32_t[]>(size_t(size)))
{
}

std::optional<CompletionIndex> CompletionIndex::build(const ByteList::View& entries,
                                                      const CompletionFold& fold,
                                                      const std::atomic<bool>& stop)
{
    try {
        CompletionIndex index(fold, entries.count);
        for (qsizetype i = 0; i < entries.count; ++i)
            index.m_sorted[size_t(i)] = std::uint32_t(i);
        Sorter(entries, fold, stop, index.m_sorted.get(), entries.count).sort(0, entries.count, 0);
        index.buildMinima();
        return index;
    } catch (const Stopped&) {
        return std::nullopt;
    }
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

qsizetype CompletionIndex::find(const ByteList& entries, QByteArrayView foldedKey) const
{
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
    if (position >= m_size)
        return;
    if (--m_size == 0) {
        *this = CompletionIndex(m_fold, 0);
        return;
    }
    // The removed entry's slots (its own and copies of it) hold a copy of a neighbour instead,
    // which sorts the same and changes no smallest position of a run that holds it; so nothing
    // moves and the table is mended in place.
    const auto gone = std::uint32_t(position);
    std::uint32_t* sorted = m_sorted.get();
    qsizetype first = m_slots, end = 0; // its slots lie next to each other
    for (qsizetype i = 0; i < m_slots; ++i) {
        const std::uint32_t at = sorted[i];
        if (at == gone) {
            first = std::min(first, i);
            end = i + 1;
        }
        sorted[i] = at - (at > gone ? 1 : 0);
    }
    std::fill(sorted + first, sorted + end, first > 0 ? sorted[first - 1] : sorted[end]);

    std::uint32_t* blockMinima = m_minima.get();
    for (qsizetype block = 0; block < m_blocks; ++block)
        blockMinima[block] -= blockMinima[block] > gone ? 1 : 0;
    for (qsizetype block = first / kBlock; block <= (end - 1) / kBlock; ++block)
        blockMinima[block] = blockMinimum(block);
    buildLevels();
}

size_t CompletionIndex::memoryBytes() const
{
    return (size_t(m_slots) + m_minimaSize) * sizeof(std::uint32_t) +
           m_levelStarts.size() * sizeof(size_t);
}
