#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QTest>

// The two list files load at start each on their own: whatever keeps "Phrase.log" out, "Mean.log"
// is loaded all the same, so that the next save cannot replace it with the few entries taken.
class TestStartLoad : public QObject {
    Q_OBJECT
private slots:
    void eachListLoadsOnItsOwn_data();
    void eachListLoadsOnItsOwn();
};

void TestStartLoad::eachListLoadsOnItsOwn_data()
{
    QTest::addColumn<QString>("primaryFile"); // "missing", "folder" or "too big"
    QTest::addColumn<QByteArrayList>("primaryEntries");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QStringLiteral("missing") << QByteArrayList{} << QString();
    QTest::newRow("folder in its place")
        << QStringLiteral("folder") << QByteArrayList{} << QString();
    QTest::newRow("more than the list takes")
        << QStringLiteral("too big") << QByteArrayList{"a", "b"}
        << QStringLiteral("Unable to insert a line");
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
    workspace.writeFile(QStringLiteral("Mean.log"), "m1\r\nm2\r\n");
    WindowFixture window;
    window.form().ComboBox1->items().setCapacity({2, 100});
    window.showAndActivate();

    QCOMPARE(WindowFixture::entries(*window.form().ComboBox2), (QByteArrayList{"m1", "m2"}));
    QCOMPARE(WindowFixture::entries(*window.form().ComboBox1), primaryEntries);
    QCOMPARE(window.form().ComboBox1->itemIndex(), -1);
    QCOMPARE(window.form().ComboBox2->itemIndex(), -1);
    if (error.isEmpty()) {
        QCOMPARE(window.dialogs.errors.size(), 0);
    } else {
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].text.startsWith(error),
                 qPrintable(window.dialogs.errors[0].text));
    }
}

QTEST_MAIN(TestStartLoad)
#include "tst_startload.moc"
