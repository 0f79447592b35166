// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/ByteList.h"

#include "io/Exceptions.h"
#include "lists/storage/StorageTexts.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Buffers from this size on get their own mapping.
constexpr size_t kMappedFrom = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
// Below this a buffer stays on small pages: a huge page's unused tail would cost more memory
// than its fewer page faults save time. Bigger buffers are filled from the start, so huge pages
// over the whole of one waste no more than at its end.
constexpr size_t kHugePagesFrom = size_t(32) << 20;
// How far ahead of what is asked for storage grows or is reserved, at most.
constexpr qsizetype kStepBytes = qsizetype(64) << 20;
constexpr qsizetype kStepEntries = qsizetype(8) << 20;

// Lines are scanned and copied in blocks of this many bytes.
constexpr qsizetype kBlock = 16;

// Copies the block at `from` to `to` and tells which of its bytes are CR or LF, one bit each.
unsigned lineEndsInBlock(const char* from, char* to)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block);
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
#else
    std::memcpy(to, from, kBlock);
    unsigned found = 0;
    for (int i = 0; i < kBlock; ++i)
        found |= unsigned(from[i] == '\r' || from[i] == '\n') << i;
    return found;
#endif
}

size_t roundUp(size_t value, size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

unsigned char hashedHead(char32_t folded)
{
    return static_cast<unsigned char>(0x80 | ((folded * 0x9E3779B1u) >> 25));
}

// The first character of UTF-8 text as the codec decodes it: a valid sequence gives its code
// point, any other byte b its stand-in U+DC00 + b.
char32_t firstUtf8Character(const unsigned char* p, qsizetype available)
{
    const unsigned char b = p[0];
    int length;
    char32_t minimum;
    char32_t codePoint;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, minimum = 0x80, codePoint = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, minimum = 0x800, codePoint = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, minimum = 0x10000, codePoint = b & 0x07;
    else
        return b < 0x80 ? b : 0xDC00 + b;
    if (available < length)
        return 0xDC00 + b;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + b;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0xDC00 + b;
    return codePoint;
}

} // namespace

ByteList::HeadFold ByteList::HeadFold::utf8()
{
    HeadFold fold;
    for (int b = 0; b < 256; ++b)
        fold.m_byteClass[size_t(b)] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    return fold;
}

ByteList::HeadFold ByteList::HeadFold::singleByte(const std::array<unsigned char, 256>& byteClass)
{
    HeadFold fold;
    fold.m_byteClass = byteClass;
    fold.m_utf8 = false;
    return fold;
}

unsigned char ByteList::HeadFold::ofUtf8(QByteArrayView text) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Case-insensitive comparison folds each UTF-16 unit; the high surrogate that starts a
    // character outside the BMP is compared as it is.
    const char32_t character = firstUtf8Character(p, text.size());
    if (character > 0xFFFF)
        return hashedHead(QChar::highSurrogate(character));
    const char32_t folded = QChar::toCaseFolded(character);
    return folded < 0x80 ? static_cast<unsigned char>(folded) : hashedHead(folded);
}

void ByteList::Buffer::grow(size_t bytes, size_t used)
{
    if (bytes <= m_capacity)
        return;
    if (bytes < kMappedFrom) {
        void* data = std::realloc(m_data, bytes);
        if (!data)
            throw std::bad_alloc();
        m_data = static_cast<char*>(data);
        m_capacity = bytes;
        return;
    }
    map(roundUp(bytes, kHugePage), used);
}

void ByteList::Buffer::map(size_t bytes, size_t used)
{
    const size_t capacity = roundUp(bytes, kHugePage);
    void* data;
    if (m_mapped) {
        data = ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
    } else {
        // Pages are taken as they are touched: a mapping as big as the capacity costs address
        // space only.
        data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (data != MAP_FAILED) {
            if (used > 0)
                std::memcpy(data, m_data, used);
            std::free(m_data);
        }
    }
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages cut the page faults of filling a big list by a factor of several hundred. They
    // are asked for the whole mapping: advice for a part of it would split the mapping in two,
    // and mremap cannot grow a range that spans two (EFAULT), so the next growth would fail.
    if (capacity > kHugePagesFrom)
        ::madvise(data, capacity, MADV_HUGEPAGE);
    m_data = static_cast<char*>(data);
    m_capacity = capacity;
    m_mapped = true;
}

