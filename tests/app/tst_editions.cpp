// SPDX-License-Identifier: GPL-3.0-or-later
// The two editions side by side: the commands they share write the same files, and they differ
// only in the controls, menus, rule and geometry the reduced edition leaves out or moves.
#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

// One command of the shared script: what it is answered with, in the order it asks.
struct Step {
    // Steps whose command starts with "SpeedButton" are clicked as buttons, whatever their number.
    const char* command; // a menu item's object name, or "SpeedButton1" for the wide button
    QStringList prompts;
    // Each is turned into a full path under the workspace before it is queued.
    QStringList files; // names chosen in file dialogs, relative to the workspace
};

// Commands whose outcome does not depend on chance or the clock.
const QList<Step>& sharedScript()
{
    // Built once and shared by both runs. Order matters: Open1 reads the two logs Save1 wrote,
    // OpenList1 reads the list SaveListOtherName1 wrote, and OpenAs1 opens the notes
    // runSharedScript writes first.
    static const QList<Step> script = {
        {"SpeedButton1", {u"apple"_qs, u"alma"_qs}, {}},
        {"SpeedButton1", {u"pear"_qs, u"k\u00f6rte"_qs}, {}},
        {"N1", {}, {}},
        {"SpeedButton2", {u"plum"_qs, u"szilva"_qs}, {}},
        {"CloseDataTake1", {}, {}},
        {"SaveActual1", {}, {}},
        {"WriteDatasFromRegistryDatabase1", {}, {}},
        {"Exit1", {}, {}},
        {"ReadDatasFromRegistryDatabase1", {}, {}},
        {"AllField1", {}, {}},
        {"N2", {u"12"_qs}, {}},
        {"Character1", {}, {}},
        {"SaveFields1", {}, {}},
        {"SaveBoth1", {}, {}},
        {"SaveListOtherName1", {}, {u"work/export.lst"_qs}},
        {"Save1", {}, {u"work/first.log"_qs, u"work/second.log"_qs}},
        {"Exit1", {}, {}},
        {"Open1", {}, {u"work/first.log"_qs, u"work/second.log"_qs}},
        {"OpenList1", {}, {u"work/export.lst"_qs}},
        {"OpenAs1", {}, {u"work/notes.txt"_qs}},
        {"SaveAs1", {}, {u"work/notes.rtf"_qs}},
        {"DirectoryList1", {}, {}},
        {"Any1", {u"c:\\box"_qs}, {}},
        {"ChooseaDirectory1", {u"c:\\box"_qs}, {}},
        {"SaveFields1", {}, {}},
    };
    return script;
}

// Everything one edition did with the shared script: the files it left and what it asked.
struct Outcome {
    // Each file's contents with the workspace folder's own name replaced, so two runs can be
    // compared byte for byte.
    QMap<QString, QByteArray> files; // path relative to the workspace -> contents
    // Every prompt and file dialog, in the order they came, flattened to "|"-separated text.
    QStringList asked;
    // The texts of error dialogs, followed by the dialogs nobody expected.
    QStringList errors;
};

// Each call has its own workspace, so both editions start from the same files and leave theirs
// apart.
Outcome runSharedScript(Edition edition)
{
    TestWorkspace workspace;
    workspace.writeFile(u"notes.txt"_qs, "Some notes\r\nover two lines\r\n");
    QDir home(workspace.filePath(u"home"_qs));
    home.mkpath(u"box/alpha"_qs);
    home.mkpath(u"box/beta"_qs);
    // The file is created empty and closed when the temporary QFile is destroyed.
    QFile(home.filePath(u"box/gamma.txt"_qs)).open(QIODevice::WriteOnly);

    WindowFixture window(edition);
    window.showAndActivate();
    for (const Step& step : sharedScript()) {
        // Answers are queued before the command, so the dialogs it opens take them in order.
        for (const QString& answer : step.prompts)
            window.dialogs.answerPrompt(answer);
        for (const QString& file : step.files)
            window.dialogs.chooseFile(workspace.filePath(file));
        const QString command = QString::fromLatin1(step.command);
        // Buttons are found by object name and clicked; every other command is a menu action
        // triggered by name.
        if (command.startsWith(u"SpeedButton"_qs))
            QTest::mouseClick(window.form().findChild<QPushButton*>(command), Qt::LeftButton);
        else
            window.trigger(step.command);
        // Leftover answers are only warned about; the later comparison of what was asked shows the
        // difference.
        if (!window.dialogs.scriptDone())
            qWarning("%s left answers unused", step.command);
    }

    Outcome outcome;
    const QString root = workspace.path();
    for (const auto& prompt : window.dialogs.prompts)
        outcome.asked << prompt.caption + u'|' + prompt.label + u'|' + prompt.preset;
    for (const FileDialogRequest& request : window.dialogs.fileRequests)
        outcome.asked << request.filter + u'|' + QString(request.fileName).replace(root, u"~"_qs) +
                             u'|' + QString::number(request.filterIndex);
    for (const auto& error : window.dialogs.errors)
        outcome.errors << error.text;
    // Dialogs that no answer was queued for count as errors.
    outcome.errors << window.dialogs.unexpected;
    // Hidden files are listed too, through every subfolder.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // Files that cannot be opened are left out of the comparison.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A listing's head entries name the workspace's own folder, which differs per run.
        outcome.files.insert(
            QDir(root).relativeFilePath(path),
            file.readAll().replace(QFile::encodeName(QDir(root).dirName()), "<workspace>"));
    }
    return outcome;
}

