// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// What the progress of long work shows (see Dialogs::beginProgress).
struct ProgressRequest {
    enum class Unit { Bytes, Entries };
    QString title;    // what is being done: "Reading", "Saving"
    QString subject;  // what it is done to: a file's full name
    qint64 total = 0; // how much there is to do, counted in `unit`
    Unit unit = Unit::Bytes;
    bool cancellable = false; // offer to stop: only where stopping loses nothing
};

// The progress of one piece of long work, for as long as the object lives. The work calls
// `advance` now and then; a shown progress lets the window repaint there. While any progress
// lives, no command may start: the window defers what arrives meanwhile (a timer tick) until
// the work is over.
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
};

// A progress that shows nothing and is never cancelled.
class QuietProgress final : public Progress {
public:
    void advance(qint64) override {}
    bool cancelled() const override { return false; }
};
