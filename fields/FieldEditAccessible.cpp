// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/FieldEditAccessible.h"

#include "fields/FieldEdit.h"
#include "fields/line/CaretStops.h"

#include <QAccessible>
#include <QtMath>

#include <algorithm>

namespace {

// How far either side of an offset the word and sentence finders look: they go over all the text
// they are given, and a screen reader asks on every caret move.
constexpr qsizetype kAround = 2048;

// A piece of the text, for Qt's boundary finders, which read nothing but the text.
class Piece : public QAccessibleTextInterface {
public:
    // Keeps its own copy of the slice, so the finder reads fixed text whatever the field does
    // meanwhile.
    explicit Piece(QString text) : m_text(std::move(text)) {}
    QString text(int startOffset, int endOffset) const override
    {
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    // The remaining members answer as for an empty, unselected, unlaid-out text.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString m_text;
};

using Finder = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                     int*) const;

// Runs Qt's boundary finder on the text near `offset` for characters, words and sentences, on
// the whole line otherwise.
QString findNear(const QString& text, Finder finder, int offset,
                 QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset)
{
    // The whole text is the default window, used for line and paragraph boundaries and for an
    // offset out of range.
    qsizetype from = 0;
    qsizetype to = text.size();
    const bool near = boundaryType == QAccessible::CharBoundary ||
                      boundaryType == QAccessible::WordBoundary ||
                      boundaryType == QAccessible::SentenceBoundary;
    if (near && offset >= 0 && offset <= text.size()) {
        // Example: offset 5000 searches from characterStart(text, 2952) up to characterStart(text,
        // 7048), so the finder sees at most about 4096 units.
        from = caretStops::characterStart(text, std::max<qsizetype>(0, offset - kAround));
        to = caretStops::characterStart(text, std::min(text.size(), offset + kAround));
    }
    const Piece piece(text.mid(from, to - from));
    // The offset is moved into the slice's coordinates. The results are moved back, except a
    // negative one, which means nothing was found.
    const QString found = (piece.*finder)(int(offset - from), boundaryType, startOffset, endOffset);
    if (*startOffset >= 0)
        *startOffset += int(from);
    if (*endOffset >= 0)
        *endOffset += int(from);
    return found;
}

} // namespace

