// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListsFixture.h"
#include "app/Lexmora.h"
#include "dialogs/TFileDialog.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QFileDialog>
#include <QTest>

#include <cerrno>

namespace {

// Joins the halves of each recorded pair on one line: primary, line end, then this marker and the
// secondary text; it is 18 characters, the last two blanks.
const char kMarker[] = "<<<<TRANSLATE>>>  ";

// Any name that is none of the first three falls through to SaveDialog3, so a misspelled row name
// silently tests that dialog.
TFileDialog& dialogNamed(TForm1& form, const QByteArray& name)
{
    if (name == "OpenDialog1")
        return form.OpenDialog1;
    if (name == "SaveDialog1")
        return form.SaveDialog1;
    if (name == "OpenDialog3")
        return form.OpenDialog3;
    return form.SaveDialog3;
}

// Answers the next file dialogs: a null name cancels one.
void answerFileDialogs(ScriptedDialogs& dialogs, const QStringList& names)
{
    // Each name queues one answer, used in order by the next file dialogs; a real name is made a
    // full path first.
    for (const QString& name : names) {
        if (name.isNull())
            dialogs.cancelFileDialog();
        else
            dialogs.chooseFile(ListsFixture::fullPath(name));
    }
}

} // namespace

class TestImportExport : public QObject {
    Q_OBJECT
private slots:
    void fileDialogs_data();
    void fileDialogs();
    void chosenNameIsKeptAndCompleted_data();
    void chosenNameIsKeptAndCompleted();
    void openPrimaryList_data();
    void openPrimaryList();
    void openBothLists_data();
    void openBothLists();
    void readErrorsAreReported_data();
    void readErrorsAreReported();
    void saveBothLists_data();
    void saveBothLists();
    void unwritableTargets_data();
    void unwritableTargets();
    void actualKeepsEveryRecording();
    void actualKeepsLinesItCouldNotWrite();
    void bothWritesListsOneAfterTheOther_data();
    void bothWritesListsOneAfterTheOther();
    void bufferCapacity_data();
    void bufferCapacity();
};

void TestImportExport::fileDialogs_data()
{
    QTest::addColumn<QByteArray>("dialog");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qtFilter");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<int>("entries");
    // Modes are stored as ints so they fit in a data column and compare with the recorded
    // request's mode cast the same way.
    const int open = int(FileDialogRequest::Mode::Open);
    const int save = int(FileDialogRequest::Mode::Save);
    // The '|'-separated filter must turn into Qt's form, with the patterns in parentheses and ';'
    // becoming spaces: one entry in all.
    QTest::newRow("OpenDialog1")
        << QByteArray("OpenDialog1") << QByteArray("OpenList1") << open
        << u"List Files...|*.lst;*.txt;*.text;*.ini;*.inf;*.cfg;*.qls;*.list;*.info;*.spf;*.htm;"
           "*.html;*.php;*.primary;*.config;*.log;*.bat;*.bak;*.rtf;*.nfo;*.dok;*.lso;*.def;*.des;"
           "*.describe;*.write;*.wri;*.als;*.ls_;*.rep;*.report;*.jou;*.journalist;*.qp;*.qrp"_qs
        << u"List Files... (*.lst *.txt *.text *.ini *.inf *.cfg *.qls *.list *.info *.spf *.htm "
           "*.html *.php *.primary *.config *.log *.bat *.bak *.rtf *.nfo *.dok *.lso *.def *.des "
           "*.describe *.write *.wri *.als *.ls_ *.rep *.report *.jou *.journalist *.qp *.qrp)"_qs
        << u"*.log"_qs << 1;
    // Seven description/pattern pairs become seven entries joined by ";;", and "*.*" becomes "*".
    QTest::newRow("SaveDialog1")
        << QByteArray("SaveDialog1") << QByteArray("SaveListOtherName1") << save
        << u"List Files...|*.lst|Log File|*.log|Text File|*.txt|Ini File|*.ini|Info File|*.inf|"
           "Nfo File|*.nfo|All Files|*.*"_qs
        << u"List Files... (*.lst);;Log File (*.log);;Text File (*.txt);;Ini File (*.ini);;"
           "Info File (*.inf);;Nfo File (*.nfo);;All Files (*)"_qs
        << u"*.log;*.lst"_qs << 7;
    QTest::newRow("OpenDialog3") << QByteArray("OpenDialog3") << QByteArray("Open1") << open
                                 << u"Log File|*.log"_qs << u"Log File (*.log)"_qs << u"*.log"_qs
                                 << 1;
    QTest::newRow("SaveDialog3") << QByteArray("SaveDialog3") << QByteArray("Save1") << save
                                 << u"Log File|*.log"_qs << u"Log File (*.log)"_qs << u"*.log"_qs
                                 << 1;
}

