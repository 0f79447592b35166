// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/Launcher.h"

#include <QList>

// A launcher that starts nothing and records what would have started, for tests. While it is
// alive it stands in for the host's launcher.
class LauncherRecorder final : public Launcher {
public:
    LauncherRecorder() : m_override(*this) {}

    // Each start: "run" followed by the program's path and its arguments, or "open" followed by
    // the path.
    QList<QByteArrayList> started;
    // Lets starts fail, as a program that cannot be started would.
    bool failRuns = false;
    bool failOpens = false;

    bool run(const FileToStart& program, const QByteArrayList& arguments) override
    {
        started.append(QByteArrayList{"run", program.path} + arguments);
        return !failRuns;
    }
    bool open(const QByteArray& absolutePath) override
    {
        started.append({"open", absolutePath});
        return !failOpens;
    }

private:
    Override m_override;
};
