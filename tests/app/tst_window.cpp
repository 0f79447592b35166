// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppTexts.h"
#include "app/Application.h"
#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/ShownText.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The counter prefix as a QString. Counter expectations append the primary field's chosen index as
// text: kCounter + "1" means the second entry is chosen, and kCounter + "-1" means no entry is
// chosen.
const QString kCounter = QString::fromLatin1(appTexts::counterPrefix);

// Appends each byte string to the field's item list in the given order. It goes straight through
// items(), and codeChangesRaiseNothing shows that such appends raise no change event, so tests may
// fill a field after their spy is set up.
void fill(TComboBox& field, const QByteArrayList& entries)
{
    for (const QByteArray& entry : entries)
        field.items().append(entry);
}

// True only when both marks of the web look are present: a text colour of exactly (0, 0, 255) and
// an underlined font. A field with only one of the two counts as not web style.
bool isWebStyle(const TComboBox& field)
{
    const FieldEdit* edit = field.lineEdit();
    return edit->palette().color(QPalette::Text) == QColor(0, 0, 255) && edit->font().underline();
}

// The opposite check used after the web look goes away: the text colour must equal the palette's
// ToolTipText colour, and the font must carry no underline.
bool isPlain(const TComboBox& field)
{
    const FieldEdit* edit = field.lineEdit();
    // "Black" on the tooltip colour: the tooltip text colour.
    return edit->palette().color(QPalette::Text) == edit->palette().color(QPalette::ToolTipText) &&
           !edit->font().underline();
}

// Three pairs in the two fields; the primary field's list is then opened with its drop button.
DropDownList* openPrimaryListOfThreePairs(TForm1& form)
{
    fill(*controls::ComboBox1(form), {"first", "second", "third"});
    fill(*controls::ComboBox2(form), {"elso", "masodik", "harmadik"});
    // A click sent straight to the drop button widget, not through the window system, is enough to
    // open the list here. The popup that comes back is the widget that later key and mouse events
    // in these tests are aimed at.
    QTest::mouseClick(controls::ComboBox1(form)->findChild<QToolButton*>(u"dropButton"_qs),
                      Qt::LeftButton);
    // The same DropDownList object is handed out each time. Tests keep the pointer and check it
    // again after closing and reopening, as arrowKeysInOpenListChoose does with Escape and
    // Alt+Down.
    return controls::ComboBox1(form)->popupList();
}

QToolButton* dropButton(const TComboBox& field)
{
    // Looks the button up by its object name through the field's children. The result is null when
    // no child has that name, and callers use it without a check.
    return field.findChild<QToolButton*>(u"dropButton"_qs);
}

// A click delivered through the window system, as a real mouse gives it: while a list is
// dropped, Qt routes it to that popup wherever it falls.
void clickThroughWindow(QWidget* widget, QPoint position)
{
    QWidget* window = widget->window();
    // mapTo turns the widget-local point into a point in its top-level window. The click then goes
    // to the QWindow, so while a list is dropped, popup routing decides who gets it, unlike a
    // click sent to a widget directly.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, position));
}

void clickThroughWindow(QWidget* widget)
{
    // Clicks the middle of the widget's own rectangle.
    clickThroughWindow(widget, widget->rect().center());
}

} // namespace

// Each private slot is one test function. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix, and Qt Test runs init before and cleanup after every test
// function, once per data row.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startupLoading_data();
    void startupLoading();
    void loadsOnlyOnce();
    void startupFailureGoesToErrorReport();
    void completionKeepsTypedLettersAndPairs();
    void typingPastLastMatchEmptiesPartner();
    void backspaceAlwaysRaisesChange();
    void arrowKeysChooseAndPair_data();
    void arrowKeysChooseAndPair();
    void mouseChoiceFromListRaisesChange();
    void arrowKeysInOpenListChoose();
    void enterInOpenListChoosesOnlyAShownHighlight();
    void outsidePressClosesDroppedList_data();
    void outsidePressClosesDroppedList();
    void droppedListKeysAndMouse();
    void droppedListTakesFieldLook_data();
    void droppedListTakesFieldLook();
    void altWithPrintableKeyIsNoText_data();
    void altWithPrintableKeyIsNoText();
    void longEntryKeepsItsWholeBytes_data();
    void longEntryKeepsItsWholeBytes();
    void longEntryCompletedAndEdited();
    void codeChangesRaiseNothing();
    void webColouring();
    void reducedEditionHasNoWebColouring();
    void counterShowsAndHides_data();
    void counterShowsAndHides();
    void controlsAtTheirPlaces();
    void menuTree_data();
    void menuTree();
    void windowTexts();
    void unwritableCharacterTypedAsQuestionMark();
    void quitClosesWithoutSaving();
    void grownWindowStaysOnScreen_data();
    void grownWindowStaysOnScreen();
    void windowIconIsBuiltIn();

private:
    // Owned here and replaced in init, so every test function and every data row starts with its
    // own workspace. Tests write Phrase.log, Mean.log and notes.txt through it, then reach them by
    // relative name and through QDir::current().
    std::unique_ptr<TestWorkspace> m_workspace;
};

void TestWindow::init()
{
    // The workspace is built before any WindowFixture, so files written through it are in place
    // before a window shows and loads.
    m_workspace = std::make_unique<TestWorkspace>();
}

void TestWindow::cleanup()
{
    // Destroys the workspace after each test. The fixtures are locals of the test bodies and are
    // gone by this point.
    m_workspace.reset();
}

void TestWindow::startupLoading_data()
{
    // Each row decides what lies on disk as Phrase.log and Mean.log before the window first
    // activates, and what the two fields hold afterwards.
    QTest::addColumn<QByteArray>("phrase"); // "<none>": no file; "<folder>": a folder of that name
    QTest::addColumn<QByteArray>("mean");
    QTest::addColumn<QString>("primaryText");
    QTest::addColumn<QString>("secondaryText");
    QTest::addColumn<int>("primaryEntries");
    QTest::addColumn<int>("secondaryEntries");
    // The primary field's chosen index after startup: -1 means no entry is chosen and nothing is
    // shown.
    QTest::addColumn<int>("primaryIndex");

    // With neither file present, both lists stay empty and nothing is chosen.
    QTest::newRow("no files") << QByteArray("<none>") << QByteArray("<none>") << QString()
                              << QString() << 0 << 0 << -1;
    // Phrase.log alone fills the primary list (2 entries), yet nothing is chosen or shown when
    // Mean.log is absent.
    QTest::newRow("only Phrase.log") << QByteArray("apple\r\npear\r\n") << QByteArray("<none>")
                                     << QString() << QString() << 2 << 0 << -1;
    // With both files, the first primary entry is chosen (index 0) and its partner at the same
    // index, "alma", is shown in the secondary field.
    QTest::newRow("both files") << QByteArray("apple\r\npear\r\n") << QByteArray("alma\r\n")
                                << u"apple"_qs << u"alma"_qs << 2 << 1 << 0;
    // A directory named Phrase.log yields no primary entries and no error dialog. The secondary
    // list still loads its single entry, but nothing is chosen.
    QTest::newRow("folder as Phrase.log") << QByteArray("<folder>") << QByteArray("alma\r\n")
                                          << QString() << QString() << 0 << 1 << -1;
    // An empty QByteArray is neither marker, so place writes a zero-length Mean.log. The primary's
    // first entry is then chosen and shown even though the secondary list has no partner for it.
    QTest::newRow("empty secondary file")
        << QByteArray("apple\r\n") << QByteArray() << u"apple"_qs << QString() << 1 << 0 << 0;
}

