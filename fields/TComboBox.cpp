// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/TComboBox.h"

#include "fields/CompletionSearch.h"
#include "fields/DropDownList.h"
#include "fields/FieldAccessible.h"
#include "fields/FieldEdit.h"
#include "fields/ShownText.h"
#include "fields/line/CaretStops.h"
#include "io/FirstLine.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QWheelEvent>

#include <climits>

namespace {

constexpr int kDropDownRows = 8;

bool isTypedText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

enum class KeyText { Typed, NotText, AccessKey };

// What a key with printable text is: typed text when no modifier but Shift is held, or for
// AltGr (Ctrl+Alt, or the group switch); Alt alone makes an access key, Ctrl or Meta a command.
KeyText keyText(const QKeyEvent& key)
{
    if (!isTypedText(key.text()))
        return KeyText::NotText;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool altGr = (modifiers & Qt::GroupSwitchModifier) ||
                       (modifiers & (Qt::ControlModifier | Qt::AltModifier)) ==
                           (Qt::ControlModifier | Qt::AltModifier);
    if (altGr)
        return KeyText::Typed;
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return KeyText::NotText;
    return modifiers & Qt::AltModifier ? KeyText::AccessKey : KeyText::Typed;
}

} // namespace

TComboBox::TComboBox(const TextCodec& codec, QWidget* parent)
    : QWidget(parent), m_codec(codec), m_items(new ListModel(codec, this)),
      m_edit(new FieldEdit(this)), m_dropButton(new QToolButton(this)),
      m_popup(new DropDownList(*m_items, this)), m_search(*m_items)
{
    fieldAccessible::install();
    setFocusProxy(m_edit);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->installEventFilter(this);
    m_edit->setInsertFilter([this](const QString& text) { return entryText(text); });

    m_dropButton->setObjectName(QStringLiteral("dropButton"));
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    connect(m_dropButton, &QToolButton::clicked, this, [this] {
        if (m_popup->isVisible())
            hidePopup();
        else
            showPopup();
    });

    m_popup->setObjectName(QStringLiteral("popupList"));
    m_popup->setRowHeight(m_rowHeight);
    m_popup->setCloseOnlyArea(m_dropButton);
    m_popup->installEventFilter(this);
    connect(m_popup, &DropDownList::rowClicked, this, [this](int row) {
        hidePopup();
        chooseByUser(row);
    });

    connect(m_edit, &FieldEdit::textEdited, this, &TComboBox::editedByUser);
    connect(m_edit, &FieldEdit::cursorPositionChanged, this, [this] {
        if (m_edit->hasFocus())
            rememberCaret();
    });
    connect(m_edit, &FieldEdit::selectionChanged, this, [this] {
        if (m_edit->hasFocus())
            rememberCaret();
    });

    // The list changes only from code; the chosen entry follows it as a list box's selection
    // would: lost when its entry goes, shifted when an entry before it goes.
    connect(m_items, &QAbstractItemModel::modelAboutToBeReset, this, &TComboBox::listLosesEntries);
    connect(m_items, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TComboBox::listLosesEntries);
    connect(m_items, &QAbstractItemModel::modelReset, this, [this] { m_itemIndex = -1; });
    connect(m_items, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (m_itemIndex >= first && m_itemIndex <= last)
                    m_itemIndex = -1;
                else if (m_itemIndex > last)
                    m_itemIndex -= last - first + 1;
            });
}

QByteArray TComboBox::text() const
{
    if (!m_shown.cut)
        return m_codec.encode(m_edit->text());
    const QByteArrayView rest = m_shown.index >= 0
                                    ? m_items->at(m_shown.index).sliced(m_shown.fromByte)
                                    : m_shown.ownedRest;
    QByteArray whole = m_codec.encode(QStringView(m_edit->text()).first(m_shown.from));
    whole.reserve(whole.size() + rest.size()); // built in one piece: the rest may be huge
    whole.append(rest);
    return whole;
}

QByteArray TComboBox::textHead(qsizetype maxBytes) const
{
    // No character is written in less than one byte, so this many characters are enough; what
    // is shown begins the whole text.
    const QString& shown = m_edit->text();
    QByteArray head = m_codec.encode(QStringView(shown).first(qMin(shown.size(), maxBytes)));
    head.truncate(maxBytes);
    return head;
}

