// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

class TextCodec;

// How much of an entry is turned into text for showing: a field shows at most the first
// kFieldCharacters characters of its text, a row of the dropped list far fewer. Decoding only a
// prefix keeps an entry of a hundred megabytes as quick to show as a short one.
namespace shownText {

inline constexpr qsizetype kFieldCharacters = 1'048'576;
inline constexpr qsizetype kRowCharacters = 512;

struct Prefix {
    QString text;
    bool whole = true; // the text shows every byte
};

// Where a piece of UTF-8 bytes may end at or just before `wanted`, so that decoding the pieces one
// by one gives what decoding them whole would: never inside a sequence.
qsizetype utf8PieceEnd(QByteArrayView bytes, qsizetype wanted);

// The first `maxCharacters` UTF-16 units that `bytes` decode to, never splitting a surrogate pair.
Prefix decodePrefix(const TextCodec& codec, QByteArrayView bytes, qsizetype maxCharacters);

} // namespace shownText
