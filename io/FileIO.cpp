// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/FileIO.h"

#include "io/Exceptions.h"
#include "io/ExtendedAttributes.h"
#include "io/IoTexts.h"
#include "io/PathWalk.h"
#include "io/SystemError.h"
#include "io/TemporaryFile.h"
#include "io/UniqueFd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fileio {
namespace {

constexpr qsizetype kChunk = qsizetype(1) << 20;    // bytes read, or collected for a write
constexpr qint64 kWholeFileLimit = qint64(1) << 30; // the most a list holds

[[noreturn]] void failCreate(const QString& path, int errorNumber)
{
    throw EFCreateError(
        QString::fromLatin1(ioTexts::cannotCreateFile).arg(path, systemErrorText(errorNumber)));
}

[[noreturn]] void failOpen(const QString& path, int errorNumber)
{
    throw EFOpenError(
        QString::fromLatin1(ioTexts::cannotOpenFile).arg(path, systemErrorText(errorNumber)));
}

[[noreturn]] void failWrite()
{
    throw EWriteError(QString::fromLatin1(ioTexts::streamWriteError));
}

// ---- Reading ----

// Opens a regular file for reading. The type is checked before the open, since opening a
// device may itself do something (a tape rewinds), and again after it, on what was opened.
UniqueFd openForReading(const QString& path, const QString& fileName, struct stat& st)
{
    pathWalk::Place place;
    if (const int reason = pathWalk::resolve(QFile::encodeName(fileName), place))
        failOpen(path, reason);
    if (!place.exists)
        failOpen(path, ENOENT);
    if (S_ISDIR(place.st.st_mode))
        failOpen(path, EISDIR);
    if (!S_ISREG(place.st.st_mode))
        failOpen(path, EINVAL);
    UniqueFd fd(::openat(place.folder.get(), place.name.constData(),
                         O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!fd)
        failOpen(path, errno);
    if (::fstat(fd.get(), &st) != 0)
        failOpen(path, errno);
    if (!S_ISREG(st.st_mode))
        failOpen(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return fd;
}

// Reads at most `size` bytes into `into`; returns how many, 0 at the end of the file.
qsizetype readSome(const FileSystem& system, int fd, const QString& path, char* into, qint64 size)
{
    for (;;) {
        const ssize_t got = system.read(fd, into, size_t(qMin<qint64>(size, kChunk)));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw EReadError(
                QString::fromLatin1(ioTexts::cannotOpenFile).arg(path, systemErrorText(errno)));
    }
}

// ---- Writing ----

void ignoreBrokenPipe()
{
    // A reader that goes away must end the write with an error, not end the program.
    static const bool ignored = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// When a write into a pipe or device must be done; other writes have no limit.
using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// Waits until `fd` takes more bytes; false once the deadline has passed.
bool waitWritable(int fd, Deadline deadline)
{
    pollfd request{fd, POLLOUT, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = ::poll(&request, 1, int(qMin<qint64>(left.count(), INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            return ready > 0;
    }
}

bool writeAll(const FileSystem& system, int fd, const char* data, qsizetype left, Deadline deadline)
{
    while (left > 0) {
        const ssize_t written = system.write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(fd, deadline))
                return false;
            continue;
        }
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Whether the disk is set to work on what was written while the rest is still being made: for a
// file that is synced at the end, so that the sync waits only for the last few megabytes.
enum class WriteBehind { No, Yes };

// Collects small pieces into writes of about a megabyte; a piece of half that or more (a
// producer that gathers its own, as the list writer does) goes out as it is, not copied again.
class Sink {
public:
    Sink(const FileSystem& system, int fd, Deadline deadline, WriteBehind behind)
        : m_system(system), m_fd(fd), m_deadline(deadline), m_behind(behind)
    {
        m_buffer.reserve(kChunk);
    }

    void put(QByteArrayView piece)
    {
        m_total += piece.size();
        if (piece.size() >= kChunk / 2) {
            flush();
            writeOut(piece);
            return;
        }
        if (m_buffer.size() + piece.size() > kChunk)
            flush();
        m_buffer.append(piece);
    }

    void flush()
    {
        writeOut(m_buffer);
        m_buffer.clear();
    }

    qint64 total() const { return m_total; }

private:
    // Every so many bytes the disk is told to start writing them, without waiting for it. Only a
    // hint: the sync at the end still writes and reports whatever this did not.
    static constexpr qint64 kWriteBehindEvery = qint64(8) << 20;

    void writeOut(QByteArrayView bytes)
    {
        if (!writeAll(m_system, m_fd, bytes.data(), bytes.size(), m_deadline))
            failWrite();
        m_written += bytes.size();
        if (m_behind == WriteBehind::Yes && m_written - m_started >= kWriteBehindEvery) {
            ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
    }

    const FileSystem& m_system;
    int m_fd;
    Deadline m_deadline;
    WriteBehind m_behind;
    QByteArray m_buffer;
    qint64 m_total = 0;
    qint64 m_written = 0; // from the start of the file
    qint64 m_started = 0; // what the disk was told to write
};

// Writes what `produce` gives to `fd`, from its start; returns how many bytes that was.
qint64 writeThrough(const FileSystem& system, int fd,
                    const std::function<void(const PieceWriter&)>& produce, Deadline deadline,
                    WriteBehind behind)
{
    Sink sink(system, fd, deadline, behind);
    produce([&sink](QByteArrayView piece) { sink.put(piece); });
    sink.flush();
    return sink.total();
}

WriteBehind writeBehindFor(Durability durability)
{
    return durability == Durability::Synced ? WriteBehind::Yes : WriteBehind::No;
}

// Closing the last descriptor of a replaced file frees its blocks, which for a file of a
// gigabyte takes a good part of a second: a thread of its own does that, and the save is over
// without waiting for it.
void closeBeside(UniqueFd fd)
{
    try {
        std::thread([fd = std::move(fd)]() mutable { fd.reset(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the descriptor closes here, when `fd` goes.
    }
}

// Devices and pipes cannot be synced (EINVAL); for them the write itself is all there is.
void sync(int fd, Durability durability)
{
    if (durability == Durability::Synced && ::fsync(fd) != 0 && errno != EINVAL)
        failWrite();
}

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file's mode without setuid and setgid: a save must never hand out a program's rights.
mode_t keptMode(const struct stat& st)
{
    return st.st_mode & 01777;
}

// Writes into a device or pipe, opened non-blocking: it never blocks for long, since a write
// that is not done within the limit fails, however much a slow reader takes now and then.
FileStamp writeSpecial(const FileSystem& system, int fd,
                       const std::function<void(const PieceWriter&)>& produce,
                       Durability durability)
{
    writeThrough(system, fd, produce, std::chrono::steady_clock::now() + system.specialWriteLimit(),
                 WriteBehind::No);
    sync(fd, durability);
    return {};
}

// The stamp of the file open at `fd`, as it is now.
FileStamp stampOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return FileStamp::of(st);
}

// Makes the folder's new entry durable: a rename is on disk only once its folder is.
void syncFolder(const FileSystem& system, int folder, Durability durability)
{
    if (durability != Durability::Synced)
        return;
    const UniqueFd opened(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A file system that cannot sync a folder (EINVAL) keeps its entries as it can.
    if (!opened || (system.syncFolder(opened.get()) != 0 && errno != EINVAL))
        failWrite();
}

// Writes over the file where it stands, keeping its owner, its links and its inode. Room for the
// new size is reserved before a byte is written, so a full disk leaves the file as it was; the
// file is cut to its new length at the end.
FileStamp writeInPlace(const FileSystem& system, int fd, const struct stat& st, qsizetype size,
                       const std::function<void(const PieceWriter&)>& produce,
                       Durability durability)
{
    // Without the right to change the mode the write itself clears setuid and setgid.
    if ((st.st_mode & (S_ISUID | S_ISGID)) != 0)
        ::fchmod(fd, keptMode(st));
    if (size > 0 && system.reserve(fd, off_t(size)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        failWrite();
    const off_t written =
        off_t(writeThrough(system, fd, produce, kNoDeadline, writeBehindFor(durability)));
    // Some file systems (FUSE ones) refuse even a cut to the length the file already has: that
    // cut was never needed.
    if (system.truncate(fd, written) != 0) {
        struct stat now {};
        if (::fstat(fd, &now) != 0 || now.st_size != written)
            failWrite();
    }
    sync(fd, durability);
    return stampOf(fd);
}

// A working folder removed under the program has no path, but the kernel still names it, as
// "/where/it/was (deleted)": a message naming that says what went wrong.
QByteArray removedFolder()
{
    char target[PATH_MAX];
    const ssize_t got = ::readlink("/proc/self/cwd", target, sizeof target);
    return got > 0 && size_t(got) < sizeof target ? QByteArray(target, got) : QByteArray();
}

} // namespace

QString fullPath(const QString& fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    // glibc's getcwd allocates and also finds paths longer than PATH_MAX, which QDir cannot.
    char* current = ::getcwd(nullptr, 0);
    const QString folder =
        QFile::decodeName(current != nullptr ? QByteArray(current) : removedFolder());
    std::free(current);
    return QDir::cleanPath(folder + u'/' + fileName);
}

// Reads up to the size at open: a file that grows meanwhile, or a huge sparse one, is no reason
// to read on. A regular file whose size says 0 may hold text all the same (the kernel's own files
// in /proc report none): it is read to its end, but never past what a whole-file read takes.
void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                    const std::function<void(qint64 size)>& opened, const FileSystem& system)
{
    readStampedChunks(
        fileName, consume,
        [&opened](const FileStamp& stamp) {
            if (opened)
                opened(stamp.size);
        },
        system);
}

void readStampedChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                       const std::function<void(const FileStamp& opened)>& opened,
                       const FileSystem& system)
{
    const QString path = fullPath(fileName);
    struct stat st {};
    const UniqueFd fd = openForReading(path, fileName, st);
    if (opened)
        opened(FileStamp::of(st));
    const qint64 limit = st.st_size > 0 ? st.st_size : kWholeFileLimit + 1;
    QByteArray buffer(qsizetype(qMin<qint64>(limit, kChunk)), Qt::Uninitialized);
    for (qint64 left = limit; left > 0;) {
        const qsizetype got =
            readSome(system, fd.get(), path, buffer.data(), qMin<qint64>(left, kChunk));
        if (got == 0)
            break; // the end, or the file shrank
        left -= got;
        consume(QByteArrayView(buffer.constData(), got));
    }
}

QByteArray readWholeFile(const QString& fileName, const FileSystem& system)
{
    QByteArray bytes;
    readFileChunks(
        fileName,
        [&](QByteArrayView chunk) {
            if (bytes.size() + chunk.size() > kWholeFileLimit)
                failOpen(fullPath(fileName), EFBIG);
            bytes.append(chunk);
        },
        [&](qint64 size) {
            if (size > kWholeFileLimit)
                failOpen(fullPath(fileName), EFBIG);
            bytes.reserve(qsizetype(size));
        },
        system);
    return bytes;
}

FileStamp writeWholeFile(const QString& fileName, QByteArrayView bytes, Durability durability,
                         const FileSystem& system)
{
    return writeFileFrom(
        fileName, bytes.size(), [bytes](const PieceWriter& write) { write(bytes); }, durability,
        system);
}

FileStamp writeFileFrom(const QString& fileName, qsizetype size,
                        const std::function<void(const PieceWriter&)>& produce,
                        Durability durability, const FileSystem& system)
{
    ignoreBrokenPipe();
    const QString path = fullPath(fileName);
    pathWalk::Place place;
    if (const int reason = pathWalk::resolve(QFile::encodeName(fileName), place))
        failCreate(path, reason);
    const int folder = place.folder.get();
    if (place.exists && S_ISDIR(place.st.st_mode))
        failCreate(path, EISDIR);

    // An existing file is opened for writing first: whether it may be written is the kernel's
    // judgement (root included), and it is held from here on. O_NOFOLLOW: a link put in its
    // place since the walk is refused. Non-blocking: a pipe without a reader fails at once.
    // A stranger's file or pipe in a shared folder is refused before it is opened (opening a pipe
    // tells its reader), and again after, in case it was swapped in meanwhile.
    UniqueFd existing;
    struct stat old {};
    if (place.exists) {
        if (!pathWalk::mayWriteInto(folder, place.st))
            failCreate(path, EACCES);
        existing.reset(::openat(folder, place.name.constData(),
                                O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
        if (!existing || ::fstat(existing.get(), &old) != 0)
            failCreate(path, errno);
        if (!pathWalk::mayWriteInto(folder, old))
            failCreate(path, EACCES);
        if (!S_ISREG(old.st_mode))
            return writeSpecial(system, existing.get(), produce, durability);
    }

    TemporaryFile temporary;
    if (const int reason = temporary.create(folder, system.unnamedTemporaries())) {
        if (existing && (reason == EACCES || reason == EPERM || reason == EROFS))
            return writeInPlace(system, existing.get(), old, size, produce, durability);
        failCreate(path, reason);
    }
    // A replacement keeps owner, group, mode, ACL and security label; where it cannot, or where
    // other names share the file, only an in-place write keeps what the file was.
    const bool replaceable =
        !existing || (old.st_nlink == 1 && ::fchown(temporary.fd(), old.st_uid, old.st_gid) == 0 &&
                      ::fchmod(temporary.fd(), keptMode(old)) == 0 &&
                      extendedAttributes::copy(existing.get(), temporary.fd()));
    if (!replaceable) {
        temporary.discard();
        return writeInPlace(system, existing.get(), old, size, produce, durability);
    }
    if (!existing)
        ::fchmod(temporary.fd(), modeForNewFile());
    try {
        writeThrough(system, temporary.fd(), produce, kNoDeadline, writeBehindFor(durability));
        sync(temporary.fd(), durability);
    } catch (...) {
        temporary.discard();
        throw;
    }
    if (const int reason = temporary.link(folder))
        failCreate(path, reason);
    if (const int reason = temporary.renameOver(folder, place.name))
        failCreate(path, reason);
    const FileStamp written = stampOf(temporary.fd());
    temporary.discard();
    syncFolder(system, folder, durability);
    removeLeftoverTemporaries(folder);
    if (old.st_nlink == 1)
        closeBeside(std::move(existing));
    return written;
}

} // namespace fileio
