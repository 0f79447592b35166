#pragma once

// The messages of the shared platform operations, word for word.
namespace platformTexts {
inline constexpr char cannotCreateFile[] = "Cannot create file \"%1\". %2";
inline constexpr char cannotOpenFile[] = "Cannot open file \"%1\". %2";
inline constexpr char streamWriteError[] = "Stream write error";
inline constexpr char unableToInsertLine[] = "Unable to insert a line";
inline constexpr char textExceedsMemoCapacity[] = "Text exceeds memo capacity";
} // namespace platformTexts
