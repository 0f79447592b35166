// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock/Clock.h"
#include "dialogs/Progress.h"

#include <QPointer>

class ProgressWindow;
class QWidget;

// The progress a person sees: a window over `owner` that takes no focus, made only once the work
// has taken half a second on `clock`. Each advance lets the program handle its events (repaints,
// the window's Cancel button) now and then, from the start, which no command may use to start:
// see Progress.
class QtProgress final : public Progress {
public:
    QtProgress(const ProgressRequest& request, QWidget* owner, const Clock& clock);
    ~QtProgress() override;

    void advance(qint64 done) override;
    bool cancelled() const override;

private:
    ProgressRequest m_request;
    QWidget* m_owner;
    const Clock& m_clock;
    qint64 m_started;
    qint64 m_lastEvents = 0;
    QPointer<ProgressWindow> m_window;
};
