// SPDX-License-Identifier: GPL-3.0-or-later
// Times completion in big lists of random words of 3-12 letters as a user meets it: a list file
// read into a real field (until its completion index is ready, which the read waits for), the
// keys typed into the field at once, and keys typed while the index is still being sorted (right
// after a generator-like bulk fill, and right after 3M entries appended to the list); keys that
// begin some entry and keys that begin none (a new word being typed), searched by the model;
// the processor time the index takes, its memory, deleting entries and clearing the field. Each
// is run several times: median and worst. Lists of 1M and 10M entries; "--huge" runs 100M
// (about 4 GB), "--capacity" the largest list, 134,217,727 entries; a number runs that size.
//
//   build/bench/bench_completion [--huge | --capacity | entries] [runs]
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kDefaultUnindexedLimit = qsizetype(1) << 16;

// Fast and reproducible: the words need not be good random numbers, only many.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int below(int bound) { return int(next() % std::uint64_t(bound)); }

    void appendWord(QByteArray& text, int minimum, int maximum)
    {
        const int length = minimum + below(maximum - minimum + 1);
        for (int i = 0; i < length; ++i)
            text += char('a' + below(26));
    }

private:
    std::uint64_t m_state;
};

double loadAverage()
{
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

double cpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of every thread of the process.
double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() *
                   1024;
    }
    return 0;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void report(const char* what, double value, const char* unit)
{
    std::printf("  %-52s %10.4f %s\n", what, value, unit);
}

// Times of single steps, wall clock and this thread's processor time (on a busy machine the wall
// clock also counts other programs).
class Times {
public:
    template <typename Step> void time(Step step)
    {
        const double wall = wallSeconds(), cpu = cpuSeconds();
        step();
        m_wall.push_back(wallSeconds() - wall);
        m_cpu.push_back(cpuSeconds() - cpu);
    }
    void add(double wall, double cpu)
    {
        m_wall.push_back(wall);
        m_cpu.push_back(cpu);
    }
    void reportSeconds(const char* what)
    {
        std::printf("  %-52s median %8.3f, worst %8.3f s (processor: median %8.3f, worst %8.3f)\n",
                    what, share(m_wall, 0.5), share(m_wall, 1), share(m_cpu, 0.5), share(m_cpu, 1));
    }
    void report(const char* what)
    {
        if (m_wall.empty()) {
            std::printf("  %-52s (none)\n", what);
            return;
        }
        std::printf("  %-52s median %8.4f, 99%% %8.4f, worst %8.4f ms (processor: median %8.4f, "
                    "99%% %8.4f, worst %8.4f) of %zu\n",
                    what, share(m_wall, 0.5) * 1e3, share(m_wall, 0.99) * 1e3,
                    share(m_wall, 1) * 1e3, share(m_cpu, 0.5) * 1e3, share(m_cpu, 0.99) * 1e3,
                    share(m_cpu, 1) * 1e3, m_wall.size());
    }

private:
    // The time that this share of the steps took at most.
    static double share(std::vector<double> values, double fraction)
    {
        const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
        std::nth_element(values.begin(), values.begin() + qsizetype(at), values.end());
        return values[at];
    }
    std::vector<double> m_wall, m_cpu;
};

// Random words of 3-12 letters, one a line, given a megabyte at a time.
template <typename Take> void words(qsizetype entries, Random& random, Take&& take)
{
    QByteArray chunk;
    chunk.reserve((1 << 20) + 16);
    for (qsizetype i = 0; i < entries; ++i) {
        random.appendWord(chunk, 3, 12);
        chunk += '\n';
        if (chunk.size() >= (1 << 20)) {
            take(chunk);
            chunk.clear();
        }
    }
    take(chunk);
}

void fill(ListModel& model, qsizetype entries, Random& random)
{
    ListModel::BulkAppend bulk(model);
    try {
        words(entries, random, [&](const QByteArray& chunk) { bulk.appendLines(chunk); });
    } catch (const EStringListError&) {
        std::printf("  (the list is full at %lld entries)\n", static_cast<long long>(model.size()));
    }
}

