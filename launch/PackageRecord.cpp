// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/PackageRecord.h"

namespace {

// Low byte first: 0x0102 appends 0x02, then 0x01.
void put16(QByteArray& out, std::uint16_t value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

// The NUL ends the text for Reader::text, so a text with a NUL inside would read back cut short at
// it.
void putText(QByteArray& out, const QByteArray& text)
{
    out.append(text);
    out.append('\0');
}

// Reads from the front of a byte span; every read fails once one has run past the end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_bytes.size() - m_at; }

    // Reads `width` bytes, low byte first. Once a read runs short the reader stays failed and
    // later takes return 0, so callers can check ok() once, after several reads.
    std::uint32_t take(int width)
    {
        if (!m_ok || left() < width) {
            m_ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= std::uint32_t(std::uint8_t(m_bytes[m_at + i])) << (8 * i);
        m_at += width;
        return value;
    }

    // Takes the bytes up to the next NUL and steps past it; with no NUL left the reader fails.
    QByteArray text()
    {
        if (!m_ok)
            return {};
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        if (end < 0) {
            m_ok = false;
            return {};
        }
        QByteArray value = m_bytes.sliced(m_at, end - m_at).toByteArray();
        m_at = end + 1;
        return value;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

} // namespace

// The prefix counts everything after itself. With all texts empty that is 2 + 1 + 1 + 2 + 2 + 2 +
// 1 + 2 = 13 bytes, 17 in all.
QByteArray PackageRecord::encode() const
{
    QByteArray rest;
    put16(rest, 2);
    putText(rest, label);
    putText(rest, iconFile);
    put16(rest, iconIndex);
    put16(rest, kind);
    put16(rest, flag);
    putText(rest, commandLine);
    put16(rest, 0);
    QByteArray out;
    put32(out, std::uint32_t(rest.size()));
    return out + rest;
}

std::optional<PackageRecord> PackageRecord::decode(QByteArrayView bytes)
{
    Reader in(bytes);
    const std::uint32_t length = in.take(4);
    // The prefix must equal exactly the bytes after it, so extra or missing bytes are refused
    // before any field is read.
    if (!in.ok() || length != std::uint32_t(in.left()) || in.take(2) != 2)
        return std::nullopt;
    PackageRecord record;
    record.label = in.text();
    record.iconFile = in.text();
    record.iconIndex = std::uint16_t(in.take(2));
    record.kind = std::uint16_t(in.take(2));
    record.flag = std::uint16_t(in.take(2));
    record.commandLine = in.text();
    // The closing word must be present, but its value is not checked.
    in.take(2);
    // A field that ran short, or bytes left over after the closing word, refuses the whole record.
    if (!in.ok() || in.left() != 0)
        return std::nullopt;
    return record;
}

namespace storedObject {

QByteArray wrap(QByteArrayView storage, std::uint32_t aspect)
{
    // Twelve header bytes, in three four-byte words: the signature, the aspect and the storage's
    // size. storageOf reads them back in this order.
    QByteArray out("BDOC");
    put32(out, aspect);
    put32(out, std::uint32_t(storage.size()));
    out.append(storage);
    return out;
}

std::optional<QByteArrayView> storageOf(QByteArrayView stored)
{
    Reader in(stored);
    const bool signed_ = in.take(4) == 0x434f4442; // "BDOC"
    in.take(4);
    const std::uint32_t length = in.take(4);
    if (!in.ok() || !signed_ || length == 0 || length != std::uint32_t(in.left()))
        return std::nullopt;
    // The view points into `stored`, so it is valid only while those bytes are. An empty storage
    // was refused above.
    return stored.sliced(12);
}

} // namespace storedObject
