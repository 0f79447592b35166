// SPDX-License-Identifier: GPL-3.0-or-later
// The field's text box and the keyboard: editing keys, input methods and the focus.
#include "fields/FieldEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>

#include <algorithm>

namespace {

// What an input method is told of the text around the caret, either side.
constexpr qsizetype kSurroundingCharacters = 1024;

bool isPrintable(const QString& text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
}

} // namespace

bool FieldEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the text box, not to a shortcut of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEditingKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void FieldEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
    QWidget::focusInEvent(event);
}

void FieldEdit::focusOutEvent(QFocusEvent* event)
{
    // As a line edit: the selection goes, unless the focus only went to a popup or another
    // window.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_blink.stop();
    m_caretShown = false;
    update();
    QWidget::focusOutEvent(event);
}

const QList<FieldEdit::EditingKey>& FieldEdit::editingKeys()
{
    // The keys a line edit knows, and what each does here. Right and Left, and the word moves,
    // go the way the text reads.
    static const QList<EditingKey> keys = {
        {QKeySequence::Undo, [](FieldEdit& edit) { edit.undo(); }},
        {QKeySequence::Redo, [](FieldEdit& edit) { edit.redo(); }},
        {QKeySequence::SelectAll, [](FieldEdit& edit) { edit.selectAll(); }},
        {QKeySequence::Copy, [](FieldEdit& edit) { edit.copy(); }},
        {QKeySequence::Paste, [](FieldEdit& edit) { edit.paste(); }},
        {QKeySequence::Cut, [](FieldEdit& edit) { edit.cut(); }},
        {QKeySequence::DeleteEndOfLine,
         [](FieldEdit& edit) {
             const int caret = edit.cursorPosition();
             edit.setSelection(caret, int(edit.text().size()) - caret);
             edit.cut();
         }},
        {QKeySequence::DeleteCompleteLine,
         [](FieldEdit& edit) {
             edit.selectAll();
             edit.cut();
         }},
        {QKeySequence::MoveToStartOfLine, [](FieldEdit& edit) { edit.home(false); }},
        {QKeySequence::MoveToStartOfBlock, [](FieldEdit& edit) { edit.home(false); }},
        {QKeySequence::MoveToEndOfLine, [](FieldEdit& edit) { edit.end(false); }},
        {QKeySequence::MoveToEndOfBlock, [](FieldEdit& edit) { edit.end(false); }},
        {QKeySequence::SelectStartOfLine, [](FieldEdit& edit) { edit.home(true); }},
        {QKeySequence::SelectStartOfBlock, [](FieldEdit& edit) { edit.home(true); }},
        {QKeySequence::SelectEndOfLine, [](FieldEdit& edit) { edit.end(true); }},
        {QKeySequence::SelectEndOfBlock, [](FieldEdit& edit) { edit.end(true); }},
        {QKeySequence::MoveToNextChar,
         [](FieldEdit& edit) { edit.m_model.leaveSelectionOrStep(edit.readingSteps(true) > 0); }},
        {QKeySequence::MoveToPreviousChar,
         [](FieldEdit& edit) { edit.m_model.leaveSelectionOrStep(edit.readingSteps(false) > 0); }},
        {QKeySequence::SelectNextChar,
         [](FieldEdit& edit) { edit.cursorForward(true, edit.readingSteps(true)); }},
        {QKeySequence::SelectPreviousChar,
         [](FieldEdit& edit) { edit.cursorForward(true, edit.readingSteps(false)); }},
        {QKeySequence::MoveToNextWord,
         [](FieldEdit& edit) { edit.m_model.stepWord(edit.readingSteps(true) > 0, false); }},
        {QKeySequence::MoveToPreviousWord,
         [](FieldEdit& edit) { edit.m_model.stepWord(edit.readingSteps(false) > 0, false); }},
        {QKeySequence::SelectNextWord,
         [](FieldEdit& edit) { edit.m_model.stepWord(edit.readingSteps(true) > 0, true); }},
        {QKeySequence::SelectPreviousWord,
         [](FieldEdit& edit) { edit.m_model.stepWord(edit.readingSteps(false) > 0, true); }},
        {QKeySequence::Delete, [](FieldEdit& edit) { edit.del(); }},
        {QKeySequence::DeleteEndOfWord, [](FieldEdit& edit) { edit.m_model.deleteWord(true); }},
        {QKeySequence::DeleteStartOfWord, [](FieldEdit& edit) { edit.m_model.deleteWord(false); }},
        {QKeySequence::Backspace, [](FieldEdit& edit) { edit.m_model.backspace(true); }},
    };
    return keys;
}

