// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

namespace fileio {

const FileSystem& FileSystem::host()
{
    // This is a function-local static, so it is built once, on the first call. Every caller shares
    // this one object.
    static const FileSystem system;
    return system;
}

ssize_t FileSystem::read(int fd, void* data, size_t size) const
{
    return ::read(fd, data, size);
}

ssize_t FileSystem::write(int fd, const void* data, size_t size) const
{
    return ::write(fd, data, size);
}

int FileSystem::reserve(int fd, off_t length) const
{
    // FALLOC_FL_KEEP_SIZE allocates blocks without changing the file's size. A full disk therefore
    // fails here, before any in-place byte is overwritten.
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
}

int FileSystem::truncate(int fd, off_t length) const
{
    return ::ftruncate(fd, length);
}

int FileSystem::syncFolder(int folder) const
{
    return ::fsync(folder);
}

std::chrono::milliseconds FileSystem::specialWriteLimit() const
{
    // The host allows ten seconds in all for a write into a pipe or device.
    return std::chrono::seconds(10);
}

bool FileSystem::unnamedTemporaries() const
{
    // The host always allows unnamed temporaries. A derived one may refuse them.
    return true;
}

} // namespace fileio
