/*
 * A combo box built from a line edit, a drop button and a popup list over a ListModel of byte
 * entries, with all text passing through the shared TextCodec. eventFilter takes key presses and
 * finished input-method text from the edit and the popup and turns them into autocompleted typing,
 * steps through the entries, or opening and closing the list. Text set from code goes through
 * setShownText, which raises m_editingFromCode so the textEdited handler reacts only to edits the
 * line edit makes on its own. m_itemIndex holds the chosen entry or -1, and raiseChange updates it
 * and emits changed. m_caret keeps the caret and selection last seen while the edit had focus, and
 * insertAtCaret works from it.
 */
#include "platform/TComboBox.h"

#include "platform/ListModel.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <climits>

namespace {

// Rows of one fixed height, so a list of a million entries opens without measuring each one.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    void setHeight(int height) { m_height = height; }
    // The width comes from the default measurement; only the height is fixed.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

constexpr int kDropDownRows = 8;

// The text must be non-empty and free of control codes (below 32, or 127). Keys such as Enter or
// Backspace, whose text is a control code, therefore fall through to other handling.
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

} // namespace

TComboBox::TComboBox(const TextCodec& codec, QWidget* parent)
    : QWidget(parent), m_codec(codec), m_items(new ListModel(codec, this)),
      m_edit(new QLineEdit(this)), m_dropButton(new QToolButton(this)), m_popup(new QListView(this))
{
    // Focus given to the combo box goes to the line edit, whose events the filter installed below
    // sees first.
    setFocusProxy(m_edit);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->installEventFilter(this);
    m_edit->setFrame(true);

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
    // With the Qt::Popup flag the list opens as its own window, yet as a child it is destroyed
    // with the combo box.
    m_popup->setWindowFlags(Qt::Popup);
    m_popup->setModel(m_items);
    m_popup->setUniformItemSizes(true);
    // The delegate takes the current m_rowHeight. setListRowHeight later changes both, so
    // showPopup's sizing matches the drawn rows.
    m_popup->setItemDelegate(new FixedRowDelegate(m_rowHeight, m_popup));
    m_popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_popup->installEventFilter(this);
    // The list is hidden before choosing, so chooseByUser finds it closed and gives the focus back
    // to the edit.
    connect(m_popup, &QListView::clicked, this, [this](const QModelIndex& index) {
        hidePopup();
        chooseByUser(index.row());
    });

    // Only edits the line edit makes itself, such as Delete, paste or cut, reach editedByUser.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (!m_editingFromCode)
            editedByUser();
    });
    // The caret is remembered only while the edit has focus, so changes made without focus don't
    // overwrite what insertAtCaret relies on.
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, [this] {
        if (m_edit->hasFocus())
            rememberCaret();
    });
    connect(m_edit, &QLineEdit::selectionChanged, this, [this] {
        if (m_edit->hasFocus())
            rememberCaret();
    });

    // The list changes only from code; the chosen entry follows it as a list box's selection
    // would: lost when its entry goes, shifted when an entry before it goes.
    connect(m_items, &QAbstractItemModel::modelReset, this, [this] { m_itemIndex = -1; });
    // For example, with entry 7 chosen and rows 2 to 4 removed, 7 is past the last removed row, so
    // it becomes 7 - 3 = 4.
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
    return m_codec.encode(m_edit->text());
}

// Text set from code chooses no entry, even when it equals one.
void TComboBox::setText(QByteArrayView text)
{
    setShownText(m_codec.decode(text));
    m_itemIndex = -1;
}

// Unlike a choice by the user, this emits no changed signal.
void TComboBox::setItemIndex(int index)
{
    if (index < 0 || index >= m_items->size()) {
        m_itemIndex = -1;
        setShownText(QString());
        return;
    }
    m_itemIndex = index;
    setShownText(m_codec.decode(m_items->at(index)));
}

// The text is emptied first. The list's reset then drops m_itemIndex through the modelReset
// connection.
void TComboBox::clear()
{
    setShownText(QString());
    m_items->clear();
}

// Uses the remembered caret, since the focus may have moved away by now. A remembered selection is
// replaced. For example, with text "abcdef" and a selection at 2 of length 3, inserting "X" gives
// "abXf" with the caret at 3. A selection start at or past the current end is ignored, and the
// clamped position is used instead.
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
    // The cast relies on the constructor installing a FixedRowDelegate as the popup's delegate.
    static_cast<FixedRowDelegate*>(m_popup->itemDelegate())->setHeight(pixels);
}

void TComboBox::setHint(const QString& hint)
{
    // Both the widget and its edit carry the hint, so it shows over either one, for 2500 ms.
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_edit)}) {
        part->setToolTip(hint);
        part->setToolTipDuration(2500);
    }
}