void TestImportExport::fileDialogs()
{
    QFETCH(QByteArray, dialog);
    QFETCH(QByteArray, command);
    QFETCH(int, mode);
    QFETCH(QString, filter);
    QFETCH(QString, qtFilter);
    QFETCH(QString, defaultExt);
    QFETCH(int, entries);
    ListsFixture lists("p\r\n", "m\r\n");
    // Read straight from the form's dialog member, before any command runs.
    const TFileDialog& settings = dialogNamed(lists.form(), dialog);
    QCOMPARE(settings.filter(), filter);
    QCOMPARE(settings.qtFilter(), qtFilter);
    QCOMPARE(settings.defaultExt(), defaultExt);

    // The command asks through its own dialog; cancelled, it changes nothing.
    lists.dialogs().cancelFileDialog();
    lists.window.trigger(command.constData());
    QCOMPARE(lists.dialogs().fileRequests.size(), 1);
    QCOMPARE(int(lists.dialogs().fileRequests[0].mode), mode);
    QCOMPARE(lists.dialogs().fileRequests[0].filter, qtFilter);
    QCOMPARE(lists.dialogs().fileRequests[0].fileName, QString());
    QCOMPARE(WindowFixture::entries(lists.primary()), QByteArrayList{"p"});
    QCOMPARE(lists.primary().text(), QByteArray("p"));
    QVERIFY(lists.dialogs().scriptDone());

    // Qt's own dialog reads the filter as meant and opens with its first entry.
    QFileDialog real;
    real.setOption(QFileDialog::DontUseNativeDialog);
    real.setNameFilter(qtFilter);
    QCOMPARE(real.nameFilters().size(), entries);
    QCOMPARE(real.selectedNameFilter(), real.nameFilters().constFirst());
}

void TestImportExport::chosenNameIsKeptAndCompleted_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter"); // the entry chosen in the dialog, -1: the one it opened with
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("written");
    // A name typed without an extension gets .log added.
    QTest::newRow("typed without extension") << u"words"_qs << -1 << false << u"words.log"_qs;
    QTest::newRow("with extension") << u"words.txt"_qs << -1 << false << u"words.txt"_qs;
    // An existing file is kept as named, without an added extension.
    QTest::newRow("existing file without extension") << u"README"_qs << -1 << true << u"README"_qs;
    // "List Files...|*.lst|Log File|*.log|Text File|*.txt|Ini File|*.ini|...|All Files|*.*"
    QTest::newRow("List Files chosen") << u"words"_qs << 0 << false << u"words.log"_qs;
    QTest::newRow("Text File chosen") << u"words"_qs << 2 << false << u"words.txt"_qs;
    QTest::newRow("Ini File chosen") << u"words"_qs << 3 << false << u"words.ini"_qs;
    QTest::newRow("All Files chosen") << u"words"_qs << 6 << false << u"words.log"_qs;
    // A name that already has an extension keeps it, whatever entry is chosen.
    QTest::newRow("Text File chosen, name with extension")
        << u"words.lst"_qs << 2 << false << u"words.lst"_qs;
}

