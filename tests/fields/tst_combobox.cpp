// SPDX-License-Identifier: GPL-3.0-or-later
// The fields' drop-down box on its own, shown for real and driven by keys, the mouse wheel and
// the clipboard: what reaches its text, its chosen entry and its change event.
#include "fields/FieldEdit.h"
#include "fields/ShownText.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "support/TestWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// One UTF-8 codec at namespace scope, shared by every Window's field. It is the reason
// `field->text()` is compared with `toUtf8()` of the shown text.
const TextCodec kUtf8(TextCodec::Kind::Utf8);

// The field above a line edit, for the focus to go elsewhere.
struct Window {
    QWidget widget;
    // Both widgets are added to the layout on `widget`, so `widget` ends up parenting them and
    // they are destroyed along with it.
    TComboBox* field = new TComboBox(kUtf8);
    QLineEdit* other = new QLineEdit;

    explicit Window(const QByteArrayList& entries = {})
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(field);
        layout->addWidget(other);
        widget.resize(320, 80);
        // Entries are only appended, so nothing is chosen at first. The wheel test's first notch
        // down lands on entry 0, which shows this.
        for (const QByteArray& entry : entries)
            field->items().append(entry);
    }
    // Returns false when the window never becomes active or the focus does not reach the line
    // edit. Keys and the wheel both depend on that focus, so every test checks it with QVERIFY.
    bool show()
    {
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget))
            return false;
        field->lineEdit()->setFocus(Qt::OtherFocusReason);
        return field->lineEdit()->hasFocus();
    }
    FieldEdit& edit() const { return *field->lineEdit(); }
};

