// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstdint>

// The fields' completion folded into plain bytes: a text's characters, each folded for case as
// the completion compares them, written out so that an entry begins with a key, ignoring case,
// exactly when the entry's folded bytes begin with the key's. Sorting entries by their folded
// bytes thus puts all entries that begin with a key next to each other.
//
// UTF-8: the text is read as the codec decodes it (a byte outside valid UTF-8 as its stand-in
// character) and each UTF-16 unit folded as the case-insensitive comparison folds it (the high
// half of a pair as it is, the low half as the folded character); each folded value is written as
// UTF-8 writes a number, which keeps one value from being the beginning of another.
// A single-byte code page: each byte becomes its class of bytes that match ignoring case.
class CompletionFold {
public:
    static CompletionFold utf8();
    static CompletionFold singleByte(const std::array<unsigned char, 256>& byteClass);

    // The folded bytes of the whole text.
    QByteArray of(QByteArrayView text) const;
    // The folded byte at `offset`, or -1 when the folded text is shorter.
    int byteAt(QByteArrayView text, qsizetype offset) const;
    // Writes up to `count` folded bytes from `offset` on to `out`; gives how many there were.
    int bytesAt(QByteArrayView text, qsizetype offset, unsigned char* out, int count) const;
    // The eight folded bytes from `offset` on as one number, the first one highest, 0 for each
    // past the end of the folded text: texts order by their folded bytes as these numbers do.
    std::uint64_t keyAt(QByteArrayView text, qsizetype offset) const
    {
        // Where every byte up to the eight is one character folded to one byte, folded offsets
        // are the text's: the usual case, read straight from the table.
        if (!m_utf8 || offset == 0) {
            const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
            const qsizetype count = std::clamp<qsizetype>(text.size() - offset, 0, 8);
            std::uint64_t key = 0;
            unsigned high = 0;
            for (qsizetype i = 0; i < count; ++i) {
                high |= p[i];
                key = key << 8 | m_byteClass[p[i]];
            }
            if (!m_utf8 || high < 0x80)
                return count == 0 ? 0 : key << (8 * (8 - count)); // a shift by 64 is undefined
        }
        return keyFromBytesAt(text, offset);
    }
    // Orders two texts by their folded bytes.
    int compare(QByteArrayView a, QByteArrayView b) const;
    // Orders `text` against `foldedKey` (folded bytes) looking at no more folded bytes of the text
    // than the key has: 0 when the text begins with the key.
    int compareStart(QByteArrayView text, QByteArrayView foldedKey) const;

private:
    CompletionFold() = default;

    // Reads a text's folded bytes one at a time, from a byte offset where a character starts.
    class Reader {
    public:
        Reader(const CompletionFold& fold, QByteArrayView text, qsizetype from);
        int next();

    private:
        void foldCharacter();

        const CompletionFold& m_fold;
        const unsigned char* m_p;
        const unsigned char* m_end;
        unsigned char m_pending[8];
        int m_pendingAt = 0;
        int m_pendingCount = 0;
    };

    // Bytes before which every byte of `text` up to `limit` reads as one character folded to
    // one byte by the table alone: all of them in a single-byte code page, the ASCII run in UTF-8.
    qsizetype plainRun(QByteArrayView text, qsizetype limit) const;
    std::uint64_t keyFromBytesAt(QByteArrayView text, qsizetype offset) const;

    std::array<unsigned char, 256> m_byteClass{};
    bool m_utf8 = true;
};
