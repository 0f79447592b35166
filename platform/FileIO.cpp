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

// Why the file cannot be written where it stands (0 when it can). Root passes every permission
// check, so the check is access(), exactly as the kernel would judge an in-place write.
int reasonTargetIsUnwritable(const QByteArray& target, bool& exists, mode_t& mode)
{
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        exists = true;
        mode = st.st_mode & 07777;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        return ::access(target.constData(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT)
        return errno;
    exists = false;
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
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
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        failCreate(path, errno);
    const bool ok = writeAll(fd, bytes) && (durability == Durability::Unsynced || ::fsync(fd) == 0);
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failOpen(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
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

void writeWholeFile(const QString& fileName, QByteArrayView bytes, Durability durability)
{
    const QString path = fullPath(fileName);
    QByteArray target = QFile::encodeName(path);
    // Write through a symbolic link to the file it names, so the link stays a link.
    if (char resolved[PATH_MAX]; ::realpath(target.constData(), resolved) != nullptr)
        target = QByteArray(resolved);

    bool exists = false;
    mode_t mode = 0;
    if (const int reason = reasonTargetIsUnwritable(target, exists, mode))
        failCreate(path, reason);

    const QFileInfo targetInfo(QFile::decodeName(target));
    QByteArray temporary = QFile::encodeName(targetInfo.path() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return writeInPlace(path, target, bytes, durability);
        failCreate(path, errno);
    }
    ::fchmod(fd, exists ? mode : modeForNewFile());
    const bool written =
        writeAll(fd, bytes) && (durability == Durability::Unsynced || ::fsync(fd) == 0);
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

WriteFunction setWriteFunctionForTesting(WriteFunction function)
{
    WriteFunction previous = g_write;
    g_write = function;
    return previous;
}

} // namespace fileio
