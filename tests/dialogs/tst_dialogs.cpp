// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs a person sees, opened for real and read while they are open.
#include "dialogs/InputHold.h"
#include "dialogs/InputQuery.h"
#include "dialogs/LiveWait.h"
#include "dialogs/LongWork.h"
#include "dialogs/MessageText.h"
#include "dialogs/QtDialogs.h"
#include "support/ManualClock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void messageBoxesShowPlainText_data();
    void messageBoxesShowPlainText();
    void messageBoxText_data();
    void messageBoxText();
    void longReportIsCutWithTheWholeTextInDetails();
    void messageBoxShown_data();
    void messageBoxShown();
    void reportThatFitsHasOneButton();
    void promptKeepsTheFirstLineOfWhatIsPasted_data();
    void promptKeepsTheFirstLineOfWhatIsPasted();
    void promptTextBoxIsNamedByTheLabel();
    void progressShowsOnlyForLongWork_data();
    void progressShowsOnlyForLongWork();
    void progressOfWorkThatFollowsWork();
    void windowAnswersBeforeProgressShows();
    void waitBesideTheWindow();
};

namespace {

struct ShownBox {
    QString text;
    QString details;
    QStringList buttons;
    std::optional<Qt::TextFormat> format;
};

// Reads the message box that `show` opens, then closes it as Esc would.
ShownBox readBox(const std::function<void()>& show)
{
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown.text = label->text();
                shown.format = label->textFormat();
            }
            for (QAbstractButton* button : box->buttons())
                shown.buttons << button->text();
            // The details as the user sees them, after a click on the details button.
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            shown.details = box->detailedText();
            box->reject();
        }
    });
    show();
    return shown;
}

} // namespace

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
    const ShownBox shown = readBox([&] {
        if (question)
            QVERIFY(!dialogs.confirm(QStringLiteral("Question"), text));
        else
            dialogs.showError(QStringLiteral("Lexmorix"), text);
    });
    QCOMPARE(shown.format, std::optional(Qt::PlainText));
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.details, QString());
}

void TestDialogs::messageBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("shown");

    QTest::newRow("fits") << u"Failed to create key p."_qs << 100 << 12
                          << u"Failed to create key p."_qs;
    QTest::newRow("lines that fit") << u"ab\ncd\n"_qs << 2 << 2 << u"ab\ncd\n"_qs;
    QTest::newRow("broken after a blank")
        << u"aaaa bbbb cccc"_qs << 10 << 3 << u"aaaa bbbb \ncccc"_qs;
    QTest::newRow("a blank too early") << u"a bbbbbbbbbb"_qs << 6 << 3 << u"a bbbb\nbbbbbb"_qs;
    QTest::newRow("no blank") << u"abcdefghij"_qs << 4 << 3 << u"abcd\nefgh\nij"_qs;
    QTest::newRow("cut in a line") << u"abcdefghij"_qs << 4 << 2 << u"abcd\nefgh\u2026"_qs;
    QTest::newRow("cut after a line") << u"1\n2\n3"_qs << 9 << 2 << u"1\n2\u2026"_qs;
    QTest::newRow("no limit to the lines") << u"abcdefghij"_qs << 3 << -1 << u"abc\ndef\nghi\nj"_qs;
    QTest::newRow("a surrogate pair stays whole")
        << u"abc\U0001F600d"_qs << 4 << 3 << u"abc\n\U0001F600d"_qs;
}

void TestDialogs::messageBoxText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, lines);
    QFETCH(QString, shown);
    QCOMPARE(lines < 0 ? ::messageBoxText(text, width) : ::messageBoxText(text, width, lines),
             shown);
}

// A report holding a megabyte of a field's text opens at once: a few wrapped lines of it in the
// box, all of it in the details, selectable.
void TestDialogs::longReportIsCutWithTheWholeTextInDetails()
{
    QtDialogs dialogs(nullptr);
    const QString text = u"Failed to create key "_qs + QString(1 << 20, u'x') + u'.';
    const ShownBox shown = readBox([&] { dialogs.showError(QStringLiteral("Lexmorix"), text); });
    QCOMPARE(shown.format, std::optional(Qt::PlainText));
    QVERIFY(shown.text.startsWith(u"Failed to create key xxx"));
    QVERIFY(shown.text.endsWith(u'\u2026'));
    QVERIFY(shown.text.size() <= QtDialogs::kReportWidth * QtDialogs::kReportLines + 20);
    // Lines of a thousand characters lay out at once; the breaks are all that was added.
    const QStringList lines = shown.details.split(u'\n');
    QVERIFY(std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.size() <= QtDialogs::kDetailsWidth + 1;
    }));
    QCOMPARE(lines.join(QString()), text);
}

