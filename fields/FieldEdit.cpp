// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/FieldEdit.h"

#include "fields/FieldEditAccessible.h"
#include "fields/ShownText.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

FieldEdit::FieldEdit(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    m_line.setFont(font());
    m_line.reset();
    FieldEditAccessible::install();
}

void FieldEdit::setText(const QString& text)
{
    const CaretState before = caretState();
    const QString old = m_text;
    m_text = text;
    m_caret = m_anchor = m_text.size();
    m_line.setPreedit(-1, QString(), 0, {});
    m_line.reset();
    m_history.clear();
    FieldEditAccessible::textReplaced(this, 0, old, m_text);
    caretMoved(before);
}

void FieldEdit::setCursorPosition(int position)
{
    moveCaret(std::clamp<qsizetype>(position, 0, m_text.size()), false);
}

QString FieldEdit::selectedText() const
{
    const qsizetype start = std::min(m_caret, m_anchor);
    return m_text.mid(start, std::max(m_caret, m_anchor) - start);
}

int FieldEdit::selectionStart() const
{
    return hasSelectedText() ? int(std::min(m_caret, m_anchor)) : -1;
}

int FieldEdit::selectionLength() const
{
    return int(std::max(m_caret, m_anchor) - std::min(m_caret, m_anchor));
}

void FieldEdit::setSelection(int start, int length)
{
    if (start < 0 || start > m_text.size())
        return;
    const CaretState before = caretState();
    m_anchor = start;
    m_caret = std::clamp<qsizetype>(qsizetype(start) + length, 0, m_text.size());
    if (length == 0)
        m_anchor = m_caret;
    m_history.separate();
    caretMoved(before);
}

void FieldEdit::selectAll()
{
    const CaretState before = caretState();
    m_anchor = 0;
    m_caret = m_text.size();
    m_history.separate();
    caretMoved(before);
}

void FieldEdit::deselect()
{
    moveCaret(m_caret, false);
}

void FieldEdit::home(bool mark)
{
    moveCaret(0, mark);
}

void FieldEdit::end(bool mark)
{
    moveCaret(m_text.size(), mark);
}

void FieldEdit::cursorForward(bool mark, int steps)
{
    qsizetype position = m_caret;
    for (int i = 0; i < steps; ++i)
        position = m_line.nextPosition(position, QTextLayout::SkipCharacters);
    for (int i = 0; i > steps; --i)
        position = m_line.previousPosition(position, QTextLayout::SkipCharacters);
    moveCaret(position, mark);
}

void FieldEdit::cursorBackward(bool mark, int steps)
{
    cursorForward(mark, -steps);
}

void FieldEdit::cursorWordForward(bool mark)
{
    moveCaret(m_line.nextPosition(m_caret, QTextLayout::SkipWords), mark);
}

void FieldEdit::cursorWordBackward(bool mark)
{
    moveCaret(m_line.previousPosition(m_caret, QTextLayout::SkipWords), mark);
}

void FieldEdit::insert(const QString& text)
{
    replaceSelection(text, Origin::Code);
}

void FieldEdit::backspace()
{
    removeBefore(Origin::Code);
}

void FieldEdit::removeBefore(Origin origin)
{
    if (hasSelectedText()) {
        replaceSelection(QString(), origin);
        return;
    }
    if (m_caret == 0)
        return;
    // One code point, as a line edit takes it: an accent typed after its letter goes alone.
    const qsizetype start = shownText::characterStart(m_text, m_caret - 1);
    replace(start, m_caret - start, QString(), origin);
}

void FieldEdit::del()
{
    if (hasSelectedText())
        replaceSelection(QString(), Origin::User);
    else if (m_caret < m_text.size())
        replace(m_caret, m_line.nextPosition(m_caret, QTextLayout::SkipCharacters) - m_caret,
                QString(), Origin::User);
}

void FieldEdit::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    const qsizetype start = std::min(m_caret, m_anchor);
    replaceAsOneStep(start, std::max(m_caret, m_anchor) - start, QString());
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
    const QString pasted = filtered(QGuiApplication::clipboard()->text(mode));
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    const qsizetype start = std::min(m_caret, m_anchor);
    replaceAsOneStep(start, std::max(m_caret, m_anchor) - start, pasted);
}

