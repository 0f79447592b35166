// The dialogs a person sees, opened for real and read while they are open.
#include "dialogs/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void messageBoxesShowPlainText_data();
    void messageBoxesShowPlainText();
    void progressShowsOnlyForLongWork_data();
    void progressShowsOnlyForLongWork();
};

void TestDialogs::messageBoxesShowPlainText_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("error report") << false;
    QTest::newRow("question") << true;
}

void TestDialogs::messageBoxesShowPlainText()
{
    QFETCH(bool, question);
    QtDialogs dialogs(nullptr);
    const QString text = QStringLiteral("<b>12</b><br>x");
    QString shown;
    std::optional<Qt::TextFormat> format;
    // Read the box while it is open, then close it as Esc would.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                format = label->textFormat();
            }
            box->reject();
        }
    });
    if (question)
        QVERIFY(!dialogs.confirm(QStringLiteral("Question"), text));
    else
        dialogs.showError(QStringLiteral("Lexmorix"), text);
    QCOMPARE(format, std::optional(Qt::PlainText));
    QCOMPARE(shown, text);
}

void TestDialogs::progressShowsOnlyForLongWork_data()
{
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("a read: Esc cancels") << true;
    QTest::newRow("a save: nothing cancels") << false;
}

void TestDialogs::progressShowsOnlyForLongWork()
{
    QFETCH(bool, cancellable);
    QWidget owner;
    QtDialogs dialogs(&owner);
    const auto shownWindow = [&]() -> QDialog* {
        auto* window = owner.findChild<QDialog*>(QStringLiteral("progress"));
        return window && window->isVisible() ? window : nullptr;
    };
    std::unique_ptr<Progress> progress =
        dialogs.beginProgress({QStringLiteral("Reading"), QStringLiteral("/a/Phrase.log"), 4096,
                               ProgressRequest::Unit::Bytes, cancellable});
    QVERIFY(Progress::anyRunning());
    progress->advance(1024);
    QVERIFY(!shownWindow()); // quick work shows nothing
    QThread::msleep(600);
    progress->advance(2048);
    QDialog* window = shownWindow();
    QVERIFY(window);
    QVERIFY(window->isModal());
    const auto* count = window->findChild<QLabel*>(QStringLiteral("count"));
    QVERIFY(count);
    QCOMPARE(
        count->text(),
        QStringLiteral("%1 of %2 bytes").arg(QLocale().toString(2048), QLocale().toString(4096)));
    QTest::keyClick(window, Qt::Key_Escape);
    window->close();
    QCOMPARE(progress->cancelled(), cancellable);
    QVERIFY(shownWindow()); // the work ends it, not the user
    progress.reset();
    QVERIFY(!shownWindow());
    QVERIFY(!Progress::anyRunning());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