void TestImportExport::chosenNameIsKeptAndCompleted()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(bool, exists);
    QFETCH(QString, written);
    ListsFixture lists("p\r\nq\r\n", "m\r\n");
    // Created first, so the name chosen in the dialog already exists.
    if (exists)
        lists.workspace.writeFile(chosen, "old\r\n");
    if (filter >= 0)
        lists.dialogs().chooseFile(ListsFixture::fullPath(chosen), filter);
    else
        answerFileDialogs(lists.dialogs(), {chosen});
    // Two cancels for the later SaveListOtherName1 and OpenList1 dialogs.
    answerFileDialogs(lists.dialogs(), {QString(), QString()});
    lists.window.trigger("SaveListOtherName1");
    QCOMPARE(lists.workspace.readFile(written), QByteArray("p\r\nq\r\n"));

    // The same dialog offers the name next time; another dialog keeps its own (none yet).
    lists.window.trigger("SaveListOtherName1");
    lists.window.trigger("OpenList1");
    // Three requests: the first save, the repeated save and the open.
    QCOMPARE(lists.dialogs().fileRequests.size(), 3);
    // The repeated save offers the full path of the name actually written, extension included.
    QCOMPARE(lists.dialogs().fileRequests[1].fileName, ListsFixture::fullPath(written));
    QCOMPARE(lists.dialogs().fileRequests[2].fileName, QString());
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestImportExport::openPrimaryList_data()
{
    QTest::addColumn<QString>("chosen"); // null: cancelled
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QByteArray>("primaryText");
    // Both LF and CR end a line: "1\n\r2" gives "1", an empty entry between the two ends, then "2"
    // with no end.
    QTest::newRow("file") << u"list.txt"_qs << QByteArrayList{"1", "", "2"} << QByteArray();
    // A missing file or a folder empties the list with no error report.
    QTest::newRow("missing file: emptied silently")
        << u"missing.txt"_qs << QByteArrayList{} << QByteArray();
    QTest::newRow("folder: emptied silently") << u"folder"_qs << QByteArrayList{} << QByteArray();
    QTest::newRow("cancelled") << QString() << QByteArrayList{"p", "q"} << QByteArray("p");
}

void TestImportExport::openPrimaryList()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QByteArray, primaryText);
    ListsFixture lists("p\r\nq\r\n", "m\r\n");
    lists.workspace.writeFile(u"list.txt"_qs, "1\n\r2");
    QDir().mkdir(u"folder"_qs);
    answerFileDialogs(lists.dialogs(), {chosen});
    lists.window.trigger("OpenList1");

    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(lists.primary().text(), primaryText);
    // A loaded list has no entry chosen; a cancelled open keeps entry 0.
    QCOMPARE(lists.primary().itemIndex(), chosen.isNull() ? 0 : -1);
    // Opening a primary list leaves the secondary field and its list untouched.
    QCOMPARE(WindowFixture::entries(lists.secondary()), QByteArrayList{"m"});
    QCOMPARE(lists.secondary().text(), QByteArray("m"));
    QCOMPARE(lists.secondary().itemIndex(), 0);
    QCOMPARE(lists.window.counter(), QString());
    QVERIFY(lists.dialogs().errors.isEmpty());
    QVERIFY(lists.dialogs().scriptDone());
}

void TestImportExport::openBothLists_data()
{
    QTest::addColumn<QStringList>("chosen"); // null: cancelled
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QByteArrayList>("secondaryEntries");
    const QByteArrayList one{"1a", "1b"};
    const QByteArrayList two{"2a"};
    QTest::newRow("both") << QStringList{u"one.log"_qs, u"two.log"_qs} << one << two;
    // A missing first file stops the command before the second dialog and changes neither list,
    // unlike OpenList1, which empties its list.
    QTest::newRow("first missing: no second dialog")
        << QStringList{u"missing.log"_qs} << QByteArrayList{"p"} << QByteArrayList{"m"};
    QTest::newRow("first cancelled")
        << QStringList{QString()} << QByteArrayList{"p"} << QByteArrayList{"m"};
    // The primary list is already replaced when the second file turns out missing; the secondary
    // stays as it was.
    QTest::newRow("second missing")
        << QStringList{u"one.log"_qs, u"missing.log"_qs} << one << QByteArrayList{"m"};
    QTest::newRow("second cancelled")
        << QStringList{u"one.log"_qs, QString()} << one << QByteArrayList{"m"};
}

