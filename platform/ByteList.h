#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// An ordered list of byte-string entries in compact storage: one byte buffer holding every entry
// back to back plus one 32-bit start offset per entry, so a million short entries cost about
// their bytes plus four bytes each instead of one heap object per entry.
//
// The list has a stated capacity in entries and bytes, checked before it grows; past it an
// append fails with "Unable to insert a line" (EStringListError) and leaves the list as it was.
class ByteList {
public:
    struct Capacity {
        std::uint32_t entries;
        std::uint32_t bytes;
    };
    // As many entries as the Windows string list takes (2^27 - 1); 1 GiB of text.
    static constexpr Capacity kDefaultCapacity{134'217'727u, 1u << 30};

    ByteList() = default;

    qsizetype size() const { return qsizetype(m_starts.size()); }
    bool isEmpty() const { return m_starts.empty(); }
    qsizetype byteSize() const { return m_bytes.size(); }

    QByteArrayView at(qsizetype index) const
    {
        const qsizetype start = m_starts[size_t(index)];
        const qsizetype end =
            size_t(index) + 1 < m_starts.size() ? m_starts[size_t(index) + 1] : m_bytes.size();
        return QByteArrayView(m_bytes.constData() + start, end - start);
    }

    void append(QByteArrayView entry);
    void removeAt(qsizetype index);
    void clear();

    // Makes room for `entries` more entries holding `bytes` more bytes, within the capacity.
    void reserveMore(qsizetype entries, qsizetype bytes);

    Capacity capacity() const { return m_capacity; }
    void setCapacity(Capacity capacity) { m_capacity = capacity; }

    // Index of the first entry, from `from` on, that begins with `prefix` ignoring letter case
    // as `startsWith` decides; -1 when none does.
    template <typename StartsWith>
    qsizetype findFirst(StartsWith&& startsWith, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < size(); ++i) {
            if (startsWith(at(i)))
                return i;
        }
        return -1;
    }

private:
    QByteArray m_bytes;
    std::vector<std::uint32_t> m_starts;
    Capacity m_capacity = kDefaultCapacity;
};
