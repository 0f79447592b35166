// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/WordBuilders.h"

#include "generators/GeneratorTexts.h"

#include <charconv>
#include <iterator>

namespace generators {

namespace {

void assign(std::string& out, QByteArrayView bytes)
{
    // Replaces the whole buffer, so nothing of the previous entry survives.
    out.assign(bytes.data(), size_t(bytes.size()));
}

void append(std::string& out, QByteArrayView bytes)
{
    out.append(bytes.data(), size_t(bytes.size()));
}

} // namespace

void word(QByteArrayView prefix, std::span<const std::uint32_t> draws, std::string& out)
{
    assign(out, prefix);
    for (std::uint32_t draw : draws)
        out.push_back(randomLetter(draw));
}

void variation(QByteArrayView prefix, QByteArrayView separator,
               std::span<const std::uint32_t, 3> draws, std::string& out)
{
    assign(out, prefix);
    append(out, separator);
    for (std::uint32_t draw : draws) {
        out.push_back(randomLetter(draw));
        append(out, separator);
    }
    // The first code-0 byte may come from the prefix or separator as well as from a letter, and
    // everything from it on is dropped.
    if (const size_t end = out.find('\0'); end != std::string::npos)
        out.resize(end);
}

void webAddress(std::span<const std::uint32_t, 4> draws, int entry, std::string& out)
{
    static_assert(std::size(generatorTexts::webFixedEndings) + 2 == kWebEntriesPerPass);
    constexpr int kFixed = int(std::size(generatorTexts::webFixedEndings));
    // The longest candidates take 19 bytes: 11 for the start, 4 letters and ".com"; ".fr" and the
    // two-letter ending give 18.
    word(generatorTexts::webStart, draws, out);
    if (entry < kFixed) {
        out.append(generatorTexts::webFixedEndings[entry]);
        return;
    }
    // The two composite endings repeat the name's first three, then first two, letters.
    out.push_back('.');
    // Entry 8 keeps 3 - 0 = 3 letters, entry 9 keeps 3 - 1 = 2.
    for (std::uint32_t draw : draws.first(size_t(3 - (entry - kFixed))))
        out.push_back(randomLetter(draw));
}

void ordinalNumber(std::int64_t number, std::string& out)
{
    // Room for any 64-bit number: at most 19 digits and a minus sign.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.assign(digits, end);
    out.push_back(generatorTexts::ordinalNumberEnd);
}

void ordinalLetter(int index, std::string& out)
{
    // Only indices 0 to 25 give a to z; others give whatever byte lies that far from "a".
    out.assign(1, char('a' + index));
    out.push_back(generatorTexts::ordinalLetterEnd);
}

} // namespace generators
