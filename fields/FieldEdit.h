// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fields/VisibleLine.h"
#include "fields/line/LineModel.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QWidget>

class QMenu;
class QStyleOptionFrame;

// A one-line text box that stays quick with a text of a million characters: it lays out only the
// part of the line around what is on screen (see VisibleLine). It edits as a line edit does:
// caret and selection by keys and mouse, words, clipboard and the X11 selection, undo and redo,
// input methods, dragged and dropped text and the standard context menu. What it edits, and the
// rules of editing, are its LineModel's: the box draws the model and turns events into calls on
// it.
//
// `textEdited` is raised for the user's own edits only: keys, menu, mouse and input methods, and
// the user commands `del`, `cut`, `paste`, `undo` and `redo`. Text changed from code with
// `setText`, `insert` or `backspace` raises nothing; `setText` also forgets the undo steps.
class FieldEdit : public QWidget {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    const QString& text() const { return m_model.text(); }
    void setText(const QString& text) { m_model.setText(text); }
    // What the user puts in (typed, pasted, dropped or composed text) passes through `filter`
    // first, as one piece: the text box then holds only what its owner can keep.
    using InsertFilter = LineModel::InsertFilter;
    void setInsertFilter(InsertFilter filter) { m_model.setInsertFilter(std::move(filter)); }

    int cursorPosition() const { return int(m_model.caret()); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_model.hasSelection(); }
    QString selectedText() const { return m_model.selectedText(); }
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
    bool isUndoAvailable() const { return m_model.canUndo(); }
    bool isRedoAvailable() const { return m_model.canRedo(); }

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

    // The model's text changed, or was set anew: the laid-out line follows, and screen readers
    // are told.
    void textReplaced(qsizetype position, const QString& removed, const QString& inserted);
    void textSet(const QString& previous);
    // Signals what moved, and keeps the caret on screen and blinking.
    void caretPlaced(qsizetype previousCaret, bool selectionMoved);
    void pasteFrom(QClipboard::Mode mode);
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

    LineModel m_model;
    VisibleLine m_line{m_model.text()};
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
};
