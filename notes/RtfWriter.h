// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/RichText.h"

#include <QByteArray>

// Writes the document model as standard RTF that word processors open with its formatting:
// Central European code page, a font table of the fonts used with the character set of the text
// each carries, a colour table, paragraph alignment, character formatting per run, and every
// non-ASCII character as \uN with a code-page fallback for readers without Unicode.
namespace rtfWriter {

QByteArray write(const richText::Document& document);

} // namespace rtfWriter