void TComboBox::setText(QByteArrayView text, Choice choice)
{
    setShownBytes(text);
    if (choice == Choice::Clear)
        m_itemIndex = -1;
}

void TComboBox::setItemIndex(int index)
{
    if (index < 0 || index >= m_items->size()) {
        m_itemIndex = -1;
        setShownText(QString());
        return;
    }
    m_itemIndex = index;
    showEntry(index);
}

void TComboBox::clear()
{
    setShownText(QString());
    m_items->clear();
}

void TComboBox::insertAtCaret(QByteArrayView text)
{
    const QString& current = m_edit->text();
    const int length = int(current.size());
    Caret caret = m_caret;
    caret.position = qBound(0, caret.position, length);
    int start = caret.position;
    int removed = 0;
    if (caret.selectionStart >= 0 && caret.selectionStart < length) {
        start = caret.selectionStart;
        removed = qMin(caret.selectionLength, length - start);
    }
    const QString inserted = m_codec.decode(text);
    dropWholeText();
    m_edit->setSelection(start, removed);
    m_edit->insert(inserted);
    rememberCaret();
    raiseChange(-1);
}

void TComboBox::setListRowHeight(int pixels)
{
    m_rowHeight = pixels;
    m_popup->setRowHeight(pixels);
}

void TComboBox::setHint(const QString& hint)
{
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_edit)}) {
        part->setToolTip(hint);
        part->setToolTipDuration(2500);
        // A screen reader announces the field by its hint, whichever part has the focus.
        part->setAccessibleName(hint);
    }
    m_dropButton->setAccessibleName(hint + QStringLiteral(" list"));
}

void TComboBox::showPopup()
{
    // The list is a window of its own: it takes the field's look as it is now, the "http://"
    // style included.
    m_popup->setFont(m_edit->font());
    m_popup->setPalette(m_edit->palette());
    const int rows = qBound(1, m_items->rowCount(), kDropDownRows);
    const int frame = 2 * m_popup->frameWidth();
    m_popup->resize(width(), rows * m_rowHeight + frame);
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.y() + m_popup->height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(below);
    if (m_itemIndex >= 0 && m_itemIndex < m_items->rowCount()) {
        m_popup->setCurrentRow(m_itemIndex);
        m_popup->scrollToRow(m_itemIndex, true);
    } else {
        // No highlight left over from an earlier opening: Enter would choose an entry the
        // user cannot see.
        m_popup->setCurrentRow(-1);
        m_popup->scrollToTop();
    }
    m_popup->show();
    m_popup->setFocus(Qt::PopupFocusReason);
}

void TComboBox::hidePopup()
{
    m_popup->hide();
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return handleKey(static_cast<QKeyEvent*>(event));
        case QEvent::Wheel:
            wheel(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::FocusOut:
            // Before the line edit handles it: it drops its selection on losing the focus.
            rememberCaret();
            break;
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (input->preeditString().isEmpty() && isTypedText(input->commitString())) {
                typeText(input->commitString());
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == m_popup && event->type() == QEvent::KeyPress) {
        return handlePopupKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool TComboBox::handleKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    switch (key->key()) {
    case Qt::Key_Backspace:
        // With Ctrl (the word before the caret) or another command key it is the text box's.
        if (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            return false;
        backspace();
        return true;
    case Qt::Key_F4:
        showPopup();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (modifiers & Qt::AltModifier) {
            showPopup();
            return true;
        }
        step(m_itemIndex, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    switch (keyText(*key)) {
    case KeyText::Typed:
        typeText(key->text());
        return true;
    case KeyText::AccessKey:
        // Alt with a key that no menu took: never text (the line edit would type it).
        return true;
    case KeyText::NotText:
        break;
    }
    return false; // caret movement, Delete, clipboard: the text box does it, textEdited follows
}

bool TComboBox::handlePopupKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int row = m_popup->currentRow();
        hidePopup();
        if (row >= 0)
            chooseByUser(row);
        return true;
    }
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Tab:
        hidePopup();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (key->modifiers() & Qt::AltModifier) {
            hidePopup();
            return true;
        }
        // The arrow keys choose in the open list too, from the entry it highlights.
        const int from = m_popup->currentRow() >= 0 ? m_popup->currentRow() : m_itemIndex;
        moveInPopup(from < 0 ? 0 : from + (key->key() == Qt::Key_Down ? 1 : -1));
        return true;
    }
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // As the arrow keys, a page of rows at a time.
        const int page = qMax(1, m_popup->visibleRows() - 1);
        const int from = m_popup->currentRow() >= 0 ? m_popup->currentRow() : m_itemIndex;
        moveInPopup(from < 0 ? 0 : from + (key->key() == Qt::Key_PageDown ? page : -page));
        return true;
    }
    case Qt::Key_Home:
        moveInPopup(0);
        return true;
    case Qt::Key_End:
        moveInPopup(m_items->rowCount() - 1);
        return true;
    default:
        break;
    }
    if (key->key() == Qt::Key_Backspace || keyText(*key) == KeyText::Typed) {
        // Typing goes on in the text box.
        hidePopup();
        return handleKey(key);
    }
    return true; // the list has the keyboard: nothing else reaches the window behind it
}

void TComboBox::moveInPopup(int row)
{
    const int count = m_items->rowCount();
    if (count == 0)
        return;
    const int target = qBound(0, row, count - 1);
    if (target != m_itemIndex) {
        chooseByUser(target);
        return;
    }
    m_popup->setCurrentRow(target);
    m_popup->scrollToRow(target);
}

void TComboBox::typeText(const QString& typed)
{
    // What the codec can write; a character it cannot becomes "?" at once.
    const QString shown = m_codec.writable(typed);
    // The key is the text up to the selection and the typed characters; it is not copied, as
    // the text may be a pasted hundred megabytes.
    const QString& current = m_edit->text();
    const qsizetype keyEnd = m_edit->hasSelectedText() ? m_edit->selectionStart() : current.size();
    const qsizetype found = m_search.findFirst(QStringView(current).first(keyEnd), shown);
    if (found < 0 || found > INT_MAX) {
        dropWholeText();
        m_edit->insert(shown);
        raiseChange(-1);
        return;
    }
    if (!typeOverSameEntry(keyEnd, shown, found))
        showCompletion(keyEnd, shown, found);
    raiseChange(int(found), true);
}

bool TComboBox::typeOverSameEntry(qsizetype keyEnd, const QString& typed, qsizetype found)
{
    const QString& current = m_edit->text();
    const qsizetype keySize = keyEnd + typed.size();
    if (found != m_itemIndex || found != m_shown.index || keyEnd < m_shown.from ||
        keySize > current.size())
        return false;
    // The entry's characters from the old start of its part up to the new one move into the
    // typed part.
    m_shown.fromByte +=
        m_codec.encode(QStringView(current).sliced(m_shown.from, keySize - m_shown.from)).size();
    m_shown.from = keySize;
    m_edit->setSelection(int(keyEnd), int(typed.size()));
    m_edit->insert(typed);
    const qsizetype selected = caretStops::graphemeStart(current, keySize);
    m_edit->setSelection(int(current.size()), int(selected - current.size()));
    return true;
}

void TComboBox::showCompletion(qsizetype keyEnd, const QString& typed, qsizetype found)
{
    // Only the beginning of the entry is decoded: it may be a hundred megabytes long.
    const QByteArrayView entryBytes = m_items->at(found);
    const shownText::Prefix entry =
        shownText::decodePrefix(m_codec, entryBytes, shownText::kFieldCharacters);
    const QString& current = m_edit->text();
    const qsizetype keySize = keyEnd + typed.size();
    const qsizetype room = qMax<qsizetype>(0, shownText::kFieldCharacters - keySize);
    const QStringView rest = QStringView(entry.text).sliced(qMin(keySize, entry.text.size()));
    QString completed = current.left(keyEnd) + typed;
    completed += rest.first(qMin(room, rest.size()));
    // The bytes of the entry's characters that the typed ones stand for.
    const qsizetype matched = keySize <= entry.text.size()
                                  ? m_codec.encode(QStringView(entry.text).first(keySize)).size()
                                  : m_codec.encode(QStringView(completed).first(keySize)).size();
    const bool cut = !entry.whole || rest.size() > room;
    setShownText(completed);
    m_shown.index = found;
    m_shown.from = keySize;
    m_shown.fromByte = qMin(matched, entryBytes.size());
    m_shown.cut = cut;
    // The completed rest is selected from the first whole character on.
    const qsizetype selected = caretStops::graphemeStart(completed, keySize);
    m_edit->setSelection(int(completed.size()), int(selected - completed.size()));
}