void TestImportExport::openBothLists()
{
    QFETCH(QStringList, chosen);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QByteArrayList, secondaryEntries);
    ListsFixture lists("p\r\n", "m\r\n");
    lists.workspace.writeFile(u"one.log"_qs, "1a\r\n1b\r\n");
    lists.workspace.writeFile(u"two.log"_qs, "2a\r\n");
    answerFileDialogs(lists.dialogs(), chosen);
    lists.window.trigger("Open1");

    QVERIFY(lists.dialogs().scriptDone());
    QCOMPARE(lists.dialogs().fileRequests.size(), chosen.size());
    // The second dialog opens with the full path chosen in the first.
    if (chosen.size() == 2) // the second dialog starts with the name just chosen
        QCOMPARE(lists.dialogs().fileRequests[1].fileName, ListsFixture::fullPath(chosen[0]));
    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(WindowFixture::entries(lists.secondary()), secondaryEntries);
    // A list read keeps the text shown, with no entry chosen.
    QCOMPARE(lists.primary().text(), QByteArray("p"));
    QCOMPARE(lists.secondary().text(), QByteArray("m"));
    // Entry 0 stays chosen only where the list was left unchanged.
    QCOMPARE(lists.primary().itemIndex(), primaryEntries == QByteArrayList{"p"} ? 0 : -1);
    QCOMPARE(lists.secondary().itemIndex(), secondaryEntries == QByteArrayList{"m"} ? 0 : -1);
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestImportExport::readErrorsAreReported_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArrayList>("primaryEntries");
    // OpenList1 empties the list before reading, so a failed read leaves it empty.
    QTest::newRow("Open List Primary Field As: emptied first")
        << QByteArray("OpenList1") << QByteArrayList{};
    // Open1 keeps the primary list and shows no second dialog after the failure.
    QTest::newRow("New Data Take File Open: no second dialog")
        << QByteArray("Open1") << QByteArrayList{"p"};
}

// A read that fails part-way is no file that cannot be opened: the error report says so, and
// what was read does not replace the list.
void TestImportExport::readErrorsAreReported()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArrayList, primaryEntries);
    ListsFixture lists("p\r\n", "m\r\n");
    // The file holds twice FileFaults::kFailFrom bytes of 'b'.
    lists.workspace.writeFile(u"big.log"_qs, QByteArray(2 * FileFaults::kFailFrom, 'b'));
    answerFileDialogs(lists.dialogs(), {u"big.log"_qs});
    // Reads are set back to Normal right after the command, so the checks below run with normal
    // reads.
    lists.window.files.reads = FileFaults::Reads::FailPartWay;
    lists.window.trigger(command.constData());
    lists.window.files.reads = FileFaults::Reads::Normal;

    QCOMPARE(lists.dialogs().fileRequests.size(), 1);
    QCOMPARE(lists.dialogs().errors.size(), 1);
    // The message names the full path and ends with the I/O error text.
    QCOMPARE(lists.dialogs().errors[0].text,
             QStringLiteral("Cannot open file \"%1\". Input/output error.")
                 .arg(ListsFixture::fullPath(u"big.log"_qs)));
    QCOMPARE(WindowFixture::entries(lists.primary()), primaryEntries);
    QCOMPARE(WindowFixture::entries(lists.secondary()), QByteArrayList{"m"});
}

void TestImportExport::saveBothLists_data()
{
    QTest::addColumn<QStringList>("chosen"); // null: cancelled
    QTest::addColumn<QByteArray>("firstFile");
    QTest::addColumn<QByteArray>("secondFile");
    // Save1 asks two names: the primary list goes to the first file, the secondary to the second.
    QTest::newRow("both") << QStringList{u"one.log"_qs, u"two.log"_qs} << QByteArray("p\r\nq\r\n")
                          << QByteArray("m\r\n");
    // Cancelling the second dialog keeps the first file already written; two.log is never created.
    QTest::newRow("second cancelled") << QStringList{u"one.log"_qs, QString()}
                                      << QByteArray("p\r\nq\r\n") << QByteArray("<missing>");
    QTest::newRow("first cancelled")
        << QStringList{QString()} << QByteArray("<missing>") << QByteArray("<missing>");
    // Choosing one file twice writes it twice, so the secondary list overwrites the primary.
    QTest::newRow("same file twice: the secondary list wins")
        << QStringList{u"one.log"_qs, u"one.log"_qs} << QByteArray("m\r\n") << QByteArray();
}

