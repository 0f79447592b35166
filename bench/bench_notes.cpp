// Times what a user of big notes waits for: loading a generated RTF document of about 10 MB with
// mixed formatting into the editor, and saving it again. Each step is the best of three; the
// codec's own share and the sync to disk are reported on their own.
//
//   build/bench/bench_notes [megabytes]
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/EditorDocument.h"
#include "notes/NotesFile.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>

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

// Wall time and the processor time of this process, each the best of three: on a shared,
// busy machine the processor time says what the code costs.
struct Timing {
    double wall = 1e9, cpu = 1e9;
};

Timing bestOfThree(const std::function<void()>& step)
{
    Timing best;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuSeconds();
        timer.start();
        step();
        best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, cpuSeconds() - cpuStart);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.rtf"));
    const TextCodec codec(TextCodec::Kind::Utf8);

    // Scale the generated document until its RTF is about the size asked for.
    Document document = generate(qsizetype(megabytes * 1024 * 1024 / 2.2));
    QByteArray rtf = rtfWriter::write(document);
    fileio::writeWholeFile(file, rtf);
    std::printf("document: %.1f MB of RTF, %zu paragraphs\n", double(rtf.size()) / 1048576,
                document.paragraphs.size());

    QTextEdit editor;
    editor.resize(593, 400);
    const Timing parse = bestOfThree([&] { rtfReader::read(fileio::readWholeFile(file)); });
    const Timing load = bestOfThree([&] {
        editorDocument::fill(*editor.document(), notesFile::load(file, codec, Alignment::Center));
    });
    const Timing write = bestOfThree([&] { rtf = rtfWriter::write(document); });
    const Timing saveUnsynced = bestOfThree([&] {
        fileio::writeWholeFile(file, rtfWriter::write(editorDocument::read(*editor.document())),
                               fileio::Durability::Unsynced);
    });
    const Timing save =
        bestOfThree([&] { notesFile::save(file, editorDocument::read(*editor.document())); });

    std::printf("load into the editor: %.3f s wall, %.3f s cpu (reading and parsing alone %.3f "
                "s wall, %.3f s cpu)\n",
                load.wall, load.cpu, parse.wall, parse.cpu);
    std::printf("save from the editor: %.3f s wall, %.3f s cpu with the sync to disk; %.3f s wall, "
                "%.3f s cpu without (writing RTF alone %.3f s wall, %.3f s cpu)\n",
                save.wall, save.cpu, saveUnsynced.wall, saveUnsynced.cpu, write.wall, write.cpu);
    return 0;
}
