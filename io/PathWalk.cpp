// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/PathWalk.h"

#include <QByteArrayList>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace pathWalk {
namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// Puts the components of `path` in front of those still to walk. A trailing slash asks for a
// folder: it walks on into "." of the last component.
void pushFront(std::deque<QByteArray>& rest, const QByteArray& path)
{
    QByteArrayList components;
    for (const QByteArray& component : path.split('/')) {
        if (!component.isEmpty())
            components << component;
    }
    if (path.endsWith('/') && !components.isEmpty())
        components << QByteArray(".");
    for (auto it = components.crbegin(); it != components.crend(); ++it)
        rest.push_front(*it);
}

UniqueFd openRoot(bool absolute)
{
    return UniqueFd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// In a sticky world-writable folder only what belongs to the user or to the folder's owner is
// to be followed or written: anyone else may have planted it there.
bool followable(const struct stat& folder, const struct stat& node)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || node.st_uid == ::geteuid() || node.st_uid == folder.st_uid;
}

// The target of the link held open by `link` (O_PATH | O_NOFOLLOW); errno set on failure.
bool readLink(int link, qsizetype sizeHint, QByteArray& target)
{
    target.resize(qMax<qsizetype>(sizeHint + 1, 256));
    for (;;) {
        const ssize_t got = ::readlinkat(link, "", target.data(), size_t(target.size()));
        if (got < 0)
            return false;
        if (got < target.size()) {
            target.resize(got);
            return true;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

bool mayWriteInto(int folder, const struct stat& file)
{
    if (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode))
        return true;
    struct stat folderStat {};
    return ::fstat(folder, &folderStat) == 0 && followable(folderStat, file);
}

bool trusted(const struct stat& node)
{
    if (node.st_uid != ::geteuid() && node.st_uid != 0)
        return false;
    if (S_ISLNK(node.st_mode))
        return true;
    const bool othersWrite = (node.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersWrite || (S_ISDIR(node.st_mode) && (node.st_mode & S_ISVTX) != 0);
}

int resolve(const QByteArray& path, Place& place)
{
    if (path.isEmpty())
        return ENOENT;
    const bool absolute = path.startsWith('/');
    UniqueFd folder = openRoot(absolute);
    if (!folder)
        return errno;
    struct stat folderStat {};
    if (::fstat(folder.get(), &folderStat) != 0)
        return errno;
    bool trustedWay = absolute && trusted(folderStat);
    bool foreignLink = false;
    QByteArrayList real; // the folder's components, no link among them (absolute paths only)
    const auto placeAt = [&](QByteArray name, bool exists, const struct stat& st) {
        place.folder = std::move(folder);
        place.name = std::move(name);
        place.exists = exists;
        place.st = st;
        place.trusted = trustedWay;
        place.foreignLink = foreignLink;
        place.folderPath = absolute ? '/' + real.join('/') : QByteArray();
        return 0;
    };
    std::deque<QByteArray> rest;
    pushFront(rest, path);
    int links = 0;
    while (!rest.empty()) {
        const QByteArray name = rest.front();
        rest.pop_front();
        const bool last = rest.empty();
        UniqueFd node(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!node) {
            if (errno == ENOENT && last)
                return placeAt(name, false, {});
            return errno;
        }
        struct stat st {};
        if (::fstat(node.get(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            if (!followable(folderStat, st)) // the kernel's protected_symlinks rule
                return EACCES;
            if (++links > kMaxLinks)
                return ELOOP;
            trustedWay = trustedWay && trusted(st);
            foreignLink = foreignLink || (st.st_uid != ::geteuid() && st.st_uid != 0);
            QByteArray target;
            if (!readLink(node.get(), qsizetype(st.st_size), target))
                return errno;
            if (target.isEmpty())
                return ENOENT;
            if (target.startsWith('/')) {
                folder = openRoot(true);
                if (!folder || ::fstat(folder.get(), &folderStat) != 0)
                    return errno;
                trustedWay = trustedWay && trusted(folderStat);
                real.clear();
            }
            pushFront(rest, target);
            if (rest.empty()) // the link names "/" itself
                rest.push_back(QByteArray("."));
            continue;
        }
        if (last)
            return placeAt(name, true, st);
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        trustedWay = trustedWay && trusted(st);
        if (name == "..") {
            if (!real.isEmpty())
                real.removeLast();
        } else if (name != ".") {
            real.append(name);
        }
        folder = std::move(node);
        folderStat = st;
    }
    // The name was "/" alone: the place is the root folder itself.
    return placeAt(QByteArray("."), true, folderStat);
}

} // namespace pathWalk
