// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <sys/types.h>

namespace fileio {

// What the file reader and writer ask of the system once a file is open, and the limits they
// keep. The program uses the host's own. A test derives one that fails or crawls where it wants
// and hands it to the reader or writer itself, so no fault outlives the test or reaches another
// thread's work. Called from whichever thread does the reading or writing.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The host's calls and limits.
    static const FileSystem& host();

    virtual ssize_t read(int fd, void* data, size_t size) const;
    virtual ssize_t write(int fd, const void* data, size_t size) const;
    // Reserves room for `length` bytes from the start of the file, keeping its size (fallocate).
    virtual int reserve(int fd, off_t length) const;
    // Cuts an in-place write to its length (ftruncate).
    virtual int truncate(int fd, off_t length) const;
    // Syncs the folder that holds a replaced file (fsync on the folder).
    virtual int syncFolder(int folder) const;
    // How long a write into a pipe or device may take in all before it fails.
    virtual std::chrono::milliseconds specialWriteLimit() const;
    // Whether saves may use unnamed temporary files, as most local file systems allow.
    virtual bool unnamedTemporaries() const;
};

} // namespace fileio
