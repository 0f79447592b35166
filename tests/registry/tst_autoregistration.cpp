// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"
#include "registry/TTimer.h"
#include "registry/TickReports.h"
#include "support/FormControls.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <climits>
#include <functional>
#include <optional>

namespace {

// Built once, on first call, and shared by the tests that construct a form directly.
const TextCodec& utf8()
{
    static const TextCodec codec(TextCodec::Kind::Utf8);
    return codec;
}

// Scripted dialogs whose error report can run the event loop while it is "open", as the real
// message box does.
class LoopingDialogs final : public Dialogs {
public:
    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override
    {
        return script.prompt(caption, label, preset);
    }
    std::optional<QString> chooseFile(const FileDialogRequest& request) override
    {
        return script.chooseFile(request);
    }
    bool confirm(const QString& caption, const QString& text) override
    {
        return script.confirm(caption, text);
    }
    void beep() override {}
    // The report counts as open while whileOpen runs, so a report opened from inside it, by a
    // tick, would raise deepest above 1.
    void showError(const QString& caption, const QString& text) override
    {
        script.showError(caption, text);
        ++open;
        deepest = qMax(deepest, open);
        if (whileOpen)
            whileOpen(text);
        --open;
    }

    ScriptedDialogs script;
    std::function<void(const QString&)> whileOpen;
    // How many reports are open right now; deepest keeps the most that were ever open at once.
    int open = 0;
    int deepest = 0;
};

// The bytes a list file would hold for the field's current entries, to compare with what the form
// wrote.
QByteArray fileOf(const TComboBox& field)
{
    return listFile::writtenForm(field.items().entries());
}

} // namespace