void TestWindow::startupLoading()
{
    QFETCH(QByteArray, phrase);
    QFETCH(QByteArray, mean);
    QFETCH(QString, primaryText);
    QFETCH(QString, secondaryText);
    QFETCH(int, primaryEntries);
    QFETCH(int, secondaryEntries);
    QFETCH(int, primaryIndex);
    const auto place = [this](const char* name, const QByteArray& contents) {
        if (contents == "<folder>")
            QDir().mkdir(QString::fromLatin1(name));
        else if (contents != "<none>")
            m_workspace->writeFile(QString::fromLatin1(name), contents);
    };
    // Both files must exist before the fixture is shown, because loading happens at activation.
    place("Phrase.log", phrase);
    place("Mean.log", mean);

    WindowFixture window;
    // Showing and activating the window is what starts the load, so the checks after this line see
    // its result.
    window.showAndActivate();
    TForm1& form = window.form();
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), primaryText);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), secondaryText);
    QCOMPARE(controls::ComboBox1(form)->items().size(), primaryEntries);
    QCOMPARE(controls::ComboBox2(form)->items().size(), secondaryEntries);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), primaryIndex);
    // Loading fills the fields from code, which raises no change event, so the counter text stays
    // empty.
    QCOMPARE(window.counter(), QString()); // no change event at start
    QVERIFY(window.dialogs.errors.isEmpty());
    // After startup the keyboard focus sits in the primary field's edit.
    QVERIFY(controls::ComboBox1(form)->lineEdit()->hasFocus());
}

void TestWindow::loadsOnlyOnce()
{
    m_workspace->writeFile(QStringLiteral("Phrase.log"), "apple\r\n");
    m_workspace->writeFile(QStringLiteral("Mean.log"), "alma\r\n");
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // An entry added in memory during the run. If a later activation reloaded the list, this entry
    // would be lost.
    controls::ComboBox1(form)->items().append("added during the run");
    // Changes the file on disk. If activation reread it, the list would read "changed" instead of
    // "apple".
    m_workspace->writeFile(QStringLiteral("Phrase.log"), "changed\r\n");

    // The offscreen platform never re-activates on its own: deliver a second activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);

    // The list is unchanged after a second activation, which shows that loading happens only on
    // the first one.
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)),
             (QByteArrayList{"apple", "added during the run"}));
}

void TestWindow::startupFailureGoesToErrorReport()
{
    m_workspace->writeFile(QStringLiteral("Phrase.log"), "a\r\nb\r\nc\r\n");
    WindowFixture window;
    // The list's capacity is set before the window shows, so the startup load meets the limit on
    // the third of the three lines.
    controls::ComboBox1(window.form())->items().setCapacity({2, 100});
    window.showAndActivate();
    // The failure is reported once through the error dialog, with the caption and text checked
    // below, and startup goes on.
    QCOMPARE(window.dialogs.errors.size(), 1);
    QCOMPARE(window.dialogs.errors[0].caption, u"tst_window"_qs);
    QCOMPARE(window.dialogs.errors[0].text, u"Unable to insert a line."_qs);
    // The lines that fit before the failure stay in the list: "a" and "b" are kept and "c" is
    // dropped.
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(window.form())),
             (QByteArrayList{"a", "b"}));
}

void TestWindow::completionKeepsTypedLettersAndPairs()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    fill(*controls::ComboBox1(form), {"apple", "Apricot", "banana"});
    fill(*controls::ComboBox2(form), {"alma", "sargabarack", "banan"});
    // Counts the primary field's changed signals from here on. The fills above come before the spy
    // and raise nothing anyway.
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    FieldEdit* edit = controls::ComboBox1(form)->lineEdit();

    // Completion with "a" picks the first entry in list order that starts with the typed letters,
    // here "apple". The untyped rest "pple" is selected, so the next key replaces it.
    WindowFixture::type(*controls::ComboBox1(form), u"a"_qs);
    QCOMPARE(edit->text(), u"apple"_qs);
    QCOMPARE(edit->selectedText(), u"pple"_qs);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 0);
    // Pairing: the secondary field shows the entry at the primary's new index 0, "alma".
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"alma"_qs);
    QCOMPARE(window.counter(), kCounter + u"0"_qs);
    QCOMPARE(changes.size(), 1);

    // "ap" still matches "apple" first, so the chosen index stays 0 and no new change is raised.
    // Only the selection shrinks, to "ple".
    WindowFixture::type(*controls::ComboBox1(form),
                        u"p"_qs); // same entry stays chosen: nothing raised
    QCOMPARE(edit->text(), u"apple"_qs);
    QCOMPARE(edit->selectedText(), u"ple"_qs);
    QCOMPARE(changes.size(), 1);

    // "apr" no longer matches "apple", and the match is case-insensitive, so "Apricot" at index 1
    // is chosen.
    WindowFixture::type(*controls::ComboBox1(form), u"r"_qs);
    // The letters typed keep their own case and only the completed tail comes from the entry:
    // "apr" + "icot" gives "apricot", not "Apricot".
    QCOMPARE(edit->text(), u"apricot"_qs);
    QCOMPARE(edit->selectedText(), u"icot"_qs);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"sargabarack"_qs);
    QCOMPARE(window.counter(), kCounter + u"1"_qs);
    QCOMPARE(changes.size(), 2);
}

void TestWindow::typingPastLastMatchEmptiesPartner()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    fill(*controls::ComboBox1(form), {"one", "two", "three"});
    fill(*controls::ComboBox2(form), {"egy", "ketto", "harom"});
    // Both fields start on the last pair, "three" and "harom".
    controls::ComboBox1(form)->setItemIndex(2);
    controls::ComboBox2(form)->setItemIndex(2);
    controls::ComboBox1(form)->lineEdit()->setFocus();
    // Moves the cursor to the end with no selection, so the typed letter is appended instead of
    // replacing completed text.
    controls::ComboBox1(form)->lineEdit()->end(false);

    // "threex" matches no entry. The choice falls to -1, the partner field is emptied, and the
    // counter reads -1.
    WindowFixture::type(*controls::ComboBox1(form), u"x"_qs);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"threex"_qs);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), QString());
    QCOMPARE(window.counter(), kCounter + u"-1"_qs);

    // Typing into the secondary field leaves the typed primary text alone.
    WindowFixture::type(*controls::ComboBox2(form), u"q"_qs);
    // Typing into the secondary field changes neither the primary's text nor the counter. The
    // counter follows only the primary field's index.
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"q"_qs);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"threex"_qs);
    QCOMPARE(window.counter(), kCounter + u"-1"_qs);
}

