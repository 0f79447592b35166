// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's own texts, word for word (runs of blanks and misspellings included).
namespace appTexts {
inline constexpr char windowCaption[] =
    "Word, Phrase, Slange, Sentence And Meaning Collector & Other... ";
inline constexpr char dataTakeButton[] = "Data Take...";
inline constexpr char dataTakeHint[] = "Data Take....";
inline constexpr char newDataTakeButton[] = "New Data Take...";
inline constexpr char primaryFieldHint[] = "Field 1";
inline constexpr char secondaryFieldHint[] = "Field 2";
inline constexpr char counterPrefix[] = "Entry/Registration Counter:  ";
inline constexpr char webPrefix[] = "http://";
} // namespace appTexts
