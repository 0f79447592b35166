// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/RichText.h"

#include <cstddef>
#include <functional>

class QTextDocument;

// Moves the plain document model into and out of the notes editor's QTextDocument.
namespace editorDocument {

// Appends the paragraphs of `document` from `first` on to `target`, which holds those before it
// (nothing when `first` is 0), until `enough` says so after a paragraph; returns the index of
// the next paragraph. Unset fonts and sizes take the editor's own font.
std::size_t append(QTextDocument& target, const richText::Document& document, std::size_t first,
                   const std::function<bool()>& enough);

// The content of `source` with every run's font resolved against the editor's font, so each run
// names its family and size.
richText::Document read(const QTextDocument& source);

// RTF sizes are half points; a font given in pixels (as the window's are) is taken at 96 dots
// per inch, rounded as Windows rounds a point size to pixels (11 pixels: 8 points).
int halfPointsForPixels(int pixels);

} // namespace editorDocument