// The top-level captions as written, access-key marks included.
QStringList menuBarCaptions(const TForm1& form)
{
    QStringList captions;
    for (const QAction* action : controls::MainMenu1(form)->actions())
        captions << action->text();
    return captions;
}

} // namespace

class TestEditions : public QObject {
    Q_OBJECT
private slots:
    void sharedCommandsWriteTheSameFiles();
    void listFileCrossesEditions();
    void differences_data();
    void differences();
};

// Both runs must be free of errors and leave the same files with the same bytes, after the same
// dialogs.
void TestEditions::sharedCommandsWriteTheSameFiles()
{
    const Outcome full = runSharedScript(Edition::Full);
    const Outcome basic = runSharedScript(Edition::Basic);
    QCOMPARE(full.errors, QStringList());
    QCOMPARE(basic.errors, QStringList());
    // Every command of the script left its file.
    for (const char* name :
         {"work/Phrase.log", "work/Mean.log", "work/Actual.log", "work/Both.log", "work/export.lst",
          "work/first.log", "work/second.log", "work/notes.rtf", "home/dir.log",
          "home/box/Phrase.log", "home/box/Mean.log", "home/box/dir.log", "home/box/files.log",
          "data/lexmorix/registry.sqlite"})
        QVERIFY2(full.files.contains(QString::fromLatin1(name)), name);
    QCOMPARE(basic.files.keys(), full.files.keys());
    for (auto it = full.files.cbegin(); it != full.files.cend(); ++it)
        QCOMPARE(basic.files.value(it.key()), it.value());
    QCOMPARE(basic.asked, full.asked);
}

void TestEditions::listFileCrossesEditions()
{
    // One workspace for all three windows, so each edition reads what the one before it saved.
    TestWorkspace workspace;
    // The empty middle line and the UTF-8 letter must survive the round trip unchanged.
    const QByteArray phrase = "apple\r\n\r\nk\xc3\xb6rte\r\n";
    const QByteArray mean = "alma\r\npear\r\n";
    workspace.writeFile(u"Phrase.log"_qs, phrase);
    workspace.writeFile(u"Mean.log"_qs, mean);
    // Basic, then Full, then Basic again: each edition reads files the other one wrote.
    for (Edition edition : {Edition::Basic, Edition::Full, Edition::Basic}) {
        WindowFixture window(edition);
        window.showAndActivate();
        // The empty line is kept as an empty entry, not dropped.
        QCOMPARE(WindowFixture::entries(*controls::ComboBox1(window.form())),
                 (QByteArrayList{"apple", "", "k\xc3\xb6rte"}));
        // Saving must write the files back byte for byte, line endings included.
        window.trigger("SaveFields1");
        QCOMPARE(workspace.readFile(u"Phrase.log"_qs), phrase);
        QCOMPARE(workspace.readFile(u"Mean.log"_qs), mean);
    }
}

// One row per edition; each column is what that edition is expected to have or measure.
void TestEditions::differences_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("fullParts"); // Image1, OleContainer2, OpenDialog4, Timer1
    QTest::addColumn<QStringList>("menuBar");
    QTest::addColumn<QString>("lastTool");
    QTest::addColumn<bool>("webRule");
    QTest::addColumn<int>("startHeight");
    QTest::addColumn<QRect>("editorAtStart");
    QTest::addColumn<int>("editorOpenHeight");
    QTest::addColumn<int>("rowsCovered");
    // 87 and 81 are the starting client heights; 480 and 472 the heights with the editor open; 1
    // and 9 the pixel rows of the wide button the open editor covers.
    QTest::newRow("full") << int(Edition::Full) << true
                          << QStringList{u"&File"_qs, u"&Tools"_qs, u"&Other"_qs,
                                         u"&Routines Continues"_qs, u"&Web"_qs}
                          << u"&Connect To Web..."_qs << true << 87 << QRect(0, 80, 593, 81) << 480
                          << 1;
    QTest::newRow("basic") << int(Edition::Basic) << false
                           << QStringList{u"&File"_qs, u"&Tools"_qs, u"&Other"_qs} << u"&Counter"_qs
                           << false << 81 << QRect(0, 72, 593, 86) << 472 << 9;
}

