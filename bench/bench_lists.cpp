// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user of a big list waits for: reading a list file of a million entries into the
// primary field, saving it, the first opening of the drop-down list and completion keystrokes,
// and reports the memory the loaded list costs. "--peer" measures a plain QComboBox filled with
// addItems from the same file, for comparison. "--long" instead times a field with one very long
// entry: choosing an entry of 1 MiB, typing at its end and pasting 1 MiB over it, and a single
// entry of 100 MB in the dropped list, chosen and completed.
//
//   build/bench/bench_lists [entries] [--peer | --long]
#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Eight random letters a-y per line; the last line alone starts with "z", so completing "z"
// has to look at every entry.
QByteArray generateListFile(qsizetype entries)
{
    QByteArray bytes;
    bytes.reserve(entries * 10);
    QRandomGenerator random(42);
    for (qsizetype i = 0; i < entries; ++i) {
        for (int letter = 0; letter < 8; ++letter)
            bytes += char('a' + (i + 1 == entries && letter == 0 ? 25 : random.bounded(25)));
        bytes += "\r\n";
    }
    return bytes;
}

double seconds(QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void report(const char* what, double value, const char* unit)
{
    std::printf("%-44s %10.4f %s\n", what, value, unit);
}

// Processor time of this thread: on a busy machine the wall clock also counts other programs.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times one step both ways.
class StepTimer {
public:
    void restart()
    {
        m_wall.restart();
        m_cpu = cpuSeconds();
    }
    void report(const char* what, double scale = 1, const char* unit = "s")
    {
        const double wall = double(m_wall.nsecsElapsed()) / 1e9 * scale;
        const double cpu = (cpuSeconds() - m_cpu) * scale;
        std::printf("%-44s %10.4f %s (processor %.4f %s)\n", what, wall, unit, cpu, unit);
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

int benchmarkField(const QString& fileName, qsizetype fileSize, qsizetype entries)
{
    const TextCodec codec(TextCodec::Kind::Utf8);
    TComboBox field(codec);
    field.resize(593, 25);
    field.show();
    QCoreApplication::processEvents();
    const long before = residentBytes();

    QElapsedTimer timer;
    timer.start();
    listFile::readList(field.items(), fileName);
    report("read + fill primary field", seconds(timer), "s");
    const long after = residentBytes();
    report("memory above the file's size, per entry", double(after - before - fileSize) / entries,
           "bytes");

    // Saves are timed three times each, the best kept, so that first-touch page faults of the
    // output buffer do not count against either figure.
    const auto bestOfThree = [&](fileio::Durability durability) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            timer.restart();
            listFile::writeList(field.items().entries(), fileName, durability);
            best = std::min(best, seconds(timer));
        }
        return best;
    };
    const double unsynced = bestOfThree(fileio::Durability::Unsynced);
    const double synced = bestOfThree(fileio::Durability::Synced);
    report("save (without the sync to disk)", unsynced, "s");
    report("sync to disk, on its own", synced - unsynced, "s");

    StepTimer opening;
    opening.restart();
    field.showPopup();
    QCoreApplication::processEvents();
    opening.report("first opening of the drop-down list");
    field.hidePopup();
    QCoreApplication::processEvents();

    field.lineEdit()->setFocus();
    const auto keystroke = [&](Qt::Key key, const QString& text, const char* what) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        timer.restart();
        QApplication::sendEvent(field.lineEdit(), &press);
        report(what, seconds(timer) * 1000, "ms");
        if (field.itemIndex() != entries - 1) {
            std::fprintf(stderr, "completion chose %d\n", field.itemIndex());
            return false;
        }
        return true;
    };
    if (!keystroke(Qt::Key_Z, QStringLiteral("z"),
                   "completion keystroke (match is the last entry)"))
        return 1;
    // The same with a key whose first character is not ASCII: the last entry becomes "É..."
    // and the key typed is "é".
    QByteArray last = field.items().at(entries - 1).toByteArray();
    last.replace(0, 1, "\xC3\x89");
    field.items().removeAt(entries - 1);
    field.items().append(last);
    field.setText({});
    if (!keystroke(Qt::Key_Eacute, QStringLiteral("\u00E9"),
                   "completion keystroke, non-ASCII key (match last)"))
        return 1;
    return 0;
}

