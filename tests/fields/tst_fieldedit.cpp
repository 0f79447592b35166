// SPDX-License-Identifier: GPL-3.0-or-later
// The fields' text box on its own, shown for real and driven by keys, the mouse, input methods and
// its menu. Where a line edit does the same, both get the same keys and must end up alike.
#include "fields/FieldEdit.h"
#include "support/TestWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTestEventList>
#include <QVBoxLayout>

#include <memory>

namespace {

// The text box between two line edits, for the focus to come and go.
struct Window {
    QWidget widget;
    QLineEdit* before = new QLineEdit;
    FieldEdit* field = new FieldEdit;
    QLineEdit* after = new QLineEdit;

    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        widget.resize(320, 120);
    }
    bool show()
    {
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget))
            return false;
        field->setFocus(Qt::OtherFocusReason);
        return field->hasFocus();
    }
};

struct Keys {
    QTestEventList list;
    Keys& key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            list.addKeyClick(key, modifiers);
        return *this;
    }
    Keys& type(const QString& text)
    {
        list.addKeyClicks(text);
        return *this;
    }
};

// What one run of keys left behind.
struct Outcome {
    QString text;
    int cursor = 0;
    QString selected;
    QString clipboard;
    qsizetype edits = 0;
};

template <typename Edit>
Outcome runKeys(Edit& edit, const QString& text, int start, int length, QTestEventList keys)
{
    edit.setText(text);
    edit.setFocus(Qt::OtherFocusReason);
    if (length == 0)
        edit.setCursorPosition(start);
    else
        edit.setSelection(start, length);
    QGuiApplication::clipboard()->setText(u"clip"_qs);
    QSignalSpy edits(&edit, &Edit::textEdited);
    keys.simulate(&edit);
    return {edit.text(), edit.cursorPosition(), edit.selectedText(),
            QGuiApplication::clipboard()->text(), edits.count()};
}

void expectLineEditAlike(const Outcome& field, const Outcome& line)
{
    QCOMPARE(field.text, line.text);
    QCOMPARE(field.cursor, line.cursor);
    QCOMPARE(field.selected, line.selected);
    QCOMPARE(field.clipboard, line.clipboard);
    QCOMPARE(field.edits, line.edits);
}

QRect caretRect(const FieldEdit& field)
{
    return field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

int caretX(FieldEdit& field, int position)
{
    field.setCursorPosition(position);
    return caretRect(field).center().x();
}

QPoint at(const FieldEdit& field, int x)
{
    return QPoint(x, field.height() / 2);
}

// Words of letters between single blanks, with distinct letters strewn in, ending in "mm".
QString longText(qsizetype size)
{
    const QString pattern = u"lorem ipsum dolor sit amet "_qs;
    QString text;
    text.reserve(size + pattern.size());
    while (text.size() < size)
        text += pattern;
    text.truncate(size);
    for (qsizetype i = 1; i < size; i += 4099) {
        if (text.at(i) != u' ')
            text[i] = QChar(char16_t(0x100 + (i / 4099) % 0x80));
    }
    text[size - 2] = u'm';
    text[size - 1] = u'm';
    return text;
}

// Notes why the focus left a widget.
class FocusOuts : public QObject {
public:
    QList<Qt::FocusReason> reasons;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            reasons.append(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
};

QAction* menuAction(const QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text().section(u'\t', 0, 0) == caption)
            return action;
    }
    return nullptr;
}

QMenu* openContextMenu(FieldEdit& field)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, field.rect().center(),
                            field.mapToGlobal(field.rect().center()));
    QApplication::sendEvent(&field, &event);
    return field.findChild<QMenu*>(u"qt_edit_menu"_qs);
}

void sendInputMethod(FieldEdit& field, const QString& preedit, const QString& commit,
                     int replaceFrom = 0, int replaceLength = 0)
{
    QList<QInputMethodEvent::Attribute> attributes;
    attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()});
    QInputMethodEvent event(preedit, attributes);
    event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(&field, &event);
}

} // namespace

class TestFieldEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editsAsALineEdit_data();
    void editsAsALineEdit();
    void standardKeysAsALineEdit_data();
    void standardKeysAsALineEdit();
    void stepsAsALineEditInMixedText_data();
    void stepsAsALineEditInMixedText();
    void editsFromCodeRaiseNothing();
    void setTextForgetsTheSteps();
    void clicksPlaceTheCaret();
    void dragAndShiftClickSelect();
    void doubleAndTripleClickSelect();
    void selectionsGoToThePrimarySelection();
    void droppedTextGoesInAsOneStep();

    void longTextEndAndHome_data();
    void longTextEndAndHome();
    void longTextStepsAcrossTheLaidOutWindow_data();
    void longTextStepsAcrossTheLaidOutWindow();
    void longTextWordSteps();
    void longTextCopyAndTyping();
    void shrinkingBelowTheWindowKeepsEditing();
    void longTextWordLongerThanTheWindow();

    void inputMethodCommitsAndComposes();
    void inputMethodIsToldOfTheTextNearTheCaret();
    void contextMenu();
    void focus();

