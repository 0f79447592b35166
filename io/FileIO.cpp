#include "io/FileIO.h"

#include "io/Exceptions.h"
#include "io/IoTexts.h"
#include "io/PathWalk.h"
#include "io/SystemError.h"
#include "io/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

constexpr qsizetype kChunk = qsizetype(1) << 20;       // bytes read, or collected for a write
constexpr qint64 kWholeFileLimit = qint64(1) << 30;    // the most a list holds
constexpr char kTemporaryPrefix[] = ".lexmorix-save-"; // + 16 hex digits
constexpr char kTemporarySuffix[] = ".tmp";
constexpr int kTemporaryDigits = 16;

WriteFunction g_write = &::write;
ReadFunction g_read = &::read;
ReserveFunction g_reserve = &::fallocate;
std::chrono::milliseconds g_stallLimit{10'000};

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
qsizetype readSome(int fd, const QString& path, char* into, qint64 size)
{
    for (;;) {
        const ssize_t got = g_read(fd, into, size_t(qMin<qint64>(size, kChunk)));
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

// Waits until `fd` takes more bytes; false after the stall limit passes without progress.
bool waitWritable(int fd)
{
    pollfd request{fd, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&request, 1, int(g_stallLimit.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

bool writeAll(int fd, const char* data, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = g_write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(fd))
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

// Collects small pieces into writes of about a megabyte; a piece of half that or more (a
// producer that gathers its own, as the list writer does) goes out as it is, not copied again.
class Sink {
public:
    explicit Sink(int fd) : m_fd(fd) { m_buffer.reserve(kChunk); }

    void put(QByteArrayView piece)
    {
        m_total += piece.size();
        if (piece.size() >= kChunk / 2) {
            flush();
            if (!writeAll(m_fd, piece.data(), piece.size()))
                failWrite();
            return;
        }
        if (m_buffer.size() + piece.size() > kChunk)
            flush();
        m_buffer.append(piece);
    }

    void flush()
    {
        if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size()))
            failWrite();
        m_buffer.clear();
    }

    qint64 total() const { return m_total; }

private:
    int m_fd;
    QByteArray m_buffer;
    qint64 m_total = 0;
};

// Writes what `produce` gives to `fd`; returns how many bytes that was.
qint64 writeThrough(int fd, const std::function<void(const PieceWriter&)>& produce)
{
    Sink sink(fd);
    produce([&sink](QByteArrayView piece) { sink.put(piece); });
    sink.flush();
    return sink.total();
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

// Writes into a device or pipe, opened non-blocking: it never blocks for good, since a reader
// that takes nothing for the stall limit ends the write.
void writeSpecial(int fd, const std::function<void(const PieceWriter&)>& produce,
                  Durability durability)
{
    writeThrough(fd, produce);
    sync(fd, durability);
}

// Writes over the file where it stands, keeping its owner, its links and its inode. Room for the
// new size is reserved before a byte is written, so a full disk leaves the file as it was; the
// file is cut to its new length at the end.
void writeInPlace(int fd, const struct stat& st, qsizetype size,
                  const std::function<void(const PieceWriter&)>& produce, Durability durability)
{
    // Without the right to change the mode the write itself clears setuid and setgid.
    if ((st.st_mode & (S_ISUID | S_ISGID)) != 0)
        ::fchmod(fd, keptMode(st));
    if (size > 0 && g_reserve(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        failWrite();
    if (::ftruncate(fd, off_t(writeThrough(fd, produce))) != 0)
        failWrite();
    sync(fd, durability);
}

QByteArray temporaryName()
{
    return QByteArray(kTemporaryPrefix) +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16)
               .rightJustified(kTemporaryDigits, '0') +
           kTemporarySuffix;
}

bool isTemporaryName(QByteArrayView name)
{
    const qsizetype prefix = qsizetype(sizeof kTemporaryPrefix) - 1;
    const qsizetype suffix = qsizetype(sizeof kTemporarySuffix) - 1;
    if (name.size() != prefix + kTemporaryDigits + suffix || !name.startsWith(kTemporaryPrefix) ||
        !name.endsWith(kTemporarySuffix))
        return false;
    for (const char c : name.sliced(prefix, kTemporaryDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The new contents before they take the file's name. Unnamed (O_TMPFILE) where the file system
// allows, so a save killed half-way leaves nothing behind; otherwise under a temporary name.
// Either way it is locked (flock) for as long as it lives, so that no other save takes its name
// for a leftover.
class Temporary {
public:
    // 0, or the errno of the failure to make one.
    int create(int folder)
    {
        if (::faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0) {
            m_fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            if (m_fd) {
                ::flock(m_fd.get(), LOCK_EX);
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_name = temporaryName();
            m_fd.reset(::openat(folder, m_name.constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (m_fd) {
                ::flock(m_fd.get(), LOCK_EX);
                m_folder = folder;
                return 0;
            }
            if (errno != EEXIST)
                break;
        }
        m_name.clear();
        return errno;
    }

    ~Temporary() { discard(); }

    int fd() const { return m_fd.get(); }

    // Gives the file its temporary name (an unnamed file has none yet); 0 or an errno.
    int link(int folder)
    {
        if (!m_name.isEmpty())
            return 0;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
        for (int attempt = 0; attempt < 8; ++attempt) {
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

    // Renames the file over `target`; 0 or an errno.
    int renameOver(int folder, const QByteArray& target)
    {
        if (::renameat(folder, m_name.constData(), folder, target.constData()) != 0)
            return errno;
        m_name.clear();
        return 0;
    }

    void discard()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
        m_name.clear();
        m_fd.reset();
    }

private:
    UniqueFd m_fd;
    int m_folder = -1;
    QByteArray m_name; // empty while unnamed
};

// Removes what earlier saves in this folder left behind when they were killed: files of the
// temporary naming that the user owns and that no process holds locked.
void removeLeftovers(int folder)
{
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
        struct stat st {
        }, now{};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name: a save may have renamed it into place meanwhile.
        if (::fstatat(folder, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

QString fullPath(const QString& fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    // glibc's getcwd allocates and also finds paths longer than PATH_MAX, which QDir cannot.
    char* current = ::getcwd(nullptr, 0);
    const QString folder = current != nullptr ? QFile::decodeName(current) : QString();
    std::free(current);
    return QDir::cleanPath(folder + u'/' + fileName);
}

// Reads up to the size at open: a file that grows meanwhile, or a huge sparse one, is no reason
// to read on.
void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                    const std::function<void(qint64 size)>& opened)
{
    const QString path = fullPath(fileName);
    struct stat st {};
    const UniqueFd fd = openForReading(path, fileName, st);
    if (opened)
        opened(st.st_size);
    QByteArray buffer(qsizetype(qMin<qint64>(st.st_size, kChunk)), Qt::Uninitialized);
    for (qint64 left = st.st_size; left > 0;) {
        const qsizetype got = readSome(fd.get(), path, buffer.data(), qMin<qint64>(left, kChunk));
        if (got == 0)
            break; // the file shrank
        left -= got;
        consume(QByteArrayView(buffer.constData(), got));
    }
}

QByteArray readWholeFile(const QString& fileName)
{
    const QString path = fullPath(fileName);
    struct stat st {};
    const UniqueFd fd = openForReading(path, fileName, st);
    if (st.st_size > kWholeFileLimit)
        failOpen(path, EFBIG);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype got = readSome(fd.get(), path, bytes.data() + done, bytes.size() - done);
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

void writeWholeFile(const QString& fileName, QByteArrayView bytes, Durability durability)
{
    writeFileFrom(
        fileName, bytes.size(), [bytes](const PieceWriter& write) { write(bytes); }, durability);
}

void writeFileFrom(const QString& fileName, qsizetype size,
                   const std::function<void(const PieceWriter&)>& produce, Durability durability)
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
    UniqueFd existing;
    struct stat old {};
    if (place.exists) {
        existing.reset(::openat(folder, place.name.constData(),
                                O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
        if (!existing || ::fstat(existing.get(), &old) != 0)
            failCreate(path, errno);
        if (!S_ISREG(old.st_mode))
            return writeSpecial(existing.get(), produce, durability);
    }

    Temporary temporary;
    if (const int reason = temporary.create(folder)) {
        if (existing && (reason == EACCES || reason == EPERM || reason == EROFS))
            return writeInPlace(existing.get(), old, size, produce, durability);
        failCreate(path, reason);
    }
    // A replacement keeps owner and group; where it cannot, or where other names share the
    // file, only an in-place write keeps what the file was.
    if (existing && (old.st_nlink > 1 || ::fchown(temporary.fd(), old.st_uid, old.st_gid) != 0)) {
        temporary.discard();
        return writeInPlace(existing.get(), old, size, produce, durability);
    }
    ::fchmod(temporary.fd(), existing ? keptMode(old) : modeForNewFile());
    try {
        writeThrough(temporary.fd(), produce);
        sync(temporary.fd(), durability);
    } catch (...) {
        temporary.discard();
        throw;
    }
    if (const int reason = temporary.link(folder))
        failCreate(path, reason);
    if (const int reason = temporary.renameOver(folder, place.name))
        failCreate(path, reason);
    temporary.discard();
    removeLeftovers(folder);
}

WriteFunction setWriteFunctionForTesting(WriteFunction function)
{
    return std::exchange(g_write, function);
}

ReadFunction setReadFunctionForTesting(ReadFunction function)
{
    return std::exchange(g_read, function);
}

ReserveFunction setReserveFunctionForTesting(ReserveFunction function)
{
    return std::exchange(g_reserve, function);
}

std::chrono::milliseconds setStallLimitForTesting(std::chrono::milliseconds limit)
{
    return std::exchange(g_stallLimit, limit);
}

} // namespace fileio
