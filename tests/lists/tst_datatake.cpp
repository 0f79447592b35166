// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListsFixture.h"
#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "dialogs/InputQuery.h"
#include "dialogs/QtDialogs.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/FileIO.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Action names that commandsAreWiredInBothEditions looks up one by one through window.action(), so
// each must match an action's name exactly as spelled here, odd spellings included; a name with no
// action, or a disabled one, fails that test.
const char* const kCommands[] = {
    "N1",
    "CloseDataTake1",
    "PrimaryField1",
    "SecundaryField1",
    "AllField1",
    "PrimaryField2",
    "SecundaryField2",
    "BothFields1",
    "PrimaryFieldFromData1",
    "SecundaryFieldActualData1",
    "BothFieldActualData1",
    "Delete1",
    "ClearPrimaryFiled1",
    "ClearSecondaryField1",
    "Exit1",
    "Field11",
    "Field21",
    "AllFieldCursors1",
    "SaveFields1",
    "Other1",
    "OpenList1",
    "SaveListOtherName1",
    "SaveActual1",
    "SaveBoth1",
    "Open1",
    "Save1",
};

// Clicks whatever button lies at the wide button's place, as the mouse would reach it.
QWidget* clickWideButton(TForm1& form)
{
    // childAt returns the topmost visible child under that point of the central widget, so when
    // one button lies over another the upper one takes the click; the returned widget lets callers
    // check which button it was.
    QWidget* button = form.centralWidget()->childAt(QPoint(300, 60));
    // With nothing under the point no click is sent and a null pointer is returned, which then
    // fails the caller's comparison with the expected button.
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    return button;
}

// Keys written as "Down Up Home Right S-End" ("S-" holds Shift), pressed in the field.
void pressKeys(TComboBox& field, const QString& keys)
{
    // Built once and shared by all calls; only these five names are known, and any other word
    // fails the QVERIFY2 below with that word as the message.
    static const QHash<QString, Qt::Key> names{{u"Down"_qs, Qt::Key_Down},
                                               {u"Up"_qs, Qt::Key_Up},
                                               {u"Home"_qs, Qt::Key_Home},
                                               {u"End"_qs, Qt::Key_End},
                                               {u"Right"_qs, Qt::Key_Right}};
    // SkipEmptyParts lets doubled spaces add nothing; key is taken by value so the "S-" prefix can
    // be cut off in place, e.g. "S-End" becomes End with Shift held.
    for (QString key : keys.split(u' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        if (key.startsWith(u"S-")) {
            modifiers = Qt::ShiftModifier;
            key = key.mid(2);
        }
        // QVERIFY2 in a void helper returns from the helper only, so an unknown name stops the
        // remaining keys while the test is still marked failed.
        QVERIFY2(names.contains(key), qPrintable(key));
        WindowFixture::press(field, names.value(key), modifiers);
    }
}

} // namespace

// Each slot ending in _data fills the rows that the slot of the same name without it runs once per
// row.
class TestDataTake : public QObject {
    Q_OBJECT
private slots:
    void commandsAreWiredInBothEditions_data();
    void commandsAreWiredInBothEditions();
    void dataTake_data();
    void dataTake();
    void dataTakeStopsAtTheFileItCannotWrite_data();
    void dataTakeStopsAtTheFileItCannotWrite();
    void newDataTakeThenDataTake();
    void addShownTexts_data();
    void addShownTexts();
    void deleteChosenEntries_data();
    void deleteChosenEntries();
    void clearKeepsColourAndCounter_data();
    void clearKeepsColourAndCounter();
    void stepInsertsBlankAtCaret_data();
    void stepInsertsBlankAtCaret();
    void deleteAllThroughout_data();
    void deleteAllThroughout();
    void promptTakes255CharactersAndAnswersKeys_data();
    void promptTakes255CharactersAndAnswersKeys();
    void promptAnswerStaysOneLine();
    void saveShowsProgressWithoutCancel();
};

