// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user of big notes waits for, on a shown editor with the program's own progress
// window: opening a file until the editor is painted ("shown"), until the whole document is in
// and painted ("all in", wall and processor time), the longest time the window went without
// handling its events meanwhile, the memory the open document holds (resident, and the peak
// during the open) against the file's size, saving it (unsynced, the disk is not timed; also the
// longest wait of the window while the content is taken, against taking it in one go) and
// opening what was saved. For one-paragraph files also the time of a key typed in the middle of
// the paragraph until it is painted. Each figure is the median and the worst of the runs; each
// open runs in a process of its own, so that memory is counted from a fresh start.
//
//   build/bench/bench_notes [file ...]
//
// Without files it makes plain text of 10, 30 and 100 MB (60-byte lines), RTF of the same sizes
// with mixed formatting as lexmorix writes it, RTF of 10 MB written by LibreOffice Writer (when
// soffice is on the PATH) and a 2 MB paragraph (a log without line ends). BENCH_RUNS sets the
// runs per file (3; 1 above 50 MB).
#include "dialogs/QtDialogs.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/EditorDocument.h"
#include "notes/EditorLoading.h"
#include "notes/LazyLayout.h"
#include "notes/NotesEditor.h"
#include "notes/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

namespace {

using namespace richText;

constexpr double kMegabyte = 1048576;

// Paragraphs of words in several fonts, sizes, styles and colours, with Czech and Cyrillic text.
Document generate(qsizetype targetBytes)
{
    static const char16_t* const kWords[] = {u"notes",   u"Příliš",    u"žluťoučký", u"kůň",
                                             u"úpěl",    u"ďábelské",  u"ódy",       u"слово",
                                             u"{brace}", u"tab\there", u"phrase",    u"meaning"};
    static const char* const kFamilies[] = {"Arial", "Times New Roman", "Courier New",
                                            "MS Sans Serif"};
    QRandomGenerator random(7);
    Document document;
    document.paragraphs.clear();
    qsizetype written = 0;
    while (written < targetBytes) {
        Paragraph paragraph;
        paragraph.alignment = Alignment(random.bounded(4));
        if (random.bounded(4) == 0)
            paragraph.spacing = {1134, 0, -283, 120, 120, 0, false};
        const int runs = 1 + random.bounded(12);
        for (int r = 0; r < runs; ++r) {
            CharFormat format;
            format.family = QString::fromLatin1(kFamilies[random.bounded(4)]);
            format.halfPoints = 16 + 2 * random.bounded(10);
            format.bold = random.bounded(3) == 0;
            format.italic = random.bounded(4) == 0;
            format.underline = random.bounded(6) == 0;
            format.strikeOut = random.bounded(20) == 0;
            if (random.bounded(3) == 0)
                format.colour = random.bounded(8) * 0x203040;
            if (random.bounded(10) == 0)
                format.background = 0xffff00;
            QString text;
            const int words = 1 + random.bounded(15);
            for (int w = 0; w < words; ++w) {
                text += QString::fromUtf16(kWords[random.bounded(12)]);
                text += u' ';
            }
            paragraph.append(text, format);
            written += text.size() + 40;
        }
        document.paragraphs.push_back(std::move(paragraph));
    }
    return document;
}

QString makeRtf(const QTemporaryDir& dir, int megabytes)
{
    const QString file = dir.filePath(QStringLiteral("rich-%1MB.rtf").arg(megabytes));
    QByteArray bytes = rtfWriter::write(generate(qsizetype(megabytes * kMegabyte / 2.2)));
    fileio::writeWholeFile(file, bytes, fileio::Durability::Unsynced);
    return file;
}

// The 10 MB RTF converted by LibreOffice Writer, when it is there.
QString makeLibreOfficeRtf(const QTemporaryDir& dir, const QString& own)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return {};
    const QString out = dir.filePath(QStringLiteral("libreoffice"));
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
    soffice.setProcessEnvironment(environment);
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("rtf:Rich Text Format"), QStringLiteral("--outdir"), out, own});
    soffice.waitForFinished(-1);
    const QString converted = out + u'/' + QFileInfo(own).fileName();
    if (!QFileInfo::exists(converted))
        return {};
    const QString renamed = dir.filePath(QStringLiteral("libreoffice-10MB.rtf"));
    QFile::rename(converted, renamed);
    return renamed;
}

QString makePlainText(const QTemporaryDir& dir, int megabytes)
{
    static const char* const kWords[] = {"notes", "phrase", "meaning", "word", "slang", "sentence"};
    QRandomGenerator random(11);
    QByteArray text;
    text.reserve(qsizetype(megabytes * kMegabyte) + 64);
    while (text.size() < qsizetype(megabytes * kMegabyte)) {
        QByteArray line;
        while (line.size() < 58)
            line += QByteArray(kWords[random.bounded(6)]) + ' ';
        line.truncate(58);
        text += line + "\r\n";
    }
    const QString file = dir.filePath(QStringLiteral("plain-%1MB.txt").arg(megabytes));
    fileio::writeWholeFile(file, text, fileio::Durability::Unsynced);
    return file;
}

