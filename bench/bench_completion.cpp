// SPDX-License-Identifier: GPL-3.0-or-later
// Times completion in big lists of random words of 3-10 letters: keys that begin some entry and
// keys that begin none (a new word being typed, the usual case), searched by the model without
// and with its completion index, and typed letter by letter into a real field until painted;
// the time from the end of the load until the index is ready, its memory, and what deleting an
// entry costs with it. Lists of 1M and 10M entries; "--huge" adds 100M (about 2.3 GB); a number
// instead runs that one size.
//
//   build/bench/bench_completion [--huge | entries]
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <malloc.h>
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

// Bytes allocated from the heap, big blocks (their own mappings) included.
size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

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

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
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

void fill(ListModel& model, qsizetype entries, Random& random)
{
    ListModel::BulkAppend bulk(model);
    QByteArray chunk;
    chunk.reserve((1 << 20) + 16);
    for (qsizetype i = 0; i < entries; ++i) {
        random.appendWord(chunk, 3, 10);
        chunk += '\n';
        if (chunk.size() >= (1 << 20)) {
            bulk.appendLines(chunk);
            chunk.clear();
        }
    }
    bulk.appendLines(chunk);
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

void timeModel(const ListModel& model, Random& random, int keys, const char* how)
{
    Times matching, other;
    int matched = 0;
    for (int i = 0; i < keys; ++i) {
        const QByteArray key = matchingKey(model, random);
        matching.time([&] { model.findFirstStartingWith(key); });
    }
    for (int i = 0; i < keys; ++i) {
        const QByteArray key = newWord(random);
        other.time([&] { matched += model.findFirstStartingWith(key) >= 0; });
    }
    std::printf(" %s:\n", how);
    matching.report("key that matches");
    other.report("key that matches nothing (new word)");
    if (matched > 0)
        std::printf("  (%d of the new words did match)\n", matched);
}

// Deleting an entry moves every later one up, in the list and in the index alike.
void timeDeletions(ListModel& model, Random& random, const char* what)
{
    Times deletions;
    for (int i = 0; i < 20; ++i) {
        const qsizetype position = qsizetype(random.next() % std::uint64_t(model.size()));
        deletions.time([&] { model.removeAt(position); });
    }
    deletions.report(what);
}

void typeKey(TComboBox& field, char letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key(Qt::Key_A + (letter - 'a')), Qt::NoModifier,
                    QString(QChar(letter)));
    QApplication::sendEvent(field.lineEdit(), &press);
    QCoreApplication::processEvents(); // until painted
}

// Letters typed into an empty field one by one: words from the list and new words.
void timeField(TComboBox& field, Random& random, int words)
{
    Times completed, notCompleted;
    field.lineEdit()->setFocus();
    for (int w = 0; w < 2 * words; ++w) {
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
    std::printf(" a letter typed into the field, until painted:\n");
    completed.report("typing a word of the list");
    notCompleted.report("typing a new word (matches nothing from ~4 letters on)");
}

void benchmark(qsizetype entries, int keys)
{
    std::printf("%lld entries (load average %.1f)\n", static_cast<long long>(entries),
                loadAverage());
    const TextCodec codec(TextCodec::Kind::Utf8);
    TComboBox field(codec);
    field.resize(593, 25);
    field.show();
    QCoreApplication::processEvents();
    ListModel& model = field.items();
    Random random(std::uint64_t(entries) * 7919);

    model.setUnindexedLimit(INT64_MAX);
    double wall = wallSeconds();
    fill(model, entries, random);
    report("fill the list", wallSeconds() - wall, "s");
    // Without the index a key costs up to a second at 100M: fewer keys there.
    timeModel(model, random, entries >= 50'000'000 ? 10 : keys / 100, "search without the index");
    timeDeletions(model, random, "delete an entry, no index");

    const size_t before = heapBytes();
    wall = wallSeconds();
    model.setUnindexedLimit(kDefaultUnindexedLimit);
    report("index build started (window blocked meanwhile)", (wallSeconds() - wall) * 1e3, "ms");
    while (model.indexedEntries() < model.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    report("index ready after", wallSeconds() - wall, "s");
    report("index memory per entry", double(model.completionIndexBytes()) / double(entries),
           "bytes");
    report("heap growth per entry", double(heapBytes() - before) / double(entries), "bytes");
    timeModel(model, random, keys, "search with the index");
    timeField(field, random, 100);
    timeDeletions(model, random, "delete an entry, the index kept up to date");
    std::printf("load average at the end %.1f\n\n", loadAverage());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<qsizetype> sizes{1'000'000, 10'000'000};
    for (const QString& argument : application.arguments().mid(1)) {
        if (argument == u"--huge")
            sizes.push_back(100'000'000);
        else
            sizes = {argument.toLongLong()};
    }
    for (qsizetype entries : sizes)
        benchmark(entries, 10'000);
    return 0;
}