// Typed as a keyboard gives it: a key press carrying the text, whatever it is.
void typeText(QWidget* target, const QString& text)
{
    // Key_unknown leaves only the text to act on. The whole string, such as an emoji and its skin
    // tone, arrives in one event instead of one per character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

void turnWheel(QWidget* target, int degreesInEighths)
{
    const QPointF at = target->rect().center();
    // The angle delta is in eighths of a degree, so 120 is one usual notch. Negative y turns the
    // wheel towards the user. The pixel delta is left empty.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, degreesInEighths),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

bool isGraphemeBoundary(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

class TestComboBox : public QObject {
    Q_OBJECT
private slots:
    // Each test function gets a fresh TestWorkspace, and cleanup destroys it before the next one
    // starts.
    void init() { m_workspace = std::make_unique<TestWorkspace>(); }
    void cleanup() { m_workspace.reset(); }

    void pastedLineBreakEndsTheText_data();
    void pastedLineBreakEndsTheText();
    void ctrlBackspaceDeletesTheWordBefore();
    void completionSelectsFromAWholeCharacter_data();
    void completionSelectsFromAWholeCharacter();
    void wheelStepsThroughTheListWhenFocused();
    void longEntryStaysWholeWhileTheListChanges();
    void longCompletionTypedOnStaysWhole();
    void longPasteIsKeptWhole();

private:
    std::unique_ptr<TestWorkspace> m_workspace;
};

void TestComboBox::pastedLineBreakEndsTheText_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // The caret sits between the brackets, so the pasted part shows up inside them. Everything
    // from the first break onwards is dropped.
    QTest::newRow("LF") << u"line1\nline2\nline3"_qs << u"[line1]"_qs;
    QTest::newRow("CR LF") << u"line1\r\nline2"_qs << u"[line1]"_qs;
    QTest::newRow("CR") << u"line1\rline2"_qs << u"[line1]"_qs;
    QTest::newRow("NUL") << u"line1\u0000line2"_qs << u"[line1]"_qs;
    // A break at the very start leaves nothing to insert, so the text stays "[]" and no change is
    // signalled.
    QTest::newRow("a break first") << u"\nline2"_qs << u"[]"_qs;
    QTest::newRow("no break") << u"one line"_qs << u"[one line]"_qs;
}

void TestComboBox::pastedLineBreakEndsTheText()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    Window window;
    QVERIFY(window.show());
    window.field->setText("[]");
    window.edit().setCursorPosition(1);
    QGuiApplication::clipboard()->setText(clipboard);
    QSignalSpy changes(window.field, &TComboBox::changed);
    QTest::keyClick(&window.edit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.edit().text(), expected);
    QCOMPARE(window.field->text(), expected.toUtf8());
    // A paste that changes the text signals once. One that inserts nothing signals nothing.
    QCOMPARE(changes.count(), expected == u"[]"_qs ? 0 : 1);

    // The paste is one step: one undo takes it back whole.
    QTest::keyClick(&window.edit(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.edit().text(), u"[]"_qs);
}

void TestComboBox::ctrlBackspaceDeletesTheWordBefore()
{
    Window window({"one two"});
    QVERIFY(window.show());
    // Choosing entry 0 puts "one two" in the box. `end(false)` then moves the caret to the end
    // without selecting.
    window.field->setItemIndex(0);
    window.edit().end(false);
    QSignalSpy changes(window.field, &TComboBox::changed);
    QTest::keyClick(&window.edit(), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(window.edit().text(), u"one "_qs);
    // Once the text is edited it no longer matches a chosen entry, so the index drops to -1.
    QCOMPARE(window.field->itemIndex(), -1);
    QCOMPARE(changes.count(), 1);
    // Plain Backspace takes one character, and with Shift too.
    QTest::keyClick(&window.edit(), Qt::Key_Backspace, Qt::ShiftModifier);
    QCOMPARE(window.edit().text(), u"one"_qs);
    QCOMPARE(changes.count(), 2);
}

void TestComboBox::completionSelectsFromAWholeCharacter_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selectedFrom");
    // The accent U+0301 is its own UTF-16 unit, so the completed part starts at 2. The thumbs-up
    // and its skin tone are two surrogate pairs each, so that row starts at 4.
    QTest::newRow("accent after its letter") << u"e\u0301clair"_qs << u"e"_qs << 2;
    QTest::newRow("emoji with a skin tone")
        << u"\U0001F44D\U0001F3FDok"_qs << u"\U0001F44D"_qs << 4;
    QTest::newRow("plain letters") << u"eclair"_qs << u"e"_qs << 1;
}

void TestComboBox::completionSelectsFromAWholeCharacter()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(int, selectedFrom);
    Window window({entry.toUtf8()});
    QVERIFY(window.show());
    // Typing a prefix chooses the matching entry, fills in its text and selects the completed
    // rest.
    typeText(&window.edit(), typed);
    QCOMPARE(window.field->itemIndex(), 0);
    QCOMPARE(window.edit().text(), entry);
    QCOMPARE(window.edit().selectionStart(), selectedFrom);
    QCOMPARE(window.edit().cursorPosition(), selectedFrom);

    // Left and a letter go in between whole characters.
    QTest::keyClick(&window.edit(), Qt::Key_Left);
    QVERIFY(isGraphemeBoundary(entry, window.edit().cursorPosition()));
    QTest::keyClick(&window.edit(), Qt::Key_X);
    const QString text = window.edit().text();
    // x is where the X went in. Boundaries on both sides of it show the X did not land inside a
    // cluster.
    const int x = window.edit().cursorPosition() - 1;
    QVERIFY(isGraphemeBoundary(text, x));
    QVERIFY(isGraphemeBoundary(text, x + 1));
}

void TestComboBox::wheelStepsThroughTheListWhenFocused()
{
    Window window({"first", "second", "third"});
    QVERIFY(window.show());
    QSignalSpy changes(window.field, &TComboBox::changed);
    turnWheel(&window.edit(), -120); // a notch towards the user: down
    QCOMPARE(window.field->itemIndex(), 0);
    turnWheel(&window.edit(), -120);
    QCOMPARE(window.field->itemIndex(), 1);
    QCOMPARE(window.edit().text(), u"second"_qs);
    QCOMPARE(changes.count(), 2);
    // Half notches add up; the end of the list stops it.
    turnWheel(&window.edit(), -60);
    QCOMPARE(window.field->itemIndex(), 1);
    turnWheel(&window.edit(), -60);
    QCOMPARE(window.field->itemIndex(), 2);
    turnWheel(&window.edit(), -120);
    // At the last entry a further notch neither moves nor signals, so the count stays at 3.
    QCOMPARE(window.field->itemIndex(), 2);
    QCOMPARE(changes.count(), 3);
    // Two notches up step 2→1→0, one change each, taking the count from 3 to 5.
    turnWheel(&window.edit(), 240);
    QCOMPARE(window.field->itemIndex(), 0);
    QCOMPARE(changes.count(), 5);

    // Without the focus the wheel does nothing.
    window.other->setFocus();
    turnWheel(&window.edit(), -120);
    QCOMPARE(window.field->itemIndex(), 0);
    QCOMPARE(changes.count(), 5);
}

void TestComboBox::longEntryStaysWholeWhileTheListChanges()
{
    // The entry is longer than `shownText::kFieldCharacters`. `field->text()` must still return
    // every byte, not a shortened form.
    const QByteArray entry = "long " + QByteArray(shownText::kFieldCharacters + 10, 'x') + "end";
    Window window({"short", entry});
    QVERIFY(window.show());
    // The first Down chooses entry 0 and the second chooses entry 1.
    QTest::keyClick(&window.edit(), Qt::Key_Down);
    QTest::keyClick(&window.edit(), Qt::Key_Down);
    QCOMPARE(window.field->itemIndex(), 1);
    QCOMPARE(window.field->text(), entry);
    // Chosen again, unedited: still whole.
    QTest::keyClick(&window.edit(), Qt::Key_Down);
    QCOMPARE(window.field->text(), entry);

    // Entries come and go; the text stays the entry it was, even once the entry is gone.
    window.field->items().append("appended");
    QCOMPARE(window.field->text(), entry);
    // Removing entries shifts the chosen index, but the text stays the entry's full bytes.
    window.field->items().removeAt(0);
    QCOMPARE(window.field->text(), entry);
    window.field->items().removeAt(0);
    QCOMPARE(window.field->text(), entry);
    window.field->items().clear();
    QCOMPARE(window.field->text(), entry);
}

void TestComboBox::longCompletionTypedOnStaysWhole()
{
    const QByteArray entry = "Quick" + QByteArray(shownText::kFieldCharacters + 10, 'x') + "end";
    Window window({"other", entry});
    QVERIFY(window.show());
    QSignalSpy changes(window.field, &TComboBox::changed);
    // "qUi" matches "Quick…" regardless of case. The typed letters keep their own case and the
    // rest comes from the entry, selected from 3 onwards.
    QTest::keyClicks(&window.edit(), u"qUi"_qs);
    QCOMPARE(window.field->itemIndex(), 1);
    QCOMPARE(changes.count(), 1); // the same entry stays chosen
    QCOMPARE(window.edit().selectionStart(), 3);
    QCOMPARE(window.field->text(), "qUi" + entry.mid(3));
    window.field->items().removeAt(0);
    QCOMPARE(window.field->text(), "qUi" + entry.mid(3));
    // The extra letter keeps matching, so the typed part grows to "qUic" and the rest of the entry
    // follows from offset 4.
    QTest::keyClick(&window.edit(), Qt::Key_C);
    QCOMPARE(window.field->itemIndex(), 0);
    QCOMPARE(window.field->text(), "qUic" + entry.mid(4));
}

void TestComboBox::longPasteIsKeptWhole()
{
    // Longer than the text box shows of a chosen entry: the user's own text is kept whole.
    const QString pasted = u"start "_qs + QString(3 * shownText::kFieldCharacters, u'p');
    Window window({"start here"});
    QVERIFY(window.show());
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&window.edit(), Qt::Key_V, Qt::ControlModifier);
    // Z without Ctrl simply types "z" at the end. The text then matches no entry, so the index is
    // -1.
    QTest::keyClick(&window.edit(), Qt::Key_Z);
    QCOMPARE(window.field->itemIndex(), -1);
    QCOMPARE(window.field->text(), pasted.toUtf8() + "z");
    // `textHead(8)` gives the first 8 bytes of the full text, here "start " followed by two pasted
    // 'p's.
    QCOMPARE(window.field->textHead(8), QByteArray("start pp"));
}

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
