// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/ParagraphKeys.h"

#include "notes/EditorDocument.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The filter is a child of the editor, so it is deleted along with the editor.
class ParagraphKeys : public QObject {
public:
    explicit ParagraphKeys(QTextEdit& editor) : QObject(&editor), m_editor(editor) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only key presses in an editable editor are handled. Returning false passes every other
        // event on to QTextEdit unchanged.
        if (event->type() != QEvent::KeyPress || m_editor.isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QTextCursor cursor = m_editor.textCursor();
        if (key->matches(QKeySequence::InsertParagraphSeparator)) {
            // The new block gets a paragraph format derived from the current one and the editor's
            // current character format, even when the current paragraph is empty.
            cursor.insertBlock(editorDocument::newParagraphFormat(cursor.blockFormat()),
                               m_editor.currentCharFormat());
        } else if (!cursor.hasSelection() && key->modifiers() == Qt::NoModifier &&
                   key->key() == Qt::Key_Backspace && atSeamAfter(cursor)) {
            // The seam between two pieces of a paragraph is no character: Backspace takes the
            // character before it, Delete the one after it.
            cursor.movePosition(QTextCursor::PreviousCharacter);
            // The cursor first crosses the seam to the end of the previous piece, so the deletion
            // removes that piece's last character.
            cursor.deletePreviousChar();
        } else if (!cursor.hasSelection() && key->modifiers() == Qt::NoModifier &&
                   key->key() == Qt::Key_Delete && atSeamBefore(cursor)) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
        } else {
            return false;
        }
        // The changed cursor is set back on the editor and the key is consumed, so QTextEdit does
        // not handle it a second time.
        m_editor.setTextCursor(cursor);
        m_editor.ensureCursorVisible();
        return true;
    }

private:
    static bool atSeamAfter(const QTextCursor& cursor)
    {
        // A block's length counts its separator, so a length above 1 means the previous piece
        // holds at least one character to delete.
        return cursor.atBlockStart() && editorDocument::continuesParagraph(cursor.block()) &&
               cursor.block().previous().length() > 1;
    }
    static bool atSeamBefore(const QTextCursor& cursor)
    {
        const QTextBlock next = cursor.block().next();
        return cursor.atBlockEnd() && next.isValid() && editorDocument::continuesParagraph(next) &&
               next.length() > 1;
    }

    QTextEdit& m_editor;
};

} // namespace

void keepParagraphFormatOnEnter(QTextEdit& editor)
{
    editor.installEventFilter(new ParagraphKeys(editor));
}
