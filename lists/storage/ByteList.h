// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// An ordered list of byte-string entries in compact storage: one byte buffer holding every entry
// back to back plus one 32-bit start offset per entry, so a million short entries cost about
// their bytes plus five bytes each instead of one heap object per entry. The fifth byte is the
// entry's head: its first character reduced to one byte (see HeadFold), so a search for entries
// that begin with a key looks at one byte per entry, not at every entry's text.
//
// The list has a stated capacity in entries and bytes, checked before it grows; past it an
// append fails with "Unable to insert a line" (EStringListError) and leaves the list as it was.
// No entry holds CR, LF or NUL: an appended text is cut at the first of them.
//
// A removed entry stays stored, marked as removed, so removing one from the middle of a hundred
// million moves nothing; entries are addressed by their index among those not removed, and
// storage positions (the index among all stored, which no removal changes) serve the completion
// index. Once many are removed the storage is compacted.
class ByteList {
public:
    struct Capacity {
        std::uint32_t entries;
        std::uint32_t bytes;
    };
    // As many entries as the Windows string list takes (2^27 - 1); 1 GiB of text.
    static constexpr Capacity kDefaultCapacity{134'217'727u, 1u << 30};

    // Reduces the first character of a text to one byte such that two texts of which one begins
    // with the other, ignoring letter case as the fields' completion does, get the same byte.
    // Different characters may share a byte: a search confirms each candidate with the full
    // comparison.
    class HeadFold {
    public:
        // UTF-8: a character folded by Unicode simple case folding, ASCII kept as itself and
        // others hashed into 128..255; a byte that starts no valid sequence stands for itself
        // (as its stand-in character).
        static HeadFold utf8();
        // A single-byte code page: `byteClass[b]` is equal for bytes that match ignoring case.
        static HeadFold singleByte(const std::array<unsigned char, 256>& byteClass);

        unsigned char of(QByteArrayView text) const
        {
            if (text.isEmpty())
                return 0;
            const auto first = static_cast<unsigned char>(text[0]);
            return !m_utf8 || first < 0x80 ? m_byteClass[first] : ofUtf8(text);
        }

    private:
        HeadFold() = default;
        unsigned char ofUtf8(QByteArrayView text) const;
        std::array<unsigned char, 256> m_byteClass{};
        bool m_utf8 = true;
    };

    ByteList() = default;
    explicit ByteList(const HeadFold& headFold) : m_headFold(headFold) {}
    ByteList(const ByteList& other);
    ByteList& operator=(const ByteList& other);
    ByteList(ByteList&& other) noexcept;
    ByteList& operator=(ByteList&& other) noexcept;
    ~ByteList() = default;

    qsizetype size() const { return m_count - qsizetype(m_removed.size()); }
    bool isEmpty() const { return size() == 0; }
    qsizetype byteSize() const { return m_byteCount - m_removedBytes; }

    QByteArrayView at(qsizetype index) const { return view().at(storagePosition(index)); }

    // Entries stored, removed ones included, and the conversions between an entry's index and its
    // position in storage.
    qsizetype storedSize() const { return m_count; }
    qsizetype storagePosition(qsizetype index) const
    {
        return m_removed.empty() ? index : storagePositionAmongRemoved(index);
    }
    qsizetype indexOfStored(qsizetype position) const;
    bool isRemoved(qsizetype position) const
    {
        return !m_removed.empty() &&
               std::binary_search(m_removed.begin(), m_removed.end(), std::uint32_t(position));
    }
    // Storage positions of the removed entries in [begin, end), in order.
    std::vector<qsizetype> removedPositions(qsizetype begin, qsizetype end) const;

    // The entries' storage as it is now, by storage position, for reading on another thread: it
    // stays valid until the list next changes, appends included (the storage may move as it
    // grows), unless the storage is pinned; removals change no stored text.
    struct View {
        const char* bytes;
        const std::uint32_t* starts;
        qsizetype count;
        qsizetype byteCount;

        QByteArrayView at(qsizetype index) const
        {
            const qsizetype start = starts[index];
            const qsizetype end = index + 1 < count ? qsizetype(starts[index + 1]) : byteCount;
            return QByteArrayView(bytes + start, end - start);
        }
    };
    View view() const
    {
        return {m_bytes.as<char>(), m_starts.as<std::uint32_t>(), m_count, m_byteCount};
    }
    // Gives the storage room for the whole capacity now (address space only; memory is taken as
    // entries come), so it never moves again while the capacity stays: a view stays valid however
    // the list grows, until it is cleared, compacted or given a bigger capacity. False when
    // there is not that much address space (a limit on it): the storage may then move.
    bool pinStorage() noexcept;

