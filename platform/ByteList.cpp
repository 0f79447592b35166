/*
 * Implements the mutating operations of ByteList over its single byte buffer and its per-entry
 * start offsets. append checks both capacity limits before touching anything, then records the
 * entry's start and copies its bytes. removeAt cuts the bytes out and shifts every later start
 * offset back. clear drops both containers, and reserveMore grows storage only up to the capacity.
 */
#include "platform/ByteList.h"

#include "platform/Exceptions.h"
#include "platform/PlatformTexts.h"

#include <algorithm>

void ByteList::append(QByteArrayView entry)
{
    // The sum is computed in 64 bits so it cannot overflow. The count may reach exactly
    // capacity.entries and the bytes exactly capacity.bytes, which also keeps every start offset
    // within uint32.
    if (m_starts.size() >= m_capacity.entries ||
        std::uint64_t(m_bytes.size()) + std::uint64_t(entry.size()) > m_capacity.bytes)
        throw EStringListError(QString::fromLatin1(platformTexts::unableToInsertLine));
    m_starts.push_back(std::uint32_t(m_bytes.size()));
    m_bytes.append(entry.data(), entry.size());
}

// The index must be valid, since at() indexes without checks. With "ab","cde","f" at starts 0,2,5,
// removing index 1 leaves bytes "abf" with starts 0,2.
void ByteList::removeAt(qsizetype index)
{
    const QByteArrayView entry = at(index);
    const qsizetype start = m_starts[size_t(index)];
    const qsizetype length = entry.size();
    m_bytes.remove(start, length);
    m_starts.erase(m_starts.begin() + index);
    for (auto it = m_starts.begin() + index; it != m_starts.end(); ++it)
        *it -= std::uint32_t(length);
}

void ByteList::clear()
{
    // Assigns empty containers instead of clearing them, so the memory is released rather than
    // kept as capacity.
    m_bytes = QByteArray();
    m_starts = std::vector<std::uint32_t>();
}

void ByteList::reserveMore(qsizetype entries, qsizetype bytes)
{
    const qsizetype wantedEntries =
        std::min<qsizetype>(size() + entries, qsizetype(m_capacity.entries));
    const qsizetype wantedBytes =
        std::min<qsizetype>(m_bytes.size() + bytes, qsizetype(m_capacity.bytes));
    // Only ever grows storage; a request below the current capacity leaves it unchanged.
    if (size_t(wantedEntries) > m_starts.capacity())
        m_starts.reserve(size_t(wantedEntries));
    if (wantedBytes > m_bytes.capacity())
        m_bytes.reserve(wantedBytes);
}
