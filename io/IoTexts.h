// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages of file, path and number handling, word for word.
namespace ioTexts {
inline constexpr char cannotCreateFile[] = "Cannot create file \"%1\". %2";
inline constexpr char cannotOpenFile[] = "Cannot open file \"%1\". %2";
inline constexpr char streamWriteError[] = "Stream write error";
inline constexpr char notValidInteger[] = "'%1' is not a valid integer value";
// A folder that cannot be entered, by the Windows error code it stands for.
inline constexpr char fileNotFound[] = "File not found";
inline constexpr char invalidFilename[] = "Invalid filename";
inline constexpr char tooManyOpenFiles[] = "Too many open files";
inline constexpr char fileAccessDenied[] = "File access denied";
inline constexpr char ioErrorNumber[] = "I/O error %1";
} // namespace ioTexts
