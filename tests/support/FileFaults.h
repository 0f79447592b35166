// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <unistd.h>

// A file system whose reads and writes the test makes fail or crawl. Hand it to the reader or
// writer, or to the window (WindowFixture::files); a fault may be switched at any time, and work
// on the way meets it at its next call. Nothing is shared beyond the object.
class FileFaults final : public fileio::FileSystem {
public:
    // Where failing reads begin: a file longer than this fails part-way, after one chunk.
    static constexpr off_t kFailFrom = off_t(1) << 20;

    enum class Reads {
        Normal,
        FailPartWay, // EIO once the file offset reaches kFailFrom
        Fail,        // EIO at the first read
        Slow,        // 64 KiB per read, each after 20 ms, so a read of a few MiB takes seconds
    };
    enum class Writes {
        Normal,
        Fail, // EIO at the first write
        Full, // a few bytes, then ENOSPC, as on a full disk
        Slow, // 64 KiB per write, each after 20 ms
    };

    std::atomic<Reads> reads{Reads::Normal};
    std::atomic<Writes> writes{Writes::Normal};
    std::atomic<bool> noRoom{false};       // reserving room for an in-place write fails with ENOSPC
    std::atomic<bool> refuseCut{false};    // an in-place write's cut fails with EPERM (FUSE vfat)
    mutable std::atomic<int> readCalls{0}; // reads asked for, whatever came of them
    mutable std::atomic<int> folderSyncs{0};
    std::atomic<int> folderSyncError{0}; // the errno each folder sync fails with; 0: none
    // Set before the write they are meant for.
    std::chrono::milliseconds writeLimit = fileio::FileSystem::host().specialWriteLimit();
    bool unnamed = true;

    ssize_t read(int fd, void* data, size_t size) const override
    {
        ++readCalls;
        switch (reads.load()) {
        case Reads::Normal:
            break;
        case Reads::FailPartWay:
            if (const off_t at = ::lseek(fd, 0, SEEK_CUR); at < kFailFrom)
                return ::read(fd, data, std::min(size, size_t(kFailFrom - at)));
            return failWith(EIO);
        case Reads::Fail:
            return failWith(EIO);
        case Reads::Slow:
            ::usleep(20'000);
            return ::read(fd, data, std::min(size, size_t(64) << 10));
        }
        return ::read(fd, data, size);
    }

    ssize_t write(int fd, const void* data, size_t size) const override
    {
        switch (writes.load()) {
        case Writes::Normal:
            break;
        case Writes::Fail:
            return failWith(EIO);
        case Writes::Full:
            if (::write(fd, data, std::min<size_t>(size, 3)) < 0)
                return -1;
            return failWith(ENOSPC);
        case Writes::Slow:
            ::usleep(20'000);
            return ::write(fd, data, std::min(size, size_t(64) << 10));
        }
        return ::write(fd, data, size);
    }

    int reserve(int fd, off_t length) const override
    {
        return noRoom ? int(failWith(ENOSPC)) : fileio::FileSystem::reserve(fd, length);
    }
    int truncate(int fd, off_t length) const override
    {
        return refuseCut ? int(failWith(EPERM)) : fileio::FileSystem::truncate(fd, length);
    }
    int syncFolder(int folder) const override
    {
        ++folderSyncs;
        if (const int error = folderSyncError)
            return int(failWith(error));
        return fileio::FileSystem::syncFolder(folder);
    }
    std::chrono::milliseconds specialWriteLimit() const override { return writeLimit; }
    bool unnamedTemporaries() const override { return unnamed; }

private:
    static ssize_t failWith(int error)
    {
        errno = error;
        return -1;
    }
};
