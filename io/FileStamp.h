// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// What tells one state of a file from another without reading it: which file stands at a name
// (device and inode) and how it was when last seen (size and modification time). A save compares
// the stamp of what it reads or writes with the stamp of what stands there later.
struct FileStamp {
    bool exists = false;  // false: nothing stood at the name (the rest is zero)
    bool regular = false; // a regular file, not a folder, device or pipe
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    static FileStamp of(const struct stat& st);
    // What stands at `fileName` now, reached by the file reader's link rule; nothing that can
    // be reached counts as no file.
    static FileStamp at(const QString& fileName);

    friend bool operator==(const FileStamp& a, const FileStamp& b)
    {
        return a.exists == b.exists && a.regular == b.regular && a.device == b.device &&
               a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
               a.modified.tv_nsec == b.modified.tv_nsec;
    }
};
