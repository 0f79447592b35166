// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The listing commands' own texts, word for word.
namespace listingTexts {
// The prompt of "&Choose a directory..." and "&Files" > "&Any...".
inline constexpr char promptCaption[] = "Choose Directory";
inline constexpr char promptLabel[] = "Directory Label:";
inline constexpr char promptPreset[] = "";

// The folders of the fixed listing commands, as Windows paths.
inline constexpr char rootFolder[] = "c:\\";
inline constexpr char programFilesFolder[] = "c:\\program files";
inline constexpr char windowsFolder[] = "c:\\windows";

// The list files each listing is written to and read back from, in the listed folder.
inline constexpr char directoryListFile[] = "dir.log";
inline constexpr char fileListFile[] = "files.log";
} // namespace listingTexts