void TestWindow::backspaceAlwaysRaisesChange()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    // Backspace in an empty field removes nothing, yet it still raises one change, and the counter
    // reads -1 since nothing is chosen.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(window.counter(), kCounter + u"-1"_qs);

    fill(*controls::ComboBox1(form), {"word"});
    fill(*controls::ComboBox2(form), {"szo"});
    // Typing "w" completes to "word" and raises the second change.
    WindowFixture::type(*controls::ComboBox1(form), u"w"_qs); // "word", "ord" selected
    // Backspace removes the selected "ord", which raises the third change and leaves text that
    // matches no chosen entry, so the index becomes -1 and the partner is cleared.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"w"_qs); // the selection went
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), QString());
    QCOMPARE(changes.size(), 3);

    // Any other edit from the keyboard raises it too.
    controls::ComboBox1(form)->lineEdit()->home(false);
    // With the cursor at the start, Delete removes the "w". Like any keyboard edit it raises a
    // change, the fourth.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Delete);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), QString());
    QCOMPARE(changes.size(), 4);
}

void TestWindow::arrowKeysChooseAndPair_data()
{
    QTest::addColumn<bool>("inPrimary");
    QTest::addColumn<int>("primaryCount");
    QTest::addColumn<int>("secondaryCount");
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("partnerText");
    QTest::addColumn<QString>("counterEnd");
    // Six Down presses choose index 5 in a primary list of 7. The secondary list has only 3
    // entries, so no partner exists at index 5 and the partner text is empty.
    QTest::newRow("primary 5, secondary has 3") << true << 7 << 3 << 6 << QString() << u"5"_qs;
    // The arrows move the secondary field here, so the counter, which follows the primary field,
    // stays at -1. The primary text is also emptied because the primary list has no index 5.
    QTest::newRow("secondary 5, primary has 3") << false << 3 << 7 << 6 << QString() << u"-1"_qs;
    // Two presses choose index 1, and the partner shows "s1" because both lists reach that index.
    QTest::newRow("primary 1, both long") << true << 4 << 4 << 2 << u"s1"_qs << u"1"_qs;
}

void TestWindow::arrowKeysChooseAndPair()
{
    QFETCH(bool, inPrimary);
    QFETCH(int, primaryCount);
    QFETCH(int, secondaryCount);
    QFETCH(int, downPresses);
    QFETCH(QString, partnerText);
    QFETCH(QString, counterEnd);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    for (int i = 0; i < primaryCount; ++i)
        controls::ComboBox1(form)->items().append("p" + QByteArray::number(i));
    for (int i = 0; i < secondaryCount; ++i)
        controls::ComboBox2(form)->items().append("s" + QByteArray::number(i));
    TComboBox& field = inPrimary ? *controls::ComboBox1(form) : *controls::ComboBox2(form);
    TComboBox& partner = inPrimary ? *controls::ComboBox2(form) : *controls::ComboBox1(form);
    QSignalSpy changes(&field, &TComboBox::changed);
    // Starting with no choice, the first Down chooses index 0 and each further Down moves one on,
    // each raising a change. n presses end at index n - 1, so six presses give index 5.
    for (int i = 0; i < downPresses; ++i)
        WindowFixture::press(field, Qt::Key_Down);
    QCOMPARE(changes.size(), downPresses);
    QCOMPARE(field.itemIndex(), downPresses - 1);
    QCOMPARE(partner.lineEdit()->text(), partnerText);
    QCOMPARE(window.counter(), kCounter + counterEnd);
}

void TestWindow::mouseChoiceFromListRaisesChange()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    DropDownList* list = openPrimaryListOfThreePairs(form);
    QVERIFY(list->isVisible());
    // The third row's rectangle in list coordinates. It is reused after reopening, which relies on
    // the list opening again with the same geometry.
    const QRect row = list->rowRect(2);
    // Clicking a row chooses it, pairs the partner at that index ("harmadik") and closes the list.
    QTest::mouseClick(list, Qt::LeftButton, {}, row.center());
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"third"_qs);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"harmadik"_qs);
    QCOMPARE(changes.size(), 1);

    // Choosing the same entry again still raises the change event.
    QTest::mouseClick(controls::ComboBox1(form)->findChild<QToolButton*>(u"dropButton"_qs),
                      Qt::LeftButton);
    QTest::mouseClick(list, Qt::LeftButton, {}, row.center());
    QCOMPARE(changes.size(), 2);
}

void TestWindow::arrowKeysInOpenListChoose()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    DropDownList* list = openPrimaryListOfThreePairs(form);
    // From no choice, the first Down in the open list chooses row 0, "first", paired with "elso".
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"first"_qs);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"elso"_qs);
    QCOMPARE(changes.size(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->text(), u"masodik"_qs);
    QCOMPARE(window.counter(), kCounter + u"1"_qs);
    QCOMPARE(changes.size(), 2);
    // Up from index 1 goes back to index 0 and raises a change even though that entry was chosen
    // earlier.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"first"_qs);
    QCOMPARE(changes.size(), 3);
    // The list stays open on the chosen entry; closing it keeps the choice.
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentRow(), 0);
    // Escape closes the list without choosing anything new, so the change count stays at 3.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 0);
    QCOMPARE(changes.size(), 3);
    // Alt with an arrow closes the list as it opens it, choosing nothing.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 0);
    QCOMPARE(changes.size(), 3);
}

void TestWindow::enterInOpenListChoosesOnlyAShownHighlight()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    DropDownList* list = openPrimaryListOfThreePairs(form);
    // Two Downs choose "second" at index 1.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_X); // typing goes on in the text box and closes the list
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    // The text after typing "x" depends on how "x" was put into the field's text, so the test
    // records it instead of spelling it out.
    const QString typed = controls::ComboBox1(form)->lineEdit()->text();

    // Opened again with no entry chosen, the list highlights nothing, so Enter chooses nothing.
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    QTest::mouseClick(controls::ComboBox1(form)->findChild<QToolButton*>(u"dropButton"_qs),
                      Qt::LeftButton);
    QVERIFY(list->isVisible());
    // Return closes the list, but with no highlighted row there is nothing to choose: the text,
    // the index and the change count all stay as they were.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), typed);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    QCOMPARE(changes.size(), 0);
}

void TestWindow::outsidePressClosesDroppedList_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("emptyList");
    // Eight rows: each of the four press targets, first with a three-entry list and then with an
    // empty one.
    for (bool empty : {false, true}) {
        const char* list = empty ? "empty list" : "three entries";
        for (const char* target : {"drop button", "menu bar", "Data Take", "other window"})
            QTest::addRow("%s, %s", list, target) << QString::fromLatin1(target) << empty;
    }
}

