// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the registry commands and of the automatic registration, word for word.
namespace registryTexts {

// The program's key, directly under the user's hive.
inline constexpr char programKey[] = "Lexmora";

// On asks for the interval in milliseconds.
inline constexpr char intervalCaption[] = "Time Interval...";
inline constexpr char intervalLabel[] = "How Much Is Let Time Interval ?";
inline constexpr char intervalPreset[] = "1000";

// Every tick rewrites these two list files whole.
inline constexpr char primaryLog[] = "autoreg.log";
inline constexpr char secondaryLog[] = "autoreg_2.log";

// The timer's interval when the window is created; On always sets its own first.
inline constexpr unsigned timerInitialInterval = 15000;

} // namespace registryTexts