void writeListFile(const QString& fileName, qsizetype entries, Random& random)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(fileName));
    words(entries, random, [&](const QByteArray& chunk) { file.write(chunk); });
}

// The beginning of a random entry, in random letter case.
QByteArray matchingKey(const ListModel& model, Random& random)
{
    const QByteArrayView entry = model.at(qsizetype(random.next() % std::uint64_t(model.size())));
    QByteArray key = entry.first(1 + random.below(int(entry.size()))).toByteArray();
    for (char& c : key) {
        if (random.below(2) == 0)
            c = char(c - 'a' + 'A');
    }
    return key;
}

// Eight to ten random letters: in a list of words of 3-10 letters almost never a beginning.
QByteArray newWord(Random& random)
{
    QByteArray key;
    random.appendWord(key, 8, 10);
    return key;
}

void typeKey(TComboBox& field, char letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key(Qt::Key_A + (letter - 'a')), Qt::NoModifier,
                    QString(QChar(letter)));
    QApplication::sendEvent(field.lineEdit(), &press);
    QCoreApplication::processEvents(); // until painted
}

// Letters typed into the field one by one, until painted: words from the list and new words,
// alternately, for as long as `more` says.
template <typename More>
void typeWords(TComboBox& field, Random& random, Times& completed, Times& notCompleted, More&& more)
{
    field.lineEdit()->setFocus();
    for (int w = 0; more(w); ++w) {
        const QByteArray word =
            w % 2 == 0 ? field.items()
                             .at(qsizetype(random.next() % std::uint64_t(field.items().size())))
                             .toByteArray()
                       : newWord(random);
        field.setText({});
        QCoreApplication::processEvents();
        for (char letter : word) {
            Times& times = w % 2 == 0 ? completed : notCompleted;
            times.time([&] { typeKey(field, letter); });
        }
    }
}

struct FieldTimes {
    Times completed, notCompleted;
    void report(const char* when)
    {
        std::printf(" a letter typed into the field %s, until painted:\n", when);
        completed.report("typing a word of the list");
        notCompleted.report("typing a new word (matches nothing from ~4 letters on)");
    }
};

// Worker (index) processor time: the process's less this thread's.
class IndexClock {
public:
    IndexClock() : m_process(processCpuSeconds()), m_thread(cpuSeconds()), m_wall(wallSeconds()) {}
    double indexCpu() const
    {
        return (processCpuSeconds() - m_process) - (cpuSeconds() - m_thread);
    }
    double threadCpu() const { return cpuSeconds() - m_thread; }
    double processCpu() const { return processCpuSeconds() - m_process; }
    double wall() const { return wallSeconds() - m_wall; }

private:
    double m_process, m_thread, m_wall;
};

