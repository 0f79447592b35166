// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/CompletionFold.h"

#include "io/TextCodec.h"

#include <QChar>

#include <algorithm>

// Folds texts into bytes for completion. A 256-entry table folds each byte of a single-byte code
// page and each ASCII byte in UTF-8; a Reader decodes one other UTF-8 character at a time,
// case-folds it and writes the result back out as UTF-8 bytes. Every method first walks the plain
// run, where text offsets and folded offsets are the same, with the table alone. It then starts a
// Reader at the end of that run, so decoding only happens from the first non-ASCII byte on. A
// Reader holds one character's folded bytes as pending and returns them one per call to next.
CompletionFold CompletionFold::utf8()
{
    CompletionFold fold;
    for (int b = 0; b < 256; ++b)
        fold.m_byteClass[size_t(b)] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    return fold;
}

// With m_utf8 false, every byte goes through the caller's table, no Reader ever decodes, and
// plainRun covers the whole limit.
CompletionFold CompletionFold::singleByte(const std::array<unsigned char, 256>& byteClass)
{
    CompletionFold fold;
    fold.m_byteClass = byteClass;
    fold.m_utf8 = false;
    return fold;
}

CompletionFold::Reader::Reader(const CompletionFold& fold, QByteArrayView text, qsizetype from)
    : m_fold(fold), m_p(reinterpret_cast<const unsigned char*>(text.data()) + from),
      m_end(reinterpret_cast<const unsigned char*>(text.data()) + text.size())
{
}

int CompletionFold::Reader::next()
{
    // Bytes left over from the last decoded character are returned before the pointer moves on,
    // which keeps the folded stream in order.
    if (m_pendingAt < m_pendingCount)
        return m_pending[m_pendingAt++];
    if (m_p == m_end)
        return -1;
    const unsigned char b = *m_p;
    if (!m_fold.m_utf8 || b < 0x80) {
        ++m_p;
        return m_fold.m_byteClass[b];
    }
    // A character above U+FFFF yields a three-byte surrogate plus up to four bytes for its folded
    // value, which fits the eight pending bytes.
    foldCharacter();
    return m_pending[m_pendingAt++];
}

void CompletionFold::Reader::foldCharacter()
{
    m_pendingAt = 0;
    m_pendingCount = 0;
    const auto put = [this](char32_t value) {
        unsigned char* out = m_pending + m_pendingCount;
        if (value < 0x80) {
            out[0] = static_cast<unsigned char>(value);
            m_pendingCount += 1;
        } else if (value < 0x800) {
            out[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
            out[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            m_pendingCount += 2;
        } else if (value < 0x10000) {
            out[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
            out[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            out[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            m_pendingCount += 3;
        } else {
            out[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
            out[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
            out[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            out[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            m_pendingCount += 4;
        }
    };
    char32_t character = 0;
    const int length = validUtf8Length(m_p, m_end - m_p, character);
    // A zero length means no valid sequence starts here, so only this one byte is taken. For
    // example, 0xFF becomes 0xDCFF, written as ED B3 BF.
    if (length == 0) {
        put(0xDC00 + *m_p++); // the stand-in, which case folding leaves alone
        return;
    }
    m_p += length;
    // The high half is written unfolded and the whole folded character after it, following the
    // header's rule for UTF-16 units.
    if (character > 0xFFFF)
        put(QChar::highSurrogate(character));
    put(QChar::toCaseFolded(character));
}

qsizetype CompletionFold::plainRun(QByteArrayView text, qsizetype limit) const
{
    const qsizetype end = std::min(text.size(), limit);
    if (!m_utf8)
        return end;
    // The run stops at the first byte of 0x80 or above, because from there one character may fold
    // to several bytes. For example, "ab\xC3\xA9" with limit 4 gives 2.
    qsizetype i = 0;
    while (i < end && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

QByteArray CompletionFold::of(QByteArrayView text) const
{
    QByteArray folded;
    folded.reserve(text.size());
    Reader reader(*this, text, 0);
    for (int b; (b = reader.next()) >= 0;)
        folded += char(b);
    return folded;
}

int CompletionFold::byteAt(QByteArrayView text, qsizetype offset) const
{
    unsigned char byte;
    return bytesAt(text, offset, &byte, 1) == 1 ? byte : -1;
}

int CompletionFold::bytesAt(QByteArrayView text, qsizetype offset, unsigned char* out,
                            int count) const
{
    // Limiting the run to offset + count lets the table fill all of `out` when the window lies
    // inside the run. An offset at or past the run writes nothing here.
    const qsizetype run = plainRun(text, offset + count);
    int written = 0;
    for (qsizetype at = offset; at < run; ++at)
        out[written++] = m_byteClass[static_cast<unsigned char>(text[at])];
    if (written == count || run == text.size())
        return written;
    // Up to `run` each byte folded to one: the rest is read character by character.
    Reader reader(*this, text, run);
    // `offset` counts folded bytes, so past the run the Reader skips offset - run of them, or none
    // when the table already wrote up to the run.
    for (qsizetype at = run; at < offset + written; ++at) {
        if (reader.next() < 0)
            return written;
    }
    for (int byte; written < count && (byte = reader.next()) >= 0;)
        out[written++] = static_cast<unsigned char>(byte);
    return written;
}

std::uint64_t CompletionFold::keyFromBytesAt(QByteArrayView text, qsizetype offset) const
{
    // The array starts zeroed, so the positions past a short folded text stay 0 and give a smaller
    // key.
    unsigned char bytes[8] = {};
    bytesAt(text, offset, bytes, 8);
    std::uint64_t key = 0;
    for (unsigned char byte : bytes)
        key = key << 8 | byte;
    return key;
}

int CompletionFold::compare(QByteArrayView a, QByteArrayView b) const
{
    const qsizetype shorter = std::min(a.size(), b.size());
    const qsizetype run = std::min(plainRun(a, shorter), plainRun(b, shorter));
    for (qsizetype i = 0; i < run; ++i) {
        const int difference = m_byteClass[static_cast<unsigned char>(a[i])] -
                               m_byteClass[static_cast<unsigned char>(b[i])];
        if (difference != 0)
            return difference;
    }
    Reader readerA(*this, a, run), readerB(*this, b, run);
    for (;;) {
        const int byteA = readerA.next(), byteB = readerB.next();
        // When one reader ends first, -1 minus a byte is negative, so a folded prefix orders
        // before the longer text; both ending gives 0.
        if (byteA != byteB || byteA < 0)
            return byteA - byteB;
    }
}

int CompletionFold::compareStart(QByteArrayView text, QByteArrayView foldedKey) const
{
    const qsizetype run = plainRun(text, foldedKey.size());
    for (qsizetype i = 0; i < run; ++i) {
        const int difference = m_byteClass[static_cast<unsigned char>(text[i])] -
                               static_cast<unsigned char>(foldedKey[i]);
        if (difference != 0)
            return difference;
    }
    Reader reader(*this, text, run);
    // A text whose folded bytes run out before the key ends reads -1 and orders first.
    for (qsizetype i = run; i < foldedKey.size(); ++i) {
        const int byte = reader.next();
        const int difference = byte - static_cast<unsigned char>(foldedKey[i]);
        if (difference != 0)
            return difference;
    }
    return 0;
}