void TestWindow::outsidePressClosesDroppedList()
{
    QFETCH(QString, target);
    QFETCH(bool, emptyList);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    if (!emptyList) {
        fill(*controls::ComboBox1(form), {"first", "second", "third"});
        // Choosing "second" beforehand lets the test check that the closing press leaves both the
        // choice and the text untouched.
        controls::ComboBox1(form)->setItemIndex(1);
    }
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    DropDownList* list = controls::ComboBox1(form)->popupList();
    // Opens the list through the window system, so it becomes the application's active popup and
    // later presses are routed to it first.
    clickThroughWindow(dropButton(*controls::ComboBox1(form)));
    QVERIFY(list->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), list);

    QWidget other;
    // The second window is placed 50 pixels beyond the list's bottom-right corner, so it cannot
    // overlap the list.
    other.setGeometry(QRect(list->geometry().bottomRight() + QPoint(50, 50), QSize(100, 100)));
    QWidget* pressed = nullptr;
    QPoint position;
    if (target == u"drop button") {
        pressed = dropButton(*controls::ComboBox1(form));
        position = pressed->rect().center();
    } else if (target == u"menu bar") {
        pressed = controls::MainMenu1(form);
        position = controls::MainMenu1(form)
                       ->actionGeometry(controls::MainMenu1(form)->actions().first())
                       .center();
    } else if (target == u"Data Take") {
        pressed = controls::SpeedButton1(form);
        position = QPoint(pressed->width() / 2, pressed->height() - 1); // below the list
    } else {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        pressed = &other;
        position = other.rect().center();
    }
    // Guards the premise of each row: the pressed point must lie outside the dropped list on
    // screen.
    QVERIFY(!list->geometry().contains(pressed->mapToGlobal(position)));
    QSignalSpy dataTake(controls::SpeedButton1(form), &QPushButton::clicked);
    // A hand's press and release are apart in time: what the press set going runs in between.
    QWidget* topLevel = pressed->window();
    const QPoint inWindow = pressed->mapTo(topLevel, position);
    // Only the press is sent here. The release comes later, so the effects of the press can be
    // checked on their own.
    QTest::mousePress(topLevel->windowHandle(), Qt::LeftButton, {}, inWindow);
    // Lets anything the press queued run before the checks, as it would between a real press and
    // release.
    QCoreApplication::processEvents();
    QVERIFY(!list->isVisible());
    QCOMPARE(changes.size(), 0);
    // The outside press closes the list without choosing, so an empty list keeps index -1 and the
    // three-entry list keeps index 1.
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), emptyList ? -1 : 1);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), emptyList ? QString() : u"second"_qs);
    // The closing press goes on to what it fell on: the menu opens, the button is pressed; but
    // the drop button does not open the list again.
    QWidget* popup = QApplication::activePopupWidget();
    if (target == u"menu bar") {
        QVERIFY(qobject_cast<QMenu*>(popup));
        // The menu opened by the press is closed so it does not stay as the active popup after the
        // test.
        popup->close();
    } else {
        QCOMPARE(popup, nullptr);
    }
    // Only a press on the Data Take button leaves that button held down. No other target affects
    // it.
    QCOMPARE(controls::SpeedButton1(form)->isDown(), target == u"Data Take");
    if (target == u"Data Take") { // the click asks for a pair; no answer is needed here
        window.dialogs.cancelPrompt();
        window.dialogs.cancelPrompt();
    }
    QTest::mouseRelease(topLevel->windowHandle(), Qt::LeftButton, {}, inWindow);
    // QPushButton emits clicked on release, so the release completes exactly one Data Take click
    // in that row and none elsewhere.
    QCOMPARE(dataTake.size(), target == u"Data Take" ? 1 : 0);
}

void TestWindow::droppedListKeysAndMouse()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // A hundred entries, far more than the 8 rows the dropped list shows, so paging and scrolling
    // have room to move.
    for (int i = 0; i < 100; ++i)
        controls::ComboBox1(form)->items().append("entry " + QByteArray::number(i));
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    DropDownList* list = controls::ComboBox1(form)->popupList();
    // F4 on the field drops its list.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_F4);
    QVERIFY(list->isVisible());
    QCOMPARE(list->visibleRows(), 8);

    // Page and Home/End keys choose as the arrow keys do, and the chosen row stays on screen.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_PageDown, 0}, {Qt::Key_PageDown, 7}, {Qt::Key_End, 99},
                 {Qt::Key_PageUp, 92},  {Qt::Key_Home, 0},     {Qt::Key_Down, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        QCOMPARE(controls::ComboBox1(form)->itemIndex(), step.row);
        QCOMPARE(list->currentRow(), step.row);
        // A non-empty row rectangle is how these tests tell that a row lies in the shown part of
        // the list.
        QVERIFY(!list->rowRect(step.row).isEmpty());
    }
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"entry 1"_qs);
    // Each of the six steps above raised one change.
    QCOMPARE(changes.size(), 6);

    // The wheel scrolls without choosing; the row under the mouse is highlighted; a click
    // chooses it.
    QWheelEvent wheel(QPointF(10, 10), list->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // One wheel notch down, a delta of -120, moves the top row from 0 to 3 without changing the
    // chosen index.
    QApplication::sendEvent(list, &wheel);
    QCOMPARE(list->topRow(), 3);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1);
    // After the scroll, rows 3 to 10 are shown, so row 5 is on screen and has a rectangle to
    // hover.
    const QRect row = list->rowRect(5);
    // Hovering moves the highlight to row 5 but chooses nothing, so the change count stays at 6.
    QTest::mouseMove(list, row.center());
    QCOMPARE(list->currentRow(), 5);
    QCOMPARE(changes.size(), 6);
    // Return chooses the hovered row: index 5 and the seventh change.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 5);
    QCOMPARE(changes.size(), 7);
}

void TestWindow::droppedListTakesFieldLook_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("webStyle");
    QTest::addColumn<QString>("family");
    // The primary field's font family is "Comic Sans MS", and the secondary field's is "Arial".
    QTest::newRow("primary") << true << false << u"Comic Sans MS"_qs;
    QTest::newRow("primary, http:// style") << true << true << u"Comic Sans MS"_qs;
    QTest::newRow("secondary") << false << false << u"Arial"_qs;
}

