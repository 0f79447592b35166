// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/FileToStart.h"

#include "io/PathWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int FileToStart::open(const QByteArray& absolutePath, FileToStart& file)
{
    if (!absolutePath.startsWith('/'))
        return ENOENT;
    pathWalk::Place place;
    if (const int reason = pathWalk::resolve(absolutePath, place))
        return reason;
    if (!place.exists)
        return ENOENT;
    if (S_ISDIR(place.st.st_mode))
        return EISDIR;
    file = FileToStart();
    file.path = absolutePath;
    // Only a regular file is opened: opening a device or a FIFO may act or block.
    if (!S_ISREG(place.st.st_mode))
        return 0;
    UniqueFd fd(::openat(place.folder.get(), place.name.constData(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return errno == EACCES ? 0 : errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    char head[4] = {};
    // The file, and every folder and link on the way to it, under the one rule: no one but the
    // user or root chose what runs.
    const bool fits = place.trusted && S_ISREG(info.st_mode) && pathWalk::trusted(info) &&
                      (info.st_mode & 0111) && ::pread(fd.get(), head, sizeof head, 0) >= 2;
    file.script = fits && head[0] == '#' && head[1] == '!';
    file.runnable = file.script || (fits && QByteArrayView(head, 4) == "\x7f"
                                                                       "ELF");
    file.fd = std::move(fd);
    return 0;
}
