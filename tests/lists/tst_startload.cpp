// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "support/FileFaults.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

// The two list files load at start each on their own: whatever keeps "Phrase.log" out, "Mean.log"
// is loaded all the same, so that the next save cannot replace it with the few entries taken.
class TestStartLoad : public QObject {
    Q_OBJECT
private slots:
    void eachListLoadsOnItsOwn_data();
    void eachListLoadsOnItsOwn();
    void longLoadShowsProgressAndKeepsTypedKeys();
    void menuKeysTypedDuringLoadRunTheCommandAfter();
};

void TestStartLoad::eachListLoadsOnItsOwn_data()
{
    QTest::addColumn<QString>("primaryFile"); // "missing", "folder", "too big" or "read error"
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QStringLiteral("missing") << QByteArrayList{} << QString();
    QTest::newRow("folder in its place")
        << QStringLiteral("folder") << QByteArrayList{} << QString();
    QTest::newRow("more than the list takes")
        << QStringLiteral("too big") << QByteArrayList{"a", "b"}
        << QStringLiteral("Unable to insert a line");
    QTest::newRow("read error part-way: reported, nothing kept")
        << QStringLiteral("read error") << QByteArrayList{}
        << QStringLiteral("Cannot open file \"");
}

void TestStartLoad::eachListLoadsOnItsOwn()
{
    QFETCH(QString, primaryFile);
    QFETCH(QByteArrayList, primaryEntries);
    QFETCH(QString, error);
    TestWorkspace workspace;
    if (primaryFile == u"folder")
        QVERIFY(QDir().mkdir(QStringLiteral("Phrase.log")));
    if (primaryFile == u"too big")
        workspace.writeFile(QStringLiteral("Phrase.log"), "a\r\nb\r\nc\r\n");
    if (primaryFile == u"read error")
        workspace.writeFile(QStringLiteral("Phrase.log"),
                            QByteArray(2 * FileFaults::kFailFrom, 'p'));
    workspace.writeFile(QStringLiteral("Mean.log"), "m1\r\nm2\r\n");
    WindowFixture window;
    if (primaryFile == u"read error")
        window.files.reads = FileFaults::Reads::FailPartWay;
    if (primaryFile == u"too big")
        controls::ComboBox1(window.form())->items().setCapacity({2, 100});
    window.showAndActivate();
    window.files.reads = FileFaults::Reads::Normal;

    QCOMPARE(WindowFixture::entries(*controls::ComboBox2(window.form())),
             (QByteArrayList{"m1", "m2"}));
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(window.form())), primaryEntries);
    QCOMPARE(controls::ComboBox1(window.form())->itemIndex(), -1);
    QCOMPARE(controls::ComboBox2(window.form())->itemIndex(), -1);
    if (error.isEmpty()) {
        QCOMPARE(window.dialogs.errors.size(), 0);
    } else {
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].text.startsWith(error),
                 qPrintable(window.dialogs.errors[0].text));
    }
}

// A load that takes a while shows its progress over both files, with no Cancel: stopping it
// would leave lists shorter than their files. Keys typed meanwhile, Space, Return and Escape
// among them, wait and arrive in the field once it is over. A timer tick that falls due
// meanwhile waits too, so it never changes a list being read.
void TestStartLoad::longLoadShowsProgressAndKeepsTypedKeys()
{
    TestWorkspace workspace;
    QByteArrayList lines;
    QByteArray phrase;
    for (int i = 0; phrase.size() < (1 << 20); ++i) {
        lines << "w" + QByteArray::number(1'000'000 + i);
        phrase += lines.back() + "\r\n";
    }
    workspace.writeFile(QStringLiteral("Phrase.log"), phrase);
    workspace.writeFile(QStringLiteral("Mean.log"), "m\r\n");
    WindowFixture window;
    window.dialogs.cancelProgressAt(1); // a Cancel that is not offered does nothing
    bool tickRanDuringLoad = true;
    QByteArray textDuringLoad;
    window.dialogs.runDuringProgress([&] {
        TComboBox& field = *controls::ComboBox1(window.form());
        WindowFixture::press(field, Qt::Key_Escape);
        WindowFixture::type(field, QStringLiteral("x y"));
        WindowFixture::press(field, Qt::Key_Return);
        WindowFixture::type(field, QStringLiteral("z"));
        textDuringLoad = field.text();
        window.form().dispatch(&TForm1::Timer1Timer);
        tickRanDuringLoad = QFileInfo::exists(QStringLiteral("autoreg.log"));
    });
    window.files.reads = FileFaults::Reads::Slow;
    window.showAndActivate();
    window.files.reads = FileFaults::Reads::Normal;

    QCOMPARE(window.dialogs.progresses.size(), 1);
    const ProgressRequest& request = window.dialogs.progresses[0].request;
    QCOMPARE(request.title, QStringLiteral("Reading"));
    QCOMPARE(request.subject, QDir::current().absoluteFilePath(QStringLiteral("Phrase.log")) +
                                  u'\n' +
                                  QDir::current().absoluteFilePath(QStringLiteral("Mean.log")));
    QCOMPARE(request.total, phrase.size() + 3);
    QVERIFY(!request.cancellable);
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(window.form())), lines);
    QCOMPARE(textDuringLoad, QByteArray());
    QVERIFY(!tickRanDuringLoad);

    QTRY_VERIFY(QFileInfo::exists(QStringLiteral("autoreg.log")));
    QTRY_VERIFY(controls::ComboBox1(window.form())->text().endsWith("x yz"));
}

// Keys that reach a menu wait too: Alt+T, Down five times and Return typed during the load open
// "Tools", walk to "Save Fields..." and save once the load is over, through the shortcuts and the
// menu as if typed then.
void TestStartLoad::menuKeysTypedDuringLoadRunTheCommandAfter()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), QByteArray(3 << 20, 'p') + "\n");
    workspace.writeFile(QStringLiteral("Mean.log"), "m\n"); // saved with CR LF once saved
    WindowFixture window;
    bool menuOpenDuringLoad = true;
    window.dialogs.runDuringProgress([&] {
        TComboBox& field = *controls::ComboBox1(window.form());
        WindowFixture::press(field, Qt::Key_T, Qt::AltModifier);
        menuOpenDuringLoad = QApplication::activePopupWidget() != nullptr;
        for (int i = 0; i < 5; ++i)
            WindowFixture::press(field, Qt::Key_Down);
        WindowFixture::press(field, Qt::Key_Return);
    });
    window.files.reads = FileFaults::Reads::Slow;
    window.showAndActivate();
    window.files.reads = FileFaults::Reads::Normal;
    QCOMPARE(workspace.readFile(QStringLiteral("Mean.log")), QByteArray("m\n"));
    QVERIFY(!menuOpenDuringLoad);

    QTRY_COMPARE(workspace.readFile(QStringLiteral("Mean.log")), QByteArray("m\r\n"));
    QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")), QByteArray(3 << 20, 'p') + "\r\n");
}

QTEST_MAIN(TestStartLoad)
#include "tst_startload.moc"
