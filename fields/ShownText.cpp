// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/ShownText.h"

#include "io/TextCodec.h"

#include <algorithm>

namespace shownText {

qsizetype utf8PieceEnd(QByteArrayView bytes, qsizetype wanted)
{
    if (wanted >= bytes.size())
        return bytes.size();
    const auto continues = [&](qsizetype at) {
        return (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
    };
    // A sequence is at most four bytes long: a byte with three continuing bytes before it
    // belongs to none and may end a piece itself.
    for (qsizetype end = wanted; end >= std::max<qsizetype>(1, wanted - 3); --end) {
        if (!continues(end))
            return end;
    }
    return wanted;
}

Prefix decodePrefix(const TextCodec& codec, QByteArrayView bytes, qsizetype maxCharacters)
{
    // Decoded a piece at a time, each of as many bytes as characters are still wanted (no byte
    // gives more than one UTF-16 unit), so a long entry is decoded only as far as it is shown.
    QString text;
    qsizetype done = 0;
    while (done < bytes.size() && text.size() <= maxCharacters) {
        const qsizetype wanted = done + std::max<qsizetype>(4, maxCharacters + 1 - text.size());
        qsizetype end = codec.kind() == TextCodec::Kind::Utf8 ? utf8PieceEnd(bytes, wanted)
                                                              : std::min(bytes.size(), wanted);
        if (end <= done)
            end = std::min(bytes.size(), wanted);
        text += codec.decode(bytes.sliced(done, end - done));
        done = end;
    }
    if (done >= bytes.size() && text.size() <= maxCharacters)
        return {text, true};
    qsizetype keep = maxCharacters;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return {text, false};
}

} // namespace shownText