void TestWindow::droppedListTakesFieldLook()
{
    QFETCH(bool, primary);
    QFETCH(bool, webStyle);
    QFETCH(QString, family);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    TComboBox& field = primary ? *controls::ComboBox1(form) : *controls::ComboBox2(form);
    if (webStyle)
        WindowFixture::type(field, u"http://"_qs);
    fill(field, {"zero", "one", "two"});
    field.setItemIndex(1);
    WindowFixture::press(field, Qt::Key_F4);
    DropDownList* list = field.popupList();
    QVERIFY(list->isVisible());

    const FieldEdit* edit = field.lineEdit();
    QCOMPARE(list->font().family(), family);
    // The dropped list takes the whole font of the field's edit, underline included, and its base
    // and text colours.
    QCOMPARE(list->font(), edit->font());
    QCOMPARE(list->font().underline(), webStyle);
    const QColor background = edit->palette().color(QPalette::Base);
    const QColor text = edit->palette().color(QPalette::Text);
    QCOMPARE(list->palette().color(QPalette::Base), background);
    QCOMPARE(list->palette().color(QPalette::Text), text);
    // The primary field sits on the form's ToolTipBase colour, with blue text in the web look and
    // WindowText otherwise. The secondary field has white text on the Highlight colour.
    if (primary) {
        QCOMPARE(background, form.palette().color(QPalette::ToolTipBase));
        QCOMPARE(text, webStyle ? QColor(0, 0, 255) : form.palette().color(QPalette::WindowText));
    } else {
        QCOMPARE(background, form.palette().color(QPalette::Highlight));
        QCOMPARE(text, QColor(Qt::white));
    }

    // As painted: the rows on the field's background, the chosen row highlighted in a colour
    // that stands out from it.
    const QImage image = list->grab().toImage();
    // Samples one pixel per row, 2 pixels in from the row's right edge and halfway down it.
    const auto colourAt = [&](int row) {
        const QRect rect = list->rowRect(row);
        return image.pixelColor(rect.right() - 2, rect.center().y());
    };
    // Row 0 is not chosen, so it shows the field's background. Row 1 is chosen (index 1) and shows
    // the list's highlight colour.
    QCOMPARE(colourAt(0), background);
    QCOMPARE(colourAt(1), list->highlightColour());
    const QColor highlight = colourAt(1);
    // The highlight must differ from the background by at least 96 in the sum of the absolute red,
    // green and blue differences.
    QVERIFY(qAbs(highlight.red() - background.red()) +
                qAbs(highlight.green() - background.green()) +
                qAbs(highlight.blue() - background.blue()) >=
            96);
}

void TestWindow::altWithPrintableKeyIsNoText_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("changes");
    // Plain Alt and Alt+Shift with a printable key put no text into the field and raise no change.
    QTest::newRow("Alt") << int(Qt::AltModifier) << QString() << 0;
    QTest::newRow("Alt+Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << QString() << 0;
    // Ctrl+Alt and the group switch modifier are both treated as AltGr. The "x" is typed as text,
    // completes to "xylophone" and raises one change.
    QTest::newRow("AltGr as Ctrl+Alt")
        << int(Qt::ControlModifier | Qt::AltModifier) << u"xylophone"_qs << 1;
    QTest::newRow("AltGr as group switch") << int(Qt::GroupSwitchModifier) << u"xylophone"_qs << 1;
}

void TestWindow::altWithPrintableKeyIsNoText()
{
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    QFETCH(int, changes);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    fill(*controls::ComboBox1(form), {"xylophone"});
    QSignalSpy spy(controls::ComboBox1(form), &TComboBox::changed);
    controls::ComboBox1(form)->lineEdit()->setFocus();
    // sendKeyEvent carries the text "x" along with the modifiers, so whether that text is typed
    // depends only on the modifier combination under test.
    QTest::sendKeyEvent(QTest::Click, controls::ComboBox1(form)->lineEdit(), Qt::Key_X, u"x"_qs,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), shown);
    QCOMPARE(spy.size(), changes);

    // A menu's access key still opens it.
    QTest::keyClick(controls::ComboBox1(form)->lineEdit(), Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->title(), u"&File"_qs);
    menu->close();
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), shown);
}

void TestWindow::longEntryKeepsItsWholeBytes_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("shownLength");
    // The number of characters the field's edit shows, from shownText.
    const int limit = int(shownText::kFieldCharacters);
    // 39,990 'a' plus 10 digits is 40,000 characters, all shown in the edit. This row holds only
    // while the limit is at least 40,000.
    QTest::newRow("40,000 characters") << QByteArray(39'990, 'a') + "0123456789" << 40'000;
    // 5,000 characters beyond the limit: the edit shows exactly the limit, and the rest lives only
    // in the field's bytes.
    QTest::newRow("past what the field shows")
        << QByteArray(limit, 'b') + QByteArray(5'000, 'c') << limit;
    QByteArray accents;
    // limit + 10 characters of two bytes each, 2 × (limit + 10) bytes in all. The shown length is
    // still counted in characters, so it is the limit.
    for (int i = 0; i < limit + 10; ++i)
        accents += "\xC3\xA9"; // é, two bytes
    QTest::newRow("two-byte characters past it") << accents << limit;
}

void TestWindow::longEntryKeepsItsWholeBytes()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, shownLength);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // The partner is longer still and is kept whole the same way.
    const QByteArray partner = "partner" + entry;
    fill(*controls::ComboBox1(form), {"short", entry});
    fill(*controls::ComboBox2(form), {"rovid", partner});
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down);
    // From no choice, the first Down chooses "short" and the second chooses the long entry at
    // index 1 along with its long partner.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down); // chosen: shown, paired
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text().size(), shownLength);
    // The edit shows the first characters of the entry; encoded back to UTF-8 they must be a
    // prefix of its bytes.
    QVERIFY(entry.startsWith(controls::ComboBox1(form)->lineEdit()->text().toUtf8()));
    // The field's text() gives the entry's whole bytes even though the edit shows fewer
    // characters.
    QCOMPARE(controls::ComboBox1(form)->text(), entry);
    QCOMPARE(controls::ComboBox2(form)->text(), partner);

    // Commands that take the text shown in the field take it whole: added, recorded.
    window.trigger("PrimaryField1");
    QCOMPARE(controls::ComboBox1(form)->items().at(2), entry);
    window.trigger("SaveActual1");
    // The recorded pair is the primary text, CRLF, the marker "<<<<TRANSLATE>>>" with two spaces,
    // the partner, and CRLF, each text whole.
    QCOMPARE(form.Memo1.text(), entry + "\r\n<<<<TRANSLATE>>>  " + partner + "\r\n");
    QVERIFY(window.dialogs.errors.isEmpty());

    // Set from code, it is kept whole too.
    controls::ComboBox2(form)->setText(entry);
    QCOMPARE(controls::ComboBox2(form)->text(), entry);
}

void TestWindow::longEntryCompletedAndEdited()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    const int limit = int(shownText::kFieldCharacters);
    // "Q" followed by limit + 100 'u' characters: limit + 101 bytes, longer than the edit can
    // show.
    const QByteArray entry = "Q" + QByteArray(limit + 100, 'u');
    fill(*controls::ComboBox1(form), {entry});

    // Completion shows the typed letter and the beginning of the rest; the text is whole.
    WindowFixture::type(*controls::ComboBox1(form), u"q"_qs);
    FieldEdit* edit = controls::ComboBox1(form)->lineEdit();
    QCOMPARE(edit->text().size(), limit);
    QCOMPARE(edit->selectionStart(), 1);
    QCOMPARE(controls::ComboBox1(form)->text(), "q" + entry.mid(1));

    // Edited, the field's text is what it shows.
    edit->end(false);
    WindowFixture::type(*controls::ComboBox1(form), u"!"_qs);
    QCOMPARE(edit->text().size(), limit + 1);
    // Once edited, the field's text is only what the edit shows: "q", limit - 1 'u' characters,
    // then "!". The hidden tail past the limit is gone.
    QCOMPARE(controls::ComboBox1(form)->text(), "q" + entry.mid(1, limit - 1) + "!");
}