private:
    std::unique_ptr<TestWorkspace> m_workspace;
};

void TestFieldEdit::init()
{
    m_workspace = std::make_unique<TestWorkspace>();
}

void TestFieldEdit::cleanup()
{
    m_workspace.reset();
}

void TestFieldEdit::editsAsALineEdit_data()
{
    QTest::addColumn<QString>("text");
    // The selection before the keys, as setSelection takes it; a length of 0 only places the caret.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<QString>("expectedSelection");
    // The clipboard holds "clip" before the keys.
    QTest::addColumn<QString>("expectedClipboard");
    QTest::addColumn<int>("expectedEdits");
    // Offscreen, Qt takes the Windows key scheme, where a line edit steps a selection's caret
    // with Right and Left instead of going to its end as on Linux desktops.
    QTest::addColumn<bool>("lineEditAgrees");

    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const QString words = u"one two three"_qs;
    const QString clip = u"clip"_qs;
    auto row = [](const char* name, const QString& text, int start, int length, const Keys& keys,
                  const QString& expectedText, int cursor, const QString& selection,
                  const QString& clipboard, int edits, bool lineEditAgrees = true) {
        QTest::newRow(name) << text << start << length << keys.list << expectedText << cursor
                            << selection << clipboard << edits << lineEditAgrees;
    };

    // Moving the caret.
    row("Left", "abc", 3, 0, Keys().key(Qt::Key_Left), "abc", 2, "", clip, 0);
    row("Right at the end stays", "abc", 3, 0, Keys().key(Qt::Key_Right), "abc", 3, "", clip, 0);
    row("Home", "abc", 2, 0, Keys().key(Qt::Key_Home), "abc", 0, "", clip, 0);
    row("End", "abc", 1, 0, Keys().key(Qt::Key_End), "abc", 3, "", clip, 0);
    row("Shift+Left twice", "abcd", 4, 0, Keys().key(Qt::Key_Left, shift, 2), "abcd", 2, "cd", clip,
        0);
    row("Shift+Right", "abcd", 1, 0, Keys().key(Qt::Key_Right, shift), "abcd", 2, "b", clip, 0);
    row("Shift+Home", "abcd", 3, 0, Keys().key(Qt::Key_Home, shift), "abcd", 0, "abc", clip, 0);
    row("Shift+End", "abcd", 1, 0, Keys().key(Qt::Key_End, shift), "abcd", 4, "bcd", clip, 0);
    row("Shift+Left then Shift+Right", "abcd", 2, 0,
        Keys().key(Qt::Key_Left, shift).key(Qt::Key_Right, shift, 2), "abcd", 3, "c", clip, 0);
    row("Right ends a selection at its end", "abcdef", 4, -3, Keys().key(Qt::Key_Right), "abcdef",
        4, "", clip, 0, false);
    row("Left ends a selection at its start", "abcdef", 1, 3, Keys().key(Qt::Key_Left), "abcdef", 1,
        "", clip, 0, false);
    row("Right steps over a surrogate pair", u"a\U0001F600b"_qs, 1, 0, Keys().key(Qt::Key_Right),
        u"a\U0001F600b"_qs, 3, "", clip, 0);
    row("Ctrl+Right", words, 0, 0, Keys().key(Qt::Key_Right, ctrl), words, 4, "", clip, 0);
    row("Ctrl+Right twice", words, 0, 0, Keys().key(Qt::Key_Right, ctrl, 2), words, 8, "", clip, 0);
    row("Ctrl+Right from inside a word", words, 5, 0, Keys().key(Qt::Key_Right, ctrl), words, 8, "",
        clip, 0);
    row("Ctrl+Left", words, 13, 0, Keys().key(Qt::Key_Left, ctrl), words, 8, "", clip, 0);
    row("Ctrl+Left from inside a word", words, 6, 0, Keys().key(Qt::Key_Left, ctrl), words, 4, "",
        clip, 0);
    row("Ctrl+Shift+Right", words, 0, 0, Keys().key(Qt::Key_Right, ctrl | shift), words, 4, "one ",
        clip, 0);
    row("Ctrl+Shift+Left", words, 7, 0, Keys().key(Qt::Key_Left, ctrl | shift), words, 4, "two",
        clip, 0);
    row("Ctrl+A", "abc", 1, 0, Keys().key(Qt::Key_A, ctrl), "abc", 3, "abc", clip, 0);

    // Deleting.
    row("Delete", "abc", 1, 0, Keys().key(Qt::Key_Delete), "ac", 1, "", clip, 1);
    row("Delete at the end does nothing", "abc", 3, 0, Keys().key(Qt::Key_Delete), "abc", 3, "",
        clip, 0);
    row("Delete takes a letter with its accent", u"e\u0301x"_qs, 0, 0, Keys().key(Qt::Key_Delete),
        "x", 0, "", clip, 1);
    row("Delete takes the selection", "abcdef", 1, 3, Keys().key(Qt::Key_Delete), "aef", 1, "",
        clip, 1);
    row("Ctrl+Delete", words, 4, 0, Keys().key(Qt::Key_Delete, ctrl), "one three", 4, "", clip, 1);
    row("Ctrl+Backspace", words, 7, 0, Keys().key(Qt::Key_Backspace, ctrl), "one  three", 4, "",
        clip, 1);
    row("Backspace", "abc", 3, 0, Keys().key(Qt::Key_Backspace), "ab", 2, "", clip, 1);
    row("Backspace takes an accent alone", u"xe\u0301"_qs, 3, 0, Keys().key(Qt::Key_Backspace),
        "xe", 2, "", clip, 1);
    row("Backspace takes a surrogate pair whole", u"x\U0001F600y"_qs, 3, 0,
        Keys().key(Qt::Key_Backspace), "xy", 1, "", clip, 1);
    row("Backspace takes the selection", "abcdef", 1, 3, Keys().key(Qt::Key_Backspace), "aef", 1,
        "", clip, 1);
    row("Backspace at the start does nothing", "abc", 0, 0, Keys().key(Qt::Key_Backspace), "abc", 0,
        "", clip, 0);

    // Typing.
    row("Typing goes in at the caret", "ac", 1, 0, Keys().type("b"), "abc", 2, "", clip, 1);
    row("Typing replaces the selection", "hello world", 0, 5, Keys().type("bye"), "bye world", 3,
        "", clip, 3);

    // The clipboard.
    row("Ctrl+C", "hello world", 6, 5, Keys().key(Qt::Key_C, ctrl), "hello world", 11, "world",
        "world", 0);
    row("Ctrl+C without a selection keeps the clipboard", "hello", 2, 0,
        Keys().key(Qt::Key_C, ctrl), "hello", 2, "", clip, 0);
    row("Ctrl+X", "hello world", 6, 5, Keys().key(Qt::Key_X, ctrl), "hello ", 6, "", "world", 1);
    row("Ctrl+V", "ab", 1, 0, Keys().key(Qt::Key_V, ctrl), "aclipb", 5, "", clip, 1);
    row("Ctrl+V replaces the selection", "hello world", 6, 5, Keys().key(Qt::Key_V, ctrl),
        "hello clip", 10, "", clip, 1);
    row("Shift+Insert pastes", "ab", 1, 0, Keys().key(Qt::Key_Insert, shift), "aclipb", 5, "", clip,
        1);
    row("Shift+Delete cuts", "hello world", 0, 5, Keys().key(Qt::Key_Delete, shift), " world", 0,
        "", "hello", 1);

    // Undo and redo.
    row("Ctrl+Z takes back a typed word", "x ", 2, 0, Keys().type("abc").key(Qt::Key_Z, ctrl), "x ",
        2, "", clip, 4);
    row("Moving the caret splits the steps", "", 0, 0,
        Keys().type("ab").key(Qt::Key_Left).type("X").key(Qt::Key_Z, ctrl), "ab", 1, "", clip, 4);
    row("Undoing both steps", "", 0, 0,
        Keys().type("ab").key(Qt::Key_Left).type("X").key(Qt::Key_Z, ctrl, 2), "", 0, "", clip, 5);
    row("Ctrl+Shift+Z redoes", "", 0, 0,
        Keys().type("ab").key(Qt::Key_Z, ctrl).key(Qt::Key_Z, ctrl | shift), "ab", 2, "", clip, 4);
    row("Ctrl+Y redoes", "", 0, 0, Keys().type("ab").key(Qt::Key_Z, ctrl).key(Qt::Key_Y, ctrl),
        "ab", 2, "", clip, 4);
    row("Undo brings back the replaced selection", "hello world", 6, 5,
        Keys().type("X").key(Qt::Key_Z, ctrl), "hello world", 11, "world", clip, 2);
    row("Undo takes back a paste", "ab", 1, 0, Keys().key(Qt::Key_V, ctrl).key(Qt::Key_Z, ctrl),
        "ab", 1, "", clip, 2);
    row("Typing after an undo drops the redo", "", 0, 0,
        Keys().type("ab").key(Qt::Key_Z, ctrl).type("c").key(Qt::Key_Y, ctrl), "c", 1, "", clip, 4);
}

