// SPDX-License-Identifier: GPL-3.0-or-later
// The field's text box and the mouse: clicks, drags, dropped text and the context menu.
#include "fields/FieldEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {

// Builds a caption translated in the "QLineEdit" context, followed by a tab and the platform's
// native text for the standard shortcut; where the platform has no sequence for that key, the
// caption is returned alone.
QString withShortcut(const char* text, QKeySequence::StandardKey key)
{
    const QString caption = QCoreApplication::translate("QLineEdit", text);
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? caption
                              : caption + u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

void FieldEdit::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const qsizetype position = positionAt(point);
    if (event->button() == Qt::LeftButton) {
        // A triple click is a left press that comes within the double-click interval after a
        // double click, near where it happened. For example, with a drag distance of 10, a press 4
        // pixels right and 3 down gives a Manhattan length of 7 and still counts.
        const bool tripleClick =
            m_sinceDoubleClick.isValid() &&
            m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
            (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
        // Cleared on every left press, so a fourth quick click starts over instead of selecting
        // all again.
        m_sinceDoubleClick.invalidate();
        if (tripleClick) {
            selectAll();
            return;
        }
        // With Shift held, a press on the selection extends it rather than starting a drag.
        if (!(event->modifiers() & Qt::ShiftModifier) && isOnSelection(point)) {
            // The selection stays: the press may become a drag of it.
            m_pressedOnSelection = true;
            m_pressPoint = point;
            return;
        }
        m_model.moveCaret(position, event->modifiers() & Qt::ShiftModifier);
        m_selectingByMouse = true;
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        m_model.moveCaret(position, false);
        pasteFrom(QClipboard::Selection);
    } else {
        QWidget::mousePressEvent(event);
    }
}

void FieldEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (m_pressedOnSelection) {
        // The drag starts only once the pointer has moved the drag distance from the press. A
        // smaller movement stays a click, which mouseReleaseEvent turns into a caret move.
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressedOnSelection = false;
            startDrag();
        }
        return;
    }
    // Only a plain left press sets this flag. A double click clears it, so moving afterwards does
    // not change the word it selected.
    if (m_selectingByMouse)
        m_model.moveCaret(positionAt(point), true);
}

void FieldEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressedOnSelection) {
        // A click on the selection that did not drag it: the caret goes there.
        m_pressedOnSelection = false;
        m_model.moveCaret(positionAt(event->position().toPoint()), false);
    }
    m_selectingByMouse = false;
    // Whatever the left button selected (a drag, a double or triple click) is offered to other
    // programs.
    exportSelection();
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_pressedOnSelection = false;
    m_model.selectWordAt(positionAt(event->position().toPoint()));
    // Starts the timer that mousePressEvent checks to recognise a triple click.
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
    m_selectingByMouse = false;
    exportSelection();
}

bool FieldEdit::isOnSelection(QPoint point) const
{
    if (!hasSelectedText())
        return false;
    // The ends are compared through min and max because the selection's start may lie to the right
    // of its end. The right edge is excluded, so a press exactly there is not on the selection.
    const qreal x = point.x() - textArea().x();
    const qreal from = m_line.xOf(m_model.selectionStart());
    const qreal to = m_line.xOf(m_model.selectionEnd());
    return x >= std::min(from, to) && x < std::max(from, to);
}

void FieldEdit::startDrag()
{
    // The range is read before exec(), which runs until the drop ends. A drop back into this
    // widget changes the text meanwhile, so the end is checked against the current length before
    // anything is removed.
    const qsizetype start = m_model.selectionStart();
    const qsizetype end = m_model.selectionEnd();
    auto* data = new QMimeData;
    data->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved into another widget or program: the text leaves this one. A move within the text
    // box was done by its drop.
    if (action == Qt::MoveAction && drag->target() != this && end <= text().size())
        m_model.replaceAsOneStep(start, end - start, QString());
}

void FieldEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void FieldEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    // Records where the drop would land, for the next repaint. The value -1, set on leaving or
    // dropping, means there is no drop position.
    m_dropCaret = positionAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void FieldEdit::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropCaret = -1;
    update();
}

void FieldEdit::dropEvent(QDropEvent* event)
{
    m_dropCaret = -1;
    update();
    if (!event->mimeData()->hasText())
        return;
    const qsizetype at = positionAt(event->position().toPoint());
    // For a move within the widget, the model removes the source text itself. This is why
    // startDrag skips the removal when the target is this widget.
    const bool moveHere = event->source() == this && event->dropAction() == Qt::MoveAction;
    // Only a drop strictly inside the selection is refused. With a selection from 3 to 7, a drop
    // at 5 is ignored, while a drop at 3 or 7 goes ahead.
    if (event->source() == this && at > m_model.selectionStart() && at < m_model.selectionEnd()) {
        // Onto itself: nothing moves.
        event->ignore();
        return;
    }
    const QString dropped = m_model.filtered(event->mimeData()->text());
    event->acceptProposedAction();
    const qsizetype landed = m_model.drop(at, dropped, moveHere);
    // The model returns where the text begins after the drop; text dragged within the field stays
    // selected at its new place.
    if (event->source() == this)
        setSelection(int(landed), int(dropped.size()));
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // popup() returns at once, so the menu deletes itself when it closes rather than when this
    // handler ends.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* FieldEdit::createContextMenu()
{
    // The line edit's own menu, in its own words and translations.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool selected = hasSelectedText();
    QAction* action =
        menu->addAction(withShortcut("&Undo", QKeySequence::Undo), this, &FieldEdit::undo);
    action->setEnabled(isUndoAvailable());
    action = menu->addAction(withShortcut("&Redo", QKeySequence::Redo), this, &FieldEdit::redo);
    action->setEnabled(isRedoAvailable());
    menu->addSeparator();
    action = menu->addAction(withShortcut("Cu&t", QKeySequence::Cut), this, &FieldEdit::cut);
    action->setEnabled(selected);
    action = menu->addAction(withShortcut("&Copy", QKeySequence::Copy), this, &FieldEdit::copy);
    action->setEnabled(selected);
    action = menu->addAction(withShortcut("&Paste", QKeySequence::Paste), this, &FieldEdit::paste);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    action->setEnabled(clipboard && clipboard->hasText());
    action =
        menu->addAction(QCoreApplication::translate("QLineEdit", "Delete"), this, &FieldEdit::del);
    action->setEnabled(selected);
    menu->addSeparator();
    action = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll), this,
                             &FieldEdit::selectAll);
    // Select All is disabled when the text is empty or when all of it is already selected.
    action->setEnabled(!text().isEmpty() && selectionLength() != text().size());
    return menu;
}