// Presses `key` in the field's text box, or in its dropped list while that is open, and lets
// the window repaint, as a user waits for it.
void pressKey(TComboBox& field, Qt::Key key, const QString& text = QString())
{
    QWidget* target = field.popupList()->isVisible() ? static_cast<QWidget*>(field.popupList())
                                                     : static_cast<QWidget*>(field.lineEdit());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QCoreApplication::processEvents();
}

int benchmarkLongEntry()
{
    const TextCodec codec(TextCodec::Kind::Utf8);
    TComboBox field(codec);
    field.resize(593, 25);
    field.show();
    field.lineEdit()->setFocus();
    QCoreApplication::processEvents();
    StepTimer timer;

    // An entry of 1 MiB after a short one: chosen with the arrow key, then typed into at its end.
    QByteArray mebibyte(1 << 20, 'm');
    field.items().append("short");
    field.items().append(mebibyte);
    pressKey(field, Qt::Key_Down);
    timer.restart();
    pressKey(field, Qt::Key_Down);
    timer.report("choose an entry of 1 MiB");
    if (field.text() != mebibyte) {
        std::fprintf(stderr, "the chosen entry is not whole\n");
        return 1;
    }
    pressKey(field, Qt::Key_End);
    constexpr int keys = 10;
    timer.restart();
    for (int i = 0; i < keys; ++i)
        pressKey(field, Qt::Key_X, QStringLiteral("x"));
    timer.report("type at the end of it, per key", 1000.0 / keys, "ms");
    if (field.text().size() != mebibyte.size() + keys) {
        std::fprintf(stderr, "typing gave %lld bytes\n",
                     static_cast<long long>(field.text().size()));
        return 1;
    }

    // A text of 1 MiB pasted over all of it.
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'p'));
    field.lineEdit()->selectAll();
    timer.restart();
    field.lineEdit()->paste();
    QCoreApplication::processEvents();
    timer.report("paste 1 MiB over it");
    if (field.text().size() != 1 << 20) {
        std::fprintf(stderr, "pasting gave %lld bytes\n",
                     static_cast<long long>(field.text().size()));
        return 1;
    }

    // One entry of 100 MB: the list opens, the entry is chosen, a letter completes it.
    field.clear();
    const QByteArray huge = "z" + QByteArray(100'000'000 - 1, 'h');
    field.items().append(huge);
    mebibyte.clear();
    timer.restart();
    field.showPopup();
    QCoreApplication::processEvents();
    timer.report("open the list of one 100 MB entry");
    field.hidePopup();
    QCoreApplication::processEvents();
    timer.restart();
    pressKey(field, Qt::Key_Down);
    timer.report("choose the 100 MB entry");
    pressKey(field, Qt::Key_Backspace); // the whole text was selected: the field is empty
    timer.restart();
    pressKey(field, Qt::Key_Z, QStringLiteral("z"));
    timer.report("completion keystroke onto the 100 MB entry", 1000, "ms");
    if (field.itemIndex() != 0 || field.text() != huge) {
        std::fprintf(stderr, "completion chose %d\n", field.itemIndex());
        return 1;
    }
    return 0;
}

int benchmarkPeer(const QString& fileName, qsizetype fileSize, qsizetype entries)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.resize(593, 25);
    combo.show();
    QCoreApplication::processEvents();
    const long before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    combo.addItems(lines);
    report("peer: read + QComboBox::addItems", seconds(timer), "s");
    report("peer: memory above the file's size, per entry",
           double(residentBytes() - before - fileSize) / entries, "bytes");
    timer.restart();
    combo.showPopup();
    QCoreApplication::processEvents();
    report("peer: first opening of the drop-down list", seconds(timer), "s");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qsizetype entries = 1'000'000;
    bool peer = false;
    for (const QString& argument : application.arguments().mid(1)) {
        if (argument == u"--peer")
            peer = true;
        else if (argument == u"--long")
            return benchmarkLongEntry();
        else
            entries = argument.toLongLong();
    }

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("Phrase.log"));
    const QByteArray bytes = generateListFile(entries);
    fileio::writeWholeFile(fileName, bytes, fileio::Durability::Unsynced);
    std::printf("%lld entries, %lld bytes\n", static_cast<long long>(entries),
                static_cast<long long>(bytes.size()));
    return peer ? benchmarkPeer(fileName, bytes.size(), entries)
                : benchmarkField(fileName, bytes.size(), entries);
}
