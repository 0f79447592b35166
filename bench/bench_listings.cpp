// SPDX-License-Identifier: GPL-3.0-or-later
// Times the listing commands on a big folder as a user meets them: a folder of 200,000 files of
// random names, listed by "&Files" > "&Any..." (every name, and a pattern that matches one name
// in eight, and one that matches none), "&Files" > "&Root..." with drive C there, and "&Choose a
// directory..." (which reads every name to find the subfolders), each in a window of its own, as
// the first listing of a run is. For each: the time from the menu command until the primary list
// holds the listing and the window is painted, the longest stretch in which the window handled
// no event (frozen), and when the progress window showed; median and worst over the runs, with
// the machine's load. `ls` of the same folder is timed beside them.
//
//   build/bench/bench_listings [names] [--runs N]     (200,000 names, 5 runs by default)
//   build/bench/bench_listings --folder PATH           (an existing folder's files instead)
#include "app/Lexmora.h"
#include "dialogs/QtDialogs.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed();
}

// Answers the prompts from a queue and reports every error at once; the progress is the real one.
class BenchDialogs final : public Dialogs {
public:
    std::deque<QString> answers;
    int errors = 0;
    QtDialogs real{nullptr};

    PromptAnswer prompt(const QString&, const QString&, const QString& preset) override
    {
        if (answers.empty())
            return {false, preset};
        const QString text = answers.front();
        answers.pop_front();
        return {true, text};
    }
    std::optional<QString> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
    bool confirm(const QString&, const QString&) override { return false; }
    void beep() override {}
    void showError(const QString&, const QString& text) override
    {
        ++errors;
        std::fprintf(stderr, "error report: %s\n", qPrintable(text));
    }
    std::unique_ptr<Progress> beginProgress(const ProgressRequest& request) override
    {
        return real.beginProgress(request);
    }
};

// Random names of 4 to 16 letters, digits, "_" and "-", made unique by a number, with one of
// eight extensions.
void makeFolder(const QString& path, int names)
{
    QDir().mkpath(path);
    static const char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    static const char* const kExtensions[] = {"txt", "log", "jpg", "png", "cpp", "h", "pdf", "dat"};
    quint64 state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const QByteArray folder = QFile::encodeName(path) + '/';
    for (int i = 0; i < names; ++i) {
        quint64 bits = next();
        const int length = 4 + int(bits % 13);
        bits /= 13;
        QByteArray name;
        for (int letter = 0; letter < length; ++letter) {
            if (letter % 8 == 0)
                bits = next();
            name += kLetters[bits % 64];
            bits /= 64;
        }
        name += '_' + QByteArray::number(i) + '.' + kExtensions[next() % 8];
        const int fd = ::open((folder + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

struct Run {
    double total = 0;       // command until listed and painted, ms
    double frozen = 0;      // longest stretch without an event handled, ms
    double progressAt = -1; // when the progress window showed, ms; -1: it did not
};

// Runs one listing command in a fresh window, answering its prompt with `answer`.
Run runOnce(const char* action, const QString& answer, qsizetype expected)
{
    BenchDialogs dialogs;
    TForm1 form(Edition::Full, dialogs, TextCodec::active());
    dialogs.real.setOwner(&form);
    form.show();
    QCoreApplication::processEvents();
    dialogs.answers = {answer};

    Run run;
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    QTimer heartbeat;
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.frozen = std::max(run.frozen, double(now - lastBeat) / 1e6);
        lastBeat = now;
        if (run.progressAt < 0) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == u"progress" && widget->isVisible())
                    run.progressAt = double(now) / 1e6;
            }
        }
    });
    bool done = false;
    ListModel& primary = form.ComboBox1->items();
    QAction* command = form.findChild<QAction*>(QString::fromLatin1(action));
    QTimer::singleShot(0, &form, [&] {
        clock.start();
        heartbeat.start();
        command->trigger();
        form.repaint();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.total = double(clock.nsecsElapsed()) / 1e6;
    run.frozen = std::max(run.frozen, double(clock.nsecsElapsed() - lastBeat) / 1e6);
    if (expected >= 0 && primary.size() != expected)
        std::fprintf(stderr, "%s: expected %lld entries, got %lld\n", action,
                     static_cast<long long>(expected), static_cast<long long>(primary.size()));
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

double childCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void report(const char* what, const std::vector<Run>& runs)
{
    std::vector<double> total, frozen, progress;
    int shown = 0;
    for (const Run& run : runs) {
        total.push_back(run.total);
        frozen.push_back(run.frozen);
        if (run.progressAt >= 0) {
            progress.push_back(run.progressAt);
            ++shown;
        }
    }
    std::printf("%-44s listed %7.0f / %7.0f ms   frozen %5.0f / %5.0f ms   progress ", what,
                median(total), worst(total), median(frozen), worst(frozen));
    if (shown > 0)
        std::printf("at %4.0f / %4.0f ms (%d of %zu runs)", median(progress), worst(progress),
                    shown, runs.size());
    else
        std::printf("not shown");
    std::printf("   load %s\n", machineLoad().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int names = 200'000;
    int runs = 5;
    QString existing;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            existing = QFile::decodeName(argv[++i]);
        else
            names = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-listings-XXXXXX"));
    const QString big = existing.isEmpty() ? work.path() + QStringLiteral("/big") : existing;
    if (existing.isEmpty()) {
        QElapsedTimer made;
        made.start();
        makeFolder(big, names);
        std::printf("%d files of random names made in %.1f s\n", names,
                    double(made.elapsed()) / 1e3);
    } else {
        names = int(QDir(big).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    }
    qputenv("LEXMORIX_DRIVE_C", QFile::encodeName(big));
    QApplication application(argc, argv);
    // Every fresh window starts beside the big folder, not in it.
    QDir::setCurrent(work.path());

    std::vector<double> lsWall, lsCpu;
    const QByteArray ls = "ls -1 '" + QFile::encodeName(big) + "' >/dev/null";
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = childCpuMs();
        if (std::system(ls.constData()) != 0)
            std::fprintf(stderr, "ls failed\n");
        lsWall.push_back(double(timer.nsecsElapsed()) / 1e6);
        lsCpu.push_back(childCpuMs() - cpu);
    }
    std::printf("times: median / worst of %d runs\n", runs);
    std::printf("%-44s wall   %7.0f / %7.0f ms   processor %5.0f / %5.0f ms   load %s\n",
                "ls -1 of the folder", median(lsWall), worst(lsWall), median(lsCpu), worst(lsCpu),
                machineLoad().constData());

    struct Case {
        const char* what;
        const char* action;
        QString answer;
        qsizetype expected;
    };
    const Case cases[] = {
        {"Files > Any..., every name", "Any1", big, names},
        {"Files > Any..., *.txt (one name in eight)", "Any1", big + QStringLiteral("\\*.txt"), -1},
        {"Files > Any..., *.zzz (no name)", "Any1", big + QStringLiteral("\\*.zzz"), 0},
        {"Files > Root... (drive C there)", "Root1", QString(), names},
        {"Choose a directory... (no subfolder)", "ChooseaDirectory1", big, -1},
    };
    for (const Case& one : cases) {
        std::vector<Run> measured;
        for (int i = 0; i < runs; ++i) {
            Run run = runOnce(one.action, one.answer, one.expected);
            QDir::setCurrent(work.path());
            // The listing's own file would be listed by the next run.
            QFile::remove(big + QStringLiteral("/files.log"));
            QFile::remove(big + QStringLiteral("/dir.log"));
            measured.push_back(run);
        }
        report(one.what, measured);
    }
    return 0;
}