void TestImportExport::saveBothLists()
{
    QFETCH(QStringList, chosen);
    QFETCH(QByteArray, firstFile);
    QFETCH(QByteArray, secondFile);
    ListsFixture lists("p\r\nq\r\n", "m\r\n");
    answerFileDialogs(lists.dialogs(), chosen);
    lists.window.trigger("Save1");

    QVERIFY(lists.dialogs().scriptDone());
    QCOMPARE(lists.dialogs().fileRequests.size(), chosen.size());
    QCOMPARE(lists.workspace.readFile(u"one.log"_qs), firstFile);
    // A null secondFile skips the two.log check; QByteArray() is null, while QByteArray("") is
    // not.
    if (!secondFile.isNull())
        QCOMPARE(lists.workspace.readFile(u"two.log"_qs), secondFile);
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestImportExport::unwritableTargets_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<int>("dialogsShown");
    // Each row names the folder in the target's place and how many file dialogs appear before the
    // failure.
    QTest::newRow("primary list as")
        << QByteArray("SaveListOtherName1") << QStringList{u"out.lst"_qs} << u"out.lst"_qs << 1;
    QTest::newRow("first of two: no second dialog")
        << QByteArray("Save1") << QStringList{u"one.log"_qs} << u"one.log"_qs << 1;
    QTest::newRow("second of two")
        << QByteArray("Save1") << QStringList{u"one.log"_qs, u"two.log"_qs} << u"two.log"_qs << 2;
    // Actual.log, Both.log and Phrase.log have fixed names, so no file dialog appears.
    QTest::newRow("Actual.log") << QByteArray("SaveActual1") << QStringList{} << u"Actual.log"_qs
                                << 0;
    QTest::newRow("Both.log") << QByteArray("SaveBoth1") << QStringList{} << u"Both.log"_qs << 0;
    QTest::newRow("Phrase.log by Save Fields")
        << QByteArray("SaveFields1") << QStringList{} << u"Phrase.log"_qs << 0;
}

void TestImportExport::unwritableTargets()
{
    QFETCH(QByteArray, command);
    QFETCH(QStringList, chosen);
    QFETCH(QString, blocked);
    QFETCH(int, dialogsShown);
    // Braces avoid the parse that would read this line with parentheses as a function declaration.
    ListsFixture lists{QByteArray(), QByteArray()};
    // A folder with the target's name makes the write fail.
    QVERIFY(QDir().mkdir(blocked));
    answerFileDialogs(lists.dialogs(), chosen);
    lists.window.trigger(command.constData());

    QCOMPARE(lists.dialogs().fileRequests.size(), dialogsShown);
    QCOMPARE(lists.dialogs().errors.size(), 1);
    QCOMPARE(lists.dialogs().errors[0].caption, ListsFixture::errorCaption());
    // Exactly one error with the EISDIR message, however many dialogs came before it.
    QCOMPARE(lists.dialogs().errors[0].text, ListsFixture::cannotCreate(blocked, EISDIR));
}

