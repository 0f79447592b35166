// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/DirectoryEntries.h"

#include "io/Exceptions.h"
#include "io/IOErrors.h"
#include "io/TextCodec.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>

namespace {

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

QList<DirectoryEntry> readDirectory(const QByteArray& path)
{
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        throw ioErrors::inOutError(errno, path);
    QList<DirectoryEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.append({name, isDirectoryEntry(folder, *entry)});
    }
    const int reason = errno;
    ::closedir(folder);
    if (reason != 0)
        throw ioErrors::inOutError(reason, path);
    return entries;
}

bool isHiddenName(const QByteArray& name)
{
    return name.startsWith('.');
}

QString fileNameText(QByteArrayView name)
{
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    return utf8.decode(name);
}

void sortIgnoringCase(QList<QByteArray>& names, const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    QList<QString> texts;
    texts.reserve(names.size());
    for (const QByteArray& name : names)
        texts.append(fileNameText(name));
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int collated = collator.compare(texts[a], texts[b]);
        return collated != 0 ? collated < 0 : names[a] < names[b];
    });

    QList<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const qsizetype i : order)
        sorted.append(std::move(names[i]));
    names = std::move(sorted);
}

QByteArray shownName(QByteArray name)
{
    return name.replace('\r', '?').replace('\n', '?');
}
