// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/LongWork.h"

#include <QString>
#include <QtGlobal>

// What the progress of long work shows (see Dialogs::beginProgress).
struct ProgressRequest {
    enum class Unit { Bytes, Entries };
    QString title;    // what is being done: "Reading", "Saving"
    QString subject;  // what it is done to: a file's full name
    qint64 total = 0; // how much there is to do, counted in `unit`; -1: not known, only what
                      // is done is shown
    Unit unit = Unit::Bytes;
    bool cancellable = false; // offer to stop: only where stopping loses nothing
};

// The progress of one piece of long work, for as long as the object lives. The work calls
// `advance` now and then; a shown progress lets the window repaint there. While any progress
// lives, long work is going on: what arrives meanwhile waits until it is over (see longWork).
class Progress {
public:
    Progress();
    virtual ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the request's total is done.
    virtual void advance(qint64 done) = 0;
    // The user asked to stop; never true where stopping was not offered.
    virtual bool cancelled() const = 0;

    // Whether some long work is going on right now.
    static bool anyRunning();

private:
    longWork::Work m_work;
};

// A progress that shows nothing and is never cancelled.
class QuietProgress final : public Progress {
public:
    void advance(qint64) override {}
    bool cancelled() const override { return false; }
};
