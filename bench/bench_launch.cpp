// SPDX-License-Identifier: GPL-3.0-or-later
// Times what the window spends on Know Files Run "np" when the desktop's text editor must be
// found: the XDG association files and desktop entries are read on the GUI thread, so this is
// the time the window does not answer. Three desktops: this machine's own folders, a large one
// made up here (2,000 entries, an association cache naming all of them under 4,000 random types)
// whose lists name the editor, and the same one naming no editor at all (the search then goes on
// to the usual editors on PATH). Nothing is started: a launcher that only counts stands in.
//
//     build/bench/bench_launch [runs]
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "launch/Launcher.h"
#include "lists/storage/ListModel.h"
#include "tests/support/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class CountingLauncher final : public Launcher {
public:
    int starts = 0;
    bool run(const FileToStart&, const QByteArrayList&) override { return ++starts > 0; }
    bool open(const QByteArray&) override { return ++starts > 0; }
};

// No dialog is ever asked for; an error report would spoil the figures, so it ends the run.
class NoDialogs final : public Dialogs {
public:
    PromptAnswer prompt(const QString&, const QString&, const QString& preset) override
    {
        return {false, preset};
    }
    std::optional<QString> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
    bool confirm(const QString&, const QString&) override { return false; }
    void beep() override {}
    void showError(const QString&, const QString& text) override
    {
        std::fprintf(stderr, "error report: %s\n", qPrintable(text));
        std::exit(1);
    }
};

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray randomWord(QRandomGenerator& random, int length)
{
    QByteArray word;
    for (int i = 0; i < length; ++i)
        word.append(char('a' + random.bounded(26)));
    return word;
}

// A big desktop under `root`: the editor "ed.desktop" is named for text/plain only when
// `namesEditor`.
void makeDesktop(const QString& root, bool namesEditor)
{
    QRandomGenerator random(7);
    const QString apps = root + QStringLiteral("/share/applications/");
    QByteArray cache = "[MIME Cache]\n";
    QByteArrayList ids;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray id = randomWord(random, 10) + ".desktop";
        ids.append(id);
        write(apps + QString::fromLatin1(id), "[Desktop Entry]\nType=Application\nName=" + id +
                                                  "\nExec=" + randomWord(random, 8) + " %F\n");
    }
    for (int i = 0; i < 4000; ++i) {
        cache += randomWord(random, 5) + '/' + randomWord(random, 12) + '=';
        for (int j = 0; j < 5; ++j)
            cache += ids[random.bounded(ids.size())] + ';';
        cache += '\n';
    }
    if (namesEditor) {
        cache += "text/plain=ed.desktop;\n";
        write(apps + QStringLiteral("ed.desktop"), "[Desktop Entry]\nExec=/bin/true %F\n");
        write(root + QStringLiteral("/config/mimeapps.list"),
              "[Default Applications]\ntext/plain=missing.desktop;ed.desktop\n");
    }
    write(apps + QStringLiteral("mimeinfo.cache"), cache);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(const char* what, TForm1& form, int runs)
{
    CountingLauncher launcher;
    Launcher::Override override(launcher);
    QAction* command = form.findChild<QAction*>(QStringLiteral("RunAKnowFile1"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        controls::ComboBox1(form)->setText("np");
        QElapsedTimer timer;
        timer.start();
        command->trigger();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%-34s median %7.2f ms   worst %7.2f ms   started %d of %d\n", what, median(times),
                *std::max_element(times.begin(), times.end()), launcher.starts, runs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    NoDialogs dialogs;
    TForm1 form(Edition::Full, dialogs, TextCodec::active());

    measure("this machine's desktop", form, runs);

    for (const bool namesEditor : {true, false}) {
        QTemporaryDir desktop;
        makeDesktop(desktop.path(), namesEditor);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desktop.filePath(QStringLiteral("xdg"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desktop.filePath(QStringLiteral("share"))));
        measure(namesEditor ? "large desktop, editor named" : "large desktop, no editor named",
                form, runs);
    }
    return 0;
}
