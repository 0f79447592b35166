// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fields/EditHistory.h"
#include "fields/VisibleLine.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QStyleOptionFrame;

// A one-line text box that stays quick with a text of a million characters: it lays out only the
// part of the line around what is on screen (see VisibleLine). It edits as a line edit does:
// caret and selection by keys and mouse, words, clipboard and the X11 selection, undo and redo,
// input methods, dragged and dropped text and the standard context menu.
//
// `textEdited` is raised for the user's own edits only: keys, menu, mouse and input methods, and
// the user commands `del`, `cut`, `paste`, `undo` and `redo`. Text changed from code with
// `setText`, `insert` or `backspace` raises nothing; `setText` also forgets the undo steps.
class FieldEdit : public QWidget {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // What the user puts in (typed, pasted, dropped or composed text) passes through `filter`
    // first, as one piece: the text box then holds only what its owner can keep.
    using InsertFilter = std::function<QString(const QString&)>;
    void setInsertFilter(InsertFilter filter) { m_insertFilter = std::move(filter); }

    int cursorPosition() const { return int(m_caret); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_caret != m_anchor; }
    QString selectedText() const;
    // The selection's first position, -1 when nothing is selected.
    int selectionStart() const;
    int selectionLength() const;
    // Selects `length` characters from `start`, backwards for a negative length; the caret goes
    // to the far end.
    void setSelection(int start, int length);
    void selectAll();
    void deselect();

    void home(bool mark);
    void end(bool mark);
    void cursorForward(bool mark, int steps = 1);
    void cursorBackward(bool mark, int steps = 1);
    void cursorWordForward(bool mark);
    void cursorWordBackward(bool mark);

    // Typing from code: replaces the selection, or goes in at the caret.
    void insert(const QString& text);
    void backspace();

    void del();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textEdited(const QString& text);
    void cursorPositionChanged(int oldPosition, int newPosition);
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // A screen reader reads the text's geometry and edits as the user.
    friend class FieldEditAccessible;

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
    // A user's edit that is an undo step of its own, as a cut or a paste is.
    void replaceAsOneStep(qsizetype position, qsizetype removed, const QString& inserted);
    // Backspace: the selection, or the code point before the caret.
    void removeBefore(Origin origin);
    void applyUndoStep(const QList<EditHistory::Change>& step, bool undoing);
    void moveCaret(qsizetype position, bool mark);
    CaretState caretState() const;
    // Signals what moved since `before`, and keeps the caret on screen and blinking.
    void caretMoved(const CaretState& before);
    void selectWordAt(qsizetype position);
    void pasteFrom(QClipboard::Mode mode);
    QString filtered(const QString& text) const;
    void insertByUser(const QString& text);
    // Offers the selection to other programs as the X11 primary selection, where there is one.
    void exportSelection() const;

    // An editing key and what it does.
    struct EditingKey {
        QKeySequence::StandardKey key;
        void (*action)(FieldEdit& edit);
    };
    static const QList<EditingKey>& editingKeys();
    static const EditingKey* editingKeyOf(QKeyEvent* key);
    // 1 or -1: the step towards the next or previous character as the text reads.
    int readingSteps(bool next) const;
    void leaveOrStep(bool next);
    void wordStep(bool next, bool mark);
    void deleteWord(bool forward);
    bool isEditingKey(QKeyEvent* event) const;
    bool handleEditingKey(QKeyEvent* event);

    void startDrag();
    bool isOnSelection(QPoint point) const;
    QMenu* createContextMenu();

    void initStyleOption(QStyleOptionFrame* option) const;
    QRect textArea() const;
    // The line the text is drawn on: the text area narrowed to the font's height, centred.
    QRect textLine() const;
    qsizetype positionAt(QPoint point) const;
    QRect caretRect() const;
    void scrollToCaret();
    void restartBlinking();

    QString m_text;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0; // the selection's other end; the caret's place when none
    VisibleLine m_line{m_text};
    EditHistory m_history;
    bool m_caretShown = false;
    QBasicTimer m_blink;
    bool m_selectingByMouse = false;
    // A press soon after a double click selects everything.
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPoint;
    // A press on the selection may start dragging it out.
    bool m_pressedOnSelection = false;
    QPoint m_pressPoint;
    // Where dragged text would be dropped, -1 when nothing is dragged over the text box.
    qsizetype m_dropCaret = -1;
    InsertFilter m_insertFilter;
};
