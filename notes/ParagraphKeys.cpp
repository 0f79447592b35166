// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/ParagraphKeys.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace {

class ParagraphKeys : public QObject {
public:
    explicit ParagraphKeys(QTextEdit& editor) : QObject(&editor), m_editor(editor) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || m_editor.isReadOnly())
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::InsertParagraphSeparator))
            return false;
        QTextCursor cursor = m_editor.textCursor();
        cursor.insertBlock(cursor.blockFormat(), m_editor.currentCharFormat());
        m_editor.setTextCursor(cursor);
        m_editor.ensureCursorVisible();
        return true;
    }

private:
    QTextEdit& m_editor;
};

} // namespace

void keepParagraphFormatOnEnter(QTextEdit& editor)
{
    editor.installEventFilter(new ParagraphKeys(editor));
}
