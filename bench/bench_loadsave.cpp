// SPDX-License-Identifier: GPL-3.0-or-later
// Times the big loads and saves a user waits for, in the real window: both list files of random
// words of 3 to 10 letters read at start (from the window shown to both lists loaded and
// painted), "&Save Fields..." and "Data Take..." of both lists (from the command until the window
// is painted again, with the real progress window), each beside `dd conv=fsync` copying the same
// bytes, the same writes without the sync to disk, and a list read into the primary field; then,
// in the full window, Down in Field 1 followed by Alt+T until the Tools menu is shown, "&Delete
// Actual Registration..." and, last, "&Clear All Fields", each until painted. The
// saves are given as median and worst over the runs, the others as wall time and processor
// time, each with the machine's load beside it. The files are fresh, so they come from the page
// cache.
//
//   build/bench/bench_loadsave [entries per list] [--runs N]  (10,000,000 and 5 by default)
//   build/bench/bench_loadsave --huge        (100,000,000 per list: about 4.3 GB of memory)
#include "BenchSupport.h"
#include "app/Lexmora.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"
#include "tests/support/FormControls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

// Qt's own way of offering a key to the shortcuts (the menu bar's Alt+letter) first, as a key
// from the window system is; QTest uses it too.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times one step both ways: on a busy machine the wall clock also counts other programs.
class StepTimer {
public:
    StepTimer() { restart(); }
    void restart()
    {
        m_wall.restart();
        m_cpu = cpuSeconds();
    }
    void report(const char* what)
    {
        std::printf("%-46s %8.3f s (processor %.3f s; load %s)\n", what,
                    double(m_wall.nsecsElapsed()) / 1e9, cpuSeconds() - m_cpu,
                    bench::machineLoad().constData());
        std::fflush(stdout);
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// Random words of 3 to 10 letters a-z, one per line, written in pieces.
void writeRandomWords(const QString& fileName, qsizetype entries, quint64 seed)
{
    quint64 state = seed;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    fileio::writeFileFrom(
        fileName, -1,
        [&](const fileio::PieceWriter& write) {
            QByteArray piece;
            piece.reserve(1 << 20);
            for (qsizetype i = 0; i < entries; ++i) {
                quint64 bits = next();
                const int length = 3 + int(bits % 8);
                bits /= 8;
                for (int letter = 0; letter < length; ++letter, bits /= 26)
                    piece += char('a' + bits % 26);
                piece += "\r\n";
                if (piece.size() > (1 << 20) - 16) {
                    write(piece);
                    piece.clear();
                }
            }
            write(piece);
        },
        fileio::Durability::Unsynced);
}

// One save command timed `runs` times, each beside dd copying the same two files.
void timeSaves(const char* what, int runs, TForm1& window, bench::AnsweringDialogs& dialogs,
               TForm1::Handler command, bool answersPrompts)
{
    std::vector<double> saves, copies, ratios;
    int progressShown = 0;
    bench::LoopWatch watch;
    for (int run = 0; run < runs; ++run) {
        if (answersPrompts)
            dialogs.answers = {QStringLiteral("taken %1").arg(run),
                               QStringLiteral("meaning %1").arg(run)};
        watch.start();
        window.dispatch(command);
        window.repaint();
        watch.stop();
        saves.push_back(watch.elapsedMs());
        if (watch.progressAtMs() >= 0)
            ++progressShown;
        const double dd =
            bench::ddMs(QStringLiteral("Phrase.log"), QStringLiteral("dd-Phrase.log")) +
            bench::ddMs(QStringLiteral("Mean.log"), QStringLiteral("dd-Mean.log"));
        copies.push_back(dd);
        ratios.push_back(watch.elapsedMs() / dd);
    }
    std::printf("%-30s %7.0f / %7.0f ms   dd conv=fsync %7.0f / %7.0f ms   ratio %.2f / %.2f   "
                "progress shown in %d of %d   load %s\n",
                what, bench::median(saves), bench::worst(saves), bench::median(copies),
                bench::worst(copies), bench::median(ratios), bench::worst(ratios), progressShown,
                runs, bench::machineLoad().constData());
    std::fflush(stdout);
}

// A key pressed and released at the focus widget, shortcuts first.
void pressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (!qt_sendShortcutOverrideEvent(focus, 0, key, modifiers, text, false, 1)) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(focus, &press);
    }
    if (QWidget* now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(now, &release);
    }
}

struct Timings {
    std::vector<double> wall, cpu;
    template <typename Step> void time(Step&& step)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        step();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        this->cpu.push_back((cpuSeconds() - cpu0) * 1e3);
    }
    void report(const char* what) const
    {
        std::printf("%-46s median %8.2f, worst %8.2f ms (processor %.2f, %.2f; load %s)\n", what,
                    bench::median(wall), bench::worst(wall), bench::median(cpu), bench::worst(cpu),
                    bench::machineLoad().constData());
        std::fflush(stdout);
    }
};