void TComboBox::showPopup()
{
    // The list is between 1 and kDropDownRows rows tall, plus its frame. An empty list still opens
    // one row high, and 20 entries open 8 rows that scroll.
    const int rows = qBound(1, m_items->rowCount(), kDropDownRows);
    const int frame = 2 * m_popup->frameWidth();
    m_popup->resize(width(), rows * m_rowHeight + frame);
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // If the list would run past the screen's usable area, it opens above the widget instead,
        // with its bottom at the widget's top.
        if (below.y() + m_popup->height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(below);
    if (m_itemIndex >= 0 && m_itemIndex < m_items->rowCount()) {
        const QModelIndex current = m_items->index(m_itemIndex);
        m_popup->setCurrentIndex(current);
        m_popup->scrollTo(current, QAbstractItemView::PositionAtCenter);
    } else {
        // No highlight left over from an earlier opening: Enter would choose an entry the
        // user cannot see.
        m_popup->setCurrentIndex(QModelIndex());
        m_popup->clearSelection();
        m_popup->scrollToTop();
    }
    m_popup->show();
    // The popup takes the keyboard, so its keys reach handlePopupKey through this object's filter.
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
            // Returning true swallows the event, so the line edit never sees it.
            return handleKey(static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            // Before the line edit handles it: it drops its selection on losing the focus.
            rememberCaret();
            break;
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            // Only finished, printable input-method text goes through autocompletion. Text still
            // being composed is left to the line edit.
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
    // The keypad flag is dropped so keypad keys act like the main ones.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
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
        // With no entry chosen, the step lands on the first entry; see step.
        step(m_itemIndex, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        // Not handled here, so they go on to the line edit's own handling.
        return false;
    default:
        break;
    }
    // Keys held with Ctrl or Meta are shortcuts, not typing.
    if ((modifiers & (Qt::ControlModifier | Qt::MetaModifier)) == 0 && isTypedText(key->text())) {
        typeText(key->text());
        return true;
    }
    return false; // caret movement, Delete, clipboard: the line edit does it, textEdited follows
}

bool TComboBox::handlePopupKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        hidePopup();
        // Enter with nothing highlighted only closes the list.
        if (m_popup->currentIndex().isValid())
            chooseByUser(m_popup->currentIndex().row());
        return true;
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
        const QModelIndex current = m_popup->currentIndex();
        step(current.isValid() ? current.row() : m_itemIndex, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    default:
        break;
    }
    // Backspace has a control code as its text, so it is named here to pass on as well.
    if (isTypedText(key->text()) || key->key() == Qt::Key_Backspace) {
        // Typing goes on in the text box.
        hidePopup();
        return handleKey(key);
    }
    return false;
}

// The search key is the text before the selection plus the typed text, since a selection is the
// completion offered earlier and gets replaced. For example, with the entry "apple" and text "a"
// with "pple" selected, typing "p" makes the key "ap". That finds "apple", so the box shows
// "apple" with "ple" selected. With no match, the text is inserted as the line edit would insert
// it, and the choice is cleared.
void TComboBox::typeText(const QString& typed)
{
    // What the codec can write; a character it cannot becomes "?" at once.
    const QString shown = m_codec.decode(m_codec.encode(typed));
    const QString current = m_edit->text();
    const int keyEnd = m_edit->hasSelectedText() ? m_edit->selectionStart() : int(current.size());
    const QString key = current.left(keyEnd) + shown;
    const QByteArray keyBytes = m_codec.encode(key);
    const qsizetype found = m_items->findFirstStartingWith(keyBytes);
    // An entry past INT_MAX cannot be addressed by the int index, so it counts as no match.
    if (found < 0 || found > INT_MAX) {
        m_editingFromCode = true;
        m_edit->insert(shown);
        m_editingFromCode = false;
        raiseChange(-1);
        return;
    }
    const QString entry = m_codec.decode(m_items->at(found));
    const QString completed = key + entry.mid(key.size());
    setShownText(completed);
    // The selection runs from the end back to the key, so only the completed tail is selected and
    // the next keystroke replaces it.
    m_edit->setSelection(int(completed.size()), int(key.size() - completed.size()));
    raiseChange(int(found), true);
}

void TComboBox::backspace()
{
    // The flag keeps editedByUser from also handling this edit; raiseChange reports it once.
    m_editingFromCode = true;
    m_edit->backspace();
    m_editingFromCode = false;
    raiseChange(-1);
}

// With no entry chosen, any step lands on entry 0. Otherwise the target is clamped to the list.
// For example, with 5 entries, stepping down from 4 gives 4 again, which is already chosen, so
// nothing happens.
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
    setShownText(m_codec.decode(m_items->at(index)));
    // The whole text is selected so the next typed key replaces it.
    m_edit->selectAll();
    if (m_popup->isVisible()) {
        // The open list keeps the keyboard and highlights what is chosen.
        m_popup->setCurrentIndex(m_items->index(index));
        m_popup->scrollTo(m_items->index(index));
    } else {
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    raiseChange(index);
}

void TComboBox::editedByUser()
{
    // Pasted text passes through the codec like typed text, and entries hold no line breaks.
    QString text = m_edit->text();
    text.remove(u'\r').remove(u'\n').remove(QChar(0));
    // The codec round trip turns characters it cannot write into what it writes instead. The text
    // is reset only when something changed, with the caret kept within the new length.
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
    // The length is counted in UTF-16 units, the same units as the positions.
    m_caret.selectionLength = int(m_edit->selectedText().size());
}

void TComboBox::setShownText(const QString& text)
{
    m_editingFromCode = true;
    m_edit->setText(text);
    m_editingFromCode = false;
}

void TComboBox::raiseChange(int newIndex, bool onlyIfDifferent)
{
    // With onlyIfDifferent and an unchanged index, nothing is emitted. Every other call emits
    // changed, even from -1 to -1.
    const bool same = newIndex == m_itemIndex;
    m_itemIndex = newIndex;
    if (!(onlyIfDifferent && same))
        emit changed();
}

void TComboBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The drop button is square up to 20 pixels wide and sits at the right edge; the edit fills
    // the rest.
    const int buttonWidth = qMin(height(), 20);
    m_edit->setGeometry(0, 0, width() - buttonWidth, height());
    m_dropButton->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}