// A save that takes a while shows its progress over both files, with nothing to cancel: a Cancel
// pressed meanwhile changes nothing, and both files are written whole.
void TestDataTake::saveShowsProgressWithoutCancel()
{
    // Each pass adds 8 bytes to phrase and 9 to mean, so the loop runs 524288 / 8 = 65536 times,
    // leaving phrase at 524288 bytes and mean at 589824, large enough that the slow writes report
    // several advances.
    QByteArray phrase, mean;
    while (phrase.size() < (512 << 10)) {
        phrase += "phrase\r\n";
        mean += "meaning\r\n";
    }
    ListsFixture lists(phrase, mean);
    lists.dialogs().progresses.clear(); // that of the start load
    // Scripts a Cancel during the save's progress dialog; the checks below show it neither stops
    // the save nor shortens either file.
    lists.dialogs().cancelProgressAt(1);
    // With both log files gone, the save asks one yes/no question per file, and both answers must
    // be queued before the command runs because the dialogs are answered from the script in order.
    QFile::remove(u"Phrase.log"_qs);
    QFile::remove(u"Mean.log"_qs);
    lists.dialogs().answerYesNo(true); // both files were removed since the start: write them anew
    lists.dialogs().answerYesNo(true);
    // Slow writes make the save long enough to report progress; they are set back to Normal at
    // once so the byte comparisons below read the files normally.
    lists.window.files.writes = FileFaults::Writes::Slow;
    lists.window.trigger("SaveFields1");
    lists.window.files.writes = FileFaults::Writes::Normal;

    // A single progress record shows one dialog spans both files rather than one per file.
    QCOMPARE(lists.dialogs().progresses.size(), 1);
    const ScriptedDialogs::ProgressRecord& progress = lists.dialogs().progresses[0];
    QCOMPARE(progress.request.title, u"Saving"_qs);
    // The subject lists the two full paths on separate lines, the phrase file first.
    QCOMPARE(progress.request.subject, ListsFixture::fullPath(u"Phrase.log"_qs) + u'\n' +
                                           ListsFixture::fullPath(u"Mean.log"_qs));
    // The total is the sum of both sizes: 524288 + 589824 = 1114112 bytes.
    QCOMPARE(progress.request.total, phrase.size() + mean.size());
    // The request itself says there is nothing to cancel, beyond the scripted Cancel having no
    // effect.
    QVERIFY(!progress.request.cancellable);
    QVERIFY(!progress.advances.isEmpty());
    // is_sorted checks that the advances never go backwards; equal neighbours are allowed.
    QVERIFY(std::is_sorted(progress.advances.begin(), progress.advances.end()));
    // A byte-for-byte match shows each file was written whole despite the Cancel.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), phrase);
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), mean);
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestDataTake::commandsAreWiredInBothEditions_data()
{
    // Every row of the test runs once per edition, so each check below must hold in both.
    QTest::addColumn<Edition>("edition");
    QTest::newRow("full") << Edition::Full;
    QTest::newRow("basic") << Edition::Basic;
}

void TestDataTake::commandsAreWiredInBothEditions()
{
    QFETCH(Edition, edition);
    ListsFixture lists("p\r\n", "m\r\n", edition);
    // QVERIFY2 prints the name that failed, so a missing or disabled action is named in the
    // report.
    for (const char* name : kCommands) {
        QAction* item = lists.window.action(name);
        QVERIFY2(item && item->isEnabled(), name);
    }
    // The wide button takes a pair in both editions.
    lists.dialogs().answerPrompt(u"a"_qs);
    // The two answers go to the two prompts in order: "a" ends in Phrase.log and "x" in Mean.log.
    lists.dialogs().answerPrompt(u"x"_qs);
    // The button under the click point must be SpeedButton1 itself, not some other widget that
    // lies there.
    QCOMPARE(clickWideButton(lists.form()), controls::SpeedButton1(lists.form()));
    // The data take writes the files at once, with CRLF line ends after each entry.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), QByteArray("p\r\na\r\n"));
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), QByteArray("m\r\nx\r\n"));
}