void TestFieldEdit::editsAsALineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCursor);
    QFETCH(QString, expectedSelection);
    QFETCH(QString, expectedClipboard);
    QFETCH(int, expectedEdits);
    QFETCH(bool, lineEditAgrees);

    Window window;
    QVERIFY(window.show());
    const Outcome field = runKeys(*window.field, text, start, length, keys);
    QCOMPARE(field.text, expectedText);
    QCOMPARE(field.cursor, expectedCursor);
    QCOMPARE(field.selected, expectedSelection);
    QCOMPARE(field.clipboard, expectedClipboard);
    QCOMPARE(field.edits, expectedEdits);

    if (!lineEditAgrees)
        return;
    expectLineEditAlike(field, runKeys(*window.after, text, start, length, keys));
}

void TestFieldEdit::standardKeysAsALineEdit_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    // Every key the platform binds to a standard action, from the caret inside a word and from
    // a selection: the text box must do what a line edit does with it.
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < standardKeys.keyCount(); ++i) {
        const auto standard = QKeySequence::StandardKey(standardKeys.value(i));
        for (const QKeySequence& binding : QKeySequence::keyBindings(standard)) {
            if (binding.count() != 1)
                continue;
            QTestEventList keys;
            keys.addKeyClick(binding[0].key(), binding[0].keyboardModifiers());
            const QByteArray name = standardKeys.key(i) + QByteArray(" ") +
                                    binding.toString(QKeySequence::PortableText).toUtf8();
            QTest::newRow(name + " at the caret") << keys << 6 << 0;
            // Right and Left leave a selection at its end or start here, as on Linux desktops,
            // not as the offscreen platform's Windows key scheme has them.
            if (standard != QKeySequence::MoveToNextChar &&
                standard != QKeySequence::MoveToPreviousChar)
                QTest::newRow(name + " on a selection") << keys << 4 << 3;
        }
    }
}

