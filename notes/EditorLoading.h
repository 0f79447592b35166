// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"
#include "notes/EditorDocument.h"
#include "notes/RichText.h"

class Dialogs;
class QTextEdit;
class TextCodec;

// Puts a loaded document into the notes editor without holding up the window. The editor gets a
// new QTextDocument with the lazy layout, which lays out only what is shown. A long document goes
// in in pieces between the window's events, the editor read-only until the last piece is in.
namespace editorLoading {

// Reads the file (see notesFile::readBytes) beside the window, with a progress once it takes
// long, and shows it: RTF through the document model, plain text (each line a paragraph in
// `plainAlignment`) straight from its bytes. Fails as readBytes does, and with "Failed to Load
// Stream" when memory runs out.
void load(QTextEdit& editor, const QString& fileName, const TextCodec& codec,
          richText::Alignment plainAlignment,
          const fileio::FileSystem& files = fileio::FileSystem::host(), Dialogs* dialogs = nullptr);

// The file a document comes from, as its progress names it.
struct Source {
    QString path;
    qint64 size = 0; // bytes; 0: no progress is shown
};

// Replaces the editor's content with `document`; what is not in when this returns follows soon,
// meanwhile the program's input waits as for other long work, and `dialogs` (where given) show
// the progress once it takes long.
void show(QTextEdit& editor, richText::Document document, Dialogs* dialogs = nullptr,
          const Source& source = {});
void show(QTextEdit& editor, editorDocument::PlainText text, Dialogs* dialogs = nullptr,
          const Source& source = {});

// Puts in at once what is still to come: before the editor's content is read as a whole.
void finish(QTextEdit& editor);

// Whether pieces are still to come.
bool loading(const QTextEdit& editor);

} // namespace editorLoading
