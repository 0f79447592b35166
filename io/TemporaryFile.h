// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/UniqueFd.h"

#include <QByteArray>

// The new contents of a file before they take its name: unnamed (O_TMPFILE) where the file
// system allows, so a save killed half-way leaves nothing behind; otherwise under a name of its
// own in the same folder. Either way it is locked (flock) before any other program can see it
// and for as long as it lives, so that no other save takes it for a leftover.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;

    // Makes the file in `folder`; 0, or the errno of the failure to make one.
    int create(int folder, bool unnamedAllowed);

    int fd() const { return m_fd.get(); }

    // Gives the file its temporary name (an unnamed file has none yet); 0 or an errno.
    int link(int folder);

    // Renames the file over `target`; 0 or an errno.
    int renameOver(int folder, const QByteArray& target);

    // Removes the file, named or not.
    void discard();

private:
    int createNamed(int folder);

    UniqueFd m_fd;
    int m_folder = -1;
    QByteArray m_name; // empty while unnamed
};

// Removes what earlier saves in `folder` left behind when they were killed: files of the
// temporary naming that the user owns, that no process holds locked and that have not been
// written for a minute. A folder is looked through once a run: this run's own saves leave
// nothing behind unless the run is killed, and looking through a folder of 200,000 files costs
// as much as listing it. A folder that cannot tell its birth time apart from a new folder's
// taking its place is looked through every time.
void removeLeftoverTemporaries(int folder);