// Long work that follows other long work at once leaves the window unanswered as one piece
// would: its progress comes half a second after the first began. Work whose amount is not known
// beforehand (a folder's entries) shows a bar that only moves and the count so far. Work that
// starts later has its own half second.
void TestDialogs::progressOfWorkThatFollowsWork()
{
    QWidget owner;
    owner.show();
    ManualClock clock;
    clock.advance(10'000);
    QtDialogs dialogs(&owner, clock);
    const auto shownWindow = [&]() -> QDialog* {
        auto* window = owner.findChild<QDialog*>(QStringLiteral("progress"));
        return window && window->isVisible() ? window : nullptr;
    };
    std::unique_ptr<Progress> first = dialogs.beginProgress(
        {QStringLiteral("Reading"), QStringLiteral("/a"), -1, ProgressRequest::Unit::Entries});
    clock.advance(300);
    first->advance(10);
    first.reset();
    clock.advance(20);
    std::unique_ptr<Progress> second = dialogs.beginProgress(
        {QStringLiteral("Reading"), QStringLiteral("/a"), -1, ProgressRequest::Unit::Entries});
    clock.advance(179);
    second->advance(4096);
    QVERIFY(!shownWindow());
    clock.advance(1);
    second->advance(8192);
    QDialog* window = shownWindow();
    QVERIFY(window);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("count"))->text(),
             QStringLiteral("%1 entries").arg(QLocale().toString(8192)));
    const auto* bar = window->findChild<QProgressBar*>();
    QCOMPARE(bar->maximum(), 0); // it only says the work goes on
    second.reset();

    clock.advance(100);
    std::unique_ptr<Progress> later = dialogs.beginProgress(
        {QStringLiteral("Saving"), QStringLiteral("/a/b"), 100, ProgressRequest::Unit::Bytes});
    clock.advance(499);
    later->advance(50);
    QVERIFY(!shownWindow());
    clock.advance(1);
    later->advance(60);
    QVERIFY(shownWindow());
}

// The window keeps answering during the first half second too, before any progress shows:
// events are handled as often as afterwards.
void TestDialogs::windowAnswersBeforeProgressShows()
{
    QWidget owner;
    owner.show();
    ManualClock clock;
    clock.advance(10'000);
    QtDialogs dialogs(&owner, clock);
    std::unique_ptr<Progress> progress = dialogs.beginProgress(
        {QStringLiteral("Reading"), QStringLiteral("/a"), 100, ProgressRequest::Unit::Bytes});
    int handled = 0;
    QTimer::singleShot(0, &owner, [&] { ++handled; });
    progress->advance(10);
    QCOMPARE(handled, 1);
    QTimer::singleShot(0, &owner, [&] { ++handled; });
    clock.advance(10);
    progress->advance(20); // within the same few milliseconds: nothing to do yet
    QCOMPARE(handled, 1);
    clock.advance(30);
    progress->advance(30);
    QCOMPARE(handled, 2);
    QVERIFY(!owner.findChild<QDialog*>(QStringLiteral("progress")));
}

void TestDialogs::messageBoxShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("whole");

    const QString report =
        u"Cannot create file \"/home/someone/lists/Phrase.log\". No such file or "
        "directory."_qs;
    QTest::newRow("a report of two lines") << report << report << true;
    QTest::newRow("a long path, after a slash")
        << u"Cannot create file \"/home/someone/a-folder-with-a-long-name/another-folder/"
           "Phrase.log\"."_qs
        << u"Cannot create file \"/home/someone/a-folder-with-a-long-name/another-folder/\n"
           "Phrase.log\"."_qs
        << true;
    QTest::newRow("no slash to break at")
        << QString(70, u'x') << QString(60, u'x') + u'\n' + QString(10, u'x') << true;
    QTest::newRow("too many lines") << u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"_qs
                                    << u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\u2026"_qs << false;
}

void TestDialogs::messageBoxShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, whole);
    const BoxText box = ::messageBoxShown(text, QtDialogs::kReportWidth, QtDialogs::kReportLines);
    QCOMPARE(box.shown, shown);
    QCOMPARE(box.whole, whole);
}

// The report of a file that cannot be written: one button, the text as it is, for the box to
// wrap at its blanks.
void TestDialogs::reportThatFitsHasOneButton()
{
    QtDialogs dialogs(nullptr);
    const QString text = u"Cannot create file \"/tmp/a/Phrase.log\". No such file or directory."_qs;
    const ShownBox shown = readBox([&] { dialogs.showError(QStringLiteral("Lexmorix"), text); });
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.buttons, QStringList{u"OK"_qs});
    QCOMPARE(shown.details, QString());
}

void TestDialogs::promptKeepsTheFirstLineOfWhatIsPasted_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("into an empty box") << QString() << 0 << u"first\nsecond"_qs << u"first"_qs << 5;
    QTest::newRow("CR LF") << QString() << 0 << u"first\r\nsecond"_qs << u"first"_qs << 5;
    QTest::newRow("a NUL") << QString() << 0 << u"fir\0st"_qs << u"fir"_qs << 3;
    QTest::newRow("between two words") << u"ab"_qs << 1 << u"xa\nb"_qs << u"axab"_qs << 3;
    QTest::newRow("a break first") << u"ab"_qs << 2 << u"\nsecond"_qs << u"ab"_qs << 2;
    QTest::newRow("one line") << u"ab"_qs << 2 << u"cd"_qs << u"abcd"_qs << 4;
}

