// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TextCodec.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char16_t kWindows1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr char16_t kEscapeBase = 0xDC00; // stand-in for an undecodable byte b: U+DC00 + b

int windows1250Byte(char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i) {
        if (kWindows1250High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

int validUtf8Length(const unsigned char* p, qsizetype available, char32_t& codePoint)
{
    const unsigned char b = p[0];
    int length;
    char32_t minimum;
    if (b < 0x80) {
        codePoint = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = b & 0x07;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate)
        return 0;
    return length;
}

TextCodec::TextCodec(Kind kind) : m_kind(kind)
{
    for (int b = 0; b < 256; ++b)
        m_fold[b] = static_cast<unsigned char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
    if (kind == Kind::Windows1250) {
        for (int b = 0x80; b < 256; ++b) {
            const int lower =
                windows1250Byte(QChar(kWindows1250High[b - 0x80]).toLower().unicode());
            if (lower >= 0)
                m_fold[b] = static_cast<unsigned char>(lower);
        }
    }
}

TextCodec::Kind TextCodec::kindFromName(QByteArrayView name, QString* complaint)
{
    const QByteArray lower = name.toByteArray().toLower();
    if (lower == "windows-1250" || lower == "cp1250" || lower == "1250")
        return Kind::Windows1250;
    if (!lower.isEmpty() && lower != "utf-8" && lower != "utf8" && complaint) {
        *complaint = QStringLiteral("LEXMORIX_CODEPAGE=\"%1\" names no code page this program "
                                    "knows; it takes \"utf-8\" or \"windows-1250\". Using "
                                    "utf-8.")
                         .arg(QString::fromLocal8Bit(name));
    }
    return Kind::Utf8;
}

const TextCodec& TextCodec::active()
{
    static const TextCodec codec = [] {
        QString complaint;
        const Kind kind = kindFromName(qgetenv("LEXMORIX_CODEPAGE"), &complaint);
        if (!complaint.isEmpty()) {
            const QByteArray line =
                (QCoreApplication::applicationName() + QStringLiteral(": ") + complaint + u'\n')
                    .toLocal8Bit();
            std::fputs(line.constData(), stderr);
        }
        return TextCodec(kind);
    }();
    return codec;
}

QString TextCodec::decode(QByteArrayView bytes) const
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // No byte gives more than one UTF-16 unit (a 4-byte sequence gives two), so the text fits
    // in as many units as there are bytes. The units are written directly: Qt's decoders and
    // QString::fromUcs4 drop a U+FEFF they take for a byte-order mark, even in mid-text.
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const begin = out;
    if (m_kind == Kind::Windows1250) {
        for (qsizetype i = 0; i < size; ++i)
            *out++ = p[i] < 0x80 ? char16_t(p[i]) : kWindows1250High[p[i] - 0x80];
        return text;
    }
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        char32_t codePoint = 0;
        const int length = validUtf8Length(p + i, size - i, codePoint);
        if (length == 0) {
            *out++ = char16_t(kEscapeBase + p[i]);
            ++i;
        } else if (codePoint >= 0x10000) {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
            i += length;
        } else {
            *out++ = char16_t(codePoint);
            i += length;
        }
    }
    text.truncate(out - begin);
    return text;
}

QByteArray TextCodec::encode(QStringView text) const
{
    const qsizetype size = text.size();
    // At most three bytes per UTF-16 unit (a surrogate pair, two units, gives four).
    QByteArray bytes(size * (m_kind == Kind::Windows1250 ? 1 : 3), Qt::Uninitialized);
    char* out = bytes.data();
    char* const begin = out;
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (m_kind == Kind::Windows1250) {
            const int b = windows1250Byte(c);
            *out++ = b >= 0 ? char(b) : '?';
        } else if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, units[i + 1]);
            ++i;
            *out++ = char(0xF0 | (codePoint >> 18));
            *out++ = char(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = char(0x80 | (codePoint & 0x3F));
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            *out++ = char(c - kEscapeBase); // the stand-in of a byte that was not UTF-8
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    bytes.truncate(out - begin);
    return bytes;
}

QString TextCodec::writable(const QString& text) const
{
    // Most text is written and read back unchanged; only where a character might not be is the
    // whole text passed through the codec (a stand-in of a raw byte may join its neighbours).
    const bool mayChange = std::any_of(text.begin(), text.end(), [this](QChar c) {
        return m_kind == Kind::Windows1250 ? c.unicode() >= 0x80 : c.isSurrogate();
    });
    return mayChange ? decode(encode(text)) : text;
}

bool TextCodec::startsWithIgnoringCase(QByteArrayView entry, QByteArrayView prefix) const
{
    const auto* e = reinterpret_cast<const unsigned char*>(entry.data());
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.data());
    const qsizetype n = prefix.size();
    const bool singleByte = m_kind == Kind::Windows1250;
    qsizetype i = 0;
    for (; i < n && i < entry.size(); ++i) {
        if (!singleByte && (e[i] >= 0x80 || p[i] >= 0x80))
            break; // multi-byte characters: compare the decoded texts below
        if (m_fold[e[i]] != m_fold[p[i]])
            return false;
    }
    if (i == n)
        return true;
    if (singleByte || i == entry.size())
        return false;
    // Up to here both are ASCII, so the rest starts a character in both. The first u UTF-16
    // units of the entry's rest come from at most 3u + 1 bytes (three per unit, four for a pair),
    // so only that much of a long entry is decoded.
    const QString rest = decode(prefix.sliced(i));
    const qsizetype bound = qMin(entry.size() - i, 3 * rest.size() + 1);
    return decode(entry.sliced(i, bound)).startsWith(rest, Qt::CaseInsensitive);
}