void TestDataTake::dataTake_data()
{
    QTest::addColumn<QStringList>("answers"); // one per prompt; a null string cancels it
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QByteArrayList>("secondaryEntries");
    // The files start with LF line ends, so a rewrite shows even when the lists stay the same.
    QTest::newRow("both accepted") << QStringList{u"año"_qs, u"x"_qs}
                                   << QByteArrayList{"p", "a\xc3\xb1o"} << QByteArrayList{"m", "x"};
    // Empty answers still add an entry to each list and an empty line to each file.
    QTest::newRow("both accepted empty")
        << QStringList{u""_qs, u""_qs} << QByteArrayList{"p", ""} << QByteArrayList{"m", ""};
    // Cancelling only the second prompt still keeps the first answer, so the primary list gets one
    // more entry than the secondary and the pairs fall out of step.
    QTest::newRow("second cancelled: out of step")
        << QStringList{u"a"_qs, QString()} << QByteArrayList{"p", "a"} << QByteArrayList{"m"};
    // Cancelling the first prompt does not skip the second; only the secondary list grows.
    QTest::newRow("first cancelled")
        << QStringList{QString(), u"x"_qs} << QByteArrayList{"p"} << QByteArrayList{"m", "x"};
    QTest::newRow("both cancelled: files rewritten anyway")
        << QStringList{QString(), QString()} << QByteArrayList{"p"} << QByteArrayList{"m"};
}

void TestDataTake::dataTake()
{
    QFETCH(QStringList, answers);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QByteArrayList, secondaryEntries);
    ListsFixture lists("p\n", "m\n");
    // Every answer is queued before the click because the prompts are modal and the scripted
    // dialogs hand out answers in queue order.
    for (const QString& answer : answers) {
        if (answer.isNull())
            lists.dialogs().cancelPrompt();
        else
            lists.dialogs().answerPrompt(answer);
    }
    clickWideButton(lists.form());

    // Both prompts appear in every row, even when the first is cancelled, each with an empty
    // preset.
    QCOMPARE(lists.dialogs().prompts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(lists.dialogs().prompts[i].caption, u"Data Take"_qs);
        QCOMPARE(lists.dialogs().prompts[i].label, i == 0 ? u"Field(1)"_qs : u"Field(2)"_qs);
        QCOMPARE(lists.dialogs().prompts[i].preset, QString());
    }
    // scriptDone confirms every queued answer was used, so no prompt was skipped and none is left
    // over.
    QVERIFY(lists.dialogs().scriptDone());
    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(WindowFixture::entries(lists.secondary()), secondaryEntries);
    // The files are compared with the lists' own bytes, so even the row whose lists stay unchanged
    // must show the rewritten files.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), listBytes(primaryEntries));
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), listBytes(secondaryEntries));
    // Adding changes neither field and raises no change event.
    QCOMPARE(lists.primary().text(), QByteArray("p"));
    QCOMPARE(lists.primary().itemIndex(), 0);
    QCOMPARE(lists.secondary().text(), QByteArray("m"));
    QCOMPARE(lists.secondary().itemIndex(), 0);
    // An empty counter shows no change event ran.
    QCOMPARE(lists.window.counter(), QString());
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestDataTake::dataTakeStopsAtTheFileItCannotWrite_data()
{
    // Names the log file that is swapped for a folder of the same name.
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QByteArray>("phraseAfter");
    QTest::addColumn<QByteArray>("meanAfter");
    // Phrase.log is written first, so when it fails the data take stops and Mean.log keeps its LF
    // content untouched.
    QTest::newRow("Phrase.log: Mean.log is not tried")
        << u"Phrase.log"_qs << QByteArray("<missing>") << QByteArray("m\n");
    // When only Mean.log fails, Phrase.log has already been rewritten with the new entry and CRLF
    // line ends.
    QTest::newRow("Mean.log") << u"Mean.log"_qs << QByteArray("p\r\na\r\n")
                              << QByteArray("<missing>");
}