FieldEditAccessible::FieldEditAccessible(FieldEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void FieldEditAccessible::install()
{
    // A function-local static installs the factory only on the first call, however many FieldEdits
    // are made.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* edit = qobject_cast<FieldEdit*>(object))
                return new FieldEditAccessible(edit);
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

void FieldEditAccessible::textReplaced(FieldEdit* edit, qsizetype position, const QString& removed,
                                       const QString& inserted)
{
    // A replacement of equal strings is no change at all, so nothing is sent.
    if (!QAccessible::isActive() || removed == inserted)
        return;
    // The event kind follows the shape of the change. Example: typing "a" at 3 removes nothing and
    // sends an insert; deleting sends a remove; replacing a selection sends an update.
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(edit, int(position), inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(edit, int(position), removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(edit, int(position), removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void FieldEditAccessible::caretMoved(FieldEdit* edit, bool caretMoved, bool selectionChanged)
{
    if (!QAccessible::isActive())
        return;
    if (selectionChanged) {
        const int start = edit->selectionStart();
        // With nothing selected both ends are -1; otherwise the end is start plus length.
        QAccessibleTextSelectionEvent event(edit, start,
                                            start < 0 ? -1 : start + edit->selectionLength());
        event.setCursorPosition(edit->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    // A caret event follows the selection event only when the caret itself moved.
    if (caretMoved) {
        QAccessibleTextCursorEvent event(edit, edit->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

FieldEdit* FieldEditAccessible::edit() const
{
    return static_cast<FieldEdit*>(widget());
}

void* FieldEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Exposes the text and editable-text interfaces that screen readers query, through the same
    // object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State FieldEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
}

QString FieldEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return edit()->text();
    return QAccessibleWidget::text(t);
}

void FieldEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    // Setting the value replaces the whole text through editText, so it is filtered and checked
    // like any other edit.
    if (t == QAccessible::Value)
        editText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(t, text);
}

void FieldEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only selection 0 exists, and it reads as 0..0 when nothing is selected.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = *startOffset + edit()->selectionLength();
}

int FieldEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void FieldEditAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection only: a new one takes the old one's place.
    setSelection(0, startOffset, endOffset);
}

void FieldEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void FieldEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The end offset becomes a length. Example: 7..3 gives length -4, a backwards selection.
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int FieldEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void FieldEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString FieldEditAccessible::text(int startOffset, int endOffset) const
{
    const QString& text = edit()->text();
    // An end of -1 means the end of the text.
    if (endOffset == -1)
        endOffset = int(text.size());
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    return text.mid(startOffset, endOffset - startOffset);
}

QString FieldEditAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    return findNear(edit()->text(), &QAccessibleTextInterface::textBeforeOffset, offset,
                    boundaryType, startOffset, endOffset);
}

QString FieldEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    return findNear(edit()->text(), &QAccessibleTextInterface::textAfterOffset, offset,
                    boundaryType, startOffset, endOffset);
}

QString FieldEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    return findNear(edit()->text(), &QAccessibleTextInterface::textAtOffset, offset, boundaryType,
                    startOffset, endOffset);
}

int FieldEditAccessible::characterCount() const
{
    return int(edit()->text().size());
}

QRect FieldEditAccessible::characterRect(int offset) const
{
    const FieldEdit* edit = this->edit();
    const QString& text = edit->text();
    if (offset < 0 || offset >= text.size())
        return {};
    qsizetype next = offset + 1;
    // A surrogate pair is one character over two code units, so its rectangle spans both.
    if (next < text.size() && text.at(offset).isHighSurrogate() && text.at(next).isLowSurrogate())
        ++next;
    // Characters far from the caret lie outside the laid-out part of a long line and come out
    // thin at its edge, off screen as they are.
    const qreal x1 = edit->m_line.xOf(offset);
    const qreal x2 = edit->m_line.xOf(next);
    const QRect line = edit->textLine();
    // min and max allow for right-to-left text, where the next position lies left. Example: x1
    // 10.4 and x2 17.6 give left line.x()+10, right line.x()+18, width 8. The width is never below
    // 1.
    const int left = line.x() + qFloor(std::min(x1, x2));
    const int right = line.x() + qCeil(std::max(x1, x2));
    QRect rect(left, line.y(), std::max(1, right - left), line.height());
    // Accessibility rectangles are in screen coordinates.
    rect.moveTopLeft(edit->mapToGlobal(rect.topLeft()));
    return rect;
}

int FieldEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const FieldEdit* edit = this->edit();
    const QPoint local = edit->mapFromGlobal(point);
    // A point outside the widget lies on no character.
    if (!edit->rect().contains(local))
        return -1;
    // The nearest place between characters has the character under the point on one side.
    const qsizetype at = edit->positionAt(local);
    // Tries the character after the nearest place, then the one before it. Example: a point in the
    // right half of character 4 is nearest place 5, misses character 5 and is found in character
    // 4.
    for (const qsizetype offset : {at, caretStops::characterStart(edit->text(), at - 1)}) {
        const QRect rect = characterRect(int(offset));
        if (rect.isValid() && point.x() >= rect.left() && point.x() <= rect.right())
            return int(offset);
    }
    return -1;
}

void FieldEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // As a line edit does: the caret goes past the end and back to the start, so both are shown
    // when they fit.
    edit()->setCursorPosition(endIndex);
    // Moving to the end first, then the start, leaves the start on screen when both do not fit.
    edit()->setCursorPosition(startIndex);
}

QString FieldEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One plain run: the text box has no formatting.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void FieldEditAccessible::deleteText(int startOffset, int endOffset)
{
    editText(startOffset, endOffset, QString());
}

void FieldEditAccessible::insertText(int offset, const QString& text)
{
    editText(offset, offset, text);
}

void FieldEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    editText(startOffset, endOffset, text);
}

void FieldEditAccessible::editText(int startOffset, int endOffset, const QString& text)
{
    FieldEdit* edit = this->edit();
    // Offsets are checked against the current text, and a disabled field accepts no edit from a
    // screen reader.
    if (!edit->isEnabled() || startOffset < 0 || endOffset < startOffset ||
        endOffset > edit->text().size())
        return;
    // The text passes through the owner's insert filter, as typed text does, and the edit counts
    // as one undo step.
    edit->m_model.replaceAsOneStep(startOffset, endOffset - startOffset,
                                   edit->m_model.filtered(text));
}