void TestImportExport::actualKeepsEveryRecording()
{
    ListsFixture lists("a\r\nb\r\n", "x\r\n");
    // Sets both texts from code and records them as one pair.
    const auto record = [&](const QByteArray& primary, const QByteArray& secondary) {
        lists.primary().setText(primary);
        lists.secondary().setText(secondary);
        lists.window.trigger("SaveActual1");
    };
    record("a", "x");
    record("b", "y");
    // Each pair takes a primary line, then the marker and the secondary on the next line: 3 + 18 +
    // 3 = 24 bytes per pair here.
    const QByteArray twoPairs = QByteArray("a\r\n") + kMarker + "x\r\nb\r\n" + kMarker + "y\r\n";
    QCOMPARE(lists.workspace.readFile(u"Actual.log"_qs), twoPairs);
    // Memo1 holds exactly what Actual.log does.
    QCOMPARE(lists.form().Memo1.text(), twoPairs);

    // "Save Both" replaces what was recorded; the next recording follows its lines.
    lists.window.trigger("SaveBoth1");
    QCOMPARE(lists.workspace.readFile(u"Both.log"_qs), QByteArray("a\r\nb\r\nx\r\n"));
    record("", "");
    // The file is the Both.log lines followed by the new pair: an empty primary line, then the
    // marker with an empty secondary.
    QCOMPARE(lists.workspace.readFile(u"Actual.log"_qs),
             QByteArray("a\r\nb\r\nx\r\n\r\n") + kMarker + "\r\n");
    QCOMPARE(lists.window.counter(), QString());
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestImportExport::actualKeepsLinesItCouldNotWrite()
{
    ListsFixture lists{QByteArray(), QByteArray()};
    // A folder in Actual.log's place makes the first recording fail.
    QVERIFY(QDir().mkdir(u"Actual.log"_qs));
    lists.primary().setText("a");
    lists.secondary().setText("x");
    lists.window.trigger("SaveActual1");
    QCOMPARE(lists.dialogs().errors.size(), 1);
    QCOMPARE(lists.dialogs().errors[0].text, ListsFixture::cannotCreate(u"Actual.log"_qs, EISDIR));

    // With the folder gone, the second recording writes both pairs: the first stayed in the buffer
    // although its write failed.
    QVERIFY(QDir().rmdir(u"Actual.log"_qs));
    lists.primary().setText("b");
    lists.secondary().setText("y");
    lists.window.trigger("SaveActual1");
    QCOMPARE(lists.workspace.readFile(u"Actual.log"_qs),
             QByteArray("a\r\n") + kMarker + "x\r\nb\r\n" + kMarker + "y\r\n");
    // Still one error: the second write succeeded.
    QCOMPARE(lists.dialogs().errors.size(), 1);
}

void TestImportExport::bothWritesListsOneAfterTheOther_data()
{
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QByteArray>("mean");
    QTest::addColumn<QByteArray>("both");
    // Both.log is the phrase lines followed by the mean lines.
    QTest::newRow("a, b and x") << QByteArray("a\r\nb\r\n") << QByteArray("x\r\n")
                                << QByteArray("a\r\nb\r\nx\r\n");
    // Empty entries and bytes above 127 pass through unchanged.
    QTest::newRow("empty entries and high bytes")
        << QByteArray("\r\n\xe9\r\n") << QByteArray("\r\n") << QByteArray("\r\n\xe9\r\n\r\n");
    // Two empty lists give an empty file.
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << QByteArray("");
}

void TestImportExport::bothWritesListsOneAfterTheOther()
{
    QFETCH(QByteArray, phrase);
    QFETCH(QByteArray, mean);
    QFETCH(QByteArray, both);
    ListsFixture lists(phrase, mean);
    lists.window.trigger("SaveActual1"); // something in the buffer that Save Both drops
    lists.window.trigger("SaveBoth1");
    QCOMPARE(lists.workspace.readFile(u"Both.log"_qs), both);
    // Memo1 holds the same bytes as the file, so the earlier recording was dropped.
    QCOMPARE(lists.form().Memo1.text(), both);
    QVERIFY(lists.dialogs().errors.isEmpty());
}

void TestImportExport::bufferCapacity_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("file");
    QTest::newRow("Save Both") << QByteArray("SaveBoth1") << u"Both.log"_qs;
    // The primary line alone would fit: neither half of the pair goes in.
    QTest::newRow("Save Actual") << QByteArray("SaveActual1") << u"Actual.log"_qs;
}

void TestImportExport::bufferCapacity()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, file);
    // The two lists (37 bytes) do not fit where the recording did.
    ListsFixture lists("a\r\n" + QByteArray(30, 'b') + "\r\n", "x\r\n");
    lists.window.trigger("SaveActual1"); // "a", marker and "x": 24 bytes
    const QByteArray buffer = lists.form().Memo1.text();
    QCOMPARE(buffer.size(), 24);
    // Written first so that a rewrite, or its absence, shows in the file.
    lists.workspace.writeFile(file, "old\r\n");
    // Capacity 28: Save Actual would add another 24 bytes, making 48; the primary line "a\r\n"
    // alone would give 27, which fits, yet nothing is added.
    lists.form().Memo1.setCapacity(buffer.size() + 4);

    lists.window.trigger(command.constData());

    QCOMPARE(lists.dialogs().errors.size(), 1);
    QCOMPARE(lists.dialogs().errors[0].caption, ListsFixture::errorCaption());
    // The capacity error is shown in the application's error caption.
    QCOMPARE(lists.dialogs().errors[0].text, u"Text exceeds memo capacity."_qs);
    // The buffer keeps the recording unchanged and the file keeps "old", so nothing is written
    // when the text does not fit.
    QCOMPARE(lists.form().Memo1.text(), buffer);
    QCOMPARE(lists.workspace.readFile(file), QByteArray("old\r\n"));
}

// Creates the application the widgets need; the .moc include is required for the Q_OBJECT class
// declared here.
QTEST_MAIN(TestImportExport)
#include "tst_importexport.moc"