void TestDataTake::dataTakeStopsAtTheFileItCannotWrite()
{
    QFETCH(QString, blocked);
    QFETCH(QByteArray, phraseAfter);
    QFETCH(QByteArray, meanAfter);
    ListsFixture lists("p\n", "m\n");
    // A folder standing where the file should be stops even root.
    QVERIFY(QFile::remove(blocked));
    // QDir() is the current directory and blocked is a relative name, so both this call and the
    // remove above work on the folder where the fixture keeps its log files.
    QVERIFY(QDir().mkdir(blocked));
    lists.dialogs().answerPrompt(u"a"_qs);
    lists.dialogs().answerPrompt(u"x"_qs);
    clickWideButton(lists.form());

    // Exactly one error: writing stops at the first failure, so no second report follows.
    QCOMPARE(lists.dialogs().errors.size(), 1);
    QCOMPARE(lists.dialogs().errors[0].caption, ListsFixture::errorCaption());
    // The message is the one the fixture builds for a create that fails with EISDIR, the error of
    // a folder in the file's place.
    QCOMPARE(lists.dialogs().errors[0].text, ListsFixture::cannotCreate(blocked, EISDIR));
    // A folder reads as "<missing>"; the file not tried keeps its old bytes.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), phraseAfter);
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), meanAfter);
    // What was added stays added.
    QCOMPARE(WindowFixture::entries(lists.primary()), (QByteArrayList{"p", "a"}));
    QCOMPARE(WindowFixture::entries(lists.secondary()), (QByteArrayList{"m", "x"}));
}

void TestDataTake::newDataTakeThenDataTake()
{
    ListsFixture lists("p\r\n", "m\r\n");
    TForm1& form = lists.form();
    // Saved to check that showing the second button does not resize the form.
    const QSize clientBefore = form.clientSize();

    // N1 starts a new data take.
    lists.window.trigger("N1");
    QVERIFY(controls::SpeedButton2(form)->isVisible());
    QCOMPARE(controls::SpeedButton2(form)->text(), u"New Data Take..."_qs);
    QCOMPARE(form.clientSize(), clientBefore);
    // Both fields lose their text and every entry.
    QCOMPARE(lists.primary().text(), QByteArray());
    QCOMPARE(lists.secondary().text(), QByteArray());
    QCOMPARE(lists.primary().items().size(), 0);
    QCOMPARE(lists.secondary().items().size(), 0);

    // The new button lies over the old one and takes its clicks; it writes nothing.
    lists.dialogs().answerPrompt(u"n1"_qs);
    lists.dialogs().answerPrompt(u"t1"_qs);
    // SpeedButton2 now lies under the click point, so it and not SpeedButton1 takes the click.
    QCOMPARE(clickWideButton(form), controls::SpeedButton2(form));
    QCOMPARE(lists.dialogs().prompts[0].caption, u"New Data Take"_qs);
    QCOMPARE(lists.dialogs().prompts[0].label, u"Field(1)"_qs);
    QCOMPARE(lists.dialogs().prompts[1].caption, u"New Data Take"_qs);
    QCOMPARE(lists.dialogs().prompts[1].label, u"Field(2)"_qs);
    // Both files still hold their start bytes: the new pair went into the lists only.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), QByteArray("p\r\n"));
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), QByteArray("m\r\n"));

    // Ending it brings the old button back and keeps the new lists, which the data take then
    // writes over the old files.
    lists.window.trigger("CloseDataTake1");
    // Ending the new data take hides SpeedButton2, so the next click reaches SpeedButton1.
    QVERIFY(!controls::SpeedButton2(form)->isVisible());
    lists.dialogs().answerPrompt(u"n2"_qs);
    lists.dialogs().answerPrompt(u"t2"_qs);
    QCOMPARE(clickWideButton(form), controls::SpeedButton1(form));
    QCOMPARE(lists.dialogs().prompts[2].caption, u"Data Take"_qs);
    // The old "p" and "m" are gone: the lists written are the ones the new data take began empty.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), QByteArray("n1\r\nn2\r\n"));
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), QByteArray("t1\r\nt2\r\n"));

    // Ending a new data take that is not running changes nothing: the click is still the data
    // take's, here cancelled.
    lists.window.trigger("CloseDataTake1");
    // Both prompts are cancelled; with four prompts already recorded, the fifth sits at index 4.
    lists.dialogs().cancelPrompt();
    lists.dialogs().cancelPrompt();
    QCOMPARE(clickWideButton(form), controls::SpeedButton1(form));
    QCOMPARE(lists.dialogs().prompts[4].caption, u"Data Take"_qs);
    // Both cancels were used, so the click raised two prompts as before.
    QVERIFY(lists.dialogs().scriptDone());
}

