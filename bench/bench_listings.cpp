// SPDX-License-Identifier: GPL-3.0-or-later
// Times the listing commands on a big folder as a user meets them: a folder of 200,000 files of
// random names, listed by "&Files" > "&Any..." (every name, and a pattern that matches one name
// in eight, and one that matches none), "&Files" > "&Root..." with drive C there, and "&Choose a
// directory..." (which reads every name to find the subfolders), each run in a program and window
// of its own, as the first listing of a run is. For each: the time from the menu command until the
// primary list holds the listing and the window is painted, the longest stretch in which the
// window handled no event (frozen), and when the progress window showed; median and worst over
// the runs, with the machine's load. `ls` of the same folder is timed beside them.
//
//   build/bench/bench_listings [names] [--runs N]     (200,000 names, 5 runs by default)
//   build/bench/bench_listings --folder PATH           (an existing folder's files instead)
#include "BenchSupport.h"
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "tests/support/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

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
    bench::AnsweringDialogs dialogs;
    TForm1 form(Edition::Full, dialogs, TextCodec::active());
    dialogs.setOwner(&form);
    form.show();
    QCoreApplication::processEvents();
    dialogs.answers = {answer};

    bench::LoopWatch watch;
    bool done = false;
    QAction* command = form.findChild<QAction*>(QString::fromLatin1(action));
    QTimer::singleShot(0, &form, [&] {
        watch.start();
        command->trigger();
        form.repaint();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.stop();
    const qsizetype listed = controls::ComboBox1(form)->items().size();
    if (expected >= 0 && listed != expected)
        std::fprintf(stderr, "%s: expected %lld entries, got %lld\n", action,
                     static_cast<long long>(expected), static_cast<long long>(listed));
    return {watch.elapsedMs(), watch.frozenMs(), watch.progressAtMs()};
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
                bench::median(total), bench::worst(total), bench::median(frozen),
                bench::worst(frozen));
    if (shown > 0)
        std::printf("at %4.0f / %4.0f ms (%d of %zu runs)", bench::median(progress),
                    bench::worst(progress), shown, runs.size());
    else
        std::printf("not shown");
    std::printf("   load %s\n", bench::machineLoad().constData());
    std::fflush(stdout);
}

struct Case {
    const char* what;
    const char* action;
    QString answer; // where "%1" stands for the folder
    bool everyName; // the listing holds every name of the folder
};

const Case kCases[] = {
    {"Files > Any..., every name", "Any1", QStringLiteral("%1"), true},
    {"Files > Any..., *.txt (one name in eight)", "Any1", QStringLiteral("%1\\*.txt"), false},
    {"Files > Any..., *.zzz (no name)", "Any1", QStringLiteral("%1\\*.zzz"), false},
    {"Files > Root... (drive C there)", "Root1", QString(), true},
    {"Choose a directory... (no subfolder)", "ChooseaDirectory1", QStringLiteral("%1"), false},
};

// One run of one case, in this process: prints its figures for the process that started it.
int runChild(int which, const QString& big, qsizetype names)
{
    const Case& one = kCases[which];
    const QString answer = one.answer.isEmpty() ? QString() : one.answer.arg(big);
    const Run run = runOnce(one.action, answer, one.everyName ? names : -1);
    std::printf("%f %f %f\n", run.total, run.frozen, run.progressAt);
    return 0;
}

// Runs one case in a program of its own, as the first listing of a run.
Run runInChild(int which, const QString& big, qsizetype names)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), QString::number(which), QStringLiteral("--folder"), big,
                 QString::number(names)});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3) {
        std::fprintf(stderr, "a run of \"%s\" gave no figures\n", kCases[which].what);
        return {};
    }
    return {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int names = 200'000;
    int runs = 5;
    int child = -1;
    QString existing;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            existing = QFile::decodeName(argv[++i]);
        else if (qstrcmp(argv[i], "--run") == 0 && i + 1 < argc)
            child = std::atoi(argv[++i]);
        else
            names = std::max(1, std::atoi(argv[i]));
    }
    if (child >= 0) {
        qputenv("LEXMORIX_DRIVE_C", QFile::encodeName(existing));
        QApplication application(argc, argv);
        return runChild(child, existing, names);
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
    QCoreApplication application(argc, argv);
    // Every run starts beside the big folder, not in it.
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
    std::printf("%d names, times: median / worst of %d runs\n", names, runs);
    std::printf("%-44s wall   %7.0f / %7.0f ms   processor %5.0f / %5.0f ms   load %s\n",
                "ls -1 of the folder", bench::median(lsWall), bench::worst(lsWall),
                bench::median(lsCpu), bench::worst(lsCpu), bench::machineLoad().constData());

    for (int which = 0; which < int(std::size(kCases)); ++which) {
        std::vector<Run> measured;
        for (int i = 0; i < runs; ++i) {
            measured.push_back(runInChild(which, big, names));
            // The listing's own file would be listed by the next run.
            QFile::remove(big + QStringLiteral("/files.log"));
            QFile::remove(big + QStringLiteral("/dir.log"));
        }
        report(kCases[which].what, measured);
    }
    return 0;
}