    // Whether one more entry of `bytes` bytes fits in the storage as it is, so appending it
    // leaves the view of the entries before it valid.
    bool hasRoomFor(qsizetype bytes) const
    {
        return size_t(m_count) <
                   std::min(m_heads.capacity(), m_starts.capacity() / sizeof(std::uint32_t)) &&
               size_t(m_byteCount + m_openLength + bytes) <= m_bytes.capacity();
    }

    // Appends `entry` up to its first CR, LF or NUL.
    void append(QByteArrayView entry);
    // Marks the entry removed; the one removal in kCompactAfter compacts the storage (see
    // compactsOnNextRemoval), which changes storage positions and moves the texts.
    void removeAt(qsizetype index);
    static constexpr qsizetype kCompactAfter = qsizetype(1) << 16;
    bool compactsOnNextRemoval() const { return qsizetype(m_removed.size()) + 1 >= kCompactAfter; }
    void clear();

    // Appends the lines of a text that arrives in pieces, straight into the storage: CR LF, a
    // lone CR and a lone LF each end one line (so LF CR ends two); a piece that stops inside a
    // line leaves it open for the next piece, and `finishLines` appends an open last line. The
    // text holds no NUL. A line past the capacity fails as `append` does; the lines before stay.
    void appendLines(QByteArrayView text);
    void finishLines();
    // Drops the open line of a text that will not arrive whole (a read that stops part-way).
    void dropOpenLine();

    // Makes room for up to `entries` more entries holding `bytes` more bytes, within the capacity
    // and never more than a bounded step ahead: the storage grows on demand in any case.
    void reserveMore(qsizetype entries, qsizetype bytes);

    Capacity capacity() const { return m_capacity; }
    void setCapacity(Capacity capacity) { m_capacity = capacity; }
    const HeadFold& headFold() const { return m_headFold; }

    // Storage position of the first entry in [from, end), by storage position, whose head is
    // `head`; -1 when none is. A removed entry's head is 0, which no non-empty text has.
    qsizetype findHead(unsigned char head, qsizetype from, qsizetype end) const;

private:
    // Raw growable storage: small buffers on the heap, big ones in their own mapping, which grows
    // in place or moves without copying (mremap) and asks for huge pages.
    class Buffer {
    public:
        Buffer() = default;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        Buffer(Buffer&& other) noexcept { swap(other); }
        Buffer& operator=(Buffer&& other) noexcept
        {
            Buffer moved(std::move(other));
            swap(moved);
            return *this;
        }
        ~Buffer() { release(); }

        template <typename T> T* as() const { return reinterpret_cast<T*>(m_data); }
        size_t capacity() const { return m_capacity; }
        // Makes the capacity at least `bytes`, keeping the first `used` bytes.
        void grow(size_t bytes, size_t used);
        // The same in a mapping of its own of exactly that size, moved into without copying.
        void map(size_t bytes, size_t used);
        void release();

    private:
        void swap(Buffer& other) noexcept
        {
            std::swap(m_data, other.m_data);
            std::swap(m_capacity, other.m_capacity);
            std::swap(m_mapped, other.m_mapped);
        }
        char* m_data = nullptr;
        size_t m_capacity = 0;
        bool m_mapped = false;
    };

    // The line being built from pieces, stored after the last entry.
    void extendOpenEntry(QByteArrayView bytes);
    void closeOpenEntry();
    // appendLines where room for every line of [p, end) has been made.
    void appendFittingLines(const char* p, const char* end);
    // Steps over the line end at `lineEnd`, remembering a CR that ends the piece.
    const char* pastLineEnd(const char* lineEnd, const char* end);
    void ensureEntryRoom(qsizetype entries);
    void ensureByteRoom(qsizetype bytes);
    [[noreturn]] void refuse();
    qsizetype storagePositionAmongRemoved(qsizetype index) const;
    void compact();

    Buffer m_bytes;
    Buffer m_starts; // std::uint32_t per entry
    Buffer m_heads;  // one byte per entry
    qsizetype m_count = 0;
    qsizetype m_byteCount = 0;
    qsizetype m_openLength = 0; // bytes of the open entry, stored after the last entry
    bool m_open = false;
    bool m_skipLineFeed = false;          // the text so far ended with a CR
    std::vector<std::uint32_t> m_removed; // storage positions of removed entries, in order
    qsizetype m_removedBytes = 0;
    Capacity m_capacity = kDefaultCapacity;
    HeadFold m_headFold = HeadFold::utf8();
};
