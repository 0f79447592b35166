// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace bench {

QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // When the file can't be opened, "?" is returned, so a load is still printed beside each
    // figure.
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed();
}

double median(std::vector<double> values)
{
    // -1 marks an empty list; otherwise the upper middle is taken, so four values give the third
    // smallest.
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

Dialogs::PromptAnswer AnsweringDialogs::prompt(const QString&, const QString&,
                                               const QString& preset)
{
    // Once the queue runs dry the prompt counts as cancelled and hands back the preset.
    if (answers.empty())
        return {false, preset};
    const QString text = answers.front();
    answers.pop_front();
    return {true, text};
}

void AnsweringDialogs::showError(const QString&, const QString& text)
{
    // Counts each report and prints it rather than showing a box.
    ++errors;
    std::fprintf(stderr, "error report: %s\n", qPrintable(text));
}

std::unique_ptr<Progress> AnsweringDialogs::beginProgress(const ProgressRequest& request)
{
    return m_real.beginProgress(request);
}

LoopWatch::LoopWatch()
{
    // A 2 ms tick: any longer gap between beats is time the loop could not run its timers.
    m_heartbeat.setInterval(2);
    QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
}

void LoopWatch::start()
{
    // Resetting here lets one watch time several commands in turn.
    m_frozen = 0;
    m_progressAt = -1;
    m_lastBeat = 0;
    m_clock.start();
    m_heartbeat.start();
}

void LoopWatch::stop()
{
    // A last beat counts the stretch since the previous tick, so a freeze just before stop still
    // shows.
    beat();
    m_heartbeat.stop();
    m_elapsed = double(m_clock.nsecsElapsed()) / 1e6;
}

void LoopWatch::beat()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Keeps the longest gap: beats at 4 and 90 ms give a frozen figure of 86 ms.
    m_frozen = std::max(m_frozen, double(now - m_lastBeat) / 1e6);
    m_lastBeat = now;
    // Only the first time the progress window is seen is kept.
    if (m_progressAt >= 0)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"progress" && widget->isVisible())
            m_progressAt = double(now) / 1e6;
    }
}

double ddMs(const QString& from, const QString& to)
{
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(QStringLiteral("dd"),
                                         {QStringLiteral("if=") + from, QStringLiteral("of=") + to,
                                          QStringLiteral("bs=1M"), QStringLiteral("conv=fsync"),
                                          QStringLiteral("status=none")});
    // Any nonzero status, including dd failing to start, gives -1.
    return status == 0 ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

} // namespace bench
