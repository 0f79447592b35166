// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/line/LineModel.h"

#include "fields/line/CaretStops.h"

#include <algorithm>
#include <cstring>

// previous is copied before m_text is overwritten so textSet can carry it; the caret goes to the
// end, and the undo history starts empty.
void LineModel::setText(const QString& text)
{
    const CaretState before = caretState();
    const QString previous = m_text;
    m_text = text;
    m_caret = m_anchor = m_text.size();
    m_preedit.clear();
    m_preeditCaret = 0;
    m_history.clear();
    emit textSet(previous);
    placed(before);
}

QString LineModel::filtered(const QString& text) const
{
    return m_insertFilter ? m_insertFilter(text) : text;
}

QString LineModel::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

Qt::LayoutDirection LineModel::direction() const
{
    return caretStops::direction(m_text);
}

// With mark, the anchor stays, so the selection stretches from it to the caret; any move ends the
// current undo step.
void LineModel::moveCaret(qsizetype position, bool mark)
{
    const CaretState before = caretState();
    m_caret = std::clamp<qsizetype>(position, 0, m_text.size());
    if (!mark)
        m_anchor = m_caret;
    m_history.separate();
    placed(before);
}

// A start outside the text is ignored; a negative length puts the caret before the anchor, and a
// length of zero selects nothing.
void LineModel::setSelection(qsizetype start, qsizetype length)
{
    if (start < 0 || start > m_text.size())
        return;
    const CaretState before = caretState();
    m_anchor = start;
    m_caret = std::clamp<qsizetype>(start + length, 0, m_text.size());
    if (length == 0)
        m_anchor = m_caret;
    m_history.separate();
    placed(before);
}

void LineModel::selectAll()
{
    const CaretState before = caretState();
    m_anchor = 0;
    m_caret = m_text.size();
    m_history.separate();
    placed(before);
}

void LineModel::selectWordAt(qsizetype position)
{
    // As a line edit does: from the start of the word under the pointer to its end, without
    // the blanks after it.
    const qsizetype next = std::min(position + 1, m_text.size());
    // In "foo bar", position 4 gives next 5, start 4 and end 7, which selects "bar"; position 3,
    // the blank, gives start 0 and end 4, trimmed to 3, which selects "foo".
    const qsizetype start = caretStops::previousWord(m_text, next);
    moveCaret(start, false);
    qsizetype end = caretStops::nextWord(m_text, start);
    while (end > start && m_text.at(end - 1).isSpace())
        --end;
    moveCaret(std::max(end, start), true);
}

void LineModel::stepCharacters(int steps, bool mark)
{
    qsizetype position = m_caret;
    // Positive steps go forward and negative ones go back, one user-visible character each.
    for (int i = 0; i < steps; ++i)
        position = caretStops::nextCharacter(m_text, position);
    for (int i = 0; i > steps; --i)
        position = caretStops::previousCharacter(m_text, position);
    moveCaret(position, mark);
}

void LineModel::stepWord(bool forward, bool mark)
{
    moveCaret(forward ? caretStops::nextWord(m_text, m_caret)
                      : caretStops::previousWord(m_text, m_caret),
              mark);
}

void LineModel::leaveSelectionOrStep(bool forward)
{
    // With a selection, an arrow key only collapses it to the edge on its own side.
    if (hasSelection())
        moveCaret(forward ? selectionEnd() : selectionStart(), false);
    else
        stepCharacters(forward ? 1 : -1, false);
}

// An insert from code is not filtered and raises no textEdited.
void LineModel::insert(const QString& text)
{
    replaceSelection(text, Origin::Code);
}

void LineModel::backspace(bool byUser)
{
    removeBefore(byUser ? Origin::User : Origin::Code);
}

void LineModel::removeBefore(Origin origin)
{
    if (hasSelection()) {
        replaceSelection(QString(), origin);
        return;
    }
    if (m_caret == 0)
        return;
    // Only a surrogate pair is taken as one: after a letter and its accent, Backspace removes the
    // accent alone, while del removes the whole character.
    const qsizetype start = caretStops::characterStart(m_text, m_caret - 1);
    replace(start, m_caret - start, QString(), origin);
}

void LineModel::type(const QString& text)
{
    replaceSelection(filtered(text), Origin::User);
}

void LineModel::del()
{
    if (hasSelection())
        replaceSelection(QString(), Origin::User);
    else if (m_caret < m_text.size())
        replace(m_caret, caretStops::nextCharacter(m_text, m_caret) - m_caret, QString(),
                Origin::User);
}

void LineModel::deleteWord(bool forward)
{
    // This stretches the selection, or starts one at the caret, to the word's edge and deletes it;
    // if the step selects nothing, nothing is deleted.
    stepWord(forward, true);
    if (hasSelection())
        del();
}

void LineModel::paste(const QString& pasted)
{
    const QString text = filtered(pasted);
    // A paste that filters to nothing and replaces nothing records no change.
    if (text.isEmpty() && !hasSelection())
        return;
    replaceAsOneStep(selectionStart(), selectionEnd() - selectionStart(), text);
}

void LineModel::replaceAsOneStep(qsizetype position, qsizetype removed, const QString& inserted)
{
    // Separating on both sides keeps the paste its own undo step, apart from any typing before or
    // after it.
    m_history.separate();
    replace(position, removed, inserted, Origin::User);
    m_history.separate();
}