void TestDataTake::addShownTexts_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QByteArrayList>("secondaryEntries");
    // The primary text repeats an entry and the secondary text is empty: both still go in.
    const QByteArrayList primaryAdded{"p", "p"};
    const QByteArrayList secondaryAdded{"m", ""};
    // With one entry in each list, the add and append rows give the same order, so these rows
    // check only that the shown text goes in, not where.
    QTest::newRow("add primary") << QByteArray("PrimaryField1") << primaryAdded
                                 << QByteArrayList{"m"};
    QTest::newRow("append primary")
        << QByteArray("PrimaryField2") << primaryAdded << QByteArrayList{"m"};
    QTest::newRow("add secondary")
        << QByteArray("SecundaryField1") << QByteArrayList{"p"} << secondaryAdded;
    QTest::newRow("append secondary")
        << QByteArray("SecundaryField2") << QByteArrayList{"p"} << secondaryAdded;
    // AllField1 and BothFields1 each add both shown texts, one to each list.
    QTest::newRow("add all") << QByteArray("AllField1") << primaryAdded << secondaryAdded;
    QTest::newRow("append both") << QByteArray("BothFields1") << primaryAdded << secondaryAdded;
}

void TestDataTake::addShownTexts()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QByteArrayList, secondaryEntries);
    ListsFixture lists("p\r\n", "m\r\n");
    // Set from code, so no change event runs before the command.
    lists.secondary().setText("");
    lists.window.trigger(command.constData());

    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(WindowFixture::entries(lists.secondary()), secondaryEntries);
    // The primary field keeps entry 0 chosen: adding the shown text does not move the choice.
    QCOMPARE(lists.primary().itemIndex(), 0);
    QCOMPARE(lists.window.counter(), QString());
    // Nothing is written until "Save Fields".
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), QByteArray("p\r\n"));
    // Saving writes both lists whole, the added entries included.
    lists.window.trigger("SaveFields1");
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), listBytes(primaryEntries));
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), listBytes(secondaryEntries));
}

void TestDataTake::deleteChosenEntries_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("primaryIndex"); // -1: the field holds typed text
    QTest::addColumn<int>("secondaryIndex");
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QByteArrayList>("secondaryEntries");
    // The start lists, expected unchanged wherever nothing is deleted.
    const QByteArrayList a{"a0", "a1", "a2", "a3"};
    const QByteArrayList b{"b0", "b1", "b2", "b3"};
    // Delete1 removes the primary's chosen entry a2; the secondary holds typed text that matches
    // no entry, so its list stays whole.
    QTest::newRow("registration: primary chosen, secondary typed")
        << QByteArray("Delete1") << 2 << -1 << QByteArrayList{"a0", "a1", "a3"} << b;
    // With both fields at pair 2, a2 and b2 go.
    QTest::newRow("registration: both at pair 2")
        << QByteArray("Delete1") << 2 << 2 << QByteArrayList{"a0", "a1", "a3"}
        << QByteArrayList{"b0", "b1", "b3"};
    // Each field loses the entry at its own index, a1 and b3, with no pairing between them.
    QTest::newRow("both: each by its own index")
        << QByteArray("BothFieldActualData1") << 1 << 3 << QByteArrayList{"a0", "a2", "a3"}
        << QByteArrayList{"b0", "b1", "b2"};
    // Both fields hold typed text, so nothing is deleted.
    QTest::newRow("both: nothing chosen")
        << QByteArray("BothFieldActualData1") << -1 << -1 << a << b;
    // Only the primary loses an entry; the secondary's choice at 3 is ignored.
    QTest::newRow("primary only") << QByteArray("PrimaryFieldFromData1") << 1 << 3
                                  << QByteArrayList{"a0", "a2", "a3"} << b;
    // Only the secondary loses its entry at 3; the primary's choice at 1 is ignored.
    QTest::newRow("secondary only") << QByteArray("SecundaryFieldActualData1") << 1 << 3 << a
                                    << QByteArrayList{"b0", "b1", "b2"};
}

