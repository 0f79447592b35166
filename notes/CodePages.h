// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

// The Windows code pages that RTF names by number (\ansicpgN) or by font character set
// (\fcharsetN), decoded and encoded through Qt's codecs.
namespace codePages {

inline constexpr int kWindows1250 = 1250;
inline constexpr int kWindows1252 = 1252;

// The code page a font character set stands for; 0 for none (1 = "default", unknown numbers).
int fromCharset(int charset);
// The font character set a single-byte Windows code page stands for; -1 for none.
int toCharset(int codePage);

// Decodes bytes of one code page. Unknown code pages read as Windows-1252.
class Decoder {
public:
    explicit Decoder(int codePage);
    int codePage() const { return m_codePage; }
    void appendDecoded(QByteArrayView bytes, QString& out) const;
    // How many of the bytes form whole characters: all but a lead byte left without its partner
    // at the end, in a double-byte code page.
    qsizetype completeLength(QByteArrayView bytes) const;

private:
    int m_codePage;
    bool m_multiByte = false;
    std::array<char16_t, 256> m_table{};
    std::array<bool, 256> m_lead{}; // bytes that begin a double-byte character
};

// The shared decoder of a code page, built once.
const Decoder& decoder(int codePage);

// Encodes single characters into one single-byte code page.
class Encoder {
public:
    explicit Encoder(int codePage);
    // The byte for `c`, or -1 when the code page has none.
    int byteFor(char16_t c) const;

private:
    std::array<unsigned char, 65536> m_bytes{}; // 0: none (NUL is never asked for)
};

const Encoder& encoder(int codePage);

} // namespace codePages