QString makeParagraph(const QTemporaryDir& dir)
{
    QRandomGenerator random(5);
    QByteArray text;
    while (text.size() < qsizetype(2 * kMegabyte))
        text +=
            "key" + QByteArray::number(random.bounded(1000)) + (random.bounded(3) == 0 ? "=" : " ");
    const QString file = dir.filePath(QStringLiteral("paragraph-2MB.log"));
    fileio::writeWholeFile(file, text, fileio::Durability::Unsynced);
    return file;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A line of /proc/self/status in megabytes.
double statusMegabytes(const char* field)
{
    const QByteArray status = fileio::readWholeFile(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return 0;
    const QByteArray line = status.mid(at + qsizetype(qstrlen(field)),
                                       status.indexOf('\n', at) - at - qsizetype(qstrlen(field)));
    return line.trimmed().chopped(2).trimmed().toDouble() / 1024;
}

// Lets the peak resident size start again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Counts the viewport's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Open {
    double shown = 0, allIn = 0, allInCpu = 0, longestWait = 0, resident = 0, peak = 0;
};

// Opens `file` in `editor` and waits until all of it is in and painted.
Open open(NotesEditor& editor, Dialogs& dialogs, const QString& file)
{
    PaintCounter counter;
    editor.viewport()->installEventFilter(&counter);
    QApplication::processEvents();
    const double residentBefore = statusMegabytes("VmRSS:");
    resetPeak();

    Open result;
    QElapsedTimer wall, gap;
    wall.start();
    gap.start();
    // The window's event loop as a 1 ms tick: the longest gap between two is its longest wait.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &editor, [&] {
        result.longestWait = std::max(result.longestWait, double(gap.nsecsElapsed()) / 1e9);
        gap.restart();
    });
    tick.start();
    const double cpuStart = cpuSeconds();
    const int paintsBefore = counter.paints;
    editorLoading::load(editor, file, TextCodec::active(), Alignment::Center,
                        fileio::FileSystem::host(), &dialogs);
    editor.setTextCursor(QTextCursor(editor.document()));
    while (counter.paints == paintsBefore)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.shown = double(wall.nsecsElapsed()) / 1e9;
    while (editorLoading::loading(editor))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int paintsAllIn = counter.paints;
    editor.viewport()->update();
    while (counter.paints == paintsAllIn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.allIn = double(wall.nsecsElapsed()) / 1e9;
    result.allInCpu = cpuSeconds() - cpuStart;
    tick.stop();
    result.longestWait = std::max(result.longestWait, double(gap.nsecsElapsed()) / 1e9);
    result.resident = statusMegabytes("VmRSS:") - residentBefore;
    result.peak = statusMegabytes("VmHWM:") - residentBefore;
    editor.viewport()->removeEventFilter(&counter);
    return result;
}

// The time of one key typed in the middle of the document until it is painted, per key.
std::vector<double> typeKeys(NotesEditor& editor)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &release);
        editor.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return times;
}

// A shown notes editor as the window sets it up, with the program's progress window.
struct Window {
    Window()
    {
        editor.resize(593, 400);
        editor.setLineWrapMode(QTextEdit::WidgetWidth);
        editor.setAlignment(Qt::AlignHCenter);
        useLazyLayout(editor);
        editor.show();
        QApplication::processEvents();
    }
    NotesEditor editor;
    QtDialogs dialogs{&editor};
};

// One open in a process of its own, so its memory counts nothing a run before it left behind:
// `bench_notes --open FILE SAVED` opens FILE (types keys in a paragraph) and saves it to SAVED;
// `--reopen SAVED` opens what was saved. Each prints its figures on one line.
int measureInThisProcess(const QString& mode, const QString& file, const QString& saved)
{
    Window window;
    const Open result = open(window.editor, window.dialogs, file);
    std::printf("open %f %f %f %f %f %f\n", result.shown, result.allIn, result.allInCpu,
                result.longestWait, result.resident, result.peak);
    if (mode == QStringLiteral("--open")) {
        if (file.endsWith(QStringLiteral(".log"))) {
            std::printf("keys");
            for (const double key : typeKeys(window.editor))
                std::printf(" %f", key);
            std::printf("\n");
        }
        // The content read in one go: what the window used to wait for before a save.
        QElapsedTimer timer;
        timer.start();
        (void)editorDocument::read(*window.editor.document());
        const double oneGo = double(timer.nsecsElapsed()) / 1e9;
        // The save as the program makes it: the content a stretch at a time, events handled in
        // between, then the RTF made and written.
        timer.start();
        double longestStretch = 0;
        editorDocument::Reader reader(*window.editor.document());
        for (;;) {
            QElapsedTimer stretch;
            stretch.start();
            const bool all = reader.readFor(editorDocument::kReadStretch);
            longestStretch = std::max(longestStretch, double(stretch.nsecsElapsed()) / 1e9);
            if (all)
                break;
            QApplication::processEvents();
        }
        fileio::writeWholeFile(saved, rtfWriter::write(reader.take()),
                               fileio::Durability::Unsynced);
        std::printf("save %f %f %f\n", double(timer.nsecsElapsed()) / 1e9, longestStretch, oneGo);
    }
    return 0;
}