void TestFieldEdit::standardKeysAsALineEdit()
{
    QFETCH(QTestEventList, keys);
    QFETCH(int, start);
    QFETCH(int, length);
    Window window;
    QVERIFY(window.show());
    const QString text = u"one two three"_qs;
    const Outcome field = runKeys(*window.field, text, start, length, keys);
    expectLineEditAlike(field, runKeys(*window.after, text, start, length, keys));
}

void TestFieldEdit::stepsAsALineEditInMixedText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl;
    QTest::newRow("Ctrl+Shift+Left") << int(Qt::Key_Left) << int(ctrl | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl;
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0;
}

void TestFieldEdit::stepsAsALineEditInMixedText()
{
    // Random texts of words, blanks of several kinds, punctuation, accents, surrogate pairs and
    // characters shown as blanks: from every place in them the key must do what it does in a
    // line edit.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    static const QStringList pieces = {u"ab"_qs,
                                       u"é"_qs,
                                       u"é"_qs,
                                       u" "_qs,
                                       u"  "_qs,
                                       u"	"_qs,
                                       u"."_qs,
                                       u",-"_qs,
                                       u"_"_qs,
                                       u""_qs,
                                       u"😀"_qs,
                                       u" "_qs,
                                       u"x"_qs,
                                       u"("
                                       ""_qs,
                                       u"42"_qs};
    Window window;
    QVERIFY(window.show());
    QRandomGenerator random(uint(key + modifiers));
    for (int round = 0; round < 12; ++round) {
        QString text;
        for (int i = 0; i < 10; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        for (int start = 0; start <= text.size(); ++start) {
            if (start > 0 && start < text.size() && text.at(start).isLowSurrogate())
                continue;
            QTestEventList keys;
            keys.addKeyClick(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            const Outcome field = runKeys(*window.field, text, start, 0, keys);
            const Outcome line = runKeys(*window.after, text, start, 0, keys);
            QVERIFY2(field.text == line.text && field.cursor == line.cursor &&
                         field.selected == line.selected,
                     qPrintable(u"from %1 in \"%2\": %3 / %4"_qs.arg(start)
                                    .arg(text.toHtmlEscaped())
                                    .arg(field.cursor)
                                    .arg(line.cursor)));
        }
    }
}

void TestFieldEdit::editsFromCodeRaiseNothing()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    QSignalSpy edits(&field, &FieldEdit::textEdited);
    field.setText(u"abc"_qs);
    field.insert(u"de"_qs);
    field.backspace();
    field.setSelection(0, 1);
    field.insert(u"X"_qs);
    QCOMPARE(field.text(), u"Xbcd"_qs);
    QCOMPARE(edits.count(), 0);

    QTest::keyClick(&field, Qt::Key_E);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(edits.count(), 2);
    QCOMPARE(edits.at(0).at(0).toString(), u"Xebcd"_qs);
    QCOMPARE(edits.at(1).at(0).toString(), u"Xbcd"_qs);
}

void TestFieldEdit::setTextForgetsTheSteps()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    QTest::keyClicks(&field, u"typed"_qs);
    QVERIFY(field.isUndoAvailable());
    field.setText(u"new"_qs);
    QVERIFY(!field.isUndoAvailable());
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), u"new"_qs);
}

