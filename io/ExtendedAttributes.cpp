// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/ExtendedAttributes.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cerrno>
#include <sys/xattr.h>

namespace extendedAttributes {
namespace {

constexpr char kCapability[] = "security.capability";

// Fills `into` through `call`, which takes a buffer and its size and returns the length needed
// or used, growing the buffer while the value grows under it. False, with errno, on failure.
template <typename Call> bool readGrowing(QByteArray& into, Call&& call)
{
    for (;;) {
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0)
            return false;
        into.resize(qsizetype(needed));
        const ssize_t got = call(into.data(), size_t(into.size()));
        if (got >= 0) {
            into.resize(qsizetype(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The names of the file's attributes; a file system without them has none.
bool namesOf(int fd, QByteArrayList& names)
{
    QByteArray list;
    if (!readGrowing(list, [fd](char* data, size_t size) { return ::flistxattr(fd, data, size); }))
        return errno == ENOTSUP;
    names = list.split('\0');
    names.removeAll(QByteArray());
    return true;
}

} // namespace

bool copy(int from, int to)
{
    QByteArrayList wanted;
    QByteArrayList present;
    if (!namesOf(from, wanted) || !namesOf(to, present))
        return false;
    wanted.removeAll(QByteArray(kCapability));
    for (const QByteArray& name : present) {
        if (!wanted.contains(name) && ::fremovexattr(to, name.constData()) != 0 && errno != ENODATA)
            return false;
    }
    for (const QByteArray& name : wanted) {
        QByteArray value;
        const auto get = [from, &name](char* data, size_t size) {
            return ::fgetxattr(from, name.constData(), data, size);
        };
        if (!readGrowing(value, get)) {
            if (errno == ENODATA) // removed meanwhile
                continue;
            return false;
        }
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

} // namespace extendedAttributes