void TestDataTake::deleteChosenEntries()
{
    QFETCH(QByteArray, command);
    QFETCH(int, primaryIndex);
    QFETCH(int, secondaryIndex);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QByteArrayList, secondaryEntries);
    const QByteArray phrase = "a0\r\na1\r\na2\r\na3\r\n";
    const QByteArray mean = "b0\r\nb1\r\nb2\r\nb3\r\n";
    ListsFixture lists(phrase, mean);
    // Set from code, as the date insertion would: no change event, no pairing.
    const auto choose = [](TComboBox& field, int index) {
        if (index < 0)
            field.setText("typed");
        else
            field.setItemIndex(index);
    };
    choose(lists.primary(), primaryIndex);
    choose(lists.secondary(), secondaryIndex);
    // Read before the command so the checks can show that deleting leaves the shown texts as they
    // were.
    const QByteArray primaryText = lists.primary().text();
    const QByteArray secondaryText = lists.secondary().text();

    lists.window.trigger(command.constData());

    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(WindowFixture::entries(lists.secondary()), secondaryEntries);
    // The texts stay; a field whose entry went has none chosen.
    QCOMPARE(lists.primary().text(), primaryText);
    QCOMPARE(lists.secondary().text(), secondaryText);
    // A list shorter than its four start entries lost one; that field then has no entry chosen,
    // while an untouched field keeps its index, -1 included.
    const bool primaryLost = primaryEntries.size() < 4;
    const bool secondaryLost = secondaryEntries.size() < 4;
    QCOMPARE(lists.primary().itemIndex(), primaryLost ? -1 : primaryIndex);
    QCOMPARE(lists.secondary().itemIndex(), secondaryLost ? -1 : secondaryIndex);
    QCOMPARE(lists.window.counter(), QString());
    // Deleting writes neither file.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), phrase);
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), mean);
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestDataTake::clearKeepsColourAndCounter_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("clearsPrimary");
    QTest::addColumn<bool>("clearsSecondary");
    // The command name is used as it stands.
    QTest::newRow("primary") << QByteArray("ClearPrimaryFiled1") << true << false;
    QTest::newRow("secondary") << QByteArray("ClearSecondaryField1") << false << true;
    // Exit1 clears both fields.
    QTest::newRow("all") << QByteArray("Exit1") << true << true;
}

void TestDataTake::clearKeepsColourAndCounter()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, clearsPrimary);
    QFETCH(bool, clearsSecondary);
    // Two entries on each side, so a field that is not cleared still counts 2.
    ListsFixture lists("apple\r\npear\r\n", "x\r\ny\r\n");
    lists.window.trigger("On1");
    WindowFixture::press(lists.primary(), Qt::Key_A, Qt::ControlModifier); // typing replaces it
    WindowFixture::type(lists.primary(), u"http://"_qs);
    // After typing, the primary text is drawn in pure blue.
    QCOMPARE(lists.primary().lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 255));
    const QString counter = lists.window.counter();
    // The counter text is compared exactly, including the two spaces before -1.
    QCOMPARE(counter, u"Entry/Registration Counter:  -1"_qs);
    // Set from code, so no further change event runs.
    lists.secondary().setText("typed");

    lists.window.trigger(command.constData());

    // A cleared field loses both its text and all its entries; the other keeps both.
    QCOMPARE(lists.primary().text(), clearsPrimary ? QByteArray() : QByteArray("http://"));
    QCOMPARE(lists.primary().items().size(), clearsPrimary ? 0 : 2);
    QCOMPARE(lists.secondary().text(), clearsSecondary ? QByteArray() : QByteArray("typed"));
    QCOMPARE(lists.secondary().items().size(), clearsSecondary ? 0 : 2);
    // No change event: the colour, the underline and the counter stay as they were.
    QCOMPARE(lists.primary().lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 255));
    QVERIFY(lists.primary().lineEdit()->font().underline());
    QCOMPARE(lists.window.counter(), counter);
    // Clearing writes nothing to Phrase.log.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), QByteArray("apple\r\npear\r\n"));
}

