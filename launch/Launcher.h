// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/FileToStart.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

// Starts outside programs and opens files as the desktop associates them. Nothing goes through
// a shell: a program is a file held open and found fit to run, and exactly that file starts with
// its arguments handed over byte for byte. Started programs run on their own, with every signal
// at its default; they are never waited for and leave no zombie.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts `program` (runnable) with `arguments` after its own name. False when it could not be
    // started.
    virtual bool run(const FileToStart& program, const QByteArrayList& arguments) = 0;
    // Opens the file at `absolutePath` with the desktop's opener (xdg-open). False when that
    // could not be started.
    virtual bool open(const QByteArray& absolutePath) = 0;

    // The launcher in use: the host's, unless a test has put another in its place.
    static Launcher& current();
    // The host's launcher, whatever is in place.
    static Launcher& host();

    // Puts `launcher` in place while it lives (tests).
    class Override {
    public:
        explicit Override(Launcher& launcher);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Launcher* m_previous;
    };
};

// The absolute path of the program `name` on the search path `searchPath` (colon-separated): the
// first entry holding it as a file fit to run; a file there that is not goes on to the next
// entry, as a shell does. Empty entries, "." and relative entries are skipped, so nothing is ever
// found in the working directory.
std::optional<QByteArray> findOnSearchPath(QByteArrayView name, QByteArrayView searchPath);

// `absolutePath` as a file:// address, every byte but unreserved ones and "/" percent-encoded, so
// no opener takes a name for an address or an option.
QByteArray fileUri(const QByteArray& absolutePath);
