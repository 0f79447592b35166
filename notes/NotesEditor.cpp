// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/NotesEditor.h"

#include "notes/EditorDocument.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

NotesEditor::NotesEditor(QWidget* parent) : QTextEdit(parent) {}

// Builds the clipboard or drag data from a scratch document that holds a copy of the selection in
// the editor's default font. The pieces in that copy are joined before export, so the HTML and the
// plain text both carry a long paragraph as one.
QMimeData* NotesEditor::createMimeDataFromSelection() const
{
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(textCursor().selection());
    editorDocument::joinPieces(copy);
    auto* data = new QMimeData;
    data->setHtml(copy.toHtml());
    data->setText(copy.toPlainText());
    return data;
}

void NotesEditor::insertFromMimeData(const QMimeData* source)
{
    // One edit: the layout sees the pasted text only once it is cut into pieces.
    QTextCursor edit = textCursor();
    // The start is taken before the insert replaces the selection. After the insert, the cursor
    // stands at the end of the pasted text, so the range from here to there is exactly what was
    // pasted.
    const int from = edit.selectionStart();
    edit.beginEditBlock();
    QTextEdit::insertFromMimeData(source);
    editorDocument::cutLongBlocks(*document(), from, textCursor().position());
    edit.endEditBlock();
}