void TestDataTake::stepInsertsBlankAtCaret_data()
{
    QTest::addColumn<int>("field"); // where the keys go: 1 primary, 2 secondary
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("primaryText");
    QTest::addColumn<QByteArray>("secondaryText");
    // Down then Up chooses entry 0 as the user would; after the keys the focus moves on.
    QTest::newRow("primary: caret after the first letter")
        << 1 << u"Down Up Home Right"_qs << QByteArray("Field11") << QByteArray("a bc")
        << QByteArray();
    QTest::newRow("primary: selection replaced")
        << 1 << u"Down Up Home Right S-End"_qs << QByteArray("Field11") << QByteArray("a ")
        << QByteArray();
    QTest::newRow("secondary: caret at the end")
        << 2 << u"Down Up End"_qs << QByteArray("Field21") << QByteArray() << QByteArray("x ");
    QTest::newRow("all: both at pair 2")
        << 1 << u"Down Down End"_qs << QByteArray("AllFieldCursors1") << QByteArray("ghi ")
        << QByteArray(" ");
}

void TestDataTake::stepInsertsBlankAtCaret()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, primaryText);
    QFETCH(QByteArray, secondaryText);
    ListsFixture lists("abc\r\ndef\r\nghi\r\n", "x\r\ny\r\nz\r\n");
    // The keys go to the field named by the row; the other field is only given the focus before
    // the command.
    TComboBox& typed = field == 1 ? lists.primary() : lists.secondary();
    TComboBox& other = field == 1 ? lists.secondary() : lists.primary();
    pressKeys(typed, keys);
    // The keys must have chosen an entry, so the command starts from a chosen entry.
    QVERIFY(typed.itemIndex() >= 0);
    // The field that lost the focus keeps the caret and selection it had.
    other.lineEdit()->setFocus();
    // The focus move must have happened, or the caret that the command reads would not be the one
    // the field lost.
    QCOMPARE(QApplication::focusWidget(), other.lineEdit());

    lists.window.trigger(command.constData());

    QCOMPARE(lists.primary().text(), primaryText);
    QCOMPARE(lists.secondary().text(), secondaryText);
    // The change event ran: no entry chosen on either side, counter set.
    QCOMPARE(lists.primary().itemIndex(), -1);
    QCOMPARE(lists.secondary().itemIndex(), -1);
    // The counter shows -1 once the change event has run.
    QCOMPARE(lists.window.counter(), u"Entry/Registration Counter:  -1"_qs);
}

void TestDataTake::deleteAllThroughout_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestDataTake::deleteAllThroughout()
{
    QFETCH(bool, ok);
    // Two primary entries and one secondary, so a Cancel row can be told apart by the item counts.
    ListsFixture lists("p\r\nq\r\n", "m\r\n");
    int beepsBeforeQuestion = -1;
    // The callback runs when the confirmation appears and records the beeps made so far, showing
    // exactly one beep before the question.
    lists.dialogs().runBeforeNextDialog([&] { beepsBeforeQuestion = lists.dialogs().beeps; });
    lists.dialogs().answerConfirm(ok);

    lists.window.trigger("Other1");

    QCOMPARE(beepsBeforeQuestion, 1);
    // One confirmation only, recorded as a single string with its two parts joined by '|'.
    QCOMPARE(lists.dialogs().confirmations,
             QStringList{u"Delete All Data Throughout...|Are You Sure..."_qs});
    QCOMPARE(lists.primary().text(), ok ? QByteArray() : QByteArray("p"));
    QCOMPARE(lists.secondary().text(), ok ? QByteArray() : QByteArray("m"));
    QCOMPARE(lists.primary().items().size(), ok ? 0 : 2);
    QCOMPARE(lists.secondary().items().size(), ok ? 0 : 1);
    // OK leaves both files empty, zero bytes; Cancel keeps their start bytes.
    QCOMPARE(lists.workspace.readFile(u"Phrase.log"_qs), ok ? QByteArray() : "p\r\nq\r\n");
    QCOMPARE(lists.workspace.readFile(u"Mean.log"_qs), ok ? QByteArray() : "m\r\n");
    // The counter stays empty whether the data is deleted or not.
    QCOMPARE(lists.window.counter(), QString());
}

