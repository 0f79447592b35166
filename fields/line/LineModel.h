// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fields/line/EditHistory.h"

#include <QObject>
#include <QString>

#include <functional>

// What a one-line text box edits, without the box: the text, the caret and the selection's other
// end, the text an input method is composing, the caret's steps by characters and words, what the
// user may put in, and undo and redo. The text box draws it and turns keys, the mouse and input
// methods into calls on it, as Qt's line edit does with its line control.
//
// Positions count UTF-16 units from the text's start; "forward" is towards the text's end,
// whichever way it reads. `textEdited` is raised for the user's own edits only; the functions say
// which are the user's.
class LineModel : public QObject {
    Q_OBJECT
public:
    const QString& text() const { return m_text; }
    // Replaces the text from code: the caret goes to the end, text being composed is dropped and
    // the undo steps are forgotten.
    void setText(const QString& text);
    // What the user puts in (typed, pasted, dropped or composed text) passes through `filter`
    // first, as one piece: the text then holds only what its owner can keep.
    using InsertFilter = std::function<QString(const QString&)>;
    void setInsertFilter(InsertFilter filter) { m_insertFilter = std::move(filter); }
    QString filtered(const QString& text) const;

    qsizetype caret() const { return m_caret; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_caret, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_caret, m_anchor); }
    QString selectedText() const;
    // The direction the text reads in, by its first letters.
    Qt::LayoutDirection direction() const;

    // Caret moves. With `mark` the selection's other end stays where it is.
    void moveCaret(qsizetype position, bool mark);
    // Selects `length` characters from `start`, backwards for a negative length; the caret goes
    // to the far end.
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    // A double click's selection: the word at `position` without the blanks after it.
    void selectWordAt(qsizetype position);
    // `steps` characters forward, or back for a negative number.
    void stepCharacters(int steps, bool mark);
    void stepWord(bool forward, bool mark);
    // Right or Left without Shift: a selection is left at its end on that side; otherwise the
    // caret steps.
    void leaveSelectionOrStep(bool forward);

    // Typing from code: replaces the selection, or goes in at the caret. Raises nothing.
    void insert(const QString& text);
    // Backspace: the selection, or the code point before the caret (an accent typed after its
    // letter goes alone).
    void backspace(bool byUser);

    // The user's edits.
    void type(const QString& text);
    void del();
    // The caret takes the selection on to the word's edge, and what is then selected goes.
    void deleteWord(bool forward);
    // Puts `pasted` in place of the selection as an undo step of its own.
    void paste(const QString& pasted);
    // An edit that is an undo step of its own, as a cut is; `inserted` is put in as it is.
    void replaceAsOneStep(qsizetype position, qsizetype removed, const QString& inserted);
    // Dragged text dropped at `at`, as one undo step; with `moveSelection` the selection leaves
    // its place. Returns where the dropped text begins.
    qsizetype drop(qsizetype at, const QString& dropped, bool moveSelection);
    void undo();
    void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }

    // An input method's commit: `commit` replaces the selection, or the `replacementLength`
    // characters from `replacementStart` away from the caret where it names some.
    void commitInput(const QString& commit, qsizetype replacementStart,
                     qsizetype replacementLength);
    // The text being composed, shown at the caret and not yet part of the text; `preeditCaret` is
    // the caret's place within it.
    void setPreedit(const QString& preedit, qsizetype preeditCaret);
    const QString& preedit() const { return m_preedit; }
    qsizetype preeditCaret() const { return m_preeditCaret; }

signals:
    // `removed` characters at `position` became `inserted`; the caret is already at its place.
    void textReplaced(qsizetype position, const QString& removed, const QString& inserted);
    // The text was set anew from code, replacing `previous`.
    void textSet(const QString& previous);
    // A call is done: the caret, which stood at `previousCaret`, and the selection are where they
    // stay. It comes after every call that may move them, moved or not.
    void caretPlaced(qsizetype previousCaret, bool selectionMoved);
    void textEdited(const QString& text);

private:
    enum class Origin { Code, User };
    struct CaretState {
        qsizetype caret;
        qsizetype selectionStart;
        qsizetype selectionEnd;
    };

    // Every change of the text goes through here: `removed` characters at `position` become
    // `inserted`, the caret goes after them and the change is recorded for undo.
    void replace(qsizetype position, qsizetype removed, const QString& inserted, Origin origin);
    void replaceSelection(const QString& inserted, Origin origin);
    // A change of part of the text, as cheaply as a long text allows.
    void replacePiece(qsizetype position, qsizetype removed, const QString& inserted);
    void removeBefore(Origin origin);
    void applyUndoStep(const QList<EditHistory::Change*>& step, bool undoing);
    CaretState caretState() const;
    void placed(const CaretState& before);

    QString m_text;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0; // the selection's other end; the caret's place when none
    QString m_preedit;
    qsizetype m_preeditCaret = 0;
    EditHistory m_history;
    InsertFilter m_insertFilter;
};
