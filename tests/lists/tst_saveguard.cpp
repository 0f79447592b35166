// SPDX-License-Identifier: GPL-3.0-or-later
// A save never silently replaces a file the list is not: one read only in part, or one that
// changed on disk since the window read or wrote it. It asks first; No ends the command with
// nothing written by that save.
#include "app/ErrorReport.h"
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "lists/ListFile.h"
#include "lists/ListTexts.h"
#include "lists/storage/ListModel.h"
#include "support/FileFaults.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTest>

#include <optional>

class TestSaveGuard : public QObject {
    Q_OBJECT
private slots:
    void saveFieldsAsksWhereTheListIsNotItsFile_data();
    void saveFieldsAsksWhereTheListIsNotItsFile();
    void cancelledOpenListAsksBeforeSavingOverIt();
    void secondWindowAsksBeforeDroppingTheFirstOnesPair();
};

namespace {

QString fullPath(const QString& name)
{
    return QDir::current().absoluteFilePath(name);
}

QString question(const char* text, const QString& name)
{
    return applicationTitle(QCoreApplication::applicationFilePath()) + u'|' +
           QString::fromLatin1(text).arg(fullPath(name));
}

QString inPart(const QString& name, qint64 lines, const char* why, qint64 size)
{
    const QLocale locale;
    return applicationTitle(QCoreApplication::applicationFilePath()) + u'|' +
           QString::fromLatin1(listTexts::readInPart)
               .arg(fullPath(name), locale.toString(lines), QString::fromLatin1(why),
                    locale.toString(size));
}

QByteArray lines(int count, char letter)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += letter + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

void TestSaveGuard::saveFieldsAsksWhereTheListIsNotItsFile_data()
{
    QTest::addColumn<QString>("how"); // what happens to Phrase.log before the save
    QTest::addColumn<bool>("yes");    // the answer to the question, where one comes
    const QStringList hows{u"read whole"_qs, u"read error"_qs, u"list full"_qs, u"NUL"_qs,
                           u"changed"_qs,    u"appeared"_qs,   u"removed"_qs};
    for (const QString& how : hows) {
        QTest::addRow("%s, No", qPrintable(how)) << how << false;
        QTest::addRow("%s, Yes", qPrintable(how)) << how << true;
    }
}

void TestSaveGuard::saveFieldsAsksWhereTheListIsNotItsFile()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    TestWorkspace workspace;
    const QString phrase = u"Phrase.log"_qs;
    QByteArray phraseBytes = lines(1000, 'p');
    WindowFixture window;
    if (how == u"read error") {
        phraseBytes = QByteArray(2 * FileFaults::kFailFrom, 'p');
        window.files.reads = FileFaults::Reads::FailPartWay;
    }
    if (how == u"NUL")
        phraseBytes = "p0\r\np1\r\np\0rest\r\np3\r\n"_qba;
    if (how != u"appeared")
        workspace.writeFile(phrase, phraseBytes);
    workspace.writeFile(u"Mean.log"_qs, lines(1000, 'm'));
    if (how == u"list full")
        controls::ComboBox1(window.form())->items().setCapacity({10, 1000});
    window.showAndActivate();
    window.files.reads = FileFaults::Reads::Normal;
    window.dialogs.errors.clear();
    if (how == u"changed")
        workspace.writeFile(phrase, "another program's\r\n");
    if (how == u"appeared")
        workspace.writeFile(phrase, "another window's\r\n");
    if (how == u"removed")
        QVERIFY(QFile::remove(phrase));
    const QByteArray phraseBefore = workspace.readFile(phrase);
    const QByteArray meanBefore = workspace.readFile(u"Mean.log"_qs);

    std::optional<QString> asked;
    if (how == u"read error")
        asked = question(listTexts::readFailed, phrase);
    if (how == u"list full")
        asked = inPart(phrase, 10, listTexts::readListFull, phraseBytes.size());
    if (how == u"NUL")
        asked = inPart(phrase, 3, listTexts::readTextEnded, phraseBytes.size());
    if (how == u"changed")
        asked = question(listTexts::changedOnDisk, phrase);
    if (how == u"appeared")
        asked = question(listTexts::appearedOnDisk, phrase);
    if (how == u"removed")
        asked = question(listTexts::vanishedFromDisk, phrase);
    if (asked)
        window.dialogs.answerYesNo(yes);
    if (how != u"list full")
        controls::ComboBox1(window.form())->items().append("new");
    controls::ComboBox2(window.form())->items().append("new meaning");
    window.trigger("SaveFields1");