void TestDataTake::promptTakes255CharactersAndAnswersKeys_data()
{
    QTest::addColumn<QString>("answer"); // Return, Escape, OK, Cancel, close
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter") << u"Return"_qs << true;
    QTest::newRow("OK button") << u"OK"_qs << true;
    QTest::newRow("Esc") << u"Escape"_qs << false;
    QTest::newRow("Cancel button") << u"Cancel"_qs << false;
    QTest::newRow("close box") << u"close"_qs << false;
}

void TestDataTake::promptTakes255CharactersAndAnswersKeys()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    bool answered = false;
    // prompt() below blocks in the dialog's own event loop, so this zero-delay shot runs inside
    // it, once the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* query = qobject_cast<InputQuery*>(QApplication::activeModalWidget());
        // A failed check here returns from the lambda only; answered then stays false and the
        // QVERIFY after prompt() fails the test.
        QVERIFY(query);
        QCOMPARE(query->windowTitle(), u"Data Take"_qs);
        QCOMPARE(query->edit()->text(), u"preset"_qs);
        // Typing replaces the preset, which starts all selected, and stops at 255 characters.
        QTest::keyClicks(query->edit(), QString(300, u'w'));
        QCOMPARE(query->edit()->text(), QString(255, u'w'));
        // Set before the answer is sent, so it shows every check above passed.
        answered = true;
        if (answer == u"Return")
            QTest::keyClick(query->edit(), Qt::Key_Return);
        else if (answer == u"Escape")
            QTest::keyClick(query->edit(), Qt::Key_Escape);
        else if (answer == u"close")
            query->close();
        else
            QTest::mouseClick(query->findChild<QPushButton*>(answer), Qt::LeftButton);
    });
    // A second shot ends a dialog the first could not, so a failure cannot hang the test.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The real dialogs with no parent, not the fixture's scripted ones, so the keys reach a live
    // InputQuery.
    QtDialogs dialogs(nullptr);
    const Dialogs::PromptAnswer result =
        dialogs.prompt(u"Data Take"_qs, u"Field(1)"_qs, u"preset"_qs);

    QVERIFY(answered);
    QCOMPARE(result.accepted, accepted);
    // A rejected prompt returns its preset, not the text typed.
    QCOMPARE(result.text, accepted ? QString(255, u'w') : u"preset"_qs);
}

void TestDataTake::promptAnswerStaysOneLine()
{
    // A pasted line break would split the entry in two in the list file and put every later
    // pair out of step; a NUL would end the file's text there. As in the fields, the text up to
    // the first of them is kept.
    QGuiApplication::clipboard()->setText(QString::fromLatin1("ab\r\ncd\nef\0gh", 12));
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* query = qobject_cast<InputQuery*>(QApplication::activeModalWidget());
        QVERIFY(query);
        QTest::keyClick(query->edit(), Qt::Key_V, Qt::ControlModifier);
        // Read before Return so it shows what the edit held right after the paste.
        shown = query->edit()->text();
        QTest::keyClick(query->edit(), Qt::Key_Return);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    QtDialogs dialogs(nullptr);
    const Dialogs::PromptAnswer result = dialogs.prompt(u"Data Take"_qs, u"Field(1)"_qs, QString());

    QVERIFY(result.accepted);
    // The text stops before the first line break, "\r\n" after "ab", so "cd", "ef" and "gh" are
    // all dropped.
    QCOMPARE(result.text, u"ab"_qs);
    QCOMPARE(shown, result.text);
}

// Creates the application that the widgets and the clipboard need; the .moc include is required
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestDataTake)
#include "tst_datatake.moc"
