// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/DesktopFiles.h"

#include "io/PathWalk.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A key file is small; a bound keeps a huge file from stalling the window.
constexpr qsizetype kLimit = 4 << 20;

// The bytes of the key file at `path`, when it counts.
std::optional<QByteArray> readTrusted(const QString& path)
{
    pathWalk::Place place;
    if (pathWalk::resolve(QFile::encodeName(path), place) != 0 || !place.exists || !place.trusted ||
        !S_ISREG(place.st.st_mode))
        return std::nullopt;
    // Only a regular file: opening a FIFO would block.
    const UniqueFd fd(::openat(place.folder.get(), place.name.constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !pathWalk::trusted(info) || info.st_size > kLimit)
        return std::nullopt;
    QByteArray bytes;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(chunk, got);
        if (bytes.size() > kLimit) // grown since it was looked at: no key file
            return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<KeyFileGroups> readKeyFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readTrusted(path);
    if (!bytes)
        return std::nullopt;
    KeyFileGroups groups;
    QMap<QByteArray, QByteArray>* group = nullptr;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!group || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        if (!group->contains(key))
            group->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QByteArrayList keyFileList(const QByteArray& value)
{
    QByteArrayList entries;
    for (const QByteArray& entry : value.split(';')) {
        if (!entry.trimmed().isEmpty())
            entries.append(entry.trimmed());
    }
    return entries;
}