    QCOMPARE(window.dialogs.questions, asked ? QStringList{*asked} : QStringList{});
    QVERIFY(window.dialogs.unexpected.isEmpty());
    QVERIFY(window.dialogs.errors.isEmpty());
    const bool written = !asked || yes;
    if (written) {
        QCOMPARE(workspace.readFile(phrase),
                 listFile::writtenForm(controls::ComboBox1(window.form())->items().entries()));
        QVERIFY(workspace.readFile(u"Mean.log"_qs).endsWith("new meaning\r\n"));
    } else { // neither file: the save asked about one and was told No
        QCOMPARE(workspace.readFile(phrase), phraseBefore);
        QCOMPARE(workspace.readFile(u"Mean.log"_qs), meanBefore);
    }
    // Once written, the lists are their files: the next save asks nothing. After a No the next
    // one asks again.
    window.dialogs.questions.clear();
    if (!written)
        window.dialogs.answerYesNo(false);
    window.trigger("SaveFields1");
    QCOMPARE(window.dialogs.questions.size(), written ? 0 : 1);
}

// A cancelled Open List leaves the lines read by then in the primary list; saving them over the
// file they came from asks, naming how much was read.
void TestSaveGuard::cancelledOpenListAsksBeforeSavingOverIt()
{
    TestWorkspace workspace;
    QByteArray words;
    for (int i = 0; words.size() < 3 * (1 << 20); ++i)
        words += "word" + QByteArray::number(1'000'000 + i) + "\r\n";
    workspace.writeFile(u"words.lst"_qs, words);
    WindowFixture window;
    window.showAndActivate();
    window.dialogs.chooseFile(fullPath(u"words.lst"_qs));
    window.dialogs.cancelProgressAt(3);
    window.files.reads = FileFaults::Reads::Slow;
    window.trigger("OpenList1");
    window.files.reads = FileFaults::Reads::Normal;
    const ListModel& list = controls::ComboBox1(window.form())->items();
    QVERIFY(list.size() > 0 && list.size() < words.count('\n'));
    const qint64 bytes = qint64(list.size()) * 13;

    window.dialogs.chooseFile(fullPath(u"words.lst"_qs));
    window.dialogs.answerYesNo(false);
    window.trigger("SaveListOtherName1");
    QCOMPARE(window.dialogs.questions, QStringList{inPart(u"words.lst"_qs, list.size(),
                                                          listTexts::readCancelled, words.size())});
    QCOMPARE(workspace.readFile(u"words.lst"_qs), words);

    window.dialogs.chooseFile(fullPath(u"words.lst"_qs));
    window.dialogs.answerYesNo(true);
    window.trigger("SaveListOtherName1");
    QCOMPARE(workspace.readFile(u"words.lst"_qs), words.first(bytes));
    QVERIFY(window.dialogs.unexpected.isEmpty());
}

// Two windows in one folder, each with its data take: the second one's save would drop the
// first one's pair, so it asks; after No both files hold the first window's pair.
void TestSaveGuard::secondWindowAsksBeforeDroppingTheFirstOnesPair()
{
    TestWorkspace workspace;
    workspace.writeFile(u"Phrase.log"_qs, "p\r\n");
    workspace.writeFile(u"Mean.log"_qs, "m\r\n");
    WindowFixture first;
    first.showAndActivate();
    WindowFixture basic(Edition::Basic);
    basic.showAndActivate();
    first.dialogs.answerPrompt(u"first"_qs);
    first.dialogs.answerPrompt(u"first meaning"_qs);
    first.form().dispatch(&TForm1::SpeedButton1Click);
    QCOMPARE(workspace.readFile(u"Phrase.log"_qs), "p\r\nfirst\r\n");

    basic.dialogs.answerPrompt(u"second"_qs);
    basic.dialogs.answerPrompt(u"second meaning"_qs);
    basic.dialogs.answerYesNo(false);
    basic.form().dispatch(&TForm1::SpeedButton1Click);
    QCOMPARE(basic.dialogs.questions,
             QStringList{question(listTexts::changedOnDisk, u"Phrase.log"_qs)});
    QCOMPARE(workspace.readFile(u"Phrase.log"_qs), "p\r\nfirst\r\n");
    QCOMPARE(workspace.readFile(u"Mean.log"_qs), "m\r\nfirst meaning\r\n");
    QVERIFY(basic.dialogs.errors.isEmpty());
    QVERIFY(basic.dialogs.unexpected.isEmpty());
}

QTEST_MAIN(TestSaveGuard)
#include "tst_saveguard.moc"
