// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace fuzzText {

// A text taken from the input: Latin-1 bytes (quick to reach every ASCII and Latin-1 case), or
// UTF-16 code units in pairs of bytes (every QChar, lone surrogates included).
inline QString consume(FuzzedDataProvider& input, std::size_t maxBytes = 256)
{
    const bool utf16 = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (!utf16)
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(static_cast<unsigned char>(bytes[i]) |
                               static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// Stops the run with `what` when a property does not hold; libFuzzer keeps the input.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzzText
