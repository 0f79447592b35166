#include "fields/TComboBox.h"

#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/ShownText.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>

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
      m_popup(new DropDownList(*m_items, this))
{
    setFocusProxy(m_edit);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->installEventFilter(this);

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
    return m_shownCut ? m_wholeText : m_codec.encode(m_edit->text());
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
    setShownBytes(m_items->at(index));
}

void TComboBox::clear()
{
    setShownText(QString());
    m_items->clear();
}

void TComboBox::insertAtCaret(QByteArrayView text)
{
    const QString current = m_edit->text();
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
    setShownText(QString(current).replace(start, removed, inserted));
    m_edit->setCursorPosition(start + int(inserted.size()));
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
    const QString shown = m_codec.decode(m_codec.encode(typed));
    const QString current = m_edit->text();
    const int keyEnd = m_edit->hasSelectedText() ? m_edit->selectionStart() : int(current.size());
    const QString key = current.left(keyEnd) + shown;
    const QByteArray keyBytes = m_codec.encode(key);
    const qsizetype found = m_items->findFirstStartingWith(keyBytes);
    if (found < 0 || found > INT_MAX) {
        dropWholeText();
        m_edit->insert(shown);
        raiseChange(-1);
        return;
    }
    // Only the beginning of the entry is decoded: it may be a hundred megabytes long.
    const QByteArrayView entryBytes = m_items->at(found);
    const shownText::Prefix entry =
        shownText::decodePrefix(m_codec, entryBytes, shownText::kFieldCharacters);
    const QString rest = entry.text.mid(key.size());
    const qsizetype room = qMax<qsizetype>(0, shownText::kFieldCharacters - key.size());
    const QString completed = key + rest.left(room);
    setShownText(completed);
    if (!entry.whole || rest.size() > room) {
        // The typed characters followed by the rest of the entry, whole.
        const qsizetype matched =
            key.size() < entry.text.size()
                ? m_codec.encode(QStringView(entry.text).left(key.size())).size()
                : keyBytes.size();
        const QByteArrayView restBytes = entryBytes.sliced(qMin(matched, entryBytes.size()));
        m_wholeText = keyBytes; // built in one piece: the rest may be a hundred megabytes
        m_wholeText.reserve(keyBytes.size() + restBytes.size());
        m_wholeText.append(restBytes);
        m_shownCut = true;
    }
    m_edit->setSelection(int(completed.size()), int(key.size() - completed.size()));
    raiseChange(int(found), true);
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
    setShownBytes(m_items->at(index));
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
    dropWholeText();
    // Pasted text passes through the codec like typed text, and entries hold no line breaks.
    QString text = m_edit->text();
    text.remove(u'\r').remove(u'\n').remove(QChar(0));
    const QString writable = m_codec.decode(m_codec.encode(text));
    if (writable != m_edit->text()) {
        const int caret = m_edit->cursorPosition();
        setShownText(writable);
        m_edit->setCursorPosition(qMin(caret, int(writable.size())));
    }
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
    if (!shown.whole) {
        m_wholeText = bytes.toByteArray();
        m_shownCut = true;
    }
}

void TComboBox::dropWholeText()
{
    // From the first edit on, the field's text is what the text box shows.
    m_wholeText = QByteArray();
    m_shownCut = false;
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
