// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TemporaryFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>

namespace {

constexpr char kPrefix[] = ".lexmorix-save-"; // + 16 hex digits
constexpr char kSuffix[] = ".tmp";
constexpr int kDigits = 16;
constexpr int kAttempts = 8;
// A save under way writes its file far more often than this; older ones are leftovers.
constexpr time_t kLeftoverAge = 60;

QByteArray temporaryName()
{
    return QByteArray(kPrefix) +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16)
               .rightJustified(kDigits, '0') +
           kSuffix;
}

bool isTemporaryName(QByteArrayView name)
{
    const qsizetype prefix = qsizetype(sizeof kPrefix) - 1;
    const qsizetype suffix = qsizetype(sizeof kSuffix) - 1;
    if (name.size() != prefix + kDigits + suffix || !name.startsWith(kPrefix) ||
        !name.endsWith(kSuffix))
        return false;
    for (const char c : name.sliced(prefix, kDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Whether `name` in `folder` is still the file open as `fd`.
bool stillNamed(int folder, const char* name, int fd)
{
    struct stat named {
    }, open{};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Written within the last minute, or stamped in the future by a clock that is ahead.
bool recentlyWritten(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec < kLeftoverAge;
}

} // namespace

int TemporaryFile::create(int folder, bool unnamedAllowed)
{
    if (unnamedAllowed && ::faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0) {
        m_fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (m_fd) {
            ::flock(m_fd.get(), LOCK_EX);
            return 0;
        }
        // EPERM is what the kernel says in a folder that was deleted, where a named file gets
        // the reason a user understands (ENOENT); a refusal of its own is given there too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != EPERM)
            return errno;
    }
    return createNamed(folder);
}

// A named file is visible before it is locked. Another save's sweep leaves so young a file
// alone; should it have taken it all the same, the name no longer leads to it once the lock is
// held, and another name is tried.
int TemporaryFile::createNamed(int folder)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = temporaryName();
        UniqueFd fd(::openat(folder, name.constData(),
                             O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno != EEXIST)
                return errno;
            continue;
        }
        ::flock(fd.get(), LOCK_EX);
        if (!stillNamed(folder, name.constData(), fd.get()))
            continue;
        m_fd = std::move(fd);
        m_name = name;
        m_folder = folder;
        return 0;
    }
    return EEXIST;
}

int TemporaryFile::link(int folder)
{
    if (!m_name.isEmpty())
        return 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = temporaryName();
        if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_name = name;
            m_folder = folder;
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

int TemporaryFile::renameOver(int folder, const QByteArray& target)
{
    if (::renameat(folder, m_name.constData(), folder, target.constData()) != 0)
        return errno;
    m_name.clear();
    return 0;
}

void TemporaryFile::discard()
{
    if (!m_name.isEmpty())
        ::unlinkat(m_folder, m_name.constData(), 0);
    m_name.clear();
    m_fd.reset();
}

namespace {

// Whether `folder` was looked through before in this run; marks it so.
bool lookedThroughBefore(int folder)
{
    struct statx st {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0 ||
        !(st.stx_mask & STATX_BTIME))
        return false;
    // Device, inode and birth time: a folder made in the place of a removed one, which may get
    // its inode, is born later.
    using Key = std::tuple<quint32, quint32, quint64, qint64, quint32>;
    static std::mutex mutex;
    static std::set<Key> seen;
    const std::lock_guard lock(mutex);
    return !seen.emplace(st.stx_dev_major, st.stx_dev_minor, st.stx_ino, st.stx_btime.tv_sec,
                         st.stx_btime.tv_nsec)
                .second;
}

} // namespace

void removeLeftoverTemporaries(int folder)
{
    if (lookedThroughBefore(folder))
        return;
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return;
    DIR* dir = ::fdopendir(listing.get());
    if (dir == nullptr)
        return;
    listing.release();
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const UniqueFd fd(::openat(folder, entry->d_name,
                                   O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || recentlyWritten(st) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name: a save may have renamed it into place meanwhile.
        if (stillNamed(folder, entry->d_name, fd.get()))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}
