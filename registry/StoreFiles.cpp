// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/StoreFiles.h"

#include "io/PathWalk.h"
#include "io/UniqueFd.h"
#include "registry/KeyStore.h"

#include <QByteArrayList>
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

[[noreturn]] void refuseWithErrno(const QByteArray& path, int error = errno)
{
    refuse(path, std::strerror(error));
}

// Walks to `path`, refusing what the walk refuses and a link of another user on the way.
pathWalk::Place walk(const QByteArray& path)
{
    pathWalk::Place place;
    if (const int error = pathWalk::resolve(path, place))
        refuseWithErrno(path, error);
    if (place.foreignLink)
        refuse(path, "a link of another user on the way");
    return place;
}

// Makes each missing folder of `folder` in the folder the walk has reached so far, so that no
// folder is made where a link of someone else would lead.
void makeMissingFolders(const QByteArray& folder)
{
    QByteArray done;
    for (const QByteArray& part : folder.split('/')) {
        if (part.isEmpty())
            continue;
        done += '/' + part;
        const pathWalk::Place place = walk(done);
        if (!place.exists && ::mkdirat(place.folder.get(), place.name.constData(), 0700) != 0 &&
            errno != EEXIST)
            refuseWithErrno(done);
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

// Opens the store's file `name` in `folder` without following a link, creating it when
// `create`; an empty descriptor when it is missing and not to be created.
UniqueFd secureFile(int folder, const QByteArray& path, const QByteArray& name, bool create)
{
    // A device in the store's place is refused before it is opened (opening one may act).
    struct stat existing {};
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        refuse(path, "not a regular file");
    // O_NONBLOCK: a FIFO put in the file's place meanwhile must not hang the open.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(::openat(folder, name.constData(), flags | (create ? O_CREAT | O_EXCL : 0), 0600));
    if (!fd && create && errno == EEXIST)
        fd.reset(::openat(folder, name.constData(), flags));
    if (!fd) {
        if (errno == ENOENT && !create)
            return fd;
        if (errno == ELOOP)
            refuse(path, "a link in the key store's place");
        refuseWithErrno(path);
    }
    makePrivate(path, fd.get(), S_IFREG, 0600);
    return fd;
}

} // namespace

StorePlace prepareStoreFiles(const QString& storePath)
{
    const QFileInfo info(storePath);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    makeMissingFolders(folder);
    // The folder itself ("." inside it): its own path without links comes with it.
    const pathWalk::Place place = walk(folder + "/");
    const UniqueFd folderFd(::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd)
        refuseWithErrno(folder);
    makePrivate(folder, folderFd.get(), S_IFDIR, 0700);

    StorePlace store;
    store.path = (place.folderPath == "/" ? QByteArray() : place.folderPath) + '/' + name;
    const UniqueFd file = secureFile(folderFd.get(), store.path, name, true);
    struct stat identity {};
    if (::fstat(file.get(), &identity) != 0)
        refuseWithErrno(store.path);
    store.device = identity.st_dev;
    store.inode = identity.st_ino;
    for (const char* side : {"-wal", "-shm"})
        secureFile(folderFd.get(), store.path + side, name + side, false);
    return store;
}
