// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages of the list storage and the hidden memo, word for word.
namespace storageTexts {
inline constexpr char unableToInsertLine[] = "Unable to insert a line";
inline constexpr char textExceedsMemoCapacity[] = "Text exceeds memo capacity";
} // namespace storageTexts
