// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/UniqueFd.h"

#include <QByteArray>

#include <sys/stat.h>

// Resolves a file name one component at a time, the way the kernel would with
// fs.protected_symlinks on, whether or not the machine has it on: in a sticky world-writable
// folder (/tmp) a symbolic link is followed only when it belongs to the user or to the folder's
// owner. Everything after the walk works relative to the folder it ends in, so no link can be
// swapped in between the check and the use.
namespace pathWalk {

// Where a name leads: the folder holding its last component, and what stands there.
struct Place {
    UniqueFd folder;     // opened with O_PATH
    QByteArray name;     // the last component inside `folder`; never a link that may be followed
    bool exists = false; // whether something stands at `name`
    struct stat st {};   // what stands there, not followed (valid when `exists`)
    // Whether every folder walked through, `folder` included, and every link followed pass
    // `trusted`: then no one but the user and root can change where the name leads. Only an
    // absolute path can be: the folders above the working directory are not walked.
    bool trusted = false;
    // Whether a link of someone other than the user or root was followed on the way.
    bool foreignLink = false;
    // `folder` as an absolute path that holds no link (absolute paths only; empty otherwise).
    QByteArray folderPath;
};

// The rule for what may be run or trusted: it belongs to the user or root, and no one else may
// write it. A link's own mode means nothing. A sticky folder may be writable by others: what
// stands in it can then be renamed or removed only by its owner or the folder's, and is judged
// on its own.
bool trusted(const struct stat& node);

// Walks `path`, relative to the working directory unless it starts with "/". Returns 0 and fills
// `place`, or the errno of the failure: ENOENT or ENOTDIR for a folder missing on the way, EACCES
// for a link that may not be followed, ELOOP after too many links.
int resolve(const QByteArray& path, Place& place);

// The kernel's protected_regular and protected_fifos rules, which it applies only to files it is
// asked to create: whether the file or pipe `file`, standing in `folder`, may be written. In a
// sticky world-writable folder only one of the user's own or of the folder's owner may.
bool mayWriteInto(int folder, const struct stat& file);

} // namespace pathWalk
