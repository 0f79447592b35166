// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/StoreFiles.h"

#include "io/UniqueFd.h"
#include "registry/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QByteArray& path, const std::string& why)
{
    throw KeyStore::Failure(path.toStdString() + ": " + why);
}

[[noreturn]] void refuseWithErrno(const QByteArray& path)
{
    refuse(path, std::strerror(errno));
}

void makeMissingFolders(const QString& folder)
{
    QString done;
    for (const QString& part : QDir::cleanPath(folder).split(u'/')) {
        done += part.isEmpty() && done.isEmpty() ? QStringLiteral("/") : part + u'/';
        if (done == u"/")
            continue;
        const QByteArray name = QFile::encodeName(done);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            refuseWithErrno(name);
    }
}

// Whatever `fd` is open on must be the user's, and no one else's to read or write.
void makePrivate(const QByteArray& path, int fd, mode_t type, mode_t mode)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        refuseWithErrno(path);
    if ((info.st_mode & S_IFMT) != type)
        refuse(path, type == S_IFDIR ? "not a folder" : "not a regular file");
    if (info.st_uid != ::geteuid())
        refuse(path, "belongs to another user");
    if ((info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        refuseWithErrno(path);
}

void secureFolder(const QByteArray& folder)
{
    struct stat link {};
    if (::lstat(folder.constData(), &link) != 0)
        refuseWithErrno(folder);
    // A link of the user's own (a dotfiles setup) is followed; one someone else planted is not.
    if (S_ISLNK(link.st_mode) && link.st_uid != ::geteuid())
        refuse(folder, "a link of another user");
    const UniqueFd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        refuseWithErrno(folder);
    makePrivate(folder, fd.get(), S_IFDIR, 0700);
}

// Opens the store's file `path` without following a link, creating it when `create`; false when
// it is missing and not to be created.
bool secureFile(const QByteArray& path, bool create)
{
    // O_NONBLOCK: a FIFO in the file's place must not hang the open before it is refused.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(::open(path.constData(), flags | (create ? O_CREAT | O_EXCL : 0), 0600));
    if (!fd && create && errno == EEXIST)
        fd.reset(::open(path.constData(), flags));
    if (!fd) {
        if (errno == ENOENT && !create)
            return false;
        if (errno == ELOOP)
            refuse(path, "a link in the key store's place");
        refuseWithErrno(path);
    }
    makePrivate(path, fd.get(), S_IFREG, 0600);
    return true;
}

} // namespace

void prepareStoreFiles(const QString& storePath)
{
    const QString folder = QFileInfo(storePath).absolutePath();
    makeMissingFolders(folder);
    secureFolder(QFile::encodeName(folder));
    const QByteArray store = QFile::encodeName(storePath);
    struct stat existing {};
    // A device in the store's place is refused before it is opened (opening one may act).
    if (::lstat(store.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode))
        refuse(store, "not a regular file");
    secureFile(store, true);
    for (const char* side : {"-wal", "-shm"})
        secureFile(store + side, false);
}