void waitForIndex(const ListModel& model)
{
    while (model.indexedEntries() < model.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void benchmark(qsizetype entries, int keys, int runs)
{
    std::printf("%lld entries, %d runs (load average %.1f)\n", static_cast<long long>(entries),
                runs, loadAverage());
    const TextCodec codec(TextCodec::Kind::Utf8);
    TComboBox field(codec);
    field.resize(593, 25);
    field.show();
    QCoreApplication::processEvents();
    ListModel& model = field.items();
    Random random(std::uint64_t(entries) * 7919);
    const QString fileName =
        QDir::tempPath() +
        QStringLiteral("/bench_completion_%1.log").arg(QCoreApplication::applicationPid());

    // A generator-like fill, typed into at once while its last parts are sorted.
    {
        IndexClock clock;
        fill(model, entries, random);
        report("bulk fill (like a generator), window's thread", clock.threadCpu(), "s");
        FieldTimes during;
        typeWords(field, random, during.completed, during.notCompleted,
                  [&](int w) { return w < 2 || model.indexedEntries() < model.size(); });
        waitForIndex(model);
        report("  index ready after the fill's start (wall)", clock.wall(), "s");
        report("  index processor time (all its threads)", clock.indexCpu(), "s");
        during.report("at once after the fill, while the index is finished");
        field.clear();
    }

    // A full list takes no more: the file leaves room for the entries appended below.
    const qsizetype appended = std::min<qsizetype>(3'000'000, entries / 10);
    const bool full = entries >= qsizetype(ByteList::kDefaultCapacity.entries);
    writeListFile(fileName, full ? entries - appended : entries, random);
    Times readWall, clearing, deleting, appendWall, appendMain;
    FieldTimes afterRead, afterAppend;
    Times modelMatching, modelOther;
    double rssPerEntry = 0, indexPerEntry = 0;
    for (int run = 0; run < runs; ++run) {
        IndexClock clock;
        listFile::readList(model, fileName);
        QCoreApplication::processEvents(); // painted
        readWall.add(clock.wall(), clock.processCpu());
        std::printf("  run %d: read with its index %.3f s wall, %.3f s processor (all threads), "
                    "indexed %lld of %lld, load %.1f\n",
                    run + 1, clock.wall(), clock.processCpu(), (long long)model.indexedEntries(),
                    (long long)model.size(), loadAverage());
        rssPerEntry = statusBytes("VmRSS:") / double(entries);
        indexPerEntry = double(model.completionIndexBytes()) / double(entries);

        typeWords(field, random, afterRead.completed, afterRead.notCompleted,
                  [&](int w) { return w < 2 * std::max(10, keys / 100); });
        for (int i = 0; i < keys / std::max(1, runs); ++i) {
            const QByteArray key = matchingKey(model, random);
            modelMatching.time([&] { model.findFirstStartingWith(key); });
            const QByteArray other = newWord(random);
            modelOther.time([&] { model.findFirstStartingWith(other); });
        }

        for (int i = 0; i < 20; ++i) {
            const qsizetype position = qsizetype(random.next() % std::uint64_t(model.size()));
            deleting.time([&] {
                model.removeAt(position);
                QCoreApplication::processEvents();
            });
        }

        {
            IndexClock appendClock;
            appendMain.time([&] { fill(model, appended, random); });
            typeWords(field, random, afterAppend.completed, afterAppend.notCompleted,
                      [&](int w) { return w < 2 || model.indexedEntries() < model.size(); });
            waitForIndex(model);
            appendWall.add(appendClock.wall(), appendClock.indexCpu());
            std::printf("  run %d: %lld appended: window's thread %.3f s, indexed after %.3f s "
                        "wall, index processor %.3f s\n",
                        run + 1, (long long)appended, appendClock.threadCpu(), appendClock.wall(),
                        appendClock.indexCpu());
        }

        clearing.time([&] {
            field.clear();
            QCoreApplication::processEvents();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the freeing thread
    }
    QFile::remove(fileName);
    readWall.reportSeconds("read the file until indexed (all threads' processor)");
    appendMain.report("3M appended, window's thread");
    appendWall.reportSeconds("3M appended until indexed (index's processor)");
    report("memory after read and index, per entry (resident)", rssPerEntry, "bytes");
    report("  of which the index", indexPerEntry, "bytes");
    report("peak resident memory", statusBytes("VmHWM:") / 1e9, "GB");
    std::printf(" searched by the model, with the index:\n");
    modelMatching.report("key that matches");
    modelOther.report("key that matches nothing (new word)");
    afterRead.report("at once after a read");
    afterAppend.report("at once after 3M appended, while they are indexed");
    deleting.report("delete an entry, until painted");
    clearing.report("clear the field (both list and text), until painted");
    std::printf("load average at the end %.1f\n\n", loadAverage());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<qsizetype> sizes{1'000'000, 10'000'000};
    int runs = 3;
    for (const QString& argument : application.arguments().mid(1)) {
        if (argument == u"--huge")
            sizes = {100'000'000};
        else if (argument == u"--capacity")
            sizes = {134'217'727};
        else if (sizes.size() == 1 && argument.toInt() > 0 && argument.size() < 3)
            runs = argument.toInt();
        else
            sizes = {argument.toLongLong()};
    }
    for (qsizetype entries : sizes)
        benchmark(entries, 10'000, runs);
    return 0;
}
