// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

// Swaps the file reader's read for one that misbehaves, for as long as the object lives.
class ReadFault {
public:
    // The size from which reads fail: a file longer than this fails part-way, after one chunk.
    static constexpr off_t kFailFrom = off_t(1) << 20;

    enum class Kind {
        FailPartWay, // EIO once the file offset reaches kFailFrom
        Slow,        // 64 KiB per read, each after 20 ms, so a read of a few MiB takes seconds
    };

    explicit ReadFault(Kind kind)
        : m_previous(fileio::setReadFunctionForTesting(kind == Kind::Slow ? &slow : &failPartWay))
    {
    }
    ~ReadFault() { fileio::setReadFunctionForTesting(m_previous); }
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

private:
    static ssize_t failPartWay(int fd, void* data, size_t size)
    {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= kFailFrom) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, data, std::min(size, size_t(kFailFrom - at)));
    }
    static ssize_t slow(int fd, void* data, size_t size)
    {
        ::usleep(20'000);
        return ::read(fd, data, std::min(size, size_t(64) << 10));
    }

    fileio::ReadFunction m_previous;
};