QString FieldEdit::filtered(const QString& text) const
{
    return m_insertFilter ? m_insertFilter(text) : text;
}

void FieldEdit::insertByUser(const QString& text)
{
    replaceSelection(filtered(text), Origin::User);
}

void FieldEdit::exportSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void FieldEdit::undo()
{
    if (m_history.canUndo())
        applyUndoStep(m_history.undoStep(), true);
}

void FieldEdit::redo()
{
    if (m_history.canRedo())
        applyUndoStep(m_history.redoStep(), false);
}

void FieldEdit::replaceSelection(const QString& inserted, Origin origin)
{
    const qsizetype start = std::min(m_caret, m_anchor);
    replace(start, std::max(m_caret, m_anchor) - start, inserted, origin);
}

void FieldEdit::replaceAsOneStep(qsizetype position, qsizetype removed, const QString& inserted)
{
    m_history.separate();
    replace(position, removed, inserted, Origin::User);
    m_history.separate();
}

void FieldEdit::replace(qsizetype position, qsizetype removed, const QString& inserted,
                        Origin origin)
{
    const CaretState before = caretState();
    const QString removedText = m_text.mid(position, removed);
    m_history.record({position, removedText, inserted, m_caret, m_anchor});
    m_text.replace(position, removed, inserted);
    m_line.changed(position, removed, inserted.size());
    m_caret = m_anchor = position + inserted.size();
    FieldEditAccessible::textReplaced(this, position, removedText, inserted);
    caretMoved(before);
    if (origin == Origin::User)
        emit textEdited(m_text);
}

void FieldEdit::applyUndoStep(const QList<EditHistory::Change>& step, bool undoing)
{
    const CaretState before = caretState();
    for (const EditHistory::Change& change : step) {
        const QString& out = undoing ? change.inserted : change.removed;
        const QString& in = undoing ? change.removed : change.inserted;
        m_text.replace(change.position, out.size(), in);
        m_line.changed(change.position, out.size(), in.size());
        FieldEditAccessible::textReplaced(this, change.position, out, in);
        if (undoing) {
            m_caret = change.caretBefore;
            m_anchor = change.anchorBefore;
        } else {
            m_caret = m_anchor = change.position + in.size();
        }
    }
    caretMoved(before);
    emit textEdited(m_text);
}

void FieldEdit::moveCaret(qsizetype position, bool mark)
{
    const CaretState before = caretState();
    m_caret = std::clamp<qsizetype>(position, 0, m_text.size());
    if (!mark)
        m_anchor = m_caret;
    m_history.separate();
    caretMoved(before);
}

FieldEdit::CaretState FieldEdit::caretState() const
{
    return {m_caret, std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)};
}

void FieldEdit::caretMoved(const CaretState& before)
{
    scrollToCaret();
    restartBlinking();
    update();
    updateMicroFocus();
    const CaretState now = caretState();
    const bool hadSelection = before.selectionStart != before.selectionEnd;
    const bool hasSelection = now.selectionStart != now.selectionEnd;
    const bool selectionMoved = hadSelection != hasSelection ||
                                (hasSelection && (before.selectionStart != now.selectionStart ||
                                                  before.selectionEnd != now.selectionEnd));
    FieldEditAccessible::caretMoved(this, before.caret != now.caret, selectionMoved);
    if (selectionMoved)
        emit selectionChanged();
    if (before.caret != now.caret)
        emit cursorPositionChanged(int(before.caret), int(now.caret));
}

void FieldEdit::selectWordAt(qsizetype position)
{
    // As a line edit does: from the start of the word under the pointer to its end, without
    // the blanks after it.
    const qsizetype next = std::min(position + 1, m_text.size());
    const qsizetype start = m_line.previousPosition(next, QTextLayout::SkipWords);
    moveCaret(start, false);
    qsizetype end = m_line.nextPosition(start, QTextLayout::SkipWords);
    while (end > start && m_text.at(end - 1).isSpace())
        --end;
    moveCaret(std::max(end, start), true);
}