void TestWindow::codeChangesRaiseNothing()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    QSignalSpy changes(controls::ComboBox1(form), &TComboBox::changed);
    fill(*controls::ComboBox1(form), {"a", "b", "c"});
    // Choosing "b" from code.
    controls::ComboBox1(form)->setItemIndex(1);
    // Setting text from code drops the choice to -1.
    controls::ComboBox1(form)->setText("typed by code");
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    controls::ComboBox1(form)->setItemIndex(2);
    // Removing the entry before the chosen one shifts the index from 2 to 1, so it still points at
    // "c".
    controls::ComboBox1(form)->items().removeAt(0);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1); // still "c"
    // Removing the chosen entry itself leaves no choice (-1), while the text it showed stays in
    // the edit.
    controls::ComboBox1(form)->items().removeAt(1);
    QCOMPARE(controls::ComboBox1(form)->itemIndex(), -1);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"c"_qs); // the text stays
    controls::ComboBox1(form)->clear();
    // None of the code calls above raised a change, and the counter was never set.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(window.counter(), QString());
}

void TestWindow::webColouring()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // "http:/" is one character short of the prefix and gets no colouring.
    WindowFixture::type(*controls::ComboBox1(form), u"http:/"_qs);
    QVERIFY(!isWebStyle(*controls::ComboBox1(form)));
    WindowFixture::type(*controls::ComboBox1(form), u"/"_qs);
    QVERIFY(isWebStyle(*controls::ComboBox1(form)));
    WindowFixture::type(*controls::ComboBox1(form),
                        u"example.com"_qs); // stays while the address grows
    QVERIFY(isWebStyle(*controls::ComboBox1(form)));
    for (int i = 0; i < 18; ++i)
        WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    QVERIFY(isPlain(*controls::ComboBox1(form)));

    WindowFixture::type(*controls::ComboBox1(form), u"HTTP://"_qs);
    QVERIFY(!isWebStyle(*controls::ComboBox1(form)));
    controls::ComboBox1(form)->setText("");

    // An entry longer than "http://" chosen from the list does not colour.
    controls::ComboBox1(form)->items().append("http://example.com");
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"http://example.com"_qs);
    QVERIFY(!isWebStyle(*controls::ComboBox1(form)));
}

void TestWindow::reducedEditionHasNoWebColouring()
{
    // The Basic edition runs the same field logic without the web colouring.
    WindowFixture window(Edition::Basic);
    window.showAndActivate();
    TForm1& form = window.form();
    // The edit's text colour before typing, which typing must leave as it is.
    const QColor designed = controls::ComboBox1(form)->lineEdit()->palette().color(QPalette::Text);
    WindowFixture::type(*controls::ComboBox1(form), u"http://"_qs);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->palette().color(QPalette::Text), designed);
    QVERIFY(!controls::ComboBox1(form)->lineEdit()->font().underline());
    QCOMPARE(window.counter(), kCounter + u"-1"_qs); // pairing and counter still run
}

void TestWindow::counterShowsAndHides_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("startHeight");
    // Start heights of the client area: 87 in the Full edition, where Image1 ends at 83 + 4, and
    // 81 in Basic, where Image1 is absent and SpeedButton1 ends at 48 + 33.
    QTest::newRow("full") << int(Edition::Full) << 87;
    QTest::newRow("basic") << int(Edition::Basic) << 81;
}

void TestWindow::counterShowsAndHides()
{
    QFETCH(int, edition);
    QFETCH(int, startHeight);
    WindowFixture window(static_cast<Edition>(edition));
    window.showAndActivate();
    TForm1& form = window.form();
    QCOMPARE(form.clientSize(), QSize(593, startHeight));
    window.trigger("On1");
    QVERIFY(controls::StatusBar1(form)->isVisible());
    // With the status bar shown, the client area reaches the bar's bottom edge: 80 + 30 = 110.
    QCOMPARE(form.clientSize(), QSize(593, 110));
    QCOMPARE(window.counter(), QString()); // showing it sets no text
    window.trigger("Off1");
    // Hiding the bar gives back the start height of the edition.
    QCOMPARE(form.clientSize(), QSize(593, startHeight));
    // The counter text stays up to date while the bar is hidden.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    QCOMPARE(window.counter(), kCounter + u"-1"_qs);
    QVERIFY(!controls::StatusBar1(form)->isVisible());
}

void TestWindow::controlsAtTheirPlaces()
{
    // The window's numbers, control by control in creation order (later ones lie above earlier
    // ones): the place in each edition (none: left out of the reduced edition), whether it shows
    // at start, its font and its colours where it has its own.
    struct Place {
        const char* name;
        QRect full;
        QRect basic;
        bool visible;
        // The fields from here on are checked only when set: a null family skips the font, and an
        // invalid colour skips that colour.
        const char* family = nullptr;
        int pixels = 0;
        QColor background = {};
        QColor text = {};
    };
    const QPalette desktop = QApplication::palette();
    // Rows follow creation order. An empty QRect is null, which marks the control as absent from
    // that edition.
    const Place places[] = {
        {"SpeedButton1", {0, 48, 593, 33}, {0, 48, 593, 33}, true},
        {"SpeedButton2", {0, 48, 593, 33}, {0, 48, 593, 33}, false},
        {"Image1", {0, 83, 593, 4}, {}, true},
        {"ComboBox1",
         {0, 0, 593, 25},
         {0, 0, 593, 25},
         true,
         "Comic Sans MS",
         12,
         desktop.color(QPalette::ToolTipBase)},
        {"ComboBox2",
         {0, 24, 593, 23},
         {0, 24, 593, 23},
         true,
         "Arial",
         12,
         desktop.color(QPalette::Highlight)},
        {"RichEdit1", {0, 80, 593, 81}, {0, 72, 593, 86}, false},
        {"OleContainer1", {168, 0, 25, 33}, {168, 0, 25, 33}, false},
        {"StatusBar1",
         {0, 80, 593, 30},
         {0, 80, 593, 30},
         false,
         "Tahoma",
         16,
         QColor(236, 233, 216),
         desktop.color(QPalette::ButtonText)},
        {"OleContainer2", {336, 8, 121, 17}, {}, false},
    };
    // The whole table is checked once per edition, each time on a new fixture.
    for (const Edition edition : {Edition::Full, Edition::Basic}) {
        WindowFixture window(edition);
        window.showAndActivate();
        QWidget* client = window.form().centralWidget();
        // The index of the previous control among the central widget's children. Each control must
        // come later than the one before it, which keeps the stacking order of the table.
        int stacked = -1;
        for (const Place& place : places) {
            const QRect geometry = edition == Edition::Full ? place.full : place.basic;
            auto* widget = window.form().findChild<QWidget*>(QString::fromLatin1(place.name));
            // A null place means the control must not exist at all in this edition.
            if (geometry.isNull()) {
                QVERIFY2(!widget, place.name);
                continue;
            }
            QVERIFY2(widget, place.name);
            QCOMPARE(widget->geometry(), geometry);
            QCOMPARE(widget->isVisible(), place.visible);
            const int order = int(client->children().indexOf(widget));
            QVERIFY2(order > stacked, place.name);
            stacked = order;
            auto* field = qobject_cast<TComboBox*>(widget);
            // For a combo field the font and colours belong to its line edit, so those are read
            // there.
            QWidget* looks = field ? field->lineEdit() : widget;
            if (place.family) {
                QCOMPARE(looks->font().family(), QString::fromLatin1(place.family));
                QCOMPARE(looks->font().pixelSize(), place.pixels);
            }
            if (place.background.isValid())
                QCOMPARE(looks->palette().color(looks->backgroundRole()), place.background);
            if (place.text.isValid())
                QCOMPARE(looks->palette().color(looks->foregroundRole()), place.text);
        }
        // Beyond the table: the status bar uses a bold font, the Data Take button never takes
        // focus, and the primary edit shows a pointing-hand cursor.
        QCOMPARE(controls::StatusBar1(window.form())->font().bold(), true);
        QCOMPARE(controls::SpeedButton1(window.form())->focusPolicy(), Qt::NoFocus);
        QCOMPARE(controls::ComboBox1(window.form())->lineEdit()->cursor().shape(),
                 Qt::PointingHandCursor);
    }
}

