// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/FieldEdit.h"

#include "fields/FieldEditAccessible.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

FieldEdit::FieldEdit(QWidget* parent) : QWidget(parent)
{
    // StrongFocus takes focus by both tab and click. WA_InputMethodEnabled makes Qt deliver
    // inputMethodEvent and inputMethodQuery.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    // The visible line is given the widget's font before its reset, so its first layout uses that
    // font.
    m_line.setFont(font());
    m_line.reset();
    // Every change to the model, from code or from the user, reaches the line and screen readers
    // through these four connections.
    connect(&m_model, &LineModel::textReplaced, this, &FieldEdit::textReplaced);
    connect(&m_model, &LineModel::textSet, this, &FieldEdit::textSet);
    connect(&m_model, &LineModel::caretPlaced, this, &FieldEdit::caretPlaced);
    connect(&m_model, &LineModel::textEdited, this, &FieldEdit::textEdited);
    FieldEditAccessible::install();
}

void FieldEdit::setCursorPosition(int position)
{
    // Moving without marking drops any selection.
    m_model.moveCaret(position, false);
}

int FieldEdit::selectionStart() const
{
    // Converts to int for the widget API, as a line edit's positions are ints.
    return hasSelectedText() ? int(m_model.selectionStart()) : -1;
}

int FieldEdit::selectionLength() const
{
    return int(m_model.selectionEnd() - m_model.selectionStart());
}

void FieldEdit::setSelection(int start, int length)
{
    m_model.setSelection(start, length);
}

void FieldEdit::selectAll()
{
    m_model.selectAll();
}

void FieldEdit::deselect()
{
    // Deselects by placing the caret where it already is, without marking.
    m_model.moveCaret(m_model.caret(), false);
}

void FieldEdit::home(bool mark)
{
    m_model.moveCaret(0, mark);
}

void FieldEdit::end(bool mark)
{
    // The end position is the text's length, one past the last character.
    m_model.moveCaret(m_model.text().size(), mark);
}

void FieldEdit::cursorForward(bool mark, int steps)
{
    m_model.stepCharacters(steps, mark);
}

void FieldEdit::cursorBackward(bool mark, int steps)
{
    // A negative step count moves the caret backwards.
    m_model.stepCharacters(-steps, mark);
}

void FieldEdit::cursorWordForward(bool mark)
{
    m_model.stepWord(true, mark);
}

void FieldEdit::cursorWordBackward(bool mark)
{
    m_model.stepWord(false, mark);
}

void FieldEdit::insert(const QString& text)
{
    m_model.insert(text);
}

void FieldEdit::backspace()
{
    m_model.backspace(false);
}

void FieldEdit::del()
{
    m_model.del();
}

void FieldEdit::cut()
{
    // Nothing happens without a selection. Otherwise the selection is copied first, then removed
    // as one undo step.
    if (!hasSelectedText())
        return;
    copy();
    m_model.replaceAsOneStep(m_model.selectionStart(),
                             m_model.selectionEnd() - m_model.selectionStart(), QString());
}

void FieldEdit::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void FieldEdit::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void FieldEdit::pasteFrom(QClipboard::Mode mode)
{
    m_model.paste(QGuiApplication::clipboard()->text(mode));
}

void FieldEdit::exportSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Platforms without a primary selection get nothing.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void FieldEdit::undo()
{
    m_model.undo();
}

void FieldEdit::redo()
{
    m_model.redo();
}

void FieldEdit::textReplaced(qsizetype position, const QString& removed, const QString& inserted)
{
    // The line is given only the position and the two lengths, not the strings.
    m_line.changed(position, removed.size(), inserted.size());
    FieldEditAccessible::textReplaced(this, position, removed, inserted);
}

void FieldEdit::textSet(const QString& previous)
{
    // A new text clears any input-method preedit and relays out the line from scratch. Screen
    // readers hear it as the whole old text replaced by the new one at 0.
    m_line.setPreedit(-1, QString(), 0, {});
    m_line.reset();
    FieldEditAccessible::textReplaced(this, 0, previous, text());
}

void FieldEdit::caretPlaced(qsizetype previousCaret, bool selectionMoved)
{
    // Keeps the caret on screen, shows it at once and repaints; updateMicroFocus lets an input
    // method move its window with the caret.
    scrollToCaret();
    restartBlinking();
    update();
    updateMicroFocus();
    const qsizetype caret = m_model.caret();
    // Readers are told before the signals go out, in the same order of selection first, caret
    // second.
    FieldEditAccessible::caretMoved(this, previousCaret != caret, selectionMoved);
    if (selectionMoved)
        emit selectionChanged();
    // A selection change that leaves the caret in place raises no cursorPositionChanged.
    if (previousCaret != caret)
        emit cursorPositionChanged(int(previousCaret), int(caret));
}
