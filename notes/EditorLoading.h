// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/RichText.h"

class QTextEdit;

// Puts a loaded document into the notes editor without holding up the window. The editor gets a
// new QTextDocument, which Qt lays out bit by bit as it would lay out a document set at once,
// rather than all before the first paint. A long document goes in in pieces between the
// window's events, the editor read-only until the last piece is in.
namespace editorLoading {

// Replaces the editor's content with `document`; what is not in when this returns follows soon.
void show(QTextEdit& editor, richText::Document document);

// Puts in at once what is still to come: before the editor's content is read as a whole.
void finish(QTextEdit& editor);

// Whether pieces are still to come.
bool loading(const QTextEdit& editor);

} // namespace editorLoading
