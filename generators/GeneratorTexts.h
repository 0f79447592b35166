// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The generator commands' own texts, word for word (runs of blanks and misspellings included).
namespace generatorTexts {

// One prompt as a command shows it: caption, label and the fixed preset answer.
struct Prompt {
    const char* caption;
    const char* label;
    const char* preset;
};

inline constexpr char randomizeWordsCaption[] = "Randomize Words...";
inline constexpr char howMuchLabel[] = "How Much ?:";
inline constexpr char whichLabel[] = "Which ?:";

inline constexpr Prompt count128{randomizeWordsCaption, howMuchLabel, "128"};
inline constexpr Prompt count256{randomizeWordsCaption, howMuchLabel, "256"};
inline constexpr Prompt count512{randomizeWordsCaption, howMuchLabel, "512"};
inline constexpr Prompt count1024{randomizeWordsCaption, howMuchLabel, "1024"};

inline constexpr Prompt prefix{"First Original Character Every Either ...", whichLabel, "b"};
inline constexpr Prompt multiplier{"Randomize Multiplier  ...", howMuchLabel, "26"};
inline constexpr Prompt separator{"Other Character Insert...", whichLabel, "."};

inline constexpr Prompt webCount{"Randomize Web Words...", "How Much Let Multiplier ?:", "128"};
inline constexpr Prompt ordinalCount{"Ordinal Numebers...", howMuchLabel, "128"};

// Web address candidates: the start, then the four letters, then one ending per entry. The
// last two entries end in a dot and the first three, then the first two, of the letters.
inline constexpr char webStart[] = "http://www.";
inline constexpr const char* webFixedEndings[] = {".com", ".edu", ".net", ".fr",
                                                  ".ch",  ".nl",  ".hu",  ".gb"};

inline constexpr char ordinalNumberEnd = '.';
inline constexpr char ordinalLetterEnd = ',';

} // namespace generatorTexts
