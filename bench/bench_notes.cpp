// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user of big notes waits for, on a shown editor: from the start of a load until
// the editor is painted, the longest time the window then goes without handling its events
// while the rest of the document comes in and is laid out, and saving it again. Each figure is
// the median and the worst of three runs, wall and processor time.
//
//   build/bench/bench_notes [file ...]
//
// Without files it makes two of about 10 MB: an RTF document with mixed formatting written by
// LibreOffice Writer (when soffice is on the PATH; else by lexmorix itself, which writes far more
// compact RTF) and a plain-text file of short lines.
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/EditorDocument.h"
#include "notes/EditorLoading.h"
#include "notes/NotesFile.h"
#include "notes/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

namespace {

using namespace richText;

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

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Timing {
    double wall = 0, cpu = 0;
};

Timing measure(const std::function<void()>& step)
{
    QElapsedTimer timer;
    const double cpuStart = cpuSeconds();
    timer.start();
    step();
    return Timing{double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuStart};
}

// The RTF of a generated document, converted by LibreOffice Writer when it is there.
QString makeRtf(const QTemporaryDir& dir, double megabytes)
{
    const QString own = dir.filePath(QStringLiteral("own.rtf"));
    // LibreOffice writes about 1.1 times as many bytes for the same document.
    const bool office = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
    const double ownMegabytes = office ? megabytes / 1.1 : megabytes;
    fileio::writeWholeFile(own, rtfWriter::write(generate(qsizetype(ownMegabytes * 1048576 / 2.2))),
                           fileio::Durability::Unsynced);
    if (!office) {
        std::printf("soffice not found: timing lexmorix's own compact RTF\n");
        return own;
    }
    const QString out = dir.filePath(QStringLiteral("libreoffice"));
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
    soffice.setProcessEnvironment(environment);
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("rtf:Rich Text Format"), QStringLiteral("--outdir"), out, own});
    soffice.waitForFinished(-1);
    const QString converted = out + QStringLiteral("/own.rtf");
    std::printf("LibreOffice Writer wrote %s\n", qPrintable(converted));
    if (!QFileInfo::exists(converted)) {
        std::printf("LibreOffice did not convert: timing lexmorix's own compact RTF\n");
        return own;
    }
    return converted;
}

QString makePlainText(const QTemporaryDir& dir, double megabytes)
{
    static const char* const kWords[] = {"notes", "phrase", "meaning", "word", "slang", "sentence"};
    QRandomGenerator random(11);
    QByteArray text;
    while (text.size() < qsizetype(megabytes * 1048576)) {
        const int words = 1 + random.bounded(14);
        for (int w = 0; w < words; ++w)
            text += QByteArray(kWords[random.bounded(6)]) + (w + 1 < words ? " " : "\r\n");
    }
    const QString file = dir.filePath(QStringLiteral("plain.txt"));
    fileio::writeWholeFile(file, text, fileio::Durability::Unsynced);
    return file;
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

struct Run {
    Timing appears;          // from the start of the load until the editor is painted
    double longestStall = 0; // the longest the window then went without its events, seconds
    Timing settled;          // until the whole document is in and laid out
    Timing save;             // reading the editor's content and writing the RTF, unsynced
};

Run loadOnce(const QString& file, const QString& saved)
{
    QTextEdit editor;
    editor.resize(593, 400);
    editor.setLineWrapMode(QTextEdit::WidgetWidth);
    editor.setAlignment(Qt::AlignHCenter);
    editor.show();
    PaintCounter counter;
    editor.viewport()->installEventFilter(&counter);
    QApplication::processEvents();

    Run run;
    const TextCodec& codec = TextCodec::active();
    QElapsedTimer wall;
    const double cpuStart = cpuSeconds();
    wall.start();
    const int paintsBefore = counter.paints;
    editorLoading::show(editor, notesFile::load(file, codec, Alignment::Center));
    while (counter.paints == paintsBefore)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.appears = Timing{double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpuStart};

    // Until the last piece is in and the layout has not grown for a while.
    QElapsedTimer sinceChange, gap;
    sinceChange.start();
    gap.start();
    QObject::connect(editor.document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, &editor,
                     [&] { sinceChange.restart(); });
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, &editor, [&] {
        run.longestStall = std::max(run.longestStall, double(gap.nsecsElapsed()) / 1e9);
        gap.restart();
    });
    tick.start();
    while (editorLoading::loading(editor) || sinceChange.elapsed() < 500)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.settled = Timing{double(wall.nsecsElapsed()) / 1e9 - 0.5, cpuSeconds() - cpuStart};

    run.save = measure([&] {
        fileio::writeWholeFile(saved, rtfWriter::write(editorDocument::read(*editor.document())),
                               fileio::Durability::Unsynced);
    });
    return run;
}

// Median and worst of the runs.
void report(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-34s median %7.3f s, worst %7.3f s\n", what, values[values.size() / 2],
                values.back());
}

void bench(const QString& file, const QString& saved)
{
    std::printf("%s: %.1f MB\n", qPrintable(QFileInfo(file).fileName()),
                double(QFileInfo(file).size()) / 1048576);
    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(loadOnce(file, saved));
    auto column = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(field(run));
        return values;
    };
    report("appears (wall)", column([](const Run& r) { return r.appears.wall; }));
    report("appears (cpu)", column([](const Run& r) { return r.appears.cpu; }));
    report("longest stall after (wall)", column([](const Run& r) { return r.longestStall; }));
    report("all in and laid out (wall)", column([](const Run& r) { return r.settled.wall; }));
    report("all in and laid out (cpu)", column([](const Run& r) { return r.settled.cpu; }));
    report("save, unsynced (wall)", column([](const Run& r) { return r.save.wall; }));
    report("save, unsynced (cpu)", column([](const Run& r) { return r.save.cpu; }));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty())
        files << makeRtf(dir, 10) << makePlainText(dir, 10);
    for (const QString& file : files)
        bench(file, dir.filePath(QStringLiteral("saved.rtf")));
    return 0;
}
