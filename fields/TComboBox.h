// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fields/CompletionSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QWidget>

class DropDownList;
class FieldEdit;
class ListModel;
class QToolButton;
class QWheelEvent;
class TextCodec;

// An editable drop-down field: a one-line text box, a drop button and a popup list over the
// field's own list of byte-string entries.
//
// The field raises `changed` only for the user's own edits and choices (choosing an entry,
// typing with first-match completion, Backspace, any other edit) and for `insertAtCaret`; text
// or list changes made by code (`setText`, `setItemIndex`, the list's own functions) raise none.
// It is built from parts rather than on QComboBox, which selects, clears and overwrites on its
// own whenever its list changes.
//
// The text box shows at most the first shownText::kFieldCharacters characters of a longer text;
// until the user edits it, `text()` still gives the whole bytes that were set or chosen. A chosen
// or completed entry is not copied for that: the field keeps its place in the list.
class TComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TComboBox(const TextCodec& codec, QWidget* parent = nullptr);

    ListModel& items() const { return *m_items; }

    // The text shown in the field, whole even where the text box shows only its beginning.
    QByteArray text() const;
    // The first `maxBytes` bytes of `text()` at most, without the cost of a long text.
    QByteArray textHead(qsizetype maxBytes) const;
    // Sets the shown text from code; the field then has no chosen entry, unless it is asked to
    // keep the one it has (the text then no longer need be that entry's).
    enum class Choice { Clear, Keep };
    void setText(QByteArrayView text, Choice choice = Choice::Clear);
    // The chosen entry's position, -1 when none is chosen.
    int itemIndex() const { return m_itemIndex; }
    // Chooses an entry from code: the text becomes the entry, or empty for -1.
    void setItemIndex(int index);
    // Empties the text and the list, from code.
    void clear();
    // Inserts `text` at the caret as typing would, replacing the selected part; when the field
    // does not have the focus, at the caret and selection it had when it lost the focus.
    void insertAtCaret(QByteArrayView text);

    void setListRowHeight(int pixels);
    void setHint(const QString& hint);

    FieldEdit* lineEdit() const { return m_edit; }
    DropDownList* popupList() const { return m_popup; }
    QToolButton* dropButton() const { return m_dropButton; }
    void showPopup();
    void hidePopup();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Caret {
        int position = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    bool handleKey(QKeyEvent* key);
    bool handlePopupKey(QKeyEvent* key);
    // Moves the open list's highlight to `row` and chooses that entry.
    void moveInPopup(int row);
    void typeText(const QString& typed);
    // Completion chose the entry already shown from the caret on: the typed characters take the
    // place of the entry's own, which they match, and nothing else is copied.
    bool typeOverSameEntry(qsizetype keyEnd, const QString& typed, qsizetype found);
    void showCompletion(qsizetype keyEnd, const QString& typed, qsizetype found);
    // What the user may put into the field: up to the first line break, as the codec writes it.
    QString entryText(const QString& text) const;
    void wheel(QWheelEvent* event);
    void backspace();
    // Chooses the entry `delta` away from the one at `from` (the first when `from` is -1).
    void step(int from, int delta);
    void chooseByUser(int index);
    void editedByUser();
    void rememberCaret();
    void setShownText(const QString& text);
    // Shows `bytes` as set from code or chosen: a text too long to show whole is kept whole.
    void setShownBytes(QByteArrayView bytes);
    // Shows entry `index` as chosen.
    void showEntry(qsizetype index);
    void dropWholeText();
    // The list is about to lose entries: a shown entry's rest is copied out of it.
    void listLosesEntries();
    void raiseChange(int newIndex, bool onlyIfDifferent = false);

    const TextCodec& m_codec;
    ListModel* m_items;
    FieldEdit* m_edit;
    QToolButton* m_dropButton;
    DropDownList* m_popup;
    CompletionSearch m_search;
    int m_itemIndex = -1;
    int m_rowHeight = 16;
    Caret m_caret;
    // Where the shown text is an entry's, until the user edits it: from character `from` on it
    // is entry `index` from byte `fromByte` on (what comes before was typed). When the text box
    // shows only the beginning (`cut`), the text goes on with the rest of that entry, or with
    // `ownedRest` once the entry may be gone or when the text was set from code.
    struct ShownEntry {
        qsizetype index = -1;
        qsizetype from = 0;
        qsizetype fromByte = 0;
        bool cut = false;
        QByteArray ownedRest;
    };
    ShownEntry m_shown;
    int m_wheelSteps = 0; // eighths of a degree turned and not yet a step
};