void TestFieldEdit::clicksPlaceTheCaret()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = u"hello world"_qs;
    field.setText(text);
    QList<int> x;
    for (int i = 0; i <= text.size(); ++i)
        x.append(caretX(field, i));
    for (int i = 1; i < x.size(); ++i)
        QVERIFY2(x.at(i) > x.at(i - 1), qPrintable(QString::number(i)));

    // A third of the way from one gap between characters to its neighbour is nearest that gap.
    for (int i = 0; i <= text.size(); ++i) {
        field.setCursorPosition(i == 0 ? 1 : 0);
        const int gap = i < text.size() ? x.at(i + 1) - x.at(i) : x.at(i - 1) - x.at(i);
        QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, x.at(i) + gap / 3));
        QCOMPARE(field.cursorPosition(), i);
        QVERIFY(!field.hasSelectedText());
    }
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, 1));
    QCOMPARE(field.cursorPosition(), 0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, field.width() - 2));
    QCOMPARE(field.cursorPosition(), text.size());
}

void TestFieldEdit::dragAndShiftClickSelect()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    field.setText(u"hello world"_qs);
    const int x1 = caretX(field, 1);
    const int x8 = caretX(field, 8);
    const int x3 = caretX(field, 3);

    QTest::mousePress(&field, Qt::LeftButton, {}, at(field, x1));
    QTest::mouseMove(&field, at(field, x3));
    QTest::mouseMove(&field, at(field, x8));
    QTest::mouseRelease(&field, Qt::LeftButton, {}, at(field, x8));
    QCOMPARE(field.selectedText(), u"ello wo"_qs);
    QCOMPARE(field.cursorPosition(), 8);

    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, x3));
    QVERIFY(!field.hasSelectedText());
    QTest::mouseClick(&field, Qt::LeftButton, Qt::ShiftModifier, at(field, x8));
    QCOMPARE(field.selectedText(), u"lo wo"_qs);
    QTest::mouseClick(&field, Qt::LeftButton, Qt::ShiftModifier, at(field, x1));
    QCOMPARE(field.selectedText(), u"el"_qs);
    QCOMPARE(field.cursorPosition(), 1);
}

void TestFieldEdit::doubleAndTripleClickSelect()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    field.setText(u"hello  world again"_qs);
    const QPoint inHello = at(field, (caretX(field, 2) + caretX(field, 3)) / 2);
    const QPoint inWorld = at(field, (caretX(field, 9) + caretX(field, 10)) / 2);
    const QPoint inAgain = at(field, (caretX(field, 14) + caretX(field, 15)) / 2);
    auto doubleClick = [&](QPoint point) {
        QTest::mouseClick(&field, Qt::LeftButton, {}, point);
        QTest::mouseDClick(&field, Qt::LeftButton, {}, point);
        QTest::mouseRelease(&field, Qt::LeftButton, {}, point);
    };

    doubleClick(inHello);
    QCOMPARE(field.selectedText(), u"hello"_qs);
    QCOMPARE(field.cursorPosition(), 5);
    doubleClick(inAgain);
    QCOMPARE(field.selectedText(), u"again"_qs);
    doubleClick(inWorld);
    QCOMPARE(field.selectedText(), u"world"_qs);
    // A third press right after the double click takes the whole line.
    QTest::mouseClick(&field, Qt::LeftButton, {}, inWorld);
    QCOMPARE(field.selectedText(), field.text());
    // A later click is a click again.
    QTest::mouseClick(&field, Qt::LeftButton, {}, inHello);
    QVERIFY(!field.hasSelectedText());
}

void TestFieldEdit::selectionsGoToThePrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("the platform has no primary selection (run it on xcb to see it)");
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    field.setText(u"hello world again"_qs);
    const auto selection = [&] { return clipboard->text(QClipboard::Selection); };

    clipboard->setText(QString(), QClipboard::Selection);
    const QPoint inWorld = at(field, (caretX(field, 8) + caretX(field, 9)) / 2);
    QTest::mouseDClick(&field, Qt::LeftButton, {}, inWorld);
    QTest::mouseRelease(&field, Qt::LeftButton, {}, inWorld);
    QCOMPARE(selection(), u"world"_qs);
    QTest::mouseClick(&field, Qt::LeftButton, {}, inWorld); // the third click
    QCOMPARE(selection(), u"hello world again"_qs);

    field.setCursorPosition(5);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(selection(), u"lo"_qs);
    field.setText(u"all of it"_qs);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection(), u"all of it"_qs);
}

// Drags `text` over the text box to `x` and drops it there, as the window system delivers it.
bool dropText(FieldEdit& field, const QString& text, int x, Qt::DropAction action)
{
    QMimeData data;
    data.setText(text);
    const QPointF point = at(field, x);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&field, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point.toPoint(), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&field, &move);
    QDropEvent drop(point, actions, &data, Qt::LeftButton, {});
    drop.setDropAction(action);
    QApplication::sendEvent(&field, &drop);
    return drop.isAccepted();
}

