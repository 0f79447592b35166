// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/DirectoryEntries.h"

#include "io/Exceptions.h"
#include "io/IOErrors.h"
#include "io/TextCodec.h"
#include "lists/storage/ByteList.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// DT_DIR answers at once. A link, or a file system that leaves the type unknown, needs fstatat,
// which follows links with flag 0, so a link to a folder counts as one. A failed stat counts as
// not a folder.
bool isDirectoryEntry(DIR* folder, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(::dirfd(folder), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void DirectoryEntries::append(QByteArrayView name, bool isDirectory)
{
    // The start offset is taken before appending, so it points at the first byte of this name.
    // Names lie back to back with no terminator, so length is the only bound.
    m_entries.push_back({m_names.size(), std::uint32_t(name.size()), isDirectory});
    m_names.append(name);
}

DirectoryEntries readDirectory(const QByteArray& path, std::atomic<qint64>* count)
{
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        throw ioErrors::inOutError(errno, path);
    DirectoryEntries entries;
    for (;;) {
        // readdir returns null both at the end and on failure, so errno is cleared first to tell
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.append(name, isDirectoryEntry(folder, *entry));
        // The shared counter is written once every 4096 entries, not once per entry.
        if (count && entries.size() % 4096 == 0)
            *count = entries.size();
    }
    // Saved before closedir, which may overwrite errno.
    const int reason = errno;
    ::closedir(folder);
    if (reason != 0)
        throw ioErrors::inOutError(reason, path);
    return entries;
}

bool isHiddenName(QByteArrayView name)
{
    return name.startsWith('.');
}

QString fileNameText(QByteArrayView name)
{
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    return utf8.decode(name);
}

QByteArray shownName(QByteArray name)
{
    return name.replace('\r', '?').replace('\n', '?');
}

void appendShownName(ByteList& list, QByteArrayView name)
{
    // Copies only when the name holds a CR or LF; other names are appended as they are.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }))
        list.append(shownName(name.toByteArray()));
    else
        list.append(name);
}
