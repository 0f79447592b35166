// How the field's text box answers the window system: painting, keys, the mouse, the focus,
// input methods and the context menu.
#include "fields/FieldEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCharFormat>

#include <algorithm>

namespace {

// The room a line edit leaves between its frame and its text.
constexpr int kHorizontalMargin = 2;
// Both margins are subtracted on each side in textArea and added twice in sizeHint, so the two
// must change together.
constexpr int kVerticalMargin = 1;
// What an input method is told of the text around the caret, either side.
constexpr qsizetype kSurroundingCharacters = 1024;

// True only for non-empty text with no control character. Keys whose text is a control code, such
// as Tab, Return or Escape, and keys with no text at all are therefore not typing.
bool isPrintable(const QString& text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
}

// The caption is translated in the QLineEdit context so the line edit's translations apply. The
// platform's shortcut goes after a tab, which QMenu shows as the shortcut column, and it is left
// off when the platform binds none.
QString withShortcut(const char* text, QKeySequence::StandardKey key)
{
    const QString caption = QCoreApplication::translate("QLineEdit", text);
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? caption
                              : caption + u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

bool FieldEdit::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key here as a key press. Left unaccepted, a
    // window shortcut on the same keys would take it, and keyPressEvent would never run.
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

void FieldEdit::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

QRect FieldEdit::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                             -kVerticalMargin);
}

QRect FieldEdit::textLine() const
{
    const QRect area = textArea();
    const int height = fontMetrics().height();
    return QRect(area.x(), area.y() + (area.height() - height + 1) / 2, area.width(), height);
}

qsizetype FieldEdit::positionAt(QPoint point) const
{
    return m_line.positionAt(point.x() - textArea().x());
}

QRect FieldEdit::caretRect() const
{
    const QRect line = textLine();
    const int x = line.x() + qRound(m_line.caretX(m_caret));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return QRect(x - width, line.y(), 2 * width + 1, line.height());
}

void FieldEdit::scrollToCaret()
{
    m_line.scrollToShow(m_caret, textArea().width(),
                        QStyle::visualAlignment(m_line.direction(), Qt::AlignLeft));
}

void FieldEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = textArea();
    scrollToCaret();
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::Text));
    VisibleLine::Look look;
    look.area = area;
    look.selectionStart = std::min(m_caret, m_anchor);
    look.selectionEnd = std::max(m_caret, m_anchor);
    look.highlight = palette().color(QPalette::Highlight);
    look.highlightedText = palette().color(QPalette::HighlightedText);
    look.caret = m_caretShown && hasFocus() ? m_caret : -1;
    look.caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    m_line.draw(painter, textLine().topLeft(), look);
}

void FieldEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scrollToCaret();
}

void FieldEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_line.setFont(font());
        scrollToCaret();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

QSize FieldEdit::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize FieldEdit::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int height = metrics.height() + std::max(2 * kVerticalMargin, metrics.leading());
    const int width = metrics.maxWidth();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

void FieldEdit::restartBlinking()
{
    const int period = QApplication::cursorFlashTime();
    m_caretShown = true;
    if (hasFocus() && period >= 2)
        m_blink.start(period / 2, this);
    else
        m_blink.stop();
}

void FieldEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    update(caretRect());
}

void FieldEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Only keyboard arrivals select the whole text. A click keeps the caret where mousePressEvent
    // puts it, and a selection that already exists is kept.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    // Restarting shows the caret at once instead of waiting for the next toggle.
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
    // With the timer stopped the caret stays hidden. paintEvent also draws no caret without focus.
    m_blink.stop();
    m_caretShown = false;
    update();
    QWidget::focusOutEvent(event);
}

bool FieldEdit::isEditingKey(QKeyEvent* key) const
{
    static constexpr QKeySequence::StandardKey kEditingKeys[] = {QKeySequence::Undo,
                                                                 QKeySequence::Redo,
                                                                 QKeySequence::SelectAll,
                                                                 QKeySequence::Copy,
                                                                 QKeySequence::Paste,
                                                                 QKeySequence::Cut,
                                                                 QKeySequence::DeleteEndOfLine,
                                                                 QKeySequence::MoveToStartOfLine,
                                                                 QKeySequence::MoveToEndOfLine,
                                                                 QKeySequence::MoveToStartOfBlock,
                                                                 QKeySequence::MoveToEndOfBlock,
                                                                 QKeySequence::SelectStartOfLine,
                                                                 QKeySequence::SelectEndOfLine,
                                                                 QKeySequence::SelectStartOfBlock,
                                                                 QKeySequence::SelectEndOfBlock,
                                                                 QKeySequence::MoveToNextChar,
                                                                 QKeySequence::MoveToPreviousChar,
                                                                 QKeySequence::SelectNextChar,
                                                                 QKeySequence::SelectPreviousChar,
                                                                 QKeySequence::MoveToNextWord,
                                                                 QKeySequence::MoveToPreviousWord,
                                                                 QKeySequence::SelectNextWord,
                                                                 QKeySequence::SelectPreviousWord,
                                                                 QKeySequence::Delete,
                                                                 QKeySequence::DeleteEndOfWord,
                                                                 QKeySequence::DeleteStartOfWord};
    // Standard keys are checked first, so Ctrl+C and its like count even though they carry a
    // command modifier. Backspace is not in the list and is handled in handleEditingKey.
    for (QKeySequence::StandardKey standard : kEditingKeys) {
        if (key->matches(standard))
            return true;
    }
    // Any other key counts only when it types printable text with no Ctrl, Alt or Meta held; Shift
    // alone does not make it a command.
    const bool command =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && isPrintable(key->text());
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    // An ignored key goes on to the parent widget, as Qt does with unaccepted key events.
    if (handleEditingKey(event))
        event->accept();
    else
        event->ignore();
}