void ByteList::Buffer::release()
{
    if (m_mapped)
        ::munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

ByteList::ByteList(const ByteList& other)
    : m_capacity(other.m_capacity), m_headFold(other.m_headFold)
{
    m_bytes.grow(size_t(other.m_byteCount), 0);
    m_starts.grow(size_t(other.m_count) * sizeof(std::uint32_t), 0);
    m_heads.grow(size_t(other.m_count), 0);
    if (other.m_byteCount > 0)
        std::memcpy(m_bytes.as<char>(), other.m_bytes.as<char>(), size_t(other.m_byteCount));
    if (other.m_count > 0) {
        std::memcpy(m_starts.as<char>(), other.m_starts.as<char>(),
                    size_t(other.m_count) * sizeof(std::uint32_t));
        std::memcpy(m_heads.as<char>(), other.m_heads.as<char>(), size_t(other.m_count));
    }
    m_count = other.m_count;
    m_byteCount = other.m_byteCount;
    m_removed = other.m_removed;
    m_removedBytes = other.m_removedBytes;
}

ByteList& ByteList::operator=(const ByteList& other)
{
    if (this != &other)
        *this = ByteList(other);
    return *this;
}

ByteList::ByteList(ByteList&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_starts(std::move(other.m_starts)),
      m_heads(std::move(other.m_heads)), m_count(std::exchange(other.m_count, 0)),
      m_byteCount(std::exchange(other.m_byteCount, 0)),
      m_openLength(std::exchange(other.m_openLength, 0)),
      m_open(std::exchange(other.m_open, false)),
      m_skipLineFeed(std::exchange(other.m_skipLineFeed, false)),
      m_removed(std::exchange(other.m_removed, {})),
      m_removedBytes(std::exchange(other.m_removedBytes, 0)), m_capacity(other.m_capacity),
      m_headFold(other.m_headFold)
{
}

ByteList& ByteList::operator=(ByteList&& other) noexcept
{
    if (this != &other) {
        m_bytes = std::move(other.m_bytes);
        m_starts = std::move(other.m_starts);
        m_heads = std::move(other.m_heads);
        m_count = std::exchange(other.m_count, 0);
        m_byteCount = std::exchange(other.m_byteCount, 0);
        m_openLength = std::exchange(other.m_openLength, 0);
        m_open = std::exchange(other.m_open, false);
        m_skipLineFeed = std::exchange(other.m_skipLineFeed, false);
        m_removed = std::exchange(other.m_removed, {});
        m_removedBytes = std::exchange(other.m_removedBytes, 0);
        m_capacity = other.m_capacity;
        m_headFold = other.m_headFold;
    }
    return *this;
}

void ByteList::refuse()
{
    m_open = false;
    m_openLength = 0;
    m_skipLineFeed = false;
    throw EStringListError(QString::fromLatin1(storageTexts::unableToInsertLine));
}

void ByteList::ensureEntryRoom(qsizetype entries)
{
    const size_t needed = size_t(m_count + entries);
    if (needed <= std::min(m_heads.capacity(), m_starts.capacity() / sizeof(std::uint32_t)))
        return;
    const size_t wanted =
        std::max(needed, size_t(m_count) + size_t(std::min(m_count, kStepEntries)));
    m_starts.grow(wanted * sizeof(std::uint32_t), size_t(m_count) * sizeof(std::uint32_t));
    m_heads.grow(wanted, size_t(m_count));
}

void ByteList::ensureByteRoom(qsizetype bytes)
{
    const qsizetype used = m_byteCount + m_openLength;
    const size_t needed = size_t(used + bytes);
    if (needed <= m_bytes.capacity())
        return;
    m_bytes.grow(std::max(needed, size_t(used) + size_t(std::min(used, kStepBytes))), size_t(used));
}

void ByteList::extendOpenEntry(QByteArrayView bytes)
{
    if (!m_open) {
        if (std::uint64_t(m_count) >= m_capacity.entries)
            refuse();
        m_open = true;
    }
    if (std::uint64_t(m_byteCount) + std::uint64_t(m_openLength) + std::uint64_t(bytes.size()) >
        m_capacity.bytes)
        refuse();
    if (bytes.isEmpty())
        return;
    ensureByteRoom(bytes.size());
    std::memcpy(m_bytes.as<char>() + m_byteCount + m_openLength, bytes.data(),
                size_t(bytes.size()));
    m_openLength += bytes.size();
}

void ByteList::closeOpenEntry()
{
    if (!m_open && std::uint64_t(m_count) >= m_capacity.entries)
        refuse();
    ensureEntryRoom(1);
    const char* entry = m_bytes.as<char>() + m_byteCount;
    m_starts.as<std::uint32_t>()[m_count] = std::uint32_t(m_byteCount);
    m_heads.as<unsigned char>()[m_count] = m_headFold.of(QByteArrayView(entry, m_openLength));
    ++m_count;
    m_byteCount += m_openLength;
    m_openLength = 0;
    m_open = false;
}

void ByteList::appendLines(QByteArrayView text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (m_skipLineFeed && p < end) {
        m_skipLineFeed = false;
        if (*p == '\n')
            ++p;
    }
    // Where the whole piece fits within the capacity (the usual case), room for it is made once
    // and each line is stored without further checks.
    const qsizetype length = end - p;
    if (length > 0 && std::uint64_t(m_byteCount + m_openLength + length) <= m_capacity.bytes &&
        std::uint64_t(m_count + length + 1) <= m_capacity.entries) {
        ensureByteRoom(length + kBlock); // a block stored at the last line may reach past it
        ensureEntryRoom(length + 1);
        appendFittingLines(p, end);
        return;
    }
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        if (lineEnd > p)
            extendOpenEntry(QByteArrayView(p, lineEnd - p));
        if (lineEnd == end)
            break;
        closeOpenEntry();
        p = pastLineEnd(lineEnd, end);
    }
}

void ByteList::appendFittingLines(const char* p, const char* const end)
{
    char* const bytes = m_bytes.as<char>();
    std::uint32_t* const starts = m_starts.as<std::uint32_t>();
    unsigned char* const heads = m_heads.as<unsigned char>();
    qsizetype count = m_count;
    qsizetype entryStart = m_byteCount;
    char* out = bytes + m_byteCount + m_openLength;
    for (;;) {
        // Copies the line a block at a time, blocks that run past its end included: the next
        // line's bytes overwrite what went past.
        const char* lineEnd;
        for (;;) {
            if (end - p < kBlock) {
                lineEnd = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
                std::memcpy(out, p, size_t(lineEnd - p));
                break;
            }
            const unsigned lineEnds = lineEndsInBlock(p, out);
            if (lineEnds != 0) {
                lineEnd = p + std::countr_zero(lineEnds);
                break;
            }
            p += kBlock;
            out += kBlock;
        }
        out += lineEnd - p;
        if (lineEnd == end)
            break;
        starts[count] = std::uint32_t(entryStart);
        heads[count] = m_headFold.of(QByteArrayView(bytes + entryStart, out - bytes - entryStart));
        ++count;
        entryStart = out - bytes;
        p = pastLineEnd(lineEnd, end);
        if (p == end)
            break;
    }
    m_count = count;
    m_byteCount = entryStart;
    m_openLength = out - bytes - entryStart;
    m_open = m_openLength > 0;
}

const char* ByteList::pastLineEnd(const char* lineEnd, const char* end)
{
    const char* p = lineEnd + 1;
    if (*lineEnd == '\r') {
        if (p == end)
            m_skipLineFeed = true; // a CR LF may run across two pieces
        else if (*p == '\n')
            ++p;
    }
    return p;
}

void ByteList::finishLines()
{
    if (m_open)
        closeOpenEntry();
    m_skipLineFeed = false;
}

void ByteList::dropOpenLine()
{
    m_open = false;
    m_openLength = 0;
    m_skipLineFeed = false;
}

void ByteList::append(QByteArrayView entry)
{
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\r' || c == '\n' || c == '\0') {
            entry = entry.first(i);
            break;
        }
    }
    m_open = false;
    m_openLength = 0;
    m_skipLineFeed = false;
    if (!entry.isEmpty())
        extendOpenEntry(entry);
    closeOpenEntry();
}