QString TComboBox::entryText(const QString& text) const
{
    const QStringView line = firstLine(text);
    return m_codec.writable(line.size() == text.size() ? text : line.toString());
}

void TComboBox::wheel(QWheelEvent* event)
{
    // Over a field with the keyboard focus the wheel steps through the list as Up and Down do,
    // a step per notch; elsewhere it does nothing.
    event->accept();
    if (!m_edit->hasFocus()) {
        m_wheelSteps = 0;
        return;
    }
    constexpr int kNotch = 120;
    m_wheelSteps += event->angleDelta().y();
    while (qAbs(m_wheelSteps) >= kNotch) {
        const int delta = m_wheelSteps > 0 ? -1 : 1;
        m_wheelSteps += delta * kNotch;
        step(m_itemIndex, delta);
    }
}

void TComboBox::backspace()
{
    dropWholeText();
    m_edit->backspace();
    raiseChange(-1);
}

void TComboBox::step(int from, int delta)
{
    const int count = int(qMin<qsizetype>(m_items->size(), INT_MAX));
    if (count == 0)
        return;
    const int target = from < 0 ? 0 : qBound(0, from + delta, count - 1);
    if (target != m_itemIndex)
        chooseByUser(target);
}

void TComboBox::chooseByUser(int index)
{
    showEntry(index);
    m_edit->selectAll();
    if (m_popup->isVisible()) {
        // The open list keeps the keyboard and highlights what is chosen.
        m_popup->setCurrentRow(index);
        m_popup->scrollToRow(index);
    } else {
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    raiseChange(index);
}

void TComboBox::editedByUser()
{
    // What the user put in passed entryText() on its way in.
    dropWholeText();
    raiseChange(-1);
}

void TComboBox::rememberCaret()
{
    m_caret.position = m_edit->cursorPosition();
    m_caret.selectionStart = m_edit->selectionStart();
    m_caret.selectionLength = m_edit->selectionLength();
}

void TComboBox::setShownText(const QString& text)
{
    dropWholeText();
    m_edit->setText(text);
}

void TComboBox::setShownBytes(QByteArrayView bytes)
{
    const shownText::Prefix shown =
        shownText::decodePrefix(m_codec, bytes, shownText::kFieldCharacters);
    setShownText(shown.text);
    m_shown.cut = !shown.whole;
    if (m_shown.cut)
        m_shown.ownedRest = bytes.toByteArray();
}

void TComboBox::showEntry(qsizetype index)
{
    // The entry stays where it is in the list; nothing of it is copied.
    if (m_shown.index == index && m_shown.from == 0) {
        // Shown already and not edited since: only the caret goes to the end, as after setText.
        m_edit->end(false);
        return;
    }
    const shownText::Prefix shown =
        shownText::decodePrefix(m_codec, m_items->at(index), shownText::kFieldCharacters);
    setShownText(shown.text);
    m_shown.index = index;
    m_shown.cut = !shown.whole;
}

void TComboBox::dropWholeText()
{
    // From the first edit on, the field's text is what the text box shows.
    m_shown = ShownEntry();
}

void TComboBox::listLosesEntries()
{
    m_search.forget();
    if (m_shown.index < 0)
        return;
    if (m_shown.cut)
        m_shown.ownedRest = m_items->at(m_shown.index).sliced(m_shown.fromByte).toByteArray();
    m_shown.index = -1;
}

void TComboBox::raiseChange(int newIndex, bool onlyIfDifferent)
{
    const bool same = newIndex == m_itemIndex;
    m_itemIndex = newIndex;
    if (!(onlyIfDifferent && same))
        emit changed();
}

void TComboBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = qMin(height(), 20);
    m_edit->setGeometry(0, 0, width() - buttonWidth, height());
    m_dropButton->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}