// The commands a user gives at once in the full window, each until the window is painted.
void timeWindowCommands(TForm1& window, int runs)
{
    auto* tools = window.findChild<QMenu*>(QStringLiteral("ools1"));
    // The offscreen platform activates the progress window when it shows, taking no focus or
    // not, and leaves no window active when it goes: the menu bar's Alt keys then reach nothing.
    if (QApplication::activeWindow() != &window) {
        std::printf("(no window active after the loads: the main window is activated again)\n");
        window.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &window; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    controls::ComboBox1(window)->lineEdit()->setFocus();
    QCoreApplication::processEvents();
    Timings down, menu, deletion, clearing;
    int unopened = 0;
    bool opened = false;
    if (tools)
        QObject::connect(tools, &QMenu::aboutToShow, [&opened] { opened = true; });
    for (int run = 0; run < std::max(runs, 5); ++run) {
        controls::ComboBox1(window)->lineEdit()->setFocus();
        down.time([&] {
            pressKey(Qt::Key_Down, Qt::NoModifier);
            window.repaint();
        });
        opened = false;
        menu.time([&] {
            pressKey(Qt::Key_T, Qt::AltModifier, QStringLiteral("t"));
            for (int i = 0; i < 1000 && !opened; ++i)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            QCoreApplication::processEvents(); // painted
        });
        unopened += opened ? 0 : 1;
        pressKey(Qt::Key_Escape, Qt::NoModifier);
        if (tools)
            tools->hide();
        QCoreApplication::processEvents();
        deletion.time([&] {
            window.Delete1Click();
            window.repaint();
        });
    }
    clearing.time([&] {
        window.Exit1Click();
        window.repaint();
    });
    down.report("Down in Field 1, until painted");
    menu.report("then Alt+T, until the Tools menu is painted");
    if (unopened > 0)
        std::printf("  the menu did not open %d times\n", unopened);
    deletion.report("Delete Actual Registration, until painted");
    clearing.report("Clear All Fields, until painted");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qsizetype entries = 10'000'000;
    int runs = 5;
    const QStringList arguments = application.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--runs" && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else
            entries = arguments[i] == u"--huge" ? 100'000'000 : arguments[i].toLongLong();
    }

    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-loadsave-XXXXXX"));
    QDir::setCurrent(folder.path());
    StepTimer step;
    writeRandomWords(QStringLiteral("Phrase.log"), entries, 0x9E3779B97F4A7C15ull);
    writeRandomWords(QStringLiteral("Mean.log"), entries, 0xD1B54A32D192ED03ull);
    std::printf("%lld entries per list, %lld + %lld bytes\n", static_cast<long long>(entries),
                static_cast<long long>(QFileInfo(QStringLiteral("Phrase.log")).size()),
                static_cast<long long>(QFileInfo(QStringLiteral("Mean.log")).size()));
    step.report("writing the two files");

    bench::AnsweringDialogs dialogs;
    TForm1 window(Edition::Full, dialogs, TextCodec::active());
    dialogs.setOwner(&window);
    step.restart();
    window.show();
    window.activateWindow();
    while (controls::ComboBox2(window)->items().size() < entries) // the activation loads both lists
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    window.repaint();
    step.report("start: window shown to both lists loaded, painted");
    if (controls::ComboBox1(window)->items().size() != entries) {
        std::fprintf(stderr, "the primary list holds %lld entries\n",
                     static_cast<long long>(controls::ComboBox1(window)->items().size()));
        return 1;
    }

    // The completion index is built beside the window after a load; the saves are timed without
    // it taking processor time meanwhile.
    controls::ComboBox1(window)->items().waitForCompletionIndex();
    controls::ComboBox2(window)->items().waitForCompletionIndex();
    // dd replaces files of the same size, as the saves do.
    bench::ddMs(QStringLiteral("Phrase.log"), QStringLiteral("dd-Phrase.log"));
    bench::ddMs(QStringLiteral("Mean.log"), QStringLiteral("dd-Mean.log"));
    std::printf("saves of both lists, median / worst of %d runs, and their ratio:\n", runs);
    timeSaves("Save Fields...", runs, window, dialogs, &TForm1::SaveFields1Click, false);
    timeSaves("Data Take...", runs, window, dialogs, &TForm1::SpeedButton1Click, true);
    QFile::remove(QStringLiteral("dd-Phrase.log"));
    QFile::remove(QStringLiteral("dd-Mean.log"));

    step.restart();
    listFile::writeList(controls::ComboBox1(window)->items().entries(),
                        QStringLiteral("Phrase.log"), fileio::Durability::Unsynced);
    listFile::writeList(controls::ComboBox2(window)->items().entries(), QStringLiteral("Mean.log"),
                        fileio::Durability::Unsynced);
    step.report("the same writes without the sync");

    step.restart();
    listFile::readList(controls::ComboBox1(window)->items(), QStringLiteral("Phrase.log"));
    QCoreApplication::processEvents();
    step.report("one list read into a full primary field");

    timeWindowCommands(window, runs);
    return dialogs.errors == 0 ? 0 : 1;
}