void ByteList::removeAt(qsizetype index)
{
    if (compactsOnNextRemoval())
        compact();
    const qsizetype position = storagePosition(index);
    m_removed.insert(std::upper_bound(m_removed.begin(), m_removed.end(), std::uint32_t(position)),
                     std::uint32_t(position));
    m_removedBytes += view().at(position).size();
    m_heads.as<unsigned char>()[position] = 0;
}

void ByteList::compact()
{
    char* const bytes = m_bytes.as<char>();
    std::uint32_t* const starts = m_starts.as<std::uint32_t>();
    unsigned char* const heads = m_heads.as<unsigned char>();
    const View stored = view();
    qsizetype kept = 0;
    qsizetype keptBytes = 0;
    auto removed = m_removed.begin();
    for (qsizetype position = 0; position < m_count; ++position) {
        if (removed != m_removed.end() && *removed == position) {
            ++removed;
            continue;
        }
        const QByteArrayView entry = stored.at(position);
        if (!entry.isEmpty())
            std::memmove(bytes + keptBytes, entry.data(), size_t(entry.size()));
        starts[kept] = std::uint32_t(keptBytes);
        heads[kept] = heads[position];
        ++kept;
        keptBytes += entry.size();
    }
    if (m_openLength > 0)
        std::memmove(bytes + keptBytes, bytes + m_byteCount, size_t(m_openLength));
    m_count = kept;
    m_byteCount = keptBytes;
    m_removed.clear();
    m_removedBytes = 0;
}