class TestAutoRegistration : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh workspace, and cleanup drops it so no file carries over into the next
    // test.
    void init() { m_workspace.emplace(); }
    void cleanup() { m_workspace.reset(); }

    // The timer itself, on a clock the test moves on.
    void zeroIntervalNeverTicks()
    {
        ManualClock clock;
        // The timer runs on the manual clock, so ticks come only when the test advances it.
        TTimer timer(nullptr, INT_MAX, clock);
        int ticks = 0;
        timer.setEnabled(true);
        QVERIFY(!timer.isCounting()); // no handler yet
        timer.setOnTimer([&] { ++ticks; });
        // With interval 0 the timer stays enabled but never counts, however far the clock moves.
        timer.setInterval(0);
        QVERIFY(timer.enabled());
        QVERIFY(!timer.isCounting());
        clock.advance(1000);
        QCOMPARE(ticks, 0);
        timer.setInterval(10);
        QVERIFY(timer.isCounting());
        clock.advance(9);
        QCOMPARE(ticks, 0);
        // 9 + 11 = 20 ms after setInterval(10), two ticks have fallen due: one at 10 and one at
        // 20.
        clock.advance(11);
        QCOMPARE(ticks, 2);
    }

    void onlyANewValueRestartsTheCountdown()
    {
        ManualClock clock;
        TTimer timer(nullptr, INT_MAX, clock);
        timer.setOnTimer([] {});
        timer.setInterval(10000);
        timer.setEnabled(true);
        clock.advance(50);
        QCOMPARE(timer.remainingTime(), 9950);
        // Setting the same interval again, or enabling a timer that is already enabled, keeps the
        // 9950 that are left.
        timer.setInterval(10000);
        timer.setEnabled(true);
        QCOMPARE(timer.remainingTime(), 9950);
        timer.setInterval(20000);
        QCOMPARE(timer.remainingTime(), 20000);
        clock.advance(50);
        QCOMPARE(timer.remainingTime(), 19950);
        // Off and on again with the same interval starts a full countdown.
        timer.setEnabled(false);
        QVERIFY(!timer.isCounting());
        QCOMPARE(timer.interval(), 20000u);
        timer.setEnabled(true);
        QCOMPARE(timer.remainingTime(), 20000);
    }

    // Countdowns longer than the host timer takes are chained; a tick still comes one full
    // interval after the last, and a handler that takes a while delays no later tick.
    void longIntervalsAreChained()
    {
        ManualClock clock;
        // A host limit of 7, far below the 40 interval, makes each countdown run as a chain of
        // shorter host-timer pieces.
        TTimer timer(nullptr, 7, clock);
        QList<qint64> ticks;
        timer.setOnTimer([&] {
            ticks << clock.now();
            clock.advance(3); // the handler's own time
        });
        timer.setInterval(40);
        timer.setEnabled(true);
        QCOMPARE(timer.remainingTime(), 40);
        clock.advance(120);
        timer.setEnabled(false);
        // Ticks land at 40, 80 and 120 although each handler takes 3, so the handler's time is
        // never added to the next countdown.
        QCOMPARE(ticks, (QList<qint64>{40, 80, 120}));

        TTimer longest(nullptr, INT_MAX, clock);
        longest.setOnTimer([] {});
        // The largest unsigned 32-bit interval still counts, and remainingTime, a qint64, reports
        // all of it.
        longest.setInterval(4294967295u);
        longest.setEnabled(true);
        QVERIFY(longest.isCounting());
        QCOMPARE(longest.remainingTime(), qint64(4294967295u));
    }

    // The host's own timer, end to end.
    void hostTimerTicks()
    {
        TTimer timer;
        int ticks = 0;
        timer.setOnTimer([&] { ++ticks; });
        timer.setInterval(10);
        timer.setEnabled(true);
        QTRY_VERIFY(ticks >= 2);
    }

    // On and Off.
    void onAsksForTheInterval_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<uint>("interval");
        QTest::addColumn<QString>("report");

        // The preset offered is "1000" while the interval is 15000; a cancelled prompt changes
        // nothing.
        QTest::newRow("preset") << true << "1000" << true << 1000u << QString();
        QTest::newRow("cancelled") << false << "" << false << 15000u << QString();
        // Negative answers wrap into the unsigned interval: -1 gives 4294967295 and -2147483648
        // gives 2147483648.
        QTest::newRow("minus one") << true << "-1" << true << 4294967295u << QString();
        QTest::newRow("lowest") << true << "-2147483648" << true << 2147483648u << QString();
        // A leading $ reads the rest as hexadecimal, so $10 is 16.
        QTest::newRow("hexadecimal") << true << "$10" << true << 16u << QString();
        // Zero is accepted and enables the timer, which then does not count.
        QTest::newRow("zero") << true << "0" << true << 0u << QString();
        // Text that is not a number leaves the timer off and the interval unchanged, and shows
        // exactly one report.
        QTest::newRow("no number")
            << true << "abc" << false << 15000u << "'abc' is not a valid integer value.";
    }
    void onAsksForTheInterval()
    {
        QFETCH(bool, accept);
        QFETCH(QString, answer);
        QFETCH(bool, enabled);
        QFETCH(uint, interval);
        QFETCH(QString, report);
        WindowFixture window;
        window.showAndActivate();
        TTimer& timer = *controls::Timer1(window.form());
        QVERIFY(!timer.enabled());
        QCOMPARE(timer.interval(), 15000u);
        // The answer is queued before the action runs, and the action's prompt takes it.
        accept ? window.dialogs.answerPrompt(answer) : window.dialogs.cancelPrompt();
        window.trigger("On2");
        QCOMPARE(window.dialogs.prompts.size(), 1);
        QCOMPARE(window.dialogs.prompts[0].caption, QStringLiteral("Time Interval..."));
        QCOMPARE(window.dialogs.prompts[0].label,
                 QStringLiteral("How Much Is Let Time Interval ?"));
        QCOMPARE(window.dialogs.prompts[0].preset, QStringLiteral("1000"));
        QCOMPARE(timer.enabled(), enabled);
        QCOMPARE(timer.interval(), interval);
        QCOMPARE(timer.isCounting(), enabled && interval != 0);
        QCOMPARE(window.dialogs.errors.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty())
            QCOMPARE(window.dialogs.errors[0].text, report);

        // A rejected answer leaves a running timer running; Off keeps the interval.
        window.dialogs.answerPrompt("60000");
        window.trigger("On2");
        // "1x" is rejected, yet the timer stays on at 60000.
        window.dialogs.answerPrompt("1x");
        window.trigger("On2");
        QVERIFY(timer.enabled() && timer.isCounting());
        QCOMPARE(timer.interval(), 60000u);
        window.trigger("Off2");
        QVERIFY(!timer.enabled() && !timer.isCounting());
        QCOMPARE(timer.interval(), 60000u);
    }

    void basicEditionHasNoTimer()
    {
        WindowFixture window(Edition::Basic);
        QCOMPARE(controls::Timer1(window.form()), nullptr);
        QCOMPARE(window.action("On2"), nullptr);
        QCOMPARE(window.action("Off2"), nullptr);
    }

    // The tick appends the primary text to both lists and writes both to their own files.
    void ticksAppendAndSave_data()
    {
        QTest::addColumn<QByteArray>("phrase");
        QTest::addColumn<QByteArray>("text"); // the primary text after loading
        QTest::newRow("loaded lists") << QByteArray("a\r\nb\r\n") << QByteArray("a");
        QTest::newRow("empty primary list") << QByteArray() << QByteArray();
    }
    void ticksAppendAndSave()
    {
        QFETCH(QByteArray, phrase);
        QFETCH(QByteArray, text);
        // Both lists load from Phrase.log and Mean.log; the test checks that these files stay
        // untouched while ticks write autoreg.log and autoreg_2.log.
        m_workspace->writeFile("Phrase.log", phrase);
        m_workspace->writeFile("Mean.log", "m\r\n");
        WindowFixture window;
        window.showAndActivate();
        TComboBox& primary = *controls::ComboBox1(window.form());
        TComboBox& secondary = *controls::ComboBox2(window.form());
        const QByteArrayList primaryBefore = WindowFixture::entries(primary);
        const QString counter = window.counter();

        window.dialogs.answerPrompt("15");
        window.trigger("On2");
        // Waits in the event loop for at least three ticks at 15 ms; the real number of ticks is
        // read back afterwards, not assumed.
        QTRY_VERIFY(primary.items().size() >= primaryBefore.size() + 3);
        window.trigger("Off2");

        const qsizetype ticks = primary.items().size() - primaryBefore.size();
        QByteArrayList added;
        for (qsizetype i = 0; i < ticks; ++i)
            added << text;
        QCOMPARE(WindowFixture::entries(primary), primaryBefore + added);
        // Each tick appends the same primary text to the secondary list, after its loaded "m".
        QCOMPARE(WindowFixture::entries(secondary), QByteArrayList{"m"} + added);
        QCOMPARE(m_workspace->readFile("autoreg.log"), fileOf(primary));
        QCOMPARE(m_workspace->readFile("autoreg_2.log"), fileOf(secondary));
        QCOMPARE(primary.text(), text);
        // Ticks leave the selection as loading set it: the first entry, or none when the list is
        // empty.
        QCOMPARE(primary.itemIndex(), phrase.isEmpty() ? -1 : 0);
        QCOMPARE(secondary.text(), QByteArray("m"));
        QCOMPARE(window.counter(), counter);
        QCOMPARE(m_workspace->readFile("Phrase.log"), phrase);
        QCOMPARE(m_workspace->readFile("Mean.log"), QByteArray("m\r\n"));
        QVERIFY(window.dialogs.errors.isEmpty());
    }

    // A save that fails ends the tick there, every time, and the timer goes on. A tick that keeps
    // failing does not lock the user out: after its report is closed, the next reports wait a
    // few seconds, and the ticks in between fail silently.
    void failingSaveEndsEveryTick()
    {
        // A directory named autoreg.log in the current directory makes file creation fail on every
        // tick.
        QDir().mkdir("autoreg.log");
        WindowFixture window;
        window.showAndActivate();
        TComboBox& primary = *controls::ComboBox1(window.form());
        primary.setText("x");
        window.dialogs.answerPrompt("10");
        window.trigger("On2");
        // The primary list still grows each tick while the secondary stays empty and autoreg_2.log
        // is never written, so each tick stops at the failed save; across all these ticks only one
        // report shows.
        QTRY_VERIFY(primary.items().size() >= 10);
        window.trigger("Off2");
        QCOMPARE(window.dialogs.errors.size(), 1);
        QCOMPARE(controls::ComboBox2(window.form())->items().size(), 0);
        QVERIFY(!m_workspace->exists("autoreg_2.log"));
        const QString expected =
            "Cannot create file \"" + QDir::current().absoluteFilePath("autoreg.log") + "\". ";
        QVERIFY2(window.dialogs.errors[0].text.startsWith(expected),
                 qPrintable(window.dialogs.errors[0].text));
    }

    // A failing tick reports again once the quiet time after the last report is over.
    void reportsComeAgainAfterTheQuietTime()
    {
        ManualClock clock;
        TickReports reports(clock, 50);
        QVERIFY(reports.mayOpen());
        // opened and closed bracket a report; while one is open, mayOpen refuses another.
        reports.opened();
        QVERIFY(reports.isOpen() && !reports.mayOpen());
        clock.advance(1000);
        reports.closed();
        clock.advance(50);
        // Exactly 50 after closing is still inside the quiet time; one more unit ends it.
        QVERIFY(!reports.mayOpen());
        clock.advance(1);
        QVERIFY(reports.mayOpen());
    }

    // Ticks come while a prompt is open: here between the two prompts of a data take.
    void ticksComeWhileAPromptIsOpen()
    {
        WindowFixture window;
        window.showAndActivate();
        TComboBox& primary = *controls::ComboBox1(window.form());
        primary.setText("t");
        window.dialogs.answerPrompt("10");
        window.trigger("On2");
        // Before the first dialog of the data take opens, at least two ticks must land and append
        // "t" twice; "P" is entered after them.
        window.dialogs.runBeforeNextDialog([&] { QTRY_VERIFY(primary.items().size() >= 2); });
        window.dialogs.answerPrompt("P");
        window.dialogs.answerPrompt("S");
        controls::SpeedButton1(window.form())->click();
        window.trigger("Off2");
        const QByteArrayList entries = WindowFixture::entries(primary);
        QVERIFY(entries.indexOf("P") >= 2);
        QCOMPARE(entries.mid(0, 2), QByteArrayList({"t", "t"}));
        QVERIFY(window.dialogs.scriptDone());
    }

    // While a failed tick's report is open, further ticks are dropped, not piled up; once it is
    // closed they come again, the first one a full interval later. Any other report lets them
    // through.
    void aTicksReportHoldsTheTicks()
    {
        constexpr int kInterval = 100;
        QDir().mkdir("autoreg.log");
        LoopingDialogs dialogs;
        ManualClock clock;
        // Built directly on the manual clock and the host file system, so the test drives each
        // tick by advancing the clock.
        TForm1 form(Edition::Full, dialogs, utf8(), fileio::FileSystem::host(), clock);
        TComboBox& primary = *controls::ComboBox1(form);
        qsizetype atReport = -1, afterWaiting = -1;
        dialogs.whileOpen = [&](const QString&) {
            atReport = primary.items().size();
            clock.advance(6 * kInterval); // the timer comes due six times while it is open
            afterWaiting = primary.items().size();
        };
        dialogs.script.answerPrompt(QString::number(kInterval));
        form.findChild<QAction*>("On2")->trigger();
        clock.advance(kInterval);
        // The first tick, at 100, appended one entry and then failed to save; the 600 that passed
        // while its report was open brought no further tick.
        QCOMPARE(atReport, 1);
        QCOMPARE(afterWaiting, 1);
        // 99 after the report closed, nothing has ticked yet.
        clock.advance(kInterval - 1);
        QCOMPARE(primary.items().size(), 1);
        clock.advance(1);
        QCOMPARE(primary.items().size(), 2); // a full interval after the report closed
        clock.advance(kInterval);
        QCOMPARE(primary.items().size(), 3);
        form.findChild<QAction*>("Off2")->trigger();
        // After Off2, no tick comes however far the clock runs.
        clock.advance(10 * kInterval);
        QCOMPARE(primary.items().size(), 3);
        // No report opened inside another, and the later failing ticks opened no report of their
        // own.
        QCOMPARE(dialogs.deepest, 1);
        QCOMPARE(dialogs.script.errors.size(), 1);
    }

    void otherReportsLetTicksThrough()
    {
        LoopingDialogs dialogs;
        // Without a clock argument the form keeps its default timing, so the wait below has to
        // spin the event loop for ticks to arrive.
        TForm1 form(Edition::Full, dialogs, utf8());
        TComboBox& primary = *controls::ComboBox1(form);
        // While this report is open, at least two ticks must arrive.
        dialogs.whileOpen = [&](const QString&) { QTRY_VERIFY(primary.items().size() >= 2); };
        dialogs.script.answerPrompt("10");
        form.findChild<QAction*>("On2")->trigger();
        // "abc" is rejected with a report that does not come from a tick, so ticks keep coming
        // while it is open.
        dialogs.script.answerPrompt("abc");
        form.findChild<QAction*>("On2")->trigger();
        form.findChild<QAction*>("Off2")->trigger();
        QCOMPARE(dialogs.script.errors.size(), 1);
        QVERIFY(primary.items().size() >= 2);
        // The ticks that came during the report saved the whole list.
        QCOMPARE(m_workspace->readFile("autoreg.log"), fileOf(primary));
    }

private:
    // Optional so that init and cleanup can build and drop it for each test.
    std::optional<TestWorkspace> m_workspace;
};

QTEST_MAIN(TestAutoRegistration)
#include "tst_autoregistration.moc"