void TestFieldEdit::droppedTextGoesInAsOneStep()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    field.setText(u"hello world"_qs);
    QSignalSpy edits(&field, &FieldEdit::textEdited);
    QVERIFY(dropText(field, u"big "_qs, caretX(field, 6), Qt::CopyAction));
    QCOMPARE(field.text(), u"hello big world"_qs);
    QCOMPARE(field.cursorPosition(), 10);
    QCOMPARE(edits.count(), 1);
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), u"hello world"_qs);

    // What the box may not hold is filtered on the way in, as a paste is.
    field.setInsertFilter([](const QString& text) { return text.section(u'\n', 0, 0); });
    QVERIFY(dropText(field, u"one\ntwo"_qs, caretX(field, 0), Qt::CopyAction));
    QCOMPARE(field.text(), u"onehello world"_qs);
}

void TestFieldEdit::longTextEndAndHome_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("4095") << 4095;
    QTest::newRow("4096") << 4096;
    QTest::newRow("4097") << 4097;
    QTest::newRow("5000") << 5000;
    QTest::newRow("1 MiB") << 1024 * 1024 + 7;
}

void TestFieldEdit::longTextEndAndHome()
{
    QFETCH(int, size);
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(size);
    field.setText(text);
    const QRect box = field.rect();

    QTest::keyClick(&field, Qt::Key_Home);
    QCOMPARE(field.cursorPosition(), 0);
    QVERIFY(box.contains(caretRect(field)));
    QVERIFY(caretRect(field).center().x() < box.width() / 4);

    QTest::keyClick(&field, Qt::Key_End);
    QCOMPARE(field.cursorPosition(), size);
    const QRect end = caretRect(field);
    QVERIFY2(box.contains(end), qPrintable(QString::number(end.x())));
    QVERIFY(end.center().x() > box.width() / 2);

    // Just left of the caret lies the last character.
    const int lastWidth = field.fontMetrics().horizontalAdvance(u'm');
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, end.center().x() - lastWidth));
    QVERIFY2(field.cursorPosition() == size - 1 || field.cursorPosition() == size - 2,
             qPrintable(QString::number(field.cursorPosition())));
    // The far left of the view shows the start of what fills it, far from the text's start.
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, 1));
    const int left = field.cursorPosition();
    QVERIFY(left < size - 10);
    QVERIFY(left > size - 200);
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, box.width() - 2));
    QCOMPARE(field.cursorPosition(), size);

    QTest::keyClick(&field, Qt::Key_Home);
    QCOMPARE(field.cursorPosition(), 0);
    QVERIFY(caretRect(field).center().x() < box.width() / 4);
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, caretX(field, 3)));
    QCOMPARE(field.cursorPosition(), 3);

    // Typing at the end, and taking it back with Backspace.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, u"xyz"_qs);
    QCOMPARE(field.text().size(), size + 3);
    QCOMPARE(field.text().right(5), u"mmxyz"_qs);
    QVERIFY(box.contains(caretRect(field)));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QVERIFY(field.text() == text);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text().size(), size - 1);
    QCOMPARE(field.cursorPosition(), size - 1);
    QVERIFY(box.contains(caretRect(field)));
}

void TestFieldEdit::longTextStepsAcrossTheLaidOutWindow_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("expected");
    const int size = 1024 * 1024;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Right from 4090") << 4090 << int(Qt::Key_Right) << 0 << 20 << 4110;
    QTest::newRow("Left from 4110") << 4110 << int(Qt::Key_Left) << 0 << 20 << 4090;
    QTest::newRow("Right from the start") << 0 << int(Qt::Key_Right) << 0 << 9000 << 9000;
    QTest::newRow("Left from the end") << size << int(Qt::Key_Left) << 0 << 9000 << size - 9000;
    QTest::newRow("Shift+Right from the start") << 0 << int(Qt::Key_Right) << shift << 5000 << 5000;
    QTest::newRow("Shift+Left from the middle")
        << 500000 << int(Qt::Key_Left) << shift << 5000 << 495000;
}

void TestFieldEdit::longTextStepsAcrossTheLaidOutWindow()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, times);
    QFETCH(int, expected);
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(1024 * 1024);
    field.setText(text);
    field.setCursorPosition(start);
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(field.cursorPosition(), expected);
    QVERIFY(field.rect().contains(caretRect(field)));
    if (modifiers & Qt::ShiftModifier) {
        QCOMPARE(field.selectionStart(), std::min(start, expected));
        QVERIFY(field.selectedText() == text.mid(std::min(start, expected), times));
    }
    // A click on the caret's place keeps it there: the view and the text agree.
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, caretRect(field).center().x()));
    QCOMPARE(field.cursorPosition(), expected);
}

void TestFieldEdit::longTextWordSteps()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(1024 * 1024);
    field.setText(text);
    field.setCursorPosition(0);
    // Each word is followed by one blank: Ctrl+Right goes to the next word's start.
    int position = 0;
    for (int i = 0; i < 1700; ++i) {
        QTest::keyClick(&field, Qt::Key_Right, Qt::ControlModifier);
        position = int(text.indexOf(u' ', position)) + 1;
        QCOMPARE(field.cursorPosition(), position);
    }
    QVERIFY(position > 2 * 4096);
    for (int i = 0; i < 1700; ++i) {
        QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier);
        position = int(text.lastIndexOf(u' ', position - 2)) + 1;
        QCOMPARE(field.cursorPosition(), position);
    }
    QCOMPARE(position, 0);
}

