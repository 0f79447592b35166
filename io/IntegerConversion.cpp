// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/IntegerConversion.h"

#include "io/Exceptions.h"
#include "io/IoTexts.h"

#include <QString>

#include <optional>

namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The 32-bit pattern of the hexadecimal digits that make up all of `digits`.
std::optional<std::uint32_t> hexPattern(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int digit = hexDigit(c.unicode());
        // A ninth significant digit would push bits out of the top.
        if (digit < 0 || (value >> 28) != 0)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(digit);
    }
    return value;
}

// The magnitude of the decimal digits that make up all of `digits`, up to 2^31.
std::optional<std::uint32_t> decimalMagnitude(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    constexpr std::uint32_t kLimit = 2147483648u;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint32_t digit = c.unicode() - u'0';
        if (value > (kLimit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int32_t> parse(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    const QStringView rest = text.mid(pos);
    qsizetype hexStart = -1;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        hexStart = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        hexStart = 2;

    if (hexStart > 0) {
        const auto pattern = hexPattern(rest.mid(hexStart));
        if (!pattern)
            return std::nullopt;
        // A sign negates the pattern in 32 bits, so "-$80000000" stays the smallest value.
        return std::int32_t(negative ? 0u - *pattern : *pattern);
    }
    const auto magnitude = decimalMagnitude(rest);
    if (!magnitude || (!negative && *magnitude > 2147483647u))
        return std::nullopt;
    return std::int32_t(negative ? 0u - *magnitude : *magnitude);
}

} // namespace

std::int32_t strToInt(QStringView text)
{
    if (const auto value = parse(text))
        return *value;
    throw EConvertError(QString::fromLatin1(ioTexts::notValidInteger).arg(text));
}