qsizetype LineModel::drop(qsizetype at, const QString& dropped, bool moveSelection)
{
    // One undo step: the moved text leaving its place and arriving at the new one.
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    m_history.separate();
    // Moving the selection 2..5 to 8: the three characters are removed first, so they arrive at 5;
    // the removal raises no textEdited, the insertion does, and both are undone together.
    if (moveSelection && start != end) {
        replace(start, end - start, QString(), Origin::Code);
        if (at >= end)
            at -= end - start;
    }
    replace(at, 0, dropped, Origin::User);
    m_history.separate();
    return at;
}

void LineModel::undo()
{
    if (m_history.canUndo())
        applyUndoStep(m_history.undoStep(), true);
}

void LineModel::redo()
{
    if (m_history.canRedo())
        applyUndoStep(m_history.redoStep(), false);
}

void LineModel::commitInput(const QString& commit, qsizetype replacementStart,
                            qsizetype replacementLength)
{
    // With nothing to insert and nothing to replace, the text, caret and history stay as they are.
    if (commit.isEmpty() && replacementLength <= 0)
        return;
    if (replacementLength > 0 || replacementStart != 0) {
        // The replaced range counts from the caret: caret 10 with start -2 and length 2 selects 8
        // to 10, which the commit then replaces.
        const qsizetype from = std::clamp<qsizetype>(m_caret + replacementStart, 0, m_text.size());
        const qsizetype to = std::clamp<qsizetype>(from + replacementLength, from, m_text.size());
        m_caret = to;
        m_anchor = from;
    }
    replaceSelection(filtered(commit), Origin::User);
}

void LineModel::setPreedit(const QString& preedit, qsizetype preeditCaret)
{
    // The composition is not part of the text, so it records no history and raises no signals.
    m_preedit = preedit;
    m_preeditCaret = preedit.isEmpty() ? 0 : std::clamp<qsizetype>(preeditCaret, 0, preedit.size());
}

void LineModel::replaceSelection(const QString& inserted, Origin origin)
{
    replace(selectionStart(), selectionEnd() - selectionStart(), inserted, origin);
}

void LineModel::replace(qsizetype position, qsizetype removed, const QString& inserted,
                        Origin origin)
{
    const CaretState before = caretState();
    // If inserted refers to m_text, this copy keeps it from changing under the replacement.
    const QString incoming = inserted; // `inserted` may be the text itself
    EditHistory::Change change{position, QString(), incoming, m_caret, m_anchor};
    if (removed == m_text.size()) {
        // Replaced whole: the old text moves into the undo step, not copied, and the new one is
        // the text's own at once, so that the key after this one copies nothing.
        change.whole = true;
        change.removed = std::exchange(m_text, incoming);
        m_text.detach();
    } else {
        change.removed = m_text.mid(position, removed);
        replacePiece(position, removed, incoming);
    }
    // The caret lands after the inserted text; textReplaced goes out before the change is
    // recorded, and textEdited goes out only for a user's edit.
    m_caret = m_anchor = position + incoming.size();
    emit textReplaced(position, change.removed, incoming);
    m_history.record(std::move(change));
    placed(before);
    if (origin == Origin::User)
        emit textEdited(m_text);
}

void LineModel::applyUndoStep(const QList<EditHistory::Change*>& step, bool undoing)
{
    const CaretState before = caretState();
    for (EditHistory::Change* change : step) {
        // out is the text now in place and in is the one to put back; undoing and redoing swap
        // their roles.
        QString& out = undoing ? change->inserted : change->removed;
        QString& in = undoing ? change->removed : change->inserted;
        // The size is taken before in may be moved out.
        const qsizetype inSize = in.size();
        if (change->whole) {
            // The text and the step trade their texts: nothing is copied.
            out = std::exchange(m_text, std::move(in));
            in = QString();
        } else {
            replacePiece(change->position, out.size(), in);
        }
        if (undoing) {
            m_caret = change->caretBefore;
            m_anchor = change->anchorBefore;
        } else {
            m_caret = m_anchor = change->position + inSize;
        }
        // A whole change has given its text away, so the text's new contents are passed instead.
        emit textReplaced(change->position, out, change->whole ? m_text : in);
    }
    placed(before);
    // Every undo or redo counts as the user's edit.
    emit textEdited(m_text);
}

void LineModel::replacePiece(qsizetype position, qsizetype removed, const QString& inserted)
{
    // Removing 10 characters at 100 from 1000: 100 < 890, so the first 100 characters move up 10
    // places and the front 10 are removed, rather than moving the 890 after the gap.
    if (inserted.isEmpty() && position < m_text.size() - position - removed) {
        // Taken out nearer the start than the end: the characters before it move up, which is
        // the shorter move in a long text.
        QChar* characters = m_text.data();
        std::memmove(characters + removed, characters, position * sizeof(QChar));
        m_text.remove(0, removed);
    } else {
        m_text.replace(position, removed, inserted);
    }
}

LineModel::CaretState LineModel::caretState() const
{
    return {m_caret, selectionStart(), selectionEnd()};
}

void LineModel::placed(const CaretState& before)
{
    const CaretState now = caretState();
    const bool hadSelection = before.selectionStart != before.selectionEnd;
    const bool hasSelection = now.selectionStart != now.selectionEnd;
    // Two empty selections count as unmoved even at different places; caretPlaced carries the
    // caret as it was before the change.
    const bool selectionMoved = hadSelection != hasSelection ||
                                (hasSelection && (before.selectionStart != now.selectionStart ||
                                                  before.selectionEnd != now.selectionEnd));
    emit caretPlaced(before.caret, selectionMoved);
}
