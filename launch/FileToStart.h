// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/UniqueFd.h"

#include <QByteArray>

// A file held open at the moment it is started. The walk to it follows links as the file reader
// does, and whether it may run is decided on the open descriptor, so the file that was checked is
// exactly the file that starts: a link or a name swapped meanwhile changes nothing.
struct FileToStart {
    QByteArray path; // the absolute path it was named by
    UniqueFd fd;     // read-only; open only when the file is regular
    // Executable, an ELF binary or a "#!" script, and it and every folder and link on the way
    // to it pass the rule of pathWalk::trusted: then no one but the user and root can change
    // what `path` leads to.
    bool runnable = false;
    bool script = false; // "#!": started by `path`, so that its interpreter needs no descriptor

    // Opens the file at `absolutePath`. Zero, or an errno-style code: ENOENT when nothing is
    // there, EISDIR for a folder.
    static int open(const QByteArray& absolutePath, FileToStart& file);
};