void TestWindow::menuTree_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QStringList>("expected"); // "path > caption = ObjectName", in menu order
    // Entries present in both editions, in menu order, before any Full-only Tools items.
    const QStringList shared = {
        "&File = Files1",
        "&File > &Open List Primary Field As.... = OpenList1",
        "&File > &Open Notes As.... = OpenAs1",
        "&File > &Save Notes As... = SaveAs1",
        "&File > &Save List Primary Field As... = SaveListOtherName1",
        "&File > &Save Actual Fields... = SaveActual1",
        "&File > &Save Both Fields Consecutively... = SaveBoth1",
        "&File > &Close Editor... = CloseEditor1",
        "&File > &Quit = Exit2",
        "&Tools = ools1",
        "&Tools > &Clear Primary Field = ClearPrimaryFiled1",
        "&Tools > &Clear Secondary Field = ClearSecondaryField1",
        "&Tools > &Clear All Fields = Exit1",
        "&Tools > &Step = Step1",
        "&Tools > &Step > &Field Cursor 1 = Field11",
        "&Tools > &Step > &Field Cursor 2 = Field21",
        "&Tools > &Step > &All Field Cursors... = AllFieldCursors1",
        "&Tools > &Delete Actual Registration... = Delete1",
        "&Tools > &Save Fields... = SaveFields1",
        "&Tools > &Delete All Fields Registration Throughout ... = Other1",
        "&Tools > &Special Bidding Stripe Execution... = Other2",
        "&Tools > &Know Files Run.... = RunAKnowFile1",
        "&Tools > &Run a Files Windows Directory... = RunaFiles1",
        "&Tools > &Counter = Counter1",
        "&Tools > &Counter > &On = On1",
        "&Tools > &Counter > &Off = Off1",
    };
    // Two Tools items that only the Full edition has. They follow the shared Tools items.
    const QStringList fullTools = {
        "&Tools > &Other File Running... = OtherFileRunning1",
        "&Tools > &Connect To Web... = ConnectToWeb1",
    };
    const QStringList other = {
        "&Other = Other3",
        "&Other > &New Data Take... = N1",
        "&Other > &Close New Data Take... = CloseDataTake1",
        "&Other > &New Data Take File... = SaveFields2",
        "&Other > &New Data Take File... > &Open... = Open1",
        "&Other > &New Data Take File... > &Save... = Save1",
        "&Other > &Insert = Insert1",
        "&Other > &Insert > &Date And Time... = DateTime1",
        "&Other > &Insert > &Date And Time encoded format... = imeCodeFormate1",
        "&Other > &Insert > &Root Directory List... = DirectoryList1",
        "&Other > &Insert > &Program Files List... = ProgramFilesList1",
        "&Other > &Insert > &Choose a directory... = ChooseaDirectory1",
        "&Other > &Insert > &Files = Files2",
        "&Other > &Insert > &Files > &Root... = Root1",
        "&Other > &Insert > &Files > &Windows... = Windows1",
        "&Other > &Insert > &Files > &Any... = Any1",
        "&Other > &Add Data To List = AddDataToList1",
        "&Other > &Add Data To List > &Primary Field... = PrimaryField1",
        "&Other > &Add Data To List > &Secundary Field... = SecundaryField1",
        "&Other > &Add Data To List > &All Field... = AllField1",
        "&Other > &Delete Data From List = DeleteDataFromList1",
        "&Other > &Delete Data From List > &Primary Field Actual Data... = PrimaryFieldFromData1",
        "&Other > &Delete Data From List > &Secundary Field Actual Data.. = "
        "SecundaryFieldActualData1",
        "&Other > &Delete Data From List > &Both Field Actual Data... = BothFieldActualData1",
        "&Other > &Append Data From List = AppendDataFromList1",
        "&Other > &Append Data From List > &Primary Field... = PrimaryField2",
        "&Other > &Append Data From List > Secundary Field... = SecundaryField2",
        "&Other > &Append Data From List > &Both Fields... = BothFields1",
        "&Other > &Special Data Handler = SpecialDataHandler1",
        "&Other > &Special Data Handler > &Write An Actual Data In Registry Database... = "
        "WriteDatasFromRegistryDatabase1",
        "&Other > &Special Data Handler > &Read Actual Data From Registry Database... = "
        "ReadDatasFromRegistryDatabase1",
        "&Other > &Generate = Generate1",
        "&Other > &Generate > &Ordinal number... = N2",
        "&Other > &Generate > &Ordinal Character... = Character1",
        "&Other > &Generate > &Randomize Words  (From 4. Character)... = RandomizeWords1",
        "&Other > &Generate > &Randomize Words  (From 5. Characters)... = "
        "RandomizeWordsFrom5Characters1",
        "&Other > &Generate > &Randomize Words Other Method   (From 4. Character)... = "
        "RandomizeWord1",
        "&Other > &Generate > &Randomize Words Other Method   (From 5. Character)... = "
        "RandomizeWordsOtherMethodFrom5Character1",
        "&Other > &Generate > &Randomize Words Other Method   (From 6. Character)... = "
        "RandomizeWordsOtherMethodFrom6Character1",
        "&Other > &Generate > &Randomize Variations   (From  4. Character)... = "
        "RandomizeVariations1",
        "&Other > &Generate > &Web Address... = WebAddress1",
        "&Other > &Generate > &More... = More1",
        "&Other > &Generate > &More... > & 3 Character Words... = N3CharacterWords1",
        "&Other > &Generate > &More... > & 6 Character Words... = N6CharacterWords1",
        "&Other > &Generate > &More... > & 7 Character Words... = N7CharacterWords1",
        "&Other > &Generate > &More... > & 8 Character Words... = N8CharacterWords1",
        "&Other > &Generate > &More... > & 9 Character Words... = N9CharacterWords1",
        "&Other > &Generate > &More... > & 10 Character Words... = N10CharacterWords1",
        "&Other > &Generate > &More... > & 11 Character Words... = N11CharacterWords1",
        "&Other > &Generate > &More... > & 12 Character Words... = N12CharacterWords1",
    };
    // The Full edition's Automatic Registration submenu under Other, and its Routines Continues
    // and Web menus.
    const QStringList fullTail = {
        "&Other > &Automatic Registration = AutomaticRegistration1",
        "&Other > &Automatic Registration > &On = On2",
        "&Other > &Automatic Registration > &Off = Off2",
        "&Routines Continues = Routines1",
        "&Routines Continues > &Word Generator... = WordGenerator1",
        "&Web = Web1",
        "&Web > &Online Contact... = Contact1",
        "&Web > &Offline Contact... = OfflineContact1",
    };
    // Basic is the Full tree without the two Tools items and the tail.
    QTest::newRow("full") << int(Edition::Full) << shared + fullTools + other + fullTail;
    QTest::newRow("basic") << int(Edition::Basic) << shared + other;
}

