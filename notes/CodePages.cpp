// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/CodePages.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace codePages {
namespace {

struct CharsetPage {
    int charset;
    int codePage;
};

// Pairs of font character set and code page. fromCharset searches by the first field and toCharset
// by the second; both take the first match, so a code page named by two character sets maps back
// to the earlier one.
constexpr CharsetPage kCharsets[] = {
    {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
    {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
    {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
};

// Qt codec names. 437, 850, 852 and 866 become IBM plus the number, a few pages have names of
// their own, and every other page becomes windows- plus the number: 1250 gives windows-1250.
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1361:
        return "johab";
    case 10000:
        return "macintosh";
    case 437:
    case 850:
    case 852:
    case 866:
        return "IBM" + QByteArray::number(codePage);
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

bool isMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

// The code pages RTF files name; any other number reads as Windows-1252, so that a file cannot
// make the program build decoders without end.
int known(int codePage)
{
    static const int kKnown[] = {437,  850,  852,  866,  874,  932,  936,  949,  950,  1250,
                                 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000};
    return std::find(std::begin(kKnown), std::end(kKnown), codePage) != std::end(kKnown)
               ? codePage
               : kWindows1252;
}

// One object per code page, built on first request under the mutex. std::map keeps each node in
// place and nothing is erased, so the returned reference stays valid. Unlisted numbers all share
// the Windows-1252 object.
template <typename T> const T& cached(int requested)
{
    const int codePage = known(requested);
    static std::mutex lock;
    static std::map<int, std::unique_ptr<T>> made;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<T>& slot = made[codePage];
    if (!slot)
        slot = std::make_unique<T>(codePage);
    return *slot;
}

} // namespace

int fromCharset(int charset)
{
    for (const CharsetPage& entry : kCharsets) {
        if (entry.charset == charset)
            return entry.codePage;
    }
    return 0;
}

int toCharset(int codePage)
{
    for (const CharsetPage& entry : kCharsets) {
        if (entry.codePage == codePage)
            return entry.charset;
    }
    return -1;
}

Decoder::Decoder(int codePage) : m_codePage(codePage)
{
    QStringDecoder probe(codecName(codePage).constData());
    // When Qt has no codec of that name, the decoder switches to Windows-1252 and codePage()
    // reports 1252.
    if (!probe.isValid()) {
        m_codePage = kWindows1252;
        probe = QStringDecoder(codecName(m_codePage).constData());
    }
    m_multiByte = isMultiByte(m_codePage);
    // Each byte is decoded alone by a stateless decoder, and exactly one resulting character goes
    // in the table; anything else gives U+FFFD. In a double-byte page, a byte that decodes to
    // nothing yet counts as a lead byte. In single-byte pages, bytes below 0x80 map to themselves.
    for (int byte = 0; byte < 256; ++byte) {
        const char one = char(byte);
        QStringDecoder single(codecName(m_codePage).constData(), QStringDecoder::Flag::Stateless);
        const QString decoded = single(QByteArrayView(&one, 1));
        m_table[byte] = decoded.size() == 1 ? decoded.front().unicode() : u'\xfffd';
        m_lead[byte] = m_multiByte && decoded.isEmpty(); // waits for its second byte
        if (byte < 0x80 && !m_multiByte)
            m_table[byte] = char16_t(byte);
    }
}

void Decoder::appendDecoded(QByteArrayView bytes, QString& out) const
{
    // Double-byte text is decoded by Qt on every call. Single-byte text grows `out` by one unit
    // per byte and fills it from the table.
    if (m_multiByte) {
        QStringDecoder decode(codecName(m_codePage).constData(), QStringDecoder::Flag::Stateless);
        out += decode(bytes);
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + start;
    for (char byte : bytes)
        *to++ = m_table[static_cast<unsigned char>(byte)];
}

qsizetype Decoder::completeLength(QByteArrayView bytes) const
{
    if (!m_multiByte)
        return bytes.size();
    // Steps over whole characters, two bytes after a lead byte and one otherwise. It stops before
    // a lead byte that lacks its partner: lead, x, lead gives 2.
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = m_lead[static_cast<unsigned char>(bytes[i])] ? 2 : 1;
        if (i + length > bytes.size())
            break;
        i += length;
    }
    return i;
}

const Decoder& decoder(int codePage)
{
    return cached<Decoder>(codePage);
}

Encoder::Encoder(int codePage)
{
    const Decoder& table = decoder(codePage);
    QString all;
    // Inverts the decoder's table. Byte 0 is skipped so that 0 can mean none, and U+FFFD results
    // are left out. When several bytes give one character, the lowest byte is kept.
    for (int byte = 1; byte < 256; ++byte) {
        all.clear();
        const char one = char(byte);
        table.appendDecoded(QByteArrayView(&one, 1), all);
        if (all.size() == 1 && all.front() != QChar(0xfffd) && m_bytes[all.front().unicode()] == 0)
            m_bytes[all.front().unicode()] = static_cast<unsigned char>(byte);
    }
}

int Encoder::byteFor(char16_t c) const
{
    const unsigned char byte = m_bytes[c];
    return byte == 0 ? -1 : byte;
}

const Encoder& encoder(int codePage)
{
    return cached<Encoder>(codePage);
}

} // namespace codePages
