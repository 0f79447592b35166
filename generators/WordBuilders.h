// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <span>
#include <string>

// The entries the generators build, from draws already made. Each builder replaces the text of
// `out`, so one buffer serves every entry of a command.
namespace generators {

// The letter of a draw: code 97 ("a") plus the draw, in 8 bits, so only the draw's lowest
// byte counts; draws below 26 give "a" to "z".
inline char randomLetter(std::uint32_t draw)
{
    return char((97u + draw) & 0xFFu);
}

// `prefix` followed by the letters of `draws` in draw order (no prefix for a fixed-length word).
void word(QByteArrayView prefix, std::span<const std::uint32_t> draws, std::string& out);

// prefix, separator, then each of the three letters followed by the separator. A letter of
// code 0 ends the entry there, as a list holds no text past that character.
void variation(QByteArrayView prefix, QByteArrayView separator,
               std::span<const std::uint32_t, 3> draws, std::string& out);

inline constexpr int kWebEntriesPerPass = 10;
inline constexpr int kLongestWebEntry = 19;

// Web address candidate number `entry` (0 to 9) of the pass whose four letters are `draws`.
void webAddress(std::span<const std::uint32_t, 4> draws, int entry, std::string& out);

// "12." for 12.
void ordinalNumber(std::int64_t number, std::string& out);
inline constexpr int kAlphabetLetters = 26;
// "a," for 0, up to "z," for 25.
void ordinalLetter(int index, std::string& out);

} // namespace generators