void TestFieldEdit::longTextCopyAndTyping()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(1024 * 1024 + 3);
    field.setText(text);

    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClick(&field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text() == text);

    // Typing in the middle, then pasting the whole text at the end.
    field.setCursorPosition(500000);
    QTest::keyClicks(&field, u"ab"_qs);
    QCOMPARE(field.text().size(), text.size() + 2);
    QCOMPARE(field.text().mid(499998, 6), text.mid(499998, 2) + u"ab"_qs + text.mid(500000, 2));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text().size(), 2 * text.size() + 2);
    QCOMPARE(field.cursorPosition(), field.text().size());
    QVERIFY(field.rect().contains(caretRect(field)));
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text().size(), text.size() + 2);
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(field.text() == text);

    // Pasted over the whole text, the caret ends where the view and the text agree.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(field.text() == text);
    QCOMPARE(field.cursorPosition(), text.size());
    QVERIFY(field.rect().contains(caretRect(field)));
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, caretRect(field).center().x()));
    QCOMPARE(field.cursorPosition(), text.size());
}

void TestFieldEdit::longTextWordLongerThanTheWindow()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const qsizetype word = 3 * 4096 + 5;
    const QString text = u"ab "_qs + QString(word, u'm') + u" end"_qs;
    const int last = int(text.size()) - 3;
    field.setText(text);

    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field.cursorPosition(), last);
    QCOMPARE(field.selectedText().size(), word + 1);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(field.cursorPosition(), 3);
    field.setCursorPosition(last);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(field.cursorPosition(), 3);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(field.cursorPosition(), 0);

    // A double click in its middle takes the whole word.
    field.setCursorPosition(2 * 4096);
    const QPoint inWord = at(field, caretX(field, 2 * 4096 + 10) + 1);
    QTest::mouseClick(&field, Qt::LeftButton, {}, inWord);
    QTest::mouseDClick(&field, Qt::LeftButton, {}, inWord);
    QTest::mouseRelease(&field, Qt::LeftButton, {}, inWord);
    QCOMPARE(field.selectionStart(), 3);
    QCOMPARE(field.selectionLength(), word);

    // Ctrl+Delete in front of it takes it whole.
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(field.text(), u"ab end"_qs);
}

void TestFieldEdit::shrinkingBelowTheWindowKeepsEditing()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(4100);
    field.setText(text);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&field, Qt::Key_Backspace);
    QVERIFY(field.text() == text.left(4090));
    QVERIFY(field.rect().contains(caretRect(field)));

    QTest::keyClick(&field, Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClicks(&field, u"Q"_qs);
    QCOMPARE(field.text().left(5), text.left(3) + u"Q"_qs + text.mid(3, 1));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, u"0123456789"_qs);
    QCOMPARE(field.text().size(), 4101);
    QCOMPARE(field.text().right(10), u"0123456789"_qs);
    QCOMPARE(field.cursorPosition(), 4101);
    QVERIFY(field.rect().contains(caretRect(field)));
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, caretRect(field).center().x()));
    QCOMPARE(field.cursorPosition(), 4101);
}

void TestFieldEdit::inputMethodCommitsAndComposes()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    QSignalSpy edits(&field, &FieldEdit::textEdited);
    field.setText(u"ab"_qs);
    field.setCursorPosition(1);
    sendInputMethod(field, QString(), u"\u00e9"_qs);
    QCOMPARE(field.text(), u"a\u00e9b"_qs);
    QCOMPARE(field.cursorPosition(), 2);
    QCOMPARE(edits.count(), 1);
    // A commit may replace what lies before the caret, as a dead key's composition does.
    sendInputMethod(field, QString(), u"E"_qs, -1, 1);
    QCOMPARE(field.text(), u"aEb"_qs);
    QCOMPARE(edits.count(), 2);

    // Text being composed is shown at the caret but is not yet the box's.
    QTest::keyClick(&field, Qt::Key_End);
    const int before = caretRect(field).center().x();
    sendInputMethod(field, u"xyz"_qs, QString());
    QCOMPARE(field.text(), u"aEb"_qs);
    QCOMPARE(edits.count(), 2);
    const int composing = caretRect(field).center().x();
    QVERIFY(composing > before);
    sendInputMethod(field, QString(), u"xyz"_qs);
    QCOMPARE(field.text(), u"aEbxyz"_qs);
    QCOMPARE(edits.count(), 3);
    QCOMPARE(caretRect(field).center().x(), composing);

    // Composing at the end of a long text keeps the caret in view.
    field.setText(longText(1024 * 1024));
    QTest::keyClick(&field, Qt::Key_End);
    sendInputMethod(field, u"xyz"_qs, QString());
    QVERIFY(field.rect().contains(caretRect(field)));
    QCOMPARE(field.text().size(), 1024 * 1024);
}