void TestEditions::differences()
{
    QFETCH(int, edition);
    QFETCH(bool, fullParts);
    QFETCH(QStringList, menuBar);
    QFETCH(QString, lastTool);
    QFETCH(bool, webRule);
    QFETCH(int, startHeight);
    QFETCH(QRect, editorAtStart);
    QFETCH(int, editorOpenHeight);
    QFETCH(int, rowsCovered);
    TestWorkspace workspace;
    workspace.writeFile(u"notes.txt"_qs, "notes\r\n");
    WindowFixture window(static_cast<Edition>(edition));
    window.showAndActivate();
    TForm1& form = window.form();

    // Each of the four parts must exist exactly when the edition is the full one.
    QCOMPARE(form.findChild<QWidget*>(u"Image1"_qs) != nullptr, fullParts);
    QCOMPARE(form.findChild<QWidget*>(u"OleContainer2"_qs) != nullptr, fullParts);
    QCOMPARE(form.OpenDialog4.has_value(), fullParts);
    QCOMPARE(controls::Timer1(form) != nullptr, fullParts);
    QVERIFY(form.findChild<QWidget*>(u"OleContainer1"_qs));
    // These menu actions exist only in the full edition.
    for (const char* name :
         {"OtherFileRunning1", "ConnectToWeb1", "AutomaticRegistration1", "On2", "Off2",
          "Routines1", "WordGenerator1", "Web1", "Contact1", "OfflineContact1"})
        QCOMPARE(window.action(name) != nullptr, fullParts);

    QCOMPARE(menuBarCaptions(form), menuBar);
    // The last entry of the menu behind action "ools1".
    QCOMPARE(window.action("ools1")->menu()->actions().constLast()->text(), lastTool);

    // The colour before typing, for comparison once the field is emptied again.
    const QColor designed = controls::ComboBox1(form)->lineEdit()->palette().color(QPalette::Text);
    WindowFixture::type(*controls::ComboBox1(form), u"http://"_qs);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->font().underline(), webRule);
    QCOMPARE(controls::ComboBox1(form)->lineEdit()->palette().color(QPalette::Text) ==
                 QColor(0, 0, 255),
             webRule);
    for (int i = 0; i < 7; ++i)
        WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    // The reduced edition's colour must come back once the text is gone.
    if (!webRule)
        QCOMPARE(controls::ComboBox1(form)->lineEdit()->palette().color(QPalette::Text), designed);

    QCOMPARE(form.clientSize(), QSize(593, startHeight));
    // On1 shrinks the client area to 110 rows; Off1 must bring the editor back to its starting
    // place.
    window.trigger("On1");
    QCOMPARE(form.clientSize(), QSize(593, 110));
    window.trigger("Off1");
    QCOMPARE(controls::RichEdit1(form)->geometry(), editorAtStart);
    // The file is queued before OpenAs1 so its dialog takes it.
    window.dialogs.chooseFile(workspace.filePath(u"work/notes.txt"_qs));
    window.trigger("OpenAs1");
    QVERIFY(controls::RichEdit1(form)->isVisible());
    QCOMPARE(form.clientSize(), QSize(593, editorOpenHeight));
    const QRect button = controls::SpeedButton1(form)->geometry();
    // From the editor's top to one past the button's bottom, e.g. 9 rows in the reduced edition.
    QCOMPARE(button.bottom() + 1 - controls::RichEdit1(form)->y(), rowsCovered);
    QVERIFY(controls::RichEdit1(form)->geometry().intersects(button));
    window.trigger("CloseEditor1");
    // Closing the editor restores its height and the window's starting size.
    QCOMPARE(controls::RichEdit1(form)->height(), 86);
    QCOMPARE(form.clientSize(), QSize(593, startHeight));
    QCOMPARE(window.dialogs.errors.size(), 0);
}

QTEST_MAIN(TestEditions)
#include "tst_editions.moc"