// Acts on the first branch that matches. It returns false only when no branch applies, so
// keyPressEvent can pass the key on.
bool FieldEdit::handleEditingKey(QKeyEvent* key)
{
    // Right and Left, and the word moves, go the way the text reads.
    const bool leftToRight = m_line.direction() == Qt::LeftToRight;
    if (key->matches(QKeySequence::Undo)) {
        undo();
    } else if (key->matches(QKeySequence::Redo)) {
        redo();
    } else if (key->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (key->matches(QKeySequence::Copy)) {
        copy();
    } else if (key->matches(QKeySequence::Paste)) {
        paste();
    } else if (key->matches(QKeySequence::Cut)) {
        cut();
    } else if (key->matches(QKeySequence::DeleteEndOfLine)) {
        // Selects from the caret to the end and cuts it. For example, caret 3 in a 10-character
        // text selects 7 characters, which go to the clipboard.
        setSelection(int(m_caret), int(m_text.size() - m_caret));
        cut();
    } else if (key->matches(QKeySequence::MoveToStartOfLine) ||
               key->matches(QKeySequence::MoveToStartOfBlock)) {
        home(false);
    } else if (key->matches(QKeySequence::MoveToEndOfLine) ||
               key->matches(QKeySequence::MoveToEndOfBlock)) {
        end(false);
    } else if (key->matches(QKeySequence::SelectStartOfLine) ||
               key->matches(QKeySequence::SelectStartOfBlock)) {
        home(true);
    } else if (key->matches(QKeySequence::SelectEndOfLine) ||
               key->matches(QKeySequence::SelectEndOfBlock)) {
        end(true);
    } else if (key->matches(QKeySequence::MoveToNextChar) ||
               key->matches(QKeySequence::MoveToPreviousChar)) {
        // Forward is true for the next-character key in left-to-right text and for the
        // previous-character key in right-to-left text. With a selection, the caret lands on the
        // selection's edge on that side instead of stepping: selection 2..5 with a forward move in
        // left-to-right text puts the caret at 5.
        const bool forward = key->matches(QKeySequence::MoveToNextChar) == leftToRight;
        if (hasSelectedText())
            moveCaret(forward ? std::max(m_caret, m_anchor) : std::min(m_caret, m_anchor), false);
        else
            cursorForward(false, forward ? 1 : -1);
    } else if (key->matches(QKeySequence::SelectNextChar) ||
               key->matches(QKeySequence::SelectPreviousChar)) {
        cursorForward(true, key->matches(QKeySequence::SelectNextChar) == leftToRight ? 1 : -1);
    } else if (key->matches(QKeySequence::MoveToNextWord) ||
               key->matches(QKeySequence::MoveToPreviousWord) ||
               key->matches(QKeySequence::SelectNextWord) ||
               key->matches(QKeySequence::SelectPreviousWord)) {
        // Word moves select only for the Select keys. Next or previous is turned into forward or
        // backward by the text's direction, as for characters.
        const bool mark = key->matches(QKeySequence::SelectNextWord) ||
                          key->matches(QKeySequence::SelectPreviousWord);
        const bool next = key->matches(QKeySequence::MoveToNextWord) ||
                          key->matches(QKeySequence::SelectNextWord);
        if (next == leftToRight)
            cursorWordForward(mark);
        else
            cursorWordBackward(mark);
    } else if (key->matches(QKeySequence::Delete)) {
        del();
    } else if (key->matches(QKeySequence::DeleteEndOfWord)) {
        // With nothing selected, the word next to the caret is first selected so that del removes
        // it. With a selection, only the selection goes.
        if (!hasSelectedText())
            cursorWordForward(true);
        del();
    } else if (key->matches(QKeySequence::DeleteStartOfWord)) {
        if (!hasSelectedText())
            cursorWordBackward(true);
        del();
    } else if (key->key() == Qt::Key_Backspace && !key->modifiers()) {
        removeBefore(Origin::User);
    } else if (isEditingKey(key)) {
        // The key's printable text replaces the selection, or is inserted at the caret when
        // nothing is selected.
        replaceSelection(key->text(), Origin::User);
    } else {
        return false;
    }
    return true;
}

void FieldEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // The replacement range is relative to the caret and clamped to the text. With caret 5,
        // start -2 and length 3 in 10 characters, characters 3..6 are selected and the commit
        // replaces them. A nonzero start with length 0 only moves the caret, so the commit is
        // inserted there.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from =
                std::clamp<qsizetype>(m_caret + event->replacementStart(), 0, m_text.size());
            const qsizetype to =
                std::clamp<qsizetype>(from + event->replacementLength(), from, m_text.size());
            m_caret = to;
            m_anchor = from;
        }
        replaceSelection(event->commitString(), Origin::User);
    }
    const QString preedit = event->preeditString();
    // The preedit caret defaults to the end of the preedit text; a Cursor attribute overrides it.
    // Format attributes whose value is not a valid character format are dropped.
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
    // The preedit is shown at the caret by the visible line; it is not added to the text until
    // committed.
    m_line.setPreedit(m_caret, preedit, preeditCaret, formats);
    scrollToCaret();
    update();
}