struct Run {
    Open first;
    double save = 0;
    double saveLongestStretch = 0; // of the content read between events
    double oneGoRead = 0;          // the content read without events in between
    Open reopen;
    std::vector<double> keys;
};

// Runs this program in `mode` on the file and reads back what it printed.
void measure(const QString& mode, const QString& file, const QString& saved, Run& run)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, file, saved});
    child.waitForFinished(-1);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        std::vector<double> numbers;
        for (qsizetype i = 1; i < words.size(); ++i)
            numbers.push_back(words[i].toDouble());
        if (words[0] == "open" && numbers.size() == 6) {
            Open& open = mode == QStringLiteral("--open") ? run.first : run.reopen;
            open = Open{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
        } else if (words[0] == "keys") {
            run.keys = numbers;
        } else if (words[0] == "save" && numbers.size() == 3) {
            run.save = numbers[0];
            run.saveLongestStretch = numbers[1];
            run.oneGoRead = numbers[2];
        }
    }
}

void report(const char* what, std::vector<double> values, const char* unit, double scale = 1)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("  %-30s median %9.3f %s, worst %9.3f %s\n", what,
                values[values.size() / 2] * scale, unit, values.back() * scale, unit);
}

void bench(const QString& file, const QString& saved)
{
    const double megabytes = double(QFileInfo(file).size()) / kMegabyte;
    int runs = megabytes > 50 ? 1 : 3;
    if (qEnvironmentVariableIsSet("BENCH_RUNS"))
        runs = qEnvironmentVariableIntValue("BENCH_RUNS");
    std::printf("%s: %.1f MB, %d run(s)\n", qPrintable(QFileInfo(file).fileName()), megabytes,
                runs);
    std::fflush(stdout);
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        Run run;
        measure(QStringLiteral("--open"), file, saved, run);
        measure(QStringLiteral("--reopen"), saved, saved, run);
        all.push_back(std::move(run));
    }
    auto column = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : all)
            values.push_back(field(run));
        return values;
    };
    const double savedMegabytes = double(QFileInfo(saved).size()) / kMegabyte;
    auto opens = [&](const char* label, Open Run::*which, double size) {
        std::printf(" %s\n", label);
        report("shown (wall)", column([&](const Run& r) { return (r.*which).shown; }), "s ");
        report("all in (wall)", column([&](const Run& r) { return (r.*which).allIn; }), "s ");
        report("all in (processor)", column([&](const Run& r) { return (r.*which).allInCpu; }),
               "s ");
        report("longest wait of the window",
               column([&](const Run& r) { return (r.*which).longestWait; }), "ms", 1000);
        report("memory held after (resident)",
               column([&](const Run& r) { return (r.*which).resident; }), "MB");
        report("memory peak during the open", column([&](const Run& r) { return (r.*which).peak; }),
               "MB");
        report("peak / file size", column([&](const Run& r) { return (r.*which).peak / size; }),
               "x ");
    };
    opens("open", &Run::first, megabytes);
    std::vector<double> keys;
    for (const Run& run : all)
        keys.insert(keys.end(), run.keys.begin(), run.keys.end());
    report("a key typed mid-paragraph", keys, "ms", 1000);
    std::printf(" save as RTF (%.1f MB)\n", savedMegabytes);
    report("save, unsynced (wall)", column([](const Run& r) { return r.save; }), "s ");
    report("longest wait while it reads", column([](const Run& r) { return r.saveLongestStretch; }),
           "ms", 1000);
    report("content read in one go", column([](const Run& r) { return r.oneGoRead; }), "ms", 1000);
    opens("reopen of what was saved", &Run::reopen, savedMegabytes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1].startsWith(QStringLiteral("--")))
        return measureInThisProcess(arguments[1], arguments[2], arguments[3]);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty()) {
        files << makeParagraph(dir);
        for (const int size : {10, 30, 100})
            files << makePlainText(dir, size);
        const QString rich10 = makeRtf(dir, 10);
        files << rich10;
        const QString office = makeLibreOfficeRtf(dir, rich10);
        if (!office.isEmpty())
            files << office;
        for (const int size : {30, 100})
            files << makeRtf(dir, size);
    }
    for (const QString& file : files)
        bench(file, dir.filePath(QStringLiteral("saved.rtf")));
    return 0;
}
