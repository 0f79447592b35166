// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Progress.h"

#include <QElapsedTimer>
#include <QPointer>

class ProgressWindow;
class QWidget;

// The progress a person sees: a modal window over `owner`, made only once the work has taken
// half a second. From then on each advance lets the program handle its events (repaints, the
// window's Cancel button) now and then, which no command may use to start: see Progress.
class QtProgress final : public Progress {
public:
    QtProgress(const ProgressRequest& request, QWidget* owner);
    ~QtProgress() override;

    void advance(qint64 done) override;
    bool cancelled() const override;

private:
    ProgressRequest m_request;
    QWidget* m_owner;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    QPointer<ProgressWindow> m_window;
};