qsizetype ByteList::storagePositionAmongRemoved(qsizetype index) const
{
    // The k-th removed position has position - k entries before it that are not removed; the
    // entry sits after every removed position with at most `index` of them before it.
    qsizetype low = 0, high = qsizetype(m_removed.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (qsizetype(m_removed[size_t(middle)]) - middle <= index)
            low = middle + 1;
        else
            high = middle;
    }
    return index + low;
}

qsizetype ByteList::indexOfStored(qsizetype position) const
{
    return position -
           (std::lower_bound(m_removed.begin(), m_removed.end(), std::uint32_t(position)) -
            m_removed.begin());
}

std::vector<qsizetype> ByteList::removedPositions(qsizetype begin, qsizetype end) const
{
    std::vector<qsizetype> positions;
    for (auto p = std::lower_bound(m_removed.begin(), m_removed.end(), std::uint32_t(begin));
         p != m_removed.end() && qsizetype(*p) < end; ++p)
        positions.push_back(qsizetype(*p));
    return positions;
}

void ByteList::clear()
{
    m_bytes.release();
    m_starts.release();
    m_heads.release();
    m_count = 0;
    m_byteCount = 0;
    m_openLength = 0;
    m_open = false;
    m_skipLineFeed = false;
    m_removed = {};
    m_removedBytes = 0;
}

bool ByteList::pinStorage() noexcept
{
    const size_t entries = size_t(m_capacity.entries) + 1;
    const size_t bytes = size_t(m_capacity.bytes) + 2 * kBlock;
    try {
        if (m_bytes.capacity() < bytes)
            m_bytes.map(bytes, size_t(m_byteCount + m_openLength));
        if (m_starts.capacity() < entries * sizeof(std::uint32_t))
            m_starts.map(entries * sizeof(std::uint32_t), size_t(m_count) * sizeof(std::uint32_t));
        if (m_heads.capacity() < entries)
            m_heads.map(entries, size_t(m_count));
    } catch (const std::bad_alloc&) {
        return false; // what was mapped holds the entries as before
    }
    return true;
}

void ByteList::reserveMore(qsizetype entries, qsizetype bytes)
{
    const qsizetype entryRoom = qsizetype(m_capacity.entries) - m_count;
    const qsizetype byteRoom = qsizetype(m_capacity.bytes) - m_byteCount - m_openLength;
    const qsizetype moreEntries = std::min({entries, entryRoom, kStepEntries});
    const qsizetype moreBytes = std::min({bytes, byteRoom, kStepBytes});
    if (moreEntries > 0)
        ensureEntryRoom(moreEntries);
    if (moreBytes > 0)
        ensureByteRoom(moreBytes);
}

qsizetype ByteList::findHead(unsigned char head, qsizetype from, qsizetype end) const
{
    end = std::min(end, m_count);
    if (from >= end)
        return -1;
    const auto* heads = m_heads.as<unsigned char>();
    const void* found = std::memchr(heads + from, head, size_t(end - from));
    return found ? static_cast<const unsigned char*>(found) - heads : -1;
}