void TestFieldEdit::inputMethodIsToldOfTheTextNearTheCaret()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    const QString text = longText(1024 * 1024);
    field.setText(text);
    for (const int caret : {5, 500000, 1024 * 1024 - 5}) {
        field.setCursorPosition(caret);
        const QString around = field.inputMethodQuery(Qt::ImSurroundingText).toString();
        const int at = field.inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY(around.size() <= 2100);
        QVERIFY(around.size() >= 1000);
        QCOMPARE(around.mid(at, 5), text.mid(caret, 5));
        QCOMPARE(around.left(at).right(5), text.left(caret).right(5));
        QCOMPARE(field.inputMethodQuery(Qt::ImAnchorPosition).toInt(), at);
    }
    QCOMPARE(field.inputMethodQuery(Qt::ImCursorPosition).toInt(),
             field.inputMethodQuery(Qt::ImSurroundingText).toString().size() - 5);
}

void TestFieldEdit::contextMenu()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    QSignalSpy edits(&field, &FieldEdit::textEdited);
    QGuiApplication::clipboard()->setText(u"clip"_qs);
    field.setText(u"hello world"_qs);

    auto enabled = [](const QMenu& menu) {
        QStringList names;
        for (const char* name :
             {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
            const QAction* action = menuAction(menu, QString::fromLatin1(name));
            if (!action)
                names.append(u"missing "_qs + QString::fromLatin1(name));
            else if (action->isEnabled())
                names.append(QString::fromLatin1(name));
        }
        return names.join(u", "_qs);
    };

    QMenu* menu = openContextMenu(field);
    QVERIFY(menu);
    QCOMPARE(enabled(*menu), u"&Paste, Select All"_qs);
    QVERIFY(menuAction(*menu, u"&Copy"_qs)->text().contains(u'\t'));
    menuAction(*menu, u"Select All"_qs)->trigger();
    QCOMPARE(field.selectedText(), u"hello world"_qs);
    delete menu;

    menu = openContextMenu(field);
    QVERIFY(menu);
    QCOMPARE(enabled(*menu), u"Cu&t, &Copy, &Paste, Delete"_qs);
    menuAction(*menu, u"Delete"_qs)->trigger();
    QCOMPARE(field.text(), QString());
    QCOMPARE(edits.count(), 1);
    delete menu;

    menu = openContextMenu(field);
    QVERIFY(menu);
    QCOMPARE(enabled(*menu), u"&Undo, &Paste"_qs);
    menuAction(*menu, u"&Undo"_qs)->trigger();
    QCOMPARE(field.text(), u"hello world"_qs);
    QCOMPARE(edits.count(), 2);
    delete menu;

    QGuiApplication::clipboard()->clear();
    menu = openContextMenu(field);
    QVERIFY(menu);
    QCOMPARE(enabled(*menu), u"&Redo, Cu&t, &Copy, Delete"_qs);
    delete menu;
}

void TestFieldEdit::focus()
{
    Window window;
    QVERIFY(window.show());
    FieldEdit& field = *window.field;
    field.setText(u"hello"_qs);
    field.setCursorPosition(2);

    window.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window.before, Qt::Key_Tab);
    QVERIFY(field.hasFocus());
    QCOMPARE(field.selectedText(), u"hello"_qs);

    window.after->setFocus(Qt::MouseFocusReason);
    QVERIFY(!field.hasSelectedText());
    QCOMPARE(field.cursorPosition(), 5);

    QTest::keyClick(window.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(field.hasFocus());
    QCOMPARE(field.selectedText(), u"hello"_qs);

    // A click into the box does not select.
    field.setCursorPosition(1);
    window.before->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(&field, Qt::LeftButton, {}, at(field, caretX(field, 2)));
    QVERIFY(field.hasFocus());
    QVERIFY(!field.hasSelectedText());

    // A popup, or another window, takes the focus without taking the selection.
    FocusOuts focusOuts;
    field.installEventFilter(&focusOuts);
    field.setSelection(1, 3);
    QMenu popup;
    popup.addAction(u"item"_qs);
    popup.popup(field.mapToGlobal(QPoint(0, field.height())));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(focusOuts.reasons, QList<Qt::FocusReason>{Qt::PopupFocusReason});
    QCOMPARE(field.selectedText(), u"ell"_qs);
    popup.close();
    QCOMPARE(field.selectedText(), u"ell"_qs);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(focusOuts.reasons.last(), Qt::ActiveWindowFocusReason);
    QCOMPARE(field.selectedText(), u"ell"_qs);
    window.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QVERIFY(field.hasFocus());
    QCOMPARE(field.selectedText(), u"ell"_qs);
}

QTEST_MAIN(TestFieldEdit)
#include "tst_fieldedit.moc"
