// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// How the fields show list entries, which are byte strings, and how typed text becomes bytes.
// Both codecs are lossless for every byte string: decode followed by encode gives the same bytes.
//  - UTF-8 (default): a byte that is not part of valid UTF-8 shows as a stand-in character
//    (U+DC80 + byte, as Python's "surrogateescape") and is written back as that byte.
//  - Windows-1250: the Central European single-byte table of the Windows program's files; its
//    five undefined bytes map to the control characters of the same number.
// A typed character that the codec cannot write becomes "?".
class TextCodec {
public:
    enum class Kind { Utf8, Windows1250 };

    explicit TextCodec(Kind kind);

    // The codec chosen by LEXMORIX_CODEPAGE: "utf-8" (also when unset or empty) or
    // "windows-1250". A value naming neither is reported on standard error, and UTF-8 is used.
    static const TextCodec& active();
    // The codec a value of LEXMORIX_CODEPAGE names, letter case ignored ("utf-8", "utf8";
    // "windows-1250", "cp1250", "1250"); UTF-8 for any other, and then `complaint`, if given,
    // says what was wrong and what is accepted.
    static Kind kindFromName(QByteArrayView name, QString* complaint = nullptr);

    Kind kind() const { return m_kind; }
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(QStringView text) const;

    // `text` as it reads back once written: each character the codec cannot write becomes "?".
    QString writable(const QString& text) const;

    // Whether `entry` begins with `prefix`, ignoring letter case as the fields' completion does.
    bool startsWithIgnoringCase(QByteArrayView entry, QByteArrayView prefix) const;

private:
    Kind m_kind;
    std::array<unsigned char, 256> m_fold{}; // single-byte lower-case table (ASCII part for UTF-8)
};

// Length of the valid UTF-8 sequence starting at `p` (of `available` bytes), setting `codePoint`;
// 0 when the byte there starts none, so the codec shows it as a stand-in.
int validUtf8Length(const unsigned char* p, qsizetype available, char32_t& codePoint);
