// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"
#include "dialogs/QtDialogs.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

// What the benchmarks that drive the real window share.
namespace bench {

// The machine's load (the first line of /proc/loadavg), to print beside each figure.
QByteArray machineLoad();

double median(std::vector<double> values);
double worst(const std::vector<double>& values);

// Answers the prompts from a queue, as a quick user would, and reports every error at once; the
// progress window is the real one, over `owner` once set.
class AnsweringDialogs final : public Dialogs {
public:
    std::deque<QString> answers;
    int errors = 0;

    void setOwner(QWidget* owner) { m_real.setOwner(owner); }

    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override;
    std::optional<QString> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
    bool confirm(const QString&, const QString&) override { return false; }
    void beep() override {}
    void showError(const QString& caption, const QString& text) override;
    std::unique_ptr<Progress> beginProgress(const ProgressRequest& request) override;

private:
    QtDialogs m_real{nullptr};
};

// Watches the window's event loop while a command runs: the longest stretch in which it handled
// no event (the window frozen) and when the progress window first showed.
class LoopWatch {
public:
    LoopWatch();
    void start();
    // Ends the watch; the figures are in milliseconds from start().
    void stop();
    double elapsedMs() const { return m_elapsed; }
    double frozenMs() const { return m_frozen; }
    double progressAtMs() const { return m_progressAt; } // -1: it never showed

private:
    void beat();

    QElapsedTimer m_clock;
    QTimer m_heartbeat;
    qint64 m_lastBeat = 0;
    double m_elapsed = 0;
    double m_frozen = 0;
    double m_progressAt = -1;
};

// The wall time of `dd conv=fsync` copying `from` over `to` in megabyte blocks: the disk's own
// speed for the same bytes, the old file at `to` cut away as a save replaces one. -1 on failure.
double ddMs(const QString& from, const QString& to);

} // namespace bench
