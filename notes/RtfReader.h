// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/RichText.h"

#include <QByteArrayView>

#include <optional>

// Reads RTF as Word, WordPad and LibreOffice write it into the plain document model. Malformed
// input (unbalanced braces, truncated files, absurd numbers) reads as far as it makes sense;
// nothing in it can make the reader crash, hang or read outside the bytes.
namespace rtfReader {

// Whether the bytes announce themselves as RTF ("{\rtf").
bool looksLikeRtf(QByteArrayView bytes);

// The document the bytes hold, or nothing when they are not valid rich text.
std::optional<richText::Document> read(QByteArrayView bytes);

} // namespace rtfReader