QVariant FieldEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are told of the text near the caret only: a million characters sent on
    // every key would cost more than the key.
    const qsizetype from = std::max<qsizetype>(0, m_caret - kSurroundingCharacters);
    const qsizetype to = std::min(m_text.size(), m_caret + kSurroundingCharacters);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImAnchorRectangle: {
        QRect rect = caretRect();
        // The caret's rectangle, moved so its left edge is at the anchor's x in the text area.
        rect.moveLeft(textArea().x() + qRound(m_line.xOf(m_anchor)));
        return rect;
    }
    case Qt::ImFont:
        return font();
    case Qt::ImSurroundingText:
        return m_text.mid(from, to - from);
    case Qt::ImCursorPosition:
        return int(m_caret - from);
    case Qt::ImAnchorPosition:
        // An anchor outside the window is reported at the window's nearer edge.
        return int(std::clamp(m_anchor, from, to) - from);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImTextBeforeCursor:
        return m_text.mid(from, m_caret - from);
    case Qt::ImTextAfterCursor:
        return m_text.mid(m_caret, to - m_caret);
    case Qt::ImReadOnly:
        return false;
    case Qt::ImHints:
        return int(inputMethodHints());
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void FieldEdit::mousePressEvent(QMouseEvent* event)
{
    const qsizetype position = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A press within the double-click interval and drag distance of the last double click
        // makes a triple click. The timer is invalidated either way, so a fourth click starts
        // over.
        const bool tripleClick =
            m_sinceDoubleClick.isValid() &&
            m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
            (event->position().toPoint() - m_doubleClickPoint).manhattanLength() <
                QApplication::startDragDistance();
        m_sinceDoubleClick.invalidate();
        if (tripleClick) {
            selectAll();
            return;
        }
        // Shift extends the selection from the anchor. m_selectingByMouse lets mouseMoveEvent
        // extend it while the button is held.
        moveCaret(position, event->modifiers() & Qt::ShiftModifier);
        m_selectingByMouse = true;
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        moveCaret(position, false);
        pasteFrom(QClipboard::Selection);
    } else {
        QWidget::mousePressEvent(event);
    }
}

void FieldEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Each move with the left button held extends the selection to the character under the
    // pointer.
    if (m_selectingByMouse && (event->buttons() & Qt::LeftButton))
        moveCaret(positionAt(event->position().toPoint()), true);
}

void FieldEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Ending a mouse selection offers it to other programs through the selection clipboard where
    // there is one.
    if (event->button() == Qt::LeftButton && m_selectingByMouse) {
        m_selectingByMouse = false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (hasSelectedText() && clipboard->supportsSelection())
            clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Records the time and point for triple-click detection. It clears m_selectingByMouse so that
    // moving after a double click does not shrink the word's selection to a caret drag.
    selectWordAt(positionAt(event->position().toPoint()));
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
    m_selectingByMouse = false;
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // The menu is a child of this widget and is deleted when it closes. popup returns at once, so
    // nothing here waits for a choice.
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
    // Paste is enabled only while the clipboard holds text; its data may be null.
    action->setEnabled(clipboard && clipboard->hasText());
    action =
        menu->addAction(QCoreApplication::translate("QLineEdit", "Delete"), this, &FieldEdit::del);
    action->setEnabled(selected);
    menu->addSeparator();
    action = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll), this,
                             &FieldEdit::selectAll);
    // Select All is disabled for an empty text or when everything is already selected.
    action->setEnabled(!m_text.isEmpty() && selectionLength() != m_text.size());
    return menu;
}
