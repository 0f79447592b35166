// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "generators/GeneratorRun.h"

// The generator commands, built on the process's random source unless told otherwise.
namespace generators {

// Words of `letters` random letters.
Command fixedLengthWords(int letters, const generatorTexts::Prompt& count,
                         RandomSource& source = RandomSource::process());

// The prefix answer followed by `letters` (3 to 5) random letters. With more than three
// letters a pass makes one draw more than it uses: the fourth, which it throws away.
Command prefixedWords(int letters, const generatorTexts::Prompt& count,
                      RandomSource& source = RandomSource::process());

// Prefix and three letters, each followed by the separator; the letters are drawn below the
// multiplier answer, which is read afresh for every draw.
Command variations(RandomSource& source = RandomSource::process());

// Ten web address candidates per pass around one random four-letter name.
Command webAddresses(RandomSource& source = RandomSource::process());

// "1." up to the count; nothing for a count of 0 or less.
Command ordinalNumbers();

// "a," to "z,", always the same 26 entries.
Command ordinalLetters();

// Appends "first." to "last." in increasing order; counts in 64 bits, so a last number of
// 2147483647 ends the run.
void appendOrdinalNumbers(ListModel::BulkAppend& bulk, std::int32_t first, std::int32_t last);

} // namespace generators