const FieldEdit::EditingKey* FieldEdit::editingKeyOf(QKeyEvent* key)
{
    for (const EditingKey& editing : editingKeys()) {
        if (key->matches(editing.key))
            return &editing;
    }
    return nullptr;
}

int FieldEdit::readingSteps(bool next) const
{
    return next == (m_model.direction() == Qt::LeftToRight) ? 1 : -1;
}

bool FieldEdit::isEditingKey(QKeyEvent* key) const
{
    if (editingKeyOf(key))
        return true;
    const bool command =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && isPrintable(key->text());
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (!handleEditingKey(event)) {
        event->ignore();
        return;
    }
    event->accept();
    // A selection made or kept by a key is offered to other programs, as by the mouse.
    exportSelection();
}

bool FieldEdit::handleEditingKey(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Insert &&
        key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
        key->matches(QKeySequence::Paste) && QGuiApplication::clipboard()->supportsSelection()) {
        // Where there is a primary selection, this paste takes it, as in a line edit.
        pasteFrom(QClipboard::Selection);
        return true;
    }
    if (const EditingKey* editing = editingKeyOf(key)) {
        editing->action(*this);
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        // Whatever the key scheme binds: with Ctrl the word before the caret goes, as in a line
        // edit; with Shift alone, one character.
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (modifiers == Qt::ControlModifier)
            m_model.deleteWord(false);
        else if (modifiers == Qt::NoModifier)
            m_model.backspace(true);
        else
            return false;
        return true;
    }
    if (!isEditingKey(key))
        return false;
    m_model.type(key->text());
    return true;
}

void FieldEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_model.commitInput(event->commitString(), event->replacementStart(),
                        event->replacementLength());
    const QString preedit = event->preeditString();
    qsizetype preeditCaret = preedit.size();
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCaret = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                formats.append({attribute.start, attribute.length, format});
        }
    }
    m_model.setPreedit(preedit, preeditCaret);
    m_line.setPreedit(m_model.caret(), m_model.preedit(), m_model.preeditCaret(), formats);
    scrollToCaret();
    update();
}

QVariant FieldEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are told of the text near the caret only: a million characters sent on
    // every key would cost more than the key.
    const QString& text = m_model.text();
    const qsizetype caret = m_model.caret();
    const qsizetype from = std::max<qsizetype>(0, caret - kSurroundingCharacters);
    const qsizetype to = std::min(text.size(), caret + kSurroundingCharacters);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImAnchorRectangle: {
        QRect rect = caretRect();
        rect.moveLeft(textArea().x() + qRound(m_line.xOf(m_model.anchor())));
        return rect;
    }
    case Qt::ImFont:
        return font();
    case Qt::ImSurroundingText:
        return text.mid(from, to - from);
    case Qt::ImCursorPosition:
        return int(caret - from);
    case Qt::ImAnchorPosition:
        return int(std::clamp(m_model.anchor(), from, to) - from);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImTextBeforeCursor:
        return text.mid(from, caret - from);
    case Qt::ImTextAfterCursor:
        return text.mid(caret, to - caret);
    case Qt::ImReadOnly:
        return false;
    case Qt::ImHints:
        return int(inputMethodHints());
    default:
        return QWidget::inputMethodQuery(query);
    }
}