// As in the fields: the text up to the first line break, the rest left out, with a real
// Ctrl+V.
void TestDialogs::promptKeepsTheFirstLineOfWhatIsPasted()
{
    QFETCH(QString, preset);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, caretAfter);
    InputQuery prompt(u"Data Take"_qs, u"Field(1)"_qs, preset);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    prompt.edit()->setCursorPosition(caret);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(prompt.edit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(prompt.text(), kept);
    QCOMPARE(prompt.edit()->cursorPosition(), caretAfter);
    // Typing goes on from there.
    QTest::keyClick(prompt.edit(), Qt::Key_Z);
    QCOMPARE(prompt.text(), QString(kept).insert(caretAfter, u'z'));
}

void TestDialogs::promptTextBoxIsNamedByTheLabel()
{
    InputQuery prompt(u"Data Take"_qs, u"Field(1)"_qs, u"preset"_qs);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(prompt.edit());
    QVERIFY(box);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), u"Field(1)"_qs);
    QCOMPARE(box->text(QAccessible::Value), u"preset"_qs);
}

void TestDialogs::progressShowsOnlyForLongWork_data()
{
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("a read: a click on Cancel stops it") << true;
    QTest::newRow("a save: nothing stops it") << false;
}

// The progress comes after half a second, takes no keyboard focus and leaves the window's keys
// and clicks for after the work: a Space, Return or Escape typed meanwhile never presses its
// Cancel. Only a deliberate click on Cancel stops what may be stopped.
void TestDialogs::progressShowsOnlyForLongWork()
{
    QFETCH(bool, cancellable);
    inputHold::install();
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    auto* button = new QPushButton(QStringLiteral("Go"), &owner);
    button->move(0, 40);
    int clicks = 0;
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    ManualClock clock;
    QtDialogs dialogs(&owner, clock);
    const auto shownWindow = [&]() -> QDialog* {
        auto* window = owner.findChild<QDialog*>(QStringLiteral("progress"));
        return window && window->isVisible() ? window : nullptr;
    };
    std::unique_ptr<Progress> progress =
        dialogs.beginProgress({QStringLiteral("Reading"), QStringLiteral("/a/Phrase.log"), 4096,
                               ProgressRequest::Unit::Bytes, cancellable});
    QVERIFY(Progress::anyRunning());
    progress->advance(1024);
    clock.advance(499);
    progress->advance(1536);
    QVERIFY(!shownWindow()); // quick work shows nothing
    clock.advance(1);
    progress->advance(2048);
    QDialog* window = shownWindow();
    QVERIFY(window);
    QVERIFY(!window->isModal());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    const QList<QWidget*> parts = window->findChildren<QWidget*>();
    QVERIFY(std::none_of(parts.begin(), parts.end(),
                         [](const QWidget* part) { return part->focusPolicy() != Qt::NoFocus; }));
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    edit->setFocus(); // the offscreen platform activates every window it shows
    const auto* count = window->findChild<QLabel*>(QStringLiteral("count"));
    QVERIFY(count);
    QCOMPARE(
        count->text(),
        QStringLiteral("%1 of %2 bytes").arg(QLocale().toString(2048), QLocale().toString(4096)));

    // Typed while the work goes on: held, even where the desktop gave the progress the
    // keyboard after all (the offscreen platform activates every window it shows).
    QTest::keyClicks(edit, QStringLiteral("a b"));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Space);
    QTest::mouseClick(button, Qt::LeftButton);
    clock.advance(25); // time enough for the progress to let events through
    progress->advance(3000);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(clicks, 0);
    QVERIFY(!progress->cancelled());

    auto* cancel = window->findChild<QPushButton*>();
    QCOMPARE(cancel != nullptr, cancellable);
    if (cancel)
        QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(progress->cancelled(), cancellable);
    QVERIFY(shownWindow()); // the work ends it, not the user
    progress.reset();
    QVERIFY(!shownWindow());
    QVERIFY(!Progress::anyRunning());
    // Once the work is over, the held input arrives in order.
    QTRY_COMPARE(clicks, 1);
    QCOMPARE(edit->text(), QStringLiteral("a b "));
}

void TestDialogs::waitBesideTheWindow()
{
    // While a command waits beside the window, timers tick, but a command waiting in the queue
    // stays there until the waiting command has returned; what the work throws comes back.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    bool queuedRan = false;
    std::thread::id workThread;
    {
        const longWork::Command command;
        longWork::defer([&] { queuedRan = true; });
        runWithWindowLive([&] {
            workThread = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(workThread != std::this_thread::get_id());
        QVERIFY(!queuedRan);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runWithWindowLive([] { throw std::runtime_error("failed"); }));
    }
    QTRY_VERIFY(queuedRan);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