void TestWindow::menuTree()
{
    QFETCH(int, edition);
    QFETCH(QStringList, expected);
    WindowFixture window(static_cast<Edition>(edition));
    QStringList found;
    // Walks the menu tree depth first, recording each action before the actions of its submenu. A
    // separator would be recorded with empty text, so matching the list also requires that the
    // menus hold none.
    std::function<void(const QList<QAction*>&, const QString&)> walk =
        [&](const QList<QAction*>& actions, const QString& path) {
            for (QAction* action : actions) {
                const QString itemPath =
                    path.isEmpty() ? action->text() : path + u" > "_qs + action->text();
                found << itemPath + u" = "_qs + action->objectName();
                if (action->menu())
                    walk(action->menu()->actions(), itemPath);
            }
        };
    // The walk starts from the menu bar's top-level actions with an empty path. The window is
    // never shown for this check.
    walk(controls::MainMenu1(window.form())->actions(), QString());
    QCOMPARE(found, expected);
    // At start, Close Editor is disabled and Quit is enabled.
    QVERIFY(!window.action("CloseEditor1")->isEnabled());
    QVERIFY(window.action("Exit2")->isEnabled());
}

void TestWindow::windowTexts()
{
    WindowFixture window;
    TForm1& form = window.form();
    QCOMPARE(form.windowTitle(),
             u"Word, Phrase, Slange, Sentence And Meaning Collector & Other... "_qs);
    QCOMPARE(controls::SpeedButton1(form)->text(), u"Data Take..."_qs);
    QCOMPARE(controls::SpeedButton1(form)->toolTip(), u"Data Take...."_qs);
    QCOMPARE(controls::SpeedButton2(form)->text(), u"New Data Take..."_qs);
    QCOMPARE(controls::SpeedButton2(form)->toolTip(), QString());
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->toolTip(), u"Field 1"_qs);
    QCOMPARE(controls::ComboBox2(form)->lineEdit()->toolTip(), u"Field 2"_qs);
    // The literal text of the counter prefix, trailing double space included.
    QCOMPARE(kCounter, u"Entry/Registration Counter:  "_qs);
    // The window keeps its close button but has no minimise or maximise button, and equal minimum
    // and maximum sizes fix its size.
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

void TestWindow::unwritableCharacterTypedAsQuestionMark()
{
    // A single-byte Central European codec for the window's text. Characters it cannot encode
    // become '?'.
    static const TextCodec centralEuropean(TextCodec::Kind::Windows1250);
    WindowFixture window(Edition::Full, centralEuropean);
    window.showAndActivate();
    TForm1& form = window.form();
    // The first character exists in this codec and is kept, while the second does not and is typed
    // as "?".
    WindowFixture::type(*controls::ComboBox1(form), u"ő中"_qs);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->text(), u"ő?"_qs);
    // The field's bytes hold the codec's single byte for the first character followed by a literal
    // '?'.
    QCOMPARE(controls::ComboBox1(form)->text(), QByteArray("\xF5?"));
}

void TestWindow::quitClosesWithoutSaving()
{
    WindowFixture window;
    window.showAndActivate();
    // A list change that is never saved.
    controls::ComboBox1(window.form())->items().append("unsaved");
    window.trigger("Exit2");
    QVERIFY(!window.form().isVisible());
    // Quitting writes no Phrase.log, even though the list changed, and brings up no unexpected
    // dialog.
    QVERIFY(!m_workspace->exists(u"Phrase.log"_qs));
    QVERIFY(window.dialogs.unexpected.isEmpty());
}

void TestWindow::grownWindowStaysOnScreen_data()
{
    // The number of pixels left between the window frame's bottom and the bottom of the screen's
    // available area.
    QTest::addColumn<int>("roomBelow"); // between the window and the bottom of the free area
    QTest::addColumn<bool>("movesUp");
    QTest::newRow("room to grow") << 500 << false;
    QTest::newRow("at the bottom") << 5 << true;
}

void TestWindow::grownWindowStaysOnScreen()
{
    QFETCH(int, roomBelow);
    QFETCH(bool, movesUp);
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    const QRect area = form.screen()->availableGeometry();
    // Places the frame so that exactly roomBelow pixels remain below it. With an area bottom of
    // 1079, a frame height of 200 and roomBelow 5, y is 1080 - 5 - 200 = 875 and the frame's
    // bottom is 1074.
    form.move(area.left() + 10, area.bottom() + 1 - roomBelow - form.frameGeometry().height());
    const QRect before = form.frameGeometry();
    m_workspace->writeFile(u"notes.txt"_qs, "a note\r\n");
    window.dialogs.chooseFile(QDir::current().absoluteFilePath(u"notes.txt"_qs));
    // Opening notes shows RichEdit1, which makes the window taller.
    window.trigger("OpenAs1");
    QVERIFY(controls::RichEdit1(form)->isVisible());
    const QRect after = form.frameGeometry();
    QVERIFY(after.height() > before.height());
    // After growing, the window stays inside the available area and keeps its left edge. It moves
    // up only when it lacks room below, and then its bottom lines up with the area's bottom.
    QVERIFY(area.contains(after));
    QCOMPARE(after.left(), before.left());
    QCOMPARE(after.top() < before.top(), movesUp);
    if (movesUp)
        QCOMPARE(after.bottom(), area.bottom());
}

void TestWindow::windowIconIsBuiltIn()
{
    // Uninstalled, no icon theme has the program's icon: the built-in one stands in.
    const QIcon icon = applicationIcon();
    // Asking for 16 and 256 pixels must give pixmaps of exactly those sizes.
    for (int size : {16, 256})
        QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
}

// QTEST_MAIN builds the application and runs every private slot in order. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
