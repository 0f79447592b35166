#include "platform/FileIO.h"

#include "platform/Exceptions.h"
#include "platform/PlatformTexts.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

WriteFunction g_write = &::write;

[[noreturn]] void failCreate(const QString& path, int errorNumber)
{
    throw EFCreateError(QString::fromLatin1(platformTexts::cannotCreateFile)
                            .arg(path, systemErrorText(errorNumber)));
}

[[noreturn]] void failOpen(const QString& path, int errorNumber)
{
    throw EFOpenError(
        QString::fromLatin1(platformTexts::cannotOpenFile).arg(path, systemErrorText(errorNumber)));
}

[[noreturn]] void failWrite()
{
    throw EWriteError(QString::fromLatin1(platformTexts::streamWriteError));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = g_write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// What stands at the place of the file to be written.
struct Target {
    int unwritableReason = 0; // why it cannot be written where it stands, 0 when it can
    bool exists = false;
    bool special = false; // a device, pipe or socket: written in place, never replaced
    mode_t mode = 0;
};

// Root passes every permission check, so the check is access(), exactly as the kernel would
// judge an in-place write.
Target inspectTarget(const QByteArray& target)
{
    Target result;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        result.exists = true;
        result.mode = st.st_mode & 07777;
        result.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        if (S_ISDIR(st.st_mode))
            result.unwritableReason = EISDIR;
        else if (::access(target.constData(), W_OK) != 0)
            result.unwritableReason = errno;
        return result;
    }
    if (errno != ENOENT) {
        result.unwritableReason = errno;
        return result;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    if (::stat(folder.constData(), &st) != 0)
        result.unwritableReason = errno;
    else if (!S_ISDIR(st.st_mode))
        result.unwritableReason = ENOTDIR;
    return result;
}

// Devices and pipes cannot be synced (EINVAL); for them the write itself is all there is.
bool synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeInPlace(const QString& path, const QByteArray& target, QByteArrayView bytes,
                  Durability durability)
{
    // Non-blocking open: a pipe that nobody reads fails at once instead of freezing the program.
    const int fd =
        ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        failCreate(path, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok = writeAll(fd, bytes) && (durability == Durability::Unsynced || synced(fd));
    if (::close(fd) != 0 || !ok)
        failWrite();
}

} // namespace

QString fullPath(const QString& fileName)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
}

QByteArray readWholeFile(const QString& fileName)
{
    const QString path = fullPath(fileName);
    // Non-blocking open, so that a pipe without a writer cannot freeze the program; only
    // regular files are lists (a device such as /dev/zero would never end).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        failOpen(path, errno);
    struct stat st {};
    int reason = 0;
    if (::fstat(fd, &st) != 0)
        reason = errno;
    else if (S_ISDIR(st.st_mode))
        reason = EISDIR;
    else if (!S_ISREG(st.st_mode))
        reason = EINVAL;
    if (reason != 0) {
        ::close(fd);
        failOpen(path, reason);
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(filled + 65536); // the file grew since fstat, or is a special file
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int reason = errno;
            ::close(fd);
            failOpen(path, reason);
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume)
{
    const QByteArray bytes = readWholeFile(fileName);
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk)
        consume(QByteArrayView(bytes).sliced(at, qMin(kChunk, bytes.size() - at)));
}

void writeWholeFile(const QString& fileName, QByteArrayView bytes, Durability durability)
{
    const QString path = fullPath(fileName);
    QByteArray target = QFile::encodeName(path);
    // Write through a symbolic link to the file it names, so the link stays a link.
    if (char resolved[PATH_MAX]; ::realpath(target.constData(), resolved) != nullptr)
        target = QByteArray(resolved);

    const Target state = inspectTarget(target);
    if (state.unwritableReason != 0)
        failCreate(path, state.unwritableReason);
    if (state.special)
        return writeInPlace(path, target, bytes, durability);

    const QFileInfo targetInfo(QFile::decodeName(target));
    QByteArray temporary = QFile::encodeName(targetInfo.path() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return writeInPlace(path, target, bytes, durability);
        failCreate(path, errno);
    }
    ::fchmod(fd, state.exists ? state.mode : modeForNewFile());
    const bool written = writeAll(fd, bytes) && (durability == Durability::Unsynced || synced(fd));
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.constData());
        failWrite();
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int reason = errno;
        ::unlink(temporary.constData());
        failCreate(path, reason);
    }
}

void writeFileFrom(const QString& fileName, qsizetype size,
                   const std::function<void(const PieceWriter&)>& produce, Durability durability)
{
    QByteArray bytes;
    bytes.reserve(size);
    produce([&bytes](QByteArrayView piece) { bytes.append(piece); });
    writeWholeFile(fileName, bytes, durability);
}

WriteFunction setWriteFunctionForTesting(WriteFunction function)
{
    WriteFunction previous = g_write;
    g_write = function;
    return previous;
}

} // namespace fileio
