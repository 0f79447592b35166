// SPDX-License-Identifier: GPL-3.0-or-later
// Times the big loads and saves a user waits for, in the real window: both list files of random
// words of 3 to 10 letters read at start (from the window shown to both lists loaded and
// painted), "Save Fields..." of both lists with and without the sync to disk, and a list read
// into the primary field. Each figure is given as wall time and processor time, with the
// machine's load beside it. The files are fresh, so they come from the page cache.
//
//   build/bench/bench_loadsave [entries per list]    (10,000,000 by default)
//   build/bench/bench_loadsave --huge                (100,000,000 per list: about 4 GB of memory)
#include "app/Lexmora.h"
#include "dialogs/QtDialogs.h"
#include "fields/TComboBox.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed();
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
                    machineLoad().constData());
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qsizetype entries = 10'000'000;
    for (const QString& argument : application.arguments().mid(1))
        entries = argument == u"--huge" ? 100'000'000 : argument.toLongLong();

    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-loadsave-XXXXXX"));
    QDir::setCurrent(folder.path());
    StepTimer step;
    writeRandomWords(QStringLiteral("Phrase.log"), entries, 0x9E3779B97F4A7C15ull);
    writeRandomWords(QStringLiteral("Mean.log"), entries, 0xD1B54A32D192ED03ull);
    std::printf("%lld entries per list, %lld + %lld bytes\n", static_cast<long long>(entries),
                static_cast<long long>(QFileInfo(QStringLiteral("Phrase.log")).size()),
                static_cast<long long>(QFileInfo(QStringLiteral("Mean.log")).size()));
    step.report("writing the two files");

    QtDialogs dialogs(nullptr);
    TForm1 window(Edition::Full, dialogs, TextCodec::active());
    dialogs.setOwner(&window);
    step.restart();
    window.show();
    window.activateWindow();
    while (window.ComboBox2->items().size() < entries) // the activation loads both lists
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    window.repaint();
    step.report("start: window shown to both lists loaded, painted");
    if (window.ComboBox1->items().size() != entries) {
        std::fprintf(stderr, "the primary list holds %lld entries\n",
                     static_cast<long long>(window.ComboBox1->items().size()));
        return 1;
    }

    step.restart();
    window.dispatch(&TForm1::SaveFields1Click);
    step.report("Save Fields, both lists, synced");
    step.restart();
    listFile::writeList(window.ComboBox1->items().entries(), QStringLiteral("Phrase.log"),
                        fileio::Durability::Unsynced);
    listFile::writeList(window.ComboBox2->items().entries(), QStringLiteral("Mean.log"),
                        fileio::Durability::Unsynced);
    step.report("the same writes without the sync");

    step.restart();
    listFile::readList(window.ComboBox1->items(), QStringLiteral("Phrase.log"));
    QCoreApplication::processEvents();
    step.report("one list read into a full primary field");
    return 0;
}
