// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// The record a package object keeps in its "\1Ole10Native" stream: what the package shows and
// the command line its activation starts. All integers little-endian, texts NUL-terminated.
struct PackageRecord {
    QByteArray label;
    QByteArray iconFile;
    std::uint16_t iconIndex = 0;
    std::uint16_t kind = 1;
    std::uint16_t flag = 1;
    QByteArray commandLine;

    // The stream's bytes: the length of the rest, format 2, the fields, two closing zero bytes.
    QByteArray encode() const;
    // Nothing when the bytes are not such a record (short, wrong length or format, a text
    // without its NUL).
    static std::optional<PackageRecord> decode(QByteArrayView bytes);

    bool operator==(const PackageRecord&) const = default;
};

// A stored object: "BDOC", the display aspect, the storage's byte count, then the storage (an
// OLE2 compound file).
namespace storedObject {

inline constexpr std::uint32_t kIconAspect = 4;

QByteArray wrap(QByteArrayView storage, std::uint32_t aspect = kIconAspect);
// The storage inside a stored object; nothing when the header is wrong or the byte count does
// not match what follows.
std::optional<QByteArrayView> storageOf(QByteArrayView stored);

} // namespace storedObject
