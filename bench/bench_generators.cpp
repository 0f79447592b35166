// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user waits for when generating a big list: a million eight-letter words made by
// the Generate menu into the primary list, the list view opened on them, the list saved, and
// the window taking input again; then a million web address candidates. The same million words
// from two common shell tools are timed beside them.
//
//     build/bench/bench_generators [runs] [--no-pwgen]
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"
#include "tests/support/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

// Answers the prompts from a queue, as a quick user would; reports every error at once.
class BenchDialogs final : public Dialogs {
public:
    std::deque<QString> answers;
    int errors = 0;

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
};

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Step> double timed(Step&& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return elapsedMs(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs a shell pipeline (fixed text, no outside input) and returns its wall time, or -1.
// The shell's programs must end when the reader of their pipe goes, as they do from a terminal:
// the file writer ignores SIGPIPE in the whole program, and an ignored signal is inherited, so
// `tr` and `fold` would write on into a closed pipe for ever once `head` is done.
double shellMs(const char* command)
{
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    QElapsedTimer timer;
    timer.start();
    const int status = std::system(command);
    const double ms = elapsedMs(timer);
    std::signal(SIGPIPE, previous);
    return status == 0 ? ms : -1;
}

struct Run {
    double generate, show, save, responsive, web;
    double total() const { return generate + show + save + responsive; }
};

Run runOnce(TForm1& form, BenchDialogs& dialogs)
{
    TComboBox& primary = *controls::ComboBox1(form);
    primary.clear();
    Run run{};

    dialogs.answers = {QStringLiteral("999999")};
    run.generate =
        timed([&] { form.findChild<QAction*>(QStringLiteral("N8CharacterWords1"))->trigger(); });
    if (primary.items().size() != 1'000'000)
        std::fprintf(stderr, "expected 1000000 words, got %lld\n",
                     static_cast<long long>(primary.items().size()));

    run.show = timed([&] {
        primary.showPopup();
        QCoreApplication::processEvents();
    });
    primary.hidePopup();

    run.save = timed([&] {
        listFile::writeList(primary.items().entries(), QString::fromLatin1(listFile::primaryFile));
    });

    // Until the event loop handles the next event: the window takes input again.
    run.responsive = timed([&] {
        bool handled = false;
        QTimer::singleShot(0, &form, [&handled] { handled = true; });
        while (!handled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });

    primary.clear();
    dialogs.answers = {QStringLiteral("99999")};
    run.web = timed([&] { form.findChild<QAction*>(QStringLiteral("WebAddress1"))->trigger(); });
    if (primary.items().size() != 1'000'000)
        std::fprintf(stderr, "expected 1000000 web addresses, got %lld\n",
                     static_cast<long long>(primary.items().size()));
    primary.clear();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 3;
    bool pwgen = true;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--no-pwgen") == 0)
            pwgen = false;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    QApplication app(argc, argv);

    QTemporaryDir workDir;
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(workDir.path());

    BenchDialogs dialogs;
    TForm1 form(Edition::Full, dialogs, TextCodec::active());
    form.show();
    QCoreApplication::processEvents();

    std::vector<double> generate, show, save, responsive, total, web, tr;
    const char* trCommand = "tr -dc a-z </dev/urandom | fold -w 8 | head -n 1000000 >/dev/null";
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(form, dialogs);
        generate.push_back(run.generate);
        show.push_back(run.show);
        save.push_back(run.save);
        responsive.push_back(run.responsive);
        total.push_back(run.total());
        web.push_back(run.web);
        tr.push_back(shellMs(trCommand));
    }
    const bool havePwgen = pwgen && std::system("command -v pwgen >/dev/null 2>&1") == 0;
    const double pwgenMs = havePwgen ? shellMs("pwgen -A -0 8 1000000 >/dev/null") : -1;

    QDir::setCurrent(previousDir);

    std::printf("generators benchmark, median of %d run(s), times in ms\n\n", runs);
    std::printf("1,000,000 eight-letter words (\"& 8 Character Words...\", count 999999)\n");
    std::printf("  generate into the primary list  %9.1f\n", median(generate));
    std::printf("  open the list view              %9.1f\n", median(show));
    std::printf("  save the list (synced)          %9.1f\n", median(save));
    std::printf("  window takes input again        %9.1f\n", median(responsive));
    std::printf("  total                           %9.1f\n\n", median(total));
    std::printf("1,000,000 web addresses (\"&Web Address...\", count 99999)\n");
    std::printf("  generate into the primary list  %9.1f\n\n", median(web));
    std::printf("peers, 1,000,000 eight-letter words to /dev/null\n");
    std::printf("  tr | fold | head                %9.1f\n", median(tr));
    if (havePwgen)
        std::printf("  pwgen -A -0 8 1000000           %9.1f\n", pwgenMs);
    else
        std::printf("  pwgen                           %9s\n", pwgen ? "not installed" : "skipped");
    std::printf("\nwords generated, shown and saved faster than tr: %s\n",
                median(total) < median(tr) ? "yes" : "no");
    return dialogs.errors == 0 ? 0 : 1;
}
